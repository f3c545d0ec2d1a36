#ifndef ZVO_UPDATEOUTCOME_H
#define ZVO_UPDATEOUTCOME_H

#include <QMetaType>
#include <QString>

// How an update ended, as the updater reports it once per update
// (onlineupdate::updateEnded). Owners decide by `kind` and `cause`, never by
// a text: `text` is the reason in words for the user.
struct zvoUpdateOutcome {
    enum Kind {
        Installed = 0,        // the module came back running the firmware installed
        NotOffered = 1,       // no index yet, or it names no firmware for the module: nothing fetched
        DownloadFailed = 2,   // the firmware could not be fetched (see cause): nothing written
        InstallFailed = 3,    // the installation failed (see cause and stage)
        Cancelled = 4,        // the owner ended the update (cancel(), discardDownload(), cancelInstallation())
    };
    enum Cause {
        NoCause = 0,
        // DownloadFailed
        RefusedAddress,       // the index or a redirect named an address that is not allowed
        Network,              // no connection, refused, reset, host not found, a body cut short
        TimedOut,             // nothing came for the transfer time-out, or the download limit passed
        Tls,                  // the certificate or the TLS handshake failed
        Authentication,       // the server asked for credentials that were not given or not taken
        HttpStatus,           // an answer other than 200 (httpStatus)
        TooLarge,             // larger than the cap
        Checksum,             // the body does not match the SHA-256 of the index
        EmptyFile,            // an empty body
        // InstallFailed
        DriveMissing,         // the update drive did not appear in time
        WriteFailed,          // the firmware could not be written onto the drive
        NotBack,              // the module did not come back in time (or came back as its drive twice)
        NoVersion,            // the module is back but named no version in time
        WrongVersion,         // the module runs another version than the one installed
    };
    // How far the update had come when it ended (onlineupdate::InstallState:
    // 0 before the installation, i.e. while downloading).
    Kind kind = NotOffered;
    Cause cause = NoCause;
    int stage = 0;
    int httpStatus = 0;       // the server's status, when there was one
    bool firmwareWritten = false;   // the firmware reached the module's drive before the end
    QString text;             // the reason, for the user

    bool succeeded() const { return kind == Installed; }
    bool isDownloadFailure() const { return kind == DownloadFailed; }
};
Q_DECLARE_METATYPE(zvoUpdateOutcome)

#endif

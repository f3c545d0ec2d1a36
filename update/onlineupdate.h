#ifndef ONLINEUPDATE_H
#define ONLINEUPDATE_H

// The tool's client of the maker's update service, and the installation of a
// downloaded firmware on the module's update drive.
//
// The service answers a GET of the base URL with an XML index:
//
//   <updates>
//     <model id="68924" version="4.61" url="https://.../68924.zvo" sha256="..."/>
//     <model id="tonwerklistofcars" version="1.75" url="https://.../list.zvo"/>
//   </updates>
//
// Every "model" element below the root counts, the first with an equal "id"
// wins. "version" is major.minor, its number major * 100 + minor; "sha256"
// (optional) is the hex SHA-256 of the file, checked after the download.
//
// Rules that keep a bad or hostile index from doing harm:
// - the user name and password answer authentication challenges only for
//   the scheme, host and port of the base URL; other hosts named by the
//   index get no credentials;
// - a URL from the index, and every redirect, must be https (or http when
//   the base URL itself is http); anything else is refused;
// - downloads are capped: the index and the car list at kMaxIndexBytes and
//   kMaxCarListBytes, a firmware at the size of the update drive; an empty
//   firmware is a failed download;
// - TLS is verified against the system's certificates plus those given to
//   addCaCertificates(); TLS errors are never ignored.
//
// - only an HTTP 200 whose body is complete (as long as its Content-Length,
//   when the server gives one) is a download; any other answer is a failed
//   download naming the server's status;
// - every request ends when nothing comes for setTransferTimeout() (30 s),
//   and a download that takes longer than setDownloadLimit() ends too;
// - TLS failures are described in words (indexProblem() for the index).
//
// Installation (startInstallation): a 50 ms poll finds the update drive
// (label of a brand, 512000 bytes, ready, nothing free), removes the old
// firmware file, writes the new one and waits for the module to come back
// as its serial port, with a 10 s reboot time-out. A module that comes back
// as its update drive instead gets the firmware written once more. Once the
// port is back the owner connects and reports the software version the
// module names (moduleVersionReported): only the version that was installed
// is a success. The manual update (startManualInstallation) waits for the
// drive, asks the owner for a file (firmwareFileWanted, installFile) and
// goes on the same way. One update runs at a time. All progress goes out as
// MessageBroadcast texts; the end of an installation also as its outcome
// (updateEnded, with the stage it had reached).
//
// Every update ends with exactly one updateEnded(outcome), a typed value
// (zvoupdateoutcome.h) owners decide by: an update is a downloadFirmware()
// (ending there when nothing can be fetched, the address is refused or the
// download fails; else going on once the owner calls startInstallation() or
// discardDownload()), or an installation started by startInstallation() or
// startManualInstallation(). cancel() ends whatever runs as Cancelled. A
// start refused because an update runs already is no update of its own: it
// is said ("An update is already running.") and the running update ends
// with its own outcome. Busy is cleared before updateEnded, so an owner may
// start the next update from it.
//
// The installation belongs to one module (setTargetModule: the serial
// number and place of the port the update started on, and its article).
// With a known target only that module's drive is written (matched by
// zvoIdentity::isDriveOf) and only its port counts as the module back
// (zvoIdentity::compare; the port does not know the article yet, serial and
// place decide). Without a known target a drive is taken only when it is the
// only update drive present, drives the owner said were there before the
// module was asked into update mode left aside (excludeDrivesPresent; with
// two or more the updater waits and says once that it cannot tell which
// one is the module's), and a module port
// counts as back only when it was not there when the firmware was written.
// targetPort() and portOf() tell owners which port to connect to for the
// version check; nothing else may answer for the module.

#include "zvoclock.h"
#include "zvodeviceidentity.h"
#include "zvodevices.h"
#include "zvoupdateoutcome.h"

#include <QByteArray>
#include <QDomElement>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QUrl>

#include <functional>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class manufacturerDetails;

enum downloadState_t { DownloadFailed = 0, DownloadFinished = 1 };
Q_DECLARE_METATYPE(downloadState_t)

class onlineupdate : public QObject
{
    Q_OBJECT

public:
    enum InstallState {
        Idle = 0,
        WaitForDrive = 1,
        WriteFirmware = 2,
        WaitForModule = 3,
        // the module is back as its serial port: waiting for its version
        VerifyVersion = 4,
        // manual update: the drive is there, the user chooses the file
        WaitForFile = 5
    };

    static const qint64 kMaxIndexBytes = 1024 * 1024;
    static const qint64 kMaxCarListBytes = 1024 * 1024;
    static const qint64 kMaxFirmwareBytes;        // the update drive's size
    static const int kPollIntervalMs = 50;
    static const int kRebootTimeoutMs = 10000;
    static const int kDriveSearchLimitMs = 60000;
    // A request that receives nothing for this long ends.
    static const int kTransferTimeoutMs = 30000;
    // A download that has not ended after this long ends (a server that
    // sends a byte now and then never trips the transfer time-out).
    static const int kDownloadLimitMs = 300000;
    // How long the module, back as its serial port, may take to name its
    // software version.
    static const int kVerifyTimeoutMs = 30000;
    static const int kMaxRedirects = 5;

    onlineupdate();
    ~onlineupdate() override;

    void setServerUrl(const QString &url);
    void setCredentials(const QString &user, const QString &password);
    // Certificates trusted in addition to the system's.
    void addCaCertificates(const QList<QSslCertificate> &certificates);
    // The same from a PEM file; false (and a reason) when it holds none.
    bool addCaCertificatesFromFile(const QString &path, QString *error = nullptr);
    void requestUpdateIndex();
    void setDatasetVersion(qint64 version);
    bool indexReceived() const { return m_indexReceived; }
    QString availableFirmwareText(const QString &model);
    void downloadFirmware(const QString &model);
    void startInstallation();
    // One update at a time: true from the start of a firmware download until
    // its installation has ended. A second start is refused meanwhile.
    bool isBusy() const;

    // The version the index offers for a module model (mapped like a
    // download; nothing is broadcast): as a number, -1 when none is offered,
    // and as shown ("%d.%02d"), null when none.
    qint64 offeredVersionNumber(const QString &model) const;
    QString offeredVersionText(const QString &model) const;
    // Why the index could not be fetched, for the user (a certificate
    // problem, a time-out); empty when it was fetched or the cause is none
    // of these.
    QString indexProblem() const { return m_indexProblem; }

    // The module named its software version after the installation (the
    // owner calls this for every version answer; it counts only while the
    // installation waits for it).
    void moduleVersionReported(int major, int minor);

    // The manual update: the module has been asked into update mode and
    // ran `major`.`minor`. Once its drive is there, firmwareFileWanted asks
    // for the file; installFile() copies it, cancelInstallation() gives up.
    void startManualInstallation(int major, int minor);
    // Takes the chosen file (a regular file, not empty, fitting the drive)
    // and goes on with the installation; false with the reason in *error
    // (also broadcast), the installation still waiting for a file.
    bool installFile(const QString &path, QString *error = nullptr);
    void cancelInstallation();
    // Ends the running update at once, whatever its stage, as Cancelled: a
    // download is aborted (nothing is written), an installation stops
    // waiting. The outcome's text says in which state the module is left
    // (outcome.stage, outcome.firmwareWritten). Nothing when none runs.
    void cancel();
    // A finished download is not installed (its module went): the firmware
    // is dropped and the update ends. Nothing while an installation runs.
    void discardDownload();

    QString serverUrl() const { return m_serverUrl; }
    const QByteArray &listOfCarsData() const { return m_listOfCarsData; }
    const QByteArray &indexData() const { return m_indexData; }
    const QByteArray &firmwareData() const { return m_firmwareData; }
    int installState() const { return m_installState; }
    manufacturerDetails *brands() const { return m_brands; }

    // Takes an image obtained otherwise (a test, a file at hand) as if it
    // had been downloaded; startInstallation() then installs it.
    // `version` ("M.m"), when given, is what the module must report after
    // the installation; without it any version other than the one before
    // counts.
    void setFirmware(const QByteArray &image, const QString &version = QString());
    // The module this installation is for: serial number and place of its
    // port, and its article (see the top of this file). Set before the
    // installation starts; an empty identity is an unknown target.
    void setTargetModule(const zvoDeviceIdentity &module);
    // The target is still on its serial port and about to be asked into
    // update mode: the update drives present now are other modules'. For an
    // unknown target they are never written in this installation (until it
    // ends or setTargetModule binds another).
    void excludeDrivesPresent();
    zvoDeviceIdentity targetModule() const { return m_target; }
    // The serial port of the target module present now (its name), or empty
    // when it is not (yet) back. For an unknown target: a module port that
    // was not present when the firmware was written, once there is exactly
    // one such port.
    QString targetPort() const;
    // The name of the port in `ports` that is the module `module`
    // (zvoIdentity::compare gives SameModule; the port's missing article
    // does not decide); empty when none is, or when `module` is not known
    // by serial number or place.
    static QString portOf(const zvoDeviceIdentity &module, const QList<zvoDevices::SerialPortEntry> &ports);
    // The root path of the target module's update drive present now (the
    // module is in update mode), empty when there is none; for an unknown
    // target the only update drive present.
    QString targetDrive() const;
    // Whether `volume` is an update drive of one of the brands (its label,
    // the drive's size, ready and full); selects its brand in `brands`.
    static bool isUpdateDrive(const zvoDevices::VolumeEntry &volume, manufacturerDetails &brands);
    // The update drives among `volumes`, by the rule above.
    static QList<zvoDevices::VolumeEntry> updateDrivesAmong(const QList<zvoDevices::VolumeEntry> &volumes);
    // The looser rule of the notice that a module is in update mode (the
    // window's scan and device watch): the first brand's label, the drive's
    // size, ready; its free space is not asked.
    static bool mayShowUpdateNotice(const zvoDevices::VolumeEntry &volume);

    // Where the updater looks for drives and ports; default
    // zvoDevices::volumes() and zvoDevices::serialPorts() (the command line
    // program hands in its own lists).
    void setDeviceLists(std::function<QList<zvoDevices::VolumeEntry>()> volumes,
                        std::function<QList<zvoDevices::SerialPortEntry>()> ports);

    // Where the time-outs, the drive search and its polling take their time
    // from (the wall clock when null); tests step a zvoSteppedClock.
    void setClock(zvoClock *clock);
    zvoClock *clock() const { return m_clock; }

    // For tests: shorter time limits than the real ones.
    void setRebootTimeout(int ms);
    void setDriveSearchLimit(int ms) { m_driveSearchLimitMs = ms; }
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }
    void setDownloadLimit(int ms) { m_downloadLimitMs = ms; }
    void setVerifyTimeout(int ms);

    // Version text "M.m" as a number (major * 100 + minor; a missing or
    // non-numeric part counts 0) and as shown ("%d.%02d").
    static qint64 versionNumber(const QString &version);
    static QString versionDisplay(const QString &version);
    // Models that use another model's update; `message` gets the note to
    // broadcast, or stays empty.
    static QString mapModel(const QString &model, QString *message = nullptr);
    // The first "model" element below the root with this "id"; null if none.
    static QDomElement findModelElement(const QString &indexText, const QString &id);
    // Whether a URL named by the index (or a redirect) may be fetched.
    bool isAllowedUrl(const QUrl &url) const;
    // Whether a URL belongs to the configured service (same scheme, host, port).
    bool isServiceUrl(const QUrl &url) const;

signals:
    void gotFirmware(downloadState_t state, const QString &notifyTxt);
    void MessageBroadcast(const QString &text);
    void newListOfCarsavailable();
    // Bytes of the firmware received so far, and the total (-1 unknown).
    void firmwareProgress(qint64 received, qint64 total);
    // The index request has ended: `received` as indexReceived().
    void indexFinished(bool received);
    // Manual update: the update drive at `driveRoot` is ready for a firmware
    // file of at most `capacity` bytes, to be stored as `fileName`.
    void firmwareFileWanted(const QString &driveRoot, const QString &fileName, qint64 capacity);
    // An update started or ended (isBusy() changed).
    void busyChanged(bool busy);
    // The update has ended (see the top of this file): once per update.
    void updateEnded(const zvoUpdateOutcome &outcome);
    // The firmware has been written onto the module's update drive (its
    // path); the module installs it and restarts.
    void firmwareWritten(const QString &path);

public slots:
    void downloadFinishedXMLManager(QNetworkReply *reply);
    void downloadFinishedFirmware(QNetworkReply *reply);
    void downloadFinishedListOfCars(QNetworkReply *reply);
    void checkFileSystemTimerOverrun();
    void RebootTimerOverrun();
    void VerifyTimerOverrun();
    void AuthRequired(QNetworkReply *reply, QAuthenticator *authenticator);

private:
    void checkListOfCars(qint64 versionInUse);
    QString indexText() const;
    // Starts a capped GET; the reply carries the cap and the expected hash.
    QNetworkReply *get(QNetworkAccessManager *manager, const QUrl &url, qint64 maxBytes,
                       const QByteArray &sha256Hex);
    // Why a finished reply must not be used (empty when it is fine): a
    // network error, a refused redirect, a time-out, a certificate problem,
    // an answer other than a complete 200, too many bytes, a hash mismatch.
    // *serviceProblem tells a cause the user should see even for the index
    // (time-out, certificate).
    QString replyProblem(QNetworkReply *reply, const QByteArray &body, bool *refusedUrl,
                         bool *serviceProblem = nullptr, zvoUpdateOutcome::Cause *cause = nullptr) const;
    // The target's drive among the update drives present (see the top of
    // this file); empty when there is none or it cannot be told which.
    QString findUpdateDrive(int *candidates = nullptr) const;
    QList<zvoDevices::VolumeEntry> updateDrives() const;
    QList<zvoDevices::SerialPortEntry> modulePorts() const;
    void endInstallation(bool success = false, const QString &text = QString(),
                         zvoUpdateOutcome::Cause cause = zvoUpdateOutcome::NoCause,
                         zvoUpdateOutcome::Kind kind = zvoUpdateOutcome::InstallFailed);
    // Broadcasts `text` and ends the installation as failed with it.
    void failInstallation(const QString &text, zvoUpdateOutcome::Cause cause = zvoUpdateOutcome::NoCause,
                          zvoUpdateOutcome::Kind kind = zvoUpdateOutcome::InstallFailed);
    // Ends the update with `outcome` (busy cleared first).
    void endUpdate(zvoUpdateOutcome outcome);
    // Writes the held image to drive + file name; false (broadcast) when it
    // could not be written.
    bool writeFirmware(const QString &drive);
    void finishVerification(int major, int minor);
    void setBusy(bool busy);
    static QString describeSslErrors(const QList<QSslError> &errors);

    QByteArray m_listOfCarsData;
    QString m_serverUrl;
    QString m_userName;
    QString m_password;
    bool m_indexReceived = false;
    QByteArray m_indexData;
    QByteArray m_firmwareData;
    QNetworkAccessManager *m_xmlManager = nullptr;
    QNetworkAccessManager *m_firmwareManager = nullptr;
    QNetworkAccessManager *m_listOfCarsManager = nullptr;
    manufacturerDetails *m_brands = nullptr;
    zvoTimer *m_fileSystemTimer = nullptr;
    int m_installState = Idle;
    zvoTimer *m_rebootTimer = nullptr;
    qint64 m_datasetVersion = 0;
    bool m_datasetCheckPending = false;

    QList<QSslCertificate> m_extraCaCertificates;
    qint64 m_driveSearchStart = -1;   // m_clock time; -1: not searching
    zvoClock *m_clock = zvoClock::real();
    int m_driveSearchLimitMs = kDriveSearchLimitMs;
    int m_transferTimeoutMs = kTransferTimeoutMs;
    int m_downloadLimitMs = kDownloadLimitMs;
    zvoTimer *m_verifyTimer = nullptr;
    QString m_indexProblem;
    QNetworkReply *m_firmwareReply = nullptr;
    bool m_busy = false;
    bool m_written = false;      // this installation wrote the firmware

    // What the installation expects back: the version offered for the
    // download (-1 for a manual update), and the version the module ran
    // before (-1 unknown).
    qint64 m_expectedVersion = -1;
    QString m_expectedVersionText;
    qint64 m_previousVersion = -1;
    bool m_manual = false;
    // Where the image went, and whether the drive was seen gone since: a
    // drive that is back (or another one) means the module restarted into
    // update mode without installing. It is written once more, once.
    QString m_writtenDrive;
    bool m_driveGone = false;
    bool m_rewritten = false;
    QString m_waitingDrive;   // manual update: the drive the file goes to

    zvoDeviceIdentity m_target;
    // Module ports present when the firmware was written (an unknown
    // target's port is one that came after).
    QStringList m_portsAtWrite;
    // Update drives of other modules (excludeDrivesPresent), never written
    // for an unknown target.
    QStringList m_drivesOfOthers;
    bool m_saidAmbiguous = false;
    std::function<QList<zvoDevices::VolumeEntry>()> m_volumes;
    std::function<QList<zvoDevices::SerialPortEntry>()> m_ports;
};

#endif // ONLINEUPDATE_H

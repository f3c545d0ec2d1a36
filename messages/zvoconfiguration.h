#ifndef ZVO_CONFIGURATION_H
#define ZVO_CONFIGURATION_H

#include <QString>

// Values an installation may configure: the vendor's update service with its
// HTTP credentials, and the maker's web site and support address. They are
// read from the INI file "zvoTonwerk-service.ini" in the user's configuration
// folder for "Zelvano" (on Linux ~/.config/Zelvano/, on Windows
// %APPDATA%\Zelvano\); every value missing there takes its built-in default.
// The environment variable ZVO_SERVICE_CONFIG names another INI file to read
// instead (the start script points the tool at a local stand-in service this
// way, without touching the user's own file).
//
//   [Service]
//   Url=https://.../api/firmware/
//   User=...
//   Password=...
//   CaCertificates=/path/ca.pem   ; optional: PEM certificates trusted in
//                                 ; addition to the system's
//   [Maker]
//   WebSite=https://...
//   SupportMail=...
//
// The file is only read, never written, and the credentials are never logged.
// A file that is no regular file (a FIFO would hang the start) or larger than
// 1 MiB is not read at all: the defaults apply. A file that is there but
// cannot be read (that, no permission, not INI) is not passed over in
// silence: `problem` says so, and the owners show it (the window in its
// status bar and on standard error, the command line on standard error).
struct zvoConfiguration {
    QString serviceUrl;     // base address of the firmware service, ends in "/api/firmware/"
    QString serviceUser;
    QString servicePassword;
    QString caCertificates; // path of a PEM file, or empty
    QString makerWebSite;
    QString supportMail;
    // Why the INI file could not be read and the built-in values are used;
    // empty when it was read or there is none.
    QString problem;

    static zvoConfiguration load();
    static zvoConfiguration defaults();
    static QString fileName();
};

#endif

#ifndef ZVO_CONFIGURATION_H
#define ZVO_CONFIGURATION_H

#include <QString>

// Values an installation may configure: the vendor's update service with its
// HTTP credentials, and the maker's web site and support address. They are
// read from the INI file "zvoTonwerk-service.ini" in the user's configuration
// folder for "Zelvano" (on Linux ~/.config/Zelvano/, on Windows
// %APPDATA%\Zelvano\); every value missing there takes its built-in default.
// The file is only read, never written, and the credentials are never logged.
struct zvoConfiguration {
    QString serviceUrl;     // base address of the firmware service, ends in "/api/firmware/"
    QString serviceUser;
    QString servicePassword;
    QString makerWebSite;
    QString supportMail;

    static zvoConfiguration load();
    static zvoConfiguration defaults();
    static QString fileName();
};

#endif

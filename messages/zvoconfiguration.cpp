#include "zvoconfiguration.h"

#include <QSettings>

zvoConfiguration zvoConfiguration::defaults()
{
    zvoConfiguration c;
    c.serviceUrl = QStringLiteral("https://update.example.com/api/firmware/");
    c.serviceUser = QStringLiteral("tonwerk");
    c.servicePassword = QStringLiteral("tonwerk-update");
    c.makerWebSite = QStringLiteral("https://www.example.com");
    c.supportMail = QStringLiteral("support@example.com");
    return c;
}

static QSettings *openFile()
{
    const QString other = QString::fromLocal8Bit(qgetenv("ZVO_SERVICE_CONFIG"));
    if (!other.isEmpty())
        return new QSettings(other, QSettings::IniFormat);
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zelvano"),
                         QStringLiteral("zvoTonwerk-service"));
}

QString zvoConfiguration::fileName()
{
    QScopedPointer<QSettings> s(openFile());
    return s->fileName();
}

zvoConfiguration zvoConfiguration::load()
{
    zvoConfiguration c = defaults();
    QScopedPointer<QSettings> s(openFile());
    c.serviceUrl = s->value(QStringLiteral("Service/Url"), c.serviceUrl).toString();
    c.serviceUser = s->value(QStringLiteral("Service/User"), c.serviceUser).toString();
    c.servicePassword = s->value(QStringLiteral("Service/Password"), c.servicePassword).toString();
    c.caCertificates = s->value(QStringLiteral("Service/CaCertificates")).toString();
    c.makerWebSite = s->value(QStringLiteral("Maker/WebSite"), c.makerWebSite).toString();
    c.supportMail = s->value(QStringLiteral("Maker/SupportMail"), c.supportMail).toString();
    return c;
}

/*
 * Builds the settings record from built-in values, overlaid with what an INI file supplies. The
 * path is worked out first, without opening anything, so that a file which could block or is far
 * too large is turned away before QSettings touches it. load() runs these checks, then lets
 * QSettings parse, and takes values only after the parse reported no error. A failed check or
 * parse returns the defaults whole, never a mix. The environment variable is read afresh in each
 * step, so it must not change between them.
 */
#include "zvoconfiguration.h"

#include "applicationsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

// The file, named without opening it; `organisationFile` gets the file of
// "Zelvano" that QSettings reads along with it.
static QString filePath(QString *organisationFile)
{
    // An unset and an empty variable count the same here, in openFile() and in load(). When it
    // names a file, organisationFile is left untouched, hence empty.
    const QString other = QString::fromLocal8Bit(qgetenv("ZVO_SERVICE_CONFIG"));
    if (!other.isEmpty())
        return other;
    return settingsFilePath(QSettings::IniFormat, QStringLiteral("Zelvano"), QStringLiteral("zvoTonwerk-service"),
                            organisationFile);
}

// Null when a file QSettings would read is no regular file or far too large
// (a FIFO there would hang the start): the defaults apply then.
static QSettings *openFile()
{
    // The caller owns the returned object; both callers hold it in a QScopedPointer.
    QString organisationFile;
    const QString path = filePath(&organisationFile);
    if (!maySettingsFileBeRead(path) || !maySettingsFileBeRead(organisationFile))
        return nullptr;
    const QString other = QString::fromLocal8Bit(qgetenv("ZVO_SERVICE_CONFIG"));
    if (!other.isEmpty())
        return new QSettings(other, QSettings::IniFormat);
    // With organisation and application names QSettings also falls back to the organisation's
    // file: a Service/Url there applies when the application's own file has none. This is why both
    // paths were checked above.
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zelvano"),
                         QStringLiteral("zvoTonwerk-service"));
}

QString zvoConfiguration::fileName()
{
    QString organisationFile;
    const QString path = filePath(&organisationFile);
    if (!path.isEmpty())
        return path;
    // QSettings is constructed just to learn its file name when no path could be worked out.
    QScopedPointer<QSettings> s(openFile());
    return s ? s->fileName() : QString();
}

// Why the file at `path` cannot be read as the service settings; empty when
// it can, or when there is none (a missing file of the user's own is no
// problem; one named by ZVO_SERVICE_CONFIG is).
static QString readProblem(const QString &path, bool named)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    // QFileInfo asks for the file's attributes without opening it, so a FIFO cannot block here.
    if (!info.exists())
        return named ? QCoreApplication::translate("zvoConfiguration", "it does not exist") : QString();
    if (!maySettingsFileBeRead(path))
        return QCoreApplication::translate("zvoConfiguration", "it is not a regular file of at most 1 MiB");
    if (!info.isReadable())
        return QCoreApplication::translate("zvoConfiguration", "it may not be read (no permission)");
    return QString();
}

static QString problemText(const QString &path, const QString &why)
{
    // The two-argument arg() replaces both places in one pass, so a path that itself contains "%2"
    // stays intact.
    return QCoreApplication::translate("zvoConfiguration",
                                       "The service settings %1 cannot be read (%2): the built-in update "
                                       "service address is used.")
        .arg(QDir::toNativeSeparators(path), why);
}

zvoConfiguration zvoConfiguration::load()
{
    zvoConfiguration c = defaults();
    QString organisationFile;
    const QString path = filePath(&organisationFile);
    const bool named = !qEnvironmentVariableIsEmpty("ZVO_SERVICE_CONFIG");
    QString why = readProblem(path, named);
    if (!why.isEmpty()) {
        c.problem = problemText(path, why);
        return c;
    }
    QScopedPointer<QSettings> s(openFile());
    if (!s)
        return c;
    if (s->status() == QSettings::FormatError || s->status() == QSettings::AccessError) {
        c.problem = problemText(path.isEmpty() ? s->fileName() : path,
                                s->status() == QSettings::FormatError
                                    ? QCoreApplication::translate("zvoConfiguration", "it is not an INI file")
                                    : QCoreApplication::translate("zvoConfiguration", "it may not be read"));
        return c;
    }
    // The present value of c is the fallback, so a missing key keeps its default, while a key
    // present with nothing after "=" yields an empty string. QSettings splits an unquoted value at
    // commas into a list, which toString() turns into an empty string: such a value needs quotes
    // in the file.
    c.serviceUrl = s->value(QStringLiteral("Service/Url"), c.serviceUrl).toString();
    c.serviceUser = s->value(QStringLiteral("Service/User"), c.serviceUser).toString();
    c.servicePassword = s->value(QStringLiteral("Service/Password"), c.servicePassword).toString();
    c.caCertificates = s->value(QStringLiteral("Service/CaCertificates")).toString();
    c.makerWebSite = s->value(QStringLiteral("Maker/WebSite"), c.makerWebSite).toString();
    c.supportMail = s->value(QStringLiteral("Maker/SupportMail"), c.supportMail).toString();
    return c;
}

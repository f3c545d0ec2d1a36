#include "applicationsettings.h"

#include "onlineupdate.h"
#include "zvoregularfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QSettings>
#include <QVariant>
#include <QVector>

#include <memory>

namespace {

const char *const kOrganisation = "Zelvano";
const char *const kApplication = "zvoTonwerk";
const char *const kGroup = "WindowConfig";

const char *const kSizeKey = "size";
const char *const kLocationKey = "location";
const char *const kLanguageKey = "language";
const char *const kListOfCarsKey = "listofCars";
const char *const kChecksumKey = "ZMagic";

// The largest settings file read: the largest car list the updater takes,
// as the Base64 text it is kept as, and room for everything else.
const qint64 kMaxSettingsFile = (onlineupdate::kMaxCarListBytes + 2) / 3 * 4 + 256 * 1024;

// CRC-16/X-25 over the UTF-8 form of the stored car list.
quint16 listChecksum(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return qChecksum(bytes.constData(), uint(bytes.size()), Qt::ChecksumIso3309);
}

std::unique_ptr<QSettings> openStore()
{
    return std::unique_ptr<QSettings>(new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                                    QLatin1String(kOrganisation), QLatin1String(kApplication)));
}

// The store's own file alone, without the organisation's file beside it:
// for when that one must not be read (it is not the tool's to move).
std::unique_ptr<QSettings> openStoreAlone(const QString &path)
{
    return std::unique_ptr<QSettings>(new QSettings(path, QSettings::IniFormat));
}

// Whether the store's file is INI text (the native format everywhere but
// Windows, the registry, and macOS, property lists).
bool isIniText(const QSettings &settings)
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return settings.format() == QSettings::IniFormat;
#else
    return settings.format() == QSettings::NativeFormat || settings.format() == QSettings::IniFormat;
#endif
}

// The store's file, found without opening the store: QSettings reads its
// file as it is made, and would wait for ever on a FIFO there. A store of a
// name no program uses lies in the same folder and has nothing to read.
// Empty where the store is no file (the registry). `organisationFile` gets
// the organisation's file of the same folder, which the store reads too
// (values there stand for missing ones).
QString storeFilePath(QString *organisationFile = nullptr)
{
    return settingsFilePath(QSettings::NativeFormat, QLatin1String(kOrganisation), QLatin1String(kApplication),
                            organisationFile);
}

} // namespace

QString settingsFilePath(QSettings::Format format, const QString &organisation, const QString &application,
                         QString *organisationFile)
{
    const QString probeOrganisation = QStringLiteral("zvoTonwerk-settings-probe");
    const QString probeApplication = QStringLiteral("probe");
    const QSettings probe(format, QSettings::UserScope, probeOrganisation, probeApplication);
    if (!isIniText(probe))
        return QString();
    const QString probeFile = probe.fileName();
    const QString tail = QLatin1Char('/') + probeOrganisation + QLatin1Char('/') + probeApplication;
    const int at = probeFile.lastIndexOf(tail);
    if (at < 0)
        return QString();
    const QString folder = probeFile.left(at) + QLatin1Char('/') + organisation;
    const QString extension = probeFile.mid(at + tail.size());
    if (organisationFile)
        *organisationFile = folder + extension;
    return folder + QLatin1Char('/') + application + extension;
}

bool maySettingsFileBeRead(const QString &path)
{
    const QFileInfo info(path);
    return path.isEmpty() || !info.exists() || (info.isFile() && info.size() <= kMaxSettingsFile);
}

namespace {

bool mayOpen(const QString &path)
{
    return maySettingsFileBeRead(path);
}

// Distinct keys that the lines of an INI text name: "key=value" lines,
// counted per section; comments and section headers are not keys.
int keyLinesIn(const QByteArray &text)
{
    QSet<QByteArray> keys;
    QByteArray section;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            section = line;
            continue;
        }
        const int equals = line.indexOf('=');
        if (equals > 0)
            keys.insert(section + '\n' + line.left(equals).trimmed());
    }
    return keys.size();
}

// Whether the settings facility read the whole file: no format or access
// error, and every key the text holds came out of it. The settings reader
// takes a stray quote as the start of a value running to the end of the file
// and reports no error; what it swallowed shows as missing keys.
bool readsWhole(QSettings &settings)
{
    if (settings.status() != QSettings::NoError)
        return false;
    if (!isIniText(settings))
        return true;
    const QString path = settings.fileName();
    if (!QFileInfo::exists(path))
        return true;   // nothing stored yet
    QFile file;
    if (zvoFiles::openRegularFile(file, path, nullptr) != zvoFiles::OpenResult::Opened)
        return false;
    const QByteArray text = file.read(kMaxSettingsFile + 1);
    if (text.size() > kMaxSettingsFile)
        return false;
    if (text.trimmed().isEmpty())
        return true;
    const int read = settings.allKeys().size();
    return read > 0 && read >= keyLinesIn(text);
}

// Renames a settings file that did not read whole to
// "<file>.damaged-<date>-<time>" (with "-<n>" if that is taken). Returns the
// new name, empty when it could not be moved.
QString setAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".damaged-") + stamp;
    QString target = base;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = base + QStringLiteral("-%1").arg(n);
    return QFile::rename(path, target) ? target : QString();
}

// Whether the value stored under a key already is `value` (compared as the
// value's type, since an INI file gives numbers back as text).
bool storedAs(const QVariant &stored, const QVariant &value)
{
    if (!stored.isValid())
        return false;
    switch (value.userType()) {
    case QMetaType::QSize:
        return stored.userType() == QMetaType::QSize && stored.toSize() == value.toSize();
    case QMetaType::QPoint:
        return stored.userType() == QMetaType::QPoint && stored.toPoint() == value.toPoint();
    case QMetaType::Int: {
        bool ok = false;
        const int number = stored.toInt(&ok);
        return ok && number == value.toInt();
    }
    default:
        return stored.userType() == QMetaType::QString && stored.toString() == value.toString();
    }
}

} // namespace

qint64 applicationSettings::maxFileSize()
{
    return kMaxSettingsFile;
}

QString applicationSettings::fileName()
{
    const QString path = storeFilePath();
    return path.isEmpty() ? openStore()->fileName() : path;
}

QString languageOfLocaleName(const QString &localeName)
{
    const int cut = localeName.lastIndexOf(QLatin1Char('_'));
    if (cut < 0)
        return QString(QLatin1String(""));
    return localeName.left(cut);
}

void applicationSettings::load()
{
    m_setAsideFile.clear();
    m_damagedInPlace = false;
    // A file the settings facility must not open is damaged before it is
    // read: set aside like one that does not read whole. The organisation's
    // file is read with the store's; one that may not be opened goes aside
    // as well, and when it cannot, the store is not opened at all.
    m_ignoredOrganisationFile.clear();
    QString organisationFile;
    const QString file = storeFilePath(&organisationFile);
    // The organisation's file is not the tool's: one that must not be read
    // is left where it is, untouched, and only the tool's own file is read.
    const bool withOrganisation = mayOpen(organisationFile);
    if (!withOrganisation)
        m_ignoredOrganisationFile = organisationFile;
    const auto open = [&] { return withOrganisation ? openStore() : openStoreAlone(file); };
    std::unique_ptr<QSettings> store;
    if (mayOpen(file))
        store = open();
    if (!store || !readsWhole(*store)) {
        const QString path = store ? store->fileName() : file;
        store.reset();
        m_setAsideFile = setAside(path);
        m_damagedInPlace = m_setAsideFile.isEmpty();
        // A file that stays where it is is not read at all: what came out of
        // it is not trusted. The defaults apply.
        if (!m_damagedInPlace)
            store = open();
    }
    if (store)
        store->beginGroup(QLatin1String(kGroup));
    m_stored.clear();
    const auto value = [this, &store](const char *key, const QVariant &fallback) {
        const QVariant stored = store ? store->value(QLatin1String(key)) : QVariant();
        if (!stored.isValid())
            return fallback;
        m_stored.insert(QLatin1String(key), stored);
        return stored;
    };

    m_size = value(kSizeKey, QSize(1024, 768)).toSize();
    m_location = value(kLocationKey, QPoint(10, 10)).toPoint();

    m_listOfCarsChecksum = quint16(value(kChecksumKey, 0).toInt());
    m_listOfCars = value(kListOfCarsKey, QString(QLatin1String(""))).toString();
    if (!m_listOfCars.isEmpty() && listChecksum(m_listOfCars) != m_listOfCarsChecksum) {
        // Changed outside the tool: forget it, the built-in list takes over.
        m_listOfCars = QString();
        m_listOfCarsChecksum = 0;
    }

    m_language = value(kLanguageKey, languageOfLocaleName(QLocale::system().name())).toString();

    if (store)
        store->endGroup();
}

bool applicationSettings::save()
{
    if (m_damagedInPlace)
        return false;
    m_listOfCarsChecksum = listChecksum(m_listOfCars);

    QString organisationFile;
    const QString file = storeFilePath(&organisationFile);
    const bool withOrganisation = mayOpen(organisationFile);
    const auto open = [&] { return withOrganisation ? openStore() : openStoreAlone(file); };
    std::unique_ptr<QSettings> store;
    if (mayOpen(file))
        store = open();
    if (!store || !readsWhole(*store)) {
        // Damaged since it was loaded: set aside as well, then written anew.
        const QString path = store ? store->fileName() : file;
        store.reset();
        m_setAsideFile = setAside(path);
        if (m_setAsideFile.isEmpty()) {
            m_damagedInPlace = true;
            return false;
        }
        m_stored.clear();
        store = open();
    }
    QSettings &settings = *store;

    const QPair<const char *, QVariant> values[] = {
        { kSizeKey, m_size },
        { kLocationKey, m_location },
        { kLanguageKey, m_language },
        { kListOfCarsKey, m_listOfCars },
        { kChecksumKey, int(m_listOfCarsChecksum) },
    };
    QVector<QPair<const char *, QVariant>> changes;
    for (const auto &value : values) {
        if (!storedAs(m_stored.value(QLatin1String(value.first)), value.second))
            changes.append(value);
    }
    if (changes.isEmpty())
        return true;

    // The file as it was, kept once: the previous backup makes way.
    const QString path = settings.fileName();
    if (isIniText(settings) && QFileInfo(path).isFile() && QFileInfo(path).size() > 0) {
        const QString backup = path + QStringLiteral(".bak");
        QFile::remove(backup);
        QFile::copy(path, backup);
    }

    settings.beginGroup(QLatin1String(kGroup));
    for (const auto &change : changes)
        settings.setValue(QLatin1String(change.first), change.second);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return false;
    for (const auto &change : changes)
        m_stored.insert(QLatin1String(change.first), change.second);
    return true;
}

QString applicationSettings::language() const { return m_language; }
QPoint applicationSettings::location() const { return m_location; }
QSize applicationSettings::size() const { return m_size; }
QString applicationSettings::listOfCars() const { return m_listOfCars; }

void applicationSettings::setLanguage(const QString &language) { m_language = language; }
void applicationSettings::setLocation(const QPoint &location) { m_location = location; }
void applicationSettings::setSize(int w, int h) { m_size = QSize(w, h); }
void applicationSettings::setListOfCars(const QString &listOfCars) { m_listOfCars = listOfCars; }

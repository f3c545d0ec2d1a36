#include "zvoprofilebackups.h"

#include "zvo_version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

const char kIndexName[] = "index.json";
const char kPartialSuffix[] = ".partial";
const int kProfileCount = 6;

QString profileFileName(int number)
{
    return QStringLiteral("profile-%1.zvp").arg(number);
}

// Backup folders are named by their time; anything else in a module's
// folder (a ".partial" left by a crash, the user's own files) is not one.
bool isBackupFolderName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{8}-\\d{6}-\\d{3}(-\\d+)?$"));
    return pattern.match(name).hasMatch();
}

bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace

QString zvoBackupEntry::profileFile(int number) const
{
    return folder + QLatin1Char('/') + profileFileName(number);
}

zvoProfileBackups::zvoProfileBackups(const QString &root)
    : m_root(root.isEmpty() ? defaultRoot() : root)
{
}

QString zvoProfileBackups::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/backups");
}

QString zvoProfileBackups::moduleFolderName(const QString &article)
{
    QString name;
    for (const QChar c : article) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
                           || c == QLatin1Char('_') || c == QLatin1Char('.');
        name += plain ? c : QLatin1Char('_');
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("unknown") + name;
    return name.left(64);
}

bool zvoProfileBackups::write(const QString &article, const QMap<int, QByteArray> &chains, const QString &reason,
                              zvoBackupEntry *written, QString *error, const QDateTime &when)
{
    QMap<int, QByteArray> files;
    for (auto it = chains.constBegin(); it != chains.constEnd(); ++it) {
        if (it.key() < 1 || it.key() > kProfileCount)
            continue;
        if (it.value().size() > kMaxProfileChain) {
            if (error)
                *error = QStringLiteral("profile %1 is larger than a profile file can hold").arg(it.key());
            return false;
        }
        files.insert(it.key(), zvoProfileFileBytes(it.value()));
    }
    if (files.isEmpty()) {
        if (error)
            *error = QStringLiteral("no profile to back up");
        return false;
    }

    const QString moduleDir = m_root + QLatin1Char('/') + moduleFolderName(article);
    if (!QDir().mkpath(moduleDir)) {
        if (error)
            *error = QStringLiteral("%1 cannot be created").arg(QDir::toNativeSeparators(moduleDir));
        return false;
    }
    const QDateTime utc = when.toUTC();
    const QString stamp = utc.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString name = stamp;
    for (int n = 2; QFileInfo::exists(moduleDir + QLatin1Char('/') + name); ++n)
        name = stamp + QStringLiteral("-%1").arg(n);
    const QString finalDir = moduleDir + QLatin1Char('/') + name;
    const QString partialDir = finalDir + QLatin1String(kPartialSuffix);
    QDir(partialDir).removeRecursively();
    if (!QDir().mkpath(partialDir)) {
        if (error)
            *error = QStringLiteral("%1 cannot be created").arg(QDir::toNativeSeparators(partialDir));
        return false;
    }

    QJsonArray profiles;
    QString why;
    bool ok = true;
    for (auto it = files.constBegin(); ok && it != files.constEnd(); ++it) {
        ok = writeWhole(partialDir + QLatin1Char('/') + profileFileName(it.key()), it.value(), &why);
        profiles.append(QJsonObject{ { QStringLiteral("number"), it.key() },
                                     { QStringLiteral("file"), profileFileName(it.key()) },
                                     { QStringLiteral("size"), it.value().size() } });
    }
    const QJsonObject index{
        { QStringLiteral("format"), kIndexFormat },
        { QStringLiteral("article"), article },
        { QStringLiteral("created"), utc.toString(Qt::ISODateWithMs) },
        { QStringLiteral("reason"), reason },
        { QStringLiteral("toolVersion"),
          QStringLiteral("%1.%2.%3").arg(ZVO_VERSION_MAJOR).arg(ZVO_VERSION_MINOR).arg(ZVO_VERSION_PATCH) },
        { QStringLiteral("profiles"), profiles },
    };
    if (ok)
        ok = writeWhole(partialDir + QLatin1Char('/') + QLatin1String(kIndexName),
                        QJsonDocument(index).toJson(QJsonDocument::Indented), &why);
    if (ok && !QDir().rename(partialDir, finalDir)) {
        ok = false;
        why = QStringLiteral("%1 cannot be renamed").arg(QDir::toNativeSeparators(partialDir));
    }
    if (!ok) {
        QDir(partialDir).removeRecursively();
        if (error)
            *error = why;
        return false;
    }
    if (written)
        *written = readEntry(finalDir);
    prune(article);
    return true;
}

zvoBackupEntry zvoProfileBackups::readEntry(const QString &folder)
{
    zvoBackupEntry e;
    e.folder = folder;
    QFile file(folder + QLatin1Char('/') + QLatin1String(kIndexName));
    if (!file.open(QIODevice::ReadOnly)) {
        e.error = QStringLiteral("index.json cannot be read: %1").arg(file.errorString());
        return e;
    }
    if (file.size() > kMaxIndexSize) {
        e.error = QStringLiteral("index.json is too large");
        return e;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(kMaxIndexSize), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        e.error = QStringLiteral("index.json is damaged: %1").arg(parse.error != QJsonParseError::NoError
                                                                      ? parse.errorString()
                                                                      : QStringLiteral("not an object"));
        return e;
    }
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toInt(-1) != kIndexFormat) {
        e.error = QStringLiteral("index.json has an unknown format");
        return e;
    }
    e.article = o.value(QStringLiteral("article")).toString();
    e.reason = o.value(QStringLiteral("reason")).toString();
    e.created = QDateTime::fromString(o.value(QStringLiteral("created")).toString(), Qt::ISODateWithMs);
    if (e.article.isEmpty() || !e.created.isValid()) {
        e.error = QStringLiteral("index.json lacks the article number or the time");
        return e;
    }
    e.created = e.created.toUTC();
    const QJsonValue list = o.value(QStringLiteral("profiles"));
    if (!list.isArray() || list.toArray().isEmpty()) {
        e.error = QStringLiteral("index.json lists no profile");
        return e;
    }
    for (const QJsonValue &v : list.toArray()) {
        const int number = v.toObject().value(QStringLiteral("number")).toInt(0);
        // File names are ours, made from the number: the index never names a path.
        if (number < 1 || number > kProfileCount || e.profiles.contains(number)
            || v.toObject().value(QStringLiteral("file")).toString() != profileFileName(number)) {
            e.error = QStringLiteral("index.json lists a profile that is not one");
            e.profiles.clear();
            return e;
        }
        const QFileInfo info(e.profileFile(number));
        if (!info.isFile() || info.size() != v.toObject().value(QStringLiteral("size")).toInt(-1)) {
            e.error = QStringLiteral("%1 is missing or has another size").arg(profileFileName(number));
            e.profiles.clear();
            return e;
        }
        e.profiles.append(number);
    }
    std::sort(e.profiles.begin(), e.profiles.end());
    return e;
}

QList<zvoBackupEntry> zvoProfileBackups::list(const QString &article) const
{
    QStringList modules;
    if (article.isEmpty())
        modules = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    else
        modules << moduleFolderName(article);
    QList<zvoBackupEntry> entries;
    for (const QString &module : modules) {
        const QDir dir(m_root + QLatin1Char('/') + module);
        for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (!isBackupFolderName(name))
                continue;
            zvoBackupEntry e = readEntry(dir.filePath(name));
            if (e.isValid() && !article.isEmpty() && e.article != article)
                continue;   // another article that maps to the same folder name
            if (!e.isValid()) {
                // listed by its folder's time so that the user sees it where it belongs
                e.created = QDateTime::fromString(name.left(19), QStringLiteral("yyyyMMdd-HHmmss-zzz"));
                e.created.setTimeSpec(Qt::UTC);
            }
            entries.append(e);
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const zvoBackupEntry &a, const zvoBackupEntry &b) {
        if (a.created != b.created)
            return a.created > b.created;
        return a.folder > b.folder;
    });
    return entries;
}

int zvoProfileBackups::prune(const QString &article, int keep)
{
    int good = 0;
    int removed = 0;
    for (const zvoBackupEntry &e : list(article)) {
        if (!e.isValid())
            continue;   // never thrown away: the user may want to look at it
        if (++good <= keep)
            continue;
        if (QDir(e.folder).removeRecursively())
            ++removed;
    }
    return removed;
}

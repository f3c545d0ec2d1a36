#include "zvoprofilebackups.h"

#include "zvo_version.h"
#include "zvoregularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVector>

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

// The time and the running number in a backup folder's name, in the order
// the backups were written by the tool's clock.
struct FolderStamp {
    QDateTime time;   // invalid for a name that is not a backup's
    int number = 1;   // "-<n>" of a second backup in the same millisecond

    bool operator<(const FolderStamp &o) const
    {
        return time != o.time ? time < o.time : number < o.number;
    }
};

FolderStamp folderStamp(const QString &folder)
{
    const QString name = QFileInfo(folder).fileName();
    FolderStamp stamp;
    if (!isBackupFolderName(name))
        return stamp;
    stamp.time = QDateTime::fromString(name.left(19), QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    stamp.time.setTimeSpec(Qt::UTC);
    if (name.size() > 20)
        stamp.number = name.mid(20).toInt();
    return stamp;
}

// Removes what write() put into a folder it made, then the folder; anything
// else in it (it cannot be ours) keeps the folder and what it holds.
void removeOwnFolder(const QString &folder, const QStringList &files)
{
    for (const QString &name : files) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!QFileInfo(path).isSymLink() && QFileInfo(path).isFile())
            QFile::remove(path);
    }
    QDir().rmdir(folder);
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
    // A name that is free, also as ".partial" (whatever is there, a crash's
    // leftover or a link, is not touched), and a folder made new here: mkdir
    // fails on anything that exists.
    QString name = stamp;
    const auto taken = [&moduleDir](const QString &candidate) {
        const QString path = moduleDir + QLatin1Char('/') + candidate;
        const QString partial = path + QLatin1String(kPartialSuffix);
        return QFileInfo::exists(path) || QFileInfo(path).isSymLink() || QFileInfo::exists(partial)
               || QFileInfo(partial).isSymLink();
    };
    for (int n = 2; taken(name); ++n)
        name = stamp + QStringLiteral("-%1").arg(n);
    const QString finalDir = moduleDir + QLatin1Char('/') + name;
    const QString partialDir = finalDir + QLatin1String(kPartialSuffix);
    if (!QDir().mkdir(partialDir)) {
        if (error)
            *error = QStringLiteral("%1 cannot be created").arg(QDir::toNativeSeparators(partialDir));
        return false;
    }
    QStringList ownFiles;

    QJsonArray profiles;
    QString why;
    bool ok = true;
    for (auto it = files.constBegin(); ok && it != files.constEnd(); ++it) {
        ownFiles << profileFileName(it.key());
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
    ownFiles << QLatin1String(kIndexName);
    if (ok)
        ok = writeWhole(partialDir + QLatin1Char('/') + QLatin1String(kIndexName),
                        QJsonDocument(index).toJson(QJsonDocument::Indented), &why);
    if (ok && !QDir().rename(partialDir, finalDir)) {
        ok = false;
        why = QStringLiteral("%1 cannot be renamed").arg(QDir::toNativeSeparators(partialDir));
    }
    if (!ok) {
        removeOwnFolder(partialDir, ownFiles);
        if (error)
            *error = why;
        return false;
    }
    if (written)
        *written = readEntry(finalDir);
    // Kept whatever the others say about their time: the backup just written
    // is the one the user may need next.
    prune(article, kKeepPerModule, utc, finalDir);
    return true;
}

zvoBackupEntry zvoProfileBackups::readEntry(const QString &folder)
{
    zvoBackupEntry e;
    e.folder = folder;
    // Only what the tool wrote is read: a real folder, real files in it. A
    // link may lead anywhere, a FIFO would never end the read.
    if (QFileInfo(folder).isSymLink()) {
        e.error = QStringLiteral("the folder is a link, not a backup this tool wrote");
        return e;
    }
    const QString indexPath = folder + QLatin1Char('/') + QLatin1String(kIndexName);
    if (QFileInfo(indexPath).isSymLink()) {
        e.error = QStringLiteral("index.json is a link, not a file this tool wrote");
        return e;
    }
    QFile file;
    QString openError;
    if (zvoFiles::openRegularFile(file, indexPath, &openError) != zvoFiles::OpenResult::Opened) {
        e.error = QStringLiteral("index.json cannot be read: %1").arg(openError);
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
        if (info.isSymLink() || !info.isFile()
            || info.size() != v.toObject().value(QStringLiteral("size")).toInt(-1)) {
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
        // Links to folders are listed (as unusable), never entered.
        for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (!isBackupFolderName(name))
                continue;
            zvoBackupEntry e = readEntry(dir.filePath(name));
            if (e.isValid() && !article.isEmpty() && e.article != article)
                continue;   // another article that maps to the same folder name
            if (!e.isValid())
                e.created = folderStamp(e.folder).time;   // listed where its folder's time puts it
            entries.append(e);
        }
    }
    // In the order written, by the folder names the tool's clock gave them:
    // what an index says about its time does not move a backup.
    QVector<QPair<FolderStamp, int>> order;
    order.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        order.append(qMakePair(folderStamp(entries.at(i).folder), i));
    std::stable_sort(order.begin(), order.end(), [&entries](const QPair<FolderStamp, int> &a,
                                                            const QPair<FolderStamp, int> &b) {
        if (a.first < b.first || b.first < a.first)
            return b.first < a.first;
        return entries.at(a.second).folder > entries.at(b.second).folder;
    });
    QList<zvoBackupEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto &o : order)
        sorted.append(entries.at(o.second));
    return sorted;
}

bool zvoProfileBackups::isPlainBackup(const zvoBackupEntry &entry)
{
    if (!entry.isValid())
        return false;
    const QFileInfo folder(entry.folder);
    if (folder.isSymLink() || !folder.isDir() || !isBackupFolderName(folder.fileName()))
        return false;
    QStringList expected{ QLatin1String(kIndexName) };
    for (int number : entry.profiles)
        expected << profileFileName(number);
    QStringList present = QDir(entry.folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    expected.sort();
    present.sort();
    if (present != expected)
        return false;
    for (const QString &name : expected) {
        const QFileInfo file(entry.folder + QLatin1Char('/') + name);
        if (file.isSymLink() || !file.isFile())
            return false;
    }
    return true;
}

int zvoProfileBackups::prune(const QString &article, int keep, const QDateTime &now, const QString &keepFolder)
{
    const QDateTime utcNow = now.toUTC();
    int good = 0;
    int removed = 0;
    for (const zvoBackupEntry &e : list(article)) {
        // Only plain backups count and go: a damaged folder, a link, a folder
        // holding anything else is the user's to look at.
        if (!isPlainBackup(e))
            continue;
        // A backup whose folder is dated after now was written by a clock
        // gone wrong; where it belongs is not known, so it neither takes the
        // place of a new one nor is thrown away.
        if (folderStamp(e.folder).time > utcNow)
            continue;
        if (++good <= keep || e.folder == keepFolder)
            continue;
        QStringList files{ QLatin1String(kIndexName) };
        for (int number : e.profiles)
            files << profileFileName(number);
        removeOwnFolder(e.folder, files);
        if (!QFileInfo::exists(e.folder))
            ++removed;
    }
    return removed;
}

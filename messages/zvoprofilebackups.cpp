#include "zvoprofilebackups.h"

#include "zvo_protocol.h"
#include "zvo_version.h"
#include "zvoregularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "serial_object.h"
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

// The folders of one module in an article's folder ("sn-...", "at-...",
// "unknown"): never a backup's name.
bool isIdentityFolderName(const QString &name)
{
    return name.startsWith(QLatin1String("sn-")) || name.startsWith(QLatin1String("at-"))
           || name == QLatin1String("unknown");
}

// A symbolic link, or on Windows a junction (or a shortcut file): it may
// lead anywhere, out of the backups.
bool isLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

// A folder below the root the tool may enter or make: a real folder, or
// nothing yet (`mayBeMissing`). A link may lead anywhere.
bool isRealFolder(const QString &path, bool mayBeMissing = false)
{
    const QFileInfo info(path);
    if (isLink(info))
        return false;
    return info.isDir() || (mayBeMissing && !info.exists());
}

// Why the tool does not enter or make `path` below the root; empty when it may.
QString folderProblem(const QString &path)
{
    const QFileInfo info(path);
    if (isLink(info))
        return QStringLiteral("%1 is a link; backups are never written, read or removed through a link")
            .arg(QDir::toNativeSeparators(path));
    if (info.exists() && !info.isDir())
        return QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(path));
    return QString();
}

// The backup folders (by their names) directly in `dir`, read; a valid one
// of another article than `article` (when given), which maps to the same
// folder name, is left out. `moduleFolder`: the identity folder `dir` is,
// empty for an article's folder.
QList<zvoBackupEntry> readBackupFolders(const QDir &dir, const QString &article, const QString &moduleFolder)
{
    QList<zvoBackupEntry> entries;
    // Links to folders are listed (as unusable), never entered.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!isBackupFolderName(name))
            continue;
        zvoBackupEntry e = zvoProfileBackups::readEntry(dir.filePath(name));
        if (e.isValid() && !article.isEmpty() && e.article != article)
            continue;
        e.moduleFolder = moduleFolder;
        entries.append(e);
    }
    return entries;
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

// In the order written, by the folder names the tool's clock gave them
// (newest first): what an index says about its time does not move a backup.
// A damaged entry is dated by its folder's name.
QList<zvoBackupEntry> newestFirst(QList<zvoBackupEntry> entries)
{
    QVector<QPair<FolderStamp, int>> order;
    order.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).isValid())
            entries[i].created = folderStamp(entries.at(i).folder).time;
        order.append(qMakePair(folderStamp(entries.at(i).folder), i));
    }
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

// Removes what write() put into a folder it made, then the folder; anything
// else in it (it cannot be ours) keeps the folder and what it holds.
void removeOwnFolder(const QString &folder, const QStringList &files)
{
    for (const QString &name : files) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!isLink(QFileInfo(path)) && QFileInfo(path).isFile())
            QFile::remove(path);
    }
    QDir().rmdir(folder);
}

QJsonObject namedValue(int id, const QString &name)
{
    QJsonObject o{ { QStringLiteral("id"), id } };
    if (!name.isEmpty())
        o.insert(QStringLiteral("name"), name);
    return o;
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

// The root itself may be a link: a user may put the backups on another disk
// that way, and the root is where the data location (or the caller) says,
// not a folder the tool made. It is resolved once per operation, and
// everything below it is reached from the resolved path: every level under
// it (article folder, module folder, backup folder, files) must be real and
// is checked before anything is written, read or removed, so no link below
// the root is ever followed and nothing outside the resolved root is
// removed. Empty (with `error`) when there is no root (yet, or it could not
// be made when `create`).
QString zvoProfileBackups::resolvedRoot(bool create, QString *error) const
{
    if (create && !QDir().mkpath(m_root)) {
        if (error)
            *error = QStringLiteral("%1 cannot be created").arg(QDir::toNativeSeparators(m_root));
        return QString();
    }
    const QFileInfo info(m_root);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir()) {
        if (error)
            *error = info.exists() || isLink(info)
                         ? QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(m_root))
                         : QStringLiteral("%1 does not exist").arg(QDir::toNativeSeparators(m_root));
        return QString();
    }
    return canonical;
}

QString zvoProfileBackups::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/backups");
}

QString zvoProfileBackups::moduleFolderName(const QString &article)
{
    QString name = zvoDeviceIdentity::plainName(article);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("unknown") + name;
    return name.left(64);
}

bool zvoProfileBackups::isUserReason(const QString &reason)
{
    return reason == reasonUser() || reason == QLatin1String("manual");
}

bool zvoProfileBackups::write(const zvoDeviceIdentity &module, const QMap<int, QByteArray> &chains,
                              const QString &reason, zvoBackupEntry *written, QString *error, const QDateTime &when,
                              const zvoBackupDetails &details)
{
    const QString &article = module.article;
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
    // An index without it could not be read again.
    if (article.isEmpty()) {
        if (error)
            *error = QStringLiteral("the module's article number is not known");
        return false;
    }

    // The root is where the user's data location puts it (resolved once,
    // see resolvedRoot()); below it every level is a real folder made by the
    // tool, never a link.
    QString rootProblem;
    const QString root = resolvedRoot(true, &rootProblem);
    if (root.isEmpty()) {
        if (error)
            *error = rootProblem;
        return false;
    }
    const QString articleDir = root + QLatin1Char('/') + moduleFolderName(article);
    const QString moduleDir = articleDir + QLatin1Char('/') + module.folderName();
    for (const QString &dir : { articleDir, moduleDir }) {
        const QString problem = folderProblem(dir);
        if (!problem.isEmpty()) {
            if (error)
                *error = problem;
            return false;
        }
    }
    if ((!QFileInfo(articleDir).isDir() && !QDir().mkdir(articleDir))
        || (!QFileInfo(moduleDir).isDir() && !QDir().mkdir(moduleDir))) {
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
    QJsonObject index{
        { QStringLiteral("format"), kIndexFormat },
        { QStringLiteral("article"), article },
        { QStringLiteral("module"), module.toJson() },
        { QStringLiteral("created"), utc.toString(Qt::ISODateWithMs) },
        { QStringLiteral("reason"), reason },
        { QStringLiteral("toolVersion"),
          QStringLiteral("%1.%2.%3").arg(ZVO_VERSION_MAJOR).arg(ZVO_VERSION_MINOR).arg(ZVO_VERSION_PATCH) },
        { QStringLiteral("profiles"), profiles },
    };
    if (details.carId > 0)
        index.insert(QStringLiteral("car"), namedValue(details.carId, details.carName));
    if (details.esm >= 0)
        index.insert(QStringLiteral("esm"), namedValue(details.esm, details.esmName));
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
    if (written) {
        *written = readEntry(finalDir);
        written->moduleFolder = module.folderName();
    }
    // Kept whatever the others say about their time: the backup just written
    // is the one the user may need next.
    pruneEntries(root, listIn(root, module), kKeepPerModule, utc, finalDir);
    pruneEntries(root, oldLayoutIn(root, article), kKeepPerModule, utc, QString());
    return true;
}

zvoBackupEntry zvoProfileBackups::readEntry(const QString &folder)
{
    zvoBackupEntry e;
    e.folder = folder;
    // Only what the tool wrote is read: a real folder, real files in it. A
    // link may lead anywhere, a FIFO would never end the read.
    if (isLink(QFileInfo(folder))) {
        e.error = QStringLiteral("the folder is a link, not a backup this tool wrote");
        return e;
    }
    const QString indexPath = folder + QLatin1Char('/') + QLatin1String(kIndexName);
    if (isLink(QFileInfo(indexPath))) {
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
    // Recorded since backups are kept per module; an index without them is
    // one of before.
    e.module = zvoDeviceIdentity::fromJson(o.value(QStringLiteral("module")).toObject());
    const QJsonObject car = o.value(QStringLiteral("car")).toObject();
    if (car.value(QStringLiteral("id")).toInt(0) > 0) {
        e.details.carId = car.value(QStringLiteral("id")).toInt();
        e.details.carName = car.value(QStringLiteral("name")).toString();
    }
    const QJsonObject esm = o.value(QStringLiteral("esm")).toObject();
    if (esm.value(QStringLiteral("id")).toInt(-1) >= 0) {
        e.details.esm = esm.value(QStringLiteral("id")).toInt();
        e.details.esmName = esm.value(QStringLiteral("name")).toString();
    }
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
        if (isLink(info) || !info.isFile()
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
    const QString root = resolvedRoot(false);
    if (root.isEmpty())
        return {};
    QStringList articles;
    if (article.isEmpty())
        articles = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    else
        articles << moduleFolderName(article);
    QList<zvoBackupEntry> entries;
    for (const QString &name : articles) {
        const QString articleDir = root + QLatin1Char('/') + name;
        if (!isRealFolder(articleDir))
            continue;
        const QDir dir(articleDir);
        entries += readBackupFolders(dir, article, QString());   // the earlier layout
        for (const QString &module : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (isIdentityFolderName(module) && isRealFolder(dir.filePath(module)))
                entries += readBackupFolders(QDir(dir.filePath(module)), article, module);
    }
    return newestFirst(entries);
}

QList<zvoBackupEntry> zvoProfileBackups::list(const zvoDeviceIdentity &module) const
{
    const QString root = resolvedRoot(false);
    return root.isEmpty() ? QList<zvoBackupEntry>() : listIn(root, module);
}

QList<zvoBackupEntry> zvoProfileBackups::listIn(const QString &root, const zvoDeviceIdentity &module) const
{
    const QString articleDir = root + QLatin1Char('/') + moduleFolderName(module.article);
    const QString moduleDir = articleDir + QLatin1Char('/') + module.folderName();
    if (!isRealFolder(articleDir) || !isRealFolder(moduleDir))
        return {};
    return newestFirst(readBackupFolders(QDir(moduleDir), module.article, module.folderName()));
}

QList<zvoBackupEntry> zvoProfileBackups::oldLayoutIn(const QString &root, const QString &article) const
{
    const QString articleDir = root + QLatin1Char('/') + moduleFolderName(article);
    if (!isRealFolder(articleDir))
        return {};
    return newestFirst(readBackupFolders(QDir(articleDir), article, QString()));
}

QList<zvoBackupEntry> zvoProfileBackups::find(const QString &id) const
{
    QList<zvoBackupEntry> found;
    if (!isBackupFolderName(id))
        return found;
    for (const zvoBackupEntry &e : list())
        if (QFileInfo(e.folder).fileName() == id)
            found.append(e);
    return found;
}

bool zvoProfileBackups::isPlainBackup(const zvoBackupEntry &entry)
{
    if (!entry.isValid())
        return false;
    const QFileInfo folder(entry.folder);
    if (isLink(folder) || !folder.isDir() || !isBackupFolderName(folder.fileName()))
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
        if (isLink(file) || !file.isFile())
            return false;
    }
    return true;
}

int zvoProfileBackups::prune(const zvoDeviceIdentity &module, int keep, const QDateTime &now,
                             const QString &keepFolder)
{
    const QString root = resolvedRoot(false);
    return root.isEmpty() ? 0 : pruneEntries(root, listIn(root, module), keep, now, keepFolder);
}

int zvoProfileBackups::pruneOldLayout(const QString &article, int keep, const QDateTime &now)
{
    const QString root = resolvedRoot(false);
    return root.isEmpty() ? 0 : pruneEntries(root, oldLayoutIn(root, article), keep, now, QString());
}

bool zvoProfileBackups::isSpared(const QString &folder) const
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const QString &spared : m_spared)
        if (QDir::cleanPath(spared) == QDir::cleanPath(folder)
            || (!canonical.isEmpty() && QFileInfo(spared).canonicalFilePath() == canonical))
            return true;
    return false;
}

int zvoProfileBackups::pruneEntries(const QString &root, const QList<zvoBackupEntry> &entries, int keep,
                                    const QDateTime &now, const QString &keepFolder)
{
    const QDateTime utcNow = now.toUTC();
    int good = 0;
    int removed = 0;
    for (const zvoBackupEntry &e : entries) {
        // Only plain backups count and go: a damaged folder, a link, a folder
        // holding anything else is the user's to look at; a backup the user
        // asked for is removed by the user only.
        if (!isPlainBackup(e) || isUserReason(e.reason))
            continue;
        // A backup whose folder is dated after now was written by a clock
        // gone wrong; where it belongs is not known, so it neither takes the
        // place of a new one nor is thrown away.
        if (folderStamp(e.folder).time > utcNow)
            continue;
        if (++good <= keep || e.folder == keepFolder || isSpared(e.folder))
            continue;
        // Only inside the resolved root, through real folders all the way.
        if (!e.folder.startsWith(root + QLatin1Char('/')) || !isRealFolder(QFileInfo(e.folder).path())
            || !isRealFolder(QFileInfo(QFileInfo(e.folder).path()).path()))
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

QString zvoProfileBackups::reasonBeforeSending(quint16 object, quint8 command)
{
    if (command == SERIAL_CMD_STORE)
        return reasonStore();
    if (command == SERIAL_CMD_DEFAULTS)
        return reasonProfileDefaults();
    if (command == SERIAL_CMD_WRITE && object == ZVO_OBJ_FACTORY_DEFAULTS)
        return reasonFactoryDefaults();
    if (command == SERIAL_CMD_WRITE && object == ZVO_OBJ_UPDATE_MODE)
        return reasonFirmwareUpdate();
    return QString();
}

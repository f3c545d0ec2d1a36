// Profile backups on disk: what a backup holds, where (one folder per
// module), how they are listed, found and kept (per module; the user's own
// and one being restored never go), and that a damaged or foreign folder is
// reported, never used and never removed: links are never followed at any
// level, the user's files never touched, a FIFO never waited on, and a
// clock gone wrong never costs a new backup. Backups of the earlier layout
// (no module folder) stay listed, found and kept apart.
#include "fifo.h"
#include "zvoprofilebackups.h"
#include "zvotestmain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

class TestProfileBackups : public QObject
{
    Q_OBJECT

private slots:
    void moduleFolderName_data();
    void moduleFolderName();
    void folderPerModule_data();
    void folderPerModule();
    void backupHoldsProfileFiles();
    void newestFirstAndFiftyKept();
    void nothingToBackUp();
    void damagedFolder_data();
    void damagedFolder();
    void unwritableRootLeavesNothing();
    void foreignEntriesSurvivePruning_data();
    void foreignEntriesSurvivePruning();
    void futureDatedBackupsKeepNewOnes_data();
    void futureDatedBackupsKeepNewOnes();
    void fifoIndexIsNeverWaitedFor();
    void oldLayoutListedAndKeptApart();
    void prunedPerModule();
    void linkedFolderIsNeverWrittenOrPruned_data();
    void linkedFolderIsNeverWrittenOrPruned();
    void linkedRootIsFollowedOnly();
    void findAcrossModulesAndSpareIt();
};

namespace {

// Two chains as the module sends them: a volume record, and volume and rpm
// translation records.
const QByteArray kChainA = QByteArray::fromHex("01ff0100000006025832" "1c2064");
const QByteArray kChainB = QByteArray::fromHex("01020100000003025832" "02ff010000000402580258");

zvoDeviceIdentity module(const QString &article, const QString &serial = QString(), const QString &place = QString())
{
    zvoDeviceIdentity id;
    id.article = article;
    id.serialNumber = serial;
    id.location = place;
    return id;
}

// Two modules of one article, told apart by their serial numbers, and one
// of another article.
const zvoDeviceIdentity kModuleA = module(QStringLiteral("64358"), QStringLiteral("A1"));
const zvoDeviceIdentity kModuleB = module(QStringLiteral("64358"), QStringLiteral("B2"));
const zvoDeviceIdentity kOtherArticle = module(QStringLiteral("70000"), QStringLiteral("C3"));

QDateTime at(int second)
{
    return QDateTime(QDate(2026, 12, 15), QTime(20, 0), Qt::UTC).addSecs(second);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The names in a folder, hidden ones too, sorted.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

void TestProfileBackups::moduleFolderName_data()
{
    QTest::addColumn<QString>("article");
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << "64358" << "64358";
    QTest::newRow("parent folder") << "../../etc" << ".._.._etc";
    QTest::newRow("separators") << "a/b\\c:d" << "a_b_c_d";
    QTest::newRow("empty") << "" << "unknown";
    QTest::newRow("dot") << "." << "unknown.";
    QTest::newRow("dot dot") << ".." << "unknown..";
}

void TestProfileBackups::moduleFolderName()
{
    QFETCH(QString, article);
    QFETCH(QString, folder);
    QCOMPARE(zvoProfileBackups::moduleFolderName(article), folder);
}

void TestProfileBackups::folderPerModule_data()
{
    QTest::addColumn<zvoDeviceIdentity>("identity");
    QTest::addColumn<QString>("folder");   // relative to the root
    QTest::newRow("serial number") << module("64358", "A1", "usb:1-1.2") << "64358/sn-A1";
    QTest::newRow("place only") << module("64358", QString(), "usb:1-1.2") << "64358/at-usb_1-1.2";
    QTest::newRow("neither: shared") << module("64358") << "64358/unknown";
    QTest::newRow("serial with separators") << module("64358", "../x/..") << "64358/sn-.._x_..";
    QTest::newRow("no article yet: none") << module(QString(), "A1") << QString();
}

// Each module has its folder in its article's, named by what tells it apart.
void TestProfileBackups::folderPerModule()
{
    QFETCH(zvoDeviceIdentity, identity);
    QFETCH(QString, folder);
    QTemporaryDir root;
    zvoProfileBackups backups(root.path());
    zvoBackupEntry entry;
    QString error;
    if (folder.isEmpty()) {   // an index without the article could not be read
        QVERIFY(!backups.write(identity, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &entry, &error, at(0)));
        QVERIFY(!error.isEmpty());
        QVERIFY(namesIn(root.path()).isEmpty());
        return;
    }
    QVERIFY2(backups.write(identity, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &entry, &error, at(0)),
             qPrintable(error));
    QCOMPARE(QFileInfo(entry.folder).path(), root.path() + QLatin1Char('/') + folder);
    QCOMPARE(entry.moduleFolder, QFileInfo(QFileInfo(entry.folder).path()).fileName());
    const QList<zvoBackupEntry> mine = backups.list(identity);
    QCOMPARE(mine.size(), 1);
    QCOMPARE(mine.first().module, identity);
    QCOMPARE(backups.list(kModuleB).size(), 0);
}

// One file per profile, each the chain exactly as the module sent it with
// the profile file's checksum, and an index that lists them.
void TestProfileBackups::backupHoldsProfileFiles()
{
    QTemporaryDir root;
    zvoProfileBackups backups(root.path());
    zvoBackupEntry entry;
    QString error;
    zvoBackupDetails details;
    details.carId = 4101;
    details.carName = QStringLiteral("Roadster");
    details.esm = 0;
    QVERIFY2(backups.write(kModuleA, { { 1, kChainA }, { 3, kChainB } },
                           zvoProfileBackups::reasonStore(), &entry, &error, at(0), details),
             qPrintable(error));
    QVERIFY2(entry.isValid(), qPrintable(entry.error));
    QCOMPARE(entry.folder, root.path() + QStringLiteral("/64358/sn-A1/20261215-200000-000"));
    QCOMPARE(entry.article, QStringLiteral("64358"));
    QCOMPARE(entry.module, kModuleA);
    QCOMPARE(entry.moduleFolder, QStringLiteral("sn-A1"));
    QCOMPARE(entry.details.carId, 4101);
    QCOMPARE(entry.details.carName, QStringLiteral("Roadster"));
    QCOMPARE(entry.details.esm, 0);   // ESM 0 is one
    QVERIFY(entry.details.esmName.isEmpty());
    QCOMPARE(entry.reason, zvoProfileBackups::reasonStore());
    QCOMPARE(entry.created, at(0));
    QCOMPARE(entry.profiles, (QList<int>{ 1, 3 }));
    QCOMPARE(fileBytes(entry.profileFile(1)), zvoProfileFileBytes(kChainA));
    QCOMPARE(fileBytes(entry.profileFile(3)), zvoProfileFileBytes(kChainB));
    QByteArray chain;
    QVERIFY(zvoReadProfileFile(entry.profileFile(3), &chain).ok());
    QCOMPARE(chain, kChainB);
    const QJsonObject index = QJsonDocument::fromJson(fileBytes(entry.folder + QStringLiteral("/index.json"))).object();
    QCOMPARE(index.value(QStringLiteral("format")).toInt(), 1);
    QCOMPARE(index.value(QStringLiteral("article")).toString(), QStringLiteral("64358"));
    QCOMPARE(index.value(QStringLiteral("module")).toObject(),
             (QJsonObject{ { "serialNumber", "A1" }, { "article", "64358" } }));
    QCOMPARE(index.value(QStringLiteral("car")).toObject(), (QJsonObject{ { "id", 4101 }, { "name", "Roadster" } }));

    // the same second again: a folder of its own
    zvoBackupEntry second;
    QVERIFY(backups.write(kModuleA, { { 2, kChainA } }, zvoProfileBackups::reasonFirmwareUpdate(),
                          &second, nullptr, at(0)));
    QVERIFY(second.folder != entry.folder);
    QCOMPARE(second.details.carId, 0);   // not given: not recorded
    QCOMPARE(second.details.esm, -1);
    QCOMPARE(backups.list(QStringLiteral("64358")).size(), 2);
    QCOMPARE(backups.list(kModuleA).size(), 2);
    QVERIFY(backups.list(kModuleB).isEmpty());
    QVERIFY(!QDir(root.path() + QStringLiteral("/64358/sn-A1")).entryList().filter(QStringLiteral("partial")).size());
}

void TestProfileBackups::newestFirstAndFiftyKept()
{
    QTemporaryDir root;
    zvoProfileBackups backups(root.path());
    for (int i = 0; i < 53; ++i)
        QVERIFY(backups.write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), nullptr,
                              nullptr, at(i)));
    QVERIFY(backups.write(kOtherArticle, { { 1, kChainB } }, zvoProfileBackups::reasonStore(), nullptr,
                          nullptr, at(0)));

    const QList<zvoBackupEntry> mine = backups.list(QStringLiteral("64358"));
    QCOMPARE(mine.size(), zvoProfileBackups::kKeepPerModule);
    QCOMPARE(mine.first().created, at(52));
    QCOMPARE(mine.last().created, at(3));
    // another module's backups are its own
    QCOMPARE(backups.list(QStringLiteral("70000")).size(), 1);
    QCOMPARE(backups.list().size(), zvoProfileBackups::kKeepPerModule + 1);
    QCOMPARE(backups.list().first().created, at(52));
}

void TestProfileBackups::nothingToBackUp()
{
    QTemporaryDir root;
    zvoProfileBackups backups(root.path());
    QString error;
    QVERIFY(!backups.write(kModuleA, {}, zvoProfileBackups::reasonStore(), nullptr, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!backups.write(kModuleA, { { 7, kChainA } }, zvoProfileBackups::reasonStore()));
    QVERIFY(backups.list().isEmpty());
}

void TestProfileBackups::damagedFolder_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<bool>("removeFile");
    const QByteArray good = R"({"format": 1, "article": "64358", "created": "2026-12-15T19:00:00.000Z",
        "reason": "store", "profiles": [{"number": 1, "file": "profile-1.zvp", "size": 17}]})";
    QTest::newRow("not JSON") << QByteArray("{\"format\": 1,") << false;
    QTest::newRow("unknown format") << QByteArray(good).replace("\"format\": 1", "\"format\": 9") << false;
    QTest::newRow("file with a path") << QByteArray(good).replace("profile-1.zvp", "../../profile-1.zvp") << false;
    QTest::newRow("profile number 9") << QByteArray(good).replace("\"number\": 1", "\"number\": 9") << false;
    QTest::newRow("other size") << QByteArray(good).replace("17", "18") << false;
    QTest::newRow("file missing") << good << true;
    QTest::newRow("no article") << QByteArray(good).replace("\"64358\"", "\"\"") << false;
}

// A folder whose index cannot be trusted is listed with its error; it is
// neither used nor thrown away, and good backups around it are kept.
void TestProfileBackups::damagedFolder()
{
    QFETCH(QByteArray, index);
    QFETCH(bool, removeFile);
    QTemporaryDir root;
    zvoProfileBackups backups(root.path());
    QVERIFY(backups.write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), nullptr,
                          nullptr, at(0)));
    zvoBackupEntry damaged;
    QVERIFY(backups.write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &damaged,
                          nullptr, at(-3600)));
    QFile file(damaged.folder + QStringLiteral("/index.json"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(index);
    file.close();
    if (removeFile)
        QVERIFY(QFile::remove(damaged.profileFile(1)));
    // a half-written backup and a stranger's folder are not backups
    QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/64358/sn-A1/20261215-210000-000.partial")));
    QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/64358/sn-A1/notes")));

    const QList<zvoBackupEntry> list = backups.list(QStringLiteral("64358"));
    QCOMPARE(list.size(), 2);
    QVERIFY(list.at(0).isValid());
    QVERIFY(!list.at(1).isValid());
    QCOMPARE(list.at(1).folder, damaged.folder);
    QVERIFY(list.at(1).profiles.isEmpty());
    QCOMPARE(list.at(1).created, at(-3600));

    QCOMPARE(backups.prune(kModuleA, 0), 1);
    QVERIFY(QDir(damaged.folder).exists());
    QVERIFY(QDir(root.path() + QStringLiteral("/64358/sn-A1/notes")).exists());
}

void TestProfileBackups::unwritableRootLeavesNothing()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    zvoProfileBackups backups(dir.filePath(QStringLiteral("file/backups")));
    QString error;
    QVERIFY(!backups.write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), nullptr,
                           &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(backups.list().isEmpty());
}

void TestProfileBackups::foreignEntriesSurvivePruning_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a folder with a backup and the user's files") << "link to folder";
    QTest::newRow("backup folder holding a file of the user's") << "extra file";
    QTest::newRow("backup folder holding a link to the user's folder") << "link inside";
    QTest::newRow("index that is a link to the user's file") << "index link";
    QTest::newRow("profile file that is a link to the user's file") << "profile link";
}

// Pruning removes only folders the tool wrote, exactly as it wrote them.
// Whatever else is there, and whatever a link leads to, stays: listed when
// it has a backup's name, never counted as a backup, never deleted.
void TestProfileBackups::foreignEntriesSurvivePruning()
{
    QFETCH(QString, kind);
    QTemporaryDir root;
    QTemporaryDir user;   // the user's own folder, outside the backups
    zvoProfileBackups elsewhere(user.path() + QStringLiteral("/copy"));
    zvoBackupEntry copied;
    QVERIFY(elsewhere.write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &copied,
                            nullptr, at(-7200)));
    const QString letter = user.filePath(QStringLiteral("letter.txt"));
    QVERIFY(writeBytes(letter, "the user's own words"));
    QVERIFY(writeBytes(copied.folder + QStringLiteral("/notes.txt"), "kept with the copy"));

    zvoProfileBackups backups(root.path());
    zvoBackupEntry odd;
    QVERIFY(backups.write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &odd,
                          nullptr, at(-3600)));
    const QString moduleDir = root.path() + QStringLiteral("/64358/sn-A1");
    if (kind == QLatin1String("link to folder")) {
        QVERIFY(QDir(odd.folder).removeRecursively());
        if (!QFile::link(copied.folder, odd.folder))
            QSKIP("no symbolic links here");
    } else if (kind == QLatin1String("extra file")) {
        QVERIFY(writeBytes(odd.folder + QStringLiteral("/letter.txt"), "the user's own words"));
    } else if (kind == QLatin1String("link inside")) {
        if (!QFile::link(user.path(), odd.folder + QStringLiteral("/mine")))
            QSKIP("no symbolic links here");
    } else if (kind == QLatin1String("index link")) {
        QVERIFY(writeBytes(letter, fileBytes(odd.folder + QStringLiteral("/index.json"))));
        QVERIFY(QFile::remove(odd.folder + QStringLiteral("/index.json")));
        if (!QFile::link(letter, odd.folder + QStringLiteral("/index.json")))
            QSKIP("no symbolic links here");
    } else {
        QVERIFY(writeBytes(letter, fileBytes(odd.profileFile(1))));
        QVERIFY(QFile::remove(odd.profileFile(1)));
        if (!QFile::link(letter, odd.profileFile(1)))
            QSKIP("no symbolic links here");
    }
    const QStringList userBefore = namesIn(user.path());
    const QStringList copyBefore = namesIn(copied.folder);
    const QStringList oddBefore = namesIn(odd.folder);
    const QByteArray letterBefore = fileBytes(letter);

    // Newer plain backups: with one kept, pruning has work to do.
    for (int i = 0; i < 3; ++i)
        QVERIFY(backups.write(kModuleA, { { 1, kChainB } }, zvoProfileBackups::reasonStore(), nullptr,
                              nullptr, at(i)));
    QCOMPARE(backups.prune(kModuleA, 1, at(10)), 2);

    QCOMPARE(namesIn(user.path()), userBefore);
    QCOMPARE(namesIn(copied.folder), copyBefore);
    QCOMPARE(fileBytes(letter), letterBefore);
    QCOMPARE(fileBytes(copied.folder + QStringLiteral("/notes.txt")), QByteArray("kept with the copy"));
    QCOMPARE(namesIn(odd.folder), oddBefore);
    QCOMPARE(namesIn(moduleDir).size(), 2);   // the odd one and the newest

    // Listed where its name puts it; the links are not backups to use.
    const QList<zvoBackupEntry> list = backups.list(QStringLiteral("64358"));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).created, at(2));
    QCOMPARE(list.at(1).folder, odd.folder);
    QVERIFY(!zvoProfileBackups::isPlainBackup(list.at(1)));
    if (kind != QLatin1String("extra file") && kind != QLatin1String("link inside"))
        QVERIFY2(!list.at(1).isValid(), qPrintable(list.at(1).folder));
}

void TestProfileBackups::futureDatedBackupsKeepNewOnes_data()
{
    QTest::addColumn<bool>("folderInFuture");
    QTest::newRow("index says 2031") << false;
    QTest::newRow("folder and index from 2031") << true;
}

// Fifty backups from a clock that said 2031: every new backup stays, the
// one just written above all, and the 2031 ones do not push new ones out.
void TestProfileBackups::futureDatedBackupsKeepNewOnes()
{
    QFETCH(bool, folderInFuture);
    QTemporaryDir root;
    zvoProfileBackups backups(root.path());
    const QDateTime future(QDate(2031, 5, 1), QTime(12, 0), Qt::UTC);
    for (int i = 0; i < zvoProfileBackups::kKeepPerModule; ++i) {
        zvoBackupEntry e;
        QVERIFY(backups.write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &e,
                              nullptr, folderInFuture ? future.addSecs(i) : at(-10000 + i)));
        if (!folderInFuture) {
            const QString index = e.folder + QStringLiteral("/index.json");
            QByteArray text = fileBytes(index);
            text.replace(e.created.toString(Qt::ISODateWithMs).toLatin1(),
                         future.addSecs(i).toString(Qt::ISODateWithMs).toLatin1());
            QVERIFY(writeBytes(index, text));
            QCOMPARE(zvoProfileBackups::readEntry(e.folder).created, future.addSecs(i));
        }
    }

    QStringList mine;
    for (int i = 0; i < 5; ++i) {
        zvoBackupEntry e;
        QVERIFY(backups.write(kModuleA, { { 1, kChainB } }, zvoProfileBackups::reasonStore(), &e,
                              nullptr, at(i)));
        QVERIFY2(QFileInfo(e.folder).isDir(), "the backup just written was removed");
        mine << e.folder;
        QCOMPARE(backups.list(QStringLiteral("64358")).first().folder == e.folder, !folderInFuture);
    }
    for (const QString &folder : mine)
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    const QList<zvoBackupEntry> list = backups.list(QStringLiteral("64358"));
    // Ordered by the folder's time: 2031 folders stay ahead and are kept
    // apart; folders of now with a 2031 index are the oldest and make way.
    QCOMPARE(list.size(), folderInFuture ? zvoProfileBackups::kKeepPerModule + 5 : zvoProfileBackups::kKeepPerModule);
}

// A FIFO named "index.json" would hold every Save (which lists to prune)
// and the Backups list: it is a damaged backup, listed, kept, never opened.
void TestProfileBackups::fifoIndexIsNeverWaitedFor()
{
    QTemporaryDir root;
    zvoProfileBackups backups(root.path());
    const QString folder = root.path() + QStringLiteral("/64358/20261215-190000-000");
    QVERIFY(QDir().mkpath(folder));
    zvoTest::Fifo fifo(folder + QStringLiteral("/index.json"));
    QVERIFY(fifo.made() || !zvoTest::Fifo::available());
    if (!fifo.made())
        QSKIP("no FIFOs here");

    QString error;
    QVERIFY2(backups.write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), nullptr,
                           &error, at(0)),
             qPrintable(error));
    const QList<zvoBackupEntry> list = backups.list();
    QCOMPARE(backups.prune(kModuleA, 0, at(10)), 1);
    QCOMPARE(backups.pruneOldLayout(QStringLiteral("64358"), 0, at(10)), 0);
    QVERIFY2(!fifo.tripped(), "a backup's index was waited on");
    QCOMPARE(list.size(), 2);
    QVERIFY(list.at(0).isValid());
    QCOMPARE(list.at(1).folder, folder);
    QVERIFY(!list.at(1).isValid());
    QVERIFY(!list.at(1).error.isEmpty());
    QCOMPARE(namesIn(folder), QStringList{ "index.json" });
}

namespace {

// A backup of the earlier layout, <root>/<article>/<stamp>/ with an index
// that names no module, as earlier versions wrote them.
zvoBackupEntry oldLayoutBackup(const QString &root, const QDateTime &when)
{
    QTemporaryDir staging;
    zvoBackupEntry e;
    if (!zvoProfileBackups(staging.path()).write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &e,
                                                 nullptr, when))
        return zvoBackupEntry();
    QJsonObject index = QJsonDocument::fromJson(fileBytes(e.folder + QStringLiteral("/index.json"))).object();
    index.remove(QStringLiteral("module"));
    const QString folder = root + QStringLiteral("/64358/") + QFileInfo(e.folder).fileName();
    if (!writeBytes(e.folder + QStringLiteral("/index.json"), QJsonDocument(index).toJson())
        || !QDir().mkpath(root + QStringLiteral("/64358")) || !QDir().rename(e.folder, folder))
        return zvoBackupEntry();
    return zvoProfileBackups::readEntry(folder);
}

int automaticIn(const QList<zvoBackupEntry> &list)
{
    return int(std::count_if(list.begin(), list.end(), [](const zvoBackupEntry &e) {
        return !zvoProfileBackups::isUserReason(e.reason);
    }));
}

} // namespace

// Backups of before the module folders are listed, found and read like the
// others; they never count against a module's own, and are kept to the
// newest fifty among themselves.
void TestProfileBackups::oldLayoutListedAndKeptApart()
{
    QTemporaryDir root;
    zvoProfileBackups backups(root.path());
    const int keep = zvoProfileBackups::kKeepPerModule;
    QList<zvoBackupEntry> old;
    for (int i = 0; i < keep + 2; ++i) {
        old << oldLayoutBackup(root.path(), at(-10000 + i));
        QVERIFY2(old.last().isValid(), qPrintable(old.last().error));
    }
    QList<zvoBackupEntry> list = backups.list(QStringLiteral("64358"));
    QCOMPARE(list.size(), keep + 2);
    QVERIFY(list.first().module.isEmpty());
    QVERIFY(list.first().moduleFolder.isEmpty());
    const QList<zvoBackupEntry> found = backups.find(QFileInfo(old.last().folder).fileName());
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().folder, old.last().folder);
    QByteArray chain;
    QVERIFY(zvoReadProfileFile(found.first().profileFile(1), &chain).ok());
    QCOMPARE(chain, kChainA);

    for (int i = 0; i < keep + 5; ++i)
        QVERIFY(backups.write(kModuleA, { { 1, kChainB } }, zvoProfileBackups::reasonStore(), nullptr, nullptr, at(i)));
    QCOMPARE(backups.list(kModuleA).size(), keep);
    list = backups.list(QStringLiteral("64358"));
    QCOMPARE(list.size(), 2 * keep);
    // the two oldest of the earlier layout went, the others stay
    QVERIFY(!QFileInfo::exists(old.at(0).folder));
    QVERIFY(!QFileInfo::exists(old.at(1).folder));
    for (int i = 2; i < old.size(); ++i)
        QVERIFY2(QFileInfo(old.at(i).folder).isDir(), qPrintable(old.at(i).folder));
}

// One module's routine backups never push out another's: B's sixty leave
// A's single one, and a backup the user asked for stays whatever its age.
void TestProfileBackups::prunedPerModule()
{
    QTemporaryDir root;
    zvoProfileBackups backups(root.path());
    zvoBackupEntry aAuto, aUser, bUser;
    QVERIFY(backups.write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &aAuto, nullptr, at(-1000)));
    QVERIFY(backups.write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonUser(), &aUser, nullptr, at(-999)));
    QVERIFY(backups.write(kModuleB, { { 1, kChainB } }, zvoProfileBackups::reasonUser(), &bUser, nullptr, at(-998)));
    for (int i = 0; i < 60; ++i)
        QVERIFY(backups.write(kModuleB, { { 1, kChainB } }, zvoProfileBackups::reasonStore(), nullptr, nullptr, at(i)));

    for (const zvoBackupEntry &e : { aAuto, aUser, bUser })
        QVERIFY2(QFileInfo(e.folder).isDir(), qPrintable(e.folder));
    QCOMPARE(backups.list(kModuleA).size(), 2);
    QList<zvoBackupEntry> b = backups.list(kModuleB);
    QCOMPARE(automaticIn(b), zvoProfileBackups::kKeepPerModule);
    QCOMPARE(b.size(), zvoProfileBackups::kKeepPerModule + 1);
    QCOMPARE(b.last().folder, bUser.folder);

    // pruned to none, what the user asked for is still there
    QCOMPARE(backups.prune(kModuleB, 0, at(100)), zvoProfileBackups::kKeepPerModule);
    b = backups.list(kModuleB);
    QCOMPARE(b.size(), 1);
    QCOMPARE(b.first().folder, bUser.folder);
    QCOMPARE(backups.list(kModuleA).size(), 2);
}

void TestProfileBackups::linkedFolderIsNeverWrittenOrPruned_data()
{
    QTest::addColumn<bool>("articleLevel");
    QTest::newRow("article folder is a link") << true;
    QTest::newRow("module folder is a link") << false;
}

// A link above a backup folder leads out of the backups: nothing is written
// through it, nothing listed, found or pruned behind it.
void TestProfileBackups::linkedFolderIsNeverWrittenOrPruned()
{
    QFETCH(bool, articleLevel);
    QTemporaryDir root;
    QTemporaryDir user;
    // the user's folder, laid out like backups that pruning would take
    zvoProfileBackups elsewhere(user.path());
    QStringList stamps;
    for (int i = 0; i < 3; ++i) {
        zvoBackupEntry e;
        QVERIFY(elsewhere.write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &e, nullptr, at(i)));
        stamps << QFileInfo(e.folder).fileName();
    }
    const QString userModuleDir = user.path() + QStringLiteral("/64358/sn-A1");
    if (articleLevel) {
        if (!QFile::link(user.path() + QStringLiteral("/64358"), root.path() + QStringLiteral("/64358")))
            QSKIP("no symbolic links here");
    } else {
        QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/64358")));
        if (!QFile::link(userModuleDir, root.path() + QStringLiteral("/64358/sn-A1")))
            QSKIP("no symbolic links here");
    }
    const QStringList before = namesIn(userModuleDir);

    zvoProfileBackups backups(root.path());
    QString error;
    QVERIFY(!backups.write(kModuleA, { { 1, kChainB } }, zvoProfileBackups::reasonStore(), nullptr, &error, at(10)));
    QVERIFY2(error.contains(QStringLiteral("link")), qPrintable(error));
    QVERIFY(backups.list().isEmpty());
    QVERIFY(backups.list(kModuleA).isEmpty());
    QVERIFY(backups.find(stamps.first()).isEmpty());
    QCOMPARE(backups.prune(kModuleA, 0, at(100)), 0);
    QCOMPARE(backups.pruneOldLayout(QStringLiteral("64358"), 0, at(100)), 0);
    QCOMPARE(namesIn(userModuleDir), before);
    QCOMPARE(before.size(), 3);
    // another module of the article beside a linked module folder is its own
    if (!articleLevel)
        QVERIFY(backups.write(kModuleB, { { 1, kChainB } }, zvoProfileBackups::reasonStore(), nullptr, nullptr, at(10)));
}

// The backups folder itself may be a link (the backups put on another
// disk): written and pruned where it leads, by that folder's real path; a
// link below it is refused there as anywhere, and nothing beside the
// folder the link leads to is touched.
void TestProfileBackups::linkedRootIsFollowedOnly()
{
    QTemporaryDir base;
    const QString disk = base.filePath(QStringLiteral("disk"));
    const QString root = base.filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(disk));
    if (!QFile::link(disk, root))
        QSKIP("no symbolic links here");
    // the user's folders beside it, laid out like backups of another article
    const QString user = base.filePath(QStringLiteral("user"));
    zvoProfileBackups elsewhere(user);
    for (int i = 0; i < 3; ++i)
        QVERIFY(elsewhere.write(kOtherArticle, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), nullptr, nullptr,
                                at(i)));
    const QString userModule = user + QStringLiteral("/70000/sn-C3");
    const QStringList before = namesIn(userModule);

    zvoProfileBackups backups(root);
    QCOMPARE(backups.root(), root);
    zvoBackupEntry first, second;
    QString error;
    QVERIFY2(backups.write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &first, &error, at(10)),
             qPrintable(error));
    const QString real = QFileInfo(disk).canonicalFilePath();
    QCOMPARE(first.folder, real + QStringLiteral("/64358/sn-A1/") + QFileInfo(first.folder).fileName());
    QVERIFY(backups.write(kModuleA, { { 1, kChainB } }, zvoProfileBackups::reasonStore(), &second, nullptr, at(11)));
    QCOMPARE(backups.list(kModuleA).size(), 2);
    QCOMPARE(backups.prune(kModuleA, 1, at(100)), 1);
    QCOMPARE(backups.list(kModuleA).size(), 1);
    QCOMPARE(backups.list(kModuleA).first().folder, second.folder);

    // below the resolved folder a link is refused, naming it
    const QString linked = disk + QStringLiteral("/70000");
    QVERIFY(QFile::link(user + QStringLiteral("/70000"), linked));
    QVERIFY(!backups.write(kOtherArticle, { { 1, kChainB } }, zvoProfileBackups::reasonStore(), nullptr, &error, at(12)));
    QVERIFY2(error.contains(QDir::toNativeSeparators(real + QStringLiteral("/70000"))) && error.contains(QStringLiteral("link")),
             qPrintable(error));
    QVERIFY(backups.list(kOtherArticle).isEmpty());
    QCOMPARE(backups.prune(kOtherArticle, 0, at(100)), 0);
    QCOMPARE(backups.pruneOldLayout(QStringLiteral("70000"), 0, at(100)), 0);
    QCOMPARE(namesIn(userModule), before);
    QCOMPARE(before.size(), 3);
    QCOMPARE(namesIn(base.path()), (QStringList{ QStringLiteral("backups"), QStringLiteral("disk"), QStringLiteral("user") }));
}

// A backup is found by its folder name over every article and module; two
// modules backed up in the same millisecond share a name and are both
// found. The backup being restored is spared by the backups taken meanwhile.
void TestProfileBackups::findAcrossModulesAndSpareIt()
{
    QTemporaryDir root;
    zvoProfileBackups backups(root.path());
    zvoBackupEntry a, b, c;
    QVERIFY(backups.write(kModuleA, { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &a, nullptr, at(0)));
    QVERIFY(backups.write(kModuleB, { { 1, kChainB } }, zvoProfileBackups::reasonStore(), &b, nullptr, at(0)));
    QVERIFY(backups.write(kOtherArticle, { { 1, kChainB } }, zvoProfileBackups::reasonStore(), &c, nullptr, at(1)));
    const QString shared = QFileInfo(a.folder).fileName();
    QCOMPARE(QFileInfo(b.folder).fileName(), shared);
    QCOMPARE(backups.find(shared).size(), 2);
    const QList<zvoBackupEntry> other = backups.find(QFileInfo(c.folder).fileName());
    QCOMPARE(other.size(), 1);
    QCOMPARE(other.first().folder, c.folder);
    QCOMPARE(other.first().module, kOtherArticle);
    for (const QString &id : { QStringLiteral("20000101-000000-000"), QStringLiteral("../64358"), QString() })
        QVERIFY2(backups.find(id).isEmpty(), qPrintable(id));

    backups.setSpared({ a.folder });
    for (int i = 0; i < 60; ++i)
        QVERIFY(backups.write(kModuleA, { { 1, kChainB } }, zvoProfileBackups::reasonStore(), nullptr, nullptr,
                              at(10 + i)));
    QVERIFY(QFileInfo(a.folder).isDir());
    QCOMPARE(backups.list(kModuleA).size(), zvoProfileBackups::kKeepPerModule + 1);
    QCOMPARE(backups.list(kModuleA).last().folder, a.folder);
}

ZVO_ISOLATED_TEST_MAIN(TestProfileBackups, {})
#include "tst_profilebackups.moc"

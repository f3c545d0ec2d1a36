// Profile backups on disk: what a backup holds, how they are listed and
// kept, and that a damaged or foreign folder is reported, never used and
// never removed: links are never followed, the user's files never touched,
// a FIFO never waited on, and a clock gone wrong never costs a new backup.
#include "fifo.h"
#include "zvoprofilebackups.h"
#include "zvotestmain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class TestProfileBackups : public QObject
{
    Q_OBJECT

private slots:
    void moduleFolderName_data();
    void moduleFolderName();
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
};

namespace {

// Two chains as the module sends them: a volume record, and volume and rpm
// translation records.
const QByteArray kChainA = QByteArray::fromHex("01ff0100000006025832" "1c2064");
const QByteArray kChainB = QByteArray::fromHex("01020100000003025832" "02ff010000000402580258");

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

// One file per profile, each the chain exactly as the module sent it with
// the profile file's checksum, and an index that lists them.
void TestProfileBackups::backupHoldsProfileFiles()
{
    QTemporaryDir root;
    zvoProfileBackups backups(root.path());
    zvoBackupEntry entry;
    QString error;
    QVERIFY2(backups.write(QStringLiteral("64358"), { { 1, kChainA }, { 3, kChainB } },
                           zvoProfileBackups::reasonStore(), &entry, &error, at(0)),
             qPrintable(error));
    QVERIFY2(entry.isValid(), qPrintable(entry.error));
    QCOMPARE(entry.folder, root.path() + QStringLiteral("/64358/20261215-200000-000"));
    QCOMPARE(entry.article, QStringLiteral("64358"));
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

    // the same second again: a folder of its own
    zvoBackupEntry second;
    QVERIFY(backups.write(QStringLiteral("64358"), { { 2, kChainA } }, zvoProfileBackups::reasonFirmwareUpdate(),
                          &second, nullptr, at(0)));
    QVERIFY(second.folder != entry.folder);
    QCOMPARE(backups.list(QStringLiteral("64358")).size(), 2);
    QVERIFY(!QDir(root.path() + QStringLiteral("/64358")).entryList().filter(QStringLiteral("partial")).size());
}

void TestProfileBackups::newestFirstAndFiftyKept()
{
    QTemporaryDir root;
    zvoProfileBackups backups(root.path());
    for (int i = 0; i < 53; ++i)
        QVERIFY(backups.write(QStringLiteral("64358"), { { 1, kChainA } }, zvoProfileBackups::reasonStore(), nullptr,
                              nullptr, at(i)));
    QVERIFY(backups.write(QStringLiteral("70000"), { { 1, kChainB } }, zvoProfileBackups::reasonStore(), nullptr,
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
    QVERIFY(!backups.write(QStringLiteral("64358"), {}, zvoProfileBackups::reasonStore(), nullptr, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!backups.write(QStringLiteral("64358"), { { 7, kChainA } }, zvoProfileBackups::reasonStore()));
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
    QVERIFY(backups.write(QStringLiteral("64358"), { { 1, kChainA } }, zvoProfileBackups::reasonStore(), nullptr,
                          nullptr, at(0)));
    zvoBackupEntry damaged;
    QVERIFY(backups.write(QStringLiteral("64358"), { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &damaged,
                          nullptr, at(-3600)));
    QFile file(damaged.folder + QStringLiteral("/index.json"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(index);
    file.close();
    if (removeFile)
        QVERIFY(QFile::remove(damaged.profileFile(1)));
    // a half-written backup and a stranger's folder are not backups
    QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/64358/20261215-210000-000.partial")));
    QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/64358/notes")));

    const QList<zvoBackupEntry> list = backups.list(QStringLiteral("64358"));
    QCOMPARE(list.size(), 2);
    QVERIFY(list.at(0).isValid());
    QVERIFY(!list.at(1).isValid());
    QCOMPARE(list.at(1).folder, damaged.folder);
    QVERIFY(list.at(1).profiles.isEmpty());
    QCOMPARE(list.at(1).created, at(-3600));

    QCOMPARE(backups.prune(QStringLiteral("64358"), 0), 1);
    QVERIFY(QDir(damaged.folder).exists());
    QVERIFY(QDir(root.path() + QStringLiteral("/64358/notes")).exists());
}

void TestProfileBackups::unwritableRootLeavesNothing()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    zvoProfileBackups backups(dir.filePath(QStringLiteral("file/backups")));
    QString error;
    QVERIFY(!backups.write(QStringLiteral("64358"), { { 1, kChainA } }, zvoProfileBackups::reasonStore(), nullptr,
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
    QVERIFY(elsewhere.write(QStringLiteral("64358"), { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &copied,
                            nullptr, at(-7200)));
    const QString letter = user.filePath(QStringLiteral("letter.txt"));
    QVERIFY(writeBytes(letter, "the user's own words"));
    QVERIFY(writeBytes(copied.folder + QStringLiteral("/notes.txt"), "kept with the copy"));

    zvoProfileBackups backups(root.path());
    zvoBackupEntry odd;
    QVERIFY(backups.write(QStringLiteral("64358"), { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &odd,
                          nullptr, at(-3600)));
    const QString moduleDir = root.path() + QStringLiteral("/64358");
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
        QVERIFY(backups.write(QStringLiteral("64358"), { { 1, kChainB } }, zvoProfileBackups::reasonStore(), nullptr,
                              nullptr, at(i)));
    QCOMPARE(backups.prune(QStringLiteral("64358"), 1, at(10)), 2);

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
        QVERIFY(backups.write(QStringLiteral("64358"), { { 1, kChainA } }, zvoProfileBackups::reasonStore(), &e,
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
        QVERIFY(backups.write(QStringLiteral("64358"), { { 1, kChainB } }, zvoProfileBackups::reasonStore(), &e,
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
    QVERIFY2(backups.write(QStringLiteral("64358"), { { 1, kChainA } }, zvoProfileBackups::reasonStore(), nullptr,
                           &error, at(0)),
             qPrintable(error));
    const QList<zvoBackupEntry> list = backups.list();
    QCOMPARE(backups.prune(QStringLiteral("64358"), 0, at(10)), 1);
    QVERIFY2(!fifo.tripped(), "a backup's index was waited on");
    QCOMPARE(list.size(), 2);
    QVERIFY(list.at(0).isValid());
    QCOMPARE(list.at(1).folder, folder);
    QVERIFY(!list.at(1).isValid());
    QVERIFY(!list.at(1).error.isEmpty());
    QCOMPARE(namesIn(folder), QStringList{ "index.json" });
}

ZVO_ISOLATED_TEST_MAIN(TestProfileBackups, {})
#include "tst_profilebackups.moc"

// Profile backups on disk: what a backup holds, how they are listed and
// kept, and that a damaged or foreign folder is reported, never used and
// never removed.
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

ZVO_ISOLATED_TEST_MAIN(TestProfileBackups, {})
#include "tst_profilebackups.moc"

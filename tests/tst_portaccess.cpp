#include "zvoportaccess.h"
#include "zvotestmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// Port permissions judged from a file whose owner and mode are known, for a
// user given by number: the checks do not depend on who runs the tests
// (root may open anything).
class TestPortAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void modes_data();
    void modes();
    void missingPort_data();
    void missingPort();
    void currentUserMayOpenOwnFile();

private:
    QTemporaryDir m_dir;
    QString m_file;
    uint m_owner = 0;
    uint m_group = 0;
    QString m_groupName;
};

void TestPortAccess::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("ttyZVO0"));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Root gives the file to another owner, so that the owner's rows mean
    // something for root as well.
    if (::geteuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(m_file).constData(), 54321, gid_t(-1)), 0);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(m_file).constData(), &info), 0);
    m_owner = uint(info.st_uid);
    m_group = uint(info.st_gid);
    const struct group *entry = ::getgrgid(info.st_gid);
    m_groupName = entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(m_group);
}

void TestPortAccess::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("user");   // "owner", "member" (of the file's group), "other", "root"
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("inGroup");
    QTest::addColumn<bool>("groupAllowed");

    QTest::newRow("dialout-like port, not a member") << 0660 << "other" << false << false << true;
    QTest::newRow("dialout-like port, member") << 0660 << "member" << true << true << true;
    QTest::newRow("group may only read") << 0640 << "member" << false << true << false;
    QTest::newRow("open to everyone") << 0666 << "other" << true << false << true;
    QTest::newRow("owner") << 0600 << "owner" << true << false << false;
    QTest::newRow("owner without owner bits") << 0066 << "owner" << false << false << true;
    QTest::newRow("others may only write") << 0662 << "other" << false << false << true;
    QTest::newRow("root") << 0000 << "root" << true << false << false;
}

void TestPortAccess::modes()
{
    QFETCH(int, mode);
    QFETCH(QString, user);
    QFETCH(bool, allowed);
    QFETCH(bool, inGroup);
    QFETCH(bool, groupAllowed);

    QCOMPARE(::chmod(QFile::encodeName(m_file).constData(), mode_t(mode)), 0);
    // A user number that is neither the owner nor root.
    const uint stranger = m_owner + 4711;
    uint uid = stranger;
    QList<uint> groups{ m_group + 4711 };
    if (user == QLatin1String("owner"))
        uid = m_owner;
    if (user == QLatin1String("member"))
        groups << m_group;
    if (user == QLatin1String("root"))
        uid = 0;

    const zvoDevices::PortAccess access = zvoDevices::portAccess(m_file, uid, groups);
    QVERIFY(access.known);
    QCOMPARE(access.path, m_file);
    QCOMPARE(access.allowed, allowed);
    QCOMPARE(access.userInGroup, inGroup);
    QCOMPARE(access.groupAllowed, groupAllowed);
    QCOMPARE(access.group, m_groupName);
}

void TestPortAccess::missingPort_data()
{
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QString>("path");
    QTest::newRow("path") << "/dev/zvo-no-such-port" << "/dev/zvo-no-such-port";
    QTest::newRow("system name") << "zvo-no-such-port" << "/dev/zvo-no-such-port";
}

// A port that is not there says nothing about permissions.
void TestPortAccess::missingPort()
{
    QFETCH(QString, portName);
    QFETCH(QString, path);
    const zvoDevices::PortAccess access = zvoDevices::portAccess(portName, 4711, QList<uint>());
    QVERIFY(!access.known);
    QVERIFY(access.allowed);
    QCOMPARE(access.path, path);
}

void TestPortAccess::currentUserMayOpenOwnFile()
{
    const QString own = m_dir.filePath(QStringLiteral("ttyZVO1"));
    QFile file(own);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0600), 0);
    const zvoDevices::PortAccess access = zvoDevices::portAccess(own);
    QVERIFY(access.known);
    QVERIFY(access.allowed);
    QVERIFY(access.userInGroup);   // a new file gets the creator's group
}

ZVO_TEST_MAIN(TestPortAccess)
#include "tst_portaccess.moc"

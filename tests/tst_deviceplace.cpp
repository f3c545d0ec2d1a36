// The Linux place lookup (zvoPlace::ofSysfsTty, ofSysfsBlock) against sysfs
// trees made here as the kernel lays them out: class entries are relative
// links into the device tree, a USB device directory has busnum, devnum and
// (when the device reports one) serial, its interfaces are directories below
// it, and the tty or the SCSI disk with its partitions below those.
#include "zvodeviceplace.h"
#include "zvotestmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The USB device of the module's socket: bus 1, port 1 of the root hub,
// port 2 of the hub there.
const QString kUsbDevice = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.2");

} // namespace

class tst_deviceplace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void serialPort_data();
    void serialPort();
    void drive_data();
    void drive();
    void portAndDriveOfOneModuleAtOnePlace();

private:
    // A directory below `root`, with files and their content.
    static bool makeDir(const QString &root, const QString &path, const QMap<QString, QByteArray> &files = {});
    // <root>/class/<kind>/<name>, a relative link to the device directory `target`.
    static bool classLink(const QString &root, const QString &kind, const QString &name, const QString &target);
    static bool usbDevice(const QString &root, const QString &path, const QByteArray &serial);

    QTemporaryDir m_portTree;    // the module as its serial port, and others
    QTemporaryDir m_driveTree;   // the same module as its update drive, and a disk
    QString m_linkedRoot;        // a link to m_portTree, as /sys may be reached
};

bool tst_deviceplace::makeDir(const QString &root, const QString &path, const QMap<QString, QByteArray> &files)
{
    const QString dir = root + QLatin1Char('/') + path;
    if (!QDir().mkpath(dir))
        return false;
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile f(dir + QLatin1Char('/') + it.key());
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

bool tst_deviceplace::classLink(const QString &root, const QString &kind, const QString &name, const QString &target)
{
    const QString dir = root + QStringLiteral("/class/") + kind;
    return QDir().mkpath(dir) && QFile::link(QStringLiteral("../../") + target, dir + QLatin1Char('/') + name);
}

bool tst_deviceplace::usbDevice(const QString &root, const QString &path, const QByteArray &serial)
{
    QMap<QString, QByteArray> files{{QStringLiteral("busnum"), "1\n"}, {QStringLiteral("devnum"), "7\n"}};
    if (!serial.isNull())
        files.insert(QStringLiteral("serial"), serial);
    return makeDir(root, path, files);
}

void tst_deviceplace::initTestCase()
{
    QVERIFY(m_portTree.isValid());
    QVERIFY(m_driveTree.isValid());

    // Port tree: the module (serial number ABC123) with its CDC interface
    // and tty; a second USB device without a serial number; a serial port
    // on the main board, not USB at all.
    const QString port = m_portTree.path();
    QVERIFY(usbDevice(port, QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1"), "0000:00:14.0\n"));   // root hub
    QVERIFY(usbDevice(port, QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-1"), QByteArray()));   // hub
    QVERIFY(usbDevice(port, kUsbDevice, "ABC123\n"));
    const QString acm0 = kUsbDevice + QStringLiteral("/1-1.2:1.0/tty/ttyACM0");
    QVERIFY(makeDir(port, acm0, {{QStringLiteral("dev"), "166:0\n"}}));
    QVERIFY(classLink(port, QStringLiteral("tty"), QStringLiteral("ttyACM0"), acm0));
    const QString other = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.3");
    QVERIFY(usbDevice(port, other, QByteArray()));
    const QString acm1 = other + QStringLiteral("/1-1.3:1.0/tty/ttyACM1");
    QVERIFY(makeDir(port, acm1, {{QStringLiteral("dev"), "166:1\n"}}));
    QVERIFY(classLink(port, QStringLiteral("tty"), QStringLiteral("ttyACM1"), acm1));
    const QString s0 = QStringLiteral("devices/pnp0/00:00/tty/ttyS0");
    QVERIFY(makeDir(port, s0, {{QStringLiteral("dev"), "4:64\n"}}));
    QVERIFY(classLink(port, QStringLiteral("tty"), QStringLiteral("ttyS0"), s0));
    m_linkedRoot = m_driveTree.filePath(QStringLiteral("sys-link"));
    QVERIFY(QFile::link(port, m_linkedRoot));

    // Drive tree: the module re-enumerated as a mass-storage device at the
    // same socket (its drive reports a serial number of its own), a SCSI
    // disk with one partition; and a disk on the main board.
    const QString drive = m_driveTree.path() + QStringLiteral("/sys");
    QVERIFY(usbDevice(drive, QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1"), "0000:00:14.0\n"));
    QVERIFY(usbDevice(drive, kUsbDevice, "DRV001\n"));
    const QString sdb = kUsbDevice + QStringLiteral("/1-1.2:1.0/host6/target6:0:0/6:0:0:0/block/sdb");
    QVERIFY(makeDir(drive, sdb, {{QStringLiteral("dev"), "8:16\n"}}));
    QVERIFY(makeDir(drive, sdb + QStringLiteral("/sdb1"), {{QStringLiteral("partition"), "1\n"}}));
    QVERIFY(classLink(drive, QStringLiteral("block"), QStringLiteral("sdb"), sdb));
    QVERIFY(classLink(drive, QStringLiteral("block"), QStringLiteral("sdb1"), sdb + QStringLiteral("/sdb1")));
    const QString sda = QStringLiteral("devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
    QVERIFY(makeDir(drive, sda + QStringLiteral("/sda1"), {{QStringLiteral("partition"), "1\n"}}));
    QVERIFY(classLink(drive, QStringLiteral("block"), QStringLiteral("sda"), sda));
    QVERIFY(classLink(drive, QStringLiteral("block"), QStringLiteral("sda1"), sda + QStringLiteral("/sda1")));
}

void tst_deviceplace::serialPort_data()
{
    QTest::addColumn<bool>("linkedRoot");   // the tree reached through a link
    QTest::addColumn<QString>("tty");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("serial");

    QTest::newRow("module") << false << "ttyACM0" << "usb:1-1.2" << "ABC123";
    QTest::newRow("module, root through a link") << true << "ttyACM0" << "usb:1-1.2" << "ABC123";
    QTest::newRow("USB device without serial") << false << "ttyACM1" << "usb:1-1.3" << "";
    QTest::newRow("not USB") << false << "ttyS0" << "" << "";
    QTest::newRow("no such tty") << false << "ttyACM9" << "" << "";
    QTest::newRow("not a name") << false << "../tty/ttyACM0" << "" << "";
    QTest::newRow("empty") << false << "" << "" << "";
}

void tst_deviceplace::serialPort()
{
    QFETCH(bool, linkedRoot);
    QFETCH(QString, tty);
    QFETCH(QString, location);
    QFETCH(QString, serial);
    const zvoDevicePlace place = zvoPlace::ofSysfsTty(linkedRoot ? m_linkedRoot : m_portTree.path(), tty);
    QCOMPARE(place.location, location);
    QCOMPARE(place.serialNumber, serial);
}

void tst_deviceplace::drive_data()
{
    QTest::addColumn<QString>("device");   // as QStorageInfo::device() gives it
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("serial");

    QTest::newRow("partition") << "/dev/sdb1" << "usb:1-1.2" << "DRV001";
    QTest::newRow("whole disk") << "/dev/sdb" << "usb:1-1.2" << "DRV001";
    QTest::newRow("bare name") << "sdb1" << "usb:1-1.2" << "DRV001";
    QTest::newRow("disk on the main board") << "/dev/sda1" << "" << "";
    QTest::newRow("no block device (tmpfs)") << "tmpfs" << "" << "";
    QTest::newRow("no such device") << "/dev/sdz9" << "" << "";
}

void tst_deviceplace::drive()
{
    QFETCH(QString, device);
    QFETCH(QString, location);
    QFETCH(QString, serial);
    const zvoDevicePlace place = zvoPlace::ofSysfsBlock(m_driveTree.path() + QStringLiteral("/sys"), device);
    QCOMPARE(place.location, location);
    QCOMPARE(place.serialNumber, serial);
}

// The module found as its port, then as its drive: one place, although the
// two report different serial numbers.
void tst_deviceplace::portAndDriveOfOneModuleAtOnePlace()
{
    const zvoDevicePlace port = zvoPlace::ofSysfsTty(m_portTree.path(), QStringLiteral("ttyACM0"));
    const zvoDevicePlace drive = zvoPlace::ofSysfsBlock(m_driveTree.path() + QStringLiteral("/sys"),
                                                        QStringLiteral("/dev/sdb1"));
    QVERIFY(!port.location.isEmpty());
    QCOMPARE(drive.location, port.location);
    QVERIFY(drive.serialNumber != port.serialNumber);
}

ZVO_TEST_MAIN(tst_deviceplace)
#include "tst_deviceplace.moc"

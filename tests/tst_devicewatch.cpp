// zvoDeviceWatch follows simulated modules and update drives through
// notifications (the fallback look is an hour away here), looks once for a
// burst, and looks at its interval where notifications are switched off.
// Nothing here needs udev events or mount changes: a container has neither.
#include "zvodevicenotifier.h"
#include "zvodevices.h"
#include "zvodevicewatch.h"
#include "zvotestmain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kProbe = QStringLiteral("/firmware.zvo");
const int kHour = 3600 * 1000;

} // namespace

class tst_devicewatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void followedWithoutPoll_data();
    void followedWithoutPoll();
    void mountFollowedWithoutPoll();
    void deviceEventLooksAgainLater();
    void burstGivesOneLook();
    void otherTerminalsCostNoLook();
    void fallbackPollWithoutNotifications();
    void otherModuleOnTheSameNameIsAChange_data();
    void otherModuleOnTheSameNameIsAChange();

private:
    QString base() const { return zvoDevices::simulatedDeviceDirectory(); }
    // Written whole and renamed into place, as the emulator does.
    bool describe(const QString &subfolder, const QString &name, const QJsonObject &o);
    QJsonObject moduleAt(const QString &port) const;
    QJsonObject driveAt(const QString &root) const;
    bool listsPort(const QString &port) const;
    bool noticesDrive(const QString &root) const;
    std::unique_ptr<zvoDeviceWatch> newWatch(bool notifications, int intervalMs);

    QTemporaryDir m_runtime;   // stands in for XDG_RUNTIME_DIR
    QTemporaryDir m_devices;   // device paths and drive roots
    std::unique_ptr<zvoDeviceWatch> m_watch;
};

void tst_devicewatch::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    QVERIFY(m_devices.isValid());
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qputenv("ZVO_SIMULATED_DEVICES", "1");
}

void tst_devicewatch::init()
{
    // The watch starts without the folders: it has to see them made.
    QDir(base()).removeRecursively();
    QDir(m_devices.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_devices.path()));
}

void tst_devicewatch::cleanup()
{
    m_watch.reset();
}

bool tst_devicewatch::describe(const QString &subfolder, const QString &name, const QJsonObject &o)
{
    if (!QDir().mkpath(base() + QLatin1Char('/') + subfolder))
        return false;
    QSaveFile f(base() + QLatin1Char('/') + subfolder + QLatin1Char('/') + name);
    const QByteArray json = QJsonDocument(o).toJson();
    return f.open(QIODevice::WriteOnly) && f.write(json) == json.size() && f.commit();
}

QJsonObject tst_devicewatch::moduleAt(const QString &port) const
{
    return QJsonObject{{"portName", port}, {"vendorId", 0xFFFF}, {"productId", 5}};
}

QJsonObject tst_devicewatch::driveAt(const QString &root) const
{
    return QJsonObject{{"rootPath", root}, {"label", "ZELVANOFLSH"}, {"bytesTotal", 512000}, {"bytesAvailable", 0}};
}

bool tst_devicewatch::listsPort(const QString &port) const
{
    return m_watch->hasPort(port);
}

bool tst_devicewatch::noticesDrive(const QString &root) const
{
    for (const zvoDevices::VolumeEntry &v : m_watch->volumes())
        if (v.rootPath == root)
            return m_watch->hasProbeFile(v, kProbe);
    return false;
}

std::unique_ptr<zvoDeviceWatch> tst_devicewatch::newWatch(bool notifications, int intervalMs)
{
    std::unique_ptr<zvoDeviceWatch> watch(new zvoDeviceWatch);
    watch->setInterval(intervalMs);
    watch->setNotificationsEnabled(notifications);
    watch->setProbeFiles({kProbe}, [](const zvoDevices::VolumeEntry &v) { return v.simulated; });
    watch->poll();
    watch->start();
    return watch;
}

void tst_devicewatch::followedWithoutPoll_data()
{
    QTest::addColumn<bool>("drive");
    QTest::addColumn<QString>("goes");   // what is taken away
    QTest::newRow("module, description removed") << false << "description";
    QTest::newRow("module, port gone, description left") << false << "device";
    QTest::newRow("drive, description removed") << true << "description";
    QTest::newRow("drive, firmware file removed") << true << "probe";
}

// Appearing and vanishing are reported although the fallback look is an
// hour away; a port that vanishes without its description (an emulator
// killed) too, and so does a probe file taken off a drive.
void tst_devicewatch::followedWithoutPoll()
{
    QFETCH(bool, drive);
    QFETCH(QString, goes);
    m_watch = newWatch(true, kHour);
    std::unique_ptr<zvoDeviceNotifier> system(zvoDeviceNotifier::create(nullptr));
    if (system && system->coversPorts() && system->coversVolumes())
        QVERIFY(!m_watch->usesFallbackPoll());
    QSignalSpy changes(m_watch.get(), &zvoDeviceWatch::devicesChanged);

    const QString device = m_devices.filePath(drive ? QStringLiteral("drive") : QStringLiteral("ttyFAKE0"));
    const QString probe = device + kProbe;
    if (drive) {
        QVERIFY(QDir().mkpath(device));
        QFile f(probe);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        QFile f(device);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(describe(drive ? QStringLiteral("volumes") : QStringLiteral("ports"), QStringLiteral("dev.json"),
                     drive ? driveAt(device) : moduleAt(device)));
    auto present = [&] { return drive ? noticesDrive(device) : listsPort(device); };
    QTRY_VERIFY_WITH_TIMEOUT(present(), 5000);
    QVERIFY(changes.count() >= 1);

    if (goes == QLatin1String("description"))
        QVERIFY(QFile::remove(base() + (drive ? QStringLiteral("/volumes") : QStringLiteral("/ports"))
                              + QStringLiteral("/dev.json")));
    else if (goes == QLatin1String("device"))
        QVERIFY(QFile::remove(device));
    else
        QVERIFY(QFile::remove(probe));
    QTRY_VERIFY_WITH_TIMEOUT(!present(), 5000);
    QVERIFY(m_watch->isActive());
}

// A volume mounted and unmounted is followed through the mount table. Needs
// the right to mount (root in most containers): skipped without it.
void tst_devicewatch::mountFollowedWithoutPoll()
{
    m_watch = newWatch(true, kHour);
    const QString dir = m_devices.filePath(QStringLiteral("mnt"));
    QVERIFY(QDir().mkpath(dir));
    auto listed = [&] {
        for (const zvoDevices::VolumeEntry &v : m_watch->volumes())
            if (v.rootPath == dir)
                return true;
        return false;
    };
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("zvo"), dir});
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        QSKIP("no right to mount here");
    const bool seen = QTest::qWaitFor(listed, 5000);
    QProcess::execute(QStringLiteral("umount"), {dir});
    QVERIFY(seen);
    QTRY_VERIFY_WITH_TIMEOUT(!listed(), 5000);
}

// A device event (the kernel's "change" of a terminal, asked for through
// sysfs) gives a look and, since a port may show a moment after its
// device, two later ones. Needs the right to write to sysfs: skipped
// without it, and where the system gives no device events.
void tst_devicewatch::deviceEventLooksAgainLater()
{
    std::unique_ptr<zvoDeviceNotifier> system(zvoDeviceNotifier::create(nullptr));
    if (!system || !system->coversPorts())
        QSKIP("no device notifications here");
    QFile uevent(QStringLiteral("/sys/class/tty/tty0/uevent"));
    if (!uevent.open(QIODevice::WriteOnly))
        QSKIP("no right to ask for a device event here");
    m_watch = newWatch(true, kHour);
    const int before = m_watch->looks();
    QVERIFY(uevent.write("change\n") > 0);
    uevent.close();
    // Other device events of this machine may add looks, never take some.
    if (!QTest::qWaitFor([&] { return m_watch->looks() > before; }, 2000))
        QSKIP("the kernel's device events do not reach this process (another network namespace)");
    QTRY_VERIFY_WITH_TIMEOUT(m_watch->looks() - before >= 3, 5000);
}

// Twenty modules and a drive announced at once, in two folders, are one
// look and one report.
void tst_devicewatch::burstGivesOneLook()
{
    QVERIFY(QDir().mkpath(base() + QStringLiteral("/ports")));
    QVERIFY(QDir().mkpath(base() + QStringLiteral("/volumes")));
    m_watch = newWatch(true, kHour);
    QSignalSpy changes(m_watch.get(), &zvoDeviceWatch::devicesChanged);
    const int before = m_watch->looks();
    QStringList ports;
    for (int i = 0; i < 20; ++i) {
        ports << m_devices.filePath(QStringLiteral("ttyFAKE%1").arg(i));
        QFile f(ports.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(describe(QStringLiteral("ports"), QStringLiteral("m%1.json").arg(i), moduleAt(ports.last())));
    }
    const QString drive = m_devices.filePath(QStringLiteral("drive"));
    QVERIFY(QDir().mkpath(drive));
    QVERIFY(describe(QStringLiteral("volumes"), QStringLiteral("drive.json"), driveAt(drive)));
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 5000);
    QTest::qWait(10 * zvoDeviceWatch::kSettleMs);   // no late look follows
    QCOMPARE(m_watch->looks() - before, 1);
    QCOMPARE(changes.count(), 1);
    for (const QString &port : ports)
        QVERIFY2(listsPort(port), qPrintable(port));
    QCOMPARE(m_watch->volumes().last().rootPath, drive);
}

// The folder of a simulated port is /dev/pts for the emulator, where every
// terminal of the system comes and goes: only the listed port's going is
// worth a look.
void tst_devicewatch::otherTerminalsCostNoLook()
{
    const QString port = m_devices.filePath(QStringLiteral("ttyFAKE0"));
    QFile f(port);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(describe(QStringLiteral("ports"), QStringLiteral("dev.json"), moduleAt(port)));
    m_watch = newWatch(true, kHour);
    QVERIFY(listsPort(port));
    const int looks = m_watch->looks();
    for (int i = 0; i < 3; ++i) {
        QFile other(m_devices.filePath(QStringLiteral("ttyOTHER%1").arg(i)));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QTest::qWait(5 * zvoDeviceWatch::kSettleMs);
        QVERIFY(other.remove());
        QTest::qWait(5 * zvoDeviceWatch::kSettleMs);
    }
    QCOMPARE(m_watch->looks(), looks);
    QVERIFY(QFile::remove(port));
    QTRY_VERIFY_WITH_TIMEOUT(!listsPort(port), 5000);
}

// Where no notification can be had the watch looks at its interval, and
// only then.
void tst_devicewatch::fallbackPollWithoutNotifications()
{
    m_watch = newWatch(false, 50);
    QVERIFY(m_watch->usesFallbackPoll());
    const QString port = m_devices.filePath(QStringLiteral("ttyFAKE0"));
    QFile f(port);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(describe(QStringLiteral("ports"), QStringLiteral("dev.json"), moduleAt(port)));
    QTRY_VERIFY_WITH_TIMEOUT(listsPort(port), 5000);
    QVERIFY(QFile::remove(port));
    QTRY_VERIFY_WITH_TIMEOUT(!listsPort(port), 5000);

    m_watch->stop();
    QVERIFY(!m_watch->usesFallbackPoll());
    const int looks = m_watch->looks();
    QTest::qWait(200);
    QCOMPARE(m_watch->looks(), looks);
}

void tst_devicewatch::otherModuleOnTheSameNameIsAChange_data()
{
    QTest::addColumn<bool>("drive");
    QTest::addColumn<QString>("key");   // what differs between the two modules
    QTest::newRow("port, other serial number") << false << "serialNumber";
    QTest::newRow("port, other place") << false << "location";
    QTest::newRow("drive, other serial number") << true << "serialNumber";
    QTest::newRow("drive, other place") << true << "location";
}

// One module unplugged and another plugged in between two looks gets the
// same port name (or drive root): the serial number or the place tells.
void tst_devicewatch::otherModuleOnTheSameNameIsAChange()
{
    QFETCH(bool, drive);
    QFETCH(QString, key);
    const QString device = m_devices.filePath(drive ? QStringLiteral("drive") : QStringLiteral("ttyFAKE0"));
    if (drive) {
        QVERIFY(QDir().mkpath(device));
    } else {
        QFile f(device);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString folder = drive ? QStringLiteral("volumes") : QStringLiteral("ports");
    QJsonObject first = drive ? driveAt(device) : moduleAt(device);
    first.insert(QStringLiteral("serialNumber"), QStringLiteral("S1"));
    first.insert(QStringLiteral("location"), QStringLiteral("usb:1-1"));
    QVERIFY(describe(folder, QStringLiteral("dev.json"), first));
    m_watch = newWatch(false, kHour);
    QSignalSpy changes(m_watch.get(), &zvoDeviceWatch::devicesChanged);
    QVERIFY(!m_watch->poll());

    QJsonObject second = first;
    second.insert(key, QStringLiteral("other"));
    QVERIFY(describe(folder, QStringLiteral("dev.json"), second));
    QVERIFY(m_watch->poll());
    QCOMPARE(changes.count(), 1);
    const zvoDeviceIdentity now = drive ? m_watch->volumes().last().identity() : m_watch->ports().last().identity();
    QCOMPARE(key == QLatin1String("serialNumber") ? now.serialNumber : now.location, QStringLiteral("other"));
}

ZVO_TEST_MAIN(tst_devicewatch)
#include "tst_devicewatch.moc"

// The simulated-device directory contract of zvoDevices: read only when
// ZVO_SIMULATED_DEVICES is "1"; which port and volume files are listed, how,
// and that bad files are skipped with a warning without disturbing the rest
// of the listing.
#include "zvodevices.h"
#include "zvotestmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Checks how zvoDevices turns JSON files in a simulated-device directory into port and volume
// entries, without needing such hardware. initTestCase() points the runtime directory at a
// temporary folder, and init() empties the simulated directory and switches the simulation on
// again before each test function and data row. The tests then write description files with
// writeFile(), list through simulatedPorts() or simulatedVolumes(), which drop the machine's real
// devices, and compare what is left. Expected warnings have to be announced to Qt Test before the
// listing that triggers them.
class tst_devices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void directoryFollowsRuntimeLocation();
    void missingDirectoryListsNothingSimulated();
    void onlyWhenSwitchedOn_data();
    void onlyWhenSwitchedOn();
    void portFile_data();
    void portFile();
    void portsSortedAndBadFilesSkipped();
    void volumeFile_data();
    void volumeFile();
    void identityFields_data();
    void identityFields();

private:
    // Returns void because QVERIFY leaves the function with a bare return. The subfolder is
    // "ports" or "volumes", and missing directories are created on the way.
    void writeFile(const QString &subfolder, const QString &name, const QByteArray &content);
    QList<zvoDevices::SerialPortEntry> simulatedPorts() const;
    QList<zvoDevices::VolumeEntry> simulatedVolumes() const;

    QTemporaryDir m_runtime;   // stands in for XDG_RUNTIME_DIR
    QTemporaryDir m_devices;   // existing "device" paths and volume roots
    // Path of an ordinary empty file that plays the port. It is set once in initTestCase() and put
    // in place of %1 in the port descriptions.
    QString m_existingPort;
};

void tst_devices::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    QVERIFY(m_devices.isValid());
    // QStandardPaths accepts a runtime directory only when it is private.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Has to happen before the first init(), which deletes the simulated directory recursively.
    // That directory follows the runtime location, so without this line the deletion would hit the
    // one in the user's own session.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qputenv("ZVO_SIMULATED_DEVICES", "1");
    m_existingPort = m_devices.filePath(QStringLiteral("ttyFAKE0"));
    // Opening for writing creates the file. It has to exist because a description whose port path
    // is gone is not listed, as the "port gone" row shows.
    QFile port(m_existingPort);
    QVERIFY(port.open(QIODevice::WriteOnly));
    QVERIFY(QDir(m_devices.path()).mkpath(QStringLiteral("volume")));
}

void tst_devices::init()
{
    // onlyWhenSwitchedOn() changes or unsets this variable, so it is restored here for whatever
    // runs next.
    qputenv("ZVO_SIMULATED_DEVICES", "1");
    // Files from an earlier row or test would otherwise be listed as well. For example,
    // portsSortedAndBadFilesSkipped() leaves a.json and c.json behind, which would break the
    // counts of one or zero in portFile().
    QDir(zvoDevices::simulatedDeviceDirectory()).removeRecursively();
}

void tst_devices::writeFile(const QString &subfolder, const QString &name, const QByteArray &content)
{
    const QString dir = zvoDevices::simulatedDeviceDirectory() + QLatin1Char('/') + subfolder;
    // The whole tree may be gone after init(), so mkpath creates the simulated directory together
    // with its subfolder.
    QVERIFY(QDir().mkpath(dir));
    QFile f(dir + QLatin1Char('/') + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is flushed and closed when f goes out of scope, so a listing made after this call
    // reads the complete content.
    f.write(content);
}

QList<zvoDevices::SerialPortEntry> tst_devices::simulatedPorts() const
{
    // Real ports of this machine come first; only ours are of interest.
    QList<zvoDevices::SerialPortEntry> ours;
    // Keeps the order of the full listing, which the sorting test relies on. The "/nonexistent"
    // prefix is accepted too, so that the "port gone" entry would show up here and fail its row if
    // it were listed by mistake.
    for (const auto &e : zvoDevices::serialPorts())
        if (e.portName.startsWith(m_devices.path()) || e.portName.startsWith(QLatin1String("/nonexistent")))
            ours << e;
    return ours;
}

// The temporary folder lies inside some real volume, but that volume's root is a shorter path and
// does not start with the folder's path. Only simulated volumes pass the filter.
QList<zvoDevices::VolumeEntry> tst_devices::simulatedVolumes() const
{
    QList<zvoDevices::VolumeEntry> ours;
    for (const auto &e : zvoDevices::volumes())
        if (e.rootPath.startsWith(m_devices.path()))
            ours << e;
    return ours;
}

void tst_devices::directoryFollowsRuntimeLocation()
{
    QCOMPARE(zvoDevices::simulatedDeviceDirectory(), m_runtime.path() + QStringLiteral("/zvoTonwerk"));
}

void tst_devices::missingDirectoryListsNothingSimulated()
{
    // Makes sure the starting condition holds: init() has removed the directory and nothing has
    // written to it since. The simulation is switched on at this point, so the empty lists below
    // come from the missing directory and not from the switch.
    QVERIFY(!QDir(zvoDevices::simulatedDeviceDirectory()).exists());
    QVERIFY(simulatedPorts().isEmpty());
    QVERIFY(simulatedVolumes().isEmpty());
}

// A plain start lists the system's own ports and volumes only: the files
// in the folder are read when the variable is exactly "1".
void tst_devices::onlyWhenSwitchedOn_data()
{
    // A null QByteArray and an empty one are different cases here: QByteArray() leaves the
    // variable unset, while QByteArray("") sets it to an empty value.
    QTest::addColumn<QByteArray>("value");   // null: not set
    QTest::addColumn<bool>("listed");
    QTest::newRow("not set") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("yes") << QByteArray("yes") << false;
    QTest::newRow("1") << QByteArray("1") << true;
}

void tst_devices::onlyWhenSwitchedOn()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, listed);
    // Both descriptions are valid and name existing paths, so the value of the variable alone
    // decides whether they are listed.
    writeFile(QStringLiteral("ports"), QStringLiteral("dev.json"),
              QStringLiteral(R"({"portName": "%1", "vendorId": 65535, "productId": 5})").arg(m_existingPort).toUtf8());
    writeFile(QStringLiteral("volumes"), QStringLiteral("vol.json"),
              QStringLiteral(R"({"rootPath": "%1", "label": "ZELVANOFLSH", "bytesTotal": 512000, "bytesAvailable": 0})")
                  .arg(m_devices.filePath(QStringLiteral("volume")))
                  .toUtf8());
    // isNull() is needed instead of isEmpty(), which would also be true for the "empty" row and
    // unset the variable there.
    if (value.isNull())
        qunsetenv("ZVO_SIMULATED_DEVICES");
    else
        qputenv("ZVO_SIMULATED_DEVICES", value);
    QCOMPARE(simulatedPorts().size(), listed ? 1 : 0);
    QCOMPARE(simulatedVolumes().size(), listed ? 1 : 0);
}

void tst_devices::portFile_data()
{
    QTest::addColumn<QByteArray>("json");      // %1 = an existing port path
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("warns");
    // The two id columns are compared only in listed rows. In the others, -1 is a mere filler.
    QTest::addColumn<int>("vendor");           // -1 = no id reported
    QTest::addColumn<int>("product");

    QTest::newRow("module ids") << QByteArray(R"({"portName": "%1", "vendorId": 65535, "productId": 5})")
                                << true << false << 0xFFFF << 5;
    QTest::newRow("no ids") << QByteArray(R"({"portName": "%1"})") << true << false << -1 << -1;
    QTest::newRow("vendor only") << QByteArray(R"({"portName": "%1", "vendorId": 4660})")
                                 << true << false << 0x1234 << -1;
    // Zero must not be taken for "no id". That is why entries carry separate flags such as
    // hasVendorIdentifier beside the value.
    QTest::newRow("id zero is an id") << QByteArray(R"({"portName": "%1", "vendorId": 0, "productId": 0})")
                                      << true << false << 0 << 0;
    // The one row that is neither listed nor expected to warn: the description itself is well
    // formed, only its port no longer exists.
    QTest::newRow("port gone") << QByteArray(R"({"portName": "/nonexistent/pts/99", "vendorId": 65535, "productId": 5})")
                               << false << false << -1 << -1;
    QTest::newRow("broken json") << QByteArray(R"({"portName": "%1", "vendorId": )") << false << true << -1 << -1;
    QTest::newRow("not an object") << QByteArray(R"(["%1"])") << false << true << -1 << -1;
    QTest::newRow("portName missing") << QByteArray(R"({"vendorId": 65535, "productId": 5})")
                                      << false << true << -1 << -1;
    QTest::newRow("portName empty") << QByteArray(R"({"portName": ""})") << false << true << -1 << -1;
    QTest::newRow("portName a number") << QByteArray(R"({"portName": 7})") << false << true << -1 << -1;
    // Just past the 16-bit range: 65535 (0xFFFF) is accepted in the first row, while 65536 must
    // reject the file instead of wrapping to 0.
    QTest::newRow("vendor too big") << QByteArray(R"({"portName": "%1", "vendorId": 65536, "productId": 5})")
                                    << false << true << -1 << -1;
    QTest::newRow("vendor negative") << QByteArray(R"({"portName": "%1", "vendorId": -1})")
                                     << false << true << -1 << -1;
    QTest::newRow("product a string") << QByteArray(R"({"portName": "%1", "productId": "5"})")
                                      << false << true << -1 << -1;
    // A fraction rejects the file. It must not be cut down to 5.
    QTest::newRow("product fractional") << QByteArray(R"({"portName": "%1", "productId": 5.5})")
                                        << false << true << -1 << -1;
}

void tst_devices::portFile()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, listed);
    QFETCH(bool, warns);
    QFETCH(int, vendor);
    QFETCH(int, product);

    writeFile(QStringLiteral("ports"), QStringLiteral("dev.json"),
              QString::fromUtf8(json).replace(QLatin1String("%1"), m_existingPort).toUtf8());
    // Also proves that the warning appears: Qt Test fails the row if an announced message never
    // arrives.
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("dev\\.json skipped")));
    const auto ports = simulatedPorts();
    QCOMPARE(ports.size(), listed ? 1 : 0);
    // Nothing was listed, so there is no first entry to look at below.
    if (!listed)
        return;
    const auto &p = ports.first();
    QCOMPARE(p.portName, m_existingPort);
    QCOMPARE(p.hasVendorIdentifier, vendor >= 0);
    QCOMPARE(p.hasProductIdentifier, product >= 0);
    // The number is meaningful only when an id was reported. The conversion to int gives QCOMPARE
    // the same type on both sides.
    if (vendor >= 0)
        QCOMPARE(int(p.vendorIdentifier), vendor);
    if (product >= 0)
        QCOMPARE(int(p.productIdentifier), product);
}

// Shows that the order follows the file names. The files are written as c, a, b, and a.json names
// ttyFAKE1 while c.json names ttyFAKE0, so neither writing order nor port name order would give
// the expected products 1, then 3.
void tst_devices::portsSortedAndBadFilesSkipped()
{
    const QString second = m_devices.filePath(QStringLiteral("ttyFAKE1"));
    QFile f(second);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const auto entry = [](const QString &port, int product) {
        return QStringLiteral(R"({"portName": "%1", "vendorId": 65535, "productId": %2})")
            .arg(port)
            .arg(product)
            .toUtf8();
    };
    writeFile(QStringLiteral("ports"), QStringLiteral("c.json"), entry(m_existingPort, 3));
    writeFile(QStringLiteral("ports"), QStringLiteral("a.json"), entry(second, 1));
    // The explicit length of 10 covers the leading zero byte, the 0xff byte and the eight
    // characters after them. Without it the text would end at the zero byte and the file would be
    // empty.
    writeFile(QStringLiteral("ports"), QStringLiteral("b.json"), QByteArray("\x00\xff garbage", 10));
    writeFile(QStringLiteral("ports"), QStringLiteral("notes.txt"), entry(second, 9));   // not *.json

    // One announcement covers one message. Each listing reads the folder again and warns about
    // b.json again, so the second listing below needs its own.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("b\\.json skipped")));
    const auto ports = simulatedPorts();
    QCOMPARE(ports.size(), 2);
    QCOMPARE(int(ports[0].productIdentifier), 1);
    QCOMPARE(int(ports[1].productIdentifier), 3);

    // Real ports, if this machine has any, come before the simulated ones.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("b\\.json skipped")));
    const auto all = zvoDevices::serialPorts();
    // Guards the index size() - 2 in the next check.
    QVERIFY(all.size() >= 2);
    QCOMPARE(all[all.size() - 2].portName, second);
    QCOMPARE(all.last().portName, m_existingPort);
}

void tst_devices::volumeFile_data()
{
    QTest::addColumn<QByteArray>("json");   // %1 = an existing directory
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("rootAsName");   // display name is the root path
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<bool>("ready");

    QTest::newRow("update drive")
        << QByteArray(R"({"rootPath": "%1", "label": "ZELVANOFLSH", "bytesTotal": 512000, "bytesAvailable": 0, "ready": true})")
        << true << "ZELVANOFLSH" << false << qint64(512000) << qint64(0) << true;
    // The label itself stays empty. Only the display name falls back to the root path.
    QTest::newRow("empty label shows root")
        << QByteArray(R"({"rootPath": "%1", "label": "", "bytesTotal": 1000, "bytesAvailable": 10, "ready": true})")
        << true << "" << true << qint64(1000) << qint64(10) << true;
    // The total is 1000 times 2^32, so it survives only if sizes are handled in more than 32 bits.
    QTest::newRow("no label shows root, ready by default")
        << QByteArray(R"({"rootPath": "%1", "bytesTotal": 4294967296000, "bytesAvailable": 1})")
        << true << "" << true << qint64(4294967296000LL) << qint64(1) << true;
    // A volume that is not ready is still listed, with its state passed on.
    QTest::newRow("not ready")
        << QByteArray(R"({"rootPath": "%1", "label": "X", "bytesTotal": 5, "bytesAvailable": 5, "ready": false})")
        << true << "X" << false << qint64(5) << qint64(5) << false;
    // Unlike a port that is gone, a missing root directory is expected to give a warning, because
    // volumeFile() announces one for every row that is not listed.
    QTest::newRow("root not a directory")
        << QByteArray(R"({"rootPath": "/nonexistent/drive", "label": "X", "bytesTotal": 5, "bytesAvailable": 0})")
        << false << "" << false << qint64(0) << qint64(0) << false;
    QTest::newRow("total missing")
        << QByteArray(R"({"rootPath": "%1", "label": "X", "bytesAvailable": 0})")
        << false << "" << false << qint64(0) << qint64(0) << false;
    QTest::newRow("available negative")
        << QByteArray(R"({"rootPath": "%1", "label": "X", "bytesTotal": 5, "bytesAvailable": -1})")
        << false << "" << false << qint64(0) << qint64(0) << false;
    QTest::newRow("ready a string")
        << QByteArray(R"({"rootPath": "%1", "bytesTotal": 5, "bytesAvailable": 0, "ready": "yes"})")
        << false << "" << false << qint64(0) << qint64(0) << false;
    QTest::newRow("label a number")
        << QByteArray(R"({"rootPath": "%1", "label": 11, "bytesTotal": 5, "bytesAvailable": 0})")
        << false << "" << false << qint64(0) << qint64(0) << false;
    QTest::newRow("broken json")
        << QByteArray(R"({"rootPath": "%1", "label": "ZELVANOFLSH", )")
        << false << "" << false << qint64(0) << qint64(0) << false;
}

// There is no separate column for warnings as in portFile(): here a file is either listed or
// skipped with a warning.
void tst_devices::volumeFile()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, listed);
    QFETCH(QString, label);
    QFETCH(bool, rootAsName);
    QFETCH(qint64, total);
    QFETCH(qint64, available);
    QFETCH(bool, ready);

    const QString root = m_devices.filePath(QStringLiteral("volume"));
    writeFile(QStringLiteral("volumes"), QStringLiteral("vol.json"),
              QString::fromUtf8(json).replace(QLatin1String("%1"), root).toUtf8());
    if (!listed)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("vol\\.json skipped")));
    const auto volumes = simulatedVolumes();
    if (!listed) {
        // The bad file is skipped, and the real volumes are still listed.
        QVERIFY(volumes.isEmpty());
        return;
    }
    QCOMPARE(volumes.size(), 1);
    const auto &v = volumes.first();
    QCOMPARE(v.rootPath, root);
    QCOMPARE(v.label, label);
    // With an empty label the root path is expected, otherwise the label.
    QCOMPARE(v.displayName, rootAsName ? root : label);
    QCOMPARE(v.bytesTotal, total);
    QCOMPARE(v.bytesAvailable, available);
    QCOMPARE(v.ready, ready);
}

// The module's serial number and place, optional in port and volume files
// alike: missing is empty, anything but a string skips the file.
void tst_devices::identityFields_data()
{
    QTest::addColumn<bool>("volume");
    QTest::addColumn<QByteArray>("fields");   // added to a good description
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("location");

    // Runs the same six cases for ports and for volumes, twelve rows in all. The prefix keeps the
    // row names apart.
    for (const bool volume : {false, true}) {
        const QByteArray kind = volume ? "volume: " : "port: ";
        QTest::newRow(kind + "both") << volume << QByteArray(R"("serialNumber": "SIM0A1B2C3D", "location": "sim:0a1b2c3d")")
                                     << true << "SIM0A1B2C3D" << "sim:0a1b2c3d";
        QTest::newRow(kind + "none") << volume << QByteArray() << true << "" << "";
        QTest::newRow(kind + "place only") << volume << QByteArray(R"("location": "usb:1-1.2")") << true << ""
                                           << "usb:1-1.2";
        // A JSON null counts as missing, so the file stays listed and the location beside it is
        // still read.
        QTest::newRow(kind + "null serial") << volume << QByteArray(R"("serialNumber": null, "location": "x")")
                                            << true << "" << "x";
        // A number is not converted to text. The whole file is skipped, although the rest of the
        // description is good.
        QTest::newRow(kind + "serial a number") << volume << QByteArray(R"("serialNumber": 12345)") << false << ""
                                                << "";
        QTest::newRow(kind + "location an object") << volume << QByteArray(R"("location": {"bus": 1})") << false
                                                   << "" << "";
    }
}

void tst_devices::identityFields()
{
    QFETCH(bool, volume);
    QFETCH(QByteArray, fields);
    QFETCH(bool, listed);
    QFETCH(QString, serial);
    QFETCH(QString, location);

    // The comma is added only when there are fields, since a trailing comma would make the "none"
    // row invalid JSON. With a location the port description becomes {"portName": "...",
    // "location": "usb:1-1.2"}.
    const QString extra = fields.isEmpty() ? QString() : QStringLiteral(", ") + QString::fromUtf8(fields);
    // arg() with two strings fills both places in one pass, so a percent sign inside the path or
    // the fields is not taken for another placeholder.
    const QString json = volume ? QStringLiteral(R"({"rootPath": "%1", "bytesTotal": 5, "bytesAvailable": 0%2})")
                                      .arg(m_devices.filePath(QStringLiteral("volume")), extra)
                                : QStringLiteral(R"({"portName": "%1"%2})").arg(m_existingPort, extra);
    writeFile(volume ? QStringLiteral("volumes") : QStringLiteral("ports"), QStringLiteral("dev.json"), json.toUtf8());
    // Stricter than the other tests: the warning must also name the offending field and the
    // reason, so a file skipped for another cause fails the row.
    if (!listed)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(R"re(dev\.json skipped: "(serialNumber|location)" is not a string)re")));
    // Stays empty when nothing is listed, which is why the skipped rows expect an empty serial
    // number and location.
    zvoDeviceIdentity found;
    int count = 0;
    if (volume) {
        const auto volumes = simulatedVolumes();
        count = volumes.size();
        if (count)
            found = volumes.first().identity();
    } else {
        const auto ports = simulatedPorts();
        count = ports.size();
        if (count)
            found = ports.first().identity();
    }
    QCOMPARE(count, listed ? 1 : 0);
    QCOMPARE(found.serialNumber, serial);
    QCOMPARE(found.location, location);
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
ZVO_TEST_MAIN(tst_devices)
#include "tst_devices.moc"

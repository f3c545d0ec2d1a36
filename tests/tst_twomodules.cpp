// Two modules of one article in the window: an update belongs to the module
// it started on. Connecting to the other module is refused while it runs,
// and a firmware that arrives after its module went is not put on the
// module connected then.
#include "connectedwindow.h"
#include "modulesim.h"
#include "onlineupdate.h"
#include "zvo_protocol.h"
#include "zvoremotemessage.h"

#include <QPushButton>
#include <QSignalSpy>

class TestTwoModules : public QObject
{
    Q_OBJECT

private slots:
    void connectingElsewhereIsRefusedDuringAnUpdate();
    void firmwareForAModuleThatWentIsNotInstalled();
    void backupsAreTheModulesOwn();
};

namespace {

// A second module of the same article, with a serial number of its own.
struct ModuleB : zvoSim::InProcessModule {
    ModuleB() { config.serialNumber = QStringLiteral("TEST-B"); }
    zvoDeviceIdentity identity() const { return portEntry(QStringLiteral("line")).identity(); }
};

// Ends the connection as the user does, discarding nothing (no edits).
bool disconnectByUser(ConnectedWindow &c)
{
    QMetaObject::invokeMethod(c.window.get(), "on_Connect_Button_clicked");
    return soak::runUntil(5000, [&] { return !soak::connected(c.w()); });
}

} // namespace

void TestTwoModules::connectingElsewhereIsRefusedDuringAnUpdate()
{
    ConnectedWindow c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    zvoRemoteMessage *layer = c.w().messageLayer();
    // The manual update: A is asked into update mode, the updater waits for its drive.
    layer->startManualUpdate();
    QVERIFY(layer->isUpdating());
    QCOMPARE(layer->updateTarget().serialNumber, QStringLiteral("TEST-A"));
    QVERIFY(soak::runUntil(5000, [&] { return !soak::connected(c.w()); }));

    ModuleB b;
    QVERIFY2(b.start(), qPrintable(b.error));
    c.w().useDevice(b.toolEnd, b.identity());
    const int before = c.catcher.boxes.size();
    QMetaObject::invokeMethod(c.window.get(), "on_Connect_Button_clicked");
    QCOMPARE(c.catcher.boxes.size(), before + 1);
    QVERIFY2(c.catcher.boxes.last().text.contains(QStringLiteral("64358, serial TEST-A")),
             qPrintable(c.catcher.boxes.last().text));
    QVERIFY(!c.w().connection()->isOpen());
    QVERIFY(b.sim->isSerial());

    // The same module may be connected again.
    QVERIFY(layer->mayConnectTo(zvoDeviceIdentity{ QStringLiteral("TEST-A"), QString(), QString() }));
    QVERIFY(!layer->mayConnectTo(b.identity()));
    QVERIFY(!layer->mayConnectTo(zvoDeviceIdentity()));

    layer->updater()->cancelInstallation();
    QVERIFY(!layer->isUpdating());
    QVERIFY(layer->mayConnectTo(b.identity()));
}

void TestTwoModules::firmwareForAModuleThatWentIsNotInstalled()
{
    ConnectedWindow c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    zvoRemoteMessage *layer = c.w().messageLayer();
    QStringList lines;
    connect(layer, &zvoRemoteMessage::firmwareStatusText, this, [&](const QString &t) { lines << t; });
    // The update starts for A (the service has nothing here: no download runs).
    layer->startOnlineUpdate();
    QVERIFY(disconnectByUser(c));

    // B, a module of the same article, is connected; then A's firmware arrives.
    ModuleB b;
    QVERIFY2(b.start(), qPrintable(b.error));
    c.w().useDevice(b.toolEnd, b.identity());
    QMetaObject::invokeMethod(c.window.get(), "on_Connect_Button_clicked");
    QVERIFY(soak::runUntil(15000, [&] { return soak::panelComplete(c.w()); }));
    layer->FirmwareDownloadStatus(DownloadFinished, QStringLiteral("Download finished"));
    QVERIFY(soak::runUntil(1000, [&] { return !lines.filter(QStringLiteral("cancelled")).isEmpty(); }));
    QVERIFY2(lines.last().contains(QStringLiteral("64358, serial TEST-A")), qPrintable(lines.last()));
    // B was not asked into update mode and stays connected.
    QTest::qWait(300);
    QVERIFY(b.sim->isSerial());
    QVERIFY(soak::connected(c.w()));
    QVERIFY(!layer->isUpdating());
}

// A store's backup goes with its module: its folder and index name the
// module (serial number), and record the car and the ESM it had.
void TestTwoModules::backupsAreTheModulesOwn()
{
    ConnectedWindow c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    zvoRemoteMessage *layer = c.w().messageLayer();
    QWidget *page = c.w().findChild<QWidget *>(QStringLiteral("TabMAP_1"));
    QVERIFY(page);
    page->findChild<QPushButton *>(QStringLiteral("upload"))->click();
    QVERIFY(soak::runUntil(15000, [&] { return !layer->isBusy(); }));
    const QList<zvoBackupEntry> ofA = layer->backups().list(layer->moduleIdentity());
    QVERIFY(!ofA.isEmpty());   // newest first; earlier tests here backed TEST-A up too
    QCOMPARE(ofA.first().reason, zvoProfileBackups::reasonStore());
    QCOMPARE(ofA.first().module.serialNumber, QStringLiteral("TEST-A"));
    QCOMPARE(ofA.first().module.article, QStringLiteral("64358"));
    QVERIFY(ofA.first().folder.contains(QStringLiteral("/64358/sn-TEST-A/")));
    QCOMPARE(ofA.first().details.carId, int(layer->carId()));
    QVERIFY(ofA.first().details.esm >= 0);
    QVERIFY(!ofA.first().details.esmName.isEmpty());
    // Nothing of it counts as another module's.
    QVERIFY(layer->backups().list(zvoDeviceIdentity{ QStringLiteral("TEST-B"), QString(), QStringLiteral("64358") }).isEmpty());
}

ZVO_ISOLATED_TEST_MAIN(TestTwoModules, )
#include "tst_twomodules.moc"

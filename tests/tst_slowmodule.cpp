// The tool against an emulated module that acknowledges late or stays off
// the line after a store (it writes its flash): the start-up and a profile
// store go through, nothing is given up, the store reaches the module once
// and one Save shows one result. The window and the module run on one
// stepped clock: the late ACKs and the busy module take no wall time.
#include "soakround.h"
#include "tst_mainwindow_fixture.h"
#include "zvoclock.h"

class TestSlowModule : public QObject
{
    Q_OBJECT

private slots:
    void startUpAndProfileStore_data();
    void startUpAndProfileStore();
};

void TestSlowModule::startUpAndProfileStore_data()
{
    QTest::addColumn<int>("ackDelay");
    QTest::addColumn<int>("busyAfterStore");
    QTest::newRow("ACKs 0.6 s late") << 600 << 0;
    QTest::newRow("1.5 s busy after a store") << 0 << 1500;
}

void TestSlowModule::startUpAndProfileStore()
{
    QFETCH(int, ackDelay);
    QFETCH(int, busyAfterStore);
    resetStore(QStringLiteral("en"));
    zvoSteppedClock clock;
    zvoSim::InProcessModule module;
    module.clock = &clock;
    module.config.ackDelayMs = ackDelay;
    module.config.busyAfterStoreMs = busyAfterStore;
    module.config.trace = true;
    QVERIFY2(module.start(), qPrintable(module.error));
    MainWindow window;
    window.setClock(&clock);
    window.useDevice(module.toolEnd);
    BoxCatcher boxes;
    const auto moduleLog = [&module] { return module.log.join(QLatin1Char('\n')); };

    QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
    QVERIFY2(runUntil(&clock, 60000, [&] { return soak::panelComplete(window) && soak::allPages(window); }),
             qPrintable(moduleLog()));
    QVERIFY(boxes.boxes.isEmpty());

    // Save of profile 2 to the module (a store of several frames), then a
    // second store behind it while the module may still be busy.
    QMetaObject::invokeMethod(window.messageLayer(), "uploadButton_pressed", Q_ARG(int, 1));
    QMetaObject::invokeMethod(window.messageLayer(), "uploadButton_pressed", Q_ARG(int, 2));
    QVERIFY2(runUntil(&clock, 60000, [&] { return boxes.boxes.size() >= 2 && !window.messageLayer()->isBusy(); }),
             qPrintable(moduleLog()));
    // nothing more comes: no late failure, no second result
    runUntil(&clock, qMax(ackDelay, busyAfterStore) + 500, [] { return false; });
    QCOMPARE(boxes.boxes.size(), 2);
    for (const CaughtBox &b : qAsConst(boxes.boxes)) {
        QCOMPARE(b.icon, QMessageBox::Information);
        QVERIFY2(b.text.contains(QStringLiteral("stored permanently")), qPrintable(b.text));
    }
    QCOMPARE(module.log.filter(QStringLiteral("request 0x202 2 ")).size(), 1);
    QCOMPARE(module.log.filter(QStringLiteral("request 0x203 2 ")).size(), 1);
    QCOMPARE(window.messageLayer()->session()->transport().failures, 0u);
    QVERIFY(module.log.filter(QStringLiteral("given up")).isEmpty());
    if (busyAfterStore)
        QCOMPARE(module.log.filter(QStringLiteral("busy writing the flash")).size(), 2);
}

ZVO_ISOLATED_TEST_MAIN(TestSlowModule, )
#include "tst_slowmodule.moc"

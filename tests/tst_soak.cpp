// The tool against the emulated module on a noisy line, in both directions:
// damaged, lost and refused frames and lost ACKs, with a fixed seed. Every
// round must go through (no hang, no box but the confirmations) and leave in
// the module exactly what the tool stored.
#include "soakround.h"
#include "tst_mainwindow_fixture.h"

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void roundsOnANoisyLine_data();
    void roundsOnANoisyLine();
};

void TestSoak::roundsOnANoisyLine_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("ackDelay");   // the module acknowledges this late
    QTest::newRow("clean line") << 0.0 << 2 << 0;
    QTest::newRow("1 % of every fault") << 0.01 << 4 << 0;
    QTest::newRow("5 % of every fault") << 0.05 << 2 << 0;
    QTest::newRow("1 % of every fault, ACKs 100 ms late") << 0.01 << 2 << 100;
}

void TestSoak::roundsOnANoisyLine()
{
    QFETCH(double, rate);
    QFETCH(int, rounds);
    QFETCH(int, ackDelay);
    resetStore(QStringLiteral("en"));
    zvoSim::InProcessModule module;
    module.config.seed = 11;
    module.config.ackDelayMs = ackDelay;
    module.config.faultBadCheck = rate;
    module.config.faultDropAck = rate;
    module.config.faultIgnoreFrame = rate;
    module.config.faultSpoilReceived = rate;
    module.config.faultNakGood = rate;
    QVERIFY2(module.start(), qPrintable(module.error));
    MainWindow window;
    soak::Runner runner(window, module);
    for (int i = 0; i < rounds; ++i) {
        const soak::Round r = runner.run(i);
        QVERIFY2(r.failure.isEmpty(), qPrintable(r.failure + QStringLiteral("\nmodule log:\n")
                                                 + module.log.mid(qMax(0, module.log.size() - 30)).join('\n')));
    }
}

ZVO_ISOLATED_TEST_MAIN(TestSoak, )
#include "tst_soak.moc"

// The tool against the emulated module on a noisy line, in both directions:
// damaged, lost and refused frames and lost ACKs, with a fixed seed. Every
// round must go through (no hang, no box but the confirmations) and leave in
// the module exactly what the tool stored.
//
// The window and the module run on one stepped clock: the rounds take no
// wall time waiting for time-outs, and a seed gives the same rounds every
// time (sameTraceForASeed compares two runs byte for byte).
#include "soakround.h"
#include "tst_mainwindow_fixture.h"
#include "zvoclock.h"
#include "zvoconnectioncontroller.h"

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void roundsOnANoisyLine_data();
    void roundsOnANoisyLine();
    void sameTraceForASeed();

private:
    // Runs `rounds` rounds with every fault at `rate`; the failure of the
    // first round that fails (empty: all went through). With `trace`, it
    // collects what went over the line, when, from which end, and the
    // connection's changes and the module's log.
    QString soak(double rate, int rounds, int ackDelay, quint32 seed, QStringList *trace = nullptr);
};

QString TestSoak::soak(double rate, int rounds, int ackDelay, quint32 seed, QStringList *trace)
{
    resetStore(QStringLiteral("en"));
    zvoSteppedClock clock;
    zvoSim::InProcessModule module;
    module.clock = &clock;
    module.config.seed = seed;
    module.config.ackDelayMs = ackDelay;
    module.config.faultBadCheck = rate;
    module.config.faultDropAck = rate;
    module.config.faultIgnoreFrame = rate;
    module.config.faultSpoilReceived = rate;
    module.config.faultNakGood = rate;
    if (trace)
        module.tap = [trace, &clock](char end, const QByteArray &bytes) {
            *trace << QStringLiteral("%1 %2 %3").arg(clock.now()).arg(end).arg(QString::fromLatin1(bytes.toHex()));
        };
    if (!module.start())
        return module.error;
    MainWindow window;
    if (trace)
        QObject::connect(window.connection(), &zvoConnectionController::reported, &window,
                         [trace, &clock](const zvoConnectionController::Report &r) {
                             *trace << QStringLiteral("%1 connection %2 -> %3 (%4) %5")
                                           .arg(clock.now())
                                           .arg(int(r.from))
                                           .arg(int(r.to))
                                           .arg(int(r.reason))
                                           .arg(r.detail);
                         });
    soak::Runner runner(window, module, &clock);
    for (int i = 0; i < rounds; ++i) {
        const soak::Round r = runner.run(i);
        if (!r.failure.isEmpty())
            return r.failure + QStringLiteral("\nmodule log:\n")
                   + module.log.mid(qMax(0, module.log.size() - 30)).join('\n');
    }
    if (trace)
        *trace << module.log;
    return QString();
}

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
    const QString failure = soak(rate, rounds, ackDelay, 11);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Two runs of the same seed: the same bytes from the same end at the same
// time, the same connection changes, the same module log.
void TestSoak::sameTraceForASeed()
{
    QStringList first, second;
    QString failure = soak(0.05, 1, 50, 23, &first);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    failure = soak(0.05, 1, 50, 23, &second);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(first.size() > 100);
    QVERIFY2(first.filter(QStringLiteral("fault:")).size() > 0, "the line had no fault");
    for (int i = 0; i < qMin(first.size(), second.size()); ++i)
        QVERIFY2(first[i] == second[i], qPrintable(QStringLiteral("line %1 of the trace differs:\n%2\n%3")
                                                      .arg(i)
                                                      .arg(first[i], second[i])));
    QCOMPARE(first.size(), second.size());
}

ZVO_ISOLATED_TEST_MAIN(TestSoak, )
#include "tst_soak.moc"

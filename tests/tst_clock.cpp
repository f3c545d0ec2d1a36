// The stepped clock fires what fell due in the order of due time (timers due
// together in the order they were started), with now() at each timer's due
// time; repeating timers keep their period; a stopped or deleted timer does
// not fire. The wall clock's timers fire as QTimer's do.
#include "zvoclock.h"
#include "zvotestmain.h"

#include <QObject>
#include <QStringList>

class TestClock : public QObject
{
    Q_OBJECT

private slots:
    void steppedFiresInOrder_data();
    void steppedFiresInOrder();
    void stoppedAndDeletedTimersStayQuiet();
    void singleShotNeedsItsContext();
    void timerMovesToAnotherClock();
    void wallClockTimerFires();
};

struct Fired {
    QStringList seen;
    void add(zvoSteppedClock &clock, const QString &name) { seen << QStringLiteral("%1@%2").arg(name).arg(clock.now()); }
};

void TestClock::steppedFiresInOrder_data()
{
    QTest::addColumn<int>("advance");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("only the 0 ms one") << 4 << QStringList{ "now@0" };
    QTest::newRow("the 0 ms one and the first") << 5 << QStringList{ "now@0", "a@5" };
    QTest::newRow("ties in starting order") << 10 << QStringList{ "now@0", "a@5", "b@10", "tick@10", "c@10" };
    QTest::newRow("the repeating one keeps its period")
        << 30 << QStringList{ "now@0", "a@5", "b@10", "tick@10", "c@10", "tick@20", "late@25", "tick@30" };
}

void TestClock::steppedFiresInOrder()
{
    QFETCH(int, advance);
    QFETCH(QStringList, expected);
    zvoSteppedClock clock;
    Fired f;
    QObject owner;
    const auto once = [&](const QString &name, int ms) {
        zvoClock::singleShot(&clock, ms, &owner, [&, name] { f.add(clock, name); });
    };
    once(QStringLiteral("b"), 10);
    zvoTimer tick(&clock);
    tick.setInterval(10);
    QObject::connect(&tick, &zvoTimer::timeout, [&] { f.add(clock, QStringLiteral("tick")); });
    tick.start();
    once(QStringLiteral("c"), 10);
    once(QStringLiteral("now"), 0);
    zvoClock::singleShot(&clock, 5, &owner, [&] {
        f.add(clock, QStringLiteral("a"));
        once(QStringLiteral("late"), 20);   // started at 5: due at 25
    });
    clock.advance(advance);
    QCOMPARE(f.seen, expected);
    QCOMPARE(clock.now(), qint64(advance));
}

void TestClock::stoppedAndDeletedTimersStayQuiet()
{
    zvoSteppedClock clock;
    int fired = 0;
    zvoTimer stopped(&clock);
    stopped.setSingleShot(true);
    QObject::connect(&stopped, &zvoTimer::timeout, [&] { ++fired; });
    stopped.start(10);
    QCOMPARE(stopped.remainingTime(), 10);
    auto *deleted = new zvoTimer(&clock);
    QObject::connect(deleted, &zvoTimer::timeout, [&] { ++fired; });
    deleted->start(10);
    // One due at the same moment that stops it: started again, `stopped`
    // comes behind it and is stopped before its turn.
    zvoTimer stopper(&clock);
    stopper.setSingleShot(true);
    QObject::connect(&stopper, &zvoTimer::timeout, [&] { stopped.stop(); });
    stopper.start(10);
    stopped.start(10);
    delete deleted;
    clock.advance(100);
    QCOMPARE(fired, 0);
    QVERIFY(!stopped.isActive());
    QCOMPARE(clock.nextDue(), qint64(-1));
    QVERIFY(!clock.advanceToNext());
}

void TestClock::singleShotNeedsItsContext()
{
    zvoSteppedClock clock;
    int fired = 0;
    auto *context = new QObject;
    zvoClock::singleShot(&clock, 10, context, [&] { ++fired; });
    delete context;
    clock.advance(20);
    QCOMPARE(fired, 0);
    QCOMPARE(clock.nextDue(), qint64(-1));
}

void TestClock::timerMovesToAnotherClock()
{
    zvoSteppedClock first, second;
    int fired = 0;
    zvoTimer timer(&first);
    timer.setSingleShot(true);
    QObject::connect(&timer, &zvoTimer::timeout, [&] { ++fired; });
    timer.start(10);
    timer.setClock(&second);   // starts there again with its full interval
    first.advance(50);
    QCOMPARE(fired, 0);
    QCOMPARE(second.nextDue(), qint64(10));
    second.advance(10);
    QCOMPARE(fired, 1);
    timer.setClock(nullptr);
    QCOMPARE(timer.clock(), zvoClock::real());
}

void TestClock::wallClockTimerFires()
{
    zvoTimer timer;
    timer.setSingleShot(true);
    int fired = 0;
    QObject::connect(&timer, &zvoTimer::timeout, [&] { ++fired; });
    timer.start(20);
    QVERIFY(timer.isActive());
    QTRY_COMPARE(fired, 1);
    QVERIFY(!timer.isActive());
}

ZVO_TEST_MAIN(TestClock)
#include "tst_clock.moc"

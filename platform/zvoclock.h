// Where time comes from: milliseconds of a monotonic clock and timers that
// fire on it.
//
// zvoClock::real() is the wall clock (a QElapsedTimer, timers on QTimer);
// it is the default everywhere. A zvoSteppedClock stands still until told
// to advance and then fires the timers that fell due, in the order of their
// due time (timers due at the same moment in the order they were started),
// with now() at each timer's due time while it runs. One stepped clock can
// drive the link session, the connection controller, the window's pump and
// poll, the updater, the device watch and the module emulator together, so a
// test runs through minutes of time-outs without waiting, and the same way
// each run.
//
// zvoTimer is the timer of a clock, with the part of QTimer's interface the
// tool uses (single shot or repeating, start/stop, interval, isActive,
// remainingTime, timeout()). On the real clock it is a QTimer inside.
#ifndef ZVOCLOCK_H
#define ZVOCLOCK_H

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;
class zvoTimer;

class zvoClock
{
public:
    // The form the link session and the controller take their time in.
    using Function = std::function<qint64()>;

    virtual ~zvoClock();
    // Milliseconds, monotonic.
    virtual qint64 now() const = 0;
    virtual bool isStepped() const { return false; }
    // now() as a function object (for setClock(Clock) of the link session,
    // the controller and the command line's module).
    Function function() const;

    // The wall clock; lives as long as the program.
    static zvoClock *real();
    // `clock`, or the wall clock when it is null.
    static zvoClock *orReal(zvoClock *clock) { return clock ? clock : real(); }

    // Calls `action` once after `ms` milliseconds on `clock`, unless
    // `context` is gone by then (like QTimer::singleShot).
    static void singleShot(zvoClock *clock, int ms, QObject *context, std::function<void()> action);

protected:
    friend class zvoTimer;
    // The timer is started (due at `due`) or stopped. Only stepped clocks
    // keep a list; the real one leaves the work to the timer's QTimer.
    virtual void arm(zvoTimer *) {}
    virtual void disarm(zvoTimer *) {}
};

class zvoSteppedClock : public zvoClock
{
public:
    explicit zvoSteppedClock(qint64 start = 0);
    ~zvoSteppedClock() override;

    qint64 now() const override { return m_now; }
    bool isStepped() const override { return true; }

    // Moves time on by `ms`, firing every timer that falls due on the way.
    // Before each timer and at the end, the events posted so far are
    // delivered (QCoreApplication::processEvents), so what a timer sets off
    // through the event loop (a memory line's readyRead(), a queued signal)
    // happens at the same moment of this clock.
    void advance(qint64 ms);
    // Moves time on to the next due timer and fires it (and what falls due
    // with it); false when no timer is running.
    bool advanceToNext();
    // The due time of the earliest running timer, -1 when none runs.
    qint64 nextDue() const;
    // Delivers posted events and fires the timers due now.
    void settle() { advance(0); }
    // Whether advance() delivers posted events (on by default).
    void setProcessEvents(bool on) { m_processEvents = on; }

protected:
    void arm(zvoTimer *timer) override;
    void disarm(zvoTimer *timer) override;

private:
    zvoTimer *takeDue(qint64 until);
    void deliverEvents();

    qint64 m_now;
    bool m_processEvents = true;
    QList<zvoTimer *> m_armed;   // in the order they were started
};

class zvoTimer : public QObject
{
    Q_OBJECT

public:
    // On `clock` (the wall clock when null).
    explicit zvoTimer(QObject *parent = nullptr);
    explicit zvoTimer(zvoClock *clock, QObject *parent = nullptr);
    ~zvoTimer() override;

    // Moves the timer to another clock (a running one is started again
    // there with its full interval).
    void setClock(zvoClock *clock);
    zvoClock *clock() const { return m_clock; }

    void setSingleShot(bool on) { m_singleShot = on; }
    bool isSingleShot() const { return m_singleShot; }
    void setInterval(int ms);
    int interval() const { return m_interval; }
    // On the wall clock: Qt::PreciseTimer and the like.
    void setTimerType(Qt::TimerType type);
    bool isActive() const;
    // Milliseconds until it fires; -1 when it is not running.
    int remainingTime() const;

public slots:
    void start();
    void start(int ms);
    void stop();

signals:
    void timeout();

private:
    friend class zvoSteppedClock;
    void ensureQTimer();
    void fire();

    zvoClock *m_clock;
    QTimer *m_qtimer = nullptr;   // on the wall clock only
    Qt::TimerType m_type = Qt::CoarseTimer;
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_armed = false;         // on a stepped clock
    qint64 m_due = 0;
};

#endif

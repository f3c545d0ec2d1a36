/*
 * Provides timers that run either on Qt's real time or on a clock moved by hand. On a real clock
 * zvoTimer forwards to an inner QTimer; on a stepped one it enters itself in the clock's list of
 * armed timers with a due time. advance() then fires the due timers in time order, setting the
 * clock to each due time and delivering events in between.
 */
#include "zvoclock.h"

#include <QCoreApplication>
#include <QTimer>

#include <limits>

namespace {

class RealClock : public zvoClock
{
public:
    RealClock() { m_elapsed.start(); }
    qint64 now() const override { return m_elapsed.elapsed(); }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

zvoClock::~zvoClock() = default;

zvoClock::Function zvoClock::function() const
{
    // The returned function holds a bare pointer, so the clock must outlive it.
    return [this] { return now(); };
}

zvoClock *zvoClock::real()
{
    static RealClock clock;
    return &clock;
}

void zvoClock::singleShot(zvoClock *clock, int ms, QObject *context, std::function<void()> action)
{
    if (!clock || !clock->isStepped()) {
        QTimer::singleShot(ms, context, std::move(action));
        return;
    }
    auto *timer = new zvoTimer(clock, context);
    timer->setSingleShot(true);
    // The deletion is requested before the action, since the action may destroy `context` and its
    // child timer with it.
    QObject::connect(timer, &zvoTimer::timeout, context, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(ms);
}

// --- stepped clock ---------------------------------------------------------

zvoSteppedClock::zvoSteppedClock(qint64 start) : m_now(start) {}

zvoSteppedClock::~zvoSteppedClock()
{
    // With the flag cleared, ~zvoTimer() does not call disarm() on a destroyed clock.
    for (zvoTimer *t : qAsConst(m_armed))
        t->m_armed = false;
}

void zvoSteppedClock::arm(zvoTimer *timer)
{
    // Keeps one entry per timer and moves a re-armed one to the end.
    m_armed.removeOne(timer);
    m_armed.append(timer);
}

void zvoSteppedClock::disarm(zvoTimer *timer) { m_armed.removeOne(timer); }

qint64 zvoSteppedClock::nextDue() const
{
    qint64 due = -1;
    for (const zvoTimer *t : m_armed)
        if (due < 0 || t->m_due < due)
            due = t->m_due;
    return due;
}

zvoTimer *zvoSteppedClock::takeDue(qint64 until)
{
    zvoTimer *first = nullptr;
    // The strict comparison lets the timer armed first win a tie. The timer stays in the list;
    // fire() removes or re-arms it.
    for (zvoTimer *t : qAsConst(m_armed))
        if (t->m_due <= until && (!first || t->m_due < first->m_due))
            first = t;
    return first;
}

void zvoSteppedClock::deliverEvents()
{
    if (m_processEvents && QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void zvoSteppedClock::advance(qint64 ms)
{
    const qint64 until = m_now + qMax<qint64>(0, ms);
    deliverEvents();
    // Searched anew each round, so timers started or stopped by a handler count. From 0,
    // advance(100) fires a 30 ms repeating timer at 30, 60 and 90, then ends at 100.
    while (zvoTimer *t = takeDue(until)) {
        m_now = qMax(m_now, t->m_due);
        t->fire();
        deliverEvents();
    }
    m_now = until;
    deliverEvents();
}

bool zvoSteppedClock::advanceToNext()
{
    const qint64 due = nextDue();
    if (due < 0)
        return false;
    advance(due - m_now);
    return true;
}

// --- timer -----------------------------------------------------------------

zvoTimer::zvoTimer(QObject *parent) : zvoTimer(nullptr, parent) {}

zvoTimer::zvoTimer(zvoClock *clock, QObject *parent)
    : QObject(parent), m_clock(zvoClock::orReal(clock))
{
}

zvoTimer::~zvoTimer()
{
    // The clock's list holds bare pointers, so an armed timer must leave it before it dies.
    if (m_armed)
        m_clock->disarm(this);
}

void zvoTimer::setClock(zvoClock *clock)
{
    clock = zvoClock::orReal(clock);
    if (clock == m_clock)
        return;
    // Both calls need the old clock, so they precede the switch. A running timer starts over with
    // its full interval; the time already passed is lost.
    const bool running = isActive();
    stop();
    m_clock = clock;
    if (m_clock->isStepped()) {
        delete m_qtimer;
        m_qtimer = nullptr;
    }
    if (running)
        start();
}

void zvoTimer::ensureQTimer()
{
    if (m_qtimer)
        return;
    m_qtimer = new QTimer(this);
    m_qtimer->setTimerType(m_type);
    connect(m_qtimer, &QTimer::timeout, this, &zvoTimer::timeout);
}

void zvoTimer::setInterval(int ms)
{
    m_interval = qMax(0, ms);
    if (m_qtimer)
        m_qtimer->setInterval(m_interval);
    else if (m_armed)
        start();   // as QTimer does: a running timer starts over
}

void zvoTimer::setTimerType(Qt::TimerType type)
{
    m_type = type;
    if (m_qtimer)
        m_qtimer->setTimerType(type);
}

bool zvoTimer::isActive() const
{
    if (m_clock->isStepped())
        return m_armed;
    return m_qtimer && m_qtimer->isActive();
}

int zvoTimer::remainingTime() const
{
    if (m_clock->isStepped())
        return m_armed ? int(qMax<qint64>(0, m_due - m_clock->now())) : -1;
    return m_qtimer ? m_qtimer->remainingTime() : -1;
}

void zvoTimer::start(int ms)
{
    m_interval = qMax(0, ms);
    start();
}

void zvoTimer::start()
{
    if (!m_clock->isStepped()) {
        ensureQTimer();
        m_qtimer->setSingleShot(m_singleShot);
        m_qtimer->start(m_interval);
        return;
    }
    // A repeating timer of no interval would keep time from moving on.
    const int step = m_singleShot ? m_interval : qMax(1, m_interval);
    m_due = m_clock->now() + step;
    m_armed = true;
    m_clock->arm(this);
}

void zvoTimer::stop()
{
    // Both kinds are stopped without asking the clock which one is in use.
    if (m_qtimer)
        m_qtimer->stop();
    if (m_armed) {
        m_armed = false;
        m_clock->disarm(this);
    }
}

void zvoTimer::fire()
{
    if (m_singleShot) {
        m_armed = false;
        m_clock->disarm(this);
    } else {
        // Counts from the due time, not from now(), so the period does not drift.
        m_due += qMax(1, m_interval);
        m_clock->arm(this);   // behind the others due at the same time
    }
    // Emitted last, with the state already updated, so a handler may restart, stop or delete the
    // timer.
    emit timeout();
}

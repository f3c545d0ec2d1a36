// Runs the event loop until a condition holds, for tests and benchmarks that
// drive the whole window.
#ifndef ZVO_TEST_RUNUNTIL_H
#define ZVO_TEST_RUNUNTIL_H

#include "zvoclock.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

// Runs the event loop until `done` holds (looked at every `intervalMs`) or
// `ms` have passed; true when done. Once seen to hold, it counts: the loop
// may handle more events before it returns (the 10 s status poll, say, that
// makes the tool busy again), which must not turn a success into a failure.
template <typename Done> bool runUntil(int ms, Done done, int intervalMs = 2)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    bool held = false;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!held && done()) {
            held = true;
            loop.quit();
        }
    });
    check.start(intervalMs);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return held || done();
}

// The same on a stepped clock: moves `clock` on from one due timer to the
// next (delivering the events in between) until `done` holds or `ms` of the
// clock's time have passed. Nothing waits for the wall clock, and the same
// steps come in the same order each run.
template <typename Done> bool runUntil(zvoSteppedClock *clock, int ms, Done done)
{
    clock->settle();
    const qint64 end = clock->now() + ms;
    while (!done()) {
        const qint64 next = clock->nextDue();
        if (clock->now() >= end)
            return false;
        clock->advance(next < 0 || next > end ? end - clock->now() : next - clock->now());
    }
    return true;
}

#endif

// Runs the event loop until a condition holds, for tests and benchmarks that
// drive the whole window.
#ifndef ZVO_TEST_RUNUNTIL_H
#define ZVO_TEST_RUNUNTIL_H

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

#endif

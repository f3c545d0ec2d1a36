// Runs the event loop until a condition holds, for tests and benchmarks that
// drive the whole window.
#ifndef ZVO_TEST_RUNUNTIL_H
#define ZVO_TEST_RUNUNTIL_H

#include <QEventLoop>
#include <QObject>
#include <QTimer>

// Runs the event loop until `done` holds (looked at every `intervalMs`) or
// `ms` have passed; true when done.
template <typename Done> bool runUntil(int ms, Done done, int intervalMs = 2)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(intervalMs);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

#endif

// A FIFO where the tool expects a file, for tests that the tool never waits
// on one. Should the code under test open or read it anyway, it would wait
// for ever; a watchdog thread ends that wait after kWaitMs: it opens the
// writing end (which lets a waiting open go on) and closes it again (which
// ends a waiting read), as often as needed, and notes that it had to. The
// test then fails on tripped() instead of blocking the run. Where there are
// no FIFOs (Windows) made() is false and the test skips.
#ifndef ZVO_TEST_FIFO_H
#define ZVO_TEST_FIFO_H

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zvoTest {

class Fifo
{
public:
    static const int kWaitMs = 10000;

    explicit Fifo(const QString &path)
        : m_path(QFile::encodeName(path))
    {
#ifdef Q_OS_UNIX
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
#endif
        if (m_made)
            m_watchdog = std::thread([this] { watch(); });
    }
    ~Fifo()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_watchdog.joinable())
            m_watchdog.join();
    }
    Fifo(const Fifo &) = delete;
    Fifo &operator=(const Fifo &) = delete;

    // Whether this system has FIFOs at all; where it has, a FIFO that could
    // not be made is a failure of the test, not a reason to skip it.
    static bool available()
    {
#ifdef Q_OS_UNIX
        return true;
#else
        return false;
#endif
    }
    bool made() const { return m_made; }
    // The code under test opened the FIFO and waited on it.
    bool tripped() const { return m_tripped; }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::milliseconds(kWaitMs), [this] { return m_stop; }))
            return;
        while (!m_stop) {
#ifdef Q_OS_UNIX
            // Succeeds only while a reader has it open (or waits to).
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_tripped = true;
                ::close(fd);
            }
#endif
            m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stop; });
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_tripped{ false };
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_watchdog;
};

} // namespace zvoTest

#endif

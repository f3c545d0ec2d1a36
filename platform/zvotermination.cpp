#include "zvotermination.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Requests not yet taken by the event loop: a program that no longer gets
// there (it hangs) still ends at the third, the system's way.
volatile sig_atomic_t g_untaken = 0;
const int kUntakenLimit = 3;

extern "C" void zvoTerminationHandler(int sig)
{
    if (++g_untaken >= kUntakenLimit) {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    if (g_pipe[1] >= 0) {
        const ssize_t ignored = ::write(g_pipe[1], &b, 1);
        (void)ignored;
    }
    errno = saved;
}

} // namespace

zvoTermination::zvoTermination(QObject *parent) : QObject(parent)
{
    if (g_pipe[0] >= 0)
        return;   // another instance owns the handlers
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction sa;
    sa.sa_handler = zvoTerminationHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &zvoTermination::drain);
}

zvoTermination::~zvoTermination()
{
    if (!m_notifier)
        return;
    struct sigaction sa;
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    for (int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void zvoTermination::drain()
{
    unsigned char b = 0;
    while (::read(g_pipe[0], &b, 1) == 1) {
        g_untaken = 0;
        emit terminationRequested(b);
    }
}

#else

zvoTermination::zvoTermination(QObject *parent) : QObject(parent) {}
zvoTermination::~zvoTermination() = default;
void zvoTermination::drain() {}

#endif

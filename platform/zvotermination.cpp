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

#elif defined(Q_OS_WIN)

#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <csignal>
#include <windows.h>

namespace {

// The instance that gets the console's requests; the handler runs on a
// thread of the system's and hands each request to the event loop.
QPointer<zvoTermination> g_instance;
std::atomic<int> g_untaken{0};
const int kUntakenLimit = 3;

BOOL WINAPI zvoConsoleHandler(DWORD event)
{
    int sig = 0;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        sig = SIGINT;
        break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        sig = SIGTERM;
        break;
    default:
        return FALSE;
    }
    if (++g_untaken >= kUntakenLimit || !g_instance)
        return FALSE;   // the system's handling: the program ends
    zvoTermination *instance = g_instance.data();
    QMetaObject::invokeMethod(instance, [instance, sig] { instance->requestTermination(sig); }, Qt::QueuedConnection);
    // The console is closing: the program ends when this returns, so it
    // gets a moment to finish the message in flight and say what was done.
    if (sig == SIGTERM)
        Sleep(3000);
    return TRUE;
}

} // namespace

zvoTermination::zvoTermination(QObject *parent) : QObject(parent)
{
    if (g_instance)
        return;   // another instance owns the handler
    g_instance = this;
    if (SetConsoleCtrlHandler(zvoConsoleHandler, TRUE))
        m_active = true;
}

zvoTermination::~zvoTermination()
{
    if (g_instance != this)
        return;
    if (m_active)
        SetConsoleCtrlHandler(zvoConsoleHandler, FALSE);
    g_instance = nullptr;
}

void zvoTermination::drain() {}

void zvoTermination::requestTermination(int signalNumber)
{
    g_untaken = 0;
    emit terminationRequested(signalNumber);
}

#else

zvoTermination::zvoTermination(QObject *parent) : QObject(parent) {}
zvoTermination::~zvoTermination() = default;
void zvoTermination::drain() {}

#endif

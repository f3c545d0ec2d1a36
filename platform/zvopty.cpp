/*
 * Keeps the master side of a pseudo-terminal and works out from hang-ups whether a client holds
 * the slave open. Two watchers take turns: without a client, m_presenceTimer runs checkPresence()
 * until the hang-up clears; with one, m_notifier calls onActivated() for data or a new hang-up.
 * The reader must call readAll() in answer to readyRead(), since that drains the master and
 * records the hang-up in m_hungUp, which onActivated() then turns into clientDisconnected().
 */
#include "zvopty.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {
constexpr int kPresencePollMs = 2;
}

zvoPty::zvoPty(QObject *parent) : QObject(parent)
{
    m_presenceTimer.setInterval(kPresencePollMs);
    connect(&m_presenceTimer, &QTimer::timeout, this, &zvoPty::checkPresence);
}

zvoPty::~zvoPty() { close(); }

// On Unix the text comes from errno, so this has to be called before any clean-up such as
// ::close() can overwrite it.
void zvoPty::setError(const QString &what)
{
#ifdef Q_OS_UNIX
    m_error = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
#else
    m_error = what;
#endif
}

#ifdef Q_OS_UNIX

bool zvoPty::isSupported() { return true; }

bool zvoPty::open()
{
    close();
    m_error.clear();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        setError(QStringLiteral("posix_openpt"));
        return false;
    }
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        setError(QStringLiteral("grantpt/unlockpt"));
        ::close(master);
        return false;
    }
    const char *name = ::ptsname(master);
    if (!name) {
        setError(QStringLiteral("ptsname"));
        ::close(master);
        return false;
    }
    // Copied at once, since ptsname() returns a buffer that a later call may reuse.
    const QString portName = QString::fromLocal8Bit(name);
    // Raw mode is set once through a slave descriptor; it stays with the
    // pair while the master is open. Closing that descriptor leaves the pair
    // without a client, which is where it starts.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) {
        setError(QStringLiteral("open %1").arg(portName));
        ::close(master);
        return false;
    }
    termios tio;
    bool ok = ::tcgetattr(slave, &tio) == 0;
    if (ok) {
        ::cfmakeraw(&tio);
        // CLOCAL ignores the modem control lines and CREAD enables receiving; VMIN 1 with VTIME 0
        // makes a client's blocking read wait for at least one byte, with no time limit.
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        ok = ::tcsetattr(slave, TCSANOW, &tio) == 0;
    }
    if (!ok) {
        setError(QStringLiteral("raw mode for %1").arg(portName));
        ::close(slave);
        ::close(master);
        return false;
    }
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);

    m_master = master;
    m_portName = portName;
    m_client = false;
    // The pair starts as hung up, so the notifier stays off and the timer looks for the first
    // client.
    m_hungUp = true;
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &zvoPty::onActivated);
    m_presenceTimer.start();
    return true;
}

void zvoPty::close()
{
    m_presenceTimer.stop();
    // The notifier goes before its descriptor is closed, or it would watch a number that the
    // system may give to another file. No clientDisconnected() is emitted from here.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        delete m_notifier;
        m_notifier = nullptr;
    }
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
    m_client = false;
    m_hungUp = false;
    m_portName.clear();
}

bool zvoPty::isOpen() const { return m_master >= 0; }

void zvoPty::onActivated()
{
    emit readyRead();   // the reader's readAll() notices a hang-up
    // Checked again because a readyRead() handler may have called close().
    if (m_master >= 0 && !m_hungUp) {
        // Woken without data and without hang-up: look once more.
        pollfd p{m_master, POLLIN, 0};
        // A hang-up with POLLIN still set does not count yet: the client's last bytes are to be
        // read first.
        if (::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) && !(p.revents & POLLIN))
            m_hungUp = true;
    }
    if (m_master >= 0 && m_hungUp && m_client) {
        m_client = false;
        m_notifier->setEnabled(false);   // a hung-up master is always "readable"
        m_presenceTimer.start();
        emit clientDisconnected();
    }
}

void zvoPty::checkPresence()
{
    if (m_master < 0) {
        m_presenceTimer.stop();
        return;
    }
    pollfd p{m_master, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0 || (p.revents & POLLHUP))
        return;   // still nobody there
    m_presenceTimer.stop();
    // The state is switched before the signal, so a handler already sees hasClient() true and may
    // write.
    m_hungUp = false;
    m_client = true;
    m_notifier->setEnabled(true);
    emit clientConnected();
}

QByteArray zvoPty::readAll()
{
    QByteArray result;
    if (m_master < 0)
        return result;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            result.append(buf, static_cast<int>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // After the last client closes, Linux fails the read with EIO, while other systems may
        // return 0. Only the flag is set here; clientDisconnected() comes from onActivated().
        if (n == 0 || (n < 0 && errno == EIO))
            m_hungUp = true;   // the client has closed the port
        break;
    }
    return result;
}

qint64 zvoPty::write(const char *data, qint64 size)
{
    if (m_master < 0)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_master, data + done, static_cast<size_t>(size - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // An error after some bytes were taken still returns their count: 4096 taken and then a
        // failure gives 4096, and only a failure on the first bytes gives -1. A full buffer at the
        // start gives 0.
        if (done == 0) {
            setError(QStringLiteral("write"));
            return -1;
        }
        break;
    }
    return done;
}

void zvoPty::discardUnread()
{
    if (m_master < 0)
        return;
    // Only the slave side can drop its unread input.
    const int slave = ::open(m_portName.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        return;
    ::tcflush(slave, TCIFLUSH);
    ::close(slave);
}

#else // not Unix

bool zvoPty::isSupported() { return false; }

bool zvoPty::open()
{
    m_error = QStringLiteral("pseudo-terminals are not supported on this system");
    return false;
}

void zvoPty::close() {}
bool zvoPty::isOpen() const { return false; }
void zvoPty::onActivated() {}
void zvoPty::checkPresence() {}
QByteArray zvoPty::readAll() { return {}; }
qint64 zvoPty::write(const char *, qint64) { return -1; }
void zvoPty::discardUnread() {}

#endif

#include "zvopty.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

zvoPty::zvoPty(QObject *parent) : QObject(parent) {}

zvoPty::~zvoPty() { close(); }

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
    const QString portName = QString::fromLocal8Bit(name);
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) {
        setError(QStringLiteral("open %1").arg(portName));
        ::close(master);
        return false;
    }
    termios tio;
    if (::tcgetattr(slave, &tio) != 0) {
        setError(QStringLiteral("tcgetattr"));
        ::close(slave);
        ::close(master);
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(slave, TCSANOW, &tio) != 0) {
        setError(QStringLiteral("tcsetattr"));
        ::close(slave);
        ::close(master);
        return false;
    }
    const int flags = ::fcntl(master, F_GETFL);
    ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);

    m_master = master;
    m_slave = slave;
    m_portName = portName;
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &zvoPty::readyRead);
    return true;
}

void zvoPty::close()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        delete m_notifier;
        m_notifier = nullptr;
    }
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
    m_portName.clear();
}

bool zvoPty::isOpen() const { return m_master >= 0; }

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
        break;   // EAGAIN: nothing more for now; EIO: no client (cannot happen while we hold the slave)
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
    if (m_slave >= 0)
        ::tcflush(m_slave, TCIFLUSH);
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
QByteArray zvoPty::readAll() { return {}; }
qint64 zvoPty::write(const char *, qint64) { return -1; }
void zvoPty::discardUnread() {}

#endif

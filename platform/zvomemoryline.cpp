/*
 * Joins two QIODevice ends in memory: a write on one end is copied at once into the other's m_in,
 * and readyRead() follows from the event loop. writeData() hands the bytes to the peer's
 * receive(), which takes what fits and posts one delivery; readData() then drains m_in. The
 * signals emitted here, apart from sent(), go through post(), so their handlers do not run inside
 * the call that caused them. Once set, m_unplugged stays set on both ends.
 */
#include "zvomemoryline.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

namespace {
// The cap on one end's m_in: with 1,048,000 bytes unread, a write of 1,000 has 576 taken and
// returns 576.
constexpr qint64 kMaxUnread = 1024 * 1024;
}

QPair<zvoMemoryLine *, zvoMemoryLine *> zvoMemoryLine::createPair(QObject *parent)
{
    auto *a = new zvoMemoryLine(parent);
    auto *b = new zvoMemoryLine(parent);
    a->m_peer = b;
    b->m_peer = a;
    return qMakePair(a, b);
}

zvoMemoryLine::zvoMemoryLine(QObject *parent) : QIODevice(parent) {}

zvoMemoryLine::~zvoMemoryLine()
{
    // Comes first, while m_peer is still set, so an end destroyed while open still posts
    // peerClosed() to the other.
    close();
    // The other end is left with a broken line.
    unplug();
    if (m_peer)
        m_peer->m_peer = nullptr;
}

template <typename F> void zvoMemoryLine::post(F action)
{
    // Queued with this object as context: dropped if the object goes first.
    QMetaObject::invokeMethod(this, action, Qt::QueuedConnection);
}

bool zvoMemoryLine::isPeerOpen() const { return m_peer && m_peer->isOpen(); }

bool zvoMemoryLine::open(OpenMode mode)
{
    if (isOpen()) {
        setErrorString(QStringLiteral("the line end is already open"));
        return false;
    }
    if (m_unplugged) {
        setErrorString(QStringLiteral("the line is unplugged"));
        return false;
    }
    m_in.clear();
    if (!QIODevice::open(mode | QIODevice::Unbuffered))
        return false;
    if (m_peer) {
        zvoMemoryLine *peer = m_peer;
        peer->post([peer] { emit peer->peerOpened(); });
    }
    return true;
}

void zvoMemoryLine::close()
{
    if (!isOpen())
        return;
    QIODevice::close();
    m_in.clear();
    if (m_peer) {
        zvoMemoryLine *peer = m_peer;
        peer->post([peer] { emit peer->peerClosed(); });
    }
}

void zvoMemoryLine::markUnplugged()
{
    m_unplugged = true;
    m_in.clear();
    post([this] { emit readChannelFinished(); });
}

void zvoMemoryLine::unplug()
{
    if (m_unplugged)
        return;
    // Both ends are marked before a handler can run, since the signals are only posted; the check
    // above limits readChannelFinished() to one per end.
    markUnplugged();
    if (m_peer)
        m_peer->markUnplugged();
}

qint64 zvoMemoryLine::bytesAvailable() const { return m_in.size() + QIODevice::bytesAvailable(); }

bool zvoMemoryLine::canReadLine() const { return m_in.contains('\n') || QIODevice::canReadLine(); }

bool zvoMemoryLine::waitForReadyRead(int msecs)
{
    if (!isOpen() || m_unplugged)
        return false;
    // Only a readyRead() emitted during this loop gives true. Bytes announced earlier do not end
    // the wait, while a delivery still posted does; a break, a close or the timeout gives false.
    QEventLoop loop;
    bool arrived = false;
    const auto onData = connect(this, &QIODevice::readyRead, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    const auto onBreak = connect(this, &QIODevice::readChannelFinished, &loop, &QEventLoop::quit);
    const auto onClose = connect(this, &QIODevice::aboutToClose, &loop, &QEventLoop::quit);
    QTimer timer;
    if (msecs >= 0) {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(msecs);
    }
    loop.exec();
    disconnect(onData);
    disconnect(onBreak);
    disconnect(onClose);
    return arrived;
}

bool zvoMemoryLine::waitForBytesWritten(int) { return isOpen() && !m_unplugged; }

qint64 zvoMemoryLine::readData(char *data, qint64 maxSize)
{
    // To QIODevice, -1 means that no more data will come, while the 0 below means none at the
    // moment.
    if (m_unplugged)
        return -1;
    const qint64 n = qMin<qint64>(maxSize, m_in.size());
    if (n <= 0)
        return 0;
    memcpy(data, m_in.constData(), size_t(n));
    m_in.remove(0, int(n));
    return n;
}

qint64 zvoMemoryLine::writeData(const char *data, qint64 size)
{
    if (m_unplugged || !m_peer) {
        setErrorString(QStringLiteral("the line is unplugged"));
        return -1;
    }
    if (!m_peer->isOpen() || !m_peer->isReadable())
        return size;   // nobody listens at the other end
    const qint64 taken = m_peer->receive(data, size);
    if (taken > 0)
        emit sent(QByteArray(data, int(taken)));
    if (taken > 0)
        post([this, taken] { emit bytesWritten(taken); });
    return taken;
}

qint64 zvoMemoryLine::receive(const char *data, qint64 size)
{
    const qint64 n = qMin<qint64>(size, kMaxUnread - m_in.size());
    if (n <= 0)
        return 0;
    m_in.append(data, int(n));
    if (!m_deliveryPosted) {
        m_deliveryPosted = true;
        post([this] {
            // Reset before the signal, so that bytes arriving while a handler runs post a delivery
            // of their own.
            m_deliveryPosted = false;
            if (isOpen() && !m_in.isEmpty())
                emit readyRead();
        });
    }
    return n;
}

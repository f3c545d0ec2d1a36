/*
 * Lets SimLink drive a pseudo-terminal or an in-memory line through one interface. The
 * pseudo-terminal port passes calls and signals straight through; the in-memory port keeps its own
 * client and broken flags, so connects and disconnects alternate and a break is reported once.
 */
#include "simport.h"

#include "zvomemoryline.h"
#include "zvopty.h"

#include <QMetaObject>

namespace zvoSim {

PtyPort::PtyPort(zvoPty *pty, QObject *parent) : SimPort(parent), m_pty(pty)
{
    connect(m_pty, &zvoPty::readyRead, this, &SimPort::readyRead);
    connect(m_pty, &zvoPty::clientConnected, this, &SimPort::clientConnected);
    connect(m_pty, &zvoPty::clientDisconnected, this, &SimPort::clientDisconnected);
}

bool PtyPort::hasClient() const { return m_pty->isOpen() && m_pty->hasClient(); }

QByteArray PtyPort::readAll() { return m_pty->readAll(); }

qint64 PtyPort::write(const char *data, qint64 size) { return m_pty->write(data, size); }

void PtyPort::discardUnread() { m_pty->discardUnread(); }

MemoryLinePort::MemoryLinePort(zvoMemoryLine *line, QObject *parent) : SimPort(parent), m_line(line)
{
    connect(line, &QIODevice::readyRead, this, &SimPort::readyRead);
    connect(line, &zvoMemoryLine::peerOpened, this, &MemoryLinePort::onPeerOpened);
    connect(line, &zvoMemoryLine::peerClosed, this, &MemoryLinePort::onPeerClosed);
    connect(line, &QIODevice::readChannelFinished, this, &MemoryLinePort::onBroken);
    connect(line, &QObject::destroyed, this, &MemoryLinePort::onBroken);
    // A client already there (it opened its end first) is greeted as one
    // that comes now; from the event loop, as the line reports everything.
    if (line->isPeerOpen() && !line->isUnplugged())
        QMetaObject::invokeMethod(this, &MemoryLinePort::onPeerOpened, Qt::QueuedConnection);
}

bool MemoryLinePort::hasClient() const { return m_client && m_line && !m_line->isUnplugged(); }

QByteArray MemoryLinePort::readAll() { return m_line ? m_line->readAll() : QByteArray(); }

qint64 MemoryLinePort::write(const char *data, qint64 size)
{
    // With the line destroyed or closed this gives -1; SimLink::flushOutput removes only a
    // positive count, so its bytes stay queued.
    return m_line && m_line->isOpen() ? m_line->write(data, size) : -1;
}

void MemoryLinePort::onPeerOpened()
{
    // The queued greeting and peerOpened can both arrive for one client, or the client may have
    // left before the greeting runs: only the first valid call counts.
    if (m_client || m_broken || !m_line || !m_line->isPeerOpen())
        return;
    m_client = true;
    emit clientConnected();
}

void MemoryLinePort::onPeerClosed()
{
    if (!m_client)
        return;
    m_client = false;
    emit clientDisconnected();
}

void MemoryLinePort::onBroken()
{
    if (m_broken)
        return;
    // Set before emitting, since readChannelFinished and destroyed both lead here. A client still
    // present is reported gone ahead of lineBroken.
    m_broken = true;
    onPeerClosed();
    emit lineBroken();
}

} // namespace zvoSim

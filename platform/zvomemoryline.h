// One end of a serial line held in memory: a pair of devices in the same
// process whose writes reach each other, so the tool and the module emulator
// can talk without a pseudo-terminal (tests, in-process emulation).
//
// Each end is a sequential QIODevice:
//  - write() on one end appends to the other end's read buffer when that end
//    is open for reading; written to an end that is not open, the bytes go
//    nowhere (nobody listens on the line), and write() still reports them
//    taken. An end holds at most 1 MiB unread; beyond that write() takes
//    only what fits.
//  - The receiving end announces data with readyRead() from the event loop,
//    never from inside the sender's write() (so no handler runs recursively
//    inside another's write). One readyRead() covers everything that arrived
//    until it is delivered.
//  - open() and close() of one end reach the other end as peerOpened() and
//    peerClosed(), from the event loop too. open() starts with an empty
//    buffer, close() drops what was not read.
//  - unplug() breaks the line for good: both ends emit readChannelFinished()
//    (from the event loop), unread bytes are dropped, write() fails from then
//    on and reads return nothing; open() of an end fails. Destroying one end
//    unplugs the line as well.
//
// Both ends live in one thread.
#ifndef ZVOMEMORYLINE_H
#define ZVOMEMORYLINE_H

#include <QByteArray>
#include <QIODevice>
#include <QPair>
#include <QPointer>

class zvoMemoryLine : public QIODevice
{
    Q_OBJECT
public:
    // A new line: two connected ends, both closed, both children of `parent`.
    static QPair<zvoMemoryLine *, zvoMemoryLine *> createPair(QObject *parent = nullptr);
    ~zvoMemoryLine() override;

    // The other end; null once it was destroyed.
    zvoMemoryLine *peer() const { return m_peer; }
    // The other end exists and is open.
    bool isPeerOpen() const;
    bool isUnplugged() const { return m_unplugged; }
    // Breaks the line (see above). Idempotent.
    void unplug();

    bool isSequential() const override { return true; }
    // Always unbuffered (QIODevice::Unbuffered is added): every byte is in
    // this object's own buffer, bytesAvailable() counts them all.
    bool open(OpenMode mode) override;
    void close() override;
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override { return 0; }
    bool canReadLine() const override;
    // Runs the event loop until new bytes are announced or `msecs` passed
    // (-1: no limit). The sending end must live in this thread.
    bool waitForReadyRead(int msecs) override;
    // Writes are complete when write() returns: true while the line works.
    bool waitForBytesWritten(int msecs) override;

signals:
    void peerOpened();
    void peerClosed();
    // The bytes a write() put on the line (what the other end got), at once,
    // from inside write(): a tap for tests that record the traffic.
    void sent(const QByteArray &bytes);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    explicit zvoMemoryLine(QObject *parent);
    // Bytes from the peer; returns how many were taken.
    qint64 receive(const char *data, qint64 size);
    // Runs `action` from the event loop, unless this end is gone by then.
    template <typename F> void post(F action);
    void markUnplugged();

    QPointer<zvoMemoryLine> m_peer;
    QByteArray m_in;
    bool m_unplugged = false;
    bool m_deliveryPosted = false;
};

#endif

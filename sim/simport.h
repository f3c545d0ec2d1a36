// The line the module's link runs on, as SimLink sees it: a pseudo-terminal
// (the emulator as a program) or one end of an in-memory line (the emulator
// inside a test, next to the tool). Both tell whether a client has the other
// end open; while none has, nothing should be written.
#ifndef ZVO_SIM_SIMPORT_H
#define ZVO_SIM_SIMPORT_H

#include <QByteArray>
#include <QObject>
#include <QPointer>

class zvoMemoryLine;
class zvoPty;

namespace zvoSim {

class SimPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool hasClient() const = 0;
    // Everything received so far (never blocks).
    virtual QByteArray readAll() = 0;
    // Writes without blocking; the bytes taken, -1 on error.
    virtual qint64 write(const char *data, qint64 size) = 0;
    // Drops what was written and not read by the client yet (best effort).
    virtual void discardUnread() {}

signals:
    void readyRead();
    void clientConnected();
    void clientDisconnected();
    // The line is gone for good (an in-memory line was unplugged).
    void lineBroken();
};

// Over a pseudo-terminal; the pty is not owned.
class PtyPort : public SimPort
{
    Q_OBJECT
public:
    explicit PtyPort(zvoPty *pty, QObject *parent = nullptr);

    bool hasClient() const override;
    QByteArray readAll() override;
    qint64 write(const char *data, qint64 size) override;
    void discardUnread() override;

private:
    zvoPty *m_pty;
};

// Over one end of an in-memory line, which must be open; not owned. The
// client is whoever has the other end open.
class MemoryLinePort : public SimPort
{
    Q_OBJECT
public:
    explicit MemoryLinePort(zvoMemoryLine *line, QObject *parent = nullptr);

    bool hasClient() const override;
    QByteArray readAll() override;
    qint64 write(const char *data, qint64 size) override;

private:
    void onPeerOpened();
    void onPeerClosed();
    void onBroken();

    QPointer<zvoMemoryLine> m_line;
    bool m_client = false;
    bool m_broken = false;
};

} // namespace zvoSim

#endif

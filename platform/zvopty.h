// A pseudo-terminal pair: the program keeps the master side, and the slave
// side is a serial-port device (e.g. /dev/pts/7) that a serial client can
// open, close and open again. The slave is set to raw mode once, so bytes
// pass unchanged.
//
// The object tells whether a client has the port open: it notices the
// client closing it (the master reads end in a hang-up) and opening it again
// (the hang-up clears), as a USB device notices its host port. While no
// client is there, nothing should be written: it would reach the next client
// as stale data.
//
// Available on Unix systems; elsewhere open() fails with "not supported".
#ifndef ZVOPTY_H
#define ZVOPTY_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

class zvoPty : public QObject
{
    Q_OBJECT
public:
    explicit zvoPty(QObject *parent = nullptr);
    ~zvoPty() override;

    static bool isSupported();

    // Creates a new pair (closing any previous one). False on failure, with
    // errorString() telling why. A new pair has no client.
    bool open();
    void close();
    bool isOpen() const;
    bool hasClient() const { return m_client; }

    // Path of the slave device, what a serial client opens.
    QString portName() const { return m_portName; }
    QString errorString() const { return m_error; }

    // Everything the client has written so far (never blocks).
    QByteArray readAll();
    // Writes without blocking; returns the bytes taken (fewer than size when
    // the client does not read), -1 on error.
    qint64 write(const char *data, qint64 size);
    // Drops what was written towards the client and not read by it yet.
    // Best effort: a client holding the port exclusively may prevent it.
    void discardUnread();

signals:
    void readyRead();
    void clientConnected();
    void clientDisconnected();

private:
    void onActivated();
    void checkPresence();
    void setError(const QString &what);

    int m_master = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_presenceTimer;
    bool m_client = false;
    bool m_hungUp = false;
    QString m_portName;
    QString m_error;
};

#endif

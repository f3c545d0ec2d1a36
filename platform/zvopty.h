// A pseudo-terminal pair: the program keeps the master side, and the slave
// side is a serial-port device (e.g. /dev/pts/7) that any serial client can
// open, close and open again. The slave is set to raw mode so bytes pass
// unchanged, and this object keeps a slave descriptor of its own open, so a
// client closing the port does not hang the master up.
//
// Available on Unix systems; elsewhere open() fails with "not supported".
#ifndef ZVOPTY_H
#define ZVOPTY_H

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

class zvoPty : public QObject
{
    Q_OBJECT
public:
    explicit zvoPty(QObject *parent = nullptr);
    ~zvoPty() override;

    static bool isSupported();

    // Creates a new pair (closing any previous one). False on failure, with
    // errorString() telling why.
    bool open();
    void close();
    bool isOpen() const;

    // Path of the slave device, what a serial client opens.
    QString portName() const { return m_portName; }
    QString errorString() const { return m_error; }

    // Everything the client has written so far (never blocks).
    QByteArray readAll();
    // Writes without blocking; returns the bytes taken (may be fewer than
    // size when the client does not read), -1 on error.
    qint64 write(const char *data, qint64 size);
    // Drops what was written towards the client but not read by it yet.
    void discardUnread();

signals:
    void readyRead();

private:
    void setError(const QString &what);

    int m_master = -1;
    int m_slave = -1;
    QSocketNotifier *m_notifier = nullptr;
    QString m_portName;
    QString m_error;
};

#endif

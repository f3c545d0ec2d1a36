// Turns the system's termination requests (SIGINT, SIGTERM and SIGHUP on
// Unix; Ctrl+C, Ctrl+Break and closing the console on Windows, reported as
// SIGINT and SIGTERM) into a Qt signal delivered in the event loop, so a
// program can clean up before it quits. One instance per process; elsewhere
// nothing is caught.
// A program that does not get back to its event loop (it hangs) still ends
// at the third request not taken, the system's way.
#ifndef ZVOTERMINATION_H
#define ZVOTERMINATION_H

#include <QObject>

class QSocketNotifier;

class zvoTermination : public QObject
{
    Q_OBJECT
public:
    explicit zvoTermination(QObject *parent = nullptr);
    ~zvoTermination() override;

    // False when the handlers could not be installed or the system has none.
    bool isActive() const { return m_notifier != nullptr || m_active; }

    // A request taken by the event loop (the Windows console handler's).
    void requestTermination(int signalNumber);

signals:
    void terminationRequested(int signalNumber);

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
    bool m_active = false;   // Windows: the console handler is installed
};

#endif

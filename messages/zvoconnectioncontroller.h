// The connection to a module as one state machine, without widgets.
//
// Owns: the device the link talks on (a QSerialPort by default; any
// QIODevice from a factory, so tests use in-memory lines or a
// pseudo-terminal), its line settings (1000000 baud, 8N1, no flow control)
// and data-terminal-ready, opening and closing it, and the states
//
//   Closed            nothing open (start; after the user disconnected or a
//                     close after a send without restart)
//   Opening           the device is open, the module has not answered yet
//                     (after a reconnect by itself: a port lost now means
//                     the module is not back yet, and the wait goes on)
//   Connected         the module answered (moduleAnswered())
//   ClosingAfterSend  the connection ends once the data queue is empty
//                     (sendQueueDrained()), and waits for a restarting
//                     module when a reconnect was asked for
//   WaitingForModule  closed for a restart of the module: every
//                     kCheckIntervalMs it looks for the module's port (the
//                     port of the same identity, serial number or place;
//                     where the identity is unknown, the same port, or a
//                     module port that is not another module's) and opens
//                     it by itself; gives up after
//                     kReconnectTimeoutMs
//   Lost              the module went away (removed, port error) or did not
//                     come back after a restart; closed
//
// Every change is reported with its reason (reported(), stateChanged());
// Report gives the status-bar text, its time-out and the warning box the
// window has shown for it so far, in the window's own words.
//
// Time comes from an injectable clock (milliseconds, monotonic; the same
// form as zvoLinkSession's). With the built-in clock a timer calls check();
// with an injected one the caller steps time and calls check() itself.
//
// Who calls it:
//  - MainWindow::on_Connect_Button_clicked -> connectTo(port of the list) /
//    disconnectByUser() (after the edit session agreed);
//  - the window's pump -> sendQueueDrained() whenever the data queue is
//    empty, and checkDeviceError();
//  - zvoRemoteMessage's close requests (connectionCloseRequested /
//    connectionCloseForUpdateRequested / connectionQuitRequested /
//    connectionCloseCancelled: failed checks, factory defaults, firmware
//    update, download failed, the vehicle store of app/commands.cpp, the
//    edit session's save before disconnecting or quitting) ->
//    requestClose(reconnect) / requestCloseForUpdate() /
//    requestQuitAfterClose() / cancelClose(); quitDue() closes the window;
//  - articleNumberChanged -> moduleAnswered();
//  - the device watch (real ports only) -> portsChanged(module ports);
//  - the updater's installation -> the reconnect hold.
// The window binds widgets to reported(), sets the link session's device on
// deviceOpened() and, on aboutToClose(), ends the link's connection and
// removes the module's pages. Its serial port (or a test line) comes from
// the device factory.
#ifndef ZVO_CONNECTIONCONTROLLER_H
#define ZVO_CONNECTIONCONTROLLER_H

#include "zvodevices.h"
#include "zvoportaccess.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class QSerialPort;
class zvoClock;
class zvoTimer;

class zvoConnectionController : public QObject
{
    Q_OBJECT

public:
    enum State { Closed, Opening, Connected, ClosingAfterSend, WaitingForModule, Lost };
    Q_ENUM(State)

    enum Reason {
        NoReason,
        ConnectedByUser,      // opened at the user's request
        OpenFailed,           // the port did not open (port)
        ModuleAnswered,       // the module's first answer
        DisconnectedByUser,
        CloseRequested,       // close once the queue is empty
        CloseCancelled,
        ClosedAfterSend,
        RestartAwaited,       // closed for a restart: waiting for the module
        ReconnectedByItself,  // the restarted module's port opened (port)
        NotReadyYet,          // its port is listed and does not open yet
        NotBackYet,           // the port opened by itself went before the module answered
        WaitEnded,            // the wait's time is up while the module is slow to answer
        WaitCancelled,        // the user ended the wait
        ModuleRemoved,        // the device went (detail: the cause shown)
        PortError,            // the port reported an error (detail: its text)
        RestartTimedOut,      // the module did not come back in time (seconds)
    };
    Q_ENUM(Reason)

    // Why a port did not open, as far as the system tells.
    enum OpenProblem {
        OpenProblemUnknown = 0,
        PortMissing,     // no such port (any more)
        PortBusy,        // another program has it open
        PortForbidden,   // the user may not open it
    };

    struct Report {
        State from = Closed;
        State to = Closed;
        Reason reason = NoReason;
        QString port;
        QString detail;   // the cause of a loss
        QString openFailure;   // OpenFailed: why, in a sentence (empty when not known)
        OpenProblem openProblem = OpenProblemUnknown;   // OpenFailed: why, as a kind
        int seconds = 0;  // RestartTimedOut: the wait in seconds

        // The status-bar text (empty: nothing to show) and its time-out
        // (0: until the next message).
        QString statusText() const;
        int statusTimeoutMs() const;
        // The warning box over the window (empty: none), titled "zvoTonwerk".
        QString boxText() const;
        // The device list is looked at again (the module went).
        bool rescan() const { return reason == ModuleRemoved || reason == PortError; }
    };

    using Clock = std::function<qint64()>;
    // The device for a port name; null when there is none. The controller
    // never deletes a device it was handed; the built-in factory's serial
    // port is the controller's child.
    using DeviceFactory = std::function<QIODevice *(const QString &portName)>;
    // The module ports present now, in the system's order.
    using PortLister = std::function<QStringList()>;
    // True while the restarted module must not be looked for (a firmware
    // installation is running); the wait's time starts once it is false.
    using Hold = std::function<bool()>;
    // Serial number and place of a port as the device list has them; an
    // empty identity when the port is not listed or tells neither.
    using IdentityOf = std::function<zvoDeviceIdentity(const QString &portName)>;

    static const int kCheckIntervalMs = 250;
    static const int kReconnectTimeoutMs = 30000;
    static const int kConnectStatusMs = 1000;
    static const int kReconnectedStatusMs = 5000;

    explicit zvoConnectionController(QObject *parent = nullptr);
    ~zvoConnectionController() override;

    void setClock(Clock clock);
    // Time and the check timer from `clock` (the wall clock when null): a
    // stepped clock fires the checks as it advances, no call of check()
    // needed.
    void useClock(zvoClock *clock);
    qint64 now() const;
    void setDeviceFactory(DeviceFactory factory);
    void setPortLister(PortLister lister);
    void setReconnectHold(Hold hold) { m_hold = std::move(hold); }
    // Without it every port's identity is unknown, and a restarting module
    // is looked for by its port's name as before.
    void setIdentityOf(IdentityOf identityOf) { m_identityOf = std::move(identityOf); }
    void setReconnectTimeout(int ms) { m_timeoutMs = ms; }
    // The module ports come from the system's device watch (not from a line
    // of the tests): a module that restarts as its update drive can be found
    // again when it is back.
    void setPortsFollowed(bool on) { m_portsFollowed = on; }
    bool portsFollowed() const { return m_portsFollowed; }
    int reconnectTimeout() const { return m_timeoutMs; }

    // A port with the module's USB ids, and the module ports among `ports`.
    static bool isModulePort(const zvoDevices::SerialPortEntry &port);
    static QStringList modulePortNames(const QList<zvoDevices::SerialPortEntry> &ports);
    // Why a port did not open, in a sentence for the user, from the serial
    // port's error (QSerialPort::SerialPortError) and what the device file
    // allows: busy (another program has it open; the system refused it
    // although the user may open the file), no permission, not there, or the
    // system's own text. Empty when nothing is known.
    // The kind of an open's failure (QSerialPort::SerialPortError).
    static OpenProblem openProblemOf(int serialPortError, const zvoDevices::PortAccess &access);
    static QString openFailureText(int serialPortError, const zvoDevices::PortAccess &access,
                                   const QString &systemText);

    State state() const { return m_state; }
    // Opening, Connected or ClosingAfterSend: the device is open.
    bool isOpen() const;
    QIODevice *device() const { return m_device; }
    // The port of the connection, or the one a restarting module had.
    QString portName() const { return m_port; }
    // Serial number and place of that port when it was opened by the user:
    // a restarting module is looked for by them, not by its port's name.
    zvoDeviceIdentity portIdentity() const { return m_identity; }
    // The identity of `port` now (empty without setIdentityOf).
    zvoDeviceIdentity identityOf(const QString &port) const
    {
        return m_identityOf ? m_identityOf(port) : zvoDeviceIdentity();
    }
    bool closeRequested() const { return m_state == ClosingAfterSend; }
    bool reconnectRequested() const { return m_state == ClosingAfterSend && m_reconnectAfter; }
    // Waiting for a restarting module, or opened by itself and not answered yet.
    bool isReconnecting() const { return m_reconnecting; }
    // Module ports seen while the connection was well: never taken for the
    // module that restarts.
    QStringList otherModulePorts() const { return m_others; }

    // Events.
    // Opens `port` (ends a wait). False when it did not open, or a
    // connection is open already.
    bool connectTo(const QString &port);
    // Ends the connection or the wait.
    void disconnectByUser();
    void moduleAnswered();
    // Close once the data queue is empty; with `reconnectAfter`, then wait
    // for the restarting module. A second request can add the reconnect.
    void requestClose(bool reconnectAfter);
    // Close for a firmware update the module restarts for: the restarted
    // module is waited for where the ports are followed (setPortsFollowed).
    void requestCloseForUpdate() { requestClose(m_portsFollowed); }
    // Close once the queue is empty; once closed (by then, or by the user or
    // a loss meanwhile) quitDue() asks the program to end.
    void requestQuitAfterClose();
    bool quitRequested() const { return m_quitAfter; }
    void cancelClose();
    // The data queue is empty (the pump, every time it finds it so).
    void sendQueueDrained();
    // The device went; `cause` is the text shown (default: "The module was
    // removed.").
    void deviceLost(const QString &cause = QString());
    // The device list changed: the module ports present now.
    void portsChanged(const QStringList &modulePorts);
    // A serial port's pending error, judged as errorOccurred would be.
    void checkDeviceError();
    // Time passed: looks for a restarting module when a look is due, gives
    // up the wait when its time is over.
    void check();
    // Milliseconds until check() has something to do; -1 when nothing waits.
    int nextCheckInMs() const;

signals:
    void reported(const zvoConnectionController::Report &report);
    void stateChanged(zvoConnectionController::State state);
    // The device was opened (before the state that says so is reported).
    void deviceOpened(QIODevice *device);
    // The device is about to close: the owner ends the link's connection.
    void aboutToClose();
    // The connection asked to end before quitting has ended (after
    // aboutToClose()): the program may end now.
    void quitDue();
    // The module ports a look during a wait found.
    void modulePortsSeen(const QStringList &ports);

private:
    bool openDevice(const QString &port);
    void closeDevice();
    void onPortError(int error);
    void beginWait(Reason reason);
    void stopWait();
    void look(qint64 at);
    void report(State to, Reason reason, const QString &port = QString(), const QString &detail = QString(),
                int seconds = 0);
    void scheduleCheck();
    static QString removedText();

    State m_state = Closed;
    State m_closeFrom = Connected;
    bool m_reconnectAfter = false;
    bool m_reconnecting = false;
    bool m_quitAfter = false;
    bool m_portsFollowed = false;
    QPointer<QIODevice> m_device;
    QSerialPort *m_ownPort = nullptr;
    QString m_port;
    QString m_openFailure;   // why the last open by the user failed
    OpenProblem m_openProblem = OpenProblemUnknown;
    QStringList m_knownPorts;
    QStringList m_others;
    qint64 m_waitStart = 0;
    qint64 m_lastLook = 0;
    bool m_lookDone = false;
    int m_timeoutMs = kReconnectTimeoutMs;
    Clock m_clock;
    qint64 m_clockBase = 0;
    DeviceFactory m_factory;
    PortLister m_lister;
    Hold m_hold;
    IdentityOf m_identityOf;
    zvoDeviceIdentity m_identity;
    zvoTimer *m_timer = nullptr;
    bool m_timerOnClock = false;   // m_timer runs on the clock of useClock()
};

Q_DECLARE_METATYPE(zvoConnectionController::Report)

#endif

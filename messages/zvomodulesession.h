// One module session without widgets: the connection (zvoConnectionController),
// the link (zvoLinkSession), the pump that keeps both going, the start-up
// exchange, what the module reported, its profiles with the ledger of writes
// in flight (zvoModuleProfiles) and the backup of those profiles before a
// message overwrites them (zvoProfileBackups).
//
// Everything runs on the event loop, without waiting inside a call, so that
// several sessions work side by side in one thread. A step is written as a
// continuation: start() calls `ready` once the module has answered the
// start-up exchange; write() calls `done` with the module's confirmation;
// restartAfter() sends a store after which the module restarts and calls
// `back` once it has answered the start-up exchange again; sendAndClose()
// calls `closed` once the message has gone and the port is closed.
//
// Whatever goes wrong ends the session with a typed value (failed(): what
// went wrong and the facts to say it with); the session words nothing
// itself, the front end makes its text from the value. Every wait for the
// module is limited by the time-out given, measured on the injectable clock
// (setClock), on which the pump runs too.
//
// The window's session (the constructor without a port) is driven by the
// message layer on top of it (zvoRemoteMessage): the layer dispatches what
// the link receives (and hands each read answer on to the session's
// start-up exchange), shows the exchange's end with its boxes and asks the
// connection to close; the session keeps the connection and the link, and
// runs the pump (startPump(): a pass while the link has work, one right
// after a message was queued) and the system-state poll (startPoll()).
// Both sessions pump with the same pass (pumpPass()).
#ifndef ZVO_MODULESESSION_H
#define ZVO_MODULESESSION_H

#include "profilecapabilities.h"
#include "zvoconnectioncontroller.h"
#include "zvodeviceidentity.h"
#include "zvolinksession.h"
#include "zvoobjectcodec.h"
#include "zvoprofilebackups.h"
#include "zvoprofiledocument.h"

#include "serial_object.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>

class zvoClock;
class zvoTimer;

// Why a module session ended before its command was done.
struct zvoSessionFailure {
    enum Kind {
        None = 0,
        OpenFailed,        // the port did not open (openFailure, attachedPorts)
        NoPermission,      // the port belongs to a group the user is not in (accessPath, accessGroup)
        ConnectionLost,    // the port went or failed (connectionText: the controller's report)
        NotQueued,         // the message for `object` did not fit the queue
        TimedOut,          // no answer within the time-out (timeoutMs, waitingFor)
        GivenUp,           // the link gave up the message for `object`
        Incompatible,      // module software or application too old (see the fields below)
        Refused,           // the module refused a store that restarts it (result)
    };
    // What the session waited for when it timed out.
    enum Wait {
        WaitNone = 0,
        WaitPortOpen,
        WaitIdentity,
        WaitConfirmation,
        WaitRestart,
        WaitTaken,
    };
    enum Version { VersionOk = 0, ModuleTooOld, ApplicationTooOld };

    Kind kind = None;
    QString port;
    QString openFailure;          // OpenFailed: the system's reason, may be empty
    zvoConnectionController::OpenProblem openProblem = zvoConnectionController::OpenProblemUnknown;
    QStringList attachedPorts;    // OpenFailed: the module ports attached instead
    QString accessPath;           // NoPermission
    QString accessGroup;
    QString connectionText;       // ConnectionLost
    quint16 object = 0;           // NotQueued, GivenUp
    int timeoutMs = 0;            // TimedOut
    Wait waitingFor = WaitNone;
    // TimedOut, GivenUp: not one byte came from the port since it opened
    // (nothing that speaks the protocol is there, or it is switched off).
    bool portSilent = false;
    Version version = VersionOk;  // Incompatible
    zvoSoftwareVersion moduleVersion;
    zvoRequiredAppVersion requiredApp;
    zvoTransferResult result;     // Refused

    bool failed() const { return kind != None; }
};
Q_DECLARE_METATYPE(zvoSessionFailure)

class zvoModuleSession : public QObject
{
    Q_OBJECT

public:
    zvoModuleSession(const QString &port, int timeoutMs, QObject *parent = nullptr);
    // The window's session: nothing of the steps below runs; the layer on
    // top reads the link's messages and the connection's reports.
    explicit zvoModuleSession(QObject *parent);
    ~zvoModuleSession() override;

    // --- the window's session: the pump and the poll ---
    // The pump: a pass (pumpPass) every kPumpMs while the link has work
    // (frames to send or repeat, answers owed, a close requested, a message
    // being dispatched, `keepPumping`), and one right after a message was
    // queued. Started once; idle, its timer stands still.
    void startPump(std::function<bool()> keepPumping);
    // Starts or stops the pump's timer as the link's work needs it.
    void schedulePump();
    // One pass, for both front ends: device errors, bytes that raised no
    // readyRead (a modal box of a handler was open), the next frames, the
    // connection told when the queue is empty, the steps of the command
    // line's session (a restart asked again, a close once the message has
    // gone, a port back after a restart, a wait run out); then pumped().
    // The command line's session pumps from start() until it is closed.
    void pumpPass();
    // Takes what the device has: through the link (answers dispatched), the
    // acknowledgement and the next frame at once, then chunkReceived().
    // False when the device is closed or had nothing.
    bool receiveAvailable();
    // Writes every queued acknowledgement and the next data frame.
    void transmitPending() { m_session.transmit(); }
    // The system-state poll every `intervalMs`, unless `paused` (the stream
    // log records) or the device is closed.
    void startPoll(int intervalMs, std::function<bool()> paused);
    // One poll: a read of the system status, unacknowledged.
    void pollSystemState();
    static const int kPumpMs = 10;

    void setDeviceFactory(zvoConnectionController::DeviceFactory factory);
    // The ports where a module may be; default: only the session's own port.
    void setPortLister(zvoConnectionController::PortLister lister);
    // Serial number and place of a port as the device list has them: a
    // module that restarts is looked for by them, not by its port's name.
    void setIdentityOf(zvoConnectionController::IdentityOf identityOf)
    {
        m_connection.setIdentityOf(std::move(identityOf));
    }
    void setBackupRoot(const QString &root);
    // The clock of the waits, the link's time-outs, the connection and the
    // pump (the wall clock when null); tests step a zvoSteppedClock. It must
    // outlive the session.
    void setClock(zvoClock *clock);
    zvoClock *clock() const { return m_clock; }
    // How long the link repeats a message the module does not acknowledge
    // before it gives the message up (the link's own time when 0). The
    // command line gives the user's time-out, so that a port where nothing
    // answers is given up after the time the user chose.
    void setGiveUpMs(int ms) { m_session.setGiveUpMs(ms > 0 ? uint32_t(ms) : 0u); }
    qint64 now() const;
    // An incompatible module still calls `ready`: the start-up exchange ends
    // at the failed check, incompatibility() says why.
    void setTolerateIncompatible(bool on) { m_tolerateIncompatible = on; }

    QString port() const { return m_port; }
    // Serial number and place of the module's port (from the device list),
    // with the article once the module answered.
    void setDeviceIdentity(const zvoDeviceIdentity &identity) { m_portIdentity = identity; }
    zvoDeviceIdentity identity() const
    {
        zvoDeviceIdentity id = m_portIdentity;
        id.article = m_article;
        return id;
    }

    // Opens the port and runs the start-up exchange.
    void start(std::function<void()> ready);
    // The start-up exchange, one for both front ends. beginStartUp() queues
    // its opening requests (queueOpeningRequests: the link's state of the
    // last connection void, the article number read with the link reset, so
    // that the module's side starts anew as well, then the software
    // version) and forgets what an earlier exchange awaited; the caller
    // transmits. takeStartUpAnswer() goes on with each read answer: the
    // software version is checked (too old: the exchange ends), then the
    // application version the module requires (this tool too old: it
    // ends), then the object list is asked for and every value it names
    // that is read at start-up. The module counts as ready once each of
    // those answers came. Either end is reported by startUpEnded(); the
    // command line's session then goes on with its step (start()'s
    // `ready`, or ends with the incompatibility), the window's view follows
    // the signal. Before an exchange was begun every answer counts; during
    // one only those it waits for.
    void beginStartUp();
    void takeStartUpAnswer(quint16 object, const QByteArray &data);
    void queueOpeningRequests();
    // Sends `message` (the profiles backed up before, when it overwrites
    // what the module holds) and waits for the module's confirmation of its
    // object.
    void write(const zvoObjectMessage &message, std::function<void(const zvoTransferResult &)> done);
    // Whether a confirmation means the write took: a store must be stored,
    // anything else applied or stored.
    static bool writeTaken(int command, const zvoTransferResult &result)
    {
        return command == SERIAL_CMD_STORE ? result.stored() : (result.applied() || result.stored());
    }
    // Sends a store after which the module restarts without a confirmation
    // (the car selection), waits until it is back and has answered the
    // start-up exchange again. A refusal ends the session (Refused).
    void restartAfter(const zvoObjectMessage &message, std::function<void()> back);
    // Sends `message` (update mode: the module leaves as its update drive)
    // and closes the port once it has gone; then calls `closed`. The
    // module's absence is no failure from then on.
    void sendAndClose(const zvoObjectMessage &message, std::function<void()> closed);
    // Opens `port` (the module back after an installation) and runs the
    // start-up exchange again.
    void reopen(const QString &port, std::function<void()> ready);
    // Backs the profiles read in this session up now (as before an
    // overwrite) into the module's own folder (identity()); false with the
    // reason in `error`. One session makes at most one backup, however many
    // writes it sends and however often the module restarts: the profiles
    // as they were before its first change. A later call writes nothing.
    bool backUp(const QString &reason, zvoBackupEntry *entry, QString *error);
    // The car list the names of the car and ESM recorded with a backup come from.
    void setCarList(const QJsonObject &list) { m_carList = list; }
    // A backup being restored: pruning after this module's backup keeps it.
    void spareBackup(const QString &folder) { m_backups.setSpared({ folder }); }

    // Ends the session: the pump stops, the connection closes. Nothing is
    // reported after it.
    void close();
    bool isClosed() const { return m_closed; }

    // What the module reported.
    QString article() const { return m_article; }
    const zvoSoftwareVersion &version() const { return m_version; }
    const zvoRequiredAppVersion &requiredApp() const { return m_required; }
    // Why the module is not compatible (None when it is): kind Incompatible.
    const zvoSessionFailure &incompatibility() const { return m_incompatible; }
    bool isCompatible() const { return !m_incompatible.failed(); }
    const QVector<quint16> &objects() const { return m_objects; }
    bool offers(quint16 object) const { return m_objects.contains(object); }
    // The data of the last read answer of `object`; null if none came.
    QByteArray value(quint16 object) const { return m_values.value(object); }
    bool hasValue(quint16 object) const { return m_values.contains(object); }
    const ProfileCapabilities &capabilities() const { return m_caps; }
    bool hasCapabilities() const { return m_haveCaps; }
    zvoModuleProfiles *profiles() const { return m_profiles; }
    zvoLinkSession *session() { return &m_session; }
    zvoConnectionController *connection() { return &m_connection; }

    // What the session is doing: waiting for the outcome of a message that
    // changes the module (a write, a store that restarts it, the update
    // mode request); whether such a message went out at all; what it waits
    // for (WaitNone when no wait is armed).
    bool awaitsChangeOutcome() const { return m_phase == Writing || m_phase == AwaitingRestart || m_phase == Closing; }
    bool changesSent() const { return m_changesSent; }
    zvoSessionFailure::Wait waitingFor() const { return m_deadline < 0 ? zvoSessionFailure::WaitNone : m_waitingFor; }
    zvoSessionFailure::Wait lastWait() const { return m_waitingFor; }

signals:
    // The window's session: a pump pass ended (the busy cursor follows);
    // a chunk went through the link (the held repaints may go).
    void pumped();
    void chunkReceived();
    // The start-up exchange ended: the module is ready (`incompatibility`
    // of kind None) or failed a check (kind Incompatible, why in version).
    void startUpEnded(const zvoSessionFailure &incompatibility);
    // The session ended before its step was done; it is closed already.
    void failed(const zvoSessionFailure &failure);
    // A backup was written before an overwrite.
    void backupWritten(const QString &folder);
    // The backup before an overwrite could not be written (the message goes
    // out all the same): `error` says why.
    void backupFailed(const QString &error);

protected:
    // Ends the session with `failure` (closed first, then failed()).
    void fail(const zvoSessionFailure &failure);

private:
    enum Phase { Idle, Starting, Ready, Writing, AwaitingRestart, Closing, Detached, Done };

    bool send(const zvoObjectMessage &message);
    void failNotQueued(quint16 object);
    void startExchange();
    void readObject(quint16 object);
    void onDeviceOpened(QIODevice *device);
    void onReport(const zvoConnectionController::Report &report);
    void onMessage(int objectId, uint8_t *message);
    void onMessageFailed(int objectId, int command);
    void advanceSteps();
    void arm(zvoSessionFailure::Wait waitingFor);
    QString portBack() const;
    void exchangeComplete();

    QString m_port;
    int m_timeoutMs;
    Phase m_phase = Idle;
    bool m_closed = false;
    bool m_tolerateIncompatible = false;

    zvoConnectionController m_connection;
    zvoLinkSession m_session;
    zvoModuleProfiles *m_profiles = nullptr;
    zvoProfileBackups m_backups;
    bool m_backedUp = false;
    QJsonObject m_carList;
    QPointer<QIODevice> m_device;
    zvoClock *m_clock = nullptr;
    zvoTimer *m_pump = nullptr;
    bool m_layered = false;          // the window's session
    zvoTimer *m_kick = nullptr;      // the pass right after a message was queued
    zvoTimer *m_poll = nullptr;      // the system-state poll
    std::function<bool()> m_keepPumping;
    std::function<bool()> m_pollPaused;
    qint64 m_deadline = -1;
    zvoSessionFailure::Wait m_waitingFor = zvoSessionFailure::WaitNone;
    zvoConnectionController::PortLister m_lister;

    QString m_article;
    zvoDeviceIdentity m_portIdentity;
    zvoSoftwareVersion m_version;
    zvoRequiredAppVersion m_required;
    zvoSessionFailure m_incompatible;
    QVector<quint16> m_objects;
    QHash<int, QByteArray> m_values;
    QSet<int> m_outstanding;
    ProfileCapabilities m_caps;
    bool m_haveCaps = false;

    std::function<void()> m_ready;
    quint16 m_writeObject = 0;
    std::function<void(const zvoTransferResult &)> m_written;
    quint16 m_restartObject = 0;
    bool m_restartSent = false;
    std::function<void()> m_back;
    std::function<void()> m_closedCallback;
    bool m_changesSent = false;   // a write, a store that restarts or the update-mode request went out
    bool m_heard = false;         // bytes came from the port opened last
};

#endif

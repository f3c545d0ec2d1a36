// One module as the command line program talks to it: the connection
// (zvoConnectionController), the link (zvoLinkSession), the start-up
// exchange as the window runs it, the module's profiles (zvoModuleProfiles)
// and their backups before anything is overwritten.
//
// Everything runs on the event loop, without waiting inside a call, so that
// several modules work side by side in one thread (--all). A command is
// written as continuations: start() calls `ready` once the module has
// answered the start-up exchange; write() calls `done` with the module's
// confirmation; restartAfter() sends a store after which the module
// restarts and calls `back` once it has answered the start-up exchange
// again. Whatever goes wrong ends the module's run with an exit code and a
// message (fail()); finished() is emitted once, at the end.
//
// Every wait for the module is limited by the time-out given (--timeout),
// measured on an injectable clock (setClock).
#ifndef ZVO_CLIMODULE_H
#define ZVO_CLIMODULE_H

#include "profilecapabilities.h"
#include "zvoconnectioncontroller.h"
#include "zvodeviceidentity.h"
#include "zvolinksession.h"
#include "zvoobjectcodec.h"
#include "zvoprofilebackups.h"
#include "zvoprofiledocument.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>

// Exit codes of the command line program.
enum zvoCliExit {
    zvoCliOk = 0,
    zvoCliRefused = 1,        // the module refused or answered an error
    zvoCliUsage = 2,          // bad command line or unusable input
    zvoCliNoModule = 3,       // no module, or the port did not open
    zvoCliLinkFailed = 4,     // the link failed, or the module did not answer in time
    zvoCliIncompatible = 5,   // module software or application too old
    zvoCliInterrupted = 6,    // ended by Ctrl+C or a termination request
};

class zvoCliModule : public QObject
{
    Q_OBJECT

public:
    zvoCliModule(const QString &port, int timeoutMs, QObject *parent = nullptr);
    ~zvoCliModule() override;

    void setDeviceFactory(zvoConnectionController::DeviceFactory factory);
    void setPortLister(zvoConnectionController::PortLister lister);
    // Serial number and place of a port as the device list has them: a
    // module that restarts is looked for by them, not by its port's name.
    void setIdentityOf(zvoConnectionController::IdentityOf identityOf)
    {
        m_connection.setIdentityOf(std::move(identityOf));
    }
    void setBackupRoot(const QString &root);
    // Milliseconds of a monotonic clock for the waits (and the link's
    // time-outs); tests step it. Default: a QElapsedTimer.
    void setClock(std::function<qint64()> clock);
    qint64 now() const;
    // An incompatible module still calls `ready` (for info and update): the
    // start-up exchange ends at the failed check, incompatible() says why.
    void setTolerateIncompatible(bool on) { m_tolerateIncompatible = on; }

    QString port() const { return m_port; }
    // Serial number and place of the module's port (set by the caller from
    // the device list), and with the article once the module answered.
    void setDeviceIdentity(const zvoDeviceIdentity &identity) { m_portIdentity = identity; }
    zvoDeviceIdentity identity() const
    {
        zvoDeviceIdentity id = m_portIdentity;
        id.article = m_article;
        return id;
    }

    // Opens the port and runs the start-up exchange.
    void start(std::function<void()> ready);
    // Sends `message` (backed up before, as the window does) and waits for
    // the module's confirmation of its object.
    void write(const zvoObjectMessage &message, std::function<void(const zvoTransferResult &)> done);
    // Sends a store after which the module restarts without a confirmation
    // (the car selection), waits until it is back and has answered the
    // start-up exchange again. A refusal ends the run (code 1).
    void restartAfter(const zvoObjectMessage &message, std::function<void()> back);
    // Sends `message` (update mode: the module leaves as its update drive)
    // and closes the port once it has gone; then calls `closed`. The
    // module's absence is no failure from then on.
    void sendAndClose(const zvoObjectMessage &message, std::function<void()> closed);
    // Opens `port` (the module back after an installation) and runs the
    // start-up exchange again.
    void reopen(const QString &port, std::function<void()> ready);
    // Backs the profiles read in this connection up now (as before an
    // overwrite) into the module's own folder (identity()); false with the
    // reason in `error`. One command makes at most one backup, however many
    // writes it sends and however often the module restarts: the profiles
    // as they were before the command. A later call writes nothing.
    bool backUp(const QString &reason, zvoBackupEntry *entry, QString *error);
    // The car list the names of the car and ESM recorded with a backup come from.
    void setCarList(const QJsonObject &list) { m_carList = list; }
    // A backup being restored: pruning after this module's backup keeps it.
    void spareBackup(const QString &folder) { m_backups.setSpared({ folder }); }

    // Ends the run: closes the connection and emits finished().
    void fail(int code, const QString &text);
    // One more line of the errors reported (after fail(): what to do next).
    void addError(const QString &text) { m_errors << text; }
    void succeed();
    bool isFinished() const { return m_finished; }

    // Ctrl+C or a termination request (`count`: how many so far). The
    // command's handler decides (setInterruptHandler: an update must not
    // leave its module in update mode unsaid); without one the run ends with
    // zvoCliInterrupted, saying what it was waiting for, what was done and
    // whether anything was changed on the module.
    void interrupt(int count);
    void setInterruptHandler(std::function<void(int count)> handler) { m_interruptHandler = std::move(handler); }
    // The text of that default end.
    QString interruptedText() const;

    // What the module reported.
    QString article() const { return m_article; }
    const zvoSoftwareVersion &version() const { return m_version; }
    const zvoRequiredAppVersion &requiredApp() const { return m_required; }
    // Empty when compatible; else why not (exit code 5).
    QString incompatible() const { return m_incompatible; }
    const QVector<quint16> &objects() const { return m_objects; }
    bool offers(quint16 object) const { return m_objects.contains(object); }
    // The data of the last read answer of `object`; null if none came.
    QByteArray value(quint16 object) const { return m_values.value(object); }
    bool hasValue(quint16 object) const { return m_values.contains(object); }
    const ProfileCapabilities &capabilities() const { return m_caps; }
    bool hasCapabilities() const { return m_haveCaps; }
    zvoModuleProfiles *profiles() const { return m_profiles; }
    zvoLinkSession *session() { return &m_session; }
    int exitCode() const { return m_exitCode; }
    QStringList errors() const { return m_errors; }

    // Filled by the command: the lines printed for this module, its summary
    // (one line with --all) and the fields of its JSON object.
    QStringList lines;
    QString summary;
    QJsonObject json;

    // Text of a write's confirmation ("stored", "refused: value out of range").
    static QString resultText(const zvoTransferResult &result);

signals:
    void finished();
    // A backup was written before an overwrite.
    void backupWritten(const QString &folder);

private:
    enum Phase { Idle, Starting, Ready, Writing, AwaitingRestart, Closing, Detached, Done };

    bool send(const zvoObjectMessage &message);
    void startExchange();
    void readObject(quint16 object);
    void onDeviceOpened(QIODevice *device);
    void onReport(const zvoConnectionController::Report &report);
    QString openFailureText(const zvoConnectionController::Report &report) const;
    void onData();
    void onMessage(int objectId, uint8_t *message);
    void onMessageFailed(int objectId, int command);
    void tick();
    void arm(const QString &waitingFor);
    QString portBack() const;
    void exchangeComplete();

    QString m_port;
    int m_timeoutMs;
    Phase m_phase = Idle;
    bool m_finished = false;
    bool m_tolerateIncompatible = false;
    int m_exitCode = zvoCliOk;
    QStringList m_errors;

    zvoConnectionController m_connection;
    zvoLinkSession m_session;
    zvoModuleProfiles *m_profiles = nullptr;
    zvoProfileBackups m_backups;
    bool m_backedUp = false;
    QJsonObject m_carList;
    QPointer<QIODevice> m_device;
    QTimer m_pump;
    QElapsedTimer m_clock;
    std::function<qint64()> m_now;
    qint64 m_deadline = -1;
    QString m_waitingFor;
    zvoConnectionController::PortLister m_lister;

    QString m_article;
    zvoDeviceIdentity m_portIdentity;
    zvoSoftwareVersion m_version;
    zvoRequiredAppVersion m_required;
    QString m_incompatible;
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
    std::function<void()> m_closed;
    std::function<void(int)> m_interruptHandler;
    bool m_changesSent = false;   // a write, a store that restarts or the update-mode request went out
};

#endif

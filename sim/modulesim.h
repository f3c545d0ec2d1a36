// The emulated module as a whole: its appearances (serial port, update
// drive, unplugged), the object requests, restarts and the text console.
//
// Two ways to appear as a serial port:
//  - start(): a pseudo-terminal, announced with a port file in the
//    simulated-device directory and a "port" line on stdout (the program);
//  - startOnLine(): one end of an in-memory line (zvoMemoryLine), in the
//    process of whoever holds the other end (tests). No port file, nothing
//    on stdout. Leaving the serial appearance (unplug, update mode, shutdown)
//    unplugs that line for good; when the module comes back as a serial
//    port it emits waitingForLine() and appears on the next line handed to
//    startOnLine(). A line unplugged by the other side is a module pulled
//    from its socket: it waits for a new line the same way.
// Soft restarts (car selection, factory defaults, console "reboot") keep
// the port or line in both cases. The update drive is always announced in
// the simulated-device directory. Port and drive announce the same serial
// number and place (identity()).
#ifndef ZVO_SIM_MODULESIM_H
#define ZVO_SIM_MODULESIM_H

#include "modulestate.h"
#include "simconfig.h"
#include "simlink.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

class zvoMemoryLine;
class zvoPty;

namespace zvoSim {

class ModuleSim : public QObject
{
    Q_OBJECT
public:
    explicit ModuleSim(const SimConfig &config, QObject *parent = nullptr);
    ~ModuleSim() override;

    // Where the module's delays (latency, unplugged time, restarts, flash
    // writes, late ACKs, the firmware poll) and its link's time-outs take
    // their time from; the wall clock when null. Set it before start().
    void setClock(zvoClock *clock);
    zvoClock *clock() const { return m_clock; }

    // Appears as the serial port on a pseudo-terminal (or, with
    // --update-mode, as the drive).
    bool start(QString *error);
    // In-process: appears as the serial port on `line` (opened here unless
    // it is open already; the module owns neither end). The first call starts
    // the module as start() does (with --update-mode the line waits until the
    // module leaves update mode); later calls hand a new line to a module
    // that left its last one. False, with `error`, when the line cannot be
    // used or the module is on a line already.
    bool startOnLine(zvoMemoryLine *line, QString *error);
    // Leaves every appearance: closes the port or unplugs the line, removes
    // the port file, the volume file and the drive directory. Safe to call
    // more than once.
    void shutdown();

    // On a serial port or line right now.
    bool isSerial() const { return m_mode == Mode::Serial; }
    // The serial number and place announced for the port and the update
    // drive (identityOf() the configuration).
    zvoDeviceIdentity identity() const { return m_identity; }
    LinkStats linkStats() const { return m_link.stats(); }

signals:
    // Something went wrong that the module cannot go on from.
    void fatalError(const QString &message);
    // Every line of the developer log (also on stderr unless config.quiet).
    void logMessage(const QString &line);
    // In-process: the module is back as a serial device and needs a line
    // (startOnLine()).
    void waitingForLine();

private:
    enum class Mode { Off, Serial, Unplugged, UpdateDrive, Rebooting };

    struct Pending {
        qint64 due;
        quint16 object;
        quint8 command;
        QByteArray data;
    };

    bool begin(QString *error);
    bool appearAsSerial(QString *error);
    bool appearOnLine(QString *error);
    void onLineBroken();
    void log(const QString &text);
    void leaveSerial();
    void softRestart();
    void unplug();
    void reappear();
    void enterUpdateMode();
    void leaveSerialForDrive();
    void showDrive();
    bool appearAsDrive(QString *error);
    void leaveDrive();
    void pollFirmware();
    void install(const FirmwareInfo &info);

    void onMessage(quint16 object, quint8 command, const QByteArray &data);
    void runDueMessages();
    void process(quint16 object, quint8 command, const QByteArray &data);
    void onRefused(quint16 object, quint8 command, int code);
    void onTextLine(const QByteArray &line);
    void reply(const QString &text);
    void checkRestartWhenSent();
    void banner();
    // Runs `action` after `ms` unless the module changed its appearance since.
    void later(int ms, void (ModuleSim::*action)());
    void loadState();

    const SimConfig m_config;
    const zvoDeviceIdentity m_identity;
    ModuleState m_state;
    SimLink m_link;
    zvoPty *m_pty = nullptr;
    SimPort *m_ptyPort = nullptr;
    bool m_inProcess = false;
    QPointer<zvoMemoryLine> m_line;   // in-process: the line to appear on
    SimPort *m_linePort = nullptr;    // in-process: the port over m_line while serial
    Mode m_mode = Mode::Off;
    int m_generation = 0;      // counts appearances; stale timers check it
    int m_portSerial = 0;      // numbers the port files of this process
    QString m_portFile;
    QString m_volumeFile;
    QString m_driveDir;

    QList<Pending> m_pending;
    zvoClock *m_clock = zvoClock::real();
    zvoTimer m_latencyTimer;

    bool m_restartWhenSent = false;
    qint64 m_restartDeadline = 0;
    zvoTimer m_restartTimer;

    zvoTimer m_firmwarePoll;
    struct FileStamp {
        qint64 size = -1;
        qint64 modified = 0;
        bool operator==(const FileStamp &o) const { return size == o.size && modified == o.modified; }
        bool operator!=(const FileStamp &o) const { return !(*this == o); }
    };
    FileStamp m_ownFile;    // the file the drive was created with
    FileStamp m_seen;       // last stamp seen by the poll
    FileStamp m_checked;    // last stamp checked (and refused)
};

} // namespace zvoSim

#endif

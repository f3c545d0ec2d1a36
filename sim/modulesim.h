// The emulated module as a whole: its appearances (serial port, update
// drive, unplugged), the object requests, restarts and the text console.
#ifndef ZVO_SIM_MODULESIM_H
#define ZVO_SIM_MODULESIM_H

#include "modulestate.h"
#include "simconfig.h"
#include "simlink.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class zvoPty;

namespace zvoSim {

class ModuleSim : public QObject
{
    Q_OBJECT
public:
    explicit ModuleSim(const SimConfig &config, QObject *parent = nullptr);
    ~ModuleSim() override;

    // Appears as the serial port (or, with --update-mode, as the drive).
    bool start(QString *error);
    // Leaves every appearance: closes the port, removes the port file, the
    // volume file and the drive directory. Safe to call more than once.
    void shutdown();

signals:
    // Something went wrong that the module cannot go on from.
    void fatalError(const QString &message);

private:
    enum class Mode { Off, Serial, Unplugged, UpdateDrive, Rebooting };

    struct Pending {
        qint64 due;
        quint16 object;
        quint8 command;
        QByteArray data;
    };

    bool appearAsSerial(QString *error);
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
    ModuleState m_state;
    SimLink m_link;
    zvoPty *m_pty = nullptr;
    Mode m_mode = Mode::Off;
    int m_generation = 0;      // counts appearances; stale timers check it
    int m_portSerial = 0;      // numbers the port files of this process
    QString m_portFile;
    QString m_volumeFile;
    QString m_driveDir;

    QList<Pending> m_pending;
    QTimer m_latencyTimer;
    QElapsedTimer m_clock;

    bool m_restartWhenSent = false;
    qint64 m_restartDeadline = 0;
    QTimer m_restartTimer;

    QTimer m_firmwarePoll;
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

// The command line program zvotonwerk-cli as a library: the commands, their
// options and output, run in the caller's process (the executable's main()
// and the tests call zvoCli::run).
//
// Ports, volumes and the device behind a port come from the environment, so
// tests run the commands against emulated modules on in-memory lines; the
// program itself uses the system's (and the simulated devices with
// ZVO_SIMULATED_DEVICES=1).
#ifndef ZVO_CLI_H
#define ZVO_CLI_H

#include "zvoclimodule.h"
#include "zvodevices.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>

class onlineupdate;
class zvoClock;
struct zvoConfiguration;

struct zvoCliEnvironment {
    // Serial ports and volumes present; default zvoDevices::serialPorts()
    // and zvoDevices::volumes().
    std::function<QList<zvoDevices::SerialPortEntry>()> ports;
    std::function<QList<zvoDevices::VolumeEntry>()> volumes;
    // The device of a port; default a QSerialPort.
    zvoConnectionController::DeviceFactory deviceFactory;
    // The clock of the waits for the modules, their pumps and their
    // updaters; default the wall clock. Tests step a zvoSteppedClock.
    zvoClock *clock = nullptr;
    // Where backups go; default zvoProfileBackups::defaultRoot().
    QString backupRoot;
    // The updater for `update`; default one made from the configuration as
    // the window makes it. Time limits of the installation, for tests.
    int rebootTimeoutMs = 0;
    int driveSearchLimitMs = 0;
};

class zvoCli : public QObject
{
    Q_OBJECT

public:
    zvoCli(const zvoCliEnvironment &environment, QTextStream &out, QTextStream &err, QObject *parent = nullptr);
    ~zvoCli() override;

    // Runs one command line (without the program's name); returns the exit
    // code (zvoCliExit).
    int run(const QStringList &arguments);

    static QString programName() { return QStringLiteral("zvotonwerk-cli"); }

public slots:
    // Ctrl+C or a termination request (the program connects zvoTermination
    // here; `signalNumber` is not used otherwise). Each module still running
    // ends as its command decides: before anything changed at once, an
    // update once its firmware is written (a second interrupt stops it at
    // once); each says what was done and in which state the module is left
    // (exit code zvoCliInterrupted).
    void interrupt(int signalNumber = 0);

public:
    int interruptCount() const { return m_interrupts; }

private:
    struct Options;
    int usage(const QString &text);
    bool parse(const QStringList &arguments, Options &o, QString *error);
    void loadLanguage(const QString &language);
    QString helpText() const;
    QStringList modulePorts() const;
    // The entry of the port `name` in the environment's list (empty if none).
    zvoDevices::SerialPortEntry portEntry(const QString &name) const;
    // Update drives present (modules in update mode).
    QList<zvoDevices::VolumeEntry> updateDrives() const;
    // How the output names a module: by its identity when it is known,
    // else by its port.
    static QString moduleName(const zvoCliModule *m);
    int list(const Options &o);
    // Runs the command on the modules at `ports` and, for update, on the
    // modules found only as their update drives `drives`.
    int runModules(const Options &o, const QStringList &ports,
                   const QList<zvoDevices::VolumeEntry> &drives = QList<zvoDevices::VolumeEntry>());
    void startCommand(zvoCliModule *m, const Options &o);
    int validate(const Options &o);
    void print(const QList<zvoCliModule *> &modules, const Options &o);

    // Commands on a module that is ready.
    void info(zvoCliModule *m, const Options &o);
    void read(zvoCliModule *m, const Options &o);
    void set(zvoCliModule *m, const Options &o);
    void apply(zvoCliModule *m, const Options &o);
    void backup(zvoCliModule *m);
    // Whether write may store the file's profile on `m`: maps the module
    // offers that the file holds no points for would become their
    // defaults, which needs --yes (then said on standard error).
    bool mayReplaceMapsWithDefaults(zvoCliModule *m, const Options &o);
    void restore(zvoCliModule *m, const Options &o);
    void factoryDefaults(zvoCliModule *m, const Options &o);
    void update(zvoCliModule *m, const Options &o);
    // The update of a module found as its update drive only.
    void updateFromDrive(zvoCliModule *m, const zvoDevices::VolumeEntry &drive);
    // The module's own updater (bound to `target`), its messages and its
    // end; null (the module failed) when none can be made.
    onlineupdate *makeUpdater(zvoCliModule *m, bool online, const zvoDeviceIdentity &target);
    // An interrupt during an update: before the module is asked into update
    // mode (`requested` false) it ends at once, else once the firmware is
    // written, or at once at the second interrupt, saying the module's state.
    // `fromDrive`: the module was in update mode already.
    void handleUpdateInterrupts(zvoCliModule *m, onlineupdate *updater, std::shared_ptr<bool> requested,
                                bool fromDrive);

    zvoCliEnvironment m_env;
    QTextStream &m_out;
    QTextStream &m_err;
    class QTranslator *m_translator = nullptr;
    bool m_multiple = false;
    // Validated input of the command, read before any module is touched.
    struct Input;
    Input *m_input = nullptr;
    // update: the modules found as their update drives only.
    QHash<zvoCliModule *, zvoDevices::VolumeEntry> m_driveTargets;
    // The modules of the command running, for interrupts.
    QList<QPointer<zvoCliModule>> m_running;
    int m_interrupts = 0;
    bool m_saidConfigurationProblem = false;
};

#endif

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
    // Whether standard error is a terminal (progress is shown there only
    // then, or with --progress); default the system's answer.
    std::function<bool()> errorIsTerminal;
};

class zvoCli : public QObject
{
    Q_OBJECT

public:
    zvoCli(const zvoCliEnvironment &environment, QTextStream &out, QTextStream &err, QObject *parent = nullptr);
    ~zvoCli() override;

    // Runs one command line (without the program's name); returns the exit
    // code (zvoCliExit, or zvoCliInterruptedExit).
    int run(const QStringList &arguments);

    static QString programName() { return QStringLiteral("zvotonwerk-cli"); }
    // The version of the JSON output (its "schema" field).
    static const int kJsonSchema = 1;
    // The commands and, for each, the options it takes besides the ones
    // every command takes (globalOptions()).
    static QStringList commands();
    static QStringList optionsOf(const QString &command);
    static QStringList globalOptions();

public slots:
    // Ctrl+C or a termination request (the program connects zvoTermination
    // here). Each module still running ends as its command decides: at once
    // after the message in flight, an update once its firmware is written
    // (a second interrupt stops it at once); each says what was done and in
    // which state the module is left (exit code 128 + `signalNumber`).
    void interrupt(int signalNumber = 2);

public:
    int interruptCount() const { return m_interrupts; }
    // The time for the whole command is over (--deadline): every module
    // still running ends as at an interrupt, with exit code 4.
    void deadlinePassed();

private:
    struct Options;
    // Ends the command before any module is touched: the error on standard
    // error (with a hint to --help where the command line is at fault), or
    // as the JSON envelope with --json.
    int usage(const QString &code, const QString &text);
    int fileProblem(const QString &code, const QString &text);
    int failEarly(int exitCode, const QString &code, const QString &text, bool hint);
    bool parse(const QStringList &arguments, Options &o, QString *code, QString *error);
    void loadLanguage(const QString &language);
    QString helpText() const;
    static QString commandHelp(const QString &command);
    // The JSON envelope of a run without a module.
    QJsonObject envelope(int exitCode, const QList<zvoCliMessage> &errors) const;
    // Progress of waits over a second on standard error.
    void showProgress();
    void note(const QString &text);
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
    // With `envelopes`, the modules' JSON objects go there instead of being
    // printed.
    int runModules(const Options &o, const QStringList &ports,
                   const QList<zvoDevices::VolumeEntry> &drives = QList<zvoDevices::VolumeEntry>(),
                   QList<QJsonObject> *envelopes = nullptr);
    void startCommand(zvoCliModule *m, const Options &o);
    int validate(const Options &o);
    void print(const QList<zvoCliModule *> &modules, const Options &o);
    QJsonObject moduleEnvelope(const zvoCliModule *m, const Options &o) const;

    // Commands on a module that is ready.
    void info(zvoCliModule *m, const Options &o);
    void read(zvoCliModule *m, const Options &o);
    // read: the folder as a whole, replacing `folder` only once everything
    // is written into a new folder beside it.
    bool writeFolder(zvoCliModule *m, const QString &folder, QVector<int> *written);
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
    // The command line as far as known, for the JSON of early ends.
    QString m_command;
    bool m_json = false;
    bool m_quiet = false;
    bool m_progress = false;
    // The waits shown as progress: the module's wait and since when.
    struct Wait {
        int kind = 0;
        qint64 since = 0;
        qint64 shown = 0;
    };
    QHash<const zvoCliModule *, Wait> m_waits;
};

#endif

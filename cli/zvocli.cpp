#include "zvocli.h"

#include "applicationsettings.h"
#include "listofcarsdataset.h"
#include "onlineupdate.h"
#include "zvo_protocol.h"
#include "zvo_version.h"
#include "zvoclock.h"
#include "zvoconfiguration.h"
#include "zvomodulecheck.h"
#include "zvoprofilefit.h"
#include "zvoprofilefile.h"
#include "zvoregularfile.h"
#include "zvoupdatecoordinator.h"

#include "serial_object.h"
#include "serial_queue.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

QString tx(const char *text)
{
    return QCoreApplication::translate("zvoCli", text);
}

const int kDefaultTimeoutMs = 10000;
const int kSettingsFormat = 1;
const int kMaxSettingsFileSize = 64 * 1024;

QString settingsFileName() { return QStringLiteral("settings.json"); }

// "-1" and the like: a value (refused by its own range), not an option.
bool isNegativeNumber(const QString &arg)
{
    bool ok = false;
    arg.toDouble(&ok);
    return ok;
}

// A whole number within [min, max] held in a JSON value.
bool wholeNumberIn(const QJsonValue &v, double min, double max)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    return std::isfinite(d) && std::floor(d) == d && d >= min && d <= max;
}

// Why the settings of a folder read wrote cannot be applied; empty when
// every field present has its type and range (what the module knows is
// checked against the module itself).
QString settingsProblem(const QJsonObject &s)
{
    const auto field = [](const char *name) { return QString::fromLatin1(name); };
    if (s.contains(field("car")) && !wholeNumberIn(s.value(field("car")), 0, 65535))
        return tx("\"%1\" is not a number from %2 to %3.").arg(field("car")).arg(0).arg(65535);
    if (s.contains(field("esm")) && !wholeNumberIn(s.value(field("esm")), 0, 254))
        return tx("\"%1\" is not a number from %2 to %3.").arg(field("esm")).arg(0).arg(254);
    if (s.contains(field("selector"))) {
        const QJsonValue rows = s.value(field("selector"));
        if (!rows.isArray() || rows.toArray().size() > 255)
            return tx("\"%1\" is not a list of numbers from %2 to %3.").arg(field("selector")).arg(0).arg(255);
        for (const QJsonValue &v : rows.toArray())
            if (!wholeNumberIn(v, 0, 255))
                return tx("\"%1\" is not a list of numbers from %2 to %3.").arg(field("selector")).arg(0).arg(255);
    }
    for (const char *name : { "cruiseLever", "ignoreDriveSelect" })
        if (s.contains(field(name)) && !s.value(field(name)).isBool())
            return tx("\"%1\" is neither true nor false.").arg(field(name));
    return QString();
}
QString profileFileName(int number) { return QStringLiteral("profile-%1.zvp").arg(number); }

QString versionText(int major, int minor) { return QString::asprintf("%d.%02d", major, minor); }

QString dateText(int year, int month, int day)
{
    return QString::asprintf("%04d-%02d-%02d", year + 2000, month, day);
}

// "on"/"off" (also 1/0, true/false, yes/no, ein/aus).
bool parseSwitch(const QString &text, bool *on)
{
    const QString t = text.toLower();
    if (t == QLatin1String("on") || t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes")
        || t == QLatin1String("ein")) {
        *on = true;
        return true;
    }
    if (t == QLatin1String("off") || t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no")
        || t == QLatin1String("aus")) {
        *on = false;
        return true;
    }
    return false;
}

bool parseNumber(const QString &text, int low, int high, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 0);
    if (!ok || v < low || v > high)
        return false;
    *value = v;
    return true;
}

QJsonArray intArray(const QVector<int> &values)
{
    QJsonArray a;
    for (int v : values)
        a.append(v);
    return a;
}

QString joinNumbers(const QVector<int> &values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

// The car list the names come from: the built-in one.
const QJsonObject &carList()
{
    static const QJsonObject list = zvoUpdateCoordinator::startCarList(QString());
    return list;
}

// Steps run one after the other; each calls `next` when it is done (or ends
// the module's run instead).
using Step = std::function<void(std::function<void()> next)>;
void runSteps(zvoCliModule *m, std::shared_ptr<QList<Step>> steps, std::function<void()> done)
{
    if (m->isFinished())
        return;
    if (steps->isEmpty()) {
        done();
        return;
    }
    const Step step = steps->takeFirst();
    QPointer<zvoCliModule> guard(m);
    step([guard, steps, done] {
        if (guard)
            runSteps(guard, steps, done);
    });
}

QString mapName(int type)
{
    switch (type) {
    case zvoMapVolume: return tx("volume");
    case zvoMapRpmTranslation: return tx("rpm translation");
    case zvoMapIrregularRun: return tx("irregular run");
    case zvoMapSpeedVolume: return tx("speed-dependent volume");
    case zvoMapEngineRoar: return tx("engine roar");
    case zvoMapLoadFluctuation: return tx("load fluctuation");
    case zvoMapThrottleVolume: return tx("throttle-dependent volume");
    default: return QString::number(type);
    }
}

// The module's profile `number` as the window's Save would send it after
// importing `fileChain`: normalised for the module's capabilities, refused
// before anything is sent when the module cannot take it.
void sendProfile(zvoCliModule *m, int number, const QByteArray &fileChain, quint8 command, std::function<void()> next)
{
    const quint16 object = zvoProfileObject(number);
    if (!m->offers(object)) {
        m->fail(zvoCliRefused, tx("Profile %1: the module has no such profile.").arg(number));
        return;
    }
    if (!m->hasCapabilities()) {
        m->fail(zvoCliRefused, tx("Profile %1: the module did not say which maps it offers.").arg(number));
        return;
    }
    // The one check the window's Send makes too, on the file as the module
    // reads it: the same refusals, named with the same texts.
    const QList<zvoFitProblem> problems = zvoProfileChainFit(fileChain, m->capabilities());
    if (!problems.isEmpty()) {
        m->fail(zvoCliRefused,
                tx("Profile %1 was not sent. %2").arg(number).arg(zvoFitProblemLines(problems, QStringLiteral(" "))));
        return;
    }
    QByteArray chain;
    zvoBuildProfileChain(zvoScopeProfile(zvoParseProfileChain(fileChain), m->capabilities()), chain);
    if (serial_frames_needed(uint16_t(qMin(chain.size(), 0xFFFF))) > serial_queue_free(m->session()->transmitPair(), 0)) {
        m->fail(zvoCliRefused, tx("Profile %1 was not sent: %2.")
                                   .arg(number)
                                   .arg(tx("the profile has too many points to be sent to the module")));
        return;
    }
    QPointer<zvoCliModule> guard(m);
    m->write(zvoEncodeProfileWrite(number - 1, command, chain), [guard, number, command, next](const zvoTransferResult &r) {
        if (!guard)
            return;
        if (!zvoModuleSession::writeTaken(command, r)) {
            guard->fail(zvoCliRefused, tx("Profile %1: %2").arg(number).arg(zvoCliModule::resultText(r)));
            return;
        }
        guard->lines << tx("Profile %1: %2").arg(number).arg(zvoCliModule::resultText(r));
        next();
    });
}

// A write of a setting whose confirmation must be "stored" (or "applied"
// when `appliedIsEnough`).
void sendSetting(zvoCliModule *m, const zvoObjectMessage &message, const QString &what, bool appliedIsEnough,
                 std::function<void()> next)
{
    QPointer<zvoCliModule> guard(m);
    m->write(message, [guard, what, appliedIsEnough, next](const zvoTransferResult &r) {
        if (!guard)
            return;
        if (!(r.stored() || (appliedIsEnough && r.applied()))) {
            guard->fail(zvoCliRefused, tx("%1: %2").arg(what, zvoCliModule::resultText(r)));
            return;
        }
        guard->lines << tx("%1: %2").arg(what, zvoCliModule::resultText(r));
        next();
    });
}

QVector<int> supportedCars(zvoCliModule *m)
{
    QVector<int> cars;
    for (const quint16 id : zvoDecodeSupportedCars(m->value(ZVO_OBJ_CARS)).carIds)
        cars << id;
    return cars;
}

QVector<int> esmTypes(zvoCliModule *m)
{
    QVector<int> types;
    for (const quint8 id : zvoDecodeEsmTypes(m->value(ZVO_OBJ_ESM)).types)
        types << id;
    return types;
}

QVector<int> selectorRows(zvoCliModule *m)
{
    QVector<int> rows;
    for (const quint8 v : zvoDecodeDriveSelectTable(m->value(ZVO_OBJ_DRIVE_SELECT)).rows)
        rows << v;
    return rows;
}

int statusCar(zvoCliModule *m) { return zvoDecodeStatus(m->value(ZVO_OBJ_SYSTEM_STATUS)).carId; }

// Why the module would not take the table `rows`; empty when it would.
QString selectorProblem(zvoCliModule *m, const QVector<int> &rows)
{
    const QVector<int> current = selectorRows(m);
    if (rows.size() != current.size())
        return tx("the module's table has %1 rows, %2 values were given").arg(current.size()).arg(rows.size());
    QVector<int> modes;
    for (const QJsonValue &v : selectorModes(carList(), statusCar(m)))
        modes << v.toObject().value(QStringLiteral("ID")).toInt();
    QVector<int> seen;
    for (int row = 0; row < rows.size(); ++row) {
        const int mode = rows.at(row);
        if (!modes.isEmpty() && !modes.contains(mode))
            return tx("mode %1 (row %2) is not one of the car's modes %3").arg(mode).arg(row).arg(joinNumbers(modes));
        if (mode != 0 && seen.contains(mode))
            return tx("mode %1 is given to two rows (row %2)").arg(mode).arg(row);
        seen << mode;
    }
    return QString();
}

} // namespace

struct zvoCli::Options {
    QString command;
    QStringList args;
    QString port;
    bool all = false;
    bool json = false;
    bool yes = false;
    bool probe = false;
    bool test = false;
    bool online = false;
    bool help = false;
    bool version = false;
    int timeoutMs = kDefaultTimeoutMs;
    QString lang;
    QString out;
    int profile = 0;
};

// What the command reads before any module is touched.
struct zvoCli::Input {
    QByteArray chain;                 // write
    QMap<int, QByteArray> profiles;   // apply, restore: number -> chain
    QJsonObject settings;             // apply
    zvoBackupEntry backup;            // restore
    // set
    QString what;
    int number = 0;
    bool on = false;
    QVector<int> rows;
    QString firmwareFile;             // update FILE
};

zvoCli::zvoCli(const zvoCliEnvironment &environment, QTextStream &out, QTextStream &err, QObject *parent)
    : QObject(parent)
    , m_env(environment)
    , m_out(out)
    , m_err(err)
{
    if (!m_env.ports)
        m_env.ports = [] { return zvoDevices::serialPorts(); };
    if (!m_env.volumes)
        m_env.volumes = [] { return zvoDevices::volumes(); };
}

zvoCli::~zvoCli()
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
    }
    delete m_input;
}

void zvoCli::loadLanguage(const QString &language)
{
    if (m_translator)
        return;
    auto *translator = new QTranslator;
    if (translator->load(QStringLiteral(":/myBin/languages/zvoTonwerk_%1.qm").arg(language))) {
        QCoreApplication::installTranslator(translator);
        m_translator = translator;
    } else {
        delete translator;
    }
}

int zvoCli::usage(const QString &text)
{
    m_err << programName() << ": " << text << '\n'
          << tx("Try \"%1 --help\".").arg(programName()) << '\n';
    m_err.flush();
    return zvoCliUsage;
}

bool zvoCli::parse(const QStringList &arguments, Options &o, QString *error)
{
    for (int i = 0; i < arguments.size(); ++i) {
        QString arg = arguments.at(i);
        QString value;
        bool hasValue = false;
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            value = arg.mid(arg.indexOf(QLatin1Char('=')) + 1);
            arg = arg.left(arg.indexOf(QLatin1Char('=')));
            hasValue = true;
        }
        auto takeValue = [&](QString *into) {
            if (hasValue) {
                *into = value;
                return true;
            }
            if (i + 1 >= arguments.size()) {
                *error = tx("The option %1 needs a value.").arg(arg);
                return false;
            }
            *into = arguments.at(++i);
            return true;
        };
        auto noValue = [&] {
            if (hasValue)
                *error = tx("The option %1 takes no value.").arg(arg);
            return !hasValue;
        };
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            o.help = true;
        } else if (arg == QLatin1String("--version")) {
            o.version = true;
        } else if (arg == QLatin1String("--all")) {
            if (!noValue())
                return false;
            o.all = true;
        } else if (arg == QLatin1String("--json")) {
            if (!noValue())
                return false;
            o.json = true;
        } else if (arg == QLatin1String("--yes")) {
            if (!noValue())
                return false;
            o.yes = true;
        } else if (arg == QLatin1String("--probe")) {
            if (!noValue())
                return false;
            o.probe = true;
        } else if (arg == QLatin1String("--test")) {
            if (!noValue())
                return false;
            o.test = true;
        } else if (arg == QLatin1String("--online")) {
            if (!noValue())
                return false;
            o.online = true;
        } else if (arg == QLatin1String("--port")) {
            if (!takeValue(&o.port))
                return false;
            if (o.port.isEmpty()) {
                *error = tx("The option --port needs a port name.");
                return false;
            }
        } else if (arg == QLatin1String("--out")) {
            if (!takeValue(&o.out))
                return false;
        } else if (arg == QLatin1String("--lang")) {
            if (!takeValue(&o.lang))
                return false;
            if (o.lang != QLatin1String("de") && o.lang != QLatin1String("en")) {
                *error = tx("The language must be de or en, not \"%1\".").arg(o.lang);
                return false;
            }
        } else if (arg == QLatin1String("--timeout")) {
            QString t;
            if (!takeValue(&t))
                return false;
            bool ok = false;
            const double seconds = t.toDouble(&ok);
            if (!ok || seconds <= 0 || seconds > 3600) {
                *error = tx("The time-out must be a number of seconds above 0, not \"%1\".").arg(t);
                return false;
            }
            o.timeoutMs = int(seconds * 1000);
        } else if (arg == QLatin1String("--profile")) {
            QString t;
            if (!takeValue(&t))
                return false;
            if (!parseNumber(t, 1, ZVO_PROFILE_COUNT, &o.profile)) {
                *error = tx("The profile must be a number from 1 to 6, not \"%1\".").arg(t);
                return false;
            }
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1 && !isNegativeNumber(arg)) {
            *error = tx("Unknown option %1.").arg(arg);
            return false;
        } else if (o.command.isEmpty()) {
            o.command = arg;
        } else {
            o.args << arg;
        }
    }
    return true;
}

QString zvoCli::helpText() const
{
    return tx("Usage: %1 COMMAND [OPTIONS]\n"
              "Configures Tonwerk sound-generator modules without a window.\n"
              "\n"
              "Commands:\n"
              "  list                        modules and update drives attached, each with its serial number or place\n"
              "                              (with --probe: article and versions)\n"
              "  info                        identity, versions, compatibility, status, car, ESM, options,\n"
              "                              drive-select table\n"
              "  read --out DIR              every profile as DIR/profile-<n>.zvp exactly as the module sent it,\n"
              "                              and DIR/settings.json\n"
              "  write --profile N FILE.zvp  stores profile N from the file (--test: applies it until the\n"
              "                              ignition is switched off instead)\n"
              "  set car ID | esm VALUE | selector V1,V2,... | cruise-lever on|off | ignore-drive-select on|off\n"
              "  apply DIR                   writes what read wrote: settings and every profile file present\n"
              "  backup                      backs the module's profiles up; kept until you remove it\n"
              "  restore BACKUP              stores the profiles of a backup: its folder, or its folder name among\n"
              "                              all modules' backups; another module's backup only with --yes (else 2)\n"
              "  factory-defaults --yes      the module's factory defaults; with --profile N those of one profile\n"
              "  update --online | FILE --yes  firmware update from the update service or from a file\n"
              "                              (also of a module in update mode, found as its update drive)\n"
              "\n"
              "Options:\n"
              "  --port PORT     the module's port, serial number or place (default: the only module attached;\n"
              "                  update: also a module in update mode, by its drive)\n"
              "  --all           the command on every attached module in parallel, one summary line each\n"
              "  --json          one JSON object per module on standard output, one per line\n"
              "  --timeout S     how long to wait for the module, in seconds (default 10)\n"
              "  --yes           confirms the factory defaults, the update and a restore from another module\n"
              "                  (nothing is asked)\n"
              "  --profile N     the profile (1 to 6) of write and factory-defaults\n"
              "  --out DIR       the folder read writes into (with --all one folder per module in it)\n"
              "  --test, --online, --probe  as given with the commands\n"
              "  --lang de|en    language of the messages\n"
              "  --help, --version\n"
              "\n"
              "Before anything overwrites the module, its profiles are backed up (once per command) into the\n"
              "folder the window uses, one folder per module; the newest 50 per module are kept. Progress and\n"
              "errors go to standard error.\n"
              "\n"
              "JSON fields: port, module, identity, ok, exitCode, errors, article; info: software, softwareDate,\n"
              "requiredApplication, compatible, status (car, carLabel, connections, signals), activeProfile,\n"
              "cars, esm, esmTypes, cruiseLever, ignoreDriveSelect, selector, selectorModes, capabilities,\n"
              "profiles; read: dir, profiles; write: profile; backup, restore: backup; update: software;\n"
              "list: port, kind (module or drive), drive, label, module, identity.\n"
              "\n"
              "Exit codes: 0 done; 1 the module refused or answered an error; 2 usage, or a file that cannot\n"
              "be used; 3 no module or port; 4 the link or the network failed (update service, download) or\n"
              "the module did not answer in time; 5 incompatible module or application; 6 interrupted (Ctrl+C).\n")
        .arg(programName());
}

QStringList zvoCli::modulePorts() const
{
    return zvoConnectionController::modulePortNames(m_env.ports());
}

zvoDevices::SerialPortEntry zvoCli::portEntry(const QString &name) const
{
    for (const zvoDevices::SerialPortEntry &e : m_env.ports())
        if (e.portName == name)
            return e;
    return zvoDevices::SerialPortEntry();
}

QList<zvoDevices::VolumeEntry> zvoCli::updateDrives() const
{
    return onlineupdate::updateDrivesAmong(m_env.volumes());
}

QString zvoCli::moduleName(const zvoCliModule *m)
{
    if (!m)
        return QString();
    const zvoDeviceIdentity id = m->identity();
    if (id.isKnown())
        return id.displayText();
    return m->article().isEmpty() ? m->port() : tx("%1 at %2").arg(m->article(), m->port());
}

namespace {

// Whether `given` (--port) names the drive: its root path, or the serial
// number or place of its module.
bool namesDrive(const QString &given, const zvoDevices::VolumeEntry &drive)
{
    const zvoDeviceIdentity id = drive.identity();
    return QDir::cleanPath(given) == QDir::cleanPath(drive.rootPath) || given == id.serialNumber
           || given == id.location || given == id.shortText();
}

// The module's identity in its JSON object: how it is named ("module":
// by identity, else `unknownName`) and its fields ("identity", as far as
// known; an empty object when nothing is), so that every line has both.
void insertIdentity(QJsonObject &j, const zvoDeviceIdentity &id, const QString &unknownName)
{
    j.insert(QStringLiteral("module"), id.isKnown() ? id.displayText() : unknownName);
    j.insert(QStringLiteral("identity"), id.toJson());
}

// A port in a list for the user: with its module's serial number or place.
QString portName(const zvoDevices::SerialPortEntry &port)
{
    return port.identity().isKnown() ? tx("%1 (%2)").arg(port.identity().shortText(), port.portName) : port.portName;
}

QString driveName(const zvoDevices::VolumeEntry &drive)
{
    return drive.identity().isKnown() ? tx("%1 (in update mode)").arg(drive.identity().shortText())
                                      : tx("%1 (in update mode)").arg(QDir::toNativeSeparators(drive.rootPath));
}

} // namespace

int zvoCli::run(const QStringList &arguments)
{
    Options o;
    QString error;
    const bool parsed = parse(arguments, o, &error);
    QString language = o.lang;
    if (language.isEmpty())
        language = languageOfLocaleName(QLocale::system().name());
    loadLanguage(language);
    if (!parsed)
        return usage(error);
    if (o.help) {
        m_out << helpText();
        m_out.flush();
        return zvoCliOk;
    }
    if (o.version) {
        m_out << programName() << ' ' << QStringLiteral(ZVO_VERSION_STRING) << '\n';
        m_out.flush();
        return zvoCliOk;
    }
    if (o.command.isEmpty())
        return usage(tx("No command given."));
    static const QStringList commands{ QStringLiteral("list"),   QStringLiteral("info"),
                                       QStringLiteral("read"),   QStringLiteral("write"),
                                       QStringLiteral("set"),    QStringLiteral("apply"),
                                       QStringLiteral("backup"), QStringLiteral("restore"),
                                       QStringLiteral("factory-defaults"), QStringLiteral("update") };
    if (!commands.contains(o.command))
        return usage(tx("Unknown command \"%1\".").arg(o.command));
    if (o.all && !o.port.isEmpty())
        return usage(tx("--all and --port exclude each other."));
    const int invalid = validate(o);
    if (invalid != zvoCliOk)
        return invalid;
    if (o.command == QLatin1String("list"))
        return list(o);

    // A module in update mode is found as its drive: update can finish it.
    const bool update = o.command == QLatin1String("update");
    const QList<zvoDevices::VolumeEntry> allDrives = update ? updateDrives() : QList<zvoDevices::VolumeEntry>();
    QStringList ports;
    QList<zvoDevices::VolumeEntry> drives;
    if (!o.port.isEmpty()) {
        const QStringList listed = modulePorts();
        QString port = o.port;
        // a module's port named by its serial number or place; a serial
        // number two modules share (or a place) names neither of them
        if (!listed.contains(port)) {
            QStringList named;
            QList<zvoDeviceIdentity> namedPorts;
            for (const zvoDevices::SerialPortEntry &e : m_env.ports())
                if (listed.contains(e.portName) && (o.port == e.serialNumber || o.port == e.location)) {
                    port = e.portName;
                    named << portName(e);
                    namedPorts << e.identity();
                }
            for (const zvoDevices::VolumeEntry &d : allDrives) {
                if (!namesDrive(o.port, d))
                    continue;
                // the drive of a port just named is that module (while it changes)
                bool ofNamedPort = false;
                for (const zvoDeviceIdentity &p : namedPorts)
                    ofNamedPort = ofNamedPort || zvoIdentity::isDriveOf(d.identity(), p);
                if (ofNamedPort)
                    continue;
                if (named.isEmpty())
                    drives << d;
                named << driveName(d);
            }
            if (named.size() > 1)
                return usage(tx("%1 names %2 modules (%3): choose one by its port.")
                                 .arg(o.port)
                                 .arg(named.size())
                                 .arg(named.join(QStringLiteral(", "))));
            if (!drives.isEmpty())
                port.clear();
        }
        if (drives.isEmpty())
            ports << port;
    } else {
        const QStringList found = modulePorts();
        if (found.isEmpty() && allDrives.isEmpty()) {
            m_err << programName() << ": " << tx("No module is attached.") << '\n';
            m_err.flush();
            return zvoCliNoModule;
        }
        if (found.size() + allDrives.size() > 1 && !o.all) {
            QStringList names;
            for (const QString &port : found)
                names << portName(portEntry(port));
            for (const zvoDevices::VolumeEntry &d : allDrives)
                names << driveName(d);
            return usage(tx("%1 modules are attached (%2): choose one with --port, or use --all.")
                             .arg(names.size())
                             .arg(names.join(QStringLiteral(", "))));
        }
        ports = found;
        drives = allDrives;
    }
    m_multiple = o.all;
    return runModules(o, ports, drives);
}

// Checks the command's own arguments and reads its files before any module
// is touched: bad input ends the run with code 2 and sends nothing.
int zvoCli::validate(const Options &o)
{
    delete m_input;
    m_input = new Input;
    Input &in = *m_input;
    const QString &c = o.command;
    auto extra = [&](int allowed) {
        return o.args.size() > allowed ? usage(tx("Too many arguments for %1.").arg(c)) : int(zvoCliOk);
    };
    if (c == QLatin1String("list") || c == QLatin1String("info") || c == QLatin1String("backup"))
        return extra(0);
    if (c == QLatin1String("read")) {
        if (o.out.isEmpty())
            return usage(tx("read needs --out DIR."));
        return extra(0);
    }
    if (c == QLatin1String("write")) {
        if (o.profile == 0)
            return usage(tx("write needs --profile N."));
        if (o.args.size() != 1)
            return usage(tx("write needs one profile file."));
        const zvoProfileFileStatus s = zvoReadProfileFile(o.args.first(), &in.chain);
        if (!s.ok())
            return usage(tx("%1 cannot be used: %2").arg(o.args.first(), s.errorString));
        // A store replaces the module's profile at once: a file without a
        // point of its own would leave it nothing but default maps.
        if (!o.test && !o.yes && zvoProfileChainMaps(in.chain) == 0)
            return usage(tx("%1 holds no points: storing it would set every map of profile %2 to its default. "
                            "Give --yes to store it anyway.")
                             .arg(o.args.first())
                             .arg(o.profile));
        return zvoCliOk;
    }
    if (c == QLatin1String("set")) {
        if (o.args.size() != 2)
            return usage(tx("set needs a setting and a value."));
        in.what = o.args.at(0);
        const QString &v = o.args.at(1);
        if (in.what == QLatin1String("car")) {
            if (!parseNumber(v, 1, 0xFFFD, &in.number))
                return usage(tx("The car id must be a number from 1 to 65533, not \"%1\".").arg(v));
        } else if (in.what == QLatin1String("esm")) {
            if (!parseNumber(v, 0, 0xFE, &in.number))
                return usage(tx("The ESM value must be a number from 0 to 254, not \"%1\".").arg(v));
        } else if (in.what == QLatin1String("selector")) {
            for (const QString &part : v.split(QLatin1Char(','))) {
                int mode = 0;
                if (!parseNumber(part, 0, 255, &mode))
                    return usage(tx("The drive-select values must be numbers from 0 to 255, not \"%1\".").arg(part));
                in.rows << mode;
            }
        } else if (in.what == QLatin1String("cruise-lever") || in.what == QLatin1String("ignore-drive-select")) {
            if (!parseSwitch(v, &in.on))
                return usage(tx("%1 takes on or off, not \"%2\".").arg(in.what, v));
        } else {
            return usage(tx("Unknown setting \"%1\": car, esm, selector, cruise-lever or ignore-drive-select.")
                             .arg(in.what));
        }
        return zvoCliOk;
    }
    if (c == QLatin1String("apply")) {
        if (o.args.size() != 1)
            return usage(tx("apply needs the folder that read wrote."));
        const QDir dir(o.args.first());
        const QString settingsPath = dir.filePath(settingsFileName());
        QFile file;
        QString error;
        if (zvoFiles::openRegularFile(file, settingsPath, &error) != zvoFiles::OpenResult::Opened)
            return usage(tx("%1 cannot be read: %2").arg(settingsPath, error));
        const QByteArray bytes = file.read(kMaxSettingsFileSize + 1);
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
        if (bytes.size() > kMaxSettingsFileSize || !doc.isObject()
            || doc.object().value(QStringLiteral("format")).toInt() != kSettingsFormat)
            return usage(tx("%1 is not a settings file of %2.").arg(settingsPath, programName()));
        in.settings = doc.object();
        const QString problem = settingsProblem(in.settings);
        if (!problem.isEmpty())
            return usage(tx("%1 cannot be used: %2").arg(settingsPath, problem));
        for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n) {
            const QString path = dir.filePath(profileFileName(n));
            if (!QFileInfo::exists(path))
                continue;
            QByteArray chain;
            const zvoProfileFileStatus s = zvoReadProfileFile(path, &chain);
            if (!s.ok())
                return usage(tx("%1 cannot be used: %2").arg(path, s.errorString));
            in.profiles.insert(n, chain);
        }
        return zvoCliOk;
    }
    if (c == QLatin1String("restore")) {
        if (o.args.size() != 1)
            return usage(tx("restore needs a backup: its folder, or its folder name."));
        // Looked up and read before any module is touched: what is restored
        // is in memory, whatever happens to the folder meanwhile.
        const QString given = o.args.first();
        const bool path = given.contains(QLatin1Char('/')) || given.contains(QLatin1Char('\\'));
        const QList<zvoBackupEntry> found =
            path ? QList<zvoBackupEntry>() : zvoProfileBackups(m_env.backupRoot).find(given);
        if (found.size() > 1) {
            QStringList folders;
            for (const zvoBackupEntry &e : found)
                folders << QDir::toNativeSeparators(e.folder);
            return usage(tx("%1 names %2 backups (%3): give the folder of one.")
                             .arg(given)
                             .arg(found.size())
                             .arg(folders.join(QStringLiteral(", "))));
        }
        if (found.size() == 1)
            in.backup = found.first();
        else if (QFileInfo(given).isDir())
            in.backup = zvoProfileBackups::readEntry(QFileInfo(given).absoluteFilePath());
        else if (path)
            return usage(tx("%1 is no backup folder.").arg(given));
        else
            return usage(tx("There is no backup %1.").arg(given));
        if (!in.backup.isValid())
            return usage(tx("%1 cannot be used: %2").arg(given, in.backup.error));
        for (const int number : in.backup.profiles) {
            QByteArray chain;
            const zvoProfileFileStatus s = zvoReadProfileFile(in.backup.profileFile(number), &chain);
            if (!s.ok())
                return usage(tx("%1 cannot be used: %2").arg(in.backup.profileFile(number), s.errorString));
            in.profiles.insert(number, chain);
        }
        return zvoCliOk;
    }
    if (c == QLatin1String("factory-defaults")) {
        if (!o.yes)
            return usage(tx("factory-defaults overwrites the module: confirm it with --yes."));
        return extra(0);
    }
    if (c == QLatin1String("update")) {
        if (o.online == !o.args.isEmpty())
            return usage(tx("update needs --online or a firmware file."));
        if (!o.yes)
            return usage(tx("update replaces the module's firmware: confirm it with --yes."));
        if (!o.online) {
            if (o.args.size() != 1)
                return usage(tx("update needs one firmware file."));
            QFile file;
            QString error;
            if (zvoFiles::openRegularFile(file, o.args.first(), &error) != zvoFiles::OpenResult::Opened)
                return usage(tx("%1 cannot be read: %2").arg(o.args.first(), error));
            if (file.size() <= 0 || file.size() > onlineupdate::kMaxFirmwareBytes)
                return usage(tx("%1 is no firmware: it must hold 1 to %2 bytes.")
                                 .arg(o.args.first())
                                 .arg(onlineupdate::kMaxFirmwareBytes));
            in.firmwareFile = QFileInfo(o.args.first()).absoluteFilePath();
        }
        return zvoCliOk;
    }
    return zvoCliOk;
}

int zvoCli::list(const Options &o)
{
    const QStringList modules = modulePorts();
    // the updater's rule of what an update drive is, as for `update`
    const QList<zvoDevices::VolumeEntry> drives = updateDrives();
    if (!o.probe) {
        for (const QString &port : modules) {
            if (o.json) {
                QJsonObject j{ { QStringLiteral("kind"), QStringLiteral("module") }, { QStringLiteral("port"), port } };
                insertIdentity(j, portEntry(port).identity(), port);
                m_out << QJsonDocument(j).toJson(QJsonDocument::Compact) << '\n';
            } else {
                m_out << tx("module  %1").arg(portName(portEntry(port))) << '\n';
            }
        }
    } else {
        Options probe = o;
        probe.command = QStringLiteral("info");
        m_multiple = true;
        const int code = runModules(probe, modules);
        Q_UNUSED(code)
    }
    for (const zvoDevices::VolumeEntry &d : drives) {
        const zvoDeviceIdentity id = d.identity();
        if (o.json) {
            QJsonObject j{ { QStringLiteral("kind"), QStringLiteral("drive") },
                           { QStringLiteral("drive"), d.rootPath },
                           { QStringLiteral("label"), d.label } };
            insertIdentity(j, id, d.rootPath);
            m_out << QJsonDocument(j).toJson(QJsonDocument::Compact) << '\n';
        } else if (id.isKnown()) {
            // a module in update mode: update FILE --port <serial> finishes it
            m_out << tx("update drive  %1 (%2), module %3").arg(d.rootPath, d.label, id.shortText()) << '\n';
        } else {
            m_out << tx("update drive  %1 (%2)").arg(d.rootPath, d.label) << '\n';
        }
    }
    if (!o.json && modules.isEmpty() && drives.isEmpty())
        m_out << tx("No module and no update drive is attached.") << '\n';
    m_out.flush();
    return zvoCliOk;
}

int zvoCli::runModules(const Options &o, const QStringList &ports, const QList<zvoDevices::VolumeEntry> &drives)
{
    QList<zvoCliModule *> modules;
    QEventLoop loop;
    int running = 0;
    m_driveTargets.clear();
    QStringList targets = ports;
    for (const zvoDevices::VolumeEntry &d : drives)
        targets << d.rootPath;
    for (int i = 0; i < targets.size(); ++i) {
        const QString &port = targets.at(i);
        auto *m = new zvoCliModule(port, o.timeoutMs, this);
        m->setDeviceIdentity(i < ports.size() ? portEntry(port).identity() : drives.at(i - ports.size()).identity());
        if (i >= ports.size())
            m_driveTargets.insert(m, drives.at(i - ports.size()));
        if (m_env.deviceFactory)
            m->setDeviceFactory(m_env.deviceFactory);
        if (m_env.clock)
            m->setClock(m_env.clock);
        if (!m_env.backupRoot.isEmpty())
            m->setBackupRoot(m_env.backupRoot);
        m->setCarList(carList());
        m->setIdentityOf([this](const QString &name) { return portEntry(name).identity(); });
        m->setPortLister([this, m] {
            const QString port = m->port();
            QStringList names = modulePorts();
            // a port given by name counts even without the module's ids, as
            // long as it is listed or its device file is there
            if (!names.contains(port)) {
                bool present = !m_env.deviceFactory && QFileInfo::exists(port);
                for (const zvoDevices::SerialPortEntry &e : m_env.ports())
                    present = present || e.portName == port;
                if (present)
                    names << port;
            }
            return names;
        });
        connect(m, &zvoCliModule::backupWritten, this, [this, m](const QString &folder) {
            m_err << tx("%1: profiles backed up into %2").arg(moduleName(m), folder) << '\n';
            m_err.flush();
        });
        connect(m, &zvoCliModule::finished, &loop, [&running, &loop] {
            if (--running == 0)
                loop.quit();
        });
        modules << m;
        ++running;
    }
    // Updates run side by side when every module is known by its identity
    // (each finds its own drive and port); otherwise one after the other,
    // so that the only drive present is the module's.
    bool oneByOne = false;
    if (o.command == QLatin1String("update"))
        for (zvoCliModule *m : modules)
            oneByOne = oneByOne || !m->identity().isKnown();
    if (oneByOne) {
        for (int i = 0; i + 1 < modules.size(); ++i) {
            zvoCliModule *next = modules.at(i + 1);
            connect(modules.at(i), &zvoCliModule::finished, next, [this, next, o] { startCommand(next, o); },
                    Qt::QueuedConnection);
        }
        if (!modules.isEmpty())
            startCommand(modules.first(), o);
    } else {
        for (zvoCliModule *m : modules)
            startCommand(m, o);
    }
    for (zvoCliModule *m : modules)
        m_running << m;
    if (running > 0)
        loop.exec();
    m_running.clear();
    print(modules, o);
    m_driveTargets.clear();
    int code = zvoCliOk;
    for (zvoCliModule *m : modules)
        code = std::max(code, m->exitCode());
    qDeleteAll(modules);
    return code;
}

void zvoCli::print(const QList<zvoCliModule *> &modules, const Options &o)
{
    for (zvoCliModule *m : modules) {
        if (o.json) {
            QJsonObject j = m->json;
            j.insert(QStringLiteral("port"), m->port());
            insertIdentity(j, m->identity(), moduleName(m));
            if (!m->article().isEmpty())
                j.insert(QStringLiteral("article"), m->article());
            j.insert(QStringLiteral("ok"), m->exitCode() == zvoCliOk);
            j.insert(QStringLiteral("exitCode"), m->exitCode());
            j.insert(QStringLiteral("errors"), QJsonArray::fromStringList(m->errors()));
            m_out << QJsonDocument(j).toJson(QJsonDocument::Compact) << '\n';
            continue;
        }
        if (m_multiple) {
            const QString state = m->exitCode() == zvoCliOk ? (m->summary.isEmpty() ? tx("done") : m->summary)
                                                            : m->errors().join(QStringLiteral("; "));
            // by identity (the port in brackets); by port where none is known
            if (m->identity().isKnown())
                m_out << m->identity().displayText() << " (" << m->port() << ')';
            else
                m_out << m->port() << ' ' << (m->article().isEmpty() ? QStringLiteral("-") : m->article());
            m_out << ' ' << (m->exitCode() == zvoCliOk ? tx("ok") : tx("failed (%1)").arg(m->exitCode())) << ": "
                  << state << '\n';
            continue;
        }
        for (const QString &line : m->lines)
            m_out << line << '\n';
    }
    m_out.flush();
    if (!o.json && !m_multiple)
        for (zvoCliModule *m : modules)
            for (const QString &e : m->errors())
                m_err << programName() << ": " << e << '\n';
    // With --json and --all the errors are in the objects; warnings that did
    // not end a run (a backup that failed) go to standard error as well.
    if (o.json || m_multiple)
        for (zvoCliModule *m : modules)
            if (m->exitCode() == zvoCliOk)
                for (const QString &e : m->errors())
                    m_err << programName() << ": " << moduleName(m) << ": " << e << '\n';
    m_err.flush();
}

void zvoCli::interrupt(int)
{
    ++m_interrupts;
    const QList<QPointer<zvoCliModule>> running = m_running;
    for (const QPointer<zvoCliModule> &m : running)
        if (m)
            m->interrupt(m_interrupts);
}

void zvoCli::startCommand(zvoCliModule *m, const Options &o)
{
    if (m->isFinished())
        return;   // interrupted before its turn
    const QString &c = o.command;
    const bool tolerant = c == QLatin1String("info") || c == QLatin1String("update");
    m->setTolerateIncompatible(tolerant);
    if (o.command == QLatin1String("info") && o.probe)
        m->json.insert(QStringLiteral("kind"), QStringLiteral("module"));   // list --probe
    if (m_driveTargets.contains(m)) {
        updateFromDrive(m, m_driveTargets.value(m));
        return;
    }
    QPointer<zvoCliModule> guard(m);
    m->start([this, guard, o] {
        if (!guard)
            return;
        zvoCliModule *m = guard;
        const QString &c = o.command;
        if (c == QLatin1String("info"))
            info(m, o);
        else if (c == QLatin1String("read"))
            read(m, o);
        else if (c == QLatin1String("write")) {
            if (mayReplaceMapsWithDefaults(m, o))
                sendProfile(m, o.profile, m_input->chain, o.test ? SERIAL_CMD_WRITE : SERIAL_CMD_STORE, [guard, o] {
                    if (guard) {
                        guard->json.insert(QStringLiteral("profile"), o.profile);
                        guard->summary = guard->lines.join(QStringLiteral("; "));
                        guard->succeed();
                    }
                });
        }
        else if (c == QLatin1String("set"))
            set(m, o);
        else if (c == QLatin1String("apply"))
            apply(m, o);
        else if (c == QLatin1String("backup"))
            backup(m);
        else if (c == QLatin1String("restore"))
            restore(m, o);
        else if (c == QLatin1String("factory-defaults"))
            factoryDefaults(m, o);
        else if (c == QLatin1String("update"))
            update(m, o);
        else
            m->fail(zvoCliUsage, tx("Unknown command \"%1\".").arg(c));
    });
}

void zvoCli::info(zvoCliModule *m, const Options &)
{
    QJsonObject &j = m->json;
    QStringList &l = m->lines;
    const zvoSoftwareVersion &v = m->version();
    const QString software = versionText(v.major, v.minor);
    j.insert(QStringLiteral("software"), software);
    j.insert(QStringLiteral("softwareDate"), dateText(v.year, v.month, v.day));
    j.insert(QStringLiteral("compatible"), m->incompatible().isEmpty());
    l << tx("Port:                 %1").arg(m->port());
    if (m->identity().isKnown())
        l << tx("Module:               %1").arg(m->identity().shortText());
    l << tx("Article:              %1").arg(m->article());
    l << tx("Software:             %1 of %2").arg(software, dateText(v.year, v.month, v.day));
    if (m->hasValue(ZVO_OBJ_REQUIRED_APP)) {
        const zvoRequiredAppVersion &r = m->requiredApp();
        const QString required = QStringLiteral("%1.%2.%3").arg(r.major).arg(r.minor).arg(r.patch);
        j.insert(QStringLiteral("requiredApplication"), required);
        l << tx("Requires application: %1 of %2").arg(required, dateText(r.year, r.month, r.day));
    }
    l << tx("Compatible:           %1").arg(m->incompatible().isEmpty() ? tx("yes") : tx("no: %1").arg(m->incompatible()));
    m->summary = tx("software %1").arg(software);
    if (!m->incompatible().isEmpty()) {
        m->fail(zvoCliIncompatible, m->incompatible());
        return;
    }
    if (m->hasValue(ZVO_OBJ_SYSTEM_STATUS)) {
        const zvoStatusRecord s = zvoDecodeStatus(m->value(ZVO_OBJ_SYSTEM_STATUS));
        const QString label = s.carId ? carLabel(carList(), s.carId) : QString();
        QJsonObject status{ { QStringLiteral("car"), int(s.carId) },
                            { QStringLiteral("carLabel"), label },
                            { QStringLiteral("connections"),
                              QJsonObject{ { QStringLiteral("esm"), s.connected(ZVO_CONN_ESM) },
                                           { QStringLiteral("can1"), s.connected(ZVO_CONN_CAN1) },
                                           { QStringLiteral("can2"), s.connected(ZVO_CONN_CAN2) } } },
                            { QStringLiteral("signals"),
                              QJsonObject{ { QStringLiteral("throttle"), s.detected(ZVO_SIGNAL_THROTTLE) },
                                           { QStringLiteral("rpm"), s.detected(ZVO_SIGNAL_RPM) },
                                           { QStringLiteral("driveSelect"), s.detected(ZVO_SIGNAL_DRIVE_SELECT) },
                                           { QStringLiteral("ccLever"), s.detected(ZVO_SIGNAL_CC_LEVER) },
                                           { QStringLiteral("speed"), s.detected(ZVO_SIGNAL_SPEED) } } } };
        j.insert(QStringLiteral("status"), status);
        l << tx("Car:                  %1").arg(s.carId ? QStringLiteral("%1 %2").arg(s.carId).arg(label) : tx("none detected"));
        auto yesNo = [](bool b) { return b ? tx("yes") : tx("no"); };
        l << tx("Connections:          ESM %1, CAN 1 %2, CAN 2 %3")
                 .arg(yesNo(s.connected(ZVO_CONN_ESM)), yesNo(s.connected(ZVO_CONN_CAN1)),
                      yesNo(s.connected(ZVO_CONN_CAN2)));
        l << tx("Signals:              throttle %1, rpm %2, drive select %3, cruise-control lever %4, speed %5")
                 .arg(yesNo(s.detected(ZVO_SIGNAL_THROTTLE)), yesNo(s.detected(ZVO_SIGNAL_RPM)),
                      yesNo(s.detected(ZVO_SIGNAL_DRIVE_SELECT)), yesNo(s.detected(ZVO_SIGNAL_CC_LEVER)),
                      yesNo(s.detected(ZVO_SIGNAL_SPEED)));
        m->summary += tx(", car %1").arg(s.carId);
    }
    if (m->hasValue(ZVO_OBJ_ACTIVE_PROFILE)) {
        const int active = zvoDecodeActiveProfile(m->value(ZVO_OBJ_ACTIVE_PROFILE)).profile;
        j.insert(QStringLiteral("activeProfile"), active);
        l << tx("Active profile:       %1").arg(active ? QString::number(active) : tx("0 (module passive)"));
    }
    if (m->hasValue(ZVO_OBJ_CARS)) {
        const QVector<int> cars = supportedCars(m);
        j.insert(QStringLiteral("cars"), intArray(cars));
        l << tx("Supported cars:       %1").arg(joinNumbers(cars));
    }
    if (m->hasValue(ZVO_OBJ_ESM)) {
        const zvoEsmTypes esm = zvoDecodeEsmTypes(m->value(ZVO_OBJ_ESM));
        QJsonArray types;
        QStringList shown;
        for (const quint8 id : esm.types) {
            types.append(QJsonObject{ { QStringLiteral("id"), id }, { QStringLiteral("label"), esmLabel(carList(), id) } });
            shown << QStringLiteral("%1 %2").arg(id).arg(esmLabel(carList(), id));
        }
        j.insert(QStringLiteral("esm"), esm.current);
        j.insert(QStringLiteral("esmTypes"), types);
        l << tx("ESM:                  %1 %2 (of: %3)").arg(esm.current).arg(esmLabel(carList(), esm.current), shown.join(QStringLiteral(", ")));
    }
    for (const auto &option : { std::make_pair(quint16(ZVO_OBJ_CC_LEVER), QStringLiteral("cruiseLever")),
                                std::make_pair(quint16(ZVO_OBJ_IGNORE_DS), QStringLiteral("ignoreDriveSelect")) }) {
        if (!m->hasValue(option.first))
            continue;
        const bool on = zvoDecodeOption(m->value(option.first)).on;
        j.insert(option.second, on);
        l << (option.first == ZVO_OBJ_CC_LEVER ? tx("Cruise-control lever: %1") : tx("Ignore drive select:  %1"))
                 .arg(on ? tx("on") : tx("off"));
    }
    if (m->hasValue(ZVO_OBJ_DRIVE_SELECT)) {
        const QVector<int> rows = selectorRows(m);
        j.insert(QStringLiteral("selector"), intArray(rows));
        QJsonArray modes;
        QStringList shown;
        for (const QJsonValue &v : selectorModes(carList(), statusCar(m))) {
            const QJsonObject mode = v.toObject();
            const int id = mode.value(QStringLiteral("ID")).toInt();
            const QString label = mode.value(QStringLiteral("Label")).toString();
            modes.append(QJsonObject{ { QStringLiteral("id"), id }, { QStringLiteral("label"), label } });
            shown << QStringLiteral("%1 %2").arg(id).arg(label);
        }
        j.insert(QStringLiteral("selectorModes"), modes);
        l << tx("Drive select:         %1 (passive, profiles 1 to %2)").arg(joinNumbers(rows)).arg(rows.size() - 1);
        if (!shown.isEmpty())
            l << tx("Drive-select modes:   %1").arg(shown.join(QStringLiteral(", ")));
    }
    if (m->hasCapabilities()) {
        const ProfileCapabilities &caps = m->capabilities();
        const quint32 mask = zvoProfileDocument::mapMaskOf(caps);
        QJsonArray maps;
        QStringList shown;
        for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
            if (mask & (1u << type)) {
                maps.append(QString::fromLatin1(zvoMapName(type)));
                shown << mapName(type);
            }
        j.insert(QStringLiteral("capabilities"),
                 QJsonObject{ { QStringLiteral("maps"), maps },
                              { QStringLiteral("maxPoints"), caps.maxPoints() },
                              { QStringLiteral("optionBits"), caps.optionBoxes() } });
        l << tx("Profile maps:         %1; at most %2 points each").arg(shown.join(QStringLiteral(", "))).arg(caps.maxPoints());
    }
    QVector<int> profiles;
    for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n)
        if (m->hasValue(zvoProfileObject(n)))
            profiles << n;
    j.insert(QStringLiteral("profiles"), intArray(profiles));
    l << tx("Profiles:             %1").arg(joinNumbers(profiles));
    m->succeed();
}

void zvoCli::read(zvoCliModule *m, const Options &o)
{
    QString folder = o.out;
    // --all: one folder per module, named by its identity (a port's name
    // changes from one plugging to the next); by port where none is known
    if (m_multiple)
        folder = QDir(o.out).filePath(QStringLiteral("%1-%2").arg(
            zvoProfileBackups::moduleFolderName(m->article()),
            m->identity().isKnown() ? m->identity().folderName()
                                    : zvoProfileBackups::moduleFolderName(QFileInfo(m->port()).fileName())));
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        m->fail(zvoCliUsage, tx("The folder %1 cannot be made.").arg(folder));
        return;
    }
    QVector<int> written;
    for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n) {
        if (!m->hasValue(zvoProfileObject(n)))
            continue;
        const QString path = dir.filePath(profileFileName(n));
        // exactly the chain the module sent
        const zvoProfileFileStatus s = zvoWriteProfileFile(path, m->value(zvoProfileObject(n)));
        if (!s.ok()) {
            m->fail(zvoCliUsage, tx("%1 cannot be written: %2").arg(path, s.errorString));
            return;
        }
        written << n;
    }
    QJsonObject settings{ { QStringLiteral("format"), kSettingsFormat },
                          { QStringLiteral("article"), m->article() },
                          { QStringLiteral("software"), versionText(m->version().major, m->version().minor) } };
    if (m->hasValue(ZVO_OBJ_SYSTEM_STATUS))
        settings.insert(QStringLiteral("car"), statusCar(m));
    if (m->hasValue(ZVO_OBJ_ESM))
        settings.insert(QStringLiteral("esm"), zvoDecodeEsmTypes(m->value(ZVO_OBJ_ESM)).current);
    if (m->hasValue(ZVO_OBJ_DRIVE_SELECT))
        settings.insert(QStringLiteral("selector"), intArray(selectorRows(m)));
    if (m->hasValue(ZVO_OBJ_CC_LEVER))
        settings.insert(QStringLiteral("cruiseLever"), zvoDecodeOption(m->value(ZVO_OBJ_CC_LEVER)).on);
    if (m->hasValue(ZVO_OBJ_IGNORE_DS))
        settings.insert(QStringLiteral("ignoreDriveSelect"), zvoDecodeOption(m->value(ZVO_OBJ_IGNORE_DS)).on);
    settings.insert(QStringLiteral("profiles"), intArray(written));
    const QString settingsPath = dir.filePath(settingsFileName());
    QSaveFile file(settingsPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(settings).toJson()) < 0 || !file.commit()) {
        m->fail(zvoCliUsage, tx("%1 cannot be written: %2").arg(settingsPath, file.errorString()));
        return;
    }
    m->json.insert(QStringLiteral("dir"), dir.absolutePath());
    m->json.insert(QStringLiteral("profiles"), intArray(written));
    m->lines << tx("Read %1 profiles and the settings into %2").arg(written.size()).arg(QDir::toNativeSeparators(dir.absolutePath()));
    m->summary = tx("%1 profiles into %2").arg(written.size()).arg(QDir::toNativeSeparators(dir.absolutePath()));
    m->succeed();
}

void zvoCli::set(zvoCliModule *m, const Options &)
{
    const Input &in = *m_input;
    QPointer<zvoCliModule> guard(m);
    auto done = [guard] {
        if (guard) {
            guard->summary = guard->lines.join(QStringLiteral("; "));
            guard->succeed();
        }
    };
    if (in.what == QLatin1String("car")) {
        const QVector<int> cars = supportedCars(m);
        if (!cars.contains(in.number)) {
            m->fail(zvoCliRefused, tx("The module does not support car %1; it supports %2.")
                                       .arg(in.number)
                                       .arg(joinNumbers(cars)));
            return;
        }
        const int car = in.number;
        m->restartAfter(zvoEncodeCarSelectionStore(car), [guard, car] {
            if (!guard)
                return;
            const int now = statusCar(guard);
            if (now != car) {
                guard->fail(zvoCliRefused, tx("After its restart the module reports car %1, not %2.").arg(now).arg(car));
                return;
            }
            guard->lines << tx("Car: %1 stored, the module restarted").arg(car);
            guard->summary = guard->lines.join(QStringLiteral("; "));
            guard->succeed();
        });
        return;
    }
    if (in.what == QLatin1String("esm")) {
        if (!esmTypes(m).contains(in.number)) {
            m->fail(zvoCliRefused, tx("The module knows no ESM %1; it knows %2.").arg(in.number).arg(joinNumbers(esmTypes(m))));
            return;
        }
        sendSetting(m, zvoEncodeEsmSelectionStore(in.number), tx("ESM"), false, done);
        return;
    }
    if (in.what == QLatin1String("selector")) {
        const QString problem = selectorProblem(m, in.rows);
        if (!problem.isEmpty()) {
            m->fail(zvoCliRefused, tx("The drive-select table was not sent: %1.").arg(problem));
            return;
        }
        sendSetting(m, zvoEncodeDriveSelectStore(in.rows), tx("Drive select"), false, done);
        return;
    }
    const bool lever = in.what == QLatin1String("cruise-lever");
    const quint16 object = lever ? ZVO_OBJ_CC_LEVER : ZVO_OBJ_IGNORE_DS;
    if (!m->offers(object)) {
        m->fail(zvoCliRefused, tx("The module does not offer %1.").arg(in.what));
        return;
    }
    // Written as the window writes it (until the ignition is switched off).
    sendSetting(m, zvoEncodeOptionWrite(object, in.on), lever ? tx("Cruise-control lever") : tx("Ignore drive select"),
                true, done);
}

void zvoCli::apply(zvoCliModule *m, const Options &)
{
    const Input &in = *m_input;
    const QJsonObject &s = in.settings;
    auto steps = std::make_shared<QList<Step>>();
    QPointer<zvoCliModule> guard(m);
    // The car first: the drive-select modes depend on it, and the module
    // restarts after it.
    if (s.contains(QStringLiteral("car"))) {
        const int car = s.value(QStringLiteral("car")).toInt();
        steps->append([guard, car](std::function<void()> next) {
            if (statusCar(guard) == car || car == 0) {
                next();
                return;
            }
            if (!supportedCars(guard).contains(car)) {
                guard->fail(zvoCliRefused, tx("The module does not support car %1; it supports %2.")
                                               .arg(car)
                                               .arg(joinNumbers(supportedCars(guard))));
                return;
            }
            guard->restartAfter(zvoEncodeCarSelectionStore(car), [guard, car, next] {
                if (statusCar(guard) != car) {
                    guard->fail(zvoCliRefused,
                                tx("After its restart the module reports car %1, not %2.").arg(statusCar(guard)).arg(car));
                    return;
                }
                guard->lines << tx("Car: %1 stored, the module restarted").arg(car);
                next();
            });
        });
    }
    if (s.contains(QStringLiteral("esm"))) {
        const int esm = s.value(QStringLiteral("esm")).toInt();
        steps->append([guard, esm](std::function<void()> next) {
            if (zvoDecodeEsmTypes(guard->value(ZVO_OBJ_ESM)).current == esm) {
                next();
                return;
            }
            if (!esmTypes(guard).contains(esm)) {
                guard->fail(zvoCliRefused,
                            tx("The module knows no ESM %1; it knows %2.").arg(esm).arg(joinNumbers(esmTypes(guard))));
                return;
            }
            sendSetting(guard, zvoEncodeEsmSelectionStore(esm), tx("ESM"), false, next);
        });
    }
    if (s.contains(QStringLiteral("selector"))) {
        QVector<int> rows;
        for (const QJsonValue &v : s.value(QStringLiteral("selector")).toArray())
            rows << v.toInt();
        steps->append([guard, rows](std::function<void()> next) {
            if (selectorRows(guard) == rows) {
                next();
                return;
            }
            const QString problem = selectorProblem(guard, rows);
            if (!problem.isEmpty()) {
                guard->fail(zvoCliRefused, tx("The drive-select table was not sent: %1.").arg(problem));
                return;
            }
            sendSetting(guard, zvoEncodeDriveSelectStore(rows), tx("Drive select"), false, next);
        });
    }
    for (const auto &option : { std::make_pair(quint16(ZVO_OBJ_CC_LEVER), QStringLiteral("cruiseLever")),
                                std::make_pair(quint16(ZVO_OBJ_IGNORE_DS), QStringLiteral("ignoreDriveSelect")) }) {
        if (!s.contains(option.second))
            continue;
        const bool on = s.value(option.second).toBool();
        const quint16 object = option.first;
        steps->append([guard, object, on](std::function<void()> next) {
            if (!guard->offers(object) || zvoDecodeOption(guard->value(object)).on == on) {
                next();
                return;
            }
            sendSetting(guard, zvoEncodeOptionWrite(object, on),
                        object == ZVO_OBJ_CC_LEVER ? tx("Cruise-control lever") : tx("Ignore drive select"), true, next);
        });
    }
    for (auto it = in.profiles.cbegin(); it != in.profiles.cend(); ++it) {
        const int number = it.key();
        const QByteArray chain = it.value();
        steps->append([guard, number, chain](std::function<void()> next) {
            // A profile the module holds already (the same maps and switches,
            // as far as it offers them) is not stored again.
            if (guard->hasCapabilities() && guard->hasValue(zvoProfileObject(number))) {
                const ProfileCapabilities &caps = guard->capabilities();
                const zvoProfile p = zvoParseProfileChain(chain);
                if (zvoProfileChainFit(chain, caps).isEmpty()
                    && zvoScopeProfile(p, caps)
                           == zvoScopeProfile(zvoParseProfileChain(guard->value(zvoProfileObject(number))), caps)) {
                    next();
                    return;
                }
            }
            sendProfile(guard, number, chain, SERIAL_CMD_STORE, next);
        });
    }
    runSteps(m, steps, [guard] {
        if (!guard)
            return;
        if (guard->lines.isEmpty())
            guard->lines << tx("The module holds all of it already; nothing was sent.");
        guard->summary = guard->lines.join(QStringLiteral("; "));
        guard->succeed();
    });
}

// The window's import shows such maps as their defaults and stores nothing
// until Save; the command line stores at once, so it asks for --yes. Only
// a store is asked about: --test keeps nothing once the ignition is off.
// What the module cannot take at all is left to sendProfile() to refuse.
bool zvoCli::mayReplaceMapsWithDefaults(zvoCliModule *m, const Options &o)
{
    if (o.test || !m->hasCapabilities())
        return true;
    if (!zvoProfileChainFit(m_input->chain, m->capabilities()).isEmpty())
        return true;
    const quint32 missing =
        zvoProfileDocument::mapMaskOf(m->capabilities()) & ~zvoProfileChainMaps(m_input->chain);
    if (missing == 0)
        return true;
    QStringList names;
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if (missing & (1u << type))
            names << mapName(type);
    const QString list = names.join(QStringLiteral(", "));
    if (!o.yes) {
        m->fail(zvoCliUsage, tx("Profile %1 was not stored: the file holds no points for the maps %2, which would "
                                "become their defaults on the module. Give --yes to store it anyway.")
                                 .arg(o.profile)
                                 .arg(list));
        return false;
    }
    m_err << programName() << ": " << moduleName(m) << ": "
          << tx("Warning: %1").arg(tx("profile %1: the maps %2 become their defaults.").arg(o.profile).arg(list))
          << '\n';
    m_err.flush();
    return true;
}

void zvoCli::backup(zvoCliModule *m)
{
    zvoBackupEntry entry;
    QString error;
    if (m->profiles()->backupChains().isEmpty()) {
        m->fail(zvoCliRefused, tx("The module sent no profile to back up."));
        return;
    }
    if (!m->backUp(zvoProfileBackups::reasonUser(), &entry, &error)) {
        m->fail(zvoCliUsage, tx("The profiles could not be backed up: %1").arg(error));
        return;
    }
    m->json.insert(QStringLiteral("backup"), entry.folder);
    m->lines << tx("Backed up into %1").arg(QDir::toNativeSeparators(entry.folder));
    m->summary = m->lines.last();
    m->succeed();
}

void zvoCli::restore(zvoCliModule *m, const Options &o)
{
    const zvoBackupEntry &entry = m_input->backup;
    if (entry.article != m->article()) {
        m->fail(zvoCliUsage, tx("The backup is of module %1, this module is %2.").arg(entry.article, m->article()));
        return;
    }
    // Another module of the same article, or one that cannot be told apart
    // from this one: only when asked for.
    const zvoDeviceIdentity from = entry.moduleIdentity();
    if (!zvoIdentity::isSame(from, m->identity())) {
        QString warning = tx("The backup %1 is of the module %2, this is the module %3.")
                              .arg(QFileInfo(entry.folder).fileName(), from.displayText(), moduleName(m));
        if (!from.isKnown() || !m->identity().isKnown())
            warning += QLatin1Char(' ')
                       + tx("Without a serial number or place of both modules they cannot be told apart.");
        if (!o.yes) {
            m->fail(zvoCliUsage, tx("%1 Restore it onto this module with --yes.").arg(warning));
            return;
        }
        m_err << programName() << ": " << moduleName(m) << ": " << tx("Warning: %1").arg(warning) << '\n';
        m_err.flush();
    }
    // This module's backup before the stores never takes the place of the
    // one restored.
    m->spareBackup(entry.folder);
    auto steps = std::make_shared<QList<Step>>();
    QPointer<zvoCliModule> guard(m);
    for (auto it = m_input->profiles.cbegin(); it != m_input->profiles.cend(); ++it) {
        const int number = it.key();
        const QByteArray chain = it.value();
        steps->append([guard, number, chain](std::function<void()> next) {
            sendProfile(guard, number, chain, SERIAL_CMD_STORE, next);
        });
    }
    const QString folder = entry.folder;
    runSteps(m, steps, [guard, folder] {
        if (!guard)
            return;
        guard->json.insert(QStringLiteral("backup"), folder);
        guard->summary = guard->lines.join(QStringLiteral("; "));
        guard->succeed();
    });
}

void zvoCli::factoryDefaults(zvoCliModule *m, const Options &o)
{
    QPointer<zvoCliModule> guard(m);
    auto finish = [guard](const QString &what) {
        return [guard, what](const zvoTransferResult &r) {
            if (!guard)
                return;
            if (!r.applied() && !r.stored()) {
                guard->fail(zvoCliRefused, tx("%1: %2").arg(what, zvoCliModule::resultText(r)));
                return;
            }
            guard->lines << tx("%1: %2").arg(what, zvoCliModule::resultText(r));
            guard->summary = guard->lines.last();
            guard->succeed();
        };
    };
    if (o.profile) {
        if (!m->offers(zvoProfileObject(o.profile))) {
            m->fail(zvoCliRefused, tx("Profile %1: the module has no such profile.").arg(o.profile));
            return;
        }
        m->write(zvoEncodeProfileDefaults(o.profile - 1), finish(tx("Factory defaults of profile %1").arg(o.profile)));
        return;
    }
    if (!m->offers(ZVO_OBJ_FACTORY_DEFAULTS)) {
        m->fail(zvoCliRefused, tx("The module does not offer its factory defaults."));
        return;
    }
    m->write(zvoEncodeModuleFactoryDefaults(), finish(tx("Factory defaults")));
}

namespace {

// What --port takes to name the module of `updater` again: its serial
// number, else its place, else its update drive.
QString portHint(const onlineupdate *updater)
{
    const zvoDeviceIdentity id = updater->targetModule();
    const QString drive = updater->targetDrive();
    return !id.serialNumber.isEmpty() ? id.serialNumber
           : !id.location.isEmpty()   ? id.location
           : !drive.isEmpty()         ? QDir::toNativeSeparators(drive)
                                      : QStringLiteral("PORT");
}

} // namespace

onlineupdate *zvoCli::makeUpdater(zvoCliModule *m, bool online, const zvoDeviceIdentity &target)
{
    onlineupdate *updater = nullptr;
    if (online) {
        const zvoConfiguration config = zvoConfiguration::load();
        if (!config.problem.isEmpty() && !m_saidConfigurationProblem) {
            m_saidConfigurationProblem = true;   // once per command, not per module
            m_err << programName() << ": " << config.problem << '\n';
            m_err.flush();
        }
        if (config.serviceUrl.isEmpty()) {
            m->fail(zvoCliRefused, tx("No update service is configured."));
            return nullptr;
        }
        updater = zvoUpdateCoordinator::createUpdater(config);
    } else {
        updater = new onlineupdate;
    }
    // Each module has its own updater, bound to it: its drive and its port
    // are found by its identity, never another module's.
    updater->setParent(m);
    updater->setClock(m->clock());
    updater->setDeviceLists(m_env.volumes, m_env.ports);
    updater->setTargetModule(target);
    if (m_env.rebootTimeoutMs > 0)
        updater->setRebootTimeout(m_env.rebootTimeoutMs);
    if (m_env.driveSearchLimitMs > 0)
        updater->setDriveSearchLimit(m_env.driveSearchLimitMs);

    QPointer<zvoCliModule> guard(m);
    connect(updater, &onlineupdate::MessageBroadcast, m, [this, guard](const QString &text) {
        m_err << moduleName(guard) << ": " << text << '\n';
        m_err.flush();
    });
    connect(updater, &onlineupdate::firmwareProgress, m, [this, guard](qint64 received, qint64 total) {
        if (total > 0)
            m_err << tx("%1: downloaded %2 of %3 bytes").arg(moduleName(guard)).arg(received).arg(total) << '\n';
        m_err.flush();
    });
    // The module is back as its own port (by identity): connect there only,
    // and its version tells the updater whether the firmware took.
    auto *watch = new zvoTimer(m->clock(), updater);
    watch->setInterval(onlineupdate::kPollIntervalMs);
    connect(updater, &onlineupdate::busyChanged, watch, [watch](bool busy) {
        if (busy)
            watch->start();
    });
    connect(watch, &zvoTimer::timeout, m, [this, guard, updater, watch, target] {
        if (!guard || updater->installState() != onlineupdate::VerifyVersion)
            return;
        const QString back = updater->targetPort();
        if (back.isEmpty())
            return;   // until the updater's time for the answer ends
        watch->stop();
        guard->setDeviceIdentity(portEntry(back).identity());
        guard->reopen(back, [guard, updater, target] {
            if (!guard)
                return;
            if (!target.article.isEmpty() && guard->article() != target.article) {
                guard->fail(zvoCliRefused, tx("The port %1 answered as module %2, not as %3.")
                                               .arg(guard->port(), guard->article(), target.article));
                return;
            }
            updater->moduleVersionReported(guard->version().major, guard->version().minor);
        });
    });
    connect(updater, &onlineupdate::updateEnded, m, [guard, updater](const zvoUpdateOutcome &outcome) {
        if (!guard || guard->isFinished())
            return;
        switch (outcome.kind) {
        case zvoUpdateOutcome::Installed: {
            const QString version = versionText(guard->version().major, guard->version().minor);
            guard->json.insert(QStringLiteral("software"), version);
            guard->lines << tx("The module runs software %1.").arg(version);
            guard->summary = guard->lines.last();
            guard->succeed();
            return;
        }
        case zvoUpdateOutcome::DownloadFailed:
            // the service or the network, not the module: nothing was written
            guard->fail(zvoCliLinkFailed, tx("The firmware could not be downloaded: %1.").arg(outcome.text));
            break;
        case zvoUpdateOutcome::NotOffered:
            guard->fail(zvoCliRefused, tx("No firmware can be fetched for the module: %1.").arg(outcome.text));
            break;
        case zvoUpdateOutcome::InstallFailed:
        case zvoUpdateOutcome::Cancelled:
            guard->fail(zvoCliRefused, outcome.text);
            break;
        }
        // Left in update mode (an installation that failed, or a module
        // found as its drive whose firmware could not be fetched): said.
        const bool installing =
            outcome.kind == zvoUpdateOutcome::InstallFailed || outcome.kind == zvoUpdateOutcome::Cancelled;
        if (!updater->targetDrive().isEmpty() && (installing || updater->targetModule().isKnown()))
            guard->addError(tx("Module %1: still in update mode: copy a valid firmware file onto its drive "
                               "with \"%2 update FILE --yes --port %3\", or remove power from the module.")
                                .arg(moduleName(guard), programName(), portHint(updater)));
    });
    return updater;
}

namespace {

// update FILE: the updater asks for the file once the module's drive is there.
void installFileWhenWanted(onlineupdate *updater, zvoCliModule *m, const QString &file)
{
    QPointer<zvoCliModule> guard(m);
    QObject::connect(updater, &onlineupdate::firmwareFileWanted, m, [guard, updater, file](const QString &, const QString &, qint64) {
        QString error;
        if (!updater->installFile(file, &error) && guard) {
            // the module stays in update mode: the end of the installation
            // says so and what to do
            guard->addError(error);
            updater->cancelInstallation();
        }
    });
}

// update --online: once the service's index is there, `begin` decides.
void whenIndexReceived(onlineupdate *updater, zvoCliModule *m, std::function<void(bool)> begin)
{
    if (updater->indexReceived())
        begin(true);
    else
        QObject::connect(updater, &onlineupdate::indexFinished, m, begin);
}

// Downloads the firmware for `article`; `install` once it is there. A
// failed download ends the update with its outcome (makeUpdater).
void downloadThen(onlineupdate *updater, zvoCliModule *m, const QString &article, std::function<void()> install)
{
    QPointer<zvoCliModule> guard(m);
    QObject::connect(updater, &onlineupdate::gotFirmware, m, [guard, install](downloadState_t s, const QString &) {
        if (guard && !guard->isFinished() && s == DownloadFinished)
            install();
    });
    updater->downloadFirmware(article);
}

QString serviceProblem(onlineupdate *updater)
{
    return updater->indexProblem().isEmpty() ? tx("The update service could not be reached.") : updater->indexProblem();
}

} // namespace

void zvoCli::update(zvoCliModule *m, const Options &)
{
    const QString file = m_input->firmwareFile;
    const QString article = m->article();
    const bool online = file.isEmpty();
    onlineupdate *updater = makeUpdater(m, online, m->identity());
    if (!updater)
        return;
    QPointer<zvoCliModule> guard(m);
    auto requested = std::make_shared<bool>(false);
    handleUpdateInterrupts(m, updater, requested, false);
    auto install = [guard, updater, online, requested] {
        if (!guard || guard->isFinished())
            return;
        const int major = guard->version().major, minor = guard->version().minor;
        updater->excludeDrivesPresent();   // other modules' drives, never this one's
        *requested = true;
        guard->sendAndClose(zvoEncodeUpdateMode(), [] {});
        if (online)
            updater->startInstallation();
        else
            updater->startManualInstallation(major, minor);
    };
    if (!online) {
        installFileWhenWanted(updater, m, file);
        install();
        return;
    }
    whenIndexReceived(updater, m, [this, guard, updater, article, install](bool received) {
        if (!guard || guard->isFinished())
            return;
        if (!received) {
            guard->fail(zvoCliLinkFailed, serviceProblem(updater));
            return;
        }
        const qint64 offered = updater->offeredVersionNumber(article);
        if (offered < 0) {
            guard->fail(zvoCliRefused, tx("The update service offers no firmware for module %1.").arg(article));
            return;
        }
        const qint64 running = qint64(guard->version().major) * 100 + guard->version().minor;
        if (running >= offered && guard->incompatible().isEmpty()) {
            guard->json.insert(QStringLiteral("software"), versionText(guard->version().major, guard->version().minor));
            guard->lines << tx("Up to date: the module runs %1, the service offers %2.")
                                .arg(versionText(guard->version().major, guard->version().minor),
                                     updater->offeredVersionText(article));
            guard->summary = guard->lines.last();
            guard->succeed();
            return;
        }
        m_err << tx("%1: installing %2 on the module (it runs %3)")
                     .arg(moduleName(guard), updater->offeredVersionText(article),
                          versionText(guard->version().major, guard->version().minor))
              << '\n';
        m_err.flush();
        downloadThen(updater, guard, article, install);
    });
}

// A module already in update mode: the firmware goes onto its drive and the
// module is then found back by its identity and asked for its version. The
// online update needs the module's article: the newest backup recorded for
// this module names it.
void zvoCli::updateFromDrive(zvoCliModule *m, const zvoDevices::VolumeEntry &drive)
{
    const QString file = m_input->firmwareFile;
    const bool online = file.isEmpty();
    zvoDeviceIdentity target = drive.identity();
    if (online) {
        const QString root = m_env.backupRoot.isEmpty() ? zvoProfileBackups::defaultRoot() : m_env.backupRoot;
        zvoBackupEntry newest;
        for (const zvoBackupEntry &e : zvoProfileBackups(root).list())
            if (!e.module.isEmpty() && !e.article.isEmpty() && zvoIdentity::isDriveOf(drive.identity(), e.module)
                && (!newest.created.isValid() || e.created > newest.created))
                newest = e;
        if (newest.article.isEmpty()) {
            m->fail(zvoCliUsage, tx("Module %1 is in update mode and no backup names its article, so the update "
                                    "service cannot be asked for its firmware. Use \"%2 update FILE --yes\" with "
                                    "the firmware file for this module.")
                                     .arg(target.displayText(), programName()));
            return;
        }
        target.article = newest.article;
    }
    onlineupdate *updater = makeUpdater(m, online, target);
    if (!updater)
        return;
    handleUpdateInterrupts(m, updater, std::make_shared<bool>(true), true);
    m_err << tx("%1: in update mode, its drive is %2").arg(moduleName(m), QDir::toNativeSeparators(drive.rootPath))
          << '\n';
    m_err.flush();
    if (!online) {
        installFileWhenWanted(updater, m, file);
        updater->startManualInstallation(-1, 0);
        return;
    }
    QPointer<zvoCliModule> guard(m);
    const QString article = target.article;
    whenIndexReceived(updater, m, [guard, updater, article](bool received) {
        if (!guard || guard->isFinished())
            return;
        if (!received) {
            guard->fail(zvoCliLinkFailed, serviceProblem(updater));
            return;
        }
        if (updater->offeredVersionNumber(article) < 0) {
            guard->fail(zvoCliRefused, tx("The update service offers no firmware for module %1.").arg(article));
            return;
        }
        downloadThen(updater, guard, article, [updater] { updater->startInstallation(); });
    });
}

void zvoCli::handleUpdateInterrupts(zvoCliModule *m, onlineupdate *updater, std::shared_ptr<bool> requested,
                                    bool fromDrive)
{
    QPointer<zvoCliModule> guard(m);
    auto deferred = std::make_shared<bool>(false);   // the first interrupt waits for the firmware's write
    // The firmware is on the drive: the module installs it by itself.
    auto stopWritten = [this, guard, updater] {
        if (!guard || guard->isFinished())
            return;
        guard->fail(zvoCliInterrupted,
                    tx("Interrupted after the new firmware was written onto the update drive of module %1: the "
                       "module installs it and restarts by itself. Check its software version with \"%2 info "
                       "--port %3\" once it is back.")
                        .arg(moduleName(guard), programName(), portHint(updater)));
        updater->cancel();
    };
    connect(updater, &onlineupdate::firmwareWritten, m, [deferred, stopWritten](const QString &) {
        if (*deferred)
            stopWritten();
    });
    m->setInterruptHandler([this, guard, updater, requested, fromDrive, deferred, stopWritten](int count) {
        if (!guard || guard->isFinished())
            return;
        const int state = updater->installState();
        if (state == onlineupdate::WaitForModule || state == onlineupdate::VerifyVersion) {
            stopWritten();
            return;
        }
        const QString drive = updater->targetDrive();
        const QString finish = tx("Finish the update with \"%1 update FILE --yes --port %2\" (or \"update "
                                  "--online --yes\"), or remove power from the module (USB cable and ignition).")
                                   .arg(programName(), portHint(updater));
        if (state == onlineupdate::Idle && !*requested) {
            // Nothing has been asked of the module yet.
            guard->fail(zvoCliInterrupted, tx("Interrupted before the module was asked into update mode: nothing "
                                              "was changed on it."));
            updater->cancel();
            return;
        }
        if (state == onlineupdate::Idle && fromDrive) {
            // A module found in update mode, nothing written yet.
            guard->fail(zvoCliInterrupted, tx("Interrupted before anything was written: module %1 stays in update "
                                              "mode (its update drive is %2).")
                                               .arg(moduleName(guard), QDir::toNativeSeparators(drive)));
            guard->addError(finish);
            updater->cancel();
            return;
        }
        if (count < 2) {
            // The module is (going) into update mode: it is not left there
            // without a firmware when this can be helped.
            *deferred = true;
            m_err << tx("%1: interrupted: the module has been asked into update mode; its new firmware is written "
                        "as soon as its update drive is there. Interrupt again to stop at once (the module then "
                        "stays in update mode).")
                         .arg(moduleName(guard))
                  << '\n';
            m_err.flush();
            return;
        }
        const QString state_text =
            drive.isEmpty()
                ? tx("Stopped before a new firmware was written: module %1 was asked into update mode and its "
                     "update drive has not appeared yet; it may still appear.")
                      .arg(moduleName(guard))
                : tx("Stopped before a new firmware was written: module %1 is in update mode (its update drive is "
                     "%2).")
                      .arg(moduleName(guard), QDir::toNativeSeparators(drive));
        guard->fail(zvoCliInterrupted, state_text);
        guard->addError(finish);
        updater->cancel();
    });
}

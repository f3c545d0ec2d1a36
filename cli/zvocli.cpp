/*
 * Runs the command line without a window: arguments become an Options, validate() reads the files
 * and values into one Input, and runModules() makes a zvoCliModule per port or update drive and
 * waits in a local event loop until each has finished. The handlers started by startCommand() work
 * through callbacks that hold a QPointer to their module, end with succeed() or fail(), and leave
 * results, lines and JSON in it for printing. m_json, m_command and m_multiple steer the output,
 * so run() sets them before the first message.
 */
#include "zvocli.h"

#include "applicationsettings.h"
#include "listofcarsdataset.h"
#include "onlineupdate.h"
#include "zvo_protocol.h"
#include "zvo_version.h"
#include "zvoclock.h"
#include "zvoconfiguration.h"
#include "zvoconsole.h"
#include "zvofirmwarefile.h"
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
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// The context "zvoCli" is fixed here because the free functions of this unit have no class whose
// tr() they could use. Texts built before loadLanguage() has installed a translator come out as
// written in the source.
QString tx(const char *text)
{
    return QCoreApplication::translate("zvoCli", text);
}

// Used when --timeout is absent. The same number limits the wait for each answer and the time
// after which a port where nothing answers is given up.
const int kDefaultTimeoutMs = 10000;
// A day is 86 400 000 ms, which still fits an int, so the timeout can be narrowed from qint64 to
// int after parsing without losing anything.
const int kMaxSeconds = 86400;            // --timeout, --deadline: at most a day
const int kProgressIntervalMs = 1000;
// Written as "format" into settings.json and compared for equality on reading. A file without the
// field yields 0 and is therefore refused like one of another format.
const int kSettingsFormat = 1;
// The reader asks for one byte more than this, so a file that is too large shows by its length
// without being loaded as a whole.
const int kMaxSettingsFileSize = 64 * 1024;

QString settingsFileName() { return QStringLiteral("settings.json"); }

QJsonArray messagesJson(const QList<zvoCliMessage> &messages)
{
    QJsonArray a;
    for (const zvoCliMessage &m : messages)
        a.append(QJsonObject{ { QStringLiteral("code"), m.code }, { QStringLiteral("message"), m.text } });
    return a;
}

// "-1" and the like: a value (refused by its own range), not an option.
bool isNegativeNumber(const QString &arg)
{
    // The parser asks this for arguments that begin with a dash. "-1" or "-0.5" converts and
    // becomes a positional argument, so "set esm -1" reaches the range check and gets its message
    // instead of "Unknown option"; "-h" does not convert and stays an option.
    bool ok = false;
    arg.toDouble(&ok);
    return ok;
}

// A whole number within [min, max] held in a JSON value.
bool wholeNumberIn(const QJsonValue &v, double min, double max)
{
    // A string such as "3" is refused here, since JSON keeps numbers and strings apart and the
    // later toInt() would turn the string into 0 without a word.
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The comparison with floor() catches fractions: 3.5 becomes 3 and differs, while 254.0 passes
    // for an upper limit of 254. Without it toInt() would later read 3.5 as its default 0, and
    // apply would send a value nobody wrote.
    return std::isfinite(d) && std::floor(d) == d && d >= min && d <= max;
}

// Why the settings of a folder read wrote cannot be applied; empty when
// every field present has its type and range (what the module knows is
// checked against the module itself).
QString settingsProblem(const QJsonObject &s)
{
    const auto field = [](const char *name) { return QString::fromLatin1(name); };
    // Zero is accepted although "set car" starts at 1: read writes 0 when the module had detected
    // no car, and apply then leaves the car alone. A folder written by read must pass this check
    // again.
    if (s.contains(field("car")) && !wholeNumberIn(s.value(field("car")), 0, 65535))
        return tx("\"%1\" is not a number from %2 to %3.").arg(field("car")).arg(0).arg(65535);
    if (s.contains(field("esm")) && !wholeNumberIn(s.value(field("esm")), 0, 254))
        return tx("\"%1\" is not a number from %2 to %3.").arg(field("esm")).arg(0).arg(254);
    if (s.contains(field("selector"))) {
        const QJsonValue rows = s.value(field("selector"));
        // Only the type, the length and the range of the rows are judged here. Whether the row
        // count and the modes suit the module is decided by selectorProblem() once the module has
        // been read.
        if (!rows.isArray() || rows.toArray().size() > 255)
            return tx("\"%1\" is not a list of numbers from %2 to %3.").arg(field("selector")).arg(0).arg(255);
        for (const QJsonValue &v : rows.toArray())
            if (!wholeNumberIn(v, 0, 255))
                return tx("\"%1\" is not a list of numbers from %2 to %3.").arg(field("selector")).arg(0).arg(255);
    }
    // toBool() gives false for a value that is no boolean, so "cruiseLever": 1 would switch the
    // lever off when applied. Such a value is refused here instead.
    for (const char *name : { "cruiseLever", "ignoreDriveSelect" })
        if (s.contains(field(name)) && !s.value(field(name)).isBool())
            return tx("\"%1\" is neither true nor false.").arg(field(name));
    // Absent fields are no problem: apply builds a step for each field that is present and leaves
    // the other settings of the module as they are.
    return QString();
}
// Numbered from 1, as the user counts profiles. read, apply and the check of foreign files in a
// folder all take the name from here, so a changed pattern would make existing folders look
// foreign.
QString profileFileName(int number) { return QStringLiteral("profile-%1.zvp").arg(number); }

// Why read must not write `folder`; empty when it may: the folder is new,
// empty, or holds only what read writes (it is replaced as a whole).
QString folderProblem(const QString &folder)
{
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    // This has to come before the test for a missing folder. exists() follows links, so a dangling
    // link also reports false there and would be taken for a new folder.
    if (info.isSymLink() && !info.exists())
        return tx("%1 is a link to nothing.").arg(shown);
    if (!info.exists())
        return QString();
    if (!info.isDir())
        return tx("%1 is no folder.").arg(shown);
    QStringList ours{ settingsFileName() };
    for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n)
        ours << profileFileName(n);
    QStringList others;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The names alone are not enough: a subfolder called settings.json, or a link named
    // profile-1.zvp, also counts as foreign. The folder is later replaced and its old files
    // deleted, so anything that read could not have made keeps it from being touched.
    for (const QFileInfo &e : entries)
        if (!ours.contains(e.fileName()) || !e.isFile() || e.isSymLink())
            others << e.fileName();
    if (!others.isEmpty())
        return tx("%1 holds files that read does not write (%2): give a new or empty folder, or one that read "
                  "wrote.")
            .arg(shown, others.join(QStringLiteral(", ")));
    return QString();
}

// The minor number is padded to two digits, so 1 and 5 give "1.05" and 1 and 10 give "1.10". The
// version comparisons in the update commands use the same two-digit reading, as major * 100 +
// minor.
QString versionText(int major, int minor) { return QString::asprintf("%d.%02d", major, minor); }

// The year is held as an offset from 2000: 24, 3, 7 becomes "2024-03-07". The ISO order is used in
// the text output as well as in the JSON.
QString dateText(int year, int month, int day)
{
    return QString::asprintf("%04d-%02d-%02d", year + 2000, month, day);
}

// "on"/"off" (also 1/0, true/false, yes/no, ein/aus).
bool parseSwitch(const QString &text, bool *on)
{
    // Lower case first, so "ON" and "Ein" match too. `on` is left as it was when the text is
    // neither, and the caller reports the bad value.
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

// Accepts a whole number within [low, high], both included, and writes to `value` only on success.
// It serves --profile and the values of set.
bool parseNumber(const QString &text, int low, int high, int *value)
{
    bool ok = false;
    // Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is octal, thus 8. Blanks
    // around the number are dropped, so "0, 2, 1" works as a selector list; an empty part, as in
    // "0,,1", fails to convert and is refused.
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
    // Built on first use and kept until the program ends, so the references handed out stay valid
    // in callbacks that run long after the call, and the modules of a run with --all share one
    // list.
    static const QJsonObject list = zvoUpdateCoordinator::startCarList(QString());
    return list;
}

// Steps run one after the other; each calls `next` when it is done (or ends
// the module's run instead).
using Step = std::function<void(std::function<void()> next)>;
// Chains asynchronous steps: it takes the first one off the shared list and hands it a `next` that
// calls this function again. A step that fails simply does not call `next`, so the following steps
// and `done` do not run. The list is shared because it must outlive the caller, which returns
// while the first answer is still awaited.
void runSteps(zvoCliModule *m, std::shared_ptr<QList<Step>> steps, std::function<void()> done)
{
    // A step may have ended the run and still have called back, or an interrupt may have come
    // between two steps. Nothing further is sent in that case.
    if (m->isFinished())
        return;
    if (steps->isEmpty()) {
        done();
        return;
    }
    // Copied out of the list before it runs, since a step that calls `next` at once re-enters this
    // function and changes the list while the step is still executing.
    const Step step = steps->takeFirst();
    QPointer<zvoCliModule> guard(m);
    step([guard, steps, done] {
        // The steps themselves use their module pointer without a test. They may do so because
        // this check stands before each step is started.
        if (guard)
            runSteps(guard, steps, done);
    });
}

// The texts of what was done so far, for a summary line: the backups
// taken before a change only when nothing else was done.
QString resultsText(const zvoCliModule *m)
{
    QStringList texts, backups;
    // Each result goes into one of two lists, and the backups are used when the other is empty. An
    // apply that backed up and stored two profiles is summed up by the two profiles; a plain
    // backup command is summed up by its backup.
    for (const zvoCliResult &r : m->results())
        (r.what == QLatin1String("backup") ? backups : texts) << r.text;
    return (texts.isEmpty() ? backups : texts).join(QStringLiteral("; "));
}

// The translated names are for messages and the text output. The JSON of info uses zvoMapName()
// instead, so that scripts see the same names in each language; a type unknown here is shown as
// its number.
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
    // The order of the refusals matters: offered at all, capabilities known, file fits, and only
    // then the size in frames. Each later test uses what the earlier one established, and the fit
    // and the scoping both read the capabilities.
    if (!m->offers(object)) {
        m->fail(zvoCliRefused, QStringLiteral("not-offered"), tx("Profile %1: the module has no such profile.").arg(number));
        return;
    }
    if (!m->hasCapabilities()) {
        m->fail(zvoCliRefused, QStringLiteral("not-offered"), tx("Profile %1: the module did not say which maps it offers.").arg(number));
        return;
    }
    // The one check the window's Send makes too, on the file as the module
    // reads it: the same refusals, named with the same texts.
    const QList<zvoFitProblem> problems = zvoProfileChainFit(fileChain, m->capabilities());
    // All problems found are joined into one message, so the user can correct the file in one go
    // instead of meeting them one at a time.
    if (!problems.isEmpty()) {
        m->fail(zvoCliRefused, QStringLiteral("profile-does-not-fit"),
                tx("Profile %1 was not sent. %2").arg(number).arg(zvoFitProblemLines(problems, QStringLiteral(" "))));
        return;
    }
    QByteArray chain;
    // What is sent is not the file's bytes but a chain built anew from the parsed profile, after
    // it has been scoped to the maps and switches this module offers.
    zvoBuildProfileChain(zvoScopeProfile(zvoParseProfileChain(fileChain), m->capabilities()), chain);
    // The size is capped before it is narrowed to 16 bits: a chain of 65 540 bytes would otherwise
    // wrap round to 4 and seem to fit. The free queue space is compared in frames, so a profile
    // that cannot be queued completely is refused before its first frame.
    if (serial_frames_needed(uint16_t(qMin(chain.size(), 0xFFFF))) > serial_queue_free(m->session()->transmitPair(), 0)) {
        m->fail(zvoCliRefused, QStringLiteral("profile-too-large"), tx("Profile %1 was not sent: %2.")
                                   .arg(number)
                                   .arg(tx("the profile has too many points to be sent to the module")));
        return;
    }
    QPointer<zvoCliModule> guard(m);
    // Profiles are numbered from 1 for the user and from 0 in the write message, hence number - 1.
    // The objects in the value store go through zvoProfileObject(), which takes the number from 1.
    m->write(zvoEncodeProfileWrite(number - 1, command, chain), [guard, number, command, next](const zvoTransferResult &r) {
        if (!guard)
            return;
        // Which confirmation counts depends on the command, a lasting store or a write until the
        // ignition is off, so `command` is carried into the callback and judged together with the
        // answer.
        if (!zvoModuleSession::writeTaken(command, r)) {
            guard->fail(zvoCliRefused, zvoCliModule::refusalCode(r), tx("Profile %1: %2").arg(number).arg(zvoCliModule::resultText(r)));
            return;
        }
        guard->addResult(QStringLiteral("profile"), number, zvoCliModule::resultName(r),
                         tx("Profile %1: %2").arg(number).arg(zvoCliModule::resultText(r)));
        next();
    });
}

// A profile the module holds already (the same maps and switches, as far
// as it offers them) is not stored again; it is reported as unchanged.
void storeProfileIfChanged(zvoCliModule *m, int number, const QByteArray &chain, std::function<void()> next)
{
    // Without capabilities or without the module's own copy there is nothing to compare, and the
    // profile goes to sendProfile(), which accepts or refuses it.
    if (m->hasCapabilities() && m->hasValue(zvoProfileObject(number))) {
        const ProfileCapabilities &caps = m->capabilities();
        // Both sides are scoped to the same capabilities before they are compared, so differences
        // in parts the module does not offer do not cause a store. The fit is tested first:
        // otherwise a file the module cannot take might match after scoping and be reported as
        // unchanged instead of being refused.
        if (zvoProfileChainFit(chain, caps).isEmpty()
            && zvoScopeProfile(zvoParseProfileChain(chain), caps)
                   == zvoScopeProfile(zvoParseProfileChain(m->value(zvoProfileObject(number))), caps)) {
            m->addResult(QStringLiteral("profile"), number, QStringLiteral("unchanged"),
                         tx("Profile %1: the module holds it already, not sent").arg(number));
            next();
            return;
        }
    }
    sendProfile(m, number, chain, SERIAL_CMD_STORE, next);
}

// Whether anything was sent to the module (results other than unchanged
// ones and backups).
bool sentAnything(const zvoCliModule *m)
{
    // Backups are left out because they are written on the computer and send nothing to the
    // module. An apply that finds everything equal thus reports that the module holds all of it
    // already.
    for (const zvoCliResult &r : m->results())
        if (r.result != QLatin1String("unchanged") && r.what != QLatin1String("backup"))
            return true;
    return false;
}

// A write of a setting (`key`: its name in the results) whose confirmation
// must be "stored" (or "applied" when `appliedIsEnough`).
void sendSetting(zvoCliModule *m, const zvoObjectMessage &message, const QString &key, const QString &what,
                 bool appliedIsEnough, std::function<void()> next)
{
    QPointer<zvoCliModule> guard(m);
    m->write(message, [guard, key, what, appliedIsEnough, next](const zvoTransferResult &r) {
        if (!guard)
            return;
        // The difference lies in what the module keeps: car, ESM and drive-select table must be
        // confirmed as stored, while the two options last until the ignition is off and are
        // content with "applied".
        if (!(r.stored() || (appliedIsEnough && r.applied()))) {
            guard->fail(zvoCliRefused, zvoCliModule::refusalCode(r), tx("%1: %2").arg(what, zvoCliModule::resultText(r)));
            return;
        }
        // The number 0 marks a result that belongs to no profile; moduleEnvelope() leaves the
        // "number" field out for it.
        guard->addResult(key, 0, zvoCliModule::resultName(r), tx("%1: %2").arg(what, zvoCliModule::resultText(r)));
        next();
    });
}

// Decoded from the module's last value on each call and not cached here, since the steps of apply
// ask again after the module has restarted with another car.
QVector<int> supportedCars(zvoCliModule *m)
{
    QVector<int> cars;
    for (const quint16 id : zvoDecodeSupportedCars(m->value(ZVO_OBJ_CARS)).carIds)
        cars << id;
    return cars;
}

// The ESM values the module names as possible. The one currently chosen is a separate field of the
// same object and is read where it is needed.
QVector<int> esmTypes(zvoCliModule *m)
{
    QVector<int> types;
    for (const quint8 id : zvoDecodeEsmTypes(m->value(ZVO_OBJ_ESM)).types)
        types << id;
    return types;
}

// One mode per row, widened to int so that the rows can be compared directly with those parsed
// from the command line or from settings.json. The first row is the passive state, the following
// ones belong to the profiles from 1 on.
QVector<int> selectorRows(zvoCliModule *m)
{
    QVector<int> rows;
    for (const quint8 v : zvoDecodeDriveSelectTable(m->value(ZVO_OBJ_DRIVE_SELECT)).rows)
        rows << v;
    return rows;
}

// The car the module reports, with 0 standing for none detected. It also picks the list of
// drive-select modes, so after a change of car the answer of selectorProblem() can differ.
int statusCar(zvoCliModule *m) { return zvoDecodeStatus(m->value(ZVO_OBJ_SYSTEM_STATUS)).carId; }

// Why the module would not take the table `rows`; empty when it would.
QString selectorProblem(zvoCliModule *m, const QVector<int> &rows)
{
    const QVector<int> current = selectorRows(m);
    // The module's present table sets the length. A table for seven rows given with six values is
    // refused here, because the missing row would have no defined mode.
    if (rows.size() != current.size())
        return tx("the module's table has %1 rows, %2 values were given").arg(current.size()).arg(rows.size());
    QVector<int> modes;
    // The modes come from the built-in car list for the car the module reports. A car without an
    // entry gives an empty list, and the membership test below is then skipped, leaving only the
    // test for duplicates.
    for (const QJsonValue &v : selectorModes(carList(), statusCar(m)))
        modes << v.toObject().value(QStringLiteral("ID")).toInt();
    QVector<int> seen;
    for (int row = 0; row < rows.size(); ++row) {
        const int mode = rows.at(row);
        if (!modes.isEmpty() && !modes.contains(mode))
            return tx("mode %1 (row %2) is not one of the car's modes %3").arg(mode).arg(row).arg(joinNumbers(modes));
        // Mode 0 may stand in several rows, others in one. With 0,2,2 the loop notes 0 and 2, then
        // finds 2 again and reports it for row 2, rows being counted from 0.
        if (mode != 0 && seen.contains(mode))
            return tx("mode %1 is given to two rows (row %2)").arg(mode).arg(row);
        seen << mode;
    }
    return QString();
}

} // namespace

// The parsed command line. It is passed by const reference down to the commands and copied into
// their callbacks, because those run after the caller's frame may have gone.
struct zvoCli::Options {
    QString command;
    QStringList args;
    // The options given, as written ("--port"), in their order.
    QStringList given;
    QString port;
    bool all = false;
    bool json = false;
    bool yes = false;
    bool probe = false;
    bool test = false;
    bool online = false;
    bool force = false;
    bool help = false;
    bool version = false;
    bool quiet = false;
    bool verbose = false;
    bool progress = false;
    // Applies to each answer of the module, whereas deadlineMs covers the whole command. Both are
    // held in milliseconds although the user gives seconds.
    int timeoutMs = kDefaultTimeoutMs;
    qint64 deadlineMs = 0;   // 0: none
    QString lang;
    QString out;
    // Zero means that --profile was not given, which is possible because the accepted numbers
    // start at 1. factory-defaults takes 0 as the whole module, and write refuses it.
    int profile = 0;
};

// What the command reads before any module is touched.
struct zvoCli::Input {
    // One Input serves all modules of a run. validate() fills it before the first module is opened
    // and the commands only read it, so with --all they work from the same bytes even if the files
    // change meanwhile.
    QByteArray chain;                 // write
    QMap<int, QByteArray> profiles;   // apply, restore: number -> chain
    // Kept as the JSON object and not as separate fields, because apply has to tell a setting that
    // is absent from one that is 0 or false.
    QJsonObject settings;             // apply
    zvoBackupEntry backup;            // restore
    // set
    QString what;
    int number = 0;
    bool on = false;
    // The drive-select table as typed, one mode per row starting with the passive row.
    QVector<int> rows;
    // An absolute path. An empty one means the online update: both update paths decide by this and
    // do not look at the option again.
    QString firmwareFile;             // update FILE
    zvoFirmwareFileInfo firmware;     // what the file says of itself
};

zvoCli::zvoCli(const zvoCliEnvironment &environment, QTextStream &out, QTextStream &err, QObject *parent)
    : QObject(parent)
    , m_env(environment)
    , m_out(out)
    , m_err(err)
{
    // The lookups the environment leaves open are filled with the real system, so the rest of the
    // class can call them without a test. The clock, the device factory and the backup folder may
    // stay unset and are tested where they are used. The two streams are held by reference and
    // have to outlive this object.
    if (!m_env.ports)
        m_env.ports = [] { return zvoDevices::serialPorts(); };
    if (!m_env.volumes)
        m_env.volumes = [] { return zvoDevices::volumes(); };
    if (!m_env.errorIsTerminal)
        m_env.errorIsTerminal = [] { return zvoConsole::standardErrorIsTerminal(); };
}

zvoCli::~zvoCli()
{
    // The translator is taken out of the application before it is deleted. The modules of a run
    // are already gone by then, as runModules() deletes them itself.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
    }
    delete m_input;
}

void zvoCli::loadLanguage(const QString &language)
{
    // The first language that loads stays for the life of this object; a later call changes
    // nothing, so texts of one run do not mix languages.
    if (m_translator)
        return;
    auto *translator = new QTranslator;
    if (translator->load(QStringLiteral(":/myBin/languages/zvoTonwerk_%1.qm").arg(language))) {
        QCoreApplication::installTranslator(translator);
        m_translator = translator;
    } else {
        // When no file exists for the language, m_translator stays null and the source texts are
        // shown. This is no error and does not change the exit code.
        delete translator;
    }
}

QStringList zvoCli::commands()
{
    // The complete set of command words. run() checks against it before m_command is set, so a
    // mistyped word does not reach the JSON field "command", which is null in that case.
    return { QStringLiteral("list"),    QStringLiteral("info"),    QStringLiteral("read"),
             QStringLiteral("write"),   QStringLiteral("set"),     QStringLiteral("apply"),
             QStringLiteral("backup"),  QStringLiteral("restore"), QStringLiteral("factory-defaults"),
             QStringLiteral("update"),  QStringLiteral("help") };
}

// Accepted by each command in addition to its own options. --version is left out because run()
// handles it earlier and refuses it beside a command.
QStringList zvoCli::globalOptions()
{
    return { QStringLiteral("--json"),    QStringLiteral("--lang"),     QStringLiteral("--quiet"),
             QStringLiteral("--verbose"), QStringLiteral("--progress"), QStringLiteral("--help") };
}

// The one table of which option belongs to which command. run() refuses what is not listed, and
// commandHelp() prints the same list, so a new option needs an entry here as well as in parse().
QStringList zvoCli::optionsOf(const QString &command)
{
    const QStringList module{ QStringLiteral("--port"), QStringLiteral("--timeout"), QStringLiteral("--deadline") };
    const QString all = QStringLiteral("--all");
    // list looks at everything attached, so it takes neither --port nor --all. Its times matter
    // with --probe, which opens the modules.
    if (command == QLatin1String("list"))
        return { QStringLiteral("--probe"), QStringLiteral("--timeout"), QStringLiteral("--deadline") };
    if (command == QLatin1String("info") || command == QLatin1String("set") || command == QLatin1String("backup"))
        return module + QStringList{ all };
    if (command == QLatin1String("read"))
        return module + QStringList{ all, QStringLiteral("--out") };
    if (command == QLatin1String("write"))
        return module + QStringList{ all, QStringLiteral("--profile"), QStringLiteral("--test"), QStringLiteral("--yes") };
    if (command == QLatin1String("apply"))
        return module + QStringList{ all, QStringLiteral("--force") };
    if (command == QLatin1String("restore"))
        return module + QStringList{ all, QStringLiteral("--yes") };
    if (command == QLatin1String("factory-defaults"))
        return module + QStringList{ all, QStringLiteral("--yes"), QStringLiteral("--profile") };
    if (command == QLatin1String("update"))
        return module + QStringList{ all, QStringLiteral("--online"), QStringLiteral("--yes"), QStringLiteral("--force") };
    // Reached by help and by unknown words. commandHelp() then leaves out the line with a
    // command's own options.
    return {};
}

// The JSON answer of a run that has no single module, such as a usage error or list. It carries
// the same keys as moduleEnvelope(), with a null module and empty arrays, so that a script can
// read both in one way.
QJsonObject zvoCli::envelope(int exitCode, const QList<zvoCliMessage> &errors) const
{
    QJsonObject j{ { QStringLiteral("schema"), kJsonSchema },
                   { QStringLiteral("command"), m_command.isEmpty() ? QJsonValue() : QJsonValue(m_command) },
                   { QStringLiteral("ok"), exitCode == zvoCliOk && errors.isEmpty() },
                   { QStringLiteral("exitCode"), exitCode },
                   { QStringLiteral("module"), QJsonValue() },
                   { QStringLiteral("results"), QJsonArray() },
                   { QStringLiteral("warnings"), QJsonArray() },
                   { QStringLiteral("errors"), messagesJson(errors) } };
    return j;
}

// Ends a command with one message and hands the exit code back, so that callers can write "return
// usage(...)". It depends on m_json and m_command, which run() has to set first. With JSON the
// message goes to standard output as an object and standard error stays empty.
int zvoCli::failEarly(int exitCode, const QString &code, const QString &text, bool hint)
{
    if (m_json) {
        m_out << QJsonDocument(envelope(exitCode, { { code, text } })).toJson(QJsonDocument::Compact) << '\n';
        m_out.flush();
        return exitCode;
    }
    m_err << programName() << ": " << text << '\n';
    // The hint names the command's help when the command was recognised, otherwise the general
    // one. "Try ... help help" would lead nowhere useful, so help itself gets the general hint
    // too.
    if (hint)
        m_err << (m_command.isEmpty() || m_command == QLatin1String("help")
                      ? tx("Try \"%1 --help\".").arg(programName())
                      : tx("Try \"%1 help %2\".").arg(programName(), m_command))
              << '\n';
    m_err.flush();
    return exitCode;
}

// For a command line that is wrong in itself; it adds the pointer to the help.
int zvoCli::usage(const QString &code, const QString &text)
{
    return failEarly(zvoCliUsage, code, text, true);
}

// The same exit code as usage(), without the pointer to the help: the command was well formed and
// the file or folder behind it is what cannot be used.
int zvoCli::fileProblem(const QString &code, const QString &text)
{
    return failEarly(zvoCliUsage, code, text, false);
}

namespace {

// A number of seconds for --timeout and --deadline: finite, above 0, at
// most a day; in milliseconds.
bool parseSeconds(const QString &text, qint64 *ms)
{
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kMaxSeconds)
        return false;
    *ms = std::max<qint64>(1, qint64(std::llround(seconds * 1000)));
    return true;
}

} // namespace

// Sorts the arguments into `o` and stops at the first mistake, with a code for scripts and a text
// for people. What was recognised up to then stays in `o`, which lets run() still honour the
// command, --json or --lang for the error message. Whether an option suits the command is not
// judged here.
bool zvoCli::parse(const QStringList &arguments, Options &o, QString *code, QString *error)
{
    static const QStringList valueOptions{ QStringLiteral("--port"),    QStringLiteral("--out"),
                                           QStringLiteral("--lang"),    QStringLiteral("--timeout"),
                                           QStringLiteral("--deadline"), QStringLiteral("--profile") };
    static const QStringList switches{ QStringLiteral("--all"),     QStringLiteral("--json"),  QStringLiteral("--yes"),
                                       QStringLiteral("--probe"),   QStringLiteral("--test"),  QStringLiteral("--online"),
                                       QStringLiteral("--force"),   QStringLiteral("--quiet"), QStringLiteral("--verbose"),
                                       QStringLiteral("--progress"), QStringLiteral("--help"), QStringLiteral("--version") };
    auto bad = [&](const char *c, const QString &text) {
        *code = QString::fromLatin1(c);
        *error = text;
        return false;
    };
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        QString arg = arguments.at(i);
        // Only the first "--" ends the options; a second one is an ordinary argument. After it a
        // file whose name begins with a dash can be given.
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is a positional argument because of the length test, and a negative number is
        // one as well.
        const bool option = !optionsEnded && arg.startsWith(QLatin1Char('-')) && arg.size() > 1 && !isNegativeNumber(arg);
        if (!option) {
            // The first positional word is the command wherever it stands, so "--json info" and
            // "info --json" mean the same.
            if (o.command.isEmpty())
                o.command = arg;
            else
                o.args << arg;
            continue;
        }
        // Mapped before the check for repeats, so "-h --help" counts as the same option given
        // twice.
        if (arg == QLatin1String("-h"))
            arg = QStringLiteral("--help");
        QString value;
        bool hasValue = false;
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            // Cut at the first equals sign: "--out=a=b" gives the value "a=b". "--port=" gives an
            // empty value that is marked as present, so it is refused below instead of swallowing
            // the next argument.
            value = arg.mid(arg.indexOf(QLatin1Char('=')) + 1);
            arg = arg.left(arg.indexOf(QLatin1Char('=')));
            hasValue = true;
        }
        if (!valueOptions.contains(arg) && !switches.contains(arg))
            return bad("unknown-option", tx("Unknown option %1.").arg(arg));
        if (o.given.contains(arg))
            return bad("option-repeated", tx("The option %1 is given twice.").arg(arg));
        o.given << arg;
        if (switches.contains(arg)) {
            if (hasValue)
                return bad("bad-value", tx("The option %1 takes no value.").arg(arg));
            // The chain ends in --version without comparing it, since membership in `switches` was
            // established above. A new switch needs its own branch here, or it would set the
            // version flag.
            bool *flag = arg == QLatin1String("--all")        ? &o.all
                         : arg == QLatin1String("--json")     ? &o.json
                         : arg == QLatin1String("--yes")      ? &o.yes
                         : arg == QLatin1String("--probe")    ? &o.probe
                         : arg == QLatin1String("--test")     ? &o.test
                         : arg == QLatin1String("--online")   ? &o.online
                         : arg == QLatin1String("--force")    ? &o.force
                         : arg == QLatin1String("--quiet")    ? &o.quiet
                         : arg == QLatin1String("--verbose")  ? &o.verbose
                         : arg == QLatin1String("--progress") ? &o.progress
                         : arg == QLatin1String("--help")     ? &o.help
                                                              : &o.version;
            *flag = true;
            continue;
        }
        if (!hasValue) {
            // the next option is no value ("--port --json")
            const QString next = arguments.value(i + 1);
            // The next argument is compared without its own value, so "--port --lang=de" is seen
            // as a missing port. A word that merely begins with a dash but is no known option is
            // taken as the value.
            const QString nextName = next.left(next.indexOf(QLatin1Char('=')));
            if (i + 1 >= arguments.size() || valueOptions.contains(nextName) || switches.contains(nextName))
                return bad("missing-value", tx("The option %1 needs a value.").arg(arg));
            value = arguments.at(++i);
        }
        if (arg == QLatin1String("--port")) {
            if (value.isEmpty())
                return bad("bad-value", tx("The option --port needs a port name."));
            o.port = value;
        } else if (arg == QLatin1String("--out")) {
            if (value.isEmpty())
                return bad("bad-value", tx("The option --out needs a folder."));
            o.out = value;
        } else if (arg == QLatin1String("--lang")) {
            // Checked here and not when loading, so that a mistyped language is reported instead
            // of quietly falling back to the source texts.
            if (value != QLatin1String("de") && value != QLatin1String("en"))
                return bad("bad-value", tx("The language must be de or en, not \"%1\".").arg(value));
            o.lang = value;
        } else if (arg == QLatin1String("--timeout") || arg == QLatin1String("--deadline")) {
            qint64 ms = 0;
            if (!parseSeconds(value, &ms))
                return bad("bad-value", tx("%1 takes a number of seconds above 0 and at most %2 (a day), not \"%3\".")
                                            .arg(arg)
                                            .arg(kMaxSeconds)
                                            .arg(value));
            if (arg == QLatin1String("--timeout"))
                o.timeoutMs = int(ms);
            else
                o.deadlineMs = ms;
        } else if (arg == QLatin1String("--profile")) {
            // The range comes from ZVO_PROFILE_COUNT, while the message spells out "1 to 6";
            // whoever changes the count has to change the text and its translations too.
            if (!parseNumber(value, 1, ZVO_PROFILE_COUNT, &o.profile))
                return bad("bad-value", tx("The profile must be a number from 1 to 6, not \"%1\".").arg(value));
        }
    }
    return true;
}

QString zvoCli::helpText() const
{
    // One arg() at the end fills both places of %1 with the program's name. The text is a single
    // translatable string, so a changed line has to be changed in the translations as well.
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
              "  restore BACKUP              stores the profiles of a backup that differ from the module's\n"
              "  factory-defaults --yes      the module's factory defaults; with --profile N those of one profile\n"
              "  update --online | FILE --yes  firmware update from the update service or from a file\n"
              "  help [COMMAND]              this text, or the options of one command\n"
              "\n"
              "Each command takes only its own options (\"%1 help COMMAND\" lists them) and these:\n"
              "  --json          one JSON object on standard output (an array of them with --all)\n"
              "  --lang de|en    language of the messages\n"
              "  --quiet         errors only on standard error; --verbose: more\n"
              "  --progress      progress of long waits on standard error even when it is no terminal\n"
              "  --help, --version\n"
              "Options of the commands that talk to a module:\n"
              "  --port PORT     the module's port, serial number or place (default: the only module attached)\n"
              "  --all           the command on every attached module in parallel, one summary line each\n"
              "  --timeout S     how long to wait for each answer of the module, in seconds (default 10)\n"
              "  --deadline S    how long the whole command may take, in seconds (default: no limit)\n"
              "\n"
              "Before anything overwrites the module, its profiles are backed up (once per command) into the\n"
              "folder the window uses, one folder per module; the newest 50 per module are kept. Results go to\n"
              "standard output as they happen; progress and errors to standard error.\n"
              "\n"
              "Exit codes: 0 done; 1 the module refused or answered an error; 2 usage, or a file that cannot\n"
              "be used; 3 no module or port; 4 the link or the network failed, the module did not answer in\n"
              "time or the deadline passed; 5 incompatible module or application; 130 interrupted (Ctrl+C),\n"
              "143 terminated.\n")
        .arg(programName());
}

// Usage and description come from the branches, the option lists from optionsOf() and
// globalOptions(), the same tables run() checks against. The printed options thus cannot drift
// from the accepted ones, but the usage lines can.
QString zvoCli::commandHelp(const QString &command)
{
    QString usageLine;
    QString what;
    if (command == QLatin1String("list")) {
        usageLine = tx("list [--probe]");
        what = tx("Lists the modules and update drives attached. --probe asks each module for its article and "
                  "versions.");
    } else if (command == QLatin1String("info")) {
        usageLine = tx("info [--port PORT | --all]");
        what = tx("Shows the module's identity, versions, compatibility, status, car, ESM, options, drive-select "
                  "table and profile maps. Changes nothing.");
    } else if (command == QLatin1String("read")) {
        usageLine = tx("read --out DIR [--port PORT | --all]");
        what = tx("Writes every profile as DIR/profile-<n>.zvp exactly as the module sent it, and DIR/settings.json. "
                  "The folder is replaced as a whole, or left as it was when anything fails. With --all one folder "
                  "per module inside DIR.");
    } else if (command == QLatin1String("write")) {
        usageLine = tx("write --profile N FILE.zvp [--test] [--yes] [--port PORT | --all]");
        what = tx("Stores profile N from the file permanently; with --test it is applied until the ignition is "
                  "switched off instead. --yes stores a file that leaves maps at their defaults.");
    } else if (command == QLatin1String("set")) {
        usageLine = tx("set car ID | esm VALUE | selector V1,V2,... | cruise-lever on|off | ignore-drive-select on|off");
        what = tx("Changes one setting. Car, ESM and drive-select table are stored permanently (the module "
                  "restarts after a car); the two options hold until the ignition is switched off.");
    } else if (command == QLatin1String("apply")) {
        usageLine = tx("apply DIR [--force] [--port PORT | --all]");
        what = tx("Writes what read wrote into DIR: the settings and every profile file present, only what differs "
                  "from the module. A folder read from a module of another article is refused; --force applies it "
                  "anyway.");
    } else if (command == QLatin1String("backup")) {
        usageLine = tx("backup [--port PORT | --all]");
        what = tx("Backs the module's profiles up; such a backup is kept until you remove it.");
    } else if (command == QLatin1String("restore")) {
        usageLine = tx("restore BACKUP [--yes] [--port PORT]");
        what = tx("Stores the profiles of a backup (its folder, or its folder name) that differ from what the "
                  "module holds. A backup of another module of the same article needs --yes.");
    } else if (command == QLatin1String("factory-defaults")) {
        usageLine = tx("factory-defaults --yes [--profile N] [--port PORT | --all]");
        what = tx("Restores the module's factory defaults, or those of one profile; the module keeps them "
                  "permanently.");
    } else if (command == QLatin1String("update")) {
        usageLine = tx("update --online | FILE --yes [--force] [--port PORT | --all]");
        what = tx("Installs new firmware from the update service or from a file, also on a module found in update "
                  "mode. A file whose version is not newer than the module's is refused without --force.");
    } else if (command == QLatin1String("help")) {
        usageLine = tx("help [COMMAND]");
        what = tx("Shows the program's help, or the options of one command.");
    }
    QString text = tx("Usage: %1 %2").arg(programName(), usageLine) + QLatin1Char('\n') + what + QLatin1Char('\n');
    const QStringList own = optionsOf(command);
    if (!own.isEmpty())
        text += tx("Its options: %1").arg(own.join(QStringLiteral(", "))) + QLatin1Char('\n');
    text += tx("Options of every command: %1").arg(globalOptions().join(QStringLiteral(", "))) + QLatin1Char('\n');
    return text;
}

// Asks the environment anew on each call, so a module that was plugged in or has come back after a
// restart is seen. The controller's rule decides which of the ports belong to modules.
QStringList zvoCli::modulePorts() const
{
    return zvoConnectionController::modulePortNames(m_env.ports());
}

// Looks the port up among all ports, not just those recognised as modules, so a port given by name
// also gets its identity. An unlisted name yields a default-made entry.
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

// Prefers the identity, then article and port, then the port alone. The article is empty until the
// module has answered, so the same module may be named by its port in early messages. A null
// module gives an empty name, which the updater's callbacks rely on.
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
    // Both paths are cleaned first, so "/media/disk/" with its trailing slash names the drive
    // "/media/disk". Serial number and place have to match exactly.
    const zvoDeviceIdentity id = drive.identity();
    return QDir::cleanPath(given) == QDir::cleanPath(drive.rootPath) || given == id.serialNumber
           || given == id.location || given == id.shortText();
}

// How a module is named in JSON: "name" (by identity, else `unknownName`),
// "port", and its serial number and place as far as known.
QJsonObject moduleJson(const zvoDeviceIdentity &id, const QString &port, const QString &unknownName)
{
    // The identity's own JSON is the base, and name and port are then added to it. A drive has no
    // port: list passes an empty one and removes the field again.
    QJsonObject j = id.toJson();
    j.insert(QStringLiteral("name"), id.isKnown() ? id.displayText() : unknownName.isEmpty() ? port : unknownName);
    j.insert(QStringLiteral("port"), port);
    return j;
}

// A port in a list for the user: with its module's serial number or place.
QString portName(const zvoDevices::SerialPortEntry &port)
{
    return port.identity().isKnown() ? tx("%1 (%2)").arg(port.identity().shortText(), port.portName) : port.portName;
}

QString driveName(const zvoDevices::VolumeEntry &drive)
{
    // Says that the module is in update mode, because in a list of modules to choose from, a drive
    // would otherwise not be recognised as one of them.
    return drive.identity().isKnown() ? tx("%1 (in update mode)").arg(drive.identity().shortText())
                                      : tx("%1 (in update mode)").arg(QDir::toNativeSeparators(drive.rootPath));
}

} // namespace

int zvoCli::run(const QStringList &arguments)
{
    Options o;
    QString code, error;
    // A failed parse is not reported at once: first the output format, the command and the
    // language are settled from what was read, since the error message depends on them.
    const bool parsed = parse(arguments, o, &code, &error);
    // Even a command line that does not parse answers in JSON when asked to.
    m_json = o.json || arguments.contains(QStringLiteral("--json"));
    m_command = commands().contains(o.command) ? o.command : QString();
    m_quiet = o.quiet;
    // With --json or --quiet, only an explicit --progress turns the progress lines on. Otherwise a
    // terminal on standard error is enough, or --verbose, so that a script which collects standard
    // error is not filled with them.
    m_progress = !o.quiet && !m_json ? (o.progress || o.verbose || m_env.errorIsTerminal()) : o.progress;
    QString language = o.lang;
    if (language.isEmpty())
        language = languageOfLocaleName(QLocale::system().name());
    loadLanguage(language);
    if (!parsed)
        return usage(code, error);
    if (o.version) {
        // --lang is the one companion allowed: "--version --lang de" gives two options against a
        // limit of two, while "--version --json" gives two against a limit of one and is refused.
        if (!o.command.isEmpty() || o.given.size() > 1 + (o.lang.isEmpty() ? 0 : 1))
            return usage(QStringLiteral("option-not-for-command"), tx("--version stands alone."));
        m_out << tx("%1 %2, protocol %3 (module software %4.%5 or newer)")
                     .arg(programName(), QStringLiteral(ZVO_VERSION_STRING))
                     .arg(ZVO_PROTOCOL_VERSION)
                     .arg((ZVO_MIN_MODULE_VERSION + 1) >> 8)
                     .arg((ZVO_MIN_MODULE_VERSION + 1) & 0xFF, 2, 10, QLatin1Char('0'))
              << '\n';
        m_out.flush();
        return zvoCliOk;
    }
    if (o.command == QLatin1String("help") || (o.help && o.command.isEmpty())) {
        // "help write" has "write" as its first argument; "--help" without a command leaves this
        // empty and prints the general text.
        const QString about = o.command == QLatin1String("help") ? o.args.value(0) : QString();
        if (!about.isEmpty() && !commands().contains(about))
            return usage(QStringLiteral("unknown-command"), tx("Unknown command \"%1\".").arg(about));
        if (o.args.size() > 1)
            return usage(QStringLiteral("too-many-arguments"), tx("help takes one command."));
        m_out << (about.isEmpty() ? helpText() : commandHelp(about));
        m_out.flush();
        return zvoCliOk;
    }
    if (o.command.isEmpty())
        return usage(QStringLiteral("no-command"), tx("No command given."));
    if (!commands().contains(o.command))
        return usage(QStringLiteral("unknown-command"), tx("Unknown command \"%1\".").arg(o.command));
    if (o.help) {
        m_out << commandHelp(o.command);
        m_out.flush();
        return zvoCliOk;
    }
    // Each command takes its own options only: one that does not belong
    // to it is a mistake in the script, never silently ignored.
    const QStringList allowed = optionsOf(o.command) + globalOptions();
    for (const QString &option : o.given)
        if (!allowed.contains(option))
            return usage(QStringLiteral("option-not-for-command"),
                         tx("The option %1 does not belong to the command %2.").arg(option, o.command));
    if (o.all && !o.port.isEmpty())
        return usage(QStringLiteral("conflicting-options"), tx("--all and --port exclude each other."));
    // From here on the input is complete in m_input. Ports and drives are looked up afterwards, so
    // a bad file is reported even when no module is attached.
    const int invalid = validate(o);
    if (invalid != zvoCliOk)
        return invalid;
    if (o.command == QLatin1String("list"))
        return list(o);

    // A module in update mode is found as its drive: update can finish it.
    const bool update = o.command == QLatin1String("update");
    // Drives are looked up for update alone. For the other commands a second module in update mode
    // does not count, so info needs no --port when one port and one such drive are present.
    const QList<zvoDevices::VolumeEntry> allDrives = update ? updateDrives() : QList<zvoDevices::VolumeEntry>();
    QStringList ports;
    QList<zvoDevices::VolumeEntry> drives;
    if (!o.port.isEmpty()) {
        // A name that is a listed port wins over serial numbers and places. A name that matches
        // nothing at all is kept and tried as a port, since a port without the module's ids can
        // still be given by name.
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
                // During the change into or out of update mode a module can show both its port and
                // its drive. Without this test the two would count as two modules and the name
                // would be refused as ambiguous.
                for (const zvoDeviceIdentity &p : namedPorts)
                    ofNamedPort = ofNamedPort || zvoIdentity::isDriveOf(d.identity(), p);
                if (ofNamedPort)
                    continue;
                // A drive becomes the target only if no port has been named before it. Should
                // another match follow, the count of names exceeds one and the run ends below, so
                // `drives` holds one entry at most.
                if (named.isEmpty())
                    drives << d;
                named << driveName(d);
            }
            if (named.size() > 1)
                return usage(QStringLiteral("ambiguous-port"), tx("%1 names %2 modules (%3): choose one by its port.")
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
        // Drives are non-empty only for update, so for the other commands a missing port ends the
        // run here with code 3.
        if (found.isEmpty() && allDrives.isEmpty())
            return failEarly(zvoCliNoModule, QStringLiteral("no-module"), tx("No module is attached."), false);
        // For update, one port and one drive make two modules and need a choice as well. The
        // message lists each with its serial number or place, ready to be copied behind --port.
        if (found.size() + allDrives.size() > 1 && !o.all) {
            QStringList names;
            for (const QString &port : found)
                names << portName(portEntry(port));
            for (const zvoDevices::VolumeEntry &d : allDrives)
                names << driveName(d);
            return usage(QStringLiteral("several-modules"),
                         tx("%1 modules are attached (%2): choose one with --port, or use --all.")
                             .arg(names.size())
                             .arg(names.join(QStringLiteral(", "))));
        }
        ports = found;
        drives = allDrives;
    }
    // Decided by the option and not by the number found: --all with a single module still gives an
    // array in JSON and a summary line, so scripts see one form.
    m_multiple = o.all;
    return runModules(o, ports, drives);
}

// Checks the command's own arguments and reads its files before any module
// is touched: bad input ends the run with code 2 and sends nothing.
int zvoCli::validate(const Options &o)
{
    // The earlier input is dropped first, so run() can be called again on the same object without
    // mixing the profiles of two commands.
    delete m_input;
    m_input = new Input;
    Input &in = *m_input;
    const QString &c = o.command;
    auto extra = [&](int allowed) {
        return o.args.size() > allowed
                   ? usage(QStringLiteral("too-many-arguments"), tx("Too many arguments for %1.").arg(c))
                   : int(zvoCliOk);
    };
    if (c == QLatin1String("list") || c == QLatin1String("info") || c == QLatin1String("backup"))
        return extra(0);
    if (c == QLatin1String("read")) {
        if (o.out.isEmpty())
            return usage(QStringLiteral("missing-option"), tx("read needs --out DIR."));
        // With --all the folders of the single modules depend on their identities and are not
        // known yet; writeFolder() makes the same check for each of them later.
        if (!o.all) {
            const QString problem = folderProblem(o.out);
            if (!problem.isEmpty())
                return fileProblem(QStringLiteral("folder-unusable"), problem);
        }
        return extra(0);
    }
    if (c == QLatin1String("write")) {
        if (o.profile == 0)
            return usage(QStringLiteral("missing-option"), tx("write needs --profile N."));
        if (o.args.size() != 1)
            return usage(QStringLiteral("missing-argument"), tx("write needs one profile file."));
        const zvoProfileFileStatus s = zvoReadProfileFile(o.args.first(), &in.chain);
        if (!s.ok())
            return fileProblem(QStringLiteral("file-unusable"),
                               tx("%1 cannot be used: %2").arg(o.args.first(), s.errorString));
        // A store replaces the module's profile at once: a file without a
        // point of its own would leave it nothing but default maps.
        if (!o.test && !o.yes && zvoProfileChainMaps(in.chain) == 0)
            return fileProblem(QStringLiteral("confirmation-needed"),
                               tx("%1 holds no points: storing it would set every map of profile %2 to its default. "
                                  "Give --yes to store it anyway.")
                                   .arg(o.args.first())
                                   .arg(o.profile));
        return zvoCliOk;
    }
    if (c == QLatin1String("set")) {
        if (o.args.size() != 2)
            return usage(QStringLiteral("missing-argument"), tx("set needs a setting and a value."));
        in.what = o.args.at(0);
        const QString &v = o.args.at(1);
        const QString badValue = QStringLiteral("bad-value");
        if (in.what == QLatin1String("car")) {
            // The upper limit 0xFFFD is 65533. Whether the module knows the car is checked against
            // its own list later, in set().
            if (!parseNumber(v, 1, 0xFFFD, &in.number))
                return usage(badValue, tx("The car id must be a number from 1 to 65533, not \"%1\".").arg(v));
        } else if (in.what == QLatin1String("esm")) {
            if (!parseNumber(v, 0, 0xFE, &in.number))
                return usage(badValue, tx("The ESM value must be a number from 0 to 254, not \"%1\".").arg(v));
        } else if (in.what == QLatin1String("selector")) {
            // An empty part is kept by split() and then refused by parseNumber(), so a stray comma
            // in "0,2," is reported instead of shortening the table.
            for (const QString &part : v.split(QLatin1Char(','))) {
                int mode = 0;
                if (!parseNumber(part, 0, 255, &mode))
                    return usage(badValue,
                                 tx("The drive-select values must be numbers from 0 to 255, not \"%1\".").arg(part));
                in.rows << mode;
            }
        } else if (in.what == QLatin1String("cruise-lever") || in.what == QLatin1String("ignore-drive-select")) {
            if (!parseSwitch(v, &in.on))
                return usage(badValue, tx("%1 takes on or off, not \"%2\".").arg(in.what, v));
        } else {
            return usage(QStringLiteral("unknown-setting"),
                         tx("Unknown setting \"%1\": car, esm, selector, cruise-lever or ignore-drive-select.")
                             .arg(in.what));
        }
        return zvoCliOk;
    }
    if (c == QLatin1String("apply")) {
        if (o.args.size() != 1)
            return usage(QStringLiteral("missing-argument"), tx("apply needs the folder that read wrote."));
        // The settings file is required, even for a folder meant to supply profiles only. Profile
        // files are optional, and a missing number simply leaves that profile of the module alone.
        const QDir dir(o.args.first());
        const QString settingsPath = dir.filePath(settingsFileName());
        QFile file;
        QString error;
        if (zvoFiles::openRegularFile(file, settingsPath, &error) != zvoFiles::OpenResult::Opened)
            return fileProblem(QStringLiteral("file-unusable"), tx("%1 cannot be read: %2").arg(settingsPath, error));
        // At most 65 537 bytes are read. A longer file has filled the extra byte and is refused by
        // the size test below, whatever the cut-off text parses as.
        const QByteArray bytes = file.read(kMaxSettingsFileSize + 1);
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
        if (bytes.size() > kMaxSettingsFileSize || !doc.isObject()
            || doc.object().value(QStringLiteral("format")).toInt() != kSettingsFormat)
            return fileProblem(QStringLiteral("file-unusable"),
                               tx("%1 is not a settings file of %2.").arg(settingsPath, programName()));
        in.settings = doc.object();
        const QString problem = settingsProblem(in.settings);
        if (!problem.isEmpty())
            return fileProblem(QStringLiteral("file-unusable"), tx("%1 cannot be used: %2").arg(settingsPath, problem));
        for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n) {
            const QString path = dir.filePath(profileFileName(n));
            // All present files are read before anything is sent: a damaged profile-5.zvp ends the
            // command before profile-1.zvp could have been stored.
            if (!QFileInfo::exists(path))
                continue;
            QByteArray chain;
            const zvoProfileFileStatus s = zvoReadProfileFile(path, &chain);
            if (!s.ok())
                return fileProblem(QStringLiteral("file-unusable"), tx("%1 cannot be used: %2").arg(path, s.errorString));
            in.profiles.insert(n, chain);
        }
        return zvoCliOk;
    }
    if (c == QLatin1String("restore")) {
        if (o.args.size() != 1)
            return usage(QStringLiteral("missing-argument"), tx("restore needs a backup: its folder, or its folder name."));
        // Looked up and read before any module is touched: what is restored
        // is in memory, whatever happens to the folder meanwhile.
        const QString given = o.args.first();
        // Text with a slash or backslash is taken as a path, and plain text is first looked up
        // among the known backups. A plain name not found there may still be a folder in the
        // current directory, which is tried next.
        const bool path = given.contains(QLatin1Char('/')) || given.contains(QLatin1Char('\\'));
        const QList<zvoBackupEntry> found =
            path ? QList<zvoBackupEntry>() : zvoProfileBackups(m_env.backupRoot).find(given);
        if (found.size() > 1) {
            QStringList folders;
            for (const zvoBackupEntry &e : found)
                folders << QDir::toNativeSeparators(e.folder);
            return usage(QStringLiteral("ambiguous-backup"), tx("%1 names %2 backups (%3): give the folder of one.")
                                                                 .arg(given)
                                                                 .arg(found.size())
                                                                 .arg(folders.join(QStringLiteral(", "))));
        }
        if (found.size() == 1)
            in.backup = found.first();
        else if (QFileInfo(given).isDir())
            in.backup = zvoProfileBackups::readEntry(QFileInfo(given).absoluteFilePath());
        else if (path)
            return fileProblem(QStringLiteral("no-backup"), tx("%1 is no backup folder.").arg(given));
        else
            return fileProblem(QStringLiteral("no-backup"), tx("There is no backup %1.").arg(given));
        if (!in.backup.isValid())
            return fileProblem(QStringLiteral("file-unusable"), tx("%1 cannot be used: %2").arg(given, in.backup.error));
        // The backup's own list says which profiles it holds. If one of them cannot be read, the
        // whole restore is refused, so a module is not left with part of a backup.
        for (const int number : in.backup.profiles) {
            QByteArray chain;
            const zvoProfileFileStatus s = zvoReadProfileFile(in.backup.profileFile(number), &chain);
            if (!s.ok())
                return fileProblem(QStringLiteral("file-unusable"),
                                   tx("%1 cannot be used: %2").arg(in.backup.profileFile(number), s.errorString));
            in.profiles.insert(number, chain);
        }
        return zvoCliOk;
    }
    if (c == QLatin1String("factory-defaults")) {
        if (!o.yes)
            return usage(QStringLiteral("confirmation-needed"),
                         tx("factory-defaults overwrites the module: confirm it with --yes."));
        return extra(0);
    }
    if (c == QLatin1String("update")) {
        // Both sides are true or false together when neither or both of --online and a file are
        // given, so this one comparison refuses the two cases.
        if (o.online == !o.args.isEmpty())
            return usage(QStringLiteral("missing-argument"), tx("update needs --online or a firmware file."));
        if (!o.yes)
            return usage(QStringLiteral("confirmation-needed"),
                         tx("update replaces the module's firmware: confirm it with --yes."));
        if (!o.online) {
            if (o.args.size() != 1)
                return usage(QStringLiteral("too-many-arguments"), tx("update needs one firmware file."));
            QFile file;
            QString error;
            if (zvoFiles::openRegularFile(file, o.args.first(), &error) != zvoFiles::OpenResult::Opened)
                return fileProblem(QStringLiteral("file-unusable"), tx("%1 cannot be read: %2").arg(o.args.first(), error));
            // The upper limit is the updater's own. The size is checked before the file is
            // inspected, so the inspection does not have to handle an empty or oversized file.
            if (file.size() <= 0 || file.size() > onlineupdate::kMaxFirmwareBytes)
                return fileProblem(QStringLiteral("file-unusable"), tx("%1 is no firmware: it must hold 1 to %2 bytes.")
                                                                        .arg(o.args.first())
                                                                        .arg(onlineupdate::kMaxFirmwareBytes));
            file.close();
            // Made absolute because the file is opened again much later, when the module's drive
            // has appeared.
            in.firmwareFile = QFileInfo(o.args.first()).absoluteFilePath();
            // What the file says of itself: a damaged one is refused here;
            // one that names no version is installed as given, with a word.
            in.firmware = zvoInspectFirmwareFile(in.firmwareFile);
            if (!in.firmware.usable)
                return fileProblem(QStringLiteral("file-unusable"),
                                   tx("%1 cannot be used: %2").arg(o.args.first(), in.firmware.problem));
        }
        return zvoCliOk;
    }
    return zvoCliOk;
}

int zvoCli::list(const Options &o)
{
    // Without --probe nothing is opened: names, ports and identities come from the system's lists.
    // With it, the work is done by runModules() as an info command, and the resulting objects are
    // rearranged into this command's form.
    const QStringList modules = modulePorts();
    // the updater's rule of what an update drive is, as for `update`
    const QList<zvoDevices::VolumeEntry> drives = updateDrives();
    QJsonArray moduleArray;
    int code = zvoCliOk;
    if (!o.probe) {
        for (const QString &port : modules) {
            const zvoDevices::SerialPortEntry entry = portEntry(port);
            moduleArray.append(moduleJson(entry.identity(), port, QString()));
            if (!o.json)
                m_out << tx("module  %1").arg(portName(entry)) << '\n';
        }
    } else {
        Options probe = o;
        probe.command = QStringLiteral("info");
        // Treated like --all even for a single module, so that results are not printed as they
        // happen and each module gets one summary line.
        m_multiple = true;
        QList<QJsonObject> probed;
        // Given a list, runModules() fills it and prints nothing; given null, it prints the
        // summary lines itself. With no module attached it returns at once with success.
        code = runModules(probe, modules, {}, o.json ? &probed : nullptr);
        for (const QJsonObject &p : probed) {
            QJsonObject entry = p.value(QStringLiteral("module")).toObject();
            QJsonObject info = p;
            // The module's identity moves to the outer entry, and the schema is already named by
            // the enclosing object. The rest, with its own ok, exitCode and errors, stays under
            // "probe".
            info.remove(QStringLiteral("schema"));
            info.remove(QStringLiteral("module"));
            info.insert(QStringLiteral("command"), QStringLiteral("info"));
            entry.insert(QStringLiteral("probe"), info);
            moduleArray.append(entry);
        }
    }
    QJsonArray driveArray;
    for (const zvoDevices::VolumeEntry &d : drives) {
        const zvoDeviceIdentity id = d.identity();
        // The drive's path is passed as the name to use when the module's identity is unknown, so
        // the "name" field is filled for each drive.
        QJsonObject j = moduleJson(id, QString(), d.rootPath);
        j.remove(QStringLiteral("port"));
        j.insert(QStringLiteral("drive"), d.rootPath);
        j.insert(QStringLiteral("label"), d.label);
        driveArray.append(j);
        if (o.json)
            continue;
        if (id.isKnown())   // a module in update mode: update FILE --port <serial> finishes it
            m_out << tx("update drive  %1 (%2), module %3").arg(d.rootPath, d.label, id.shortText()) << '\n';
        else
            m_out << tx("update drive  %1 (%2)").arg(d.rootPath, d.label) << '\n';
    }
    if (o.json) {
        QJsonObject j = envelope(code, {});
        // a probe's failures are the modules' own, in their entries
        j.insert(QStringLiteral("ok"), code == zvoCliOk);
        j.insert(QStringLiteral("modules"), moduleArray);
        j.insert(QStringLiteral("drives"), driveArray);
        m_out << QJsonDocument(j).toJson(QJsonDocument::Compact) << '\n';
    } else if (modules.isEmpty() && drives.isEmpty()) {
        m_out << tx("No module and no update drive is attached.") << '\n';
    }
    m_out.flush();
    return code;
}

int zvoCli::runModules(const Options &o, const QStringList &ports, const QList<zvoDevices::VolumeEntry> &drives,
                       QList<QJsonObject> *envelopes)
{
    // Creates all targets, connects them, starts them and waits. The order is fixed: the count of
    // running modules must be complete before the first start, because a command may finish within
    // its own start call.
    QList<zvoCliModule *> modules;
    QEventLoop loop;
    int running = 0;
    m_driveTargets.clear();
    QStringList targets = ports;
    for (const zvoDevices::VolumeEntry &d : drives)
        targets << d.rootPath;
    // Ports come first in `targets` and drives follow. With two ports and one drive, index 2 is
    // the drive at 2 - 2 = 0.
    for (int i = 0; i < targets.size(); ++i) {
        const QString &port = targets.at(i);
        auto *m = new zvoCliModule(port, o.timeoutMs, this);
        m->setDeviceIdentity(i < ports.size() ? portEntry(port).identity() : drives.at(i - ports.size()).identity());
        // The entry in this map is what later sends the module to updateFromDrive() instead of
        // opening a port; for such a target the module's "port" is the drive's path.
        if (i >= ports.size())
            m_driveTargets.insert(m, drives.at(i - ports.size()));
        if (m_env.deviceFactory)
            m->setDeviceFactory(m_env.deviceFactory);
        if (m_env.clock)
            m->setClock(m_env.clock);
        // A port where nothing answers is given up after the user's time.
        m->setGiveUpMs(o.timeoutMs);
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
                // The device file is consulted only when real devices are used. With a device
                // factory the name has no file of its own, so the list of ports decides alone.
                bool present = !m_env.deviceFactory && QFileInfo::exists(port);
                for (const zvoDevices::SerialPortEntry &e : m_env.ports())
                    present = present || e.portName == port;
                if (present)
                    names << port;
            }
            return names;
        });
        // What is done is said as it happens; with --json it is all in the
        // object at the end, with --all in each module's summary line.
        connect(m, &zvoCliModule::resultAdded, this, [this](const zvoCliResult &r) {
            // m_multiple is read when the result arrives. list --probe sets it before it calls
            // this function and so keeps the single results off the output.
            if (m_json || m_multiple)
                return;
            m_out << r.text << '\n';
            m_out.flush();
        });
        connect(m, &zvoCliModule::warningAdded, this, [this, m, o](const zvoCliMessage &w) {
            if (o.json || m_quiet)
                return;
            m_err << programName() << ": " << moduleName(m) << ": " << tx("Warning: %1").arg(w.text) << '\n';
            m_err.flush();
        });
        // `running` and `loop` are locals of the enclosing call and captured by reference. This
        // holds because that call does not return before the count is down to zero; the loop is
        // also the receiver, so the connection goes with it.
        connect(m, &zvoCliModule::finished, &loop, [this, m, &running, &loop] {
            m_waits.remove(m);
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
    for (zvoCliModule *m : modules)
        m_running << m;
    // The time of the whole command, and the progress of long waits.
    zvoTimer deadline(m_env.clock);
    // The timer uses the environment's clock like the modules do, so a run on a simulated clock
    // sees both in step. Zero as the deadline leaves it stopped.
    deadline.setSingleShot(true);
    connect(&deadline, &zvoTimer::timeout, this, &zvoCli::deadlinePassed);
    if (o.deadlineMs > 0) {
        deadline.setInterval(int(std::min<qint64>(o.deadlineMs, std::numeric_limits<int>::max())));
        deadline.start();
    }
    zvoTimer progress(m_env.clock);
    progress.setInterval(kProgressIntervalMs);
    connect(&progress, &zvoTimer::timeout, this, &zvoCli::showProgress);
    if (m_progress)
        progress.start();
    if (oneByOne) {
        for (int i = 0; i + 1 < modules.size(); ++i) {
            zvoCliModule *next = modules.at(i + 1);
            // Queued, so the next module starts from the event loop after the finished one has
            // unwound its callbacks. The loop keeps running in between because `running` also
            // counts the modules still waiting their turn.
            connect(modules.at(i), &zvoCliModule::finished, next, [this, next, o] { startCommand(next, o); },
                    Qt::QueuedConnection);
        }
        if (!modules.isEmpty())
            startCommand(modules.first(), o);
    } else {
        for (zvoCliModule *m : modules)
            startCommand(m, o);
    }
    // If all modules ended during their start, quit() has been called on a loop that was not
    // running and had no effect. Entering it then would wait for ever.
    if (running > 0)
        loop.exec();
    deadline.stop();
    progress.stop();
    m_running.clear();
    m_waits.clear();
    // The envelopes and the printed texts read the modules' results, so both have to be taken
    // before the modules are deleted below.
    if (envelopes) {
        for (zvoCliModule *m : modules)
            *envelopes << moduleEnvelope(m, o);
    } else {
        print(modules, o);
    }
    m_driveTargets.clear();
    int code = zvoCliOk;
    // The highest code wins with several modules: one refusal (1) and one failed link (4) end the
    // program with 4, and 0 means that each of them succeeded.
    for (zvoCliModule *m : modules)
        code = std::max(code, m->exitCode());
    qDeleteAll(modules);
    return code;
}

QJsonObject zvoCli::moduleEnvelope(const zvoCliModule *m, const Options &o) const
{
    // The command's own fields are the base, and the common ones are inserted over them. A command
    // that used a key such as "module" or "results" for itself would lose it here.
    QJsonObject j = m->json;   // the command's own fields
    j.insert(QStringLiteral("schema"), kJsonSchema);
    j.insert(QStringLiteral("command"), o.command);
    // Errors can also be added without a failing exit code, so both are asked: a module with an
    // error listed is not reported as ok.
    j.insert(QStringLiteral("ok"), m->exitCode() == zvoCliOk && m->errors().isEmpty());
    j.insert(QStringLiteral("exitCode"), m->exitCode());
    QJsonObject module = moduleJson(m->identity(), m->port(), moduleName(m));
    if (!m->article().isEmpty())
        module.insert(QStringLiteral("article"), m->article());
    j.insert(QStringLiteral("module"), module);
    QJsonArray results;
    for (const zvoCliResult &r : m->results()) {
        QJsonObject entry{ { QStringLiteral("what"), r.what },
                           { QStringLiteral("result"), r.result },
                           { QStringLiteral("message"), r.text } };
        if (r.number > 0)
            entry.insert(QStringLiteral("number"), r.number);
        results.append(entry);
    }
    j.insert(QStringLiteral("results"), results);
    j.insert(QStringLiteral("warnings"), messagesJson(m->warnings()));
    j.insert(QStringLiteral("errors"), messagesJson(m->errors()));
    return j;
}

void zvoCli::print(const QList<zvoCliModule *> &modules, const Options &o)
{
    if (o.json) {
        // one object for one module, an array of them with --all
        if (m_multiple) {
            QJsonArray all;
            for (zvoCliModule *m : modules)
                all.append(moduleEnvelope(m, o));
            m_out << QJsonDocument(all).toJson(QJsonDocument::Compact) << '\n';
        } else {
            for (zvoCliModule *m : modules)
                m_out << QJsonDocument(moduleEnvelope(m, o)).toJson(QJsonDocument::Compact) << '\n';
        }
        m_out.flush();
        return;
    }
    for (zvoCliModule *m : modules) {
        if (m_multiple) {
            // A successful module shows its summary, or "done" when the command left none; a
            // failed one shows its errors. These errors are therefore not repeated on standard
            // error at the end.
            const QString state = m->exitCode() == zvoCliOk ? (m->summary.isEmpty() ? tx("done") : m->summary)
                                                            : m->errorTexts().join(QStringLiteral("; "));
            // by identity (the port in brackets); by port where none is known
            if (m->identity().isKnown())
                m_out << m->identity().displayText() << " (" << m->port() << ')';
            else
                m_out << m->port() << ' ' << (m->article().isEmpty() ? QStringLiteral("-") : m->article());
            m_out << ' ' << (m->exitCode() == zvoCliOk ? tx("ok") : tx("failed (%1)").arg(m->exitCode())) << ": "
                  << state << '\n';
            continue;
        }
        // The lines are printed for a failed module too: info on an incompatible module still
        // shows identity and versions, and the reason follows on standard error.
        for (const QString &line : m->lines)
            m_out << line << '\n';
    }
    m_out.flush();
    if (!m_multiple)
        for (zvoCliModule *m : modules)
            for (const QString &e : m->errorTexts())
                m_err << programName() << ": " << e << '\n';
    m_err.flush();
}

void zvoCli::interrupt(int signalNumber)
{
    // The count is kept here for the whole run and handed to each module, so that the second
    // Ctrl+C counts as the second for all of them.
    ++m_interrupts;
    // Works on a copy, since an interrupted module may finish during the call and the list must
    // not change under the loop. The guarded pointers skip a module that has been deleted.
    const QList<QPointer<zvoCliModule>> running = m_running;
    for (const QPointer<zvoCliModule> &m : running)
        if (m)
            m->interrupt(m_interrupts, signalNumber);
}

void zvoCli::deadlinePassed()
{
    // Ends the modules the way a first interrupt does, with no signal number. The count of
    // interrupts is not raised, so a Ctrl+C that follows still counts as the first.
    const QList<QPointer<zvoCliModule>> running = m_running;
    for (const QPointer<zvoCliModule> &m : running)
        if (m)
            m->interrupt(1, 0, true);
}

void zvoCli::note(const QString &text)
{
    if (m_quiet)
        return;
    m_err << text << '\n';
    m_err.flush();
}

// Every second: a module that has waited for an answer for over a second
// says so, once a second, until the answer comes.
void zvoCli::showProgress()
{
    // The same clock as the modules' own timers; mixing two clocks would give meaningless seconds
    // on a simulated one.
    const qint64 now = m_env.clock ? m_env.clock->now() : zvoClock::real()->now();
    for (const QPointer<zvoCliModule> &m : m_running) {
        if (!m || m->isFinished())
            continue;
        const zvoSessionFailure::Wait wait = m->waitingFor();
        Wait &w = m_waits[m];
        // A new kind of wait starts the count afresh. Noted at 5000 ms, a wait is first shown at
        // 6000 ms as "1 s" and at 7000 ms as "2 s"; if it changes its kind at 8000 ms, nothing is
        // said before 9000 ms.
        if (wait == zvoSessionFailure::WaitNone || int(wait) != w.kind) {
            w.kind = int(wait);
            w.since = now;
            w.shown = now;
            continue;
        }
        if (now - w.since < kProgressIntervalMs || now - w.shown < kProgressIntervalMs)
            continue;
        w.shown = now;
        m_err << tx("%1: waiting for %2 (%3 s)").arg(moduleName(m), zvoCliModule::waitText(wait)).arg((now - w.since) / 1000)
              << '\n';
        m_err.flush();
    }
}

void zvoCli::startCommand(zvoCliModule *m, const Options &o)
{
    if (m->isFinished())
        return;   // interrupted before its turn
    const QString &c = o.command;
    // An incompatible module is an answer for info and the very reason to update, so these two
    // commands go on with it. The others need a module they can talk to fully.
    const bool tolerant = c == QLatin1String("info") || c == QLatin1String("update");
    m->setTolerateIncompatible(tolerant);
    // Such a module has no port to open. updateFromDrive() works on its drive and opens the port
    // only once the module has come back.
    if (m_driveTargets.contains(m)) {
        updateFromDrive(m, m_driveTargets.value(m));
        return;
    }
    QPointer<zvoCliModule> guard(m);
    // The callback runs when the module has been read, so the commands below find its values,
    // version and capabilities in place. The options are captured by copy because the module may
    // answer long after this call has returned.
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
            // The check has already failed the module when it returns false, so there is no other
            // branch to handle here.
            if (mayReplaceMapsWithDefaults(m, o))
                sendProfile(m, o.profile, m_input->chain, o.test ? SERIAL_CMD_WRITE : SERIAL_CMD_STORE, [guard, o] {
                    if (guard) {
                        guard->json.insert(QStringLiteral("profile"), o.profile);
                        guard->summary = resultsText(guard);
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
            m->fail(zvoCliUsage, QStringLiteral("unknown-command"), tx("Unknown command \"%1\".").arg(c));
    });
}

void zvoCli::info(zvoCliModule *m, const Options &)
{
    QJsonObject &j = m->json;
    QStringList &l = m->lines;
    // The fields are gathered in three forms at once: `json` for scripts, `lines` for a single
    // module, and `summary` for the one-line form with several.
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
    // Stops after the part that an incompatible module also answers. The lines so far stay and are
    // printed, while the exit code tells scripts that the rest is missing.
    if (!m->incompatible().isEmpty()) {
        m->fail(zvoCliIncompatible, m->incompatibleCode(), m->incompatible());
        return;
    }
    if (m->hasValue(ZVO_OBJ_SYSTEM_STATUS)) {
        const zvoStatusRecord s = zvoDecodeStatus(m->value(ZVO_OBJ_SYSTEM_STATUS));
        // Car 0 stands for none detected and gets an empty label; the text output says so in
        // words.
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
    // Both options go through the same code, with the object and its JSON key as a pair. An option
    // for which the module sent no value is left out of the output, not shown as off.
    for (const auto &option : { std::make_pair(quint16(ZVO_OBJ_CC_LEVER), QStringLiteral("cruiseLever")),
                                std::make_pair(quint16(ZVO_OBJ_IGNORE_DS), QStringLiteral("ignoreDriveSelect")) }) {
        if (!m->hasValue(option.first))
            continue;
        const bool on = zvoDecodeOption(m->value(option.first)).on;
        j.insert(option.second, on);
        j.insert(QStringLiteral("optionsUntilIgnitionOff"), true);
        l << (option.first == ZVO_OBJ_CC_LEVER ? tx("Cruise-control lever: %1") : tx("Ignore drive select:  %1"))
                 .arg(on ? tx("on") : tx("off"))
                 + QLatin1Char(' ') + tx("(a change holds until the ignition is switched off)");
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
        // The first row is the passive state, so a table of seven rows is described as "passive,
        // profiles 1 to 6".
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
    QVector<int> written;
    // On failure writeFolder() has already ended the module with its reason, so nothing is added
    // here.
    if (!writeFolder(m, folder, &written))
        return;
    const QString shown = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
    m->json.insert(QStringLiteral("dir"), QFileInfo(folder).absoluteFilePath());
    m->json.insert(QStringLiteral("profiles"), intArray(written));
    m->addResult(QStringLiteral("folder"), 0, QStringLiteral("written"),
                 tx("Read %1 profiles and the settings into %2").arg(written.size()).arg(shown));
    m->summary = tx("%1 profiles into %2").arg(written.size()).arg(shown);
    m->succeed();
}

// Writes the profiles and settings the module sent into a staging folder and then swaps it with
// the target by renaming. A failure before the swap leaves the target as it was. `written`
// receives the numbers of the profiles in ascending order, which also become the "profiles" field
// of settings.json.
bool zvoCli::writeFolder(zvoCliModule *m, const QString &folder, QVector<int> *written)
{
    // Repeated although validate() checked a single folder already: the module has been read in
    // the meantime and the folder may have changed, and with --all this is the first check.
    const QString problem = folderProblem(folder);
    if (!problem.isEmpty()) {
        m->fail(zvoCliUsage, QStringLiteral("folder-unusable"), problem);
        return false;
    }
    // A link to a folder: the folder it leads to is the one replaced.
    const QFileInfo given(folder);
    const QString target = given.isSymLink() ? given.canonicalFilePath() : given.absoluteFilePath();
    const QString parent = QFileInfo(target).absolutePath();
    const QString name = QFileInfo(target).fileName();
    if (!QDir().mkpath(parent)) {
        m->fail(zvoCliUsage, QStringLiteral("folder-unusable"), tx("The folder %1 cannot be made.").arg(parent));
        return false;
    }
    // Everything goes into a new folder beside the target first: the target
    // is replaced only once all of it is written.
    QTemporaryDir staging(QDir(parent).filePath(QStringLiteral(".%1.partial-XXXXXX").arg(name)));
    if (!staging.isValid()) {
        m->fail(zvoCliUsage, QStringLiteral("folder-unusable"),
                tx("The folder %1 cannot be written: %2").arg(QDir::toNativeSeparators(parent), staging.errorString()));
        return false;
    }
    const QDir dir(staging.path());
    for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n) {
        // A profile the module did not send is left out of the folder, and apply later leaves that
        // profile alone.
        if (!m->hasValue(zvoProfileObject(n)))
            continue;
        const QString path = dir.filePath(profileFileName(n));
        // exactly the chain the module sent
        const zvoProfileFileStatus s = zvoWriteProfileFile(path, m->value(zvoProfileObject(n)));
        if (!s.ok()) {
            m->fail(zvoCliUsage, QStringLiteral("folder-unusable"),
                    tx("%1 cannot be written: %2").arg(QDir(target).filePath(profileFileName(n)), s.errorString));
            return false;
        }
        *written << n;
    }
    // The article lets apply refuse a folder from a different kind of module, and the format
    // number lets it refuse a file it does not understand. The software version is recorded but
    // not compared there.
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
    settings.insert(QStringLiteral("profiles"), intArray(*written));
    QSaveFile file(dir.filePath(settingsFileName()));
    // The three calls are tried in order and stop at the first failure; only commit() gives the
    // file its final name in the staging folder.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(settings).toJson()) < 0 || !file.commit()) {
        m->fail(zvoCliUsage, QStringLiteral("folder-unusable"),
                tx("%1 cannot be written: %2").arg(QDir(target).filePath(settingsFileName()), file.errorString()));
        return false;
    }
    // The temporary folder is private to its user. It takes over the permissions of the folder it
    // replaces; a new one gets full access for its owner and reading and entering for the others,
    // which is what the Qt bits 0x7755 spell.
    QFile::setPermissions(staging.path(), QFileInfo::exists(target) ? QFileInfo(target).permissions()
                                                                     : QFileDevice::Permissions(0x7755));
    // The old folder steps aside, the new one takes its place, and only
    // then is the old one removed (it holds nothing but what read wrote).
    QString aside;
    if (QFileInfo::exists(target)) {
        // The old folder is moved aside because a folder cannot be relied on to be replaced by a
        // rename while it holds files. The name comes from the random staging name, so it does not
        // meet one left by an earlier run.
        aside = staging.path() + QStringLiteral(".old");
        if (!QDir().rename(target, aside)) {
            m->fail(zvoCliUsage, QStringLiteral("folder-unusable"),
                    tx("The folder %1 cannot be replaced.").arg(QDir::toNativeSeparators(target)));
            return false;
        }
    }
    if (!QDir().rename(staging.path(), target)) {
        // The second rename failed with the target already moved: the old folder is put back, so
        // that the user still finds it under its name.
        if (!aside.isEmpty())
            QDir().rename(aside, target);
        m->fail(zvoCliUsage, QStringLiteral("folder-unusable"),
                tx("The folder %1 cannot be replaced.").arg(QDir::toNativeSeparators(target)));
        return false;
    }
    // The staging folder now lives on under the target's name. Nothing is left under its old path
    // for the destructor to remove.
    staging.setAutoRemove(false);
    if (!aside.isEmpty()) {
        QDir old(aside);
        // Only the files directly inside are deleted, and rmdir() takes an empty folder only. If
        // something else is in there, the folder stays and is named in a warning; the new one is
        // complete by then, so the command still succeeds.
        for (const QString &entry : old.entryList(QDir::Files | QDir::Hidden | QDir::System))
            old.remove(entry);
        if (!QDir().rmdir(aside))
            m->addWarning(QStringLiteral("folder-left"), tx("The old folder %1 could not be removed.")
                                                             .arg(QDir::toNativeSeparators(aside)));
    }
    return true;
}

void zvoCli::set(zvoCliModule *m, const Options &)
{
    const Input &in = *m_input;
    QPointer<zvoCliModule> guard(m);
    // Shared by the settings that end after one write. The car has its own ending because success
    // is known only after the restart.
    auto done = [guard] {
        if (guard) {
            guard->summary = resultsText(guard);
            guard->succeed();
        }
    };
    if (in.what == QLatin1String("car")) {
        const QVector<int> cars = supportedCars(m);
        if (!cars.contains(in.number)) {
            m->fail(zvoCliRefused, QStringLiteral("not-supported"), tx("The module does not support car %1; it supports %2.")
                                       .arg(in.number)
                                       .arg(joinNumbers(cars)));
            return;
        }
        const int car = in.number;
        // The module restarts after this store, so there is no lasting connection to wait on.
        // restartAfter() calls back when the module has been read again, and its status then shows
        // which car it really uses.
        m->restartAfter(zvoEncodeCarSelectionStore(car), [guard, car] {
            if (!guard)
                return;
            const int now = statusCar(guard);
            if (now != car) {
                guard->fail(zvoCliRefused, QStringLiteral("car-not-taken"), tx("After its restart the module reports car %1, not %2.").arg(now).arg(car));
                return;
            }
            guard->addResult(QStringLiteral("car"), 0, QStringLiteral("stored"),
                             tx("Car: %1 stored permanently, the module restarted").arg(car));
            guard->summary = resultsText(guard);
            guard->succeed();
        });
        return;
    }
    if (in.what == QLatin1String("esm")) {
        if (!esmTypes(m).contains(in.number)) {
            m->fail(zvoCliRefused, QStringLiteral("not-supported"), tx("The module knows no ESM %1; it knows %2.").arg(in.number).arg(joinNumbers(esmTypes(m))));
            return;
        }
        sendSetting(m, zvoEncodeEsmSelectionStore(in.number), QStringLiteral("esm"), tx("ESM"), false, done);
        return;
    }
    if (in.what == QLatin1String("selector")) {
        const QString problem = selectorProblem(m, in.rows);
        if (!problem.isEmpty()) {
            m->fail(zvoCliRefused, QStringLiteral("bad-value"), tx("The drive-select table was not sent: %1.").arg(problem));
            return;
        }
        sendSetting(m, zvoEncodeDriveSelectStore(in.rows), QStringLiteral("selector"), tx("Drive select"), false, done);
        return;
    }
    const bool lever = in.what == QLatin1String("cruise-lever");
    const quint16 object = lever ? ZVO_OBJ_CC_LEVER : ZVO_OBJ_IGNORE_DS;
    // The command names one option, so its absence is an error here. apply skips such an option
    // instead, as the rest of the folder can still be applied.
    if (!m->offers(object)) {
        m->fail(zvoCliRefused, QStringLiteral("not-offered"), tx("The module does not offer %1.").arg(in.what));
        return;
    }
    // Written as the window writes it (until the ignition is switched off).
    sendSetting(m, zvoEncodeOptionWrite(object, in.on),
                lever ? QStringLiteral("cruiseLever") : QStringLiteral("ignoreDriveSelect"),
                lever ? tx("Cruise-control lever") : tx("Ignore drive select"), true, done);
}

void zvoCli::apply(zvoCliModule *m, const Options &o)
{
    const Input &in = *m_input;
    const QJsonObject &s = in.settings;
    // A folder read from a module of another article holds what that
    // module knows: applied only when the user insists.
    const QString article = s.value(QStringLiteral("article")).toString();
    // A folder without an article passes unchecked, since there is nothing to compare. With
    // --force the mismatch becomes a warning, which also stays in the JSON.
    if (!article.isEmpty() && article != m->article()) {
        const QString text = tx("The folder was read from a module %1; this module is %2.").arg(article, m->article());
        if (!o.force) {
            m->fail(zvoCliUsage, QStringLiteral("wrong-article"), tx("%1 Apply it anyway with --force.").arg(text));
            return;
        }
        m->addWarning(QStringLiteral("wrong-article"), text);
    }
    auto steps = std::make_shared<QList<Step>>();
    QPointer<zvoCliModule> guard(m);
    // The car first: the drive-select modes depend on it, and the module
    // restarts after it.
    if (s.contains(QStringLiteral("car"))) {
        const int car = s.value(QStringLiteral("car")).toInt();
        steps->append([guard, car](std::function<void()> next) {
            // The steps read the module when they run, not when the list is built. Car 0 means
            // that none was detected when the folder was read; there is nothing to store for it,
            // so the step is passed over.
            if (statusCar(guard) == car || car == 0) {
                next();
                return;
            }
            if (!supportedCars(guard).contains(car)) {
                guard->fail(zvoCliRefused, QStringLiteral("not-supported"), tx("The module does not support car %1; it supports %2.")
                                               .arg(car)
                                               .arg(joinNumbers(supportedCars(guard))));
                return;
            }
            guard->restartAfter(zvoEncodeCarSelectionStore(car), [guard, car, next] {
                // Only a confirmed car lets the chain go on. The following steps, above all the
                // drive-select table, would otherwise be checked against the modes of another car.
                if (statusCar(guard) != car) {
                    guard->fail(zvoCliRefused, QStringLiteral("car-not-taken"),
                                tx("After its restart the module reports car %1, not %2.").arg(statusCar(guard)).arg(car));
                    return;
                }
                guard->addResult(QStringLiteral("car"), 0, QStringLiteral("stored"),
                                 tx("Car: %1 stored permanently, the module restarted").arg(car));
                next();
            });
        });
    }
    if (s.contains(QStringLiteral("esm"))) {
        const int esm = s.value(QStringLiteral("esm")).toInt();
        steps->append([guard, esm](std::function<void()> next) {
            // Compared at this moment because the restart after a new car may have changed the
            // value. An equal value is not sent and adds no result.
            if (zvoDecodeEsmTypes(guard->value(ZVO_OBJ_ESM)).current == esm) {
                next();
                return;
            }
            if (!esmTypes(guard).contains(esm)) {
                guard->fail(zvoCliRefused, QStringLiteral("not-supported"),
                            tx("The module knows no ESM %1; it knows %2.").arg(esm).arg(joinNumbers(esmTypes(guard))));
                return;
            }
            sendSetting(guard, zvoEncodeEsmSelectionStore(esm), QStringLiteral("esm"), tx("ESM"), false, next);
        });
    }
    if (s.contains(QStringLiteral("selector"))) {
        QVector<int> rows;
        for (const QJsonValue &v : s.value(QStringLiteral("selector")).toArray())
            rows << v.toInt();
        steps->append([guard, rows](std::function<void()> next) {
            // An equal table is accepted before it is examined, so a table the module already uses
            // does not fail on a mode the built-in car list lacks.
            if (selectorRows(guard) == rows) {
                next();
                return;
            }
            const QString problem = selectorProblem(guard, rows);
            if (!problem.isEmpty()) {
                guard->fail(zvoCliRefused, QStringLiteral("bad-value"), tx("The drive-select table was not sent: %1.").arg(problem));
                return;
            }
            sendSetting(guard, zvoEncodeDriveSelectStore(rows), QStringLiteral("selector"), tx("Drive select"), false, next);
        });
    }
    for (const auto &option : { std::make_pair(quint16(ZVO_OBJ_CC_LEVER), QStringLiteral("cruiseLever")),
                                std::make_pair(quint16(ZVO_OBJ_IGNORE_DS), QStringLiteral("ignoreDriveSelect")) }) {
        if (!s.contains(option.second))
            continue;
        const bool on = s.value(option.second).toBool();
        const quint16 object = option.first;
        steps->append([guard, object, on](std::function<void()> next) {
            // An option this module does not offer is passed over without an error. An option that
            // already has the wanted state is not written again.
            if (!guard->offers(object) || zvoDecodeOption(guard->value(object)).on == on) {
                next();
                return;
            }
            sendSetting(guard, zvoEncodeOptionWrite(object, on),
                        object == ZVO_OBJ_CC_LEVER ? QStringLiteral("cruiseLever") : QStringLiteral("ignoreDriveSelect"),
                        object == ZVO_OBJ_CC_LEVER ? tx("Cruise-control lever") : tx("Ignore drive select"), true, next);
        });
    }
    // The map is sorted by its key, so profiles are stored in ascending order. If one is refused,
    // those with lower numbers have been stored and those with higher numbers are not sent.
    for (auto it = in.profiles.cbegin(); it != in.profiles.cend(); ++it) {
        const int number = it.key();
        const QByteArray chain = it.value();
        steps->append([guard, number, chain](std::function<void()> next) {
            storeProfileIfChanged(guard, number, chain, next);
        });
    }
    runSteps(m, steps, [guard] {
        if (!guard)
            return;
        // Without this a run in which everything matched would end silently where settings are
        // concerned, since their steps add no result when there is nothing to do.
        if (!sentAnything(guard))
            guard->addResult(QStringLiteral("module"), 0, QStringLiteral("unchanged"),
                             tx("The module holds all of it already; nothing was sent."));
        guard->summary = resultsText(guard);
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
    // Whatever is missing from a file that does not fit is beside the point; sendProfile() names
    // the actual obstacle, and asking for --yes first would mislead.
    if (!zvoProfileChainFit(m_input->chain, m->capabilities()).isEmpty())
        return true;
    // The maps the module offers minus those the file holds points for. An offer of 1110 in binary
    // and a file with 0110 leave 1000, the map of type 3.
    const quint32 missing =
        zvoProfileDocument::mapMaskOf(m->capabilities()) & ~zvoProfileChainMaps(m_input->chain);
    if (missing == 0)
        return true;
    QStringList names;
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if (missing & (1u << type))
            names << mapName(type);
    const QString list = names.join(QStringLiteral(", "));
    // Nothing has been sent at this point. With --yes the same maps are named in a warning, so the
    // log shows what became default.
    if (!o.yes) {
        m->fail(zvoCliUsage, QStringLiteral("confirmation-needed"), tx("Profile %1 was not stored: the file holds no points for the maps %2, which would "
                                "become their defaults on the module. Give --yes to store it anyway.")
                                 .arg(o.profile)
                                 .arg(list));
        return false;
    }
    m->addWarning(QStringLiteral("maps-become-defaults"),
                  tx("profile %1: the maps %2 become their defaults.").arg(o.profile).arg(list));
    return true;
}

void zvoCli::backup(zvoCliModule *m)
{
    zvoBackupEntry entry;
    QString error;
    // A module that sent no profile would give an empty backup, which looks like a success and
    // restores nothing.
    if (m->profiles()->backupChains().isEmpty()) {
        m->fail(zvoCliRefused, QStringLiteral("nothing-to-back-up"), tx("The module sent no profile to back up."));
        return;
    }
    if (!m->backUp(zvoProfileBackups::reasonUser(), &entry, &error)) {
        m->fail(zvoCliUsage, QStringLiteral("backup-failed"), tx("The profiles could not be backed up: %1").arg(error));
        return;
    }
    // the backup itself is reported as it is written
    m->json.insert(QStringLiteral("backup"), entry.folder);
    m->summary = resultsText(m);
    m->succeed();
}

void zvoCli::restore(zvoCliModule *m, const Options &o)
{
    const zvoBackupEntry &entry = m_input->backup;
    // The article is compared first and --yes does not help here: profiles of another kind of
    // module are refused outright. The milder question of another module of the same article
    // follows.
    if (entry.article != m->article()) {
        m->fail(zvoCliUsage, QStringLiteral("wrong-article"), tx("The backup is of module %1, this module is %2.").arg(entry.article, m->article()));
        return;
    }
    // Another module of the same article, or one that cannot be told apart
    // from this one: only when asked for.
    const zvoDeviceIdentity from = entry.moduleIdentity();
    // Two unknown identities are a case of their own: the added sentence explains that the modules
    // cannot be told apart, not that they surely differ.
    if (!zvoIdentity::isSame(from, m->identity())) {
        QString warning = tx("The backup %1 is of the module %2, this is the module %3.")
                              .arg(QFileInfo(entry.folder).fileName(), from.displayText(), moduleName(m));
        if (!from.isKnown() || !m->identity().isKnown())
            warning += QLatin1Char(' ')
                       + tx("Without a serial number or place of both modules they cannot be told apart.");
        if (!o.yes) {
            m->fail(zvoCliUsage, QStringLiteral("other-module"), tx("%1 Restore it onto this module with --yes.").arg(warning));
            return;
        }
        m->addWarning(QStringLiteral("other-module"), warning);
    }
    // This module's backup before the stores never takes the place of the
    // one restored.
    m->spareBackup(entry.folder);
    auto steps = std::make_shared<QList<Step>>();
    QPointer<zvoCliModule> guard(m);
    for (auto it = m_input->profiles.cbegin(); it != m_input->profiles.cend(); ++it) {
        const int number = it.key();
        const QByteArray chain = it.value();
        // Goes through the same comparison as apply, so restoring onto a module that was changed
        // in one profile stores just that one.
        steps->append([guard, number, chain](std::function<void()> next) {
            storeProfileIfChanged(guard, number, chain, next);
        });
    }
    const QString folder = entry.folder;
    runSteps(m, steps, [guard, folder] {
        if (!guard)
            return;
        if (!sentAnything(guard))
            guard->addResult(QStringLiteral("module"), 0, QStringLiteral("unchanged"),
                             tx("The module holds the backup's profiles already; nothing was sent."));
        guard->json.insert(QStringLiteral("backup"), folder);
        guard->summary = resultsText(guard);
        guard->succeed();
    });
}

void zvoCli::factoryDefaults(zvoCliModule *m, const Options &o)
{
    QPointer<zvoCliModule> guard(m);
    // The module keeps its factory defaults permanently, whichever of the
    // two confirmations it answers with (it takes them as its new state).
    auto finish = [guard](const QString &what, int number) {
        return [guard, what, number](const zvoTransferResult &r) {
            if (!guard)
                return;
            if (!r.applied() && !r.stored()) {
                guard->fail(zvoCliRefused, zvoCliModule::refusalCode(r), tx("%1: %2").arg(what, zvoCliModule::resultText(r)));
                return;
            }
            // Reported as "stored" even if the module answered "applied", so a script does not
            // have to know that both last here.
            guard->addResult(QStringLiteral("factoryDefaults"), number, QStringLiteral("stored"),
                             tx("%1: restored; the module keeps them permanently").arg(what));
            guard->summary = resultsText(guard);
            guard->succeed();
        };
    };
    if (o.profile) {
        if (!m->offers(zvoProfileObject(o.profile))) {
            m->fail(zvoCliRefused, QStringLiteral("not-offered"), tx("Profile %1: the module has no such profile.").arg(o.profile));
            return;
        }
        m->write(zvoEncodeProfileDefaults(o.profile - 1), finish(tx("Factory defaults of profile %1").arg(o.profile), o.profile));
        return;
    }
    if (!m->offers(ZVO_OBJ_FACTORY_DEFAULTS)) {
        m->fail(zvoCliRefused, QStringLiteral("not-offered"), tx("The module does not offer its factory defaults."));
        return;
    }
    m->write(zvoEncodeModuleFactoryDefaults(), finish(tx("Factory defaults"), 0));
}

namespace {

// What --port takes to name the module of `updater` again: its serial
// number, else its place, else its update drive.
QString portHint(const onlineupdate *updater)
{
    const zvoDeviceIdentity id = updater->targetModule();
    const QString drive = updater->targetDrive();
    // The serial number comes first because it stays the same wherever the module is plugged in.
    // "PORT" is a placeholder for the user to fill in when nothing else is known.
    return !id.serialNumber.isEmpty() ? id.serialNumber
           : !id.location.isEmpty()   ? id.location
           : !drive.isEmpty()         ? QDir::toNativeSeparators(drive)
                                      : QStringLiteral("PORT");
}

} // namespace

// Creates the updater of one module and connects its whole course: messages, download progress,
// the search for the returned module and the final outcome. It returns null after it has failed
// the module, so callers simply stop. The interrupt handler and the actual start are left to them.
onlineupdate *zvoCli::makeUpdater(zvoCliModule *m, bool online, const zvoDeviceIdentity &target)
{
    onlineupdate *updater = nullptr;
    if (online) {
        const zvoConfiguration config = zvoConfiguration::load();
        if (!config.problem.isEmpty() && !m_saidConfigurationProblem) {
            m_saidConfigurationProblem = true;   // once per command, not per module
            m->addWarning(QStringLiteral("configuration"), config.problem);
        }
        if (config.serviceUrl.isEmpty()) {
            m->fail(zvoCliRefused, QStringLiteral("no-update-service"), tx("No update service is configured."));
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
    // Zero leaves the updater's own limits in force; the environment can set others.
    if (m_env.rebootTimeoutMs > 0)
        updater->setRebootTimeout(m_env.rebootTimeoutMs);
    if (m_env.driveSearchLimitMs > 0)
        updater->setDriveSearchLimit(m_env.driveSearchLimitMs);

    QPointer<zvoCliModule> guard(m);
    connect(updater, &onlineupdate::MessageBroadcast, m, [this, guard](const QString &text) {
        note(tx("%1: %2").arg(moduleName(guard), text));
    });
    connect(updater, &onlineupdate::firmwareProgress, m, [this, guard](qint64 received, qint64 total) {
        if (total > 0 && m_progress)
            note(tx("%1: downloaded %2 of %3 bytes").arg(moduleName(guard)).arg(received).arg(total));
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
        // Stopped before the port is opened, since opening takes longer than one interval and a
        // second tick would open it again.
        watch->stop();
        guard->setDeviceIdentity(portEntry(back).identity());
        guard->reopen(back, [guard, updater, target] {
            if (!guard)
                return;
            // The article is known in advance for an online update from the port or from a backup.
            // A mismatch means that another module has answered, and its version must not be taken
            // as proof of this installation.
            if (!target.article.isEmpty() && guard->article() != target.article) {
                guard->fail(zvoCliRefused, QStringLiteral("wrong-module"), tx("The port %1 answered as module %2, not as %3.")
                                               .arg(guard->port(), guard->article(), target.article));
                return;
            }
            updater->moduleVersionReported(guard->version().major, guard->version().minor);
        });
    });
    connect(updater, &onlineupdate::updateEnded, m, [guard, updater](const zvoUpdateOutcome &outcome) {
        // The interrupt handler fails the module first and cancels the updater afterwards. The
        // outcome of that cancelling arrives here and must not add a second message.
        if (!guard || guard->isFinished())
            return;
        switch (outcome.kind) {
        case zvoUpdateOutcome::Installed: {
            // The version was read anew by reopen(), so this is what the module itself reports,
            // not the number from the file or the service.
            const QString version = versionText(guard->version().major, guard->version().minor);
            guard->json.insert(QStringLiteral("software"), version);
            guard->addResult(QStringLiteral("firmware"), 0, QStringLiteral("installed"),
                             tx("The module runs software %1.").arg(version));
            guard->summary = resultsText(guard);
            guard->succeed();
            return;
        }
        case zvoUpdateOutcome::DownloadFailed:
            // the service or the network, not the module: nothing was written
            guard->fail(zvoCliLinkFailed, QStringLiteral("download-failed"), tx("The firmware could not be downloaded: %1.").arg(outcome.text));
            break;
        case zvoUpdateOutcome::NotOffered:
            guard->fail(zvoCliRefused, QStringLiteral("no-firmware-offered"), tx("No firmware can be fetched for the module: %1.").arg(outcome.text));
            break;
        case zvoUpdateOutcome::InstallFailed:
        case zvoUpdateOutcome::Cancelled:
            guard->fail(zvoCliRefused, outcome.kind == zvoUpdateOutcome::Cancelled ? QStringLiteral("update-cancelled") : QStringLiteral("install-failed"), outcome.text);
            break;
        }
        // Left in update mode (an installation that failed, or a module
        // found as its drive whose firmware could not be fetched): said.
        const bool installing =
            outcome.kind == zvoUpdateOutcome::InstallFailed || outcome.kind == zvoUpdateOutcome::Cancelled;
        // Added after fail(): the errors are printed when the event loop has ended, so this hint
        // still appears behind the reason. A download that failed for a module with a normal port
        // has no drive, and no hint is given.
        if (!updater->targetDrive().isEmpty() && (installing || updater->targetModule().isKnown()))
            guard->addError(QStringLiteral("update-mode"), tx("Module %1: still in update mode: copy a valid firmware file onto its drive "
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
        // The error is recorded first and the installation cancelled afterwards, so the specific
        // reason stands before the general ending that updateEnded adds.
        if (!updater->installFile(file, &error) && guard) {
            // the module stays in update mode: the end of the installation
            // says so and what to do
            guard->addError(QStringLiteral("install-failed"), error);
            updater->cancelInstallation();
        }
    });
}

// update --online: once the service's index is there, `begin` decides.
void whenIndexReceived(onlineupdate *updater, zvoCliModule *m, std::function<void(bool)> begin)
{
    // The index may have arrived before anyone asked, and its signal would then not come again.
    // Both ways lead to the same call of `begin`.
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
        // Other states of the download are ignored here. An interrupt may have ended the module
        // while the data was still coming, in which case the installation is not begun.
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

void zvoCli::update(zvoCliModule *m, const Options &o)
{
    const QString file = m_input->firmwareFile;
    const QString article = m->article();
    const bool online = file.isEmpty();
    // The identity is taken now, while the module is still on its port. It is what later ties the
    // right drive and the right returned port to this module.
    onlineupdate *updater = makeUpdater(m, online, m->identity());
    if (!updater)
        return;
    QPointer<zvoCliModule> guard(m);
    // Shared between the installation and the interrupt handler: it turns true just before the
    // module is asked into update mode, and from then on an interrupt can no longer claim that
    // nothing was changed.
    auto requested = std::make_shared<bool>(false);
    handleUpdateInterrupts(m, updater, requested, false);
    auto install = [guard, updater, online, requested] {
        if (!guard || guard->isFinished())
            return;
        // Read before the connection is closed; the updater of a file installation gets the
        // version the module ran before the change.
        const int major = guard->version().major, minor = guard->version().minor;
        // Must precede the request for update mode. Drives present now belong to other modules;
        // taken after the request, the list might already hold this module's own drive and exclude
        // it.
        updater->excludeDrivesPresent();   // other modules' drives, never this one's
        *requested = true;
        guard->sendAndClose(zvoEncodeUpdateMode(), [] {});
        if (online)
            updater->startInstallation();
        else
            updater->startManualInstallation(major, minor);
    };
    if (!online) {
        // The file's own version against the module's: the same or an older
        // one only when the user insists; another article's never.
        const zvoFirmwareFileInfo &fw = m_input->firmware;
        const QString running = versionText(m->version().major, m->version().minor);
        if (fw.recognised) {
            if (!fw.article.isEmpty() && !article.isEmpty() && fw.article != article) {
                m->fail(zvoCliRefused, QStringLiteral("wrong-article"),
                        tx("The firmware file is for module %1; this module is %2. Nothing was changed.")
                            .arg(fw.article, article));
                return;
            }
            // Two digits are reserved for the minor number: 1.05 becomes 105 and 1.10 becomes 110,
            // so 1.10 counts as newer. The online branch compares with the same formula.
            const int fileVersion = fw.major * 100 + fw.minor;
            const int moduleVersion = m->version().major * 100 + m->version().minor;
            // An incompatible module is exempt, since installing an older or equal version may be
            // just what makes it usable again.
            if (fileVersion <= moduleVersion && m->incompatible().isEmpty()) {
                const QString text = fileVersion == moduleVersion
                                         ? tx("The file holds software %1, which the module runs already.")
                                               .arg(versionText(fw.major, fw.minor))
                                         : tx("The file holds software %1, older than the %2 the module runs.")
                                               .arg(versionText(fw.major, fw.minor), running);
                if (!o.force) {
                    m->fail(zvoCliRefused, QStringLiteral("not-newer"),
                            tx("%1 Nothing was changed; install it anyway with --force.").arg(text));
                    return;
                }
                m->addWarning(QStringLiteral("not-newer"), text);
            } else {
                note(tx("%1: installing %2 from the file on the module (it runs %3)")
                         .arg(moduleName(m), versionText(fw.major, fw.minor), running));
            }
        } else {
            m->addWarning(QStringLiteral("firmware-version-unknown"),
                          tx("The software version of %1 cannot be read (%2); it is installed as it is.")
                              .arg(QDir::toNativeSeparators(file), fw.problem));
        }
        // Connected before install(), which starts the updater; the request for the file must find
        // its receiver.
        installFileWhenWanted(updater, m, file);
        install();
        return;
    }
    whenIndexReceived(updater, m, [this, guard, updater, article, install](bool received) {
        if (!guard || guard->isFinished())
            return;
        if (!received) {
            guard->fail(zvoCliLinkFailed, QStringLiteral("service-unreachable"), serviceProblem(updater));
            return;
        }
        // A negative number means that the service has nothing for this article.
        const qint64 offered = updater->offeredVersionNumber(article);
        if (offered < 0) {
            guard->fail(zvoCliRefused, QStringLiteral("no-firmware-offered"), tx("The update service offers no firmware for module %1.").arg(article));
            return;
        }
        const qint64 running = qint64(guard->version().major) * 100 + guard->version().minor;
        // As with a file, an incompatible module gets the offered firmware even if its number is
        // not higher.
        if (running >= offered && guard->incompatible().isEmpty()) {
            guard->json.insert(QStringLiteral("software"), versionText(guard->version().major, guard->version().minor));
            guard->addResult(QStringLiteral("firmware"), 0, QStringLiteral("upToDate"),
                             tx("Up to date: the module runs %1, the service offers %2.")
                                 .arg(versionText(guard->version().major, guard->version().minor),
                                      updater->offeredVersionText(article)));
            guard->summary = resultsText(guard);
            guard->succeed();
            return;
        }
        note(tx("%1: installing %2 on the module (it runs %3)")
                 .arg(moduleName(guard), updater->offeredVersionText(article),
                      versionText(guard->version().major, guard->version().minor)));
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
        // The same folder the backups go to, so a module that was once backed up by either program
        // can be recognised by its record.
        const QString root = m_env.backupRoot.isEmpty() ? zvoProfileBackups::defaultRoot() : m_env.backupRoot;
        zvoBackupEntry newest;
        // Goes through all backups and keeps the one with the latest date among those that name a
        // module and an article and belong to this drive. Before the first hit `newest` has no
        // valid date, so that one is taken whatever its age.
        for (const zvoBackupEntry &e : zvoProfileBackups(root).list())
            if (!e.module.isEmpty() && !e.article.isEmpty() && zvoIdentity::isDriveOf(drive.identity(), e.module)
                && (!newest.created.isValid() || e.created > newest.created))
                newest = e;
        if (newest.article.isEmpty()) {
            m->fail(zvoCliUsage, QStringLiteral("article-unknown"), tx("Module %1 is in update mode and no backup names its article, so the update "
                                    "service cannot be asked for its firmware. Use \"%2 update FILE --yes\" with "
                                    "the firmware file for this module.")
                                     .arg(target.displayText(), programName()));
            return;
        }
        // Also lets the check after the restart compare the returned module's article with the one
        // whose firmware was installed.
        target.article = newest.article;
    }
    onlineupdate *updater = makeUpdater(m, online, target);
    if (!updater)
        return;
    // `requested` is true from the start, as the module is in update mode already. An interrupt
    // must not say that nothing was changed and leave it at that.
    handleUpdateInterrupts(m, updater, std::make_shared<bool>(true), true);
    note(tx("%1: in update mode, its drive is %2").arg(moduleName(m), QDir::toNativeSeparators(drive.rootPath)));
    if (!online) {
        installFileWhenWanted(updater, m, file);
        // The running version is unknown because the module does not talk in this mode; -1 stands
        // in its place.
        updater->startManualInstallation(-1, 0);
        return;
    }
    QPointer<zvoCliModule> guard(m);
    const QString article = target.article;
    whenIndexReceived(updater, m, [guard, updater, article](bool received) {
        if (!guard || guard->isFinished())
            return;
        if (!received) {
            guard->fail(zvoCliLinkFailed, QStringLiteral("service-unreachable"), serviceProblem(updater));
            return;
        }
        if (updater->offeredVersionNumber(article) < 0) {
            guard->fail(zvoCliRefused, QStringLiteral("no-firmware-offered"), tx("The update service offers no firmware for module %1.").arg(article));
            return;
        }
        downloadThen(updater, guard, article, [updater] { updater->startInstallation(); });
    });
}

// Decides what an interrupt means at each stage: before the request it stops cleanly, after the
// firmware is on the drive it stops and leaves the rest to the module, and in between the first
// one waits for the write and the second stops at once. Each ending names the state of the module
// and how to go on.
void zvoCli::handleUpdateInterrupts(zvoCliModule *m, onlineupdate *updater, std::shared_ptr<bool> requested,
                                    bool fromDrive)
{
    QPointer<zvoCliModule> guard(m);
    auto deferred = std::make_shared<bool>(false);   // the first interrupt waits for the firmware's write
    // The firmware is on the drive: the module installs it by itself.
    auto stopWritten = [this, guard, updater] {
        if (!guard || guard->isFinished())
            return;
        guard->fail(guard->stopExitCode(), guard->stopCode(),
                    tx("Interrupted after the new firmware was written onto the update drive of module %1: the "
                       "module installs it and restarts by itself. Check its software version with \"%2 info "
                       "--port %3\" once it is back.")
                        .arg(moduleName(guard), programName(), portHint(updater)));
        // The updater is cancelled after the module has been failed. The other way round, its
        // outcome would reach updateEnded first and replace this message with a general one.
        updater->cancel();
    };
    connect(updater, &onlineupdate::firmwareWritten, m, [deferred, stopWritten](const QString &) {
        // Acts only if an interrupt came earlier and was put off. Otherwise the update goes on
        // normally after the write.
        if (*deferred)
            stopWritten();
    });
    m->setInterruptHandler([this, guard, updater, requested, fromDrive, deferred, stopWritten](int count) {
        if (!guard || guard->isFinished())
            return;
        const int state = updater->installState();
        // In these two states the firmware has already been written, so waiting for
        // firmwareWritten would be in vain; the stop takes effect at once.
        if (state == onlineupdate::WaitForModule || state == onlineupdate::VerifyVersion) {
            stopWritten();
            return;
        }
        const QString drive = updater->targetDrive();
        const QString finish = tx("Finish the update with \"%1 update FILE --yes --port %2\" (or \"update "
                                  "--online --yes\"), or remove power from the module (USB cable and ignition).")
                                   .arg(programName(), portHint(updater));
        // True while the index or the firmware is still being fetched for a module on its port.
        if (state == onlineupdate::Idle && !*requested) {
            // Nothing has been asked of the module yet.
            guard->fail(guard->stopExitCode(), guard->stopCode(), tx("Interrupted before the module was asked into update mode: nothing "
                                              "was changed on it."));
            updater->cancel();
            return;
        }
        // For a module found as its drive, Idle means that nothing has been written, for instance
        // during the download. It stays in update mode, so the way to finish is added as a second
        // error.
        if (state == onlineupdate::Idle && fromDrive) {
            // A module found in update mode, nothing written yet.
            guard->fail(guard->stopExitCode(), guard->stopCode(), tx("Interrupted before anything was written: module %1 stays in update "
                                              "mode (its update drive is %2).")
                                               .arg(moduleName(guard), QDir::toNativeSeparators(drive)));
            guard->addError(QStringLiteral("update-mode"), finish);
            updater->cancel();
            return;
        }
        if (count < 2) {
            // The module is (going) into update mode: it is not left there
            // without a firmware when this can be helped.
            *deferred = true;
            note(tx("%1: interrupted: the module has been asked into update mode; its new firmware is written "
                        "as soon as its update drive is there. Interrupt again to stop at once (the module then "
                        "stays in update mode).")
                         .arg(moduleName(guard)));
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
        guard->fail(guard->stopExitCode(), guard->stopCode(), state_text);
        guard->addError(QStringLiteral("update-mode"), finish);
        updater->cancel();
    });
}

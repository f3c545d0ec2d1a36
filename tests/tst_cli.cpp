// zvotonwerk-cli's commands, run in the test's process against emulated
// modules on in-memory lines: each command's result on the module, its
// refusals (before anything is sent where the input is bad), the exit codes,
// --json and --all.
#include "firmwareimage.h"
#include "inprocessmodule.h"
#include "modulestate.h"
#include "updateservice.h"
#include "zvo_protocol.h"
#include "zvocli.h"
#include "zvoclock.h"
#include "zvoprofilebackups.h"
#include "zvoprofilecodec.h"
#include "zvoprofilefile.h"
#include "zvomodulecheck.h"
#include "zvoprofiledocument.h"
#include "zvotestmain.h"
#include "maprulerows.h"
#include "jsonschema.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Emulated modules on named ports, and the program run against them.
struct Bench {
    std::vector<std::unique_ptr<zvoSim::InProcessModule>> modules;
    // Serial number and place of each module's port and update drive (none
    // unless given).
    std::vector<zvoDeviceIdentity> identities;
    // Times each module came back on a new line after update mode: its port
    // then has another name, as a real system may give it.
    std::vector<int> plugs;
    bool followUpdateMode = false;
    int rebootTimeoutMs = 0;
    QTemporaryDir dir;
    QString out;
    QString err;

    ~Bench()
    {
        if (followUpdateMode)
            qunsetenv("ZVO_SIMULATED_DEVICES");
    }

    zvoSim::InProcessModule &add(const std::function<void(zvoSim::SimConfig &)> &configure = {})
    {
        modules.push_back(std::make_unique<zvoSim::InProcessModule>());
        identities.push_back(zvoDeviceIdentity());
        plugs.push_back(0);
        zvoSim::InProcessModule &m = *modules.back();
        if (configure)
            configure(m.config);
        return m;
    }
    // A module known by its serial number and place, with an update drive of
    // its own brand (the emulator names its drive by brand and process).
    zvoSim::InProcessModule &addKnown(const QString &serial, int brand, const QString &article = QStringLiteral("64358"))
    {
        zvoSim::InProcessModule &m = add([&](zvoSim::SimConfig &c) {
            c.article = article;
            c.brand = zvoSim::brands().at(brand);
        });
        identities.back() = zvoDeviceIdentity{ serial, QStringLiteral("usb:1-%1").arg(modules.size()), QString() };
        return m;
    }
    // Modules leave their port for their update drive and come back on a
    // new port: ports are listed only while a module is one, drives while it
    // is in update mode.
    void followUpdates()
    {
        followUpdateMode = true;
        qputenv("ZVO_SIMULATED_DEVICES", "1");
        for (size_t i = 0; i < modules.size(); ++i) {
            zvoSim::InProcessModule *m = modules[i].get();
            QObject::connect(m->sim.get(), &zvoSim::ModuleSim::waitingForLine, &m->lineOwner, [this, m, i] {
                if (m->replug())
                    ++plugs[i];
            });
        }
    }
    QString currentPort(size_t i) const
    {
        return plugs[i] ? QStringLiteral("sim%1-%2").arg(i).arg(plugs[i]) : portName(int(i));
    }
    int installations(size_t i) const
    {
        return modules[i]->log.filter(QRegularExpression(QStringLiteral("^firmware .* installed"))).size();
    }
    bool start()
    {
        for (auto &m : modules)
            if (!m->sim && !m->start())
                return false;
        return true;
    }
    // One module of article 64358 per serial number, started.
    bool startModules(const QStringList &serialNumbers)
    {
        for (int i = 0; i < serialNumbers.size(); ++i) {
            add();
            identities.back().serialNumber = serialNumbers.at(i);
        }
        return start();
    }
    static QString portName(int i) { return QStringLiteral("sim%1").arg(i); }
    int updateDrives() const { return zvoDevices::simulatedVolumes().size(); }
    QString backupRoot() const { return dir.filePath(QStringLiteral("backups")); }
    // The identity of module i as the program learns it (article 64358).
    zvoDeviceIdentity identity(int i) const
    {
        return zvoDeviceIdentity{ identities.at(size_t(i)).serialNumber, identities.at(size_t(i)).location,
                                  QStringLiteral("64358") };
    }
    QList<zvoBackupEntry> backupsOf(int i) const { return zvoProfileBackups(backupRoot()).list(identity(i)); }

    zvoCliEnvironment environment()
    {
        zvoCliEnvironment env;
        env.ports = [this] {
            QList<zvoDevices::SerialPortEntry> ports;
            for (size_t i = 0; i < modules.size(); ++i) {
                if (followUpdateMode && !(modules[i]->sim && modules[i]->sim->isSerial()))
                    continue;
                zvoDevices::SerialPortEntry e;
                e.portName = currentPort(i);
                e.serialNumber = identities[i].serialNumber;
                e.location = identities[i].location;
                e.hasVendorIdentifier = e.hasProductIdentifier = true;
                e.vendorIdentifier = ZVO_USB_VENDOR_ID;
                e.productIdentifier = ZVO_USB_PRODUCT_ID;
                ports << e;
            }
            return ports;
        };
        env.volumes = [this] {
            QList<zvoDevices::VolumeEntry> drives;
            if (!followUpdateMode)
                return drives;
            for (zvoDevices::VolumeEntry v : zvoDevices::simulatedVolumes())
                for (size_t i = 0; i < modules.size(); ++i)
                    if (v.label == modules[i]->config.brand.label) {
                        v.serialNumber = identities[i].serialNumber;
                        v.location = identities[i].location;
                        drives << v;
                    }
            return drives;
        };
        env.deviceFactory = [this](const QString &name) -> QIODevice * {
            for (size_t i = 0; i < modules.size(); ++i)
                if (name == currentPort(i))
                    return modules[i]->toolEnd.data();
            return nullptr;
        };
        env.backupRoot = backupRoot();
        env.rebootTimeoutMs = rebootTimeoutMs;
        return env;
    }

    // Called with the program before it runs (a test connects its interrupts).
    std::function<void(zvoCli &)> prepare;

    int run(const QStringList &arguments)
    {
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        zvoCli cli(environment(), o, e);
        if (prepare)
            prepare(cli);
        return cli.run(arguments.contains(QStringLiteral("--lang"))
                           ? arguments
                           : QStringList{ QStringLiteral("--lang"), QStringLiteral("en") } + arguments);
    }

    // The module's stored settings (its state file); empty before any store.
    QJsonObject state(int i) const
    {
        QFile f(modules[size_t(i)]->config.stateFile);
        if (!f.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    QByteArray storedProfile(int i, int number) const
    {
        return QByteArray::fromBase64(
            state(i).value(QStringLiteral("profiles")).toObject().value(QString::number(number)).toString().toLatin1());
    }
    // The envelopes printed with --json (those of an --all array one by one).
    QList<QJsonObject> jsonLines() const
    {
        QList<QJsonObject> objects;
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
            if (doc.isArray()) {
                for (const QJsonValue &v : doc.array())
                    objects << v.toObject();
            } else {
                objects << doc.object();
            }
        }
        return objects;
    }
    // What in the --json output does not follow the documented schema: it
    // is one JSON value on one line, and matches.
    QStringList schemaProblems() const
    {
        QFile f(QStringLiteral(ZVO_CLI_SCHEMA));
        if (!f.open(QIODevice::ReadOnly))
            return { QStringLiteral("the schema cannot be read") };
        const JsonSchema schema(QJsonDocument::fromJson(f.readAll()).object());
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.size() != 1)
            return { QStringLiteral("%1 lines on standard output, not one").arg(lines.size()) };
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(lines.first().toUtf8(), &error);
        if (doc.isNull())
            return { QStringLiteral("no JSON: ") + error.errorString() };
        return schema.check(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
    }
    // The codes of the errors of the first envelope.
    QStringList errorCodes() const
    {
        QStringList codes;
        for (const QJsonValue &e : jsonLines().value(0).value(QStringLiteral("errors")).toArray())
            codes << e.toObject().value(QStringLiteral("code")).toString();
        return codes;
    }
};

// A profile with `points` points in its volume map, and points in every
// other map the emulator offers.
QByteArray profileChain(int points, quint8 options = zvoOptionProfileActive)
{
    zvoProfile p;
    p.optionBits = options;
    for (int i = 0; i < points; ++i)
        p.maps[zvoMapVolume].insert(700 + i * 100, 10 + i);
    p.maps[zvoMapRpmTranslation].insert(800, 900);
    p.maps[zvoMapRpmTranslation].insert(6000, 6500);
    p.maps[zvoMapIrregularRun].insert(600, 40);
    p.maps[zvoMapIrregularRun].insert(2500, 0);
    // every map the emulator offers: the other maps as their defaults, given
    for (int type = zvoMapSpeedVolume; type <= zvoMapTypeLast; ++type)
        p.maps[type] = zvoProfileDefaultMap(type);
    QByteArray chain;
    zvoBuildProfileChain(p, chain);
    return chain;
}

// The names in a tree, with the size of each file, links not followed.
QStringList treeOf(const QString &root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        names << QStringLiteral("%1 %2 %3")
                     .arg(QDir(root).relativeFilePath(it.filePath()))
                     .arg(info.isSymLink() ? QStringLiteral("link") : info.isDir() ? QStringLiteral("dir") : QStringLiteral("file"))
                     .arg(info.isSymLink() || info.isDir() ? 0 : info.size());
    }
    names.sort();
    return names;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// A firmware file the emulator installs on a module of `article` (4.61, or
// the version after a blank: "64358 4.59").
QString firmwareFile(const QTemporaryDir &dir, QString article)
{
    zvoSim::FirmwareInfo info;
    info.major = 4;
    info.minor = 61;
    if (article.contains(QLatin1Char(' '))) {
        info.minor = article.section(QLatin1Char('.'), 1).toInt();
        article = article.section(QLatin1Char(' '), 0, 0);
    }
    info.article = article;
    info.date = QDate(2017, 1, 10);
    return writeFile(dir, QStringLiteral("firmware-%1.zvo").arg(article), zvoSim::buildFirmwareFile(info));
}

} // namespace

class tst_Cli : public QObject
{
    Q_OBJECT

private slots:
    void helpAndVersion();
    void listsUpdateDrivesByTheUpdatersRule_data();
    void listsUpdateDrivesByTheUpdatersRule();
    void usageErrors_data();
    void usageErrors();
    void noModule();
    void twoModulesNeedPort();
    void silentModule();
    void info();
    void incompatible_data();
    void incompatible();
    void readWritesWhatTheModuleSent();
    void writeStoresNormalisedProfile();
    void writeTest();
    void writeRefusedBeforeSending_data();
    void writeRefusedBeforeSending();
    void writeKeepsTheMapRules_data();
    void writeKeepsTheMapRules();
    void writeOfMissingMapsNeedsYes_data();
    void writeOfMissingMapsNeedsYes();
    void storeRefusedByModule();
    void profileForModule_data();
    void profileForModule();
    void setCommands_data();
    void setCommands();
    void carStoreWithPortGone();
    void carStoreFollowsTheModule();
    void setRefusals_data();
    void setRefusals();
    void readThenApplyGivesSameState();
    void applyRefusesBadSettings_data();
    void applyRefusesBadSettings();
    void backupAndRestore();
    void backupsPerModule();
    void backupNeverThroughLinks_data();
    void backupNeverThroughLinks();
    void restoreAllKeepsItsSource();
    void factoryDefaults();
    void jsonOnEveryPath_data();
    void jsonOnEveryPath();
    void helpOfOneCommand_data();
    void helpOfOneCommand();
    void deadlineOfTheWholeCommand();
    void readReplacesTheFolderWhole();
    void applyOfAnotherArticle();
    void restoreSendsWhatDiffers();
    void allModules();
    void updateFollowsItsModule_data();
    void updateFollowsItsModule();
    void updateAllSameArticle_data();
    void updateAllSameArticle();
    void finishModuleInUpdateMode_data();
    void finishModuleInUpdateMode();
    void unknownModulesKeepTheirDrives_data();
    void unknownModulesKeepTheirDrives();
    void modulesNamedByIdentity();
    void modulesWithoutIdentity();
    void sharedSerialNumberNamesNoModule();
    void updateDownloadFailures_data();
    void updateDownloadFailures();
    void interruptedUpdate_data();
    void interruptedUpdate();
    void interruptSaysWhatWasDone();
};

void tst_Cli::helpAndVersion()
{
    Bench b;
    QCOMPARE(b.run({ QStringLiteral("--help") }), int(zvoCliOk));
    for (const char *word : { "list", "info", "read", "write", "set", "apply", "backup", "restore",
                              "factory-defaults", "update", "--port", "--all", "--json", "--timeout", "--lang",
                              "Exit codes" })
        QVERIFY2(b.out.contains(QLatin1String(word)), word);
    QCOMPARE(b.run({ QStringLiteral("--version") }), int(zvoCliOk));
    QVERIFY(b.out.startsWith(QStringLiteral("zvotonwerk-cli 1.")));
    // German on request
    QTextStream o(&b.out), e(&b.err);
    b.out.clear();
    {
        zvoCli cli(b.environment(), o, e);
        QCOMPARE(cli.run({ QStringLiteral("--lang"), QStringLiteral("de"), QStringLiteral("--help") }), int(zvoCliOk));
    }
    QVERIFY2(b.out.contains(QStringLiteral("Befehle")), qPrintable(b.out));
}

void tst_Cli::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    const int usage = zvoCliUsage;
    QTest::newRow("no command") << QStringList{} << usage << "no-command" << "No command given";
    QTest::newRow("unknown command") << QStringList{ "frobnicate" } << usage << "unknown-command" << "Unknown command";
    QTest::newRow("help of an unknown command") << QStringList{ "help", "frobnicate" } << usage << "unknown-command"
                                                << "Unknown command";
    QTest::newRow("unknown option") << QStringList{ "info", "--colour" } << usage << "unknown-option"
                                    << "Unknown option --colour";
    QTest::newRow("option twice") << QStringList{ "info", "--all", "--all" } << usage << "option-repeated" << "twice";
    QTest::newRow("port without value") << QStringList{ "info", "--port" } << usage << "missing-value" << "needs a value";
    QTest::newRow("bad language") << QStringList{ "info", "--lang", "fr" } << usage << "bad-value" << "de or en";
    QTest::newRow("time-out 0") << QStringList{ "info", "--timeout", "0" } << usage << "bad-value" << "above 0";
    QTest::newRow("time-out nan") << QStringList{ "info", "--timeout", "nan" } << usage << "bad-value" << "above 0";
    QTest::newRow("time-out inf") << QStringList{ "info", "--timeout", "inf" } << usage << "bad-value" << "above 0";
    QTest::newRow("time-out beyond a day") << QStringList{ "info", "--timeout", "99999999999" } << usage << "bad-value"
                                           << "at most 86400";
    QTest::newRow("deadline negative") << QStringList{ "info", "--deadline=-5" } << usage << "bad-value" << "above 0";
    QTest::newRow("read without --out") << QStringList{ "read" } << usage << "missing-option" << "--out";
    QTest::newRow("write without profile") << QStringList{ "write", "x.zvp" } << usage << "missing-option" << "--profile";
    QTest::newRow("profile out of range") << QStringList{ "write", "--profile", "7", "x.zvp" } << usage << "bad-value"
                                          << "1 to 6";
    QTest::newRow("write of a missing file") << QStringList{ "write", "--profile", "1", "/nonexistent/x.zvp" } << usage
                                             << "file-unusable" << "cannot be used";
    QTest::newRow("set car not a number") << QStringList{ "set", "car", "golf" } << usage << "bad-value" << "car id";
    QTest::newRow("set esm negative") << QStringList{ "set", "esm", "-1" } << usage << "bad-value" << "0 to 254";
    QTest::newRow("set unknown setting") << QStringList{ "set", "horn", "on" } << usage << "unknown-setting"
                                         << "Unknown setting";
    QTest::newRow("set switch") << QStringList{ "set", "cruise-lever", "maybe" } << usage << "bad-value" << "on or off";
    QTest::newRow("selector not numbers") << QStringList{ "set", "selector", "1,x" } << usage << "bad-value"
                                          << "drive-select";
    QTest::newRow("factory defaults without --yes") << QStringList{ "factory-defaults" } << usage
                                                    << "confirmation-needed" << "--yes";
    QTest::newRow("update without source") << QStringList{ "update", "--yes" } << usage << "missing-argument"
                                           << "--online";
    QTest::newRow("update without --yes") << QStringList{ "update", "--online" } << usage << "confirmation-needed"
                                          << "--yes";
    QTest::newRow("apply of a missing folder") << QStringList{ "apply", "/nonexistent" } << usage << "file-unusable"
                                               << "cannot be read";
    QTest::newRow("--all with --port") << QStringList{ "info", "--all", "--port", "sim0" } << usage
                                       << "conflicting-options" << "exclude";
    // options of other commands are refused, never silently ignored
    QTest::newRow("set with --profile") << QStringList{ "set", "esm", "1", "--profile", "3" } << usage
                                        << "option-not-for-command" << "--profile does not belong to the command set";
    QTest::newRow("set with --test") << QStringList{ "set", "esm", "1", "--test" } << usage << "option-not-for-command"
                                     << "--test";
    QTest::newRow("backup with --out") << QStringList{ "backup", "--out", "x" } << usage << "option-not-for-command"
                                       << "--out";
    QTest::newRow("read with --profile") << QStringList{ "read", "--profile", "3", "--out", "x" } << usage
                                         << "option-not-for-command" << "--profile";
    QTest::newRow("info with --yes") << QStringList{ "info", "--yes", "--online", "--probe", "--test" } << usage
                                     << "option-not-for-command" << "--yes";
    QTest::newRow("list with --port") << QStringList{ "list", "--port", "sim0" } << usage << "option-not-for-command"
                                      << "--port";
    QTest::newRow("restore with --profile") << QStringList{ "restore", "x", "--profile", "2" } << usage
                                            << "option-not-for-command" << "--profile";
    QTest::newRow("version with a command") << QStringList{ "info", "--version" } << usage << "option-not-for-command"
                                            << "--version";
    QTest::newRow("a port that is not there") << QStringList{ "info", "--port", "nowhere" } << int(zvoCliNoModule)
                                              << "port-missing" << "could not be opened";
}

// Bad command lines end with code 2 before the module is touched, with the
// same error code in JSON as one envelope that follows the schema.
void tst_Cli::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, code);
    QFETCH(QString, message);
    Bench b;
    b.add();
    QVERIFY(b.start());
    QCOMPARE(b.run(arguments), exitCode);
    QVERIFY2(b.err.contains(message), qPrintable(b.err));
    QVERIFY2(b.out.isEmpty(), qPrintable(b.out));
    QCOMPARE(b.run(arguments + QStringList{ QStringLiteral("--json") }), exitCode);
    QVERIFY2(b.schemaProblems().isEmpty(), qPrintable(b.schemaProblems().join('\n') + b.out));
    QCOMPARE(b.errorCodes(), QStringList{ code });
    QCOMPARE(b.jsonLines().value(0).value("ok").toBool(true), false);
    QCOMPARE(b.jsonLines().value(0).value("exitCode").toInt(), exitCode);
    QVERIFY(b.state(0).isEmpty());   // nothing stored
    QVERIFY(!QFileInfo::exists(b.backupRoot()));
}

void tst_Cli::noModule()
{
    Bench b;
    QCOMPARE(b.run({ QStringLiteral("info") }), int(zvoCliNoModule));
    QVERIFY2(b.err.contains(QStringLiteral("No module")), qPrintable(b.err));
    QCOMPARE(b.run({ QStringLiteral("info"), QStringLiteral("--json") }), int(zvoCliNoModule));
    QVERIFY2(b.schemaProblems().isEmpty(), qPrintable(b.schemaProblems().join('\n') + b.out));
    QCOMPARE(b.errorCodes(), QStringList{ QStringLiteral("no-module") });
    // a port that does not open: why, and what is attached instead
    QCOMPARE(b.run({ QStringLiteral("info"), QStringLiteral("--port"), QStringLiteral("nowhere") }), int(zvoCliNoModule));
    QVERIFY2(b.err.contains(QStringLiteral("The port nowhere could not be opened. There is no such port. No module is "
                                           "attached.")),
             qPrintable(b.err));
    // with a module attached elsewhere, its port is named
    {
        Bench other;
        other.add();
        QVERIFY(other.start());
        QCOMPARE(other.run({ QStringLiteral("info"), QStringLiteral("--port"), QStringLiteral("nowhere") }),
                 int(zvoCliNoModule));
        QVERIFY2(other.err.contains(QStringLiteral("could not be opened. There is no such port. Modules attached: sim0.")),
                 qPrintable(other.err));
    }
    // list says so and succeeds
    QCOMPARE(b.run({ QStringLiteral("list") }), int(zvoCliOk));
    QVERIFY(b.out.contains(QStringLiteral("No module")));
}

// `list` names a volume as an update drive by the rule the update itself
// finds its drive with: the brand's label alone is not enough.
void tst_Cli::listsUpdateDrivesByTheUpdatersRule_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("listed");
    QTest::newRow("update drive") << qint64(ZVO_UPDATE_DRIVE_SIZE) << qint64(0) << true << true;
    QTest::newRow("not ready yet") << qint64(ZVO_UPDATE_DRIVE_SIZE) << qint64(0) << false << false;
    QTest::newRow("room left on it") << qint64(ZVO_UPDATE_DRIVE_SIZE) << qint64(4096) << true << false;
    QTest::newRow("another size") << qint64(8) * 1024 * 1024 * 1024 << qint64(0) << true << false;
}

void tst_Cli::listsUpdateDrivesByTheUpdatersRule()
{
    QFETCH(qint64, total);
    QFETCH(qint64, free);
    QFETCH(bool, ready);
    QFETCH(bool, listed);
    Bench b;
    zvoCliEnvironment env = b.environment();
    env.volumes = [&] {
        zvoDevices::VolumeEntry v;
        v.rootPath = QStringLiteral("/media/stick");
        v.label = v.displayName = QStringLiteral("ZELVANOFLSH");
        v.bytesTotal = total;
        v.bytesAvailable = free;
        v.ready = ready;
        return QList<zvoDevices::VolumeEntry>{ v };
    };
    QString out, err;
    QTextStream o(&out), e(&err);
    zvoCli cli(env, o, e);
    QCOMPARE(cli.run({ QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("list") }), int(zvoCliOk));
    QCOMPARE(out.contains(QStringLiteral("update drive  /media/stick (ZELVANOFLSH)")), listed);
    QCOMPARE(out.contains(QStringLiteral("No module and no update drive is attached.")), !listed);
}

void tst_Cli::twoModulesNeedPort()
{
    Bench b;
    b.add();
    b.add();
    QVERIFY(b.start());
    QCOMPARE(b.run({ QStringLiteral("info") }), int(zvoCliUsage));
    QVERIFY2(b.err.contains(QStringLiteral("sim0")) && b.err.contains(QStringLiteral("sim1")), qPrintable(b.err));
    QCOMPARE(b.run({ QStringLiteral("info"), QStringLiteral("--json") }), int(zvoCliUsage));
    QCOMPARE(b.errorCodes(), QStringList{ QStringLiteral("several-modules") });
    QCOMPARE(b.run({ QStringLiteral("info"), QStringLiteral("--port"), QStringLiteral("sim1") }), int(zvoCliOk));
    QCOMPARE(b.run({ QStringLiteral("list") }), int(zvoCliOk));
    QVERIFY(b.out.contains(QStringLiteral("sim0")) && b.out.contains(QStringLiteral("sim1")));
    QCOMPARE(b.run({ QStringLiteral("list"), QStringLiteral("--probe"), QStringLiteral("--json") }), int(zvoCliOk));
    QVERIFY2(b.schemaProblems().isEmpty(), qPrintable(b.schemaProblems().join('\n') + b.out));
    const QJsonArray probed = b.jsonLines().value(0).value("modules").toArray();
    QCOMPARE(probed.size(), 2);
    for (const QJsonValue &v : probed) {
        const QJsonObject probe = v.toObject().value("probe").toObject();
        QCOMPARE(probe.value("ok").toBool(), true);
        QCOMPARE(probe.value("software").toString(), QStringLiteral("4.60"));
    }
}

// A port on which no module answers: the wait ends with code 4 and says
// what it waited for.
void tst_Cli::silentModule()
{
    Bench b;
    b.add();
    QVERIFY(b.start());
    QObject owner;
    const auto silent = zvoMemoryLine::createPair(&owner);
    QVERIFY(silent.second->open(QIODevice::ReadWrite));   // open, never answering
    zvoCliEnvironment env = b.environment();
    env.deviceFactory = [&](const QString &) -> QIODevice * { return silent.first; };
    // time is stepped, 1 s per turn of the event loop (which delivers the
    // events: the clock does not, so that a step never runs inside another)
    zvoSteppedClock clock;
    clock.setProcessEvents(false);
    env.clock = &clock;
    QTimer stepper;
    QObject::connect(&stepper, &QTimer::timeout, [&clock] { clock.advance(1000); });
    stepper.start(0);
    QString out, err;
    QTextStream o(&out), e(&err);
    zvoCli cli(env, o, e);
    // after the time-out the user gave, said as what it is
    QCOMPARE(cli.run({ QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("info"), QStringLiteral("--timeout"),
                       QStringLiteral("7"), QStringLiteral("--json") }),
             int(zvoCliLinkFailed));
    QVERIFY2(clock.now() >= 7000, qPrintable(QString::number(clock.now())));
    const QJsonObject j = QJsonDocument::fromJson(out.toUtf8()).object();
    const QJsonObject error = j.value("errors").toArray().first().toObject();
    QCOMPARE(error.value("code").toString(), QStringLiteral("port-silent"));
    QVERIFY2(error.value("message").toString().contains(QStringLiteral("Nothing answered on the port")), qPrintable(out));
}

// The fields --help names for info are there, with the module's values.
void tst_Cli::info()
{
    Bench b;
    b.add([](zvoSim::SimConfig &c) { c.article = QStringLiteral("68924"); });
    QVERIFY(b.start());
    QCOMPARE(b.run({ QStringLiteral("info"), QStringLiteral("--json") }), int(zvoCliOk));
    const QList<QJsonObject> lines = b.jsonLines();
    QCOMPARE(lines.size(), 1);
    const QJsonObject j = lines.first();
    QVERIFY2(b.schemaProblems().isEmpty(), qPrintable(b.schemaProblems().join('\n') + b.out));
    for (const char *field : { "schema", "command", "ok", "exitCode", "errors", "warnings", "results", "module",
                               "software", "softwareDate", "requiredApplication", "compatible", "status",
                               "activeProfile", "cars", "esm", "esmTypes", "cruiseLever", "ignoreDriveSelect",
                               "optionsUntilIgnitionOff", "selector", "selectorModes", "capabilities", "profiles" })
        QVERIFY2(j.contains(QLatin1String(field)), field);
    QCOMPARE(j.value("module").toObject().value("port").toString(), QStringLiteral("sim0"));
    QCOMPARE(j.value("module").toObject().value("article").toString(), QStringLiteral("68924"));
    QCOMPARE(j.value("software").toString(), QStringLiteral("4.60"));
    QCOMPARE(j.value("ok").toBool(), true);
    QCOMPARE(j.value("status").toObject().value("car").toInt(), 4101);
    QCOMPARE(j.value("profiles").toArray().size(), ZVO_PROFILE_COUNT);
    QCOMPARE(j.value("capabilities").toObject().value("maxPoints").toInt(), zvoSim::kPointMax);
    QVERIFY(!j.value("selector").toArray().isEmpty());

    QCOMPARE(b.run({ QStringLiteral("info") }), int(zvoCliOk));
    QVERIFY2(b.out.contains(QStringLiteral("68924")) && b.out.contains(QStringLiteral("4.60")), qPrintable(b.out));
    QVERIFY2(b.out.contains(QRegularExpression(
                 QStringLiteral("Cruise-control lever: (on|off) \\(a change holds until the ignition is switched off\\)"))),
             qPrintable(b.out));
}

void tst_Cli::incompatible_data()
{
    QTest::addColumn<int>("swMinor");
    QTest::addColumn<int>("requiredYear");
    QTest::addColumn<QString>("message");
    QTest::newRow("module software too old") << 51 << ZVO_RELEASE_YEAR << "4.52";
    QTest::newRow("application too old") << 60 << ZVO_RELEASE_YEAR + 1 << "requires application";
}

// An incompatible module: info says so with code 5; a command that would
// change it sends nothing.
void tst_Cli::incompatible()
{
    QFETCH(int, swMinor);
    QFETCH(int, requiredYear);
    QFETCH(QString, message);
    Bench b;
    b.add([&](zvoSim::SimConfig &c) {
        c.swMinor = quint8(swMinor);
        c.swGiven = true;
        c.reqDate = QDate(requiredYear, ZVO_RELEASE_MONTH, ZVO_RELEASE_DAY);
    });
    QVERIFY(b.start());
    QCOMPARE(b.run({ QStringLiteral("info"), QStringLiteral("--json") }), int(zvoCliIncompatible));
    const QJsonObject j = b.jsonLines().value(0);
    QCOMPARE(j.value("compatible").toBool(true), false);
    QVERIFY2(j.value("errors").toArray().first().toObject().value("message").toString().contains(message),
             qPrintable(b.out));
    QCOMPARE(b.run({ QStringLiteral("set"), QStringLiteral("esm"), QStringLiteral("2") }), int(zvoCliIncompatible));
    QVERIFY(b.state(0).isEmpty());
}

// read writes every profile exactly as the module sent it.
void tst_Cli::readWritesWhatTheModuleSent()
{
    Bench b;
    b.add();
    QVERIFY(b.start());
    const QString out = b.dir.filePath(QStringLiteral("read"));
    QCOMPARE(b.run({ QStringLiteral("read"), QStringLiteral("--out"), out, QStringLiteral("--json") }), int(zvoCliOk));
    const QJsonObject j = b.jsonLines().value(0);
    QCOMPARE(j.value("dir").toString(), QDir(out).absolutePath());
    QCOMPARE(j.value("profiles").toArray().size(), ZVO_PROFILE_COUNT);
    for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n) {
        QFile f(QDir(out).filePath(QStringLiteral("profile-%1.zvp").arg(n)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), zvoProfileFileBytes(zvoSim::ModuleState::defaultProfile(n)));
    }
    QFile s(QDir(out).filePath(QStringLiteral("settings.json")));
    QVERIFY(s.open(QIODevice::ReadOnly));
    const QJsonObject settings = QJsonDocument::fromJson(s.readAll()).object();
    QCOMPARE(settings.value("car").toInt(), 4101);
    QCOMPARE(settings.value("article").toString(), QStringLiteral("64358"));
    QVERIFY(settings.contains("selector") && settings.contains("esm") && settings.contains("cruiseLever"));
}

// The store carries the chain the window's Save sends after an import: only
// the maps and switches the module offers, in the codec's order; a backup of
// what the module held is taken first.
void tst_Cli::writeStoresNormalisedProfile()
{
    Bench b;
    b.add();
    QVERIFY(b.start());
    // option bits beyond the four switches are not the module's
    zvoProfile p = zvoParseProfileChain(profileChain(5));
    QByteArray fileChain;
    QVERIFY(zvoBuildProfileChain(p, fileChain));
    fileChain[2] = char(0xF1);   // record 0's option byte, with bits the module does not offer
    const QString path = writeFile(b.dir, QStringLiteral("p.zvp"), zvoProfileFileBytes(fileChain));
    QVERIFY(!path.isEmpty());
    QCOMPARE(b.run({ QStringLiteral("write"), QStringLiteral("--profile"), QStringLiteral("3"), path }), int(zvoCliOk));
    zvoProfile expected = zvoParseProfileChain(fileChain);
    expected.optionBits &= 0x0F;
    QByteArray expectedChain;
    QVERIFY(zvoBuildProfileChain(expected, expectedChain));
    QCOMPARE(b.storedProfile(0, 3), expectedChain);
    QCOMPARE(b.storedProfile(0, 1), zvoSim::ModuleState::defaultProfile(1));
    const QList<zvoBackupEntry> backups = zvoProfileBackups(b.backupRoot()).list();
    QCOMPARE(backups.size(), 1);
    QCOMPARE(backups.first().reason, zvoProfileBackups::reasonStore());
    QCOMPARE(backups.first().profiles.size(), ZVO_PROFILE_COUNT);
}

// --test applies the profile until the ignition is switched off: nothing is
// stored.
void tst_Cli::writeTest()
{
    Bench b;
    b.add();
    QVERIFY(b.start());
    const QString path = writeFile(b.dir, QStringLiteral("p.zvp"), zvoProfileFileBytes(profileChain(4)));
    QCOMPARE(b.run({ QStringLiteral("write"), QStringLiteral("--test"), QStringLiteral("--profile=2"), path }),
             int(zvoCliOk));
    QVERIFY2(b.out.contains(QStringLiteral("ignition")), qPrintable(b.out));
    QVERIFY(b.state(0).isEmpty());
}

void tst_Cli::writeRefusedBeforeSending_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QByteArray damaged = zvoProfileFileBytes(profileChain(3));
    damaged[5] = char(damaged[5] ^ 0x40);
    QTest::newRow("checksum wrong") << damaged << int(zvoCliUsage) << "cannot be used";
    QTest::newRow("cut short") << QByteArray("\x01\x02") << int(zvoCliUsage) << "cannot be used";
    QTest::newRow("too many points") << zvoProfileFileBytes(profileChain(zvoSim::kPointMax + 1)) << int(zvoCliRefused)
                                     << "at most 15";
}

void tst_Cli::writeRefusedBeforeSending()
{
    QFETCH(QByteArray, file);
    QFETCH(int, code);
    QFETCH(QString, message);
    Bench b;
    b.add();
    QVERIFY(b.start());
    const QString path = writeFile(b.dir, QStringLiteral("p.zvp"), file);
    QCOMPARE(b.run({ QStringLiteral("write"), QStringLiteral("--profile"), QStringLiteral("1"), path }), code);
    QVERIFY2(b.err.contains(message), qPrintable(b.err));
    QVERIFY(b.state(0).isEmpty());
    QVERIFY(zvoProfileBackups(b.backupRoot()).list().isEmpty());
}

// The rows tst_profilefiles runs through the window's Send: the file of
// the row's profile is stored (--yes: as the window, after its question),
// or refused before anything is sent with the same reason.
void tst_Cli::writeKeepsTheMapRules_data()
{
    mapRuleRows::addColumns();
    mapRuleRows::addRows();
}

void tst_Cli::writeKeepsTheMapRules()
{
    QFETCH(zvoProfile, profile);
    QFETCH(quint32, mapsOffered);
    QFETCH(QString, reason);
    Bench b;
    b.add([mapsOffered](zvoSim::SimConfig &c) { c.mapsOffered = mapsOffered; });
    QVERIFY(b.start());
    QByteArray chain;
    QVERIFY(zvoBuildProfileChain(profile, chain));
    const QString path = writeFile(b.dir, QStringLiteral("rule.zvp"), zvoProfileFileBytes(chain));
    const int code = b.run({ QStringLiteral("write"), QStringLiteral("--profile"), QStringLiteral("2"),
                             QStringLiteral("--yes"), path });
    if (reason.isEmpty()) {
        QCOMPARE(code, int(zvoCliOk));
        QCOMPARE(zvoParseProfileChain(b.storedProfile(0, 2)), zvoParseProfileChain(chain));
        return;
    }
    QCOMPARE(code, int(zvoCliRefused));
    QVERIFY2(b.err.contains(QStringLiteral("Profile 2 was not sent. ") + reason), qPrintable(b.err));
    QVERIFY(b.state(0).isEmpty());
}

void tst_Cli::writeOfMissingMapsNeedsYes_data()
{
    QTest::addColumn<QByteArray>("chain");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("code");
    // what standard error says; with code 2 the refusal, with --yes the maps named
    QTest::addColumn<QString>("said");
    zvoProfile onePoint;
    onePoint.maps[zvoMapVolume].insert(800, 50);
    QByteArray onePointChain;
    QVERIFY(zvoBuildProfileChain(onePoint, onePointChain));
    const QString allButVolume = QStringLiteral("rpm translation, irregular run, speed-dependent volume, engine roar, "
                                                "load fluctuation, throttle-dependent volume");
    // the file of four bytes: the checksum of an empty chain
    QTest::newRow("empty profile") << QByteArray() << false << int(zvoCliUsage) << "holds no points";
    QTest::newRow("empty profile, --yes") << QByteArray() << true << int(zvoCliOk)
                                          << "volume, " + allButVolume + " become their defaults";
    QTest::newRow("one point") << onePointChain << false << int(zvoCliUsage) << "maps " + allButVolume + ", which";
    QTest::newRow("one point, --yes") << onePointChain << true << int(zvoCliOk) << allButVolume + " become";
    QTest::newRow("every map") << profileChain(5) << false << int(zvoCliOk) << QString();
    QTest::newRow("every map, --yes") << profileChain(5) << true << int(zvoCliOk) << QString();
}

// write stores at once: a file that leaves maps the module offers to their
// defaults is stored only with --yes, which names them. Refused, nothing is
// sent and no backup taken.
void tst_Cli::writeOfMissingMapsNeedsYes()
{
    QFETCH(QByteArray, chain);
    QFETCH(bool, yes);
    QFETCH(int, code);
    QFETCH(QString, said);
    Bench b;
    b.add();
    QVERIFY(b.start());
    const QString path = writeFile(b.dir, QStringLiteral("p.zvp"), zvoProfileFileBytes(chain));
    QStringList arguments{ QStringLiteral("write"), QStringLiteral("--profile"), QStringLiteral("2"), path };
    if (yes)
        arguments << QStringLiteral("--yes");
    QCOMPARE(b.run(arguments), code);
    if (said.isEmpty())
        QVERIFY2(!b.err.contains(QStringLiteral("default")), qPrintable(b.err));
    else
        QVERIFY2(b.err.contains(said), qPrintable(b.err));
    if (code != zvoCliOk) {
        QVERIFY2(b.err.contains(QStringLiteral("--yes")), qPrintable(b.err));
        QVERIFY(b.state(0).isEmpty());
        QVERIFY(zvoProfileBackups(b.backupRoot()).list().isEmpty());
        return;
    }
    // what is stored: the file's maps, the others at their defaults
    const zvoProfile stored = zvoParseProfileChain(b.storedProfile(0, 2));
    const zvoProfile file = zvoParseProfileChain(chain);
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        QCOMPARE(stored.maps[type], file.maps[type]);
    // --test keeps nothing: it is not asked about
    QCOMPARE(b.run({ QStringLiteral("write"), QStringLiteral("--test"), QStringLiteral("--profile"), QStringLiteral("3"),
                     path }),
             int(zvoCliOk));
}

// The module answers the store with "could not store": code 1, the reason.
void tst_Cli::storeRefusedByModule()
{
    Bench b;
    zvoSim::InProcessModule &m = b.add();
    // the state file's folder is a file: nothing can be stored
    const QString blocker = writeFile(b.dir, QStringLiteral("blocker"), "x");
    m.config.stateFile = blocker + QStringLiteral("/state.json");
    QVERIFY(b.start());
    const QString path = writeFile(b.dir, QStringLiteral("p.zvp"), zvoProfileFileBytes(profileChain(4)));
    QCOMPARE(b.run({ QStringLiteral("write"), QStringLiteral("--profile"), QStringLiteral("1"), path }),
             int(zvoCliRefused));
    QVERIFY2(b.err.contains(QStringLiteral("could not store")), qPrintable(b.err));
    QCOMPARE(b.run({ QStringLiteral("set"), QStringLiteral("esm"), QStringLiteral("2"), QStringLiteral("--json") }),
             int(zvoCliRefused));
    QCOMPARE(b.jsonLines().value(0).value("ok").toBool(true), false);
}

// What a module with fewer maps than the emulator makes of a profile: the
// checks before a write, with capability records the emulator cannot send.
void tst_Cli::profileForModule_data()
{
    QTest::addColumn<QByteArray>("capsBytes");   // bytes 2..13 of the record
    QTest::addColumn<QByteArray>("chain");
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("mapType");

    const QByteArray all = QByteArray::fromHex("0101010000000f0f01010101");   // bytes 2..13: all maps, 15 points, four switches
    QByteArray noRpm = all;
    noRpm[2] = 0;   // byte 4: no rpm translation
    QByteArray noRoar = all;
    noRoar[9] = 0;   // byte 11: no engine roar
    QByteArray few = all;
    few[6] = 3;      // byte 8: three points per map
    QTest::newRow("all offered") << all << profileChain(5) << int(zvoProfileRefusal::None) << 0;
    QTest::newRow("rpm translation not offered")
        << noRpm << profileChain(5) << int(zvoProfileRefusal::MapNotOffered) << int(zvoMapRpmTranslation);
    // every read fills the engine roar map with its defaults: no content
    QTest::newRow("engine roar defaults only") << noRoar << profileChain(5) << int(zvoProfileRefusal::None) << 0;
    zvoProfile roar = zvoParseProfileChain(profileChain(5));
    roar.maps[zvoMapEngineRoar].insert(4000, 1500);
    QByteArray roarChain;
    QVERIFY(zvoBuildProfileChain(roar, roarChain));
    QTest::newRow("engine roar with points") << noRoar << roarChain << int(zvoProfileRefusal::MapNotOffered)
                                             << int(zvoMapEngineRoar);
    QTest::newRow("too many points") << few << profileChain(4) << int(zvoProfileRefusal::TooManyPoints)
                                     << int(zvoMapVolume);
}

void tst_Cli::profileForModule()
{
    QFETCH(QByteArray, capsBytes);
    QFETCH(QByteArray, chain);
    QFETCH(int, reason);
    QFETCH(int, mapType);
    ProfileCapabilities caps;
    caps.bytes[0] = 1;
    caps.bytes[1] = 6;
    for (int i = 0; i < capsBytes.size(); ++i)
        caps.bytes[2 + i] = quint8(capsBytes.at(i));
    const zvoProfile profile = zvoParseProfileChain(chain);
    const zvoProfileRefusal r = zvoCheckProfileForModule(profile, caps);
    QCOMPARE(int(r.reason), reason);
    QCOMPARE(r.mapType, mapType);
    // what is sent holds only the offered maps and switches
    const zvoProfile scoped = zvoScopeProfile(profile, caps);
    const quint32 offered = zvoProfileDocument::mapMaskOf(caps);
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        QCOMPARE(scoped.maps[type].isEmpty(), !(offered & (1u << type)) || profile.maps[type].isEmpty());
    QCOMPARE(scoped.optionBits, quint8(profile.optionBits & caps.optionBoxes()));
}

void tst_Cli::setCommands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");
    QTest::newRow("car") << QStringList{ "set", "car", "4102" } << "carId" << QJsonValue(4102);
    QTest::newRow("esm") << QStringList{ "set", "esm", "2" } << "esmId" << QJsonValue(2);
}

// Stores whose result shows in the module's state file; the car makes the
// module restart and is checked after it.
void tst_Cli::setCommands()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    Bench b;
    b.add();
    QVERIFY(b.start());
    QCOMPARE(b.run(arguments), int(zvoCliOk));
    QCOMPARE(b.state(0).value(key), stored);
    // what info reads back
    QCOMPARE(b.run({ QStringLiteral("info"), QStringLiteral("--json") }), int(zvoCliOk));
    const QJsonObject j = b.jsonLines().value(0);
    if (key == QLatin1String("carId"))
        QCOMPARE(j.value("status").toObject().value("car"), stored);
    else
        QCOMPARE(j.value("esm"), stored);
}

// A module that takes its port with it when it restarts after the car
// store: the port is opened again once it is back.
void tst_Cli::carStoreWithPortGone()
{
    Bench b;
    zvoSim::InProcessModule &m = b.add();
    QVERIFY(b.start());
    bool replugged = false;
    QObject::connect(m.sim.get(), &zvoSim::ModuleSim::logMessage, &m.lineOwner, [&m](const QString &line) {
        if (line.contains(QStringLiteral("restarting")))
            QTimer::singleShot(0, &m.lineOwner, [&m] { m.toolEnd->unplug(); });
    });
    QObject::connect(m.sim.get(), &zvoSim::ModuleSim::waitingForLine, &m.lineOwner,
                     [&m, &replugged] { replugged = m.replug() != nullptr; });
    QVERIFY2(b.run({ QStringLiteral("set"), QStringLiteral("car"), QStringLiteral("4201") }) == zvoCliOk, qPrintable(b.err));
    QVERIFY(replugged);
    QCOMPARE(b.state(0).value("carId").toInt(), 4201);
}

// The same, with another module of the same article attached and the
// restarted module back under a new port name: it is found by its serial
// number, and the other module is never asked.
void tst_Cli::carStoreFollowsTheModule()
{
    Bench b;
    zvoSim::InProcessModule &a = b.addKnown(QStringLiteral("A1"), 0);
    b.addKnown(QStringLiteral("B2"), 1);
    QVERIFY(b.start());
    QObject::connect(a.sim.get(), &zvoSim::ModuleSim::logMessage, &a.lineOwner, [&a](const QString &line) {
        if (line.contains(QStringLiteral("restarting")))
            QTimer::singleShot(0, &a.lineOwner, [&a] { a.toolEnd->unplug(); });
    });
    QObject::connect(a.sim.get(), &zvoSim::ModuleSim::waitingForLine, &a.lineOwner, [&a, &b] {
        if (a.replug())
            ++b.plugs[0];
    });
    QVERIFY2(b.run({ QStringLiteral("set"), QStringLiteral("car"), QStringLiteral("4201"), QStringLiteral("--port"),
                     QStringLiteral("A1") }) == zvoCliOk,
             qPrintable(b.err));
    QCOMPARE(b.plugs[0], 1);
    QCOMPARE(b.state(0).value("carId").toInt(), 4201);
    QVERIFY(b.state(1).value("carId").toInt() != 4201);
}

void tst_Cli::setRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown car id") << QStringList{ "set", "car", "9999" } << "does not support car 9999";
    QTest::newRow("unknown esm") << QStringList{ "set", "esm", "200" } << "no ESM 200";
    QTest::newRow("selector rows") << QStringList{ "set", "selector", "0,1" } << "rows";
}

// Values the module would not take are refused with code 1 before sending.
void tst_Cli::setRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    Bench b;
    b.add();
    QVERIFY(b.start());
    QCOMPARE(b.run(arguments), int(zvoCliRefused));
    QVERIFY2(b.err.contains(message), qPrintable(b.err));
    QVERIFY(b.state(0).isEmpty());
}

// What read wrote, applied to a second module, leaves it holding the same.
void tst_Cli::readThenApplyGivesSameState()
{
    Bench b;
    b.add();
    b.add();
    QVERIFY(b.start());
    const QString p2 = writeFile(b.dir, QStringLiteral("p2.zvp"), zvoProfileFileBytes(profileChain(6)));
    const QString p5 = writeFile(b.dir, QStringLiteral("p5.zvp"), zvoProfileFileBytes(profileChain(9, 0x05)));
    const QString sim0 = QStringLiteral("sim0");
    for (const QStringList &args : { QStringList{ "set", "car", "4102" }, QStringList{ "set", "esm", "3" },
                                     QStringList{ "write", "--profile", "2", p2 },
                                     QStringList{ "write", "--profile", "5", p5 } })
        QVERIFY2(b.run(args + QStringList{ "--port", sim0 }) == zvoCliOk, qPrintable(b.err));
    // a drive-select table of the new car, rows swapped
    QCOMPARE(b.run({ QStringLiteral("info"), QStringLiteral("--port"), sim0, QStringLiteral("--json") }), int(zvoCliOk));
    QJsonArray rows = b.jsonLines().value(0).value("selector").toArray();
    QVERIFY(rows.size() >= 3);
    const QJsonValue first = rows.at(1);
    rows[1] = rows.at(2);
    rows[2] = first;
    QStringList values;
    for (const QJsonValue &v : rows)
        values << QString::number(v.toInt());
    QVERIFY2(b.run({ QStringLiteral("set"), QStringLiteral("selector"), values.join(','), QStringLiteral("--port"), sim0 })
                 == zvoCliOk,
             qPrintable(b.err));

    const QString out = b.dir.filePath(QStringLiteral("setup"));
    QCOMPARE(b.run({ QStringLiteral("read"), QStringLiteral("--port"), sim0, QStringLiteral("--out"), out }),
             int(zvoCliOk));
    const int backupsBefore = zvoProfileBackups(b.backupRoot()).list().size();
    QVERIFY2(b.run({ QStringLiteral("apply"), out, QStringLiteral("--port"), QStringLiteral("sim1") }) == zvoCliOk,
             qPrintable(b.err));
    QCOMPARE(b.state(1), b.state(0));
    // one backup for the command, before the car store and its restart and
    // the profiles after it
    QCOMPARE(zvoProfileBackups(b.backupRoot()).list().size(), backupsBefore + 1);
    // applied again: nothing to do
    QCOMPARE(b.run({ QStringLiteral("apply"), out, QStringLiteral("--port"), QStringLiteral("sim1") }), int(zvoCliOk));
    QVERIFY2(b.out.contains(QStringLiteral("nothing was sent")), qPrintable(b.out));

    // a damaged settings file is refused before anything is sent
    QFile settings(QDir(out).filePath(QStringLiteral("settings.json")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("{\"format\": 1, ");
    settings.close();
    QCOMPARE(b.run({ QStringLiteral("apply"), out, QStringLiteral("--port"), QStringLiteral("sim1") }), int(zvoCliUsage));
}

// Settings of a folder read wrote, with a field of the wrong type or out of
// range: refused before anything is sent (code 2); an ESM the module does
// not know is refused by the module's own list (code 1).
void tst_Cli::applyRefusesBadSettings_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");   // JSON
    QTest::addColumn<int>("code");
    QTest::newRow("esm a text") << "esm" << "\"garbage\"" << int(zvoCliUsage);
    QTest::newRow("esm negative") << "esm" << "-1" << int(zvoCliUsage);
    QTest::newRow("esm a fraction") << "esm" << "1.5" << int(zvoCliUsage);
    QTest::newRow("esm beyond the module's range") << "esm" << "255" << int(zvoCliUsage);
    QTest::newRow("esm unknown to the module") << "esm" << "200" << int(zvoCliRefused);
    QTest::newRow("car a text") << "car" << "\"4101\"" << int(zvoCliUsage);
    QTest::newRow("car null") << "car" << "null" << int(zvoCliUsage);
    QTest::newRow("selector no list") << "selector" << "7" << int(zvoCliUsage);
    QTest::newRow("selector with a text") << "selector" << "[0, \"x\", 1]" << int(zvoCliUsage);
    QTest::newRow("option a number") << "cruiseLever" << "1" << int(zvoCliUsage);
}

void tst_Cli::applyRefusesBadSettings()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, code);
    Bench b;
    b.add();
    QVERIFY(b.start());
    const QString out = b.dir.filePath(QStringLiteral("setup"));
    QCOMPARE(b.run({ QStringLiteral("read"), QStringLiteral("--out"), out }), int(zvoCliOk));
    QDir(out).removeRecursively();
    QVERIFY(QDir().mkpath(out));
    QFile settings(QDir(out).filePath(QStringLiteral("settings.json")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("{\"format\": 1, \"%1\": %2}").arg(field, value).toUtf8());
    settings.close();
    QCOMPARE(b.run({ QStringLiteral("apply"), out }), code);
    QVERIFY2(b.err.contains(field) || b.err.contains(QStringLiteral("ESM")), qPrintable(b.err));
    QVERIFY(b.state(0).isEmpty());   // nothing stored
}

void tst_Cli::backupAndRestore()
{
    Bench b;
    b.add();
    b.identities.back().serialNumber = QStringLiteral("A1");
    QVERIFY(b.start());
    QCOMPARE(b.run({ QStringLiteral("backup"), QStringLiteral("--json") }), int(zvoCliOk));
    const QString folder = b.jsonLines().value(0).value("backup").toString();
    const zvoBackupEntry entry = zvoProfileBackups::readEntry(folder);
    QVERIFY2(entry.isValid(), qPrintable(entry.error));
    QCOMPARE(entry.article, QStringLiteral("64358"));
    QCOMPARE(entry.profiles.size(), ZVO_PROFILE_COUNT);
    QCOMPARE(entry.reason, zvoProfileBackups::reasonUser());
    QCOMPARE(entry.module, b.identity(0));
    QCOMPARE(entry.details.carId, 4101);
    QVERIFY(!entry.details.carName.isEmpty());
    QVERIFY(entry.details.esm >= 0);

    const QString path = writeFile(b.dir, QStringLiteral("p.zvp"), zvoProfileFileBytes(profileChain(7)));
    QCOMPARE(b.run({ QStringLiteral("write"), QStringLiteral("--profile"), QStringLiteral("4"), path }), int(zvoCliOk));
    QVERIFY(b.storedProfile(0, 4) != zvoSim::ModuleState::defaultProfile(4));

    // by its folder name, looked up among all backups
    QCOMPARE(b.run({ QStringLiteral("restore"), QFileInfo(folder).fileName() }), int(zvoCliOk));
    QVERIFY2(!b.err.contains(QStringLiteral("Warning")), qPrintable(b.err));
    for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n)
        QCOMPARE(b.storedProfile(0, n), zvoSim::ModuleState::defaultProfile(n));

    QCOMPARE(b.run({ QStringLiteral("restore"), QStringLiteral("20000101-000000-000") }), int(zvoCliUsage));
    QVERIFY2(b.err.contains(QStringLiteral("no backup")), qPrintable(b.err));

    // another module's backup is not restored onto this one
    QMap<int, QByteArray> chains{ { 1, profileChain(3) } };
    zvoBackupEntry other;
    QVERIFY(zvoProfileBackups(b.backupRoot())
                .write(zvoDeviceIdentity{ QStringLiteral("A1"), QString(), QStringLiteral("11111") }, chains,
                       zvoProfileBackups::reasonUser(), &other));
    QCOMPARE(b.run({ QStringLiteral("restore"), other.folder }), int(zvoCliUsage));
    QVERIFY2(b.err.contains(QStringLiteral("11111")), qPrintable(b.err));
    QCOMPARE(b.storedProfile(0, 1), zvoSim::ModuleState::defaultProfile(1));
    // --yes does not make another article's backup fit
    QCOMPARE(b.run({ QStringLiteral("restore"), other.folder, QStringLiteral("--yes") }), int(zvoCliUsage));
    QCOMPARE(b.storedProfile(0, 1), zvoSim::ModuleState::defaultProfile(1));
}

// Two modules of one article: B's routine backups never push out A's, and
// A's backup goes back onto B only when asked for with --yes.
void tst_Cli::backupsPerModule()
{
    Bench b;
    QVERIFY(b.startModules({ QStringLiteral("A1"), QStringLiteral("B2") }));
    const QString path = writeFile(b.dir, QStringLiteral("p.zvp"), zvoProfileFileBytes(profileChain(7)));
    QCOMPARE(b.run({ QStringLiteral("write"), QStringLiteral("--profile"), QStringLiteral("4"), path,
                     QStringLiteral("--port"), QStringLiteral("sim0") }),
             int(zvoCliOk));
    QCOMPARE(b.backupsOf(0).size(), 1);
    const zvoBackupEntry mine = b.backupsOf(0).first();
    QCOMPARE(mine.reason, zvoProfileBackups::reasonStore());
    QVERIFY2(b.out.contains(QDir::toNativeSeparators(mine.folder)), qPrintable(b.out));   // announced

    // sixty stores on B, each with its backup
    for (int i = 0; i < 60; ++i)
        QVERIFY2(b.run({ QStringLiteral("set"), QStringLiteral("esm"), QString::number(1 + i % 2), QStringLiteral("--port"),
                         QStringLiteral("sim1") })
                     == zvoCliOk,
                 qPrintable(b.err));
    QCOMPARE(b.backupsOf(1).size(), zvoProfileBackups::kKeepPerModule);
    QCOMPARE(b.backupsOf(0).size(), 1);

    const QString id = QFileInfo(mine.folder).fileName();
    // onto B: refused without --yes, naming both modules; nothing is sent
    const QJsonObject stateOfB = b.state(1);
    QCOMPARE(b.run({ QStringLiteral("restore"), id, QStringLiteral("--port"), QStringLiteral("sim1") }), int(zvoCliUsage));
    QVERIFY2(b.err.contains(QStringLiteral("serial A1")) && b.err.contains(QStringLiteral("serial B2"))
                 && b.err.contains(QStringLiteral("--yes")),
             qPrintable(b.err));
    QCOMPARE(b.state(1), stateOfB);
    // onto A, the module it came from: the profile A held before the write
    QCOMPARE(b.run({ QStringLiteral("restore"), id, QStringLiteral("--port"), QStringLiteral("sim0") }), int(zvoCliOk));
    QCOMPARE(b.storedProfile(0, 4), zvoSim::ModuleState::defaultProfile(4));
    // onto B with --yes: done, with the warning
    QCOMPARE(b.run({ QStringLiteral("restore"), id, QStringLiteral("--port"), QStringLiteral("sim1"),
                     QStringLiteral("--yes") }),
             int(zvoCliOk));
    QVERIFY2(b.err.contains(QStringLiteral("Warning")) && b.err.contains(QStringLiteral("serial A1")), qPrintable(b.err));
    for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n)
        QCOMPARE(b.storedProfile(1, n), zvoSim::ModuleState::defaultProfile(n));
}

void tst_Cli::backupNeverThroughLinks_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("code");
    // the backups folder itself may lead elsewhere (another disk): taken
    QTest::newRow("backups folder is a link") << "root" << int(zvoCliOk);
    QTest::newRow("article folder is a link") << "article" << int(zvoCliUsage);
    QTest::newRow("module folder is a link") << "module" << int(zvoCliUsage);
    QTest::newRow("backup folders are links") << "entry" << int(zvoCliOk);
}

// The user's folder holds 52 folders laid out as this module's automatic
// backups, two more than are kept. A link to it (or into it) at any level
// below the backups folder is never written into or pruned through: the
// user's folder stays as it was.
void tst_Cli::backupNeverThroughLinks()
{
    QFETCH(QString, level);
    QFETCH(int, code);
    Bench b;
    b.add();
    b.identities.back().serialNumber = QStringLiteral("A1");
    QVERIFY(b.start());
    QTemporaryDir user;
    const QString mine = user.filePath(QStringLiteral("mine"));
    const QString mineModule = mine + QStringLiteral("/64358/sn-A1");
    QVERIFY(QDir().mkpath(mineModule));
    // written one by one elsewhere (a write keeps only 50) and moved in
    const QDateTime first(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < zvoProfileBackups::kKeepPerModule + 2; ++i) {
        zvoBackupEntry e;
        QVERIFY(zvoProfileBackups(b.dir.filePath(QStringLiteral("staging"))).write(
            b.identity(0), { { 1, profileChain(3) } }, zvoProfileBackups::reasonStore(), &e, nullptr, first.addSecs(i)));
        QVERIFY(QDir().rename(e.folder, mineModule + QLatin1Char('/') + QFileInfo(e.folder).fileName()));
    }
    const QStringList before = treeOf(user.path());
    QCOMPARE(QDir(mineModule).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), zvoProfileBackups::kKeepPerModule + 2);

    const QString root = b.backupRoot();
    QString linked;   // the link the program must not go through
    const QString disk = user.filePath(QStringLiteral("disk"));
    if (level == QLatin1String("root")) {
        QVERIFY(QDir().mkpath(disk));
        if (!QFile::link(disk, root))
            QSKIP("no symbolic links here");
    } else if (level == QLatin1String("article")) {
        QVERIFY(QDir().mkpath(root));
        linked = root + QStringLiteral("/64358");
        if (!QFile::link(mine + QStringLiteral("/64358"), linked))
            QSKIP("no symbolic links here");
    } else if (level == QLatin1String("module")) {
        QVERIFY(QDir().mkpath(root + QStringLiteral("/64358")));
        linked = root + QStringLiteral("/64358/sn-A1");
        if (!QFile::link(mineModule, linked))
            QSKIP("no symbolic links here");
    } else {
        QVERIFY(QDir().mkpath(root + QStringLiteral("/64358/sn-A1")));
        for (const QString &name : QDir(mineModule).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!QFile::link(mineModule + QLatin1Char('/') + name, root + QStringLiteral("/64358/sn-A1/") + name))
                QSKIP("no symbolic links here");
    }
    const QStringList withLinks = treeOf(user.path());

    QCOMPARE(b.run({ QStringLiteral("backup") }), code);
    if (code != zvoCliOk) {
        QVERIFY2(b.err.contains(linked) && b.err.contains(QStringLiteral("link")), qPrintable(b.err));
    } else if (level == QLatin1String("root")) {
        // written where the link leads, beside the user's folder
        const QList<zvoBackupEntry> written = zvoProfileBackups(root).list(b.identity(0));
        QCOMPARE(written.size(), 1);
        QVERIFY2(written.first().folder.startsWith(QFileInfo(disk).canonicalFilePath() + QLatin1Char('/')),
                 qPrintable(written.first().folder));
    } else {
        // written beside the links, which are listed as no backups of ours
        const QList<zvoBackupEntry> listed = zvoProfileBackups(root).list(b.identity(0));
        QCOMPARE(listed.size(), zvoProfileBackups::kKeepPerModule + 3);
        QCOMPARE(std::count_if(listed.begin(), listed.end(), [](const zvoBackupEntry &e) { return e.isValid(); }), 1);
    }
    // the user's folder: not a name added, changed or removed
    QStringList after = treeOf(user.path());
    if (level == QLatin1String("root"))
        after = after.filter(QRegularExpression(QStringLiteral("^mine")));
    QCOMPARE(after, level == QLatin1String("root") ? before : withLinks);
    QCOMPARE(withLinks.filter(QRegularExpression(QStringLiteral("^mine"))), before);

    // the routine backup of a store prunes: still nothing of the user's goes
    const QString path = writeFile(b.dir, QStringLiteral("p.zvp"), zvoProfileFileBytes(profileChain(4)));
    QCOMPARE(b.run({ QStringLiteral("write"), QStringLiteral("--profile"), QStringLiteral("4"), path }), int(zvoCliOk));
    after = treeOf(user.path()).filter(QRegularExpression(QStringLiteral("^mine")));
    QCOMPARE(after, before);
}

// restore --all with a backup that the next backup of its own module would
// prune: every module gets it, one backup each before its six stores, and
// the source is still there.
void tst_Cli::restoreAllKeepsItsSource()
{
    Bench b;
    QVERIFY(b.startModules({ QStringLiteral("A1"), QStringLiteral("B2") }));
    zvoProfileBackups backups(b.backupRoot());
    QMap<int, QByteArray> chains;
    for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n)
        chains.insert(n, profileChain(n + 1));
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
    zvoBackupEntry source;
    QVERIFY(backups.write(b.identity(0), chains, zvoProfileBackups::reasonStore(), &source, nullptr, start));
    for (int i = 1; i < zvoProfileBackups::kKeepPerModule; ++i)
        QVERIFY(backups.write(b.identity(0), { { 1, profileChain(3) } }, zvoProfileBackups::reasonStore(), nullptr,
                              nullptr, start.addSecs(i)));
    QCOMPARE(b.backupsOf(0).size(), zvoProfileBackups::kKeepPerModule);
    QCOMPARE(b.backupsOf(0).last().folder, source.folder);

    QVERIFY2(b.run({ QStringLiteral("restore"), QFileInfo(source.folder).fileName(), QStringLiteral("--all"),
                     QStringLiteral("--yes") })
                 == zvoCliOk,
             qPrintable(b.out + b.err));
    QVERIFY(QFileInfo(source.folder).isDir());
    QVERIFY(zvoProfileBackups::readEntry(source.folder).isValid());
    for (int i = 0; i < 2; ++i)
        for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n)
            QCOMPARE(zvoParseProfileChain(b.storedProfile(i, n)).maps[zvoMapVolume],
                     zvoParseProfileChain(chains.value(n)).maps[zvoMapVolume]);
    QCOMPARE(b.backupsOf(0).size(), zvoProfileBackups::kKeepPerModule + 1);
    QCOMPARE(b.backupsOf(1).size(), 1);
}

void tst_Cli::factoryDefaults()
{
    Bench b;
    b.add();
    QVERIFY(b.start());
    const QString path = writeFile(b.dir, QStringLiteral("p.zvp"), zvoProfileFileBytes(profileChain(7)));
    QCOMPARE(b.run({ QStringLiteral("write"), QStringLiteral("--profile"), QStringLiteral("2"), path }), int(zvoCliOk));
    QCOMPARE(b.run({ QStringLiteral("set"), QStringLiteral("esm"), QStringLiteral("3") }), int(zvoCliOk));
    QCOMPARE(b.run({ QStringLiteral("factory-defaults"), QStringLiteral("--profile"), QStringLiteral("2"),
                     QStringLiteral("--yes") }),
             int(zvoCliOk));
    QCOMPARE(b.storedProfile(0, 2), zvoSim::ModuleState::defaultProfile(2));
    QCOMPARE(b.state(0).value("esmId").toInt(), 3);
    QCOMPARE(b.run({ QStringLiteral("factory-defaults"), QStringLiteral("--yes") }), int(zvoCliOk));
    QCOMPARE(b.state(0).value("esmId").toInt(), 1);
    // said as what it is: the module keeps them
    QVERIFY2(b.out.contains(QStringLiteral("Factory defaults: restored; the module keeps them permanently")),
             qPrintable(b.out));
    QVERIFY2(!b.out.contains(QStringLiteral("ignition")), qPrintable(b.out));
    // every overwrite was backed up first
    QVERIFY(zvoProfileBackups(b.backupRoot()).list().size() >= 2);
}

// --all: every module, one summary line (or JSON object) each; one that
// refuses does not stop the others, and its code is the program's.
void tst_Cli::allModules()
{
    Bench b;
    for (int i = 0; i < 3; ++i)
        b.add([i](zvoSim::SimConfig &c) { c.article = QStringLiteral("6435%1").arg(i); });
    // the second cannot store anything: its state file's folder is a file
    const QString blocker = writeFile(b.dir, QStringLiteral("blocker"), "x");
    b.modules[1]->config.stateFile = blocker + QStringLiteral("/state.json");
    QVERIFY(b.start());

    QCOMPARE(b.run({ QStringLiteral("info"), QStringLiteral("--all"), QStringLiteral("--json") }), int(zvoCliOk));
    const QList<QJsonObject> lines = b.jsonLines();
    QCOMPARE(lines.size(), 3);
    QSet<QString> articles;
    for (const QJsonObject &j : lines)
        articles << j.value("module").toObject().value("article").toString();
    QCOMPARE(articles, (QSet<QString>{ "64350", "64351", "64352" }));
    QVERIFY2(b.schemaProblems().isEmpty(), qPrintable(b.schemaProblems().join('\n') + b.out));
    QVERIFY(b.out.startsWith(QLatin1Char('[')));   // one array for all

    QCOMPARE(b.run({ QStringLiteral("set"), QStringLiteral("esm"), QStringLiteral("2"), QStringLiteral("--all") }),
             int(zvoCliRefused));
    QCOMPARE(b.out.split('\n', Qt::SkipEmptyParts).size(), 3);
    QVERIFY2(b.out.contains(QStringLiteral("sim0 64350 ok")), qPrintable(b.out));
    QVERIFY2(b.out.contains(QStringLiteral("sim1 64351 failed (1)")), qPrintable(b.out));
    QVERIFY2(b.out.contains(QStringLiteral("sim2 64352 ok")), qPrintable(b.out));
    QCOMPARE(b.state(0).value("esmId").toInt(), 2);
    QCOMPARE(b.state(2).value("esmId").toInt(), 2);
}

// update FILE (or --online) of one module with another of the same
// article attached: only its drive is written, only its port asked for the
// version. A file for another article leaves the module in update mode, and
// the command fails naming the module and what to do next.
void tst_Cli::updateFollowsItsModule_data()
{
    QTest::addColumn<QString>("article");   // of the firmware file; "" the update service's
    QTest::addColumn<int>("rebootMs");      // the updater's wait for the module (0: its own)
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");      // in the output
    QTest::addColumn<bool>("stays");        // the module stays in update mode
    QTest::newRow("its firmware") << "64358" << 0 << int(zvoCliOk) << "The module runs software 4.61." << false;
    QTest::newRow("online") << "" << 0 << int(zvoCliOk) << "The module runs software 4.61." << false;
    // refused before the module is asked into update mode
    QTest::newRow("another article's firmware")
        << "11111" << 1500 << int(zvoCliRefused)
        << "The firmware file is for module 11111; this module is 64358. Nothing was changed." << false;
    QTest::newRow("the version it runs") << "64358 4.60" << 0 << int(zvoCliRefused)
                                         << "The file holds software 4.60, which the module runs already. Nothing was "
                                            "changed; install it anyway with --force."
                                         << false;
    QTest::newRow("an older version") << "64358 4.59" << 0 << int(zvoCliRefused)
                                      << "The file holds software 4.59, older than the 4.60 the module runs." << false;
}

void tst_Cli::updateFollowsItsModule()
{
    QFETCH(QString, article);
    QFETCH(int, rebootMs);
    QFETCH(int, code);
    QFETCH(QString, said);
    QFETCH(bool, stays);
    Bench b;
    b.addKnown(QStringLiteral("SNA"), 0);
    b.addKnown(QStringLiteral("SNB"), 1);
    b.rebootTimeoutMs = rebootMs;
    QVERIFY(b.start());
    b.followUpdates();
    zvoUpdateService service;
    QString error;
    if (article.isEmpty() && !service.start(&error))
        QSKIP(qPrintable(QStringLiteral("no update service stand-in: ") + error));
    const QString source = article.isEmpty() ? QStringLiteral("--online") : firmwareFile(b.dir, article);
    if (article.isEmpty())
        qputenv("ZVO_SERVICE_CONFIG", QFile::encodeName(service.iniFile()));
    const int result = b.run({ QStringLiteral("update"), source, QStringLiteral("--yes"), QStringLiteral("--port"),
                               QStringLiteral("sim0") });
    qunsetenv("ZVO_SERVICE_CONFIG");
    const QString all = b.out + b.err;
    QVERIFY2(result == code, qPrintable(QString::number(result) + all));
    QVERIFY2(all.contains(said), qPrintable(all));
    const bool installed = code == zvoCliOk;
    QCOMPARE(all.contains(QStringLiteral("successfull")), installed);
    QCOMPARE(b.installations(0), installed ? 1 : 0);
    QCOMPARE(b.modules[0]->sim->isSerial(), !stays);
    if (!installed && !stays)   // refused before anything was asked of the module
        QVERIFY(!b.modules[0]->log.contains(QStringLiteral("entering update mode")));
    // the other module was neither written nor asked
    QCOMPARE(b.installations(1), 0);
    QVERIFY(b.modules[1]->sim->isSerial());
    QVERIFY2(!all.contains(QStringLiteral("SNB")), qPrintable(all));
    QVERIFY(!b.state(1).contains(QStringLiteral("firmware")));
}

// update --all on two modules of one article: each is installed once, on
// its own drive, and reports its own result (side by side when known by
// serial number, one after the other when nothing tells them apart).
void tst_Cli::updateAllSameArticle_data()
{
    QTest::addColumn<bool>("known");
    QTest::newRow("known by serial") << true;
    QTest::newRow("no serial, no place") << false;
}

void tst_Cli::updateAllSameArticle()
{
    QFETCH(bool, known);
    Bench b;
    b.addKnown(QStringLiteral("SNA"), 0);
    b.addKnown(QStringLiteral("SNB"), 1);
    if (!known)
        b.identities.assign(2, zvoDeviceIdentity());
    QVERIFY(b.start());
    b.followUpdates();
    const QString file = firmwareFile(b.dir, QStringLiteral("64358"));
    const int result = b.run({ QStringLiteral("update"), file, QStringLiteral("--yes"), QStringLiteral("--all") });
    QVERIFY2(result == zvoCliOk, qPrintable(b.out + b.err));
    const QStringList lines = b.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QStringList names = known ? QStringList{ "64358, serial SNA (sim0-1)", "64358, serial SNB (sim1-1)" }
                                    : QStringList{ "sim0-1 64358", "sim1-1 64358" };
    for (int i = 0; i < 2; ++i)
        QVERIFY2(lines.contains(names.at(i) + QStringLiteral(" ok: The module runs software 4.61.")), qPrintable(b.out));
    QCOMPARE(b.installations(0), 1);
    QCOMPARE(b.installations(1), 1);
    QCOMPARE(b.err.count(QStringLiteral("Update successfull. Done.")), 2);
}

// A module found only as its update drive is a valid target: the file goes
// onto its drive and the module, back on its port, is asked for its version.
void tst_Cli::finishModuleInUpdateMode_data()
{
    QTest::addColumn<QStringList>("arguments");   // after "update"; FILE stands for the firmware file
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::newRow("the only drive") << QStringList{ "FILE", "--yes" } << int(zvoCliOk) << "The module runs software 4.61.";
    QTest::newRow("named by serial") << QStringList{ "FILE", "--yes", "--port", "SNA" } << int(zvoCliOk)
                                     << "The module runs software 4.61.";
    QTest::newRow("online without a backup naming its article")
        << QStringList{ "--online", "--yes" } << int(zvoCliUsage) << "update FILE --yes";
}

void tst_Cli::finishModuleInUpdateMode()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, said);
    Bench b;
    b.addKnown(QStringLiteral("SNA"), 0).config.startInUpdateMode = true;
    QVERIFY(b.start());
    b.followUpdates();
    QTRY_COMPARE(b.updateDrives(), 1);
    QCOMPARE(b.run({ QStringLiteral("list") }), int(zvoCliOk));
    QVERIFY2(b.out.contains(QStringLiteral("module serial SNA")), qPrintable(b.out));
    arguments.replaceInStrings(QStringLiteral("FILE"), firmwareFile(b.dir, QStringLiteral("64358")));
    const int result = b.run(QStringList{ QStringLiteral("update") } + arguments);
    QVERIFY2(result == code, qPrintable(QString::number(result) + b.out + b.err));
    QVERIFY2((b.out + b.err).contains(said), qPrintable(b.out + b.err));
    QCOMPARE(b.installations(0), code == zvoCliOk ? 1 : 0);
}

// Two modules that report the same serial number (cheap USB chips do): the
// serial number names neither, nothing is sent; each port and place still
// names its own.
void tst_Cli::sharedSerialNumberNamesNoModule()
{
    Bench b;
    b.addKnown(QStringLiteral("SAME"), 0);
    b.addKnown(QStringLiteral("SAME"), 1);
    QVERIFY(b.start());
    QCOMPARE(b.run({ QStringLiteral("set"), QStringLiteral("esm"), QStringLiteral("2"), QStringLiteral("--port"),
                     QStringLiteral("SAME") }),
             int(zvoCliUsage));
    QVERIFY2(b.err.contains(QStringLiteral("(sim0)")) && b.err.contains(QStringLiteral("(sim1)")), qPrintable(b.err));
    QVERIFY(b.state(0).isEmpty() && b.state(1).isEmpty());
    QCOMPARE(b.run({ QStringLiteral("info"), QStringLiteral("--port"), QStringLiteral("usb:1-2") }), int(zvoCliOk));
    QVERIFY2(b.out.contains(QStringLiteral("sim1")), qPrintable(b.out));
    // each is asked for its version on its own port (by place): alone, with
    // the other on its port all along, and both together
    b.followUpdates();
    const QString file = firmwareFile(b.dir, QStringLiteral("64358"));
    int result = b.run({ QStringLiteral("update"), file, QStringLiteral("--yes"), QStringLiteral("--port"), QStringLiteral("usb:1-2") });
    QVERIFY2(result == zvoCliOk, qPrintable(b.out + b.err));
    QCOMPARE(b.installations(0), 0);
    QCOMPARE(b.installations(1), 1);
    zvoSim::FirmwareInfo newer;
    newer.article = QStringLiteral("64358");
    newer.major = 4;
    newer.minor = 62;
    newer.date = QDate(2017, 2, 1);
    const QString newerFile = writeFile(b.dir, QStringLiteral("newer.zvo"), zvoSim::buildFirmwareFile(newer));
    result = b.run({ QStringLiteral("update"), newerFile, QStringLiteral("--yes"), QStringLiteral("--all") });
    QVERIFY2(result == zvoCliOk, qPrintable(b.out + b.err));
    QCOMPARE(b.installations(0), 1);
    QCOMPARE(b.installations(1), 2);
}

// Neither module tells its serial number or place, and one of them is
// already in update mode: the drive that was there before the update began
// is the other module's and is never written by the update of the first.
void tst_Cli::unknownModulesKeepTheirDrives_data()
{
    QTest::addColumn<QStringList>("arguments");   // after "update FILE --yes"
    QTest::addColumn<int>("installedOnDrive");    // installations on the module in update mode
    QTest::newRow("the module on its port") << QStringList{ "--port", "sim0" } << 0;
    QTest::newRow("both with --all") << QStringList{ "--all" } << 1;
}

void tst_Cli::unknownModulesKeepTheirDrives()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, installedOnDrive);
    Bench b;
    b.addKnown(QString(), 0);
    b.addKnown(QString(), 1).config.startInUpdateMode = true;
    b.identities.assign(2, zvoDeviceIdentity());
    QVERIFY(b.start());
    b.followUpdates();
    QTRY_COMPARE(b.updateDrives(), 1);
    const QString file = firmwareFile(b.dir, QStringLiteral("64358"));
    const int result = b.run(QStringList{ QStringLiteral("update"), file, QStringLiteral("--yes") } + arguments);
    QVERIFY2(result == zvoCliOk, qPrintable(QString::number(result) + b.out + b.err));
    QCOMPARE(b.installations(0), 1);
    QCOMPARE(b.installations(1), installedOnDrive);
    QCOMPARE(b.modules[1]->sim->isSerial(), installedOnDrive == 1);
}

// read --all: one folder per module, named by its identity; --json names
// modules the same way.
void tst_Cli::modulesNamedByIdentity()
{
    Bench b;
    b.addKnown(QStringLiteral("SNA"), 0);
    b.addKnown(QStringLiteral("SNB"), 1);
    QVERIFY(b.start());
    const QString out = b.dir.filePath(QStringLiteral("read"));
    QCOMPARE(b.run({ QStringLiteral("read"), QStringLiteral("--all"), QStringLiteral("--out"), out }), int(zvoCliOk));
    QStringList folders = QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    folders.sort();
    QCOMPARE(folders, (QStringList{ QStringLiteral("64358-sn-SNA"), QStringLiteral("64358-sn-SNB") }));
    for (const QString &f : folders)
        QVERIFY(QFileInfo::exists(QDir(out).filePath(f + QStringLiteral("/settings.json"))));
    // --json names each module by its identity, its port beside it
    QCOMPARE(b.run({ QStringLiteral("info"), QStringLiteral("--all"), QStringLiteral("--json") }), int(zvoCliOk));
    QSet<QString> named;
    for (const QJsonObject &j : b.jsonLines()) {
        const QJsonObject module = j.value("module").toObject();
        named << module.value("name").toString();
        QCOMPARE(module.value("article").toString(), QStringLiteral("64358"));
        QVERIFY(module.value("port").toString().startsWith(QStringLiteral("sim")));
    }
    QCOMPARE(named, (QSet<QString>{ "64358, serial SNA", "64358, serial SNB" }));
}

// Modules whose ports report neither serial number nor place: every JSON
// line still has the module's name (its port) and its identity as far as
// known, and a backup goes back even onto its own module only when
// confirmed, with a message that says why.
void tst_Cli::modulesWithoutIdentity()
{
    Bench b;
    b.add();
    b.add();
    QVERIFY(b.start());
    for (const QStringList &command : { QStringList{ QStringLiteral("list") },
                                        QStringList{ QStringLiteral("list"), QStringLiteral("--probe") },
                                        QStringList{ QStringLiteral("info"), QStringLiteral("--all") } }) {
        QCOMPARE(b.run(command + QStringList{ QStringLiteral("--json") }), int(zvoCliOk));
        QVERIFY2(b.schemaProblems().isEmpty(), qPrintable(b.schemaProblems().join('\n') + b.out));
        const bool list = command.first() == QLatin1String("list");
        QList<QJsonObject> modules;
        for (const QJsonObject &j : b.jsonLines()) {
            if (!list)
                modules << j.value("module").toObject();
            for (const QJsonValue &v : j.value("modules").toArray())
                modules << v.toObject();
        }
        QCOMPARE(modules.size(), 2);
        for (const QJsonObject &module : modules)
            QVERIFY2(module.value("name").toString().contains(module.value("port").toString()), qPrintable(b.out));
        if (!list)
            for (const QJsonObject &module : modules)
                QCOMPARE(module.value("article").toString(), QStringLiteral("64358"));
    }

    QCOMPARE(b.run({ QStringLiteral("backup"), QStringLiteral("--port"), QStringLiteral("sim0"), QStringLiteral("--json") }),
             int(zvoCliOk));
    const QString folder = b.jsonLines().value(0).value("backup").toString();
    QVERIFY(!folder.isEmpty());
    QCOMPARE(b.run({ QStringLiteral("restore"), folder, QStringLiteral("--port"), QStringLiteral("sim0") }), int(zvoCliUsage));
    QVERIFY2(b.err.contains(QStringLiteral("this is the module 64358 at sim0"))
                 && b.err.contains(QStringLiteral("cannot be told apart")),
             qPrintable(b.err));
    QCOMPARE(b.run({ QStringLiteral("restore"), folder, QStringLiteral("--port"), QStringLiteral("sim1"), QStringLiteral("--yes") }),
             int(zvoCliOk));
    QVERIFY2(b.err.contains(QStringLiteral("64358 at sim1: Warning:")), qPrintable(b.err));
}



// A failed download is the service's or the network's, not the module's:
// the real reason and code 4, and the module was never asked into update
// mode. An address the updater refuses ends the command too.
void tst_Cli::updateDownloadFailures_data()
{
    QTest::addColumn<QString>("address");   // the firmware's address in the index, relative to the service
    QTest::addColumn<QString>("said");
    QTest::newRow("300 with a page") << "status/300/fw.zvo" << "the server answered 300 Multiple Choices";
    QTest::newRow("206 part") << "status/206/fw.zvo" << "the server answered 206 Partial Content";
    QTest::newRow("file url") << "file:///etc/passwd" << "which is not allowed";
    QTest::newRow("relative") << "REL:files/fw.zvo" << "which is not allowed";
    QTest::newRow("http under https") << "PLAIN:files/fw.zvo" << "which is not allowed";
}

void tst_Cli::updateDownloadFailures()
{
    QFETCH(QString, address);
    QFETCH(QString, said);
    zvoUpdateService service;
    QString error;
    if (!service.start(&error))
        QSKIP(qPrintable(QStringLiteral("no update service stand-in: ") + error));
    QString target = service.baseUrl().resolved(QUrl(address)).toString();
    if (address.startsWith(QLatin1String("file:")))
        target = address;
    else if (address.startsWith(QLatin1String("REL:")))
        target = address.mid(4);
    else if (address.startsWith(QLatin1String("PLAIN:")))
        target = service.plainHttpBaseUrl().resolved(QUrl(address.mid(6))).toString();
    QVERIFY(service.writeFile(QStringLiteral("files/fw.zvo"), QByteArray(4000, 'x')));
    QVERIFY(service.writeFile(QStringLiteral("index.xml"),
                              QStringLiteral("<updates><model id='68924' version='4.61' url='%1'/></updates>")
                                  .arg(target.toHtmlEscaped())
                                  .toUtf8()));
    Bench b;
    b.addKnown(QStringLiteral("SNA"), 0);
    QVERIFY(b.start());
    b.followUpdates();
    qputenv("ZVO_SERVICE_CONFIG", QFile::encodeName(service.iniFile()));
    const int result = b.run({ QStringLiteral("update"), QStringLiteral("--online"), QStringLiteral("--yes") });
    qunsetenv("ZVO_SERVICE_CONFIG");
    QVERIFY2(result == zvoCliLinkFailed, qPrintable(QString::number(result) + b.out + b.err));
    QVERIFY2(b.err.contains(QStringLiteral("zvotonwerk-cli: The firmware could not be downloaded: ")), qPrintable(b.err));
    QVERIFY2(b.err.contains(said), qPrintable(b.err));
    QVERIFY2(!b.err.contains(QStringLiteral("of 1825 bytes")), qPrintable(b.err));   // a page is no progress
    // the module was left alone
    QVERIFY(b.modules[0]->sim->isSerial());
    QVERIFY(!b.modules[0]->log.contains(QStringLiteral("entering update mode")));
    QCOMPARE(b.updateDrives(), 0);
}

// Ctrl+C (or SIGTERM) during an update: before the module is asked into
// update mode nothing is changed; once it is asked, the firmware is written
// first (the module installs it), and only a second interrupt stops at once,
// saying that the module is in update mode and what to do.
void tst_Cli::interruptedUpdate_data()
{
    QTest::addColumn<QString>("when");       // "start": as the command starts; else the module's log line
    QTest::addColumn<int>("interrupts");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("installed");     // the module installs the firmware after all
    QTest::newRow("before anything") << "start" << 1 << "Interrupted: nothing was changed on the module." << false;
    QTest::newRow("once the request is out") << "entering update mode" << 1
                                             << "Interrupted after the new firmware was written onto the update drive "
                                                "of module 64358, serial SNA: the module installs it"
                                             << true;
    QTest::newRow("twice once the request is out") << "entering update mode" << 2
                                                   << "Stopped before a new firmware was written: module 64358, "
                                                      "serial SNA"
                                                   << false;
}

void tst_Cli::interruptedUpdate()
{
    QFETCH(QString, when);
    QFETCH(int, interrupts);
    QFETCH(QString, said);
    QFETCH(bool, installed);
    Bench b;
    b.addKnown(QStringLiteral("SNA"), 0);
    QVERIFY(b.start());
    b.followUpdates();
    const QString file = firmwareFile(b.dir, QStringLiteral("64358"));
    QObject context;
    b.prepare = [&](zvoCli &cli) {
        auto fire = [&cli, interrupts] {
            for (int i = 0; i < interrupts; ++i)
                cli.interrupt(2);
        };
        if (when == QLatin1String("start"))
            QTimer::singleShot(0, &context, fire);
        else
            connect(b.modules[0]->sim.get(), &zvoSim::ModuleSim::logMessage, &context,
                    [fire, when, &context](const QString &line) {
                        if (line == when)
                            QTimer::singleShot(0, &context, fire);
                    });
    };
    const int result = b.run({ QStringLiteral("update"), file, QStringLiteral("--yes"), QStringLiteral("--port"),
                               QStringLiteral("SNA") });
    const QString all = b.out + b.err;
    QVERIFY2(result == zvoCliInterruptedExit(2), qPrintable(QString::number(result) + all));
    QVERIFY2(b.err.contains(said), qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("successfull")), qPrintable(all));
    if (when == QLatin1String("start")) {
        QVERIFY(!b.modules[0]->log.contains(QStringLiteral("entering update mode")));
        QVERIFY(b.modules[0]->sim->isSerial());
        return;
    }
    if (installed) {
        QTRY_COMPARE_WITH_TIMEOUT(b.installations(0), 1, 10000);
        return;
    }
    // Stopped at once: the module is in update mode (or on its way), and
    // the output says how to finish.
    QVERIFY2(b.err.contains(QStringLiteral("update mode")), qPrintable(all));
    QVERIFY2(b.err.contains(QStringLiteral("update FILE --yes --port SNA")), qPrintable(all));
    QTRY_COMPARE_WITH_TIMEOUT(b.updateDrives(), 1, 5000);
    QTest::qWait(300);
    QCOMPARE(b.installations(0), 0);
}

// An interrupt in the middle of a restore prints the stores already
// confirmed, and that the one in flight may or may not have been taken.
void tst_Cli::interruptSaysWhatWasDone()
{
    Bench b;
    b.add().config.trace = true;
    QVERIFY(b.start());
    QMap<int, QByteArray> chains;
    for (int n = 1; n <= 3; ++n)
        chains.insert(n, profileChain(3 + n));
    zvoBackupEntry entry;
    QVERIFY(zvoProfileBackups(b.backupRoot())
                .write(zvoDeviceIdentity{ QString(), QString(), QStringLiteral("64358") }, chains,
                       zvoProfileBackups::reasonUser(), &entry));
    QObject context;
    b.prepare = [&](zvoCli &cli) {
        connect(b.modules[0]->sim.get(), &zvoSim::ModuleSim::logMessage, &context, [&](const QString &line) {
            // the store of the second profile has reached the module
            if (line.startsWith(QLatin1String("request 0x202 2")))
                QTimer::singleShot(0, &context, [&cli] { cli.interrupt(15); });
        });
    };
    const int result = b.run({ QStringLiteral("restore"), entry.folder, QStringLiteral("--yes") });
    QCOMPARE(result, 143);   // SIGTERM
    // what was done is printed as it happened; the end says what is unknown
    QVERIFY2(b.out.contains(QStringLiteral("Profile 1: stored permanently")), qPrintable(b.out));
    QVERIFY2(b.err.contains(QStringLiteral("Interrupted while waiting for the module's confirmation")), qPrintable(b.err));
    QVERIFY(b.storedProfile(0, 1) != zvoSim::ModuleState::defaultProfile(1));   // stored
    const QByteArray third = b.storedProfile(0, 3);   // never sent
    QVERIFY(third.isEmpty() || third == zvoSim::ModuleState::defaultProfile(3));
}

// Every command's --json output is one envelope (an array of them with
// --all) that follows the documented schema, on success and on failure;
// `ok` is false exactly when there are errors, and what was done on the
// module is in "results" with its kind.
void tst_Cli::jsonOnEveryPath_data()
{
    QTest::addColumn<QStringList>("arguments");   // %P: a profile file of 5 points, %F: one of too many, %D: a folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("results");         // what:result of each result, in order
    QTest::addColumn<QString>("error");           // the first error's code
    QTest::newRow("list") << QStringList{ "list" } << 0 << "" << "";
    QTest::newRow("list --probe") << QStringList{ "list", "--probe" } << 0 << "" << "";
    QTest::newRow("info") << QStringList{ "info" } << 0 << "" << "";
    QTest::newRow("info --all") << QStringList{ "info", "--all" } << 0 << "" << "";
    QTest::newRow("read") << QStringList{ "read", "--out", "%D" } << 0 << "folder:written" << "";
    QTest::newRow("write") << QStringList{ "write", "--profile", "2", "%P" } << 0
                           << "backup:written profile:stored" << "";
    QTest::newRow("write --test") << QStringList{ "write", "--profile", "2", "%P", "--test" } << 0
                                  << "profile:applied" << "";
    QTest::newRow("write refused before sending") << QStringList{ "write", "--profile", "2", "%F" } << 1 << ""
                                                  << "profile-does-not-fit";
    QTest::newRow("set esm") << QStringList{ "set", "esm", "2" } << 0 << "backup:written esm:stored" << "";
    QTest::newRow("set esm unknown") << QStringList{ "set", "esm", "200" } << 1 << "" << "not-supported";
    QTest::newRow("set cruise-lever") << QStringList{ "set", "cruise-lever", "on" } << 0 << "cruiseLever:applied"
                                      << "";
    QTest::newRow("set car") << QStringList{ "set", "car", "4102" } << 0 << "backup:written car:stored" << "";
    QTest::newRow("backup") << QStringList{ "backup" } << 0 << "backup:written" << "";
    QTest::newRow("factory-defaults of a profile") << QStringList{ "factory-defaults", "--profile", "3", "--yes" } << 0
                                                   << "backup:written factoryDefaults:stored" << "";
}

void tst_Cli::jsonOnEveryPath()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, results);
    QFETCH(QString, error);
    Bench b;
    b.add();
    if (arguments.contains(QStringLiteral("--all")))
        b.add();
    QVERIFY(b.start());
    const QString fits = writeFile(b.dir, QStringLiteral("p.zvp"), zvoProfileFileBytes(profileChain(5)));
    const QString tooMany = writeFile(b.dir, QStringLiteral("f.zvp"), zvoProfileFileBytes(profileChain(zvoSim::kPointMax + 1)));
    arguments.replaceInStrings(QStringLiteral("%P"), fits);
    arguments.replaceInStrings(QStringLiteral("%F"), tooMany);
    arguments.replaceInStrings(QStringLiteral("%D"), b.dir.filePath(QStringLiteral("read")));
    QCOMPARE(b.run(arguments + QStringList{ QStringLiteral("--json") }), exitCode);
    QVERIFY2(b.schemaProblems().isEmpty(), qPrintable(b.schemaProblems().join('\n') + b.out));
    QVERIFY2(b.err.isEmpty(), qPrintable(b.err));   // everything is in the JSON
    const QList<QJsonObject> envelopes = b.jsonLines();
    QCOMPARE(envelopes.size(), arguments.contains(QStringLiteral("--all")) ? 2 : 1);
    for (const QJsonObject &j : envelopes) {
        QCOMPARE(j.value("ok").toBool(), j.value("errors").toArray().isEmpty() && j.value("exitCode").toInt() == 0);
        QCOMPARE(j.value("command").toString(), arguments.first());
    }
    const QJsonObject j = envelopes.first();
    QStringList done;
    for (const QJsonValue &r : j.value("results").toArray())
        done << r.toObject().value("what").toString() + QLatin1Char(':') + r.toObject().value("result").toString();
    QCOMPARE(done.join(QLatin1Char(' ')), results);
    QCOMPARE(b.errorCodes().value(0), error);
}

void tst_Cli::helpOfOneCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("help write") << QStringList{ "help", "write" };
    QTest::newRow("write --help") << QStringList{ "write", "--help" };
}

// The help of one command names its own options and no other command's.
void tst_Cli::helpOfOneCommand()
{
    QFETCH(QStringList, arguments);
    Bench b;
    QCOMPARE(b.run(arguments), int(zvoCliOk));
    QVERIFY2(b.out.startsWith(QStringLiteral("Usage: zvotonwerk-cli write --profile N FILE.zvp")), qPrintable(b.out));
    for (const char *own : { "--profile", "--test", "--yes", "--port", "--deadline" })
        QVERIFY2(b.out.contains(QLatin1String(own)), own);
    for (const char *other : { "--online", "--probe", "--out", "--force", "factory-defaults" })
        QVERIFY2(!b.out.contains(QLatin1String(other)), other);
}

// --deadline bounds the whole command, however many answers each come in
// time: a slow module's info ends when it is over, said as such (code 4).
void tst_Cli::deadlineOfTheWholeCommand()
{
    Bench b;
    b.add([](zvoSim::SimConfig &c) { c.latencyMs = 150; });
    QVERIFY(b.start());
    QCOMPARE(b.run({ QStringLiteral("info"), QStringLiteral("--timeout"), QStringLiteral("5"), QStringLiteral("--deadline"),
                     QStringLiteral("0.4"), QStringLiteral("--json") }),
             int(zvoCliLinkFailed));
    QVERIFY2(b.schemaProblems().isEmpty(), qPrintable(b.schemaProblems().join('\n') + b.out));
    QCOMPARE(b.errorCodes().value(0), QStringLiteral("deadline"));
    QVERIFY2(b.out.contains(QStringLiteral("The time given for the command is over.")), qPrintable(b.out));
    // with time enough it is done
    QCOMPARE(b.run({ QStringLiteral("info"), QStringLiteral("--deadline"), QStringLiteral("60") }), int(zvoCliOk));
}

// read writes a new folder and puts it in place only when all of it is
// there: no mix of old and new files; a folder with other files is refused
// and left as it was.
void tst_Cli::readReplacesTheFolderWhole()
{
    Bench b;
    b.add();
    QVERIFY(b.start());
    const QString out = b.dir.filePath(QStringLiteral("setup"));
    QVERIFY(QDir().mkpath(out));
    // an earlier read's files, one of them a profile this module does not send
    QVERIFY(!writeFile(b.dir, QStringLiteral("setup/profile-3.zvp"), "old").isEmpty());
    QVERIFY(!writeFile(b.dir, QStringLiteral("setup/settings.json"), "{}").isEmpty());
    QCOMPARE(b.run({ QStringLiteral("read"), QStringLiteral("--out"), out }), int(zvoCliOk));
    QByteArray chain;
    QVERIFY(zvoReadProfileFile(QDir(out).filePath(QStringLiteral("profile-3.zvp")), &chain).ok());
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), ZVO_PROFILE_COUNT + 1);
    QCOMPARE(QDir(b.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(
                 QStringLiteral("partial")),
             QStringList());   // nothing left beside it

    // a folder of the user's: refused before the module is asked
    const QString mine = b.dir.filePath(QStringLiteral("mine"));
    QVERIFY(QDir().mkpath(mine));
    QVERIFY(!writeFile(b.dir, QStringLiteral("mine/notes.txt"), "keep").isEmpty());
    const QStringList before = treeOf(mine);
    QCOMPARE(b.run({ QStringLiteral("read"), QStringLiteral("--out"), mine, QStringLiteral("--json") }), int(zvoCliUsage));
    QCOMPARE(b.errorCodes(), QStringList{ QStringLiteral("folder-unusable") });
    QVERIFY2(b.jsonLines().value(0).value("errors").toArray().first().toObject().value("message").toString().contains(
                 QStringLiteral("notes.txt")),
             qPrintable(b.out));
    QCOMPARE(treeOf(mine), before);
}

// A folder read from a module of another article is refused; --force
// applies it with a warning.
void tst_Cli::applyOfAnotherArticle()
{
    Bench b;
    b.add([](zvoSim::SimConfig &c) { c.article = QStringLiteral("11111"); });
    b.add();
    QVERIFY(b.start());
    const QString out = b.dir.filePath(QStringLiteral("other"));
    QCOMPARE(b.run({ QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("sim0"), QStringLiteral("--out"), out }),
             int(zvoCliOk));
    QCOMPARE(b.run({ QStringLiteral("apply"), out, QStringLiteral("--port"), QStringLiteral("sim1"), QStringLiteral("--json") }),
             int(zvoCliUsage));
    QCOMPARE(b.errorCodes(), QStringList{ QStringLiteral("wrong-article") });
    QVERIFY(b.state(1).isEmpty());   // nothing stored
    QCOMPARE(b.run({ QStringLiteral("apply"), out, QStringLiteral("--port"), QStringLiteral("sim1"), QStringLiteral("--force"),
                     QStringLiteral("--json") }),
             int(zvoCliOk));
    const QJsonArray warnings = b.jsonLines().value(0).value("warnings").toArray();
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.first().toObject().value("code").toString(), QStringLiteral("wrong-article"));
}

// restore stores only the profiles that differ from what the module holds.
void tst_Cli::restoreSendsWhatDiffers()
{
    Bench b;
    b.add();
    QVERIFY(b.start());
    QCOMPARE(b.run({ QStringLiteral("backup"), QStringLiteral("--json") }), int(zvoCliOk));
    const QString folder = b.jsonLines().value(0).value("backup").toString();
    const QString changed = writeFile(b.dir, QStringLiteral("p.zvp"), zvoProfileFileBytes(profileChain(4)));
    QCOMPARE(b.run({ QStringLiteral("write"), QStringLiteral("--profile"), QStringLiteral("4"), changed }), int(zvoCliOk));
    // (--yes: a module without serial number or place cannot be told apart)
    QCOMPARE(b.run({ QStringLiteral("restore"), folder, QStringLiteral("--yes"), QStringLiteral("--json") }), int(zvoCliOk));
    QStringList stored, unchanged;
    for (const QJsonValue &v : b.jsonLines().value(0).value("results").toArray()) {
        const QJsonObject r = v.toObject();
        if (r.value("what").toString() != QLatin1String("profile"))
            continue;
        (r.value("result").toString() == QLatin1String("stored") ? stored : unchanged)
            << QString::number(r.value("number").toInt());
    }
    QCOMPARE(stored, QStringList{ QStringLiteral("4") });
    QCOMPARE(unchanged.size(), ZVO_PROFILE_COUNT - 1);
}

ZVO_ISOLATED_TEST_MAIN(tst_Cli, {})
#include "tst_cli.moc"

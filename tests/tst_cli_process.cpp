// zvotonwerk-cli as a program: without a display, against the emulator on a
// pseudo-terminal (the bytes of what it reads and stores), with the
// simulated devices, and the online update against the update-service
// stand-in.
#include "modulestate.h"
#include "simprocess.h"
#include "updateservice.h"
#include "zvodevices.h"
#include "zvoprofilebackups.h"
#include "zvoprofilecodec.h"
#include "zvoprofilefile.h"
#include "zvotestmain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

struct Result {
    int code = -1;
    QString out;
    QString err;
};

Result runCli(const QStringList &arguments, int timeoutMs = 30000, bool withoutDisplay = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (withoutDisplay)
        for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            env.remove(QLatin1String(name));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZVO_CLI), QStringList{ QStringLiteral("--lang"), QStringLiteral("en") } + arguments);
    Result r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        r.err = QStringLiteral("did not end in time");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

class tst_CliProcess : public QObject
{
    Q_OBJECT

private slots:
    // an emulator stopped as its update drive leaves its description behind
    void cleanup() { QDir(zvoDevices::simulatedDeviceDirectory()).removeRecursively(); }
    void helpWithoutDisplay();
    void readAndStoreOnPseudoTerminal();
    void onlineUpdate();
    void updateFromFile_data();
    void updateFromFile();
    void workshopWithTwoModulesOfOneArticle();
    void interruptAfterUpdateRequest_data();
    void interruptAfterUpdateRequest();
    void interruptPartWayThroughRestore_data();
    void interruptPartWayThroughRestore();
};

void tst_CliProcess::helpWithoutDisplay()
{
    const Result r = runCli({ QStringLiteral("--help") }, 30000, true);
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("Usage: zvotonwerk-cli")), qPrintable(r.out + r.err));
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
}

// read writes profile 1 exactly as the module sent it; write of that file
// sends one store whose chain is the normalised one, byte for byte.
void tst_CliProcess::readAndStoreOnPseudoTerminal()
{
    SimProcess sim;
    QVERIFY(sim.start({}));
    // the emulator announces its port: the only module, found without --port
    Result r = runCli({ QStringLiteral("list") });
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(sim.port), qPrintable(r.out));

    QTemporaryDir dir;
    r = runCli({ QStringLiteral("read"), QStringLiteral("--port"), sim.port, QStringLiteral("--out"), dir.path() });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile file(dir.filePath(QStringLiteral("profile-1.zvp")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray sent = zvoSim::ModuleState::defaultProfile(1);
    QCOMPARE(file.readAll(), zvoProfileFileBytes(sent));

    sim.forgetRequests();
    r = runCli({ QStringLiteral("write"), QStringLiteral("--port"), sim.port, QStringLiteral("--profile"),
                 QStringLiteral("1"), file.fileName() });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QByteArray normalised;
    QVERIFY(zvoBuildProfileChain(zvoParseProfileChain(sent), normalised));
    // the emulator's trace arrives on its own time
    const QStringList expected{ QStringLiteral("0x201 2 ") + QString::fromLatin1(normalised.toHex()) };
    QTRY_COMPARE_WITH_TIMEOUT(sim.requests().filter(QStringLiteral("0x201 2 ")), expected, 5000);

    // the car: the module restarts on its port and is asked again
    r = runCli({ QStringLiteral("set"), QStringLiteral("car"), QStringLiteral("4201"), QStringLiteral("--port"), sim.port });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile state(sim.stateFile());
    QVERIFY(state.open(QIODevice::ReadOnly));
    QVERIFY(state.readAll().contains("\"carId\": 4201"));
}

// update --online: the firmware the service offers is installed and the
// version afterwards checked; a second run finds the module up to date.
void tst_CliProcess::onlineUpdate()
{
    zvoUpdateService service;
    QString error;
    if (!service.start(&error))
        QSKIP(qPrintable(QStringLiteral("no update service stand-in: ") + error));
    qputenv("ZVO_SERVICE_CONFIG", QFile::encodeName(service.iniFile()));
    SimProcess sim;
    QVERIFY(sim.start({ QStringLiteral("--sw-version"), QStringLiteral("4.60") }));
    Result r = runCli({ QStringLiteral("update"), QStringLiteral("--online"), QStringLiteral("--yes"), QStringLiteral("--json") }, 90000);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.err.contains(QStringLiteral("Update successfull. Done.")), qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("\"software\":\"4.61\"")), qPrintable(r.out));
    // no secret is printed
    QVERIFY(!r.out.contains(service.password()) && !r.err.contains(service.password()));
    // the profiles were backed up before the update mode, where the window keeps its backups
    QList<zvoBackupEntry> backups;
    for (const zvoBackupEntry &e :
         zvoProfileBackups(QFile::decodeName(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/zvoTonwerk/backups")).list())
        if (e.reason == zvoProfileBackups::reasonFirmwareUpdate())
            backups << e;
    QCOMPARE(backups.size(), 1);
    QCOMPARE(backups.first().profiles.size(), 6);
    QVERIFY(sim.waitForPort(100) || !sim.port.isEmpty());
    r = runCli({ QStringLiteral("update"), QStringLiteral("--online"), QStringLiteral("--yes") }, 60000);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Up to date")), qPrintable(r.out));
    qunsetenv("ZVO_SERVICE_CONFIG");
}

void tst_CliProcess::updateFromFile_data()
{
    QTest::addColumn<QString>("article");   // of the firmware file
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::newRow("this module's firmware") << "64358" << 0 << "Update successfull. Done.";
    // another article's file is refused before the module is asked anything
    QTest::newRow("another module's firmware") << "11111" << 1 << "The firmware file is for module 11111";
}

// update FILE: the manual update, checked by the version afterwards.
void tst_CliProcess::updateFromFile()
{
    QFETCH(QString, article);
    QFETCH(int, code);
    QFETCH(QString, said);
    QTemporaryDir files;
    const QString firmware = files.filePath(QStringLiteral("firmware.zvo"));
    QCOMPARE(QProcess::execute(QStringLiteral(ZVO_MODULE_SIM),
                               { QStringLiteral("--make-firmware"), firmware, QStringLiteral("--article"), article,
                                 QStringLiteral("--fw-version"), QStringLiteral("4.61") }),
             0);
    SimProcess sim;
    QVERIFY(sim.start({ QStringLiteral("--sw-version"), QStringLiteral("4.60") }));
    const Result r = runCli({ QStringLiteral("update"), firmware, QStringLiteral("--yes"), QStringLiteral("--timeout"), QStringLiteral("20") }, 90000);
    QVERIFY2(r.code == code, qPrintable(QString::number(r.code) + r.out + r.err));
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
}

// A workshop's bench: two modules of one article, each known by its serial
// number, driven as a script would. A backup taken of A before work
// survives more routine stores on B than are kept and goes back onto A; an online update
// of both installs exactly once on each, and both run the offered software
// afterwards.
void tst_CliProcess::workshopWithTwoModulesOfOneArticle()
{
    zvoUpdateService service;
    QString error;
    if (!service.start(&error))
        QSKIP(qPrintable(QStringLiteral("no update service stand-in: ") + error));
    qputenv("ZVO_SERVICE_CONFIG", QFile::encodeName(service.iniFile()));
    SimProcess a, b;
    QVERIFY(a.start({ QStringLiteral("--sw-version"), QStringLiteral("4.60"), QStringLiteral("--serial"), QStringLiteral("WS-A") }));
    QVERIFY(b.start({ QStringLiteral("--sw-version"), QStringLiteral("4.60"), QStringLiteral("--serial"), QStringLiteral("WS-B") }));
    const auto run = [&](const QStringList &arguments, int timeoutMs = 30000) {
        const Result r = runCli(arguments, timeoutMs);
        a.drain();
        b.drain();
        return r;
    };

    // Without --port the program does not guess; the modules are named by serial number.
    Result r = run({ QStringLiteral("info") });
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("serial WS-A")) && r.err.contains(QStringLiteral("serial WS-B")), qPrintable(r.err));

    // A store on A backs A up first.
    r = run({ QStringLiteral("set"), QStringLiteral("esm"), QStringLiteral("1"), QStringLiteral("--port"), QStringLiteral("WS-A"), QStringLiteral("--json") });
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    const zvoProfileBackups backups(QFile::decodeName(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/zvoTonwerk/backups"));
    const zvoDeviceIdentity moduleA{ QStringLiteral("WS-A"), QString(), QStringLiteral("64358") };
    QList<zvoBackupEntry> ofA = backups.list(moduleA);
    QCOMPARE(ofA.size(), 1);
    const zvoBackupEntry kept = ofA.first();
    QCOMPARE(kept.profiles.size(), 6);

    // B's routine stores, each backing B up, beyond the number kept: the
    // backups of all but the last two stores are laid down as earlier runs
    // would have left them (as B announces itself, each after A's), and the
    // last two run the program. (tst_cli runs all sixty stores in its own
    // process.)
    zvoDeviceIdentity moduleB;
    for (const zvoDevices::SerialPortEntry &p : zvoDevices::serialPorts())
        if (p.portName == b.port)
            moduleB = p.identity();
    QCOMPARE(moduleB.serialNumber, QStringLiteral("WS-B"));
    moduleB.article = QStringLiteral("64358");
    QMap<int, QByteArray> chainsOfB;
    for (int n = 1; n <= 6; ++n)
        chainsOfB.insert(n, zvoSim::ModuleState::defaultProfile(n));
    const int laidDown = zvoProfileBackups::kKeepPerModule - 1;
    zvoProfileBackups writer(backups.root());
    for (int i = 0; i < laidDown; ++i) {
        QString error;
        QVERIFY2(writer.write(moduleB, chainsOfB, zvoProfileBackups::reasonStore(), nullptr, &error,
                              kept.created.addMSecs(1 + i)),
                 qPrintable(error));
    }
    // the program's stores come after the ones laid down
    QTRY_VERIFY(QDateTime::currentDateTimeUtc() > kept.created.addMSecs(laidDown + 1));
    for (int i = 0; i < 2; ++i) {
        r = run({ QStringLiteral("set"), QStringLiteral("esm"), QString::number(2 + i), QStringLiteral("--port"), QStringLiteral("WS-B") });
        QVERIFY2(r.code == 0, qPrintable(QStringLiteral("store %1 on B: ").arg(i) + r.out + r.err));
    }
    const QList<zvoBackupEntry> ofB = backups.list(zvoDeviceIdentity{ QStringLiteral("WS-B"), QString(), QStringLiteral("64358") });
    QCOMPARE(ofB.size(), int(zvoProfileBackups::kKeepPerModule));
    QVERIFY(ofB.first().created > kept.created.addMSecs(laidDown));   // the newest is the program's
    ofA = backups.list(moduleA);
    QVERIFY(!ofA.isEmpty());
    QCOMPARE(ofA.last().folder, kept.folder);

    // A's backup goes back onto A by its name; onto B only when confirmed.
    const QString id = QFileInfo(kept.folder).fileName();
    r = run({ QStringLiteral("restore"), id, QStringLiteral("--port"), QStringLiteral("WS-B") });
    QCOMPARE(r.code, 2);
    r = run({ QStringLiteral("restore"), id, QStringLiteral("--port"), QStringLiteral("WS-A") });
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY(QFileInfo(kept.folder).isDir());

    // Both updated online at once: one installation each, both run 4.61.
    r = run({ QStringLiteral("update"), QStringLiteral("--online"), QStringLiteral("--yes"), QStringLiteral("--all") }, 180000);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY2(a.installations() == 1 && b.installations() == 1,
             qPrintable(QStringLiteral("%1 and %2 installations: ").arg(a.installations()).arg(b.installations()) + r.out + r.err));
    QVERIFY(a.waitForPort(100) || !a.port.isEmpty());
    QVERIFY(b.waitForPort(100) || !b.port.isEmpty());
    r = run({ QStringLiteral("info"), QStringLiteral("--all"), QStringLiteral("--json") });
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QCOMPARE(r.out.count(QStringLiteral("\"software\":\"4.61\"")), 2);
    qunsetenv("ZVO_SERVICE_CONFIG");
}

// Ctrl+C just after the update-mode request has gone out: the program
// does not leave the module in update mode without a word. One SIGINT lets
// the firmware be written (the module installs it); two stop at once and
// say that the module is in update mode and how to finish.
void tst_CliProcess::interruptAfterUpdateRequest_data()
{
    QTest::addColumn<int>("interrupts");
    QTest::addColumn<QString>("said");
    QTest::newRow("once") << 1 << "Interrupted after the new firmware was written onto the update drive";
    QTest::newRow("twice") << 2 << "Stopped before a new firmware was written";
}

void tst_CliProcess::interruptAfterUpdateRequest()
{
#ifndef Q_OS_UNIX
    QSKIP("sends SIGINT with kill()");
#else
    QFETCH(int, interrupts);
    QFETCH(QString, said);
    QTemporaryDir files;
    const QString firmware = files.filePath(QStringLiteral("firmware.zvo"));
    QCOMPARE(QProcess::execute(QStringLiteral(ZVO_MODULE_SIM),
                               { QStringLiteral("--make-firmware"), firmware, QStringLiteral("--article"),
                                 QStringLiteral("64358"), QStringLiteral("--fw-version"), QStringLiteral("4.61") }),
             0);
    SimProcess sim;
    QVERIFY(sim.start({ QStringLiteral("--sw-version"), QStringLiteral("4.60") }));
    QProcess cli;
    cli.start(QStringLiteral(ZVO_CLI), { QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("update"),
                                         firmware, QStringLiteral("--yes"), QStringLiteral("--port"), sim.port });
    QVERIFY(cli.waitForStarted(5000));
    // the update-mode request (object 4, command 1) has reached the module
    QElapsedTimer clock;
    clock.start();
    while (!sim.requests().contains(QStringLiteral("0x004 1 00")) && clock.elapsed() < 30000)
        sim.drain();
    QVERIFY(sim.requests().contains(QStringLiteral("0x004 1 00")));
    QCOMPARE(::kill(pid_t(cli.processId()), SIGINT), 0);
    QString err;
    if (interrupts > 1) {
        // signals sent at once may arrive as one: the second after the first was taken
        clock.restart();
        while (!err.contains(QStringLiteral("Interrupt again")) && clock.elapsed() < 10000
               && cli.state() == QProcess::Running) {
            cli.waitForReadyRead(20);
            err += QString::fromLocal8Bit(cli.readAllStandardError());
        }
        QVERIFY2(err.contains(QStringLiteral("Interrupt again")), qPrintable(err));
        QCOMPARE(::kill(pid_t(cli.processId()), SIGINT), 0);
    }
    QVERIFY(cli.waitForFinished(60000));
    err += QString::fromLocal8Bit(cli.readAllStandardError());
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QVERIFY2(cli.exitCode() == 130, qPrintable(QString::number(cli.exitCode()) + err));   // 128 + SIGINT
    // The second interrupt may come after the firmware was written (the
    // drive is there 300 ms after the request): then that is said.
    const QString written = QStringLiteral("Interrupted after the new firmware was written onto the update drive");
    QVERIFY2(err.contains(said) || (interrupts > 1 && err.contains(written)), qPrintable(err));
    if (err.contains(written)) {
        QTRY_COMPARE_WITH_TIMEOUT(sim.installations(), 1, 15000);
    } else {
        QVERIFY2(err.contains(QStringLiteral("update mode")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("update FILE --yes --port")), qPrintable(err));
    }
#endif
}

void tst_CliProcess::interruptPartWayThroughRestore_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");
#ifdef Q_OS_UNIX
    QTest::newRow("Ctrl+C") << int(SIGINT) << 130;
    QTest::newRow("termination request") << int(SIGTERM) << 143;
#endif
}

// A restore interrupted after its first store: the stores confirmed were
// printed as they happened, the module holds them, the ones not yet sent
// were not sent, and the program ends with 128 + the signal.
void tst_CliProcess::interruptPartWayThroughRestore()
{
#ifndef Q_OS_UNIX
    QSKIP("sends signals with kill()");
#else
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    QTemporaryDir root;
    QMap<int, QByteArray> chains;
    for (int n = 1; n <= 4; ++n) {
        zvoProfile p;
        p.optionBits = zvoOptionProfileActive;
        for (int i = 0; i < 3 + n; ++i)
            p.maps[zvoMapVolume].insert(700 + i * 100, 20 + i);
        QByteArray chain;
        zvoBuildProfileChain(p, chain);
        chains.insert(n, chain);
    }
    zvoBackupEntry entry;
    QVERIFY(zvoProfileBackups(root.path()).write(zvoDeviceIdentity{ QString(), QString(), QStringLiteral("64358") }, chains,
                                                 zvoProfileBackups::reasonUser(), &entry));
    SimProcess sim;
    QVERIFY(sim.start({ QStringLiteral("--latency"), QStringLiteral("150") }));
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(ZVO_CLI), { QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("restore"),
                                         entry.folder, QStringLiteral("--yes"), QStringLiteral("--port"), sim.port });
    QVERIFY(cli.waitForStarted(5000));
    // the store of profile 2 has reached the module
    QElapsedTimer clock;
    clock.start();
    while (!sim.requests().filter(QRegularExpression(QStringLiteral("^0x202 2 "))).size() && clock.elapsed() < 30000)
        sim.drain();
    QCOMPARE(::kill(pid_t(cli.processId()), signalNumber), 0);
    QVERIFY(cli.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(cli.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QVERIFY2(cli.exitCode() == exitCode, qPrintable(QString::number(cli.exitCode()) + out + err));
    QVERIFY2(out.contains(QStringLiteral("Profile 1: stored permanently")), qPrintable(out + err));
    QVERIFY2(err.contains(QStringLiteral("Interrupted")), qPrintable(err));
    QVERIFY2(!out.contains(QStringLiteral("Profile 4")), qPrintable(out));
    QVERIFY(sim.requests().filter(QRegularExpression(QStringLiteral("^0x204 2 "))).isEmpty());   // never sent
#endif
}

ZVO_ISOLATED_TEST_MAIN(tst_CliProcess, qputenv("ZVO_SIMULATED_DEVICES", "1"))
#include "tst_cli_process.moc"

// The module session of messages/ on its own, against the emulated module on
// an in-memory line, with time stepped: how it ends (the typed failure and
// its facts), and the one backup before the first message that overwrites
// the module's profiles.
#include "inprocessmodule.h"
#include "zvo_protocol.h"
#include "zvoclock.h"
#include "zvomemoryline.h"
#include "zvomodulesession.h"
#include "zvoprofilebackups.h"
#include "zvotestmain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

class tst_ModuleSession : public QObject
{
    Q_OBJECT

private slots:
    void startUp_data();
    void startUp();
    void silentLineTimesOut();
    void portThatDoesNotOpen();
    void oneBackupBeforeTheFirstOverwrite();
};

namespace {

const int kTimeoutMs = 3000;

// Steps `clock` 10 ms at a time until `done` or `limitMs` have passed.
bool stepUntil(zvoSteppedClock &clock, const std::function<bool()> &done, qint64 limitMs = 20000)
{
    const qint64 end = clock.now() + limitMs;
    while (!done() && clock.now() < end)
        clock.advance(10);
    return done();
}

} // namespace

void tst_ModuleSession::startUp_data()
{
    QTest::addColumn<int>("swMajor");
    QTest::addColumn<bool>("newerApp");   // the module requires an application released later
    QTest::addColumn<bool>("tolerate");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<int>("failure");   // zvoSessionFailure::Kind, also of incompatibility()
    QTest::addColumn<int>("version");   // zvoSessionFailure::Version

    const int ok = zvoSessionFailure::None, bad = zvoSessionFailure::Incompatible;
    QTest::newRow("compatible") << 4 << false << false << true << ok << 0;
    QTest::newRow("module software too old") << 3 << false << false << false << bad
                                             << int(zvoSessionFailure::ModuleTooOld);
    QTest::newRow("application too old") << 4 << true << false << false << bad
                                         << int(zvoSessionFailure::ApplicationTooOld);
    QTest::newRow("too old, tolerated") << 3 << false << true << true << bad
                                        << int(zvoSessionFailure::ModuleTooOld);
}

// The start-up exchange reads what the module offers and ends at the first
// failed compatibility check: with failed(Incompatible), or calling `ready`
// when that is tolerated.
void tst_ModuleSession::startUp()
{
    QFETCH(int, swMajor);
    QFETCH(bool, newerApp);
    QFETCH(bool, tolerate);
    QFETCH(bool, ready);
    QFETCH(int, failure);
    QFETCH(int, version);

    zvoSteppedClock clock;
    zvoSim::InProcessModule module;
    module.clock = &clock;
    module.config.quiet = true;
    module.config.swMajor = quint8(swMajor);
    if (newerApp)
        module.config.reqDate = module.config.reqDate.addYears(1);
    QVERIFY2(module.start(), qPrintable(module.error));

    zvoModuleSession session(QStringLiteral("sim0"), kTimeoutMs);
    session.setClock(&clock);
    session.setTolerateIncompatible(tolerate);
    session.setDeviceFactory([&](const QString &) -> QIODevice * { return module.toolEnd; });
    QSignalSpy failed(&session, &zvoModuleSession::failed);
    bool wasReady = false;
    session.start([&] { wasReady = true; });
    QVERIFY(stepUntil(clock, [&] { return wasReady || !failed.isEmpty(); }));

    QCOMPARE(wasReady, ready);
    QCOMPARE(int(session.incompatibility().kind), failure);
    QCOMPARE(int(session.incompatibility().version), version);
    QCOMPARE(session.article(), module.config.article);
    QCOMPARE(int(session.version().major), swMajor);
    if (ready) {
        QVERIFY(failed.isEmpty());
    } else {
        QCOMPARE(failed.size(), 1);
        const auto f = failed.first().first().value<zvoSessionFailure>();
        QCOMPARE(int(f.kind), failure);
        QCOMPARE(int(f.version), version);
        QVERIFY(session.isClosed());
    }
    // only a compatible module is asked for its objects and profiles
    QCOMPARE(session.hasCapabilities(), failure == zvoSessionFailure::None);
    QCOMPARE(session.offers(zvoProfileObject(1)), failure == zvoSessionFailure::None);
    QCOMPARE(session.profiles()->backupChains().size(), failure == zvoSessionFailure::None ? ZVO_PROFILE_COUNT : 0);
}

// A line on which nothing answers: the wait for the module's identity ends
// after the time-out, said as what was waited for.
void tst_ModuleSession::silentLineTimesOut()
{
    zvoSteppedClock clock;
    QObject owner;
    const auto line = zvoMemoryLine::createPair(&owner);
    QVERIFY(line.second->open(QIODevice::ReadWrite));   // open, never answering
    zvoModuleSession session(QStringLiteral("line"), 500);
    session.setClock(&clock);
    session.setDeviceFactory([&](const QString &) -> QIODevice * { return line.first; });
    QSignalSpy failed(&session, &zvoModuleSession::failed);
    bool ready = false;
    session.start([&] { ready = true; });
    QVERIFY(stepUntil(clock, [&] { return !failed.isEmpty(); }, 10000));
    QVERIFY(!ready);
    const auto f = failed.first().first().value<zvoSessionFailure>();
    QCOMPARE(int(f.kind), int(zvoSessionFailure::TimedOut));
    QCOMPARE(int(f.waitingFor), int(zvoSessionFailure::WaitIdentity));
    QCOMPARE(f.timeoutMs, 500);
    QVERIFY(clock.now() >= 500);
}

// A port that does not open names the ports attached instead.
void tst_ModuleSession::portThatDoesNotOpen()
{
    zvoModuleSession session(QStringLiteral("gone"), kTimeoutMs);
    session.setDeviceFactory([](const QString &) -> QIODevice * { return nullptr; });
    session.setPortLister([] { return QStringList{ QStringLiteral("other") }; });
    QSignalSpy failed(&session, &zvoModuleSession::failed);
    session.start([] { QFAIL("ready without a port"); });
    QCOMPARE(failed.size(), 1);
    const auto f = failed.first().first().value<zvoSessionFailure>();
    QCOMPARE(int(f.kind), int(zvoSessionFailure::OpenFailed));
    QCOMPARE(f.port, QStringLiteral("gone"));
    QCOMPARE(f.attachedPorts, QStringList{ QStringLiteral("other") });
    QVERIFY(session.isClosed());
}

// Two stores in one session: the profiles as the module held them are backed
// up once, before the first; a write that overwrites nothing (a test) takes
// no backup.
void tst_ModuleSession::oneBackupBeforeTheFirstOverwrite()
{
    zvoSteppedClock clock;
    zvoSim::InProcessModule module;
    module.clock = &clock;
    module.config.quiet = true;
    QVERIFY2(module.start(), qPrintable(module.error));
    QTemporaryDir backups;
    QVERIFY(backups.isValid());

    zvoModuleSession session(QStringLiteral("sim0"), kTimeoutMs);
    session.setClock(&clock);
    session.setBackupRoot(backups.path());
    session.setDeviceFactory([&](const QString &) -> QIODevice * { return module.toolEnd; });
    QSignalSpy written(&session, &zvoModuleSession::backupWritten);
    QSignalSpy failed(&session, &zvoModuleSession::failed);
    bool ready = false;
    session.start([&] { ready = true; });
    QVERIFY(stepUntil(clock, [&] { return ready || !failed.isEmpty(); }));
    QVERIFY(ready);
    const QByteArray chain = session.value(zvoProfileObject(2));
    QVERIFY(!chain.isEmpty());

    const quint8 commands[] = { SERIAL_CMD_WRITE, SERIAL_CMD_STORE, SERIAL_CMD_STORE };
    const int backupsAfter[] = { 0, 1, 1 };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(zvoProfileBackups::reasonBeforeSending(zvoProfileObject(2), commands[i]).isEmpty(),
                 commands[i] == SERIAL_CMD_WRITE);
        bool answered = false;
        zvoTransferResult result;
        session.write(zvoEncodeProfileWrite(1, commands[i], chain), [&](const zvoTransferResult &r) {
            answered = true;
            result = r;
        });
        QVERIFY(stepUntil(clock, [&] { return answered || !failed.isEmpty(); }));
        QVERIFY(answered);
        QVERIFY(zvoModuleSession::writeTaken(commands[i], result));
        QCOMPARE(written.size(), backupsAfter[i]);
    }
    QVERIFY(failed.isEmpty());
    const QList<zvoBackupEntry> entries = zvoProfileBackups(backups.path()).list();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().reason, zvoProfileBackups::reasonStore());
}

ZVO_TEST_MAIN(tst_ModuleSession)
#include "tst_modulesession.moc"

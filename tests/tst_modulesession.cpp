// The module session of messages/ on its own, against the emulated module on
// an in-memory line, with time stepped: how it ends (the typed failure and
// its facts), and the one backup before the first message that overwrites
// the module's profiles.
#include "inprocessmodule.h"
#include "serial_queue.h"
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

// These tests drive the session class on a stepped clock, mostly against a module in the same
// process, so time passes only where a test steps it. startUp and windowStartUp are table-driven:
// each _data slot fills the rows and the slot of the same name runs once for each. The other three
// run one scenario each: a silent line, a port that does not open, and stores that need a backup.
// A test first sets clock, device factory and signal spies, then starts the session and steps the
// clock until a callback or failed() has come.
class tst_ModuleSession : public QObject
{
    Q_OBJECT

private slots:
    void startUp_data();
    void startUp();
    void windowStartUp_data();
    void windowStartUp();
    void silentLineTimesOut();
    void portThatDoesNotOpen();
    void oneBackupBeforeTheFirstOverwrite();
};

namespace {

// Far below stepUntil's default limit of 20000 ms, so a module that stops answering shows as
// failed() with its facts and not as a bare wait that ran out.
const int kTimeoutMs = 3000;

// Steps `clock` 10 ms at a time until `done` or `limitMs` have passed.
bool stepUntil(zvoSteppedClock &clock, const std::function<bool()> &done, qint64 limitMs = 20000)
{
    // The limit counts from the present reading, so several calls in one test each get their full
    // time. 20000 ms at 10 ms a step is at most 2000 steps.
    const qint64 end = clock.now() + limitMs;
    while (!done() && clock.now() < end)
        clock.advance(10);
    // Asked once more after the loop, because the last step may be the one that fulfils the
    // condition.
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

    // The columns are plain ints, so the enum values are converted here once. The rows can then
    // use them without a cast.
    const int ok = zvoSessionFailure::None, bad = zvoSessionFailure::Incompatible;
    QTest::newRow("compatible") << 4 << false << false << true << ok << 0;
    QTest::newRow("module software too old") << 3 << false << false << false << bad
                                             << int(zvoSessionFailure::ModuleTooOld);
    QTest::newRow("application too old") << 4 << true << false << false << bad
                                         << int(zvoSessionFailure::ApplicationTooOld);
    // Ready and incompatible at the same time: tolerating lets the session go on, but
    // incompatibility() must still report what was found.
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
    // Moves just the date and leaves the required version number as it is, so the refusal in this
    // row rests on the release date alone.
    if (newerApp)
        module.config.reqDate = module.config.reqDate.addYears(1);
    QVERIFY2(module.start(), qPrintable(module.error));

    zvoModuleSession session(QStringLiteral("sim0"), kTimeoutMs);
    session.setClock(&clock);
    session.setTolerateIncompatible(tolerate);
    // The lambda looks up module.toolEnd when the session asks for its device, so it hands over
    // the end that exists at that moment.
    session.setDeviceFactory([&](const QString &) -> QIODevice * { return module.toolEnd; });
    // The spy has to exist before start(), since a failure can be announced from inside that call,
    // as portThatDoesNotOpen shows.
    QSignalSpy failed(&session, &zvoModuleSession::failed);
    bool wasReady = false;
    session.start([&] { wasReady = true; });
    // Waiting for either outcome ends the wait at once when the wrong one comes, and the
    // comparisons below then name the difference.
    QVERIFY(stepUntil(clock, [&] { return wasReady || !failed.isEmpty(); }));

    QCOMPARE(wasReady, ready);
    QCOMPARE(int(session.incompatibility().kind), failure);
    QCOMPARE(int(session.incompatibility().version), version);
    // Article and version are compared in the refused rows too: both have been read by the time a
    // compatibility check fails, so a message to the user can name the module.
    QCOMPARE(session.article(), module.config.article);
    QCOMPARE(int(session.version().major), swMajor);
    if (ready) {
        QVERIFY(failed.isEmpty());
    } else {
        QCOMPARE(failed.size(), 1);
        // The first first() picks the emission, the second its only argument, which the spy keeps
        // as a QVariant.
        const auto f = failed.first().first().value<zvoSessionFailure>();
        QCOMPARE(int(f.kind), failure);
        QCOMPARE(int(f.version), version);
        QVERIFY(session.isClosed());
    }
    // only a compatible module is asked for its objects and profiles
    QCOMPARE(session.hasCapabilities(), failure == zvoSessionFailure::None);
    QCOMPARE(session.offers(zvoProfileObject(1)), failure == zvoSessionFailure::None);
    // The tolerated row expects 0 here although it is ready: its start-up ended at the failed
    // check, before a profile was read.
    QCOMPARE(session.profiles()->backupChains().size(), failure == zvoSessionFailure::None ? ZVO_PROFILE_COUNT : 0);
}

namespace {

// One object's value as it is handed to the session in place of a message from the line.
struct Answer {
    quint16 object;
    QByteArray data;
};

// Packs the ids the way the module reports its object list: two bytes each, high byte first, so
// 0x0104 becomes 01 04.
QByteArray objectList(const QList<quint16> &ids)
{
    QByteArray out;
    for (const quint16 id : ids)
        out.append(char(id >> 8)).append(char(id & 0xFF));
    return out;
}

} // namespace

// addColumn and QFETCH carry the list through Qt's meta-type system. The macro specializes a Qt
// template, so it stands outside the unnamed namespace, and it must come before the first use of
// the type as a column.
Q_DECLARE_METATYPE(QList<Answer>)

// The same exchange as the window's layer runs it: the answers handed in by
// hand (takeStartUpAnswer), the requests left queued for the window's pump.
void tst_ModuleSession::windowStartUp_data()
{
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QList<int>>("requests");   // object ids, in the order queued
    QTest::addColumn<int>("ends");              // how often startUpEnded came
    QTest::addColumn<int>("version");           // zvoSessionFailure::Version of the last end (-1: none)

    // Five bytes: major, minor, year after 2000, month, day. 04 3c 10 04 08 reads 4.60 of
    // 2016-04-08; in the second value 0x33 makes the minor number 51.
    const QByteArray v460 = QByteArray::fromHex("043c100408"), v451 = QByteArray::fromHex("0433100408");
    // Six bytes: major, minor, patch, then the date as above. The first asks for 1.5.0 of
    // 2016-04-08, the second for 2.0.0 of 2017-01-01.
    const QByteArray appOk = QByteArray::fromHex("010500100408"), appNewer = QByteArray::fromHex("020000110101");
    // The update-mode object is offered here but appears in no expected request: being on the list
    // does not make the start-up read an object.
    const QByteArray list = objectList({ ZVO_OBJ_CAPABILITIES, ZVO_OBJ_UPDATE_MODE, zvoProfileObject(1) });
    // These two are queued by beginStartUp() before any answer is in. What follows in `all` is
    // asked step by step as answers arrive.
    const QList<int> opening{ ZVO_OBJ_ARTICLE, ZVO_OBJ_SW_VERSION };
    const QList<int> all = opening + QList<int>{ ZVO_OBJ_REQUIRED_APP, ZVO_OBJ_OBJECT_LIST, ZVO_OBJ_CAPABILITIES,
                                                 zvoProfileObject(1) };
    const int ok = zvoSessionFailure::VersionOk;

    // The profile's value is empty and still counts as come, so the end follows this sixth answer.
    QTest::newRow("ready once every value came")
        << QList<Answer>{ { ZVO_OBJ_ARTICLE, "A" }, { ZVO_OBJ_SW_VERSION, v460 }, { ZVO_OBJ_REQUIRED_APP, appOk },
                          { ZVO_OBJ_OBJECT_LIST, list }, { ZVO_OBJ_CAPABILITIES, QByteArray(1, '\0') },
                          { zvoProfileObject(1), QByteArray() } }
        << all << 1 << ok;
    // Article and profile 1 stay unanswered. The requests are the same as in the row above, so a
    // missing article holds back the end but not the next questions.
    QTest::newRow("not ready while a value is owed")
        << QList<Answer>{ { ZVO_OBJ_SW_VERSION, v460 }, { ZVO_OBJ_REQUIRED_APP, appOk }, { ZVO_OBJ_OBJECT_LIST, list },
                          { ZVO_OBJ_CAPABILITIES, QByteArray(1, '\0') } }
        << all << 0 << -1;
    // The version is judged before anything further is asked, so the requests stop at the opening
    // pair.
    QTest::newRow("module software too old")
        << QList<Answer>{ { ZVO_OBJ_SW_VERSION, v451 } } << opening << 1 << int(zvoSessionFailure::ModuleTooOld);
    QTest::newRow("application too old")
        << QList<Answer>{ { ZVO_OBJ_SW_VERSION, v460 }, { ZVO_OBJ_REQUIRED_APP, appNewer } }
        << opening + QList<int>{ ZVO_OBJ_REQUIRED_APP } << 1 << int(zvoSessionFailure::ApplicationTooOld);
    // Four answers, but the second copy of each value adds no request: the required application
    // and the object list are each queued once.
    QTest::newRow("late second answers ask nothing again")
        << QList<Answer>{ { ZVO_OBJ_SW_VERSION, v460 }, { ZVO_OBJ_SW_VERSION, v460 }, { ZVO_OBJ_REQUIRED_APP, appOk },
                          { ZVO_OBJ_REQUIRED_APP, appOk } }
        << opening + QList<int>{ ZVO_OBJ_REQUIRED_APP, ZVO_OBJ_OBJECT_LIST } << 0 << -1;
}

void tst_ModuleSession::windowStartUp()
{
    QFETCH(QList<Answer>, answers);
    QFETCH(QList<int>, requests);
    QFETCH(int, ends);
    QFETCH(int, version);

    // Declared before the session, so it is destroyed after it.
    QObject owner;
    zvoModuleSession session(&owner);
    QSignalSpy ended(&session, &zvoModuleSession::startUpEnded);
    session.beginStartUp();
    for (const Answer &a : answers)
        session.takeStartUpAnswer(a.object, a.data);

    QList<int> queued;
    // Empties the data lane of the transmit queue. The message header stands in the first frame of
    // a message, sequence 0, so just those frames are read for an object id and a longer message
    // counts once.
    while (_zvo_serial_data_t *f = serial_queue_get(session.session()->transmitPair(), 0, 0))
        if (f->sequence == 0)
            queued << serial_message_object(f->payload);
    QCOMPARE(queued, requests);
    QCOMPARE(ended.size(), ends);
    // With no end there is no last emission to read, so the -1 of those rows is never compared.
    if (ends)
        QCOMPARE(int(ended.last().first().value<zvoSessionFailure>().version), version);
}

// A line on which nothing answers: the wait for the module's identity ends
// after the time-out, said as what was waited for.
void tst_ModuleSession::silentLineTimesOut()
{
    zvoSteppedClock clock;
    QObject owner;
    const auto line = zvoMemoryLine::createPair(&owner);
    QVERIFY(line.second->open(QIODevice::ReadWrite));   // open, never answering
    // A time-out other than kTimeoutMs, so the 500 found in the failure's facts below can only be
    // the value given here.
    zvoModuleSession session(QStringLiteral("line"), 500);
    session.setClock(&clock);
    session.setDeviceFactory([&](const QString &) -> QIODevice * { return line.first; });
    QSignalSpy failed(&session, &zvoModuleSession::failed);
    bool ready = false;
    session.start([&] { ready = true; });
    // The limit is twenty times the session's own time-out, so the session has to end the wait by
    // itself.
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
    // Replaces the listing of the real ports, so the result does not depend on what is attached to
    // the machine running the test.
    session.setPortLister([] { return QStringList{ QStringLiteral("other") }; });
    QSignalSpy failed(&session, &zvoModuleSession::failed);
    // QFAIL records the failure and returns from the lambda, not from the test function.
    session.start([] { QFAIL("ready without a port"); });
    // No clock is stepped and no event loop runs before this line, so the failure must come from
    // within start().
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
    // Keeps the backup files in the temporary directory, where the count at the end sees this
    // session's files alone.
    session.setBackupRoot(backups.path());
    session.setDeviceFactory([&](const QString &) -> QIODevice * { return module.toolEnd; });
    QSignalSpy written(&session, &zvoModuleSession::backupWritten);
    QSignalSpy failed(&session, &zvoModuleSession::failed);
    bool ready = false;
    session.start([&] { ready = true; });
    QVERIFY(stepUntil(clock, [&] { return ready || !failed.isEmpty(); }));
    QVERIFY(ready);
    // The value the start-up read. Writing the same bytes back gives the module a chain it will
    // take, and the store still counts as an overwrite.
    const QByteArray chain = session.value(zvoProfileObject(2));
    QVERIFY(!chain.isEmpty());

    // A try-out and two stores, against the number of backups after each: the try-out leaves 0,
    // the first store makes it 1, the second leaves it at 1.
    const quint8 commands[] = { SERIAL_CMD_WRITE, SERIAL_CMD_STORE, SERIAL_CMD_STORE };
    const int backupsAfter[] = { 0, 1, 1 };
    for (int i = 0; i < 3; ++i) {
        // The rule that decides on a backup is checked on its own as well: an empty reason stands
        // for no backup, and that holds here for the plain write alone.
        QCOMPARE(zvoProfileBackups::reasonBeforeSending(zvoProfileObject(2), commands[i]).isEmpty(),
                 commands[i] == SERIAL_CMD_WRITE);
        bool answered = false;
        zvoTransferResult result;
        session.write(zvoEncodeProfileWrite(1, commands[i], chain), [&](const zvoTransferResult &r) {
            answered = true;
            result = r;
        });
        QVERIFY(stepUntil(clock, [&] { return answered || !failed.isEmpty(); }));
        // The wait also ends on a failure, so the answer itself has to be checked.
        QVERIFY(answered);
        // The command is passed along because success is confirmed differently: the module answers
        // 03 to a write it applied and 05 to a store.
        QVERIFY(zvoModuleSession::writeTaken(commands[i], result));
        QCOMPARE(written.size(), backupsAfter[i]);
    }
    QVERIFY(failed.isEmpty());
    // Read back from the directory, so the signal count above is matched by what really lies on
    // disk.
    const QList<zvoBackupEntry> entries = zvoProfileBackups(backups.path()).list();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().reason, zvoProfileBackups::reasonStore());
}

ZVO_TEST_MAIN(tst_ModuleSession)
#include "tst_modulesession.moc"

// The profile documents and the connection controller against the emulated
// module on an in-memory line, with a link session between them: stores of
// one profile in flight together, confirmed late, refused, or cut off by a
// module pulled out, and what the next backup takes then.
#include "zvotestmain.h"

#include "inprocessmodule.h"
#include "serial_object.h"
#include "zvo_protocol.h"
#include "zvoconnectioncontroller.h"
#include "zvolinksession.h"
#include "zvoprofilebackups.h"
#include "zvoprofiledocument.h"
#include "zvoprofilefile.h"

#include <QTemporaryDir>
#include <QTimer>

namespace {

const int kWaitMs = 10000;

QByteArray chainOf(const zvoProfile &p)
{
    QByteArray chain;
    zvoBuildProfileChain(p, chain);
    return chain;
}

// The tool's side, as the window will put it together: the controller opens
// the module's line, the session runs the link, the documents take the
// module's answers.
struct Tool {
    zvoSim::InProcessModule &module;
    zvoConnectionController controller;
    zvoLinkSession session;
    zvoModuleProfiles profiles;
    QTimer pump;
    bool answered = false;
    // Writes of the profile still in flight when a confirmation came.
    QList<int> inFlightAtConfirmation;
    QList<int> resultCodes;

    explicit Tool(zvoSim::InProcessModule &m)
        : module(m)
    {
        controller.setPortLister([] { return QStringList{ QStringLiteral("sim") }; });
        controller.setDeviceFactory([this](const QString &) -> QIODevice * { return module.toolEnd; });
        QObject::connect(&controller, &zvoConnectionController::deviceOpened, [this](QIODevice *device) {
            session.setDevice(device);
            session.startConnection();
            QObject::connect(device, &QIODevice::readyRead, &session, [this, device] {
                QByteArray chunk = device->readAll();
                session.receive(chunk);
            });
            const uint8_t zero = 0;
            session.send(SERIAL_FRAME_RESET, ZVO_OBJ_ARTICLE, SERIAL_CMD_READ, 1, &zero, 0);
        });
        QObject::connect(&controller, &zvoConnectionController::aboutToClose, [this] {
            session.endConnection();
            profiles.connectionEnded();
        });
        QObject::connect(&session, &zvoLinkSession::messageReceived, [this](int object, uint8_t *msg) {
            const QByteArray data(reinterpret_cast<const char *>(msg + SERIAL_MSG_HEADER_SIZE),
                                  int(serial_message_length(msg)));
            const int command = serial_message_command(msg);
            if (object == int(ZVO_OBJ_ARTICLE)) {
                answered = true;
                controller.moduleAnswered();
            } else if (object >= int(ZVO_OBJ_PROFILE_FIRST) && object <= int(ZVO_OBJ_PROFILE_LAST)) {
                const int number = object - int(ZVO_OBJ_PROFILE_FIRST) + 1;
                if (command == SERIAL_CMD_RESPONSE) {
                    profiles.moduleSent(number, data, zvoModuleProfiles::KeepEdits);
                } else if (command == SERIAL_CMD_CONFIRM) {
                    inFlightAtConfirmation << profiles.ledger().pending(number);
                    resultCodes << (data.isEmpty() ? 0 : quint8(data[0]));
                    profiles.writeAnswered(number, data.isEmpty() ? 0 : quint8(data[0]));
                }
            }
        });
        pump.setInterval(5);
        QObject::connect(&pump, &QTimer::timeout, [this] {
            if (!controller.isOpen())
                return;
            session.transmit();
            if (serial_queue_count(session.transmitPair(), 0) == 0)
                controller.sendQueueDrained();
        });
        pump.start();
    }

    bool connect()
    {
        answered = false;
        if (!controller.connectTo(QStringLiteral("sim")))
            return false;
        return QTest::qWaitFor([this] { return answered; }, kWaitMs);
    }

    void read(int number)
    {
        const uint8_t zero = 0;
        session.send(0, uint16_t(ZVO_OBJ_PROFILE_FIRST + number - 1), SERIAL_CMD_READ, 1, &zero, 0);
    }

    void store(int number, const QByteArray &chain)
    {
        QVERIFY(session.send(0, uint16_t(ZVO_OBJ_PROFILE_FIRST + number - 1), SERIAL_CMD_STORE, uint16_t(chain.size()),
                             reinterpret_cast<const uint8_t *>(chain.constData()), 0));
        profiles.sent(number, SERIAL_CMD_STORE, chain);
    }
};

} // namespace

class tst_ProfileDocumentFlow : public QObject
{
    Q_OBJECT

private slots:
    void storesInFlight_data();
    void storesInFlight();
    void pulledOutDuringAStore();
};

// Two stores of profile 1 go out before the module, answering late,
// confirms the first. "bad" is a chain the module refuses.
void tst_ProfileDocumentFlow::storesInFlight_data()
{
    QTest::addColumn<bool>("firstGood");
    QTest::addColumn<bool>("secondGood");
    QTest::addColumn<QString>("held");      // "first", "second" or "unknown"
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("backup");    // what profile-1.zvp of the next backup holds

    QTest::newRow("both confirmed") << true << true << "second" << false << "second";
    QTest::newRow("confirmed, then refused") << true << false << "unknown" << true << "first";
    QTest::newRow("refused, then confirmed") << false << true << "second" << false << "second";
}

void tst_ProfileDocumentFlow::storesInFlight()
{
    QFETCH(bool, firstGood);
    QFETCH(bool, secondGood);
    QFETCH(QString, held);
    QFETCH(bool, modified);
    QFETCH(QString, backup);

    zvoSim::InProcessModule module;
    module.config.latencyMs = 300;
    QVERIFY2(module.start(), qPrintable(module.error));
    Tool tool(module);
    QVERIFY(tool.connect());
    tool.read(1);
    QVERIFY(QTest::qWaitFor([&] { return tool.profiles.document(1); }, kWaitMs));
    zvoProfileDocument *doc = tool.profiles.document(1);
    QVERIFY(!doc->isModified());
    const zvoProfile original = doc->profile();

    // Two edits, each stored at once.
    zvoProfile first = original;
    first.maps[zvoMapVolume] = { { 600, 11 }, { 7200, 100 } };
    zvoProfile second = original;
    second.maps[zvoMapVolume] = { { 600, 22 }, { 7200, 100 } };
    // A chain with bytes left over behind its last record is refused.
    const auto sent = [](const zvoProfile &p, bool good) { return good ? chainOf(p) : chainOf(p) + QByteArray(3, '\0'); };
    doc->setProfile(first);
    tool.store(1, sent(first, firstGood));
    doc->setProfile(second);
    tool.store(1, sent(second, secondGood));
    QVERIFY(doc->isModified());

    QVERIFY(QTest::qWaitFor([&] { return tool.resultCodes.size() == 2; }, kWaitMs));
    QCOMPARE(tool.inFlightAtConfirmation, (QList<int>{ 2, 1 }));   // both were in flight
    QCOMPARE(tool.resultCodes, (QList<int>{ firstGood ? 5 : 4, secondGood ? 5 : 4 }));
    QVERIFY(tool.profiles.ledger().isEmpty());

    const QString heldNow = doc->holding() != zvoProfileDocument::HeldKnown ? QStringLiteral("unknown")
                            : doc->held() == first                         ? QStringLiteral("first")
                            : doc->held() == second                        ? QStringLiteral("second")
                                                                           : QStringLiteral("other");
    QCOMPARE(heldNow, held);
    QCOMPARE(doc->isModified(), modified);

    // The next backup, written and read back as the user would restore it.
    QTemporaryDir dir;
    zvoProfileBackups backups(dir.path());
    zvoBackupEntry entry;
    QString error;
    QVERIFY2(backups.write(zvoDeviceIdentity{ QString(), QString(), QStringLiteral("64358") },
                           tool.profiles.backupChains(), zvoProfileBackups::reasonStore(),
                           &entry, &error),
             qPrintable(error));
    QVERIFY(entry.profiles.contains(1));
    zvoProfile restored;
    QVERIFY(zvoReadProfileFile(entry.profileFile(1), &restored).ok());
    QCOMPARE(restored, backup == QLatin1String("first") ? first : second);

    // What the module holds is what a read says.
    tool.read(1);
    QVERIFY(QTest::qWaitFor([&] { return doc->holding() == zvoProfileDocument::HeldKnown; }, kWaitMs));
    QCOMPARE(doc->held(), backup == QLatin1String("first") ? first : second);
}

// The module is pulled out while a store is on its way: the edit stays in
// the document, the store counts as not confirmed, and once the module is
// back the edit is stored.
void tst_ProfileDocumentFlow::pulledOutDuringAStore()
{
    zvoSim::InProcessModule module;
    module.config.latencyMs = 300;
    QVERIFY2(module.start(), qPrintable(module.error));
    Tool tool(module);
    QVERIFY(tool.connect());
    tool.read(1);
    QVERIFY(QTest::qWaitFor([&] { return tool.profiles.document(1); }, kWaitMs));
    zvoProfileDocument *doc = tool.profiles.document(1);
    const zvoProfile original = doc->profile();
    zvoProfile edited = original;
    edited.maps[zvoMapVolume] = { { 600, 33 }, { 7200, 100 } };
    doc->setProfile(edited);
    tool.store(1, chainOf(edited));
    // Sent and acknowledged, not answered yet.
    QVERIFY(QTest::qWaitFor([&] { return serial_queue_count(tool.session.transmitPair(), 0) == 0; }, kWaitMs));
    QVERIFY(tool.resultCodes.isEmpty());

    module.toolEnd->unplug();
    QVERIFY(QTest::qWaitFor([&] { return tool.controller.state() == zvoConnectionController::Lost; }, kWaitMs));
    QCOMPARE(doc->profile(), edited);
    QVERIFY(doc->isModified());
    QCOMPARE(doc->holding(), zvoProfileDocument::HeldUnknown);
    QVERIFY(tool.profiles.backupChains().isEmpty());   // nothing stale goes into a backup
    QVERIFY(tool.profiles.ledger().isEmpty());

    // Back: the read tells what the module holds, the edit stays.
    QVERIFY(module.replug());
    QVERIFY(tool.connect());
    tool.read(1);
    QVERIFY(QTest::qWaitFor([&] { return doc->holding() == zvoProfileDocument::HeldKnown; }, kWaitMs));
    QCOMPARE(doc->held(), original);   // the module dropped what it had not handled
    QCOMPARE(doc->profile(), edited);
    QVERIFY(doc->isModified());
    QCOMPARE(tool.profiles.backupChains().value(1), chainOf(original));

    tool.store(1, chainOf(doc->profile()));
    QVERIFY(QTest::qWaitFor([&] { return !doc->isModified(); }, kWaitMs));
    QCOMPARE(doc->held(), edited);
    QCOMPARE(tool.resultCodes, QList<int>{ 5 });
}

ZVO_TEST_MAIN(tst_ProfileDocumentFlow)
#include "tst_profiledocumentflow.moc"

// The message layer's handlers, fed with small hand-made module messages
// (including the cases a real module would not produce) through the receive
// entry, and watched through the layer's signals and its transmit queue. No
// window: what the views make of the signals is tst_mainwindow's business.
#include "fifo.h"
#include "scopedenv.h"
#include "listofcarsdataset.h"
#include "zvo_protocol.h"
#include "zvoprofilefile.h"
#include "zvoconfiguration.h"
#include "zvoconnectioncontroller.h"
#include "zvoremotemessage.h"
#include "zvotestmain.h"

#include <QBuffer>
#include <QJsonArray>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>
#include <vector>

// Checks how the message layer turns module bytes, button presses and profile files into signals,
// queued requests and connection changes. Before each test function and each of its data rows,
// init() builds a fresh layer on a connection over an in-memory buffer, and cleanup() takes both
// down. Module messages go through deliver(), which has frames() cut them up and hands the bytes
// to receive(); reactions are read from signal spies and from queuedRequests(), which empties the
// transmit queue. Two number schemes meet: button and file calls take a page index from 0, while
// objects and profileReceived carry the profile number from 1, so index 2 is object 0x203.
class TestMessageHandlers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows these three by name and does not count them as tests: initTestCase() runs once
    // before the first test, init() and cleanup() run around each test function and, where there
    // is a data table, around each row. No state of the layer therefore carries over from one row
    // to the next.
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a slot with the _data slot of the same name plus suffix: the _data slot fills
    // the table, then the test runs once per row. Column names and types must agree with the
    // QFETCH lines of the test, since they are matched at run time and not by the compiler.
    void transferResults_data();
    void transferResults();
    void factoryDefaultsReconnect_data();
    void factoryDefaultsReconnect();
    void objectListQueuesReads_data();
    void objectListQueuesReads();
    void moduleVersionCheck_data();
    void moduleVersionCheck();
    void incompatibleModuleAnswer_data();
    void incompatibleModuleAnswer();
    void requiredAppVersionCheck_data();
    void requiredAppVersionCheck();
    void activeProfile_data();
    void activeProfile();
    void profileSelectionAnswered();
    void profileCapabilities_data();
    void profileCapabilities();
    void profileDataReachesThePage();
    void profilePageButtons_data();
    void profilePageButtons();
    void profileTooLargeIsRefused();
    void profileFactoryDefaults_data();
    void profileFactoryDefaults();
    void testSpeed_data();
    void testSpeed();
    void systemStatus_data();
    void systemStatus();
    void supportedCarsCutAtData_data();
    void supportedCarsCutAtData();
    void esmTypes();
    void options_data();
    void options();
    void driveSelectTable_data();
    void driveSelectTable();
    void uniqueSelectors_data();
    void uniqueSelectors();
    void userChangeOfSelector();
    void endOfConnectionForgetsTheModule();
    void unknownAndUnhandledObjectsReachNothing();
    void articleNumberStopsAtZero();
    void damagedDownloadedListIsNotTaken();
    void severalMessagesInOneChunk();
    void textOutsideFramesReachesTerminal();
    void linkFailure_data();
    void linkFailure();
    void startConnectionAsksArticleAndVersion();
    void profileFileButtonsAskForName_data();
    void profileFileButtonsAskForName();
    void profileFileExport_data();
    void profileFileExport();
    void profileFileExportRefused_data();
    void profileFileExportRefused();
    void profileFileImport_data();
    void profileFileImport();
    void profileFileUnreadable();
    void profileFileImportFromFifo();
    void serviceConfigurationFromFifo();
    void unreadableServiceConfigurationIsSaid_data();
    void unreadableServiceConfigurationIsSaid();
    void profileFileTextsInEnglish();
    void replaceGuard_data();
    void replaceGuard();
    void profileTransfersReported();

private:
    // A module message as it travels on the wire.
    static QByteArray frames(uint16_t object, uint8_t command, const QByteArray &data);
    // Feeds a module message through the receive entry (its ACK is dropped).
    void deliver(uint16_t object, uint8_t command, const QByteArray &data);
    // Messages queued for the module since the last call: object id, command in the high half.
    QList<int> queuedRequests();
    // A spy on every signal of the layer.
    std::vector<std::unique_ptr<QSignalSpy>> spyOnAllSignals();

    // What the layer asked of the connection, held by a connection on an
    // in-memory line that the module has answered.
    bool closeAfterSend() const { return m_connection->closeRequested(); }
    bool reconnectAfterClose() const { return m_connection->reconnectRequested(); }

    // The test owns all three objects. The layer is given a raw pointer to the connection, and the
    // connection a raw pointer to the buffer, so they must go in the order layer, connection,
    // line. Members are destroyed in reverse order of declaration, which would be the wrong way
    // round; cleanup() resets them explicitly.
    std::unique_ptr<zvoRemoteMessage> m_layer;
    std::unique_ptr<zvoConnectionController> m_connection;
    std::unique_ptr<QBuffer> m_line;
};

namespace {

// Turns the hex text of the tables into bytes, two digits each. Record chains are often written as
// two adjacent literals, which the compiler joins before the call; the split only sets the second
// map point apart for the reader.
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

// Packs an expected message into one int so that lists of them compare directly with
// queuedRequests(). The object id takes the low 16 bits and the command the bits above: 0x203 with
// command c gives 0x203 + c * 65536. A read has command 0, so its packed value is the bare object
// id.
int request(int object, int command = SERIAL_CMD_READ) { return object | (command << 16); }

// Plain int copies of the layer's box kinds, because the tables and the recorded signal arguments
// are compared as int. The tables use -1 beside them for "no box".
const int kInfo = zvoRemoteMessage::InformationBox;
const int kWarning = zvoRemoteMessage::WarningBox;
const int kCritical = zvoRemoteMessage::CriticalBox;

// Reduces list entries to their ids, in order, so that the content and order of a list can be
// compared at once; the labels are checked apart from this.
QList<int> ids(const QList<zvoListEntry> &entries)
{
    QList<int> out;
    for (const zvoListEntry &e : entries)
        out << e.id;
    return out;
}

// The chain of a page whose volume map is {600: 50, 7200: 100} with the
// profile active, and the profile file holding it.
const char kVolumeChain[] = "01FF0100000006025832" "1C2064";
// Thirteen bytes of chain and four of checksum. In the chain, bytes 3 to 6 are the length
// 00000006, for two points of three bytes: 0258 32 is x 600 with value 50, and 1C20 64 is x 7200
// with value 100. The import tests damage bytes by position, so a change here shifts what they
// hit.
const char kVolumeFile[] = "01FF0100000006025832" "1C2064" "5087B8D5";

zvoProfile volumePage()
{
    zvoProfile p;
    p.optionBits = zvoOptionProfileActive;
    p.maps[zvoMapVolume] = {{600, 50}, {7200, 100}};
    return p;
}

// What a page shows after reading a chain without the maps of types 4..7.
zvoProfile withDefaultMaps(zvoProfile p)
{
    // The loop covers the map types that the chains here carry no record for, and puts the default
    // map in each. Without it, the expected profile would hold empty maps and the comparison in
    // the import test would fail for these types.
    for (int type = zvoMapSpeedVolume; type <= zvoMapTypeLast; ++type)
        p.maps[type] = zvoProfileDefaultMap(type);
    return p;
}

// Gives back the whole file, or a marker text if it cannot be opened. The marker keeps a missing
// file apart from an empty one, so a comparison fails in either case and the failure output shows
// which it was.
QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the file or replaces its content, and reports success only when it opened and write()
// took the full number of bytes. The file is closed when f goes out of scope, so the layer can
// open it right after the call.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

void TestMessageHandlers::initTestCase()
{
    // The spies on driveSelectTableChanged and selectorValuesChanged hold QVector<int> arguments
    // as QVariant, for which the type must be known to the meta-object system. Registering it once
    // before the first test is enough for the whole run.
    qRegisterMetaType<QVector<int>>();
}

// Builds the state of a tool whose module has just answered: first the layer, then a connection
// that opens the in-memory line, and last the link between them. Tests can then ask the connection
// whether the layer wanted it closed or opened again.
void TestMessageHandlers::init()
{
    // the built-in configuration and car list; an updater that asks no service
    m_layer.reset(new zvoRemoteMessage(nullptr, nullptr, zvoConfiguration::defaults(),
                                       zvoUpdateCoordinator::startCarList(QString()), new onlineupdate));
    m_line.reset(new QBuffer);
    m_connection.reset(new zvoConnectionController);
    // The clock stands at 0 for the whole test, so no time passes for the connection and nothing
    // it might do after a delay can come in between.
    m_connection->setClock([] { return qint64(0); });
    // Whatever line name is asked for, the factory hands out the same buffer as a raw pointer.
    // Ownership stays with m_line, which is why the buffer must outlive the connection.
    m_connection->setDeviceFactory([this](const QString &) { return m_line.get(); });
    QVERIFY(m_connection->connectTo(QStringLiteral("line")));
    // Marks the module as having answered, before the layer gets to see the connection. The tests
    // of closing and reconnecting start from this state, in which neither has been requested yet.
    m_connection->moduleAnswered();
    m_layer->setConnection(m_connection.get());
}

// Takes the objects down from the user to the used: the layer points at the connection, and the
// connection at the buffer. Any other order would leave a destructor with a pointer to something
// already gone.
void TestMessageHandlers::cleanup()
{
    m_layer.reset();
    m_connection.reset();
    m_line.reset();
}

// Uses the serial code's own sender to cut a message into frames, on a queue private to this call.
// Nothing of it touches the layer's queues, and results of several calls can be joined to form one
// chunk, as severalMessagesInOneChunk() does.
QByteArray TestMessageHandlers::frames(uint16_t object, uint8_t command, const QByteArray &data)
{
    _zvo_serial_data_t store[64];
    _zvo_serial_queue_t q;
    // The outgoing queue gets the 64 frames of the local store; the other one gets no store,
    // because nothing is received here.
    serial_queue_setup(&q, store, 64, nullptr, 0);
    QByteArray wire;
    // If the sender does not accept the message, the result is an empty byte array. deliver()
    // checks for that, so a message that was never built cannot pass for one that the layer
    // ignored.
    if (!serial_send(&q, 0, object, command, uint16_t(data.size()),
                     reinterpret_cast<const uint8_t *>(data.constData()), 0))
        return wire;
    // Takes the frames out in sending order until the queue is empty. For each, only the bytes
    // that travel on the wire are appended, as given by serial_frame_wire_size(), and not the
    // whole structure in memory.
    while (const _zvo_serial_data_t *f = serial_queue_get(&q, 0, 0))
        wire.append(reinterpret_cast<const char *>(f), serial_frame_wire_size(f));
    return wire;
}

// The usual way for a test to let the module speak. A failed check in here returns from deliver()
// only; the calling test runs on, but is already marked as failed.
void TestMessageHandlers::deliver(uint16_t object, uint8_t command, const QByteArray &data)
{
    QByteArray wire = frames(object, command, data);
    QVERIFY(!wire.isEmpty());
    // The layer reacts inside this call, so its signals and queued requests can be checked as soon
    // as deliver() returns. Only queue 1 is cleared afterwards; requests wait in queue 0 for
    // queuedRequests().
    m_layer->receive(wire);
    m_layer->resetQueue(1);   // the ACKs
}

// Reading empties the queue: a second call without new traffic gives an empty list. Tests use this
// to look at one step at a time, for example in profileFactoryDefaults(), where the defaults
// request is taken out before the confirmation is delivered.
QList<int> TestMessageHandlers::queuedRequests()
{
    QList<int> out;
    while (_zvo_serial_data_t *f = serial_queue_get(m_layer->transmitPair(), 0, 0)) {
        // A long message spans several frames, and object and command stand at the start of the
        // first one, sequence 0. Counting only that frame gives one entry per message; the
        // following frames are taken out of the queue and dropped.
        if (f->sequence == 0)
            out << request(serial_message_object(f->payload), serial_message_command(f->payload));
    }
    return out;
}

// Lets a test state that nothing at all was signalled, without a list of signals to keep up to
// date. QSignalSpy cannot be copied, hence the pointers. The spies watch the current layer and
// must be made anew in each test.
std::vector<std::unique_ptr<QSignalSpy>> TestMessageHandlers::spyOnAllSignals()
{
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject *meta = m_layer->metaObject();
    // Starting at the layer's own method offset leaves out what it inherits, such as QObject's
    // destroyed(). The meta-object also lists slots and invokable methods, which the test for the
    // method type below filters out.
    for (int i = zvoRemoteMessage::staticMetaObject.methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            spies.emplace_back(new QSignalSpy(m_layer.get(), method));
    }
    return spies;
}

// A write confirmation: the box the layer asks for (kind -1: none).
void TestMessageHandlers::transferResults_data()
{
    QTest::addColumn<int>("object");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString transfer = QStringLiteral("Datatransfer to ECU");
    // The first result byte decides: 3 means stored temporarily, 5 permanently, 4 and 6 are
    // errors, and 7 asks for no box. The text for 3 depends on the object: 0x107 has wording of
    // its own, and 0x105 differs in both title and text.
    QTest::newRow("car 3") << 0x103 << hex("030000") << kInfo << transfer << "All settings were stored temporarily.";
    QTest::newRow("car 5") << 0x103 << hex("050000") << kInfo << transfer << "All settings were stored permanently.";
    QTest::newRow("car 4") << 0x103 << hex("040100") << kCritical << transfer << "Error on transfer! Errorcode:4 1 0";
    // Error texts show the three result bytes as unsigned decimal numbers: 06 ff 02 becomes "6 255
    // 2". Taken as signed, the middle one would come out as -1.
    QTest::newRow("car 6") << 0x103 << hex("06ff02") << kCritical << transfer << "Error on transfer! Errorcode:6 255 2";
    QTest::newRow("car 7") << 0x103 << hex("070000") << -1 << "" << "";
    QTest::newRow("drive select 3") << 0x106 << hex("030000") << kInfo << transfer << "All settings were stored temporarily.";
    QTest::newRow("cruise lever 3") << 0x107 << hex("030000") << kInfo << transfer
                                    << "Profilesettings stored temporarily in ECU.";
    QTest::newRow("ignore ds 5") << 0x109 << hex("050000") << kInfo << transfer << "All settings were stored permanently.";
    QTest::newRow("esm 3") << 0x108 << hex("030000") << kInfo << transfer << "All settings were stored temporarily.";
    QTest::newRow("defaults 3") << 0x105 << hex("030000") << kInfo << "Factory Defaults" << "Factory defaults loaded.";
    // Only one of the three bytes arrives. The error is still reported, with 0 in place of the two
    // missing bytes.
    QTest::newRow("short confirmation") << 0x103 << hex("04") << kCritical << transfer << "Error on transfer! Errorcode:4 0 0";
}

void TestMessageHandlers::transferResults()
{
    QFETCH(int, object);
    QFETCH(QByteArray, result);
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    QSignalSpy cars(m_layer.get(), &zvoRemoteMessage::supportedCarsChanged);
    deliver(uint16_t(object), SERIAL_CMD_CONFIRM, result);
    QCOMPARE(cars.count(), 0);   // a confirmation is not a list
    if (kind < 0) {
        QCOMPARE(boxes.count(), 0);
        return;
    }
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes[0][0].toInt(), kind);
    QCOMPARE(boxes[0][1].toString(), title);
    QCOMPARE(boxes[0][2].toString(), text);
}

// Factory defaults applied: the module restarts, the tool closes and
// connects again.
void TestMessageHandlers::factoryDefaultsReconnect_data()
{
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<bool>("reconnect");
    // Only code 3 makes the layer ask for both the close and the reconnect. With 5 or an error
    // code, the connection has to stay as it is.
    QTest::newRow("applied: module restarts") << hex("030000") << true;
    QTest::newRow("stored") << hex("050000") << false;
    QTest::newRow("failed") << hex("040200") << false;
}

void TestMessageHandlers::factoryDefaultsReconnect()
{
    QFETCH(QByteArray, result);
    QFETCH(bool, reconnect);
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    deliver(0x105, SERIAL_CMD_CONFIRM, result);
    QCOMPARE(closeAfterSend(), reconnect);
    QCOMPARE(reconnectAfterClose(), reconnect);
    // a read response for 0x105 shows nothing
    deliver(0x105, SERIAL_CMD_RESPONSE, hex("03"));
    // The one box belongs to the confirmation, which asks for a box with each of the three
    // results. The read response that follows starts with the same byte 03 but must not add a
    // second one.
    QCOMPARE(boxes.count(), 1);
}

void TestMessageHandlers::objectListQueuesReads_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QList<int>>("reads");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("defaults");
    QTest::addColumn<bool>("testSlider");
    // The list is a row of 16-bit ids, high byte first. Here 0x0004 makes the layer offer the
    // update mode, 0x0105 the factory defaults, and 0x0201 is a page to read. Only the last one
    // leads to a request.
    QTest::newRow("4, 0x105, 0x201") << hex("000401050201") << QList<int>{0x201} << true << true << false;
    // 0x0100 switches on the offer of the test slider and 0x0105 the factory defaults; there is
    // nothing to read for either of them.
    QTest::newRow("test speed and defaults ask nothing") << hex("01000105") << QList<int>{} << false << true << true;
    QTest::newRow("module order kept") << hex("0104010102060103") << QList<int>{0x104, 0x101, 0x206, 0x103} << false
                                       << false << false;
    // The id 0x0102 is complete; the single 01 after it is half an id and must not be read as one,
    // nor lead to a read past the end of the data.
    QTest::newRow("odd last byte ignored") << hex("010201") << QList<int>{0x102} << false << false << false;
    // Includes 0x0207, the id just after the last profile page 0x0206, so the upper end of the
    // page range is checked as well.
    QTest::newRow("unknown ids") << hex("0300020700060001") << QList<int>{} << false << false << false;
}

void TestMessageHandlers::objectListQueuesReads()
{
    QFETCH(QByteArray, list);
    QFETCH(QList<int>, reads);
    QFETCH(bool, update);
    QFETCH(bool, defaults);
    QFETCH(bool, testSlider);
    QSignalSpy updateOffered(m_layer.get(), &zvoRemoteMessage::updateModeOffered);
    QSignalSpy defaultsOffered(m_layer.get(), &zvoRemoteMessage::factoryDefaultsOffered);
    deliver(ZVO_OBJ_OBJECT_LIST, SERIAL_CMD_RESPONSE, list);
    QCOMPARE(queuedRequests(), reads);   // reads: command 0
    QCOMPARE(updateOffered.count(), update ? 1 : 0);
    QCOMPARE(defaultsOffered.count(), defaults ? 1 : 0);
    QCOMPARE(m_layer->testSliderOffered(), testSlider);
}

// The module's software must be above 4.51: else the view is asked to show
// the incompatible-module box.
void TestMessageHandlers::moduleVersionCheck_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("accepted");
    // Record bytes are major, minor, year since 2000, month and day. 04 3c 10 04 08 reads as 4 and
    // 60, then 16, 4 and 8, which gives "4.60 / 08-04-2016".
    QTest::newRow("4.60 of 2016-04-08") << hex("043c100408") << "Module: 4.60 / 08-04-2016" << true;
    QTest::newRow("4.51 refused") << hex("0433100408") << "Module: 4.51 / 08-04-2016" << false;
    QTest::newRow("4.52 accepted") << hex("0434100408") << "Module: 4.52 / 08-04-2016" << true;
    // Together with 5.0 below, this fixes how versions are compared: the major number first, the
    // minor only when the majors are equal. 3.255 is refused although 255 is above 51, and 5.0 is
    // accepted although 0 is below it.
    QTest::newRow("3.255 refused") << hex("03ff100408") << "Module: 3.255 / 08-04-2016" << false;
    QTest::newRow("5.0 accepted") << hex("0500110c1f") << "Module: 5.0 / 31-12-2017" << true;
    QTest::newRow("short record, missing bytes are 0") << hex("05") << "Module: 5.0 / 00-00-2000" << true;
}

void TestMessageHandlers::moduleVersionCheck()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, label);
    QFETCH(bool, accepted);
    QSignalSpy version(m_layer.get(), &zvoRemoteMessage::moduleVersionChanged);
    QSignalSpy incompatible(m_layer.get(), &zvoRemoteMessage::moduleIncompatible);
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    deliver(ZVO_OBJ_SW_VERSION, SERIAL_CMD_RESPONSE, record);
    QCOMPARE(version.count(), 1);
    QCOMPARE(version[0][0].toString(), label);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!closeAfterSend());   // the view's answer decides
    if (accepted) {
        // An accepted version leads to the next step of the opening sequence, the question for the
        // application version the module requires. A refused one must queue nothing, or the
        // sequence would run on behind the box.
        QCOMPARE(queuedRequests(), QList<int>{request(ZVO_OBJ_REQUIRED_APP)});
        QCOMPARE(incompatible.count(), 0);
        return;
    }
    QCOMPARE(queuedRequests(), QList<int>{});
    QCOMPARE(incompatible.count(), 1);
    const QString text = incompatible[0][0].toString();
    // Takes the second word of the label, so "Module: 4.51 / 08-04-2016" gives "4.51". The
    // expected version in the box thus follows from the row and needs no column of its own.
    const QString current = label.section(' ', 1, 1);
    QVERIFY2(text.contains(QStringLiteral("Current Software: <b>%1</b>").arg(current)), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("Required Software: <b>4.52</b>")), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("https://")));   // where updates are
    QCOMPARE(incompatible[0][1].toBool(), false);        // no online update without its index
}

// The view's answer to the incompatible-module box.
void TestMessageHandlers::incompatibleModuleAnswer_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<bool>("close");
    // The enum values travel through the table as int and are cast back in the test. Of the three
    // answers, update mode is the only one that sends something, and online update the only one
    // after which no close is requested.
    QTest::newRow("ok") << int(zvoRemoteMessage::IncompatibleOk) << QList<int>{} << true;
    QTest::newRow("update mode") << int(zvoRemoteMessage::IncompatibleUpdateMode)
                                 << QList<int>{request(ZVO_OBJ_UPDATE_MODE, SERIAL_CMD_WRITE)} << true;
    QTest::newRow("online update keeps the connection") << int(zvoRemoteMessage::IncompatibleOnlineUpdate)
                                                        << QList<int>{} << false;
}

void TestMessageHandlers::incompatibleModuleAnswer()
{
    QFETCH(int, choice);
    QFETCH(QList<int>, sent);
    QFETCH(bool, close);
    // Version 4.51 is refused, which brings the layer into the state in which it expects an
    // answer. The refusal queues nothing, so whatever queuedRequests() finds below comes from the
    // answer.
    deliver(ZVO_OBJ_SW_VERSION, SERIAL_CMD_RESPONSE, hex("0433100408"));
    m_layer->answerIncompatibleModule(zvoRemoteMessage::IncompatibleChoice(choice));
    QCOMPARE(queuedRequests(), sent);
    QCOMPARE(closeAfterSend(), close);
}

void TestMessageHandlers::requiredAppVersionCheck_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("accepted");
    // Three version bytes, then year since 2000, month and day: 01 05 00 10 04 08 is version 1.5.0
    // of 2016-04-08. This first row is still accepted; the second, 1.6.0 released one day later,
    // is the nearest one refused.
    QTest::newRow("released 2016-04-08") << hex("010500100408") << true;
    QTest::newRow("released 2016-04-09") << hex("010600100409") << false;
    QTest::newRow("released 2017-01-01") << hex("020000110101") << false;
    QTest::newRow("older application required") << hex("0100000f0101") << true;
}

void TestMessageHandlers::requiredAppVersionCheck()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, accepted);
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    deliver(ZVO_OBJ_REQUIRED_APP, SERIAL_CMD_RESPONSE, record);
    // The chain of opening requests goes on to the object list only when the application is new
    // enough. Otherwise nothing is queued, the connection is to be closed, and one warning box is
    // shown.
    QCOMPARE(queuedRequests(), accepted ? QList<int>{request(ZVO_OBJ_OBJECT_LIST)} : QList<int>{});
    QCOMPARE(closeAfterSend(), !accepted);
    QCOMPARE(boxes.count(), accepted ? 0 : 1);
    if (accepted)
        return;
    QCOMPARE(boxes[0][0].toInt(), kWarning);
    QCOMPARE(boxes[0][1].toString(), QStringLiteral("zvoTonwerk Software"));
    // The record holds plain char, which may be signed, so each byte goes through quint8 before it
    // becomes a number. The second row, 01 06 00, gives "1.6.0".
    const QString required = QStringLiteral("Required Software: <b>%1.%2.%3</b>")
                                 .arg(int(quint8(record[0])))
                                 .arg(int(quint8(record[1])))
                                 .arg(int(quint8(record[2])));
    const QString text = boxes[0][2].toString();
    QVERIFY2(text.contains(QStringLiteral("Current Software: <b>1.5.0</b><br/>") + required), qPrintable(text));
}

void TestMessageHandlers::activeProfile_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("label");
    // Profile 0 is a valid answer and means that the module is passive. It gets a label of its own
    // in red, while other numbers are shown plainly.
    QTest::newRow("passive") << hex("00") << "<b><font color=red>0</font> - Modul passiv!</b>";
    QTest::newRow("profile 3") << hex("03") << "<b>3</b>";
}

void TestMessageHandlers::activeProfile()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, label);
    QSignalSpy profile(m_layer.get(), &zvoRemoteMessage::activeProfileChanged);
    deliver(ZVO_OBJ_ACTIVE_PROFILE, SERIAL_CMD_RESPONSE, data);
    QCOMPARE(profile.count(), 1);
    QCOMPARE(profile[0][0].toString(), label);
}

// The capability record: taken only when marked valid (byte 0 = 1), its
// first 14 bytes copied, a short record read with 0 for what is missing.
void TestMessageHandlers::profileCapabilities_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("caps");   // empty: unchanged (all zero)
    QTest::newRow("valid, 14 bytes") << hex("0106010101000100100f01010101") << hex("0106010101000100100f01010101");
    QTest::newRow("valid, longer: the rest ignored") << hex("0106010101000100100f01010101ffee")
                                                     << hex("0106010101000100100f01010101");
    // Three bytes arrive and the record starts with the valid mark 1, so it is taken and padded to
    // 14 bytes with 0. The number of points then comes out as 0, since its bytes 7 and 8 are among
    // the missing ones.
    QTest::newRow("valid, short") << hex("010001") << hex("0100010000000000000000000000");
    QTest::newRow("marked 2: ignored") << hex("0206010101000100100f01010101") << QByteArray();
    QTest::newRow("marked 0: ignored") << hex("00") << QByteArray();
}

void TestMessageHandlers::profileCapabilities()
{
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, caps);
    QSignalSpy changed(m_layer.get(), &zvoRemoteMessage::capabilitiesChanged);
    deliver(ZVO_OBJ_CAPABILITIES, SERIAL_CMD_RESPONSE, record);
    const ProfileCapabilities &c = m_layer->capabilities();
    const QByteArray held(reinterpret_cast<const char *>(c.bytes), int(sizeof c.bytes));
    // The layer is new in each row, so its record starts as 14 zero bytes, and an ignored record
    // must leave it like that and signal nothing.
    QCOMPARE(held, caps.isEmpty() ? QByteArray(14, '\0') : caps);
    QCOMPARE(changed.count(), caps.isEmpty() ? 0 : 1);
    if (!caps.isEmpty()) {
        QVERIFY(c.valid());
        // Bytes 7 and 8 hold the largest number of points, high byte first: in the first row they
        // are 00 and 10, which makes 16.
        QCOMPARE(int(c.maxPoints()), caps.size() >= 9 ? ((quint8(caps[7]) << 8) | quint8(caps[8])) : 0);
    }
}

// A profile's record chain from the module becomes maps for its page; a
// confirmation of a profile write is a transfer result.
void TestMessageHandlers::profileDataReachesThePage()
{
    QSignalSpy received(m_layer.get(), &zvoRemoteMessage::profileReceived);
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    // Object 0x203 is profile 3, and the signal carries that number and not the page index 2. The
    // bytes decode to the option bits 1 and the points 600 with 50 and 7200 with 100.
    deliver(0x203, SERIAL_CMD_RESPONSE, hex("01FF0100000006025832" "1C2064"));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received[0][0].toInt(), 3);
    const zvoProfile p = received[0][1].value<zvoProfile>();
    QCOMPARE(int(p.optionBits), 1);
    QCOMPARE(p.maps[zvoMapVolume], (QMap<double, double>{{600, 50}, {7200, 100}}));
    // The same object with a confirm command carries a result and not a chain. It has to end in a
    // box and must not be handed to the page as profile data.
    deliver(0x203, SERIAL_CMD_CONFIRM, hex("050000"));
    QCOMPARE(received.count(), 1);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes[0][2].toString(), QStringLiteral("All settings were stored permanently."));
}

// The buttons of a page: test and store send the page's chain, read asks
// for the profile, factory defaults sends one byte 0; a page without points
// sends nothing.
void TestMessageHandlers::profilePageButtons_data()
{
    QTest::addColumn<int>("button");   // 0 test, 1 store, 2 read, 3 factory defaults
    QTest::addColumn<bool>("points");
    QTest::addColumn<int>("command");  // -1: nothing sent
    QTest::addColumn<QByteArray>("data");
    const QByteArray chain = hex("01FF0100000006025832" "1C2064");
    QTest::newRow("test") << 0 << true << int(SERIAL_CMD_WRITE) << chain;
    QTest::newRow("store") << 1 << true << int(SERIAL_CMD_STORE) << chain;
    // Reading a profile and loading its defaults need no page content, but their messages still
    // carry one data byte, 0.
    QTest::newRow("read") << 2 << true << int(SERIAL_CMD_READ) << hex("00");
    QTest::newRow("factory defaults") << 3 << true << int(SERIAL_CMD_DEFAULTS) << hex("00");
    QTest::newRow("test, no point") << 0 << false << -1 << QByteArray();
    QTest::newRow("store, no point") << 1 << false << -1 << QByteArray();
}

void TestMessageHandlers::profilePageButtons()
{
    QFETCH(int, button);
    QFETCH(bool, points);
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    // The layer asks this function for the page's content when it needs it, and false means there
    // is no such page. Answering for index 1 alone shows that the button's index is passed on
    // unchanged.
    m_layer->setProfileSource([points](int index, zvoProfile *p) {
        if (index != 1)
            return false;
        p->optionBits = zvoOptionProfileActive;
        // The value 50.9 must arrive as 0x32, which is 50: map values are cut to whole numbers for
        // the wire and not rounded. In the rows without points the active option is still set, and
        // it must not be enough to send a chain.
        if (points)
            p->maps[zvoMapVolume] = {{600, 50.9}, {7200, 100}};
        return true;
    });
    switch (button) {
    case 0: m_layer->testButton_pressed(1); break;
    case 1: m_layer->uploadButton_pressed(1); break;
    case 2: m_layer->downloadButton_pressed(1); break;
    default: m_layer->factoryDefaultsButton_pressed(1); break;
    }
    _zvo_serial_data_t *f = serial_queue_get(m_layer->transmitPair(), 0, 0);
    if (command < 0) {
        QVERIFY(!f);
        return;
    }
    QVERIFY(f);
    QCOMPARE(int(serial_message_object(f->payload)), 0x202);
    QCOMPARE(int(serial_message_command(f->payload)), command);
    // The first four payload bytes hold the header with object and command, the data follows. The
    // 13-byte chain must fit into this one frame, because only a single frame is looked at.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(f->payload) + 4, serial_frame_payload_length(f) - 4), data);
}

// A profile's factory defaults are asked about first; once the module has
// taken them, the profile is read again so the page shows what it holds.
void TestMessageHandlers::profileFactoryDefaults_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QByteArray>("result");   // the module's confirmation, empty: none
    QTest::addColumn<QList<int>>("after");    // what the confirmation queues
    QTest::newRow("no: nothing sent") << false << QByteArray() << QList<int>{};
    // Codes 5 and 3 both mean that the module took the defaults, so its stored profile may differ
    // from the page and is read again. The refusal 06 below changed nothing, so no read may
    // follow.
    QTest::newRow("yes, stored: read again") << true << hex("050000") << QList<int>{ request(0x203) };
    QTest::newRow("yes, applied: read again") << true << hex("030000") << QList<int>{ request(0x203) };
    QTest::newRow("yes, refused: nothing read") << true << hex("060100") << QList<int>{};
}

void TestMessageHandlers::profileFactoryDefaults()
{
    QFETCH(bool, yes);
    QFETCH(QByteArray, result);
    QFETCH(QList<int>, after);
    QList<int> asked;
    m_layer->setProfileDefaultsQuestion([&](int index) {
        asked << index;
        return yes;
    });
    // Emits the mapper's signal directly, as a click on the button of page 2 would. That way the
    // question is part of the path; profilePageButtons() calls the button's slot itself and needs
    // no question.
    m_layer->factoryDefaultsMapper()->mappedInt(2);
    QCOMPARE(asked, QList<int>{ 2 });
    QCOMPARE(queuedRequests(), yes ? QList<int>{ request(0x203, SERIAL_CMD_DEFAULTS) } : QList<int>{});
    if (!result.isEmpty()) {
        deliver(0x203, SERIAL_CMD_CONFIRM, result);
        QCOMPARE(queuedRequests(), after);
        // a second confirmation (a store of the page later) reads nothing
        deliver(0x203, SERIAL_CMD_CONFIRM, result);
        // The wish to read again is used up by the first confirmation. If it lasted, a later store
        // of the page would also trigger a read.
        QCOMPARE(queuedRequests(), QList<int>{});
    }
    // The question holds references to local variables of this test, while the layer lives on
    // until cleanup(). Removing it leaves the layer with no function that refers to them.
    m_layer->setProfileDefaultsQuestion(nullptr);
}

// A profile that the link cannot carry is refused with a box; nothing is
// sent, nothing is cut.
void TestMessageHandlers::profileTooLargeIsRefused()
{
    // Only one map has points, so the chain is a single record: 7 bytes of header and 2000 points
    // of 4 bytes each, 8007 in all. Points of this map are one byte larger than those of the
    // volume map.
    m_layer->setProfileSource([](int, zvoProfile *p) {
        for (int x = 0; x < 2000; ++x)
            p->maps[zvoMapRpmTranslation].insert(x, x);   // 8007 bytes: more frames than the queue holds
        return true;
    });
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    m_layer->uploadButton_pressed(0);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes[0][0].toInt(), int(zvoRemoteMessage::WarningBox));
    QVERIFY(boxes[0][2].toString().contains(QLatin1String("too many points")));
    QCOMPARE(queuedRequests(), QList<int>{});
    uint8_t buffer[8192];
    // The payload itself can be built in full length, so the refusal above comes from what the
    // link can queue. The buffer of 8192 bytes is large enough for the 8007.
    QCOMPARE(m_layer->buildProfilePayload(0, buffer), 8007);
}

// The test speed: 1..599 become 601, 0 stays 0, an unchanged speed is not
// sent again; the message carries the page index and needs no ACK.
void TestMessageHandlers::testSpeed_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("sent");
    // What is compared with the last speed is the value after the raise to 601. So 601 after 300
    // is no change, and neither is 1 after 599, as the last row shows.
    QTest::newRow("300 becomes 601") << QList<int>{300} << QList<int>{601};
    QTest::newRow("601 after 300: nothing new") << QList<int>{300, 601} << QList<int>{601};
    QTest::newRow("back to 0") << QList<int>{2500, 0} << QList<int>{2500, 0};
    // A new layer starts with the speed 0, so setting 0 first is no change and sends nothing.
    // After another speed, 0 has to be sent, as in the row above.
    QTest::newRow("0 at first: unchanged") << QList<int>{0} << QList<int>{};
    QTest::newRow("599 and 1") << QList<int>{599, 1} << QList<int>{601};
}

void TestMessageHandlers::testSpeed()
{
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, sent);
    for (int v : values)
        m_layer->applyTestSpeed(4, v);
    QList<int> speeds;
    while (_zvo_serial_data_t *f = serial_queue_get(m_layer->transmitPair(), 0, 0)) {
        QCOMPARE(int(serial_message_object(f->payload)), int(ZVO_OBJ_TEST_SPEED));
        QCOMPARE(int(f->flags), int(SERIAL_FRAME_NOACK));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(f->payload) + 4, 6).toHex().left(2), QByteArray("04"));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(f->payload) + 7, 3), QByteArray(3, '\0'));
        // Byte 4 is the page index, bytes 5 and 6 the speed with the high byte first, and the
        // three after that are 0. For 601 the two speed bytes are 02 and 59.
        speeds << ((f->payload[5] << 8) | f->payload[6]);
    }
    QCOMPARE(speeds, sent);
    // The layer also remembers the value it sent and not the one asked for: after {599, 1} it
    // reports 601, after {2500, 0} it reports 0.
    QCOMPARE(m_layer->testSpeed(), values.isEmpty() ? 0 : (values.last() >= 1 && values.last() <= 599 ? 601 : values.last()));
}

// Selecting a profile (a write of 0x102) is answered with the active profile
// (command 15), even after the start-up read of 0x102 was answered: the
// answer is shown, not taken for a repeat, and nothing stays owed.
void TestMessageHandlers::profileSelectionAnswered()
{
    QSignalSpy profile(m_layer.get(), &zvoRemoteMessage::activeProfileChanged);
    const uint8_t zero = 0;
    // Puts a read of the active profile on the books and lets the module answer it. Without this,
    // the write below would be the first request for the object, and the case of a second answer
    // to the same object would not come up.
    m_layer->send(0, ZVO_OBJ_ACTIVE_PROFILE, SERIAL_CMD_READ, 1, &zero);
    deliver(ZVO_OBJ_ACTIVE_PROFILE, SERIAL_CMD_RESPONSE, hex("01"));
    // The write opens a new claim to an answer, so the response 03 counts and gives the second
    // signal. The same response once more finds nothing owed and must not be signalled.
    m_layer->selectProfile(3);
    deliver(ZVO_OBJ_ACTIVE_PROFILE, SERIAL_CMD_RESPONSE, hex("03"));
    QCOMPARE(profile.count(), 2);
    QCOMPARE(profile[1][0].toString(), QStringLiteral("<b>3</b>"));
    deliver(ZVO_OBJ_ACTIVE_PROFILE, SERIAL_CMD_RESPONSE, hex("03"));   // a repeat
    QCOMPARE(profile.count(), 2);
}

// What a system-status answer reports: the car, the connection bits (0 ESM,
// 1 CAN 1, 2 CAN 2), the signal bits and the status text.
void TestMessageHandlers::systemStatus_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("car");
    QTest::addColumn<QString>("carText");
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("signalBits");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("ok");
    // Bytes 0 and 1 are the car id, byte 2 the connection bits and byte 5 the signal bits. 10 05
    // 07 ff ff 1f is car 0x1005 with all three connections up and signal bits 0x1f.
    QTest::newRow("all fine") << hex("100507ffff1f") << 0x1005 << "Audi A6 4G" << 7 << 0x1f << "Connections ok"
                              << true;
    // Connection bits 6 are binary 110: both CAN lines are there and bit 0, the ESM, is missing.
    // The status text names just that one, and a missing line is enough to make the overall state
    // not ok.
    QTest::newRow("no ESM") << hex("100506ffff02") << 0x1005 << "Audi A6 4G" << 6 << 0x02
                            << "Please check connection to ESM<br>" << false;
    QTest::newRow("no car, nothing") << hex("000000ffff00") << 0 << "No car detected!" << 0 << 0
                                     << "Please check connection to CAN 1<br>Please check connection to CAN "
                                        "2<br>Please check connection to ESM<br>"
                                     << false;
    // A missing car does not count as a connection fault: with all three bits set the state is ok,
    // although the car text says that none was found.
    QTest::newRow("no car, connections fine") << hex("000007ffff11") << 0 << "No car detected!" << 7 << 0x11
                                              << "Connections ok" << true;
    // Two edge cases in one row. The record ends before byte 5, so the signal bits read as 0, and
    // a car id that the built-in list does not know is labelled "?" and still reported as
    // detected.
    QTest::newRow("unknown car, short record") << hex("7777070000") << 0x7777 << "?" << 7 << 0 << "Connections ok"
                                               << true;
}

void TestMessageHandlers::systemStatus()
{
    QFETCH(QByteArray, record);
    QFETCH(int, car);
    QFETCH(QString, carText);
    QFETCH(int, connections);
    QFETCH(int, signalBits);
    QFETCH(QString, state);
    QFETCH(bool, ok);
    QSignalSpy status(m_layer.get(), &zvoRemoteMessage::systemStatusChanged);
    deliver(ZVO_OBJ_SYSTEM_STATUS, SERIAL_CMD_RESPONSE, record);
    QCOMPARE(status.count(), 1);
    const auto s = qvariant_cast<zvoSystemStatus>(status[0][0]);
    QCOMPARE(int(s.carId), car);
    QCOMPARE(s.carDetected, car != 0);
    QCOMPARE(s.carText, carText);
    QCOMPARE(int(s.connections), connections);
    QCOMPARE(int(s.signalBits), signalBits);
    QCOMPARE(s.statusText, state);
    QCOMPARE(s.connectionsOk, ok);
    QCOMPARE(int(m_layer->carId()), car);
}

// The count of a car list is cut at the data that arrived; "no car" (0xFFFF)
// is not listed, the list always starts with the "choose a car" entry.
void TestMessageHandlers::supportedCarsCutAtData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<int>>("cars");
    // Four bytes of count, then ids of two bytes. Five cars are announced, but only 1005 and ffff
    // arrive; the second is the "no car" id and is left out. The entry 0xFFFE in front comes from
    // the layer and not from the message.
    QTest::newRow("count 5, two ids arrive") << hex("000000051005ffff") << QList<int>{0xFFFE, 0x1005};
    QTest::newRow("count 2, three ids arrive") << hex("00000002100510691006") << QList<int>{0xFFFE, 0x1005, 0x1069};
    // Three ids are announced and a single byte arrives. Half an id gives no entry, so just the
    // leading one remains.
    QTest::newRow("half an id") << hex("0000000310") << QList<int>{0xFFFE};
    QTest::newRow("no count") << hex("0000") << QList<int>{0xFFFE};
}

void TestMessageHandlers::supportedCarsCutAtData()
{
    QFETCH(QByteArray, data);
    QFETCH(QList<int>, cars);
    QSignalSpy spy(m_layer.get(), &zvoRemoteMessage::supportedCarsChanged);
    deliver(ZVO_OBJ_CARS, SERIAL_CMD_RESPONSE, data);
    QCOMPARE(spy.count(), 1);
    const auto list = qvariant_cast<QList<zvoListEntry>>(spy[0][0]);
    QCOMPARE(ids(list), cars);
    QVERIFY(!list[0].label.isEmpty() && list[0].label != QLatin1String("?"));
    if (list.size() > 1)
        QCOMPARE(list[1].label, QStringLiteral("Audi A6 4G"));
}

void TestMessageHandlers::esmTypes()
{
    QSignalSpy spy(m_layer.get(), &zvoRemoteMessage::esmTypesChanged);
    // After the four bytes of count comes the selected type, 02, and only then the ids 01, ff, 02
    // and 09. The selected one is therefore passed on as 2 without being taken for a list entry.
    deliver(ZVO_OBJ_ESM, SERIAL_CMD_RESPONSE, hex("0000000a0201ff0209"));   // count 10, four ids arrive
    QCOMPARE(spy.count(), 1);
    const auto types = qvariant_cast<QList<zvoListEntry>>(spy[0][0]);
    QCOMPARE(ids(types), (QList<int>{1, 2, 9}));   // 0xFF is no type
    QCOMPARE(types[0].label, QStringLiteral("ESM Single"));
    // Type 9 is not in the car list's table. It stays in the list with "?" as its label, so a type
    // the module offers is not lost because its name is unknown.
    QCOMPARE(types[2].label, QStringLiteral("?"));
    QCOMPARE(spy[0][1].toInt(), 2);   // the selected one
}

// The two driving options: the value is data byte 4.
void TestMessageHandlers::options_data()
{
    QTest::addColumn<int>("object");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("on");
    QTest::newRow("cruise lever on") << int(ZVO_OBJ_CC_LEVER) << hex("0000000101") << true;
    QTest::newRow("cruise lever off") << int(ZVO_OBJ_CC_LEVER) << hex("0000000100") << false;
    // Any value other than 0 counts as on, here 02. In the row below the data ends before byte 4,
    // and the missing value reads as off; the signal is sent in both cases.
    QTest::newRow("ignore drive select on") << int(ZVO_OBJ_IGNORE_DS) << hex("0000000102") << true;
    QTest::newRow("ignore drive select, value missing") << int(ZVO_OBJ_IGNORE_DS) << hex("00000001") << false;
}

void TestMessageHandlers::options()
{
    QFETCH(int, object);
    QFETCH(QByteArray, data);
    QFETCH(bool, on);
    QSignalSpy spy(m_layer.get(), &zvoRemoteMessage::optionChanged);
    deliver(uint16_t(object), SERIAL_CMD_RESPONSE, data);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][0].toInt(), object);
    QCOMPARE(spy[0][1].toBool(), on);
}

// The drive-select table: one mode per row, the modes of the detected car's
// selector; without modes for the car there is no table.
void TestMessageHandlers::driveSelectTable_data()
{
    QTest::addColumn<QByteArray>("status");   // the system status before the table
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QVector<int>>("values");
    // After the count come the modes, one byte for each row. The double 2 is kept: reading a table
    // shows what the module holds, and rows are made unique only by enforceUniqueSelectors().
    QTest::newRow("Audi, three rows") << hex("100507ffff1f") << hex("00000003020205") << true << QVector<int>{2, 2, 5};
    QTest::newRow("rows cut at data") << hex("100507ffff1f") << hex("0000000a0103") << true << QVector<int>{1, 3};
    // The value 0x4d is not among the modes of the car's selector. It is kept as it came, so
    // showing the table does not change what the module has.
    QTest::newRow("mode the list lacks kept") << hex("100507ffff1f") << hex("000000014d") << true << QVector<int>{0x4d};
    // For this car, and equally when no status has come at all, there are no modes to offer. The
    // layer then sends no signal and also keeps no row values. The status must therefore arrive
    // before the table.
    QTest::newRow("car without selector") << hex("106b07ffff1f") << hex("00000003020205") << false << QVector<int>{};
    QTest::newRow("no car") << QByteArray() << hex("00000003020205") << false << QVector<int>{};
}

void TestMessageHandlers::driveSelectTable()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, table);
    QFETCH(bool, shown);
    QFETCH(QVector<int>, values);
    if (!status.isEmpty())
        deliver(ZVO_OBJ_SYSTEM_STATUS, SERIAL_CMD_RESPONSE, status);
    QSignalSpy spy(m_layer.get(), &zvoRemoteMessage::driveSelectTableChanged);
    deliver(ZVO_OBJ_DRIVE_SELECT, SERIAL_CMD_RESPONSE, table);
    QCOMPARE(spy.count(), shown ? 1 : 0);
    QCOMPARE(m_layer->selectorValues(), values);
    if (!shown)
        return;
    QCOMPARE(qvariant_cast<QVector<int>>(spy[0][0]), values);
    const auto modes = qvariant_cast<QList<zvoListEntry>>(spy[0][1]);
    QCOMPARE(ids(modes), (QList<int>{0, 1, 2, 3, 4, 5}));   // "---" first
    QCOMPARE(modes[0].label, QStringLiteral("---"));
    QCOMPARE(modes[2].label, QStringLiteral("Auto"));
}

// A mode belongs to one row at most: a later row that repeats it becomes
// unassigned (the first mode of the list); unassigned rows never clash.
void TestMessageHandlers::uniqueSelectors_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QVector<int>>("after");
    QTest::addColumn<bool>("changed");
    // The rows are gone through from the top and the first owner of a mode keeps it: {2, 2, 5}
    // becomes {2, 0, 5}. Several rows may hold 0 at the same time, since it stands for unassigned.
    QTest::newRow("second row repeats the first") << hex("00000003020205") << QVector<int>{2, 0, 5} << true;
    QTest::newRow("two pairs") << hex("0000000403050305") << QVector<int>{3, 5, 0, 0} << true;
    QTest::newRow("unassigned rows") << hex("00000003000003") << QVector<int>{0, 0, 3} << false;
    QTest::newRow("all different") << hex("00000003010203") << QVector<int>{1, 2, 3} << false;
}

void TestMessageHandlers::uniqueSelectors()
{
    QFETCH(QByteArray, table);
    QFETCH(QVector<int>, after);
    QFETCH(bool, changed);
    deliver(ZVO_OBJ_SYSTEM_STATUS, SERIAL_CMD_RESPONSE, hex("100507ffff1f"));
    deliver(ZVO_OBJ_DRIVE_SELECT, SERIAL_CMD_RESPONSE, table);
    // Created after the two deliveries, so that it counts only what the call below emits. If no
    // row had to change, there must be no signal at all.
    QSignalSpy values(m_layer.get(), &zvoRemoteMessage::selectorValuesChanged);
    m_layer->enforceUniqueSelectors();
    QCOMPARE(m_layer->selectorValues(), after);
    QCOMPARE(values.count(), changed ? 1 : 0);
    if (changed)
        QCOMPARE(qvariant_cast<QVector<int>>(values[0][0]), after);
}

// A row changed by the user: the value is kept, the table made unique, and
// the store is offered (driveSelectEdited).
void TestMessageHandlers::userChangeOfSelector()
{
    deliver(ZVO_OBJ_SYSTEM_STATUS, SERIAL_CMD_RESPONSE, hex("100507ffff1f"));
    deliver(ZVO_OBJ_DRIVE_SELECT, SERIAL_CMD_RESPONSE, hex("00000003010203"));
    QSignalSpy edited(m_layer.get(), &zvoRemoteMessage::driveSelectEdited);
    QSignalSpy values(m_layer.get(), &zvoRemoteMessage::selectorValuesChanged);

    m_layer->setSelectorValue(2, 1);   // row 2 takes row 0's mode
    m_layer->DSProfileChanged(2);
    // The position decides and not who was changed last: row 2 is the one the user edited, but it
    // comes after row 0 and so loses the mode. The values signal tells the view about the 0 that
    // the user did not choose.
    QCOMPARE(m_layer->selectorValues(), (QVector<int>{1, 2, 0}));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(values.count(), 1);

    m_layer->setSelectorValue(1, 4);
    m_layer->DSProfileChanged(1);
    QCOMPARE(m_layer->selectorValues(), (QVector<int>{1, 4, 0}));
    QCOMPARE(edited.count(), 2);
    QCOMPARE(values.count(), 1);   // nothing to make unique

    // rows the table does not have are left alone
    m_layer->setSelectorValue(3, 5);
    m_layer->setSelectorValue(-1, 5);
    QCOMPARE(m_layer->selectorValues(), (QVector<int>{1, 4, 0}));
}

// What the module reported is said again after a change of the language,
// as long as the connection lasts; its end forgets it, and the pages going
// take the drive-select table with them.
void TestMessageHandlers::endOfConnectionForgetsTheModule()
{
    // Four reports are collected first: version, active profile, system status and drive-select
    // table. The spies are created after them and so start at 0, and the signals counted below
    // come from the repeat alone.
    deliver(ZVO_OBJ_SW_VERSION, SERIAL_CMD_RESPONSE, hex("043c100408"));
    deliver(ZVO_OBJ_ACTIVE_PROFILE, SERIAL_CMD_RESPONSE, hex("02"));
    deliver(ZVO_OBJ_SYSTEM_STATUS, SERIAL_CMD_RESPONSE, hex("100507ffff1f"));
    deliver(ZVO_OBJ_DRIVE_SELECT, SERIAL_CMD_RESPONSE, hex("00000003010203"));
    QCOMPARE(m_layer->selectorValues(), (QVector<int>{1, 2, 3}));

    QSignalSpy version(m_layer.get(), &zvoRemoteMessage::moduleVersionChanged);
    QSignalSpy active(m_layer.get(), &zvoRemoteMessage::activeProfileChanged);
    QSignalSpy status(m_layer.get(), &zvoRemoteMessage::systemStatusChanged);
    m_layer->retranslateModuleTexts();
    QCOMPARE(version.count(), 1);
    QCOMPARE(version[0][0].toString(), QStringLiteral("Module: 4.60 / 08-04-2016"));
    QCOMPARE(active.count(), 1);
    QCOMPARE(active[0][0].toString(), QStringLiteral("<b>2</b>"));
    QCOMPARE(status.count(), 1);
    QCOMPARE(m_layer->carId(), quint16(0x1005));

    // Two calls share the work: the end of the connection drops the remembered reports, and
    // removing the tabs clears the selector values. After both, a change of the language has
    // nothing to say again, so the counts stay at 1.
    m_layer->endConnection();
    m_layer->removeModuleTabs();
    QVERIFY(m_layer->selectorValues().isEmpty());
    m_layer->retranslateModuleTexts();
    QCOMPARE(version.count(), 1);
    QCOMPARE(active.count(), 1);
    QCOMPARE(status.count(), 1);
}

void TestMessageHandlers::unknownAndUnhandledObjectsReachNothing()
{
    const auto spies = spyOnAllSignals();
    // Guards the loop at the end of the test: if the collection of spies came back empty, the loop
    // would pass without having checked anything.
    QVERIFY(spies.size() > 10);
    deliver(0x300, SERIAL_CMD_RESPONSE, hex("01"));
    deliver(ZVO_OBJ_CONSOLE, SERIAL_CMD_RESPONSE, hex("0102"));
    deliver(ZVO_OBJ_SYSTEM_STATUS, SERIAL_CMD_WRITE, hex("000007ffff1f"));   // not a command the module sends
    deliver(ZVO_OBJ_TEST_SPEED, SERIAL_CMD_RESPONSE, hex("0102"));
    // The messages differ in why they are ignored: an id without a handler, objects whose response
    // has no receiver, a command the module does not use, and a confirmation that calls for no
    // box. None may cause a signal or a request.
    deliver(ZVO_OBJ_UPDATE_MODE, SERIAL_CMD_CONFIRM, hex("030000"));
    for (const auto &spy : spies)
        QVERIFY2(spy->isEmpty(), spy->signal().constData());
    QCOMPARE(queuedRequests(), QList<int>{});
}

void TestMessageHandlers::articleNumberStopsAtZero()
{
    QSignalSpy article(m_layer.get(), &zvoRemoteMessage::articleNumberChanged);
    // The length 10 is given explicitly because the constructor would otherwise stop at the zero
    // byte and the "junk" behind it would never be sent. The layer has to do the cutting itself.
    deliver(ZVO_OBJ_ARTICLE, SERIAL_CMD_RESPONSE, QByteArray("64358\0junk", 10));
    QCOMPARE(article.count(), 1);
    QCOMPARE(article[0][0].toString(), QStringLiteral("64358"));
    QCOMPARE(m_layer->articleNumber(), QStringLiteral("64358"));
    // Here no zero byte follows and the whole data is the number. The second signal also shows
    // that a later answer replaces the first.
    deliver(ZVO_OBJ_ARTICLE, SERIAL_CMD_RESPONSE, QByteArray("A-77"));
    QCOMPARE(article.count(), 2);
    QCOMPARE(article[1][0].toString(), QStringLiteral("A-77"));
}

void TestMessageHandlers::damagedDownloadedListIsNotTaken()
{
    const QJsonObject before = m_layer->dataset();
    QVERIFY(!before.isEmpty());
    // The warning for undecodable data is part of the expected behaviour. Qt Test fails the test
    // if an announced message does not appear, so this line checks that it is written as well as
    // keeping it out of the log.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("decompress-error"));
    QVERIFY(!m_layer->takeNewListOfCars(QByteArray("\x03\x04garbage-garbage-garbage", 25)));
    QCOMPARE(m_layer->dataset(), before);
    QVERIFY(!m_layer->takeNewListOfCars(QByteArray()));
    QCOMPARE(m_layer->dataset(), before);

    // A list that decodes but lacks what the panel needs is refused too: it
    // would blank the panel and, with its high version, block later lists.
    auto containerOf = [](const QJsonObject &list) {
        // The encoder returns Base64 text, while the layer takes the raw bytes, so the text is
        // decoded again here. The lists below then differ from a good one in their content alone
        // and not in their packing.
        listOfCarsDataset encoder;
        return QByteArray::fromBase64(encodeDatasetText(encoder, list).toLatin1());
    };
    // Entry 65534 is 0xFFFE, the "choose a car" entry that has to lead the car list. The three
    // refused lists lack, in turn, both tables, the ESM types, and this entry.
    const QJsonArray cars{QJsonObject{{"ID", 65534}, {"Label", "choose"}}, QJsonObject{{"ID", 7}, {"Label", "Testwagen"}}};
    const QJsonArray esm{QJsonObject{{"ID", 1}, {"Label", "ESM 1"}}};
    QVERIFY(!m_layer->takeNewListOfCars(containerOf(QJsonObject{{"DatasetVersion", 9999}})));
    QVERIFY(!m_layer->takeNewListOfCars(containerOf(QJsonObject{{"DatasetVersion", 9999}, {"CARS", cars}})));
    QVERIFY(!m_layer->takeNewListOfCars(
        containerOf(QJsonObject{{"DatasetVersion", 9999}, {"CARS", QJsonArray{cars.at(1)}}, {"ESM", esm}})));
    QCOMPARE(m_layer->dataset(), before);

    // The counterpart to the refusals: the same cars and ESM types, now complete, are accepted.
    // The label of car 7 is then found through the layer's own data, so the new list is really in
    // use.
    QJsonObject list{{"DatasetVersion", 175}, {"CARS", cars}, {"ESM", esm}};
    QVERIFY(m_layer->takeNewListOfCars(containerOf(list)));
    QCOMPARE(carLabel(m_layer->dataset(), 7), QStringLiteral("Testwagen"));
}

void TestMessageHandlers::severalMessagesInOneChunk()
{
    QSignalSpy profile(m_layer.get(), &zvoRemoteMessage::activeProfileChanged);
    QSignalSpy article(m_layer.get(), &zvoRemoteMessage::articleNumberChanged);
    // Calls frames() twice and joins the results, since deliver() carries one message at a time
    // and does not pass on what receive() returns. Both messages must be handled within the one
    // call.
    QByteArray wire = frames(ZVO_OBJ_ACTIVE_PROFILE, SERIAL_CMD_RESPONSE, hex("03"))
                      + frames(ZVO_OBJ_ARTICLE, SERIAL_CMD_RESPONSE, QByteArray("12345"));
    wire += hex("A0008000051290FFFF000101");   // an ACK last: the chunk's event is 1
    QCOMPARE(m_layer->receive(wire), int(SERIAL_EVENT_ACK));
    QCOMPARE(profile.count(), 1);
    QCOMPARE(profile[0][0].toString(), QStringLiteral("<b>3</b>"));
    QCOMPARE(article.count(), 1);
    QCOMPARE(article[0][0].toString(), QStringLiteral("12345"));
}

void TestMessageHandlers::textOutsideFramesReachesTerminal()
{
    QSignalSpy text(m_layer.get(), &zvoRemoteMessage::terminalText);
    QSignalSpy profile(m_layer.get(), &zvoRemoteMessage::activeProfileChanged);
    // Plain text stands directly in front of a frame in the same chunk. It must come out as one
    // signal including its line end, without bytes of the frame, and the frame must still be
    // recognised after it.
    QByteArray wire = QByteArray("boot ok\n") + frames(ZVO_OBJ_ACTIVE_PROFILE, SERIAL_CMD_RESPONSE, hex("02"));
    m_layer->receive(wire);
    QCOMPARE(text.count(), 1);
    QCOMPARE(text[0][0].toString(), QStringLiteral("boot ok\n"));
    QCOMPARE(profile.count(), 1);
}

// A message the link gave up: the status text names the object; a write
// (that changed nothing in the module) also asks for a box.
void TestMessageHandlers::linkFailure_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("write");
    QTest::newRow("read") << int(SERIAL_CMD_READ) << false;
    QTest::newRow("write") << int(SERIAL_CMD_WRITE) << true;
    QTest::newRow("store") << int(SERIAL_CMD_STORE) << true;
    QTest::newRow("defaults") << int(SERIAL_CMD_DEFAULTS) << true;
}

void TestMessageHandlers::linkFailure()
{
    QFETCH(int, command);
    QFETCH(bool, write);
    QSignalSpy failed(m_layer.get(), &zvoRemoteMessage::linkFailed);
    // Emits the session's signal by hand in place of a real failure, so no retries or waiting
    // times are needed. Object 0x103 must appear in the text in hexadecimal, the form in which it
    // is written here.
    emit m_layer->session()->messageFailed(0x103, command);
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed[0][0].toString().contains(QLatin1String("object 0x103")));
    QCOMPARE(failed[0][1].toBool(), write);
}

// The opening requests: article number with the link-reset flag, then the
// software version; nothing left of an earlier connection.
void TestMessageHandlers::startConnectionAsksArticleAndVersion()
{
    // Leaves a message in the queue that must not reach the new connection. Were it kept, the
    // count below would be 3 and the profile would be switched before the module had identified
    // itself.
    m_layer->selectProfile(2);   // queued during an earlier connection
    m_layer->startConnection();
    _zvo_serial_queue_t *tx = m_layer->transmitPair();
    QCOMPARE(serial_queue_count(tx, 0), uint16_t(2));
    // The 1 as second argument looks at the first frame without taking it out: queuedRequests()
    // still finds both messages afterwards. The calls with 0 elsewhere do remove the frame.
    const _zvo_serial_data_t *first = serial_queue_get(tx, 1, 0);
    QVERIFY(first->flags & SERIAL_FRAME_RESET);
    QCOMPARE(queuedRequests(), (QList<int>{request(ZVO_OBJ_ARTICLE), request(ZVO_OBJ_SW_VERSION)}));
}

// The file buttons of a page only ask the view for a file name; a button
// index outside the six pages asks nothing.
void TestMessageHandlers::profileFileButtonsAskForName_data()
{
    QTest::addColumn<bool>("exportFile");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("asked");
    QTest::newRow("export, first page") << true << 0 << true;
    QTest::newRow("import, last page") << false << 5 << true;
    // Six pages have the indices 0 to 5, so 6 is the first one past the end. With -1 and the two
    // valid ends, both borders of the range are covered.
    QTest::newRow("export, no such page") << true << 6 << false;
    QTest::newRow("import, negative") << false << -1 << false;
}

void TestMessageHandlers::profileFileButtonsAskForName()
{
    QFETCH(bool, exportFile);
    QFETCH(int, index);
    QFETCH(bool, asked);
    const auto spies = spyOnAllSignals();
    QSignalSpy dialog(m_layer.get(), &zvoRemoteMessage::fileDialogRequested);
    if (exportFile)
        m_layer->exportMapper()->mappedInt(index);
    else
        m_layer->importMapper()->mappedInt(index);
    QCOMPARE(dialog.count(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(dialog[0][0].toInt(), index);
        QCOMPARE(dialog[0][1].toBool(), exportFile);
    }
    // Adds up the calls of all the layer's signals, the dialog request included. A total of 1
    // means that the request was the only thing said, and 0 that a wrong index went entirely
    // unanswered.
    int emitted = 0;
    for (const auto &spy : spies)
        emitted += spy->count();
    QCOMPARE(emitted, asked ? 1 : 0);
    QCOMPARE(queuedRequests(), QList<int>{});
}

// Export writes the page's chain and its checksum, replacing what the file
// held, and says so in the status bar with the profile number the user sees.
void TestMessageHandlers::profileFileExport_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("points");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("status");
    QTest::newRow("profile 1, volume map") << 0 << true << hex(kVolumeFile) << "Profil 1 exportiert";
    // A page without points has an empty chain, so the file consists of the four checksum bytes
    // alone. It is a valid file: the import test reads the same bytes back as a profile of default
    // maps.
    QTest::newRow("profile 4, no point: the seed alone") << 3 << false << hex("30082013") << "Profil 4 exportiert";
}

void TestMessageHandlers::profileFileExport()
{
    QFETCH(int, index);
    QFETCH(bool, points);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, status);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("profile.zvp"));
    // The old file has 64 bytes and the new one 17 or 4. If the export wrote over the start
    // without cutting the rest, the comparison of the whole content below would show the leftover
    // x bytes.
    QVERIFY(writeFile(path, QByteArray(64, 'x')));   // an older, longer file
    m_layer->setProfileSource([index, points](int i, zvoProfile *p) {
        if (i != index)
            return false;
        *p = points ? volumePage() : zvoProfile();
        return true;
    });
    QSignalSpy statusSpy(m_layer.get(), &zvoRemoteMessage::statusMessage);
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    QVERIFY(m_layer->exportProfileFile(index, path));
    QCOMPARE(fileContent(path), bytes);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(statusSpy.count(), 1);
    QCOMPARE(statusSpy[0][0].toString(), status);
    QCOMPARE(statusSpy[0][1].toInt(), 2000);
    QCOMPARE(queuedRequests(), QList<int>{});
}

// An export that cannot be written gives a box with the file name and the
// reason, and leaves an existing file alone; without a page nothing happens.
void TestMessageHandlers::profileFileExportRefused_data()
{
    QTest::addColumn<QString>("name");      // in the temporary folder
    QTest::addColumn<bool>("page");
    QTest::addColumn<int>("points");        // rpm translation points of the page
    QTest::addColumn<bool>("box");
    // Three ways to fail: the target folder does not exist, the chain is too long, or the source
    // reports no page. Only the first two give a box, because in the last one there is nothing the
    // user could have exported.
    QTest::newRow("folder missing") << "missing/profile.zvp" << true << 2 << true;
    QTest::newRow("too many points for a file") << "profile.zvp" << true << 3000 << true;
    QTest::newRow("no page") << "profile.zvp" << false << 2 << false;
}

void TestMessageHandlers::profileFileExportRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, page);
    QFETCH(int, points);
    QFETCH(bool, box);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("profile.zvp"));
    QVERIFY(writeFile(existing, hex(kVolumeFile)));
    const QString path = dir.filePath(name);
    m_layer->setProfileSource([page, points](int, zvoProfile *p) {
        // Points of this map take 4 bytes each, after 7 bytes of record header. 3000 points make a
        // chain of 12007 bytes; 2 points make 15, so in the other rows the length plays no part.
        for (int x = 0; x < points; ++x)
            p->maps[zvoMapRpmTranslation].insert(x, x);
        return page;
    });
    QSignalSpy statusSpy(m_layer.get(), &zvoRemoteMessage::statusMessage);
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    QVERIFY(!m_layer->exportProfileFile(2, path));
    QCOMPARE(statusSpy.count(), 0);
    QCOMPARE(boxes.count(), box ? 1 : 0);
    if (box) {
        QCOMPARE(boxes[0][0].toInt(), kWarning);
        QCOMPARE(boxes[0][1].toString(), QStringLiteral("Profildaten exportieren"));
        const QString text = boxes[0][2].toString();
        const QString head = QStringLiteral("Fehler beim schreiben von %1:\n").arg(path);
        // The reason comes from the system and its wording varies, so only its place is checked:
        // it follows the head, ends with a full stop and is not empty, which the length test
        // ensures.
        QVERIFY2(text.startsWith(head) && text.endsWith(QLatin1Char('.')) && text.size() > head.size() + 1,
                 qPrintable(text));
    }
    // In the row with too many points the export goes to this very file, so the refusal must come
    // before the old content is touched. In the other rows, it shows that a failed export stays
    // away from its neighbours.
    QCOMPARE(fileContent(existing), hex(kVolumeFile));
    // Also rules out leftovers: a temporary or half-written file beside the old one would show up
    // in the listing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"profile.zvp"});
    QCOMPARE(queuedRequests(), QList<int>{});
}

// Import hands the file's profile to the page like a module's answer and
// sends nothing; a file that is not a valid profile file is refused with a
// box and reaches no page.
void TestMessageHandlers::profileFileImport_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<zvoProfile>("profile");
    const QByteArray good = hex(kVolumeFile);
    QByteArray changed = good;
    // Byte 8 is the low byte of the first point's x, so the file would read as 601 where 600 was
    // exported. The chain is still well formed; only the checksum gives the change away.
    changed[8] = char(changed[8] ^ 0x01);
    QByteArray checksum = good;
    checksum[16] = char(checksum[16] ^ 0x80);
    QTest::newRow("volume map") << good << true << withDefaultMaps(volumePage());
    QTest::newRow("no record: defaults, no option") << hex("30082013") << true << withDefaultMaps(zvoProfile());
    QTest::newRow("map byte changed") << changed << false << zvoProfile();
    QTest::newRow("checksum byte changed") << checksum << false << zvoProfile();
    QTest::newRow("byte appended") << good + hex("00") << false << zvoProfile();
    // Sixteen of the seventeen bytes: the last checksum byte is missing. The row after it is
    // shorter than a checksum, so there is not even a chain length to work out from it.
    QTest::newRow("cut short") << good.left(16) << false << zvoProfile();
    QTest::newRow("3 bytes") << hex("300820") << false << zvoProfile();
    QTest::newRow("empty") << QByteArray() << false << zvoProfile();
    // One byte more than the longest chain allowed, with a checksum that fits it. The length alone
    // has to be the reason for the refusal.
    QTest::newRow("longer than any profile") << zvoProfileFileBytes(QByteArray(kMaxProfileChain + 1, '\0')) << false
                                             << zvoProfile();
    // A right checksum over bytes that are no chain: refused, not read as empty maps.
    QTest::newRow("random bytes, checksum right")
        << zvoProfileFileBytes(hex("5be3a1f00c9e7d2241aa06f1c3b8e45d9071")) << false << zvoProfile();
    QTest::newRow("unknown record type, checksum right")
        << zvoProfileFileBytes(hex("0bff0100000003025832")) << false << zvoProfile();
    // The record claims 4294967295 bytes while only 3 follow. A check that adds this length to a
    // position in 32 bits would wrap round and accept it, so the length has to be held against
    // what is left.
    QTest::newRow("record length ffffffff, checksum right")
        << zvoProfileFileBytes(hex("01ff01ffffffff025832")) << false << zvoProfile();
}

void TestMessageHandlers::profileFileImport()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ok);
    QFETCH(zvoProfile, profile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("any name.zvp"));
    QVERIFY(writeFile(path, file));
    QSignalSpy received(m_layer.get(), &zvoRemoteMessage::profileReceived);
    QSignalSpy statusSpy(m_layer.get(), &zvoRemoteMessage::statusMessage);
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    // The page is named by its index here, 2, and comes back as profile number 3 in the signal,
    // just as if object 0x203 had answered. The same number stands in the status text.
    QCOMPARE(m_layer->importProfileFile(2, path), ok);
    QCOMPARE(queuedRequests(), QList<int>{});
    QCOMPARE(fileContent(path), file);
    if (!ok) {
        QCOMPARE(received.count(), 0);
        QCOMPARE(statusSpy.count(), 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes[0][0].toInt(), kWarning);
        QCOMPARE(boxes[0][1].toString(), QStringLiteral("Profildaten importieren"));
        QCOMPARE(boxes[0][2].toString(), QStringLiteral("Fehlerhafte oder inkompatible Datei!"));
        return;
    }
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(received.count(), 1);
    QCOMPARE(received[0][0].toInt(), 3);
    const zvoProfile got = received[0][1].value<zvoProfile>();
    // Option bits and maps are compared one by one, so a failure points to the part that differs.
    // The maps cover all types, including those the file has no record for and which the import
    // fills with defaults.
    QCOMPARE(int(got.optionBits), int(profile.optionBits));
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        QCOMPARE(got.maps[type], profile.maps[type]);
    QCOMPARE(statusSpy.count(), 1);
    // the page of profile 3 (index 2) names profile 3
    QCOMPARE(statusSpy[0][0].toString(), QStringLiteral("Profil 3 importiert"));
    QCOMPARE(statusSpy[0][1].toInt(), 2000);
}

// A file that cannot be opened: the box names it and the reason.
void TestMessageHandlers::profileFileUnreadable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gone.zvp"));
    QSignalSpy received(m_layer.get(), &zvoRemoteMessage::profileReceived);
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    // The file was never created, so opening it fails. The title is the same as for a damaged
    // file, but the text differs: it names the path and the system's reason.
    QVERIFY(!m_layer->importProfileFile(0, path));
    QCOMPARE(received.count(), 0);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes[0][0].toInt(), kWarning);
    QCOMPARE(boxes[0][1].toString(), QStringLiteral("Profildaten importieren"));
    const QString text = boxes[0][2].toString();
    const QString head = QStringLiteral("Fehler beim lesen von %1:\n").arg(path);
    QVERIFY2(text.startsWith(head) && text.endsWith(QLatin1Char('.')) && text.size() > head.size() + 1,
             qPrintable(text));
}

// A FIFO named like a profile file would hold the import (and the window)
// until some writer comes: it is refused at once as not a profile file.
void TestMessageHandlers::profileFileImportFromFifo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pipe.zvp"));
    zvoTest::Fifo fifo(path);
    // If the platform has FIFOs, making one must work, and failing to do so is an error of the
    // test. Only where there are none at all is the test skipped, so a broken setup cannot hide
    // behind the skip.
    QVERIFY(fifo.made() || !zvoTest::Fifo::available());
    if (!fifo.made())
        QSKIP("no FIFOs here");
    QSignalSpy received(m_layer.get(), &zvoRemoteMessage::profileReceived);
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    QVERIFY(!m_layer->importProfileFile(1, path));
    // Checked before the other results: had the import waited for a writer, what it returned later
    // would say little.
    QVERIFY2(!fifo.tripped(), "the import waited on the FIFO");
    QCOMPARE(received.count(), 0);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes[0][2].toString(), QStringLiteral("Fehlerhafte oder inkompatible Datei!"));
}

// The service configuration is read as the tool starts: a FIFO in its place
// is not waited on, the built-in values apply.
void TestMessageHandlers::serviceConfigurationFromFifo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("service.ini"));
    zvoTest::Fifo fifo(path);
    QVERIFY(fifo.made() || !zvoTest::Fifo::available());
    if (!fifo.made())
        QSKIP("no FIFOs here");
    // The environment variable names the file to read. The lambda is called on the spot and limits
    // the life of the ScopedEnv object to this single load(), so the checks below and later tests
    // run outside it.
    const zvoConfiguration read = [&] {
        const zvoTest::ScopedEnv config("ZVO_SERVICE_CONFIG", QFile::encodeName(path));
        return zvoConfiguration::load();
    }();
    QVERIFY2(!fifo.tripped(), "the configuration waited on the FIFO");
    QCOMPARE(read.serviceUrl, zvoConfiguration::defaults().serviceUrl);
    QCOMPARE(read.serviceUser, zvoConfiguration::defaults().serviceUser);
    // not in silence
    QVERIFY2(read.problem.contains(path) && read.problem.contains(QStringLiteral("built-in")), qPrintable(read.problem));
}

// A service settings file that is there but cannot be read falls back to
// the built-in service, and says so; one that reads has no problem.
void TestMessageHandlers::unreadableServiceConfigurationIsSaid_data()
{
    QTest::addColumn<QString>("kind");    // what stands at the file's place
    QTest::addColumn<QString>("reason");  // in the problem; empty: none
    QTest::newRow("readable") << "file" << "";
    // A file that was named explicitly and is missing counts as a problem too, because whoever
    // named it expects it to be used. The other rows each put something else that cannot be read
    // in its place.
    QTest::newRow("missing, named") << "missing" << "it does not exist";
    QTest::newRow("a folder") << "folder" << "not a regular file";
    QTest::newRow("too large") << "large" << "not a regular file of at most 1 MiB";
    QTest::newRow("no permission") << "locked" << "no permission";
}

void TestMessageHandlers::unreadableServiceConfigurationIsSaid()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("service.ini"));
    const QByteArray text = "[Service]\nUrl=https://127.0.0.1:1/api/firmware/\n";
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind != QLatin1String("missing")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Valid settings followed by 2 MiB of semicolons, which is twice the limit. In an INI
        // file, a line that starts with a semicolon is a comment, so the size is what is wrong
        // with the file and not its content.
        f.write(kind == QLatin1String("large") ? text + QByteArray(2 * 1024 * 1024, ';') : text);
        f.close();
        if (kind == QLatin1String("locked")) {
            QVERIFY(f.setPermissions(QFileDevice::WriteOwner));
            // Taking away the read permission has no effect for a user such as root. The file
            // would then load normally and the expected reason never appear, so the test stops
            // here in that case.
            if (QFileInfo(path).isReadable())
                QSKIP("files are readable without permission here (root)");
        }
    }
    const zvoConfiguration read = [&] {
        const zvoTest::ScopedEnv config("ZVO_SERVICE_CONFIG", QFile::encodeName(path));
        return zvoConfiguration::load();
    }();
    // An empty reason marks the good row: the address comes from the file and there is nothing to
    // report. It also proves that the variable is obeyed, without which the fallback rows would
    // show little.
    if (reason.isEmpty()) {
        QVERIFY2(read.problem.isEmpty(), qPrintable(read.problem));
        QCOMPARE(read.serviceUrl, QStringLiteral("https://127.0.0.1:1/api/firmware/"));
        return;
    }
    QVERIFY2(read.problem.contains(QDir::toNativeSeparators(path)) && read.problem.contains(reason),
             qPrintable(read.problem));
    QCOMPARE(read.serviceUrl, zvoConfiguration::defaults().serviceUrl);   // the fallback stays
}

// Before a read replaces a page, and before a file is chosen to import into
// it, the guard is asked with the page's index; false does nothing at all.
void TestMessageHandlers::replaceGuard_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("read allowed") << false << true;
    QTest::newRow("read refused") << false << false;
    QTest::newRow("import allowed") << true << true;
    QTest::newRow("import refused") << true << false;
}

void TestMessageHandlers::replaceGuard()
{
    QFETCH(bool, import);
    QFETCH(bool, allowed);
    QList<int> asked;
    // Records each question and gives the row's answer. The list shows both that the guard was
    // asked exactly once and that it was asked with the page index 4, not with the profile number
    // 5.
    m_layer->setReplaceGuard([&](int index) {
        asked << index;
        return allowed;
    });
    QSignalSpy dialog(m_layer.get(), &zvoRemoteMessage::fileDialogRequested);
    if (import)
        m_layer->importMapper()->mappedInt(4);
    else
        m_layer->downloadMapper()->mappedInt(4);
    QCOMPARE(asked, QList<int>{ 4 });
    QCOMPARE(dialog.count(), import && allowed ? 1 : 0);
    // Only the allowed read sends a message, to 0x205 for index 4. An allowed import sends
    // nothing; it goes as far as the question for the file name, and a refusal stops both before
    // anything is visible.
    QCOMPARE(queuedRequests(), !import && allowed ? QList<int>{ request(0x205, SERIAL_CMD_READ) } : QList<int>{});
    // Other actions of the page do not ask.
    m_layer->exportMapper()->mappedInt(4);
    m_layer->factoryDefaultsButton_pressed(4);
    QCOMPARE(asked.size(), 1);
    m_layer->setReplaceGuard(nullptr);
}

// What the editor follows: a store reports the profile sent, the module's
// confirmation its result before the box shows it, an export the profile
// written, and a page filled from a file says so while it is filled.
void TestMessageHandlers::profileTransfersReported()
{
    zvoProfile page;
    page.optionBits = zvoOptionProfileActive;
    page.maps[zvoMapVolume] = { { 600, 50 }, { 7200, 100 } };
    // Hands out the same page for each index. The editor compares what was sent with what it
    // holds, so the signals must carry the whole profile, options and maps, and not only the
    // number.
    m_layer->setProfileSource([&](int, zvoProfile *p) {
        *p = page;
        return true;
    });
    QSignalSpy sent(m_layer.get(), &zvoRemoteMessage::profileSent);
    m_layer->uploadButton_pressed(2);
    m_layer->testButton_pressed(2);
    QCOMPARE(sent.count(), 2);
    // These reports carry the page index, here 2, while the confirmation further down names the
    // same page by its profile number, 3. Whoever connects to both has to convert between them.
    QCOMPARE(sent[0][0].toInt(), 2);
    QCOMPARE(sent[0][1].toInt(), int(SERIAL_CMD_STORE));
    QVERIFY(sent[0][2].value<zvoProfile>() == page);
    QCOMPARE(sent[1][1].toInt(), int(SERIAL_CMD_WRITE));
    // The two chains sent above are not looked at. The queue is cleared so that the confirmation
    // part starts without them.
    m_layer->resetQueue(0);

    QStringList order;
    // Both signals write into one list, which is how their order can be seen; two separate spies
    // would give only the counts. The confirmation must come first, so that the editor already
    // knows the result when the box is shown. Code 5 means stored permanently.
    connect(m_layer.get(), &zvoRemoteMessage::profileWriteConfirmed, this,
            [&](int number, int code) { order << QStringLiteral("confirmed %1 %2").arg(number).arg(code); });
    connect(m_layer.get(), &zvoRemoteMessage::boxRequested, this, [&] { order << QStringLiteral("box"); });
    deliver(0x203, SERIAL_CMD_CONFIRM, hex("050000"));
    QCOMPARE(order, (QStringList{ "confirmed 3 5", "box" }));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("p.zvp"));
    QSignalSpy exported(m_layer.get(), &zvoRemoteMessage::profileExported);
    QVERIFY(m_layer->exportProfileFile(1, path));
    QCOMPARE(exported.count(), 1);
    QCOMPARE(exported[0][0].toInt(), 1);
    QVERIFY(exported[0][1].value<zvoProfile>() == page);

    QList<int> origins;
    // The origin is read inside the slot because it describes the profile being handed over at
    // that moment. After the import has filled its page, the next answer from the module must be
    // marked FromModule again.
    connect(m_layer.get(), &zvoRemoteMessage::profileReceived, this,
            [&] { origins << int(m_layer->profileOrigin()); });
    QVERIFY(m_layer->importProfileFile(0, path));
    deliver(0x201, SERIAL_CMD_RESPONSE, hex("01FF0100000006025832" "1C2064"));
    QCOMPARE(origins, (QList<int>{ zvoRemoteMessage::FromFile, zvoRemoteMessage::FromModule }));
    QCOMPARE(m_layer->profileOrigin(), zvoRemoteMessage::FromModule);
}

// The English catalogue has the file texts under the layer's sources.
void TestMessageHandlers::profileFileTextsInEnglish()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/myBin/languages/zvoTonwerk_en.qm")));
    // Takes the translator out again even when a failed check leaves the function early; otherwise
    // later tests would find English texts where they expect German ones. It is declared after the
    // translator and so destroyed before it, while the pointer is still valid.
    struct Installed {
        QTranslator *t;
        ~Installed() { QCoreApplication::removeTranslator(t); }
    } installed{ &english };
    QVERIFY(QCoreApplication::installTranslator(&english));

    QCOMPARE(zvoRemoteMessage::profileFileTitle(true), QStringLiteral("Export profile data"));
    QCOMPARE(zvoRemoteMessage::profileFileTitle(false), QStringLiteral("Import profile data"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.zvp"));
    const QString bad = dir.filePath(QStringLiteral("bad.zvp"));
    QVERIFY(writeFile(good, hex(kVolumeFile)));
    // Three bytes are fewer than a checksum, so this file is refused as invalid. Together with the
    // missing file and the missing folder, that covers the three failure texts, which arrive as
    // boxes 0, 1 and 2 in the order of the calls below.
    QVERIFY(writeFile(bad, hex("300820")));
    m_layer->setProfileSource([](int, zvoProfile *p) {
        *p = volumePage();
        return true;
    });
    QSignalSpy statusSpy(m_layer.get(), &zvoRemoteMessage::statusMessage);
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    // The layer was built in init(), before the translator was installed. That its messages come
    // out in English shows that they are translated when they are sent and not when the layer is
    // made.
    QVERIFY(m_layer->importProfileFile(4, good));
    QVERIFY(m_layer->exportProfileFile(1, dir.filePath(QStringLiteral("out.zvp"))));
    QVERIFY(!m_layer->importProfileFile(4, bad));
    QVERIFY(!m_layer->importProfileFile(4, dir.filePath(QStringLiteral("gone.zvp"))));
    const QString unwritable = dir.filePath(QStringLiteral("missing/out.zvp"));
    QVERIFY(!m_layer->exportProfileFile(1, unwritable));
    QCOMPARE(statusSpy.count(), 2);
    // the profile numbers of the pages (index 4 and 1)
    QCOMPARE(statusSpy[0][0].toString(), QStringLiteral("Profile 5 has been imported"));
    QCOMPARE(statusSpy[1][0].toString(), QStringLiteral("Profile 2 has been exported"));
    QCOMPARE(boxes.count(), 3);
    QCOMPARE(boxes[0][1].toString(), QStringLiteral("Import profile data"));
    QCOMPARE(boxes[0][2].toString(), QStringLiteral("Incompatible or invalid file!"));
    QVERIFY2(boxes[1][2].toString().startsWith(QStringLiteral("Error reading %1: ").arg(dir.filePath("gone.zvp"))),
             qPrintable(boxes[1][2].toString()));
    QCOMPARE(boxes[2][1].toString(), QStringLiteral("Export profile data"));
    QVERIFY2(boxes[2][2].toString().startsWith(QStringLiteral("Write error %1: ").arg(unwritable)),
             qPrintable(boxes[2][2].toString()));
    // The German text puts the reason on a line of its own after a line break; the English one has
    // it behind a blank on the same line.
    QVERIFY(!boxes[2][2].toString().contains(QLatin1Char('\n')));
}

// The moc output has to be included at the end of this file because the class with Q_OBJECT is
// defined here and not in a header; without it, the meta-object that Qt Test uses to find the
// slots would be missing at link time.
ZVO_ISOLATED_TEST_MAIN(TestMessageHandlers, )
#include "tst_messagehandlers.moc"

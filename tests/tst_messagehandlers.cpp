// The message layer's handlers, fed with small hand-made module messages,
// including the cases a real module would not produce.
#include "boxcatcher.h"
#include "listofcarsdataset.h"
#include "ui_mainwindow.h"
#include "zvoremotemessage.h"

#include <QComboBox>
#include <QMainWindow>
#include <QTableWidget>
#include <QtTest>

#include <memory>

class TestMessageHandlers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void transferResults_data();
    void transferResults();
    void factoryDefaultsReconnect_data();
    void factoryDefaultsReconnect();
    void objectListQueuesReads_data();
    void objectListQueuesReads();
    void moduleVersionCheck_data();
    void moduleVersionCheck();
    void requiredAppVersionCheck_data();
    void requiredAppVersionCheck();
    void activeProfile_data();
    void activeProfile();
    void systemStatus_data();
    void systemStatus();
    void supportedCarsCountCutAtData();
    void esmTypes();
    void driveSelectTableAndUniqueness();
    void unknownAndUnhandledObjectsReachNothing();
    void articleNumberStopsAtZero();
    void damagedDownloadedListIsNotTaken();
    void severalMessagesInOneChunk();

private:
    // Frames a module message and feeds it through the receive entry.
    void deliver(uint16_t object, uint8_t command, const QByteArray &data);
    // Object ids of the data-queue messages queued since the last call.
    QList<int> queuedRequests();

    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<Ui_MainWindow> m_ui;
    std::unique_ptr<zvoRemoteMessage> m_layer;
};

static QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

void TestMessageHandlers::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestMessageHandlers::init()
{
    serial_link_reset_state();
    m_window.reset(new QMainWindow);
    m_ui.reset(new Ui_MainWindow);
    m_ui->setupUi(m_window.get());
    // as after the start-up scan
    m_ui->Update_Button->setEnabled(false);
    m_ui->FactoryDefault_Button->setEnabled(false);
    m_layer.reset(new zvoRemoteMessage(m_window.get(), m_ui.get(), QString()));
}

void TestMessageHandlers::cleanup()
{
    m_layer.reset();
    m_ui.reset();
    m_window.reset();
}

void TestMessageHandlers::deliver(uint16_t object, uint8_t command, const QByteArray &data)
{
    _zvo_serial_data_t store[64];
    _zvo_serial_queue_t q;
    serial_queue_setup(&q, store, 64, nullptr, 0);
    QVERIFY(serial_send(&q, 0, object, command, uint16_t(data.size()),
                        reinterpret_cast<const uint8_t *>(data.constData()), 0));
    QByteArray wire;
    while (const _zvo_serial_data_t *f = serial_queue_get(&q, 0, 0))
        wire.append(reinterpret_cast<const char *>(f), serial_frame_wire_size(f));
    m_layer->receive(wire);
    m_layer->resetQueue(1);   // the ACKs
}

QList<int> TestMessageHandlers::queuedRequests()
{
    QList<int> ids;
    while (_zvo_serial_data_t *f = serial_queue_get(m_layer->transmitPair(), 0, 0)) {
        if (f->sequence == 0)
            ids << (serial_message_object(f->payload) | (serial_message_command(f->payload) << 16));
    }
    return ids;
}

void TestMessageHandlers::transferResults_data()
{
    QTest::addColumn<int>("object");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const int info = QMessageBox::Information, critical = QMessageBox::Critical;
    QTest::newRow("car 3") << 0x103 << hex("030000") << info << "Datatransfer to ECU" << "All settings were stored temporarily.";
    QTest::newRow("car 5") << 0x103 << hex("050000") << info << "Datatransfer to ECU" << "All settings were stored permanently.";
    QTest::newRow("car 4") << 0x103 << hex("040100") << critical << "Datatransfer to ECU" << "Error on transfer! Errorcode:4 1 0";
    QTest::newRow("car 6") << 0x103 << hex("06ff02") << critical << "Datatransfer to ECU" << "Error on transfer! Errorcode:6 255 2";
    QTest::newRow("car 7") << 0x103 << hex("070000") << -1 << "" << "";
    QTest::newRow("drive select 3") << 0x106 << hex("030000") << info << "Datatransfer to ECU" << "All settings were stored temporarily.";
    QTest::newRow("cruise lever 3") << 0x107 << hex("030000") << info << "Datatransfer to ECU" << "Profilesettings stored temporarily in ECU.";
    QTest::newRow("ignore ds 5") << 0x109 << hex("050000") << info << "Datatransfer to ECU" << "All settings were stored permanently.";
    QTest::newRow("esm 3") << 0x108 << hex("030000") << info << "Datatransfer to ECU" << "All settings were stored temporarily.";
    QTest::newRow("defaults 3") << 0x105 << hex("030000") << info << "Factory Defaults" << "Factory defaults loaded.";
    QTest::newRow("short confirmation") << 0x103 << hex("04") << critical << "Datatransfer to ECU" << "Error on transfer! Errorcode:4 0 0";
}

void TestMessageHandlers::transferResults()
{
    QFETCH(int, object);
    QFETCH(QByteArray, result);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(QString, text);
    BoxCatcher catcher;
    deliver(uint16_t(object), SERIAL_CMD_CONFIRM, result);
    if (icon < 0) {
        QCOMPARE(catcher.boxes.size(), 0);
        return;
    }
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(int(catcher.boxes[0].icon), icon);
    QCOMPARE(catcher.boxes[0].title, title);
    QCOMPARE(catcher.boxes[0].text, text);
}

void TestMessageHandlers::factoryDefaultsReconnect_data()
{
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("applied: module restarts") << hex("030000") << true;
    QTest::newRow("stored") << hex("050000") << false;
    QTest::newRow("failed") << hex("040200") << false;
}

void TestMessageHandlers::factoryDefaultsReconnect()
{
    QFETCH(QByteArray, result);
    QFETCH(bool, reconnect);
    BoxCatcher catcher;
    deliver(0x105, SERIAL_CMD_CONFIRM, result);
    QCOMPARE(m_layer->closeAfterSend(), reconnect);
    QCOMPARE(m_layer->reconnectAfterClose(), reconnect);
    // a read response for 0x105 shows nothing
    deliver(0x105, SERIAL_CMD_RESPONSE, hex("03"));
    QCOMPARE(catcher.boxes.size(), 1);
}

void TestMessageHandlers::objectListQueuesReads_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QList<int>>("reads");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("defaults");
    QTest::newRow("4, 0x105, 0x201") << hex("000401050201") << QList<int>{0x201} << true << true;
    QTest::newRow("test speed and defaults ask nothing") << hex("01000105") << QList<int>{} << false << true;
    QTest::newRow("module order kept") << hex("0104010102060103") << QList<int>{0x104, 0x101, 0x206, 0x103} << false << false;
    QTest::newRow("odd last byte ignored") << hex("010201") << QList<int>{0x102} << false << false;
    QTest::newRow("unknown ids") << hex("0300020700060001") << QList<int>{} << false << false;
}

void TestMessageHandlers::objectListQueuesReads()
{
    QFETCH(QByteArray, list);
    QFETCH(QList<int>, reads);
    QFETCH(bool, update);
    QFETCH(bool, defaults);
    deliver(3, SERIAL_CMD_RESPONSE, list);
    QCOMPARE(queuedRequests(), reads);   // command 0 in the high half
    QCOMPARE(m_ui->Update_Button->isEnabled(), update);
    QCOMPARE(m_ui->FactoryDefault_Button->isEnabled(), defaults);
}

void TestMessageHandlers::moduleVersionCheck_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("4.60 of 2016-04-08") << hex("043c100408") << "Module: 4.60 / 08-04-2016" << true;
    QTest::newRow("4.51 refused") << hex("0433100408") << "Module: 4.51 / 08-04-2016" << false;
    QTest::newRow("4.52 accepted") << hex("0434100408") << "Module: 4.52 / 08-04-2016" << true;
    QTest::newRow("5.0 accepted") << hex("0500110c1f") << "Module: 5.0 / 31-12-2017" << true;
    QTest::newRow("short record, missing bytes are 0") << hex("05") << "Module: 5.0 / 00-00-2000" << true;
}

void TestMessageHandlers::moduleVersionCheck()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, label);
    QFETCH(bool, accepted);
    BoxCatcher catcher;
    deliver(2, SERIAL_CMD_RESPONSE, record);
    QCOMPARE(m_ui->label_sw_info->text(), label);
    if (accepted) {
        QCOMPARE(queuedRequests(), QList<int>{5});
        QCOMPARE(catcher.boxes.size(), 0);
        QVERIFY(!m_layer->closeAfterSend());
        return;
    }
    QCOMPARE(queuedRequests(), QList<int>{});
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY(catcher.boxes[0].informativeText.contains("Current Software: <b>4.51</b>"));
    QVERIFY(catcher.boxes[0].informativeText.contains("Required Software: <b>4.52</b>"));
    QVERIFY(catcher.boxes[0].buttons.contains("Activate &Updatemode"));
    QVERIFY(m_layer->closeAfterSend());
}

void TestMessageHandlers::requiredAppVersionCheck_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("released 2016-04-08") << hex("010500100408") << true;
    QTest::newRow("released 2016-04-09") << hex("010600100409") << false;
    QTest::newRow("older application required") << hex("0100000f0101") << true;
}

void TestMessageHandlers::requiredAppVersionCheck()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, accepted);
    BoxCatcher catcher;
    deliver(5, SERIAL_CMD_RESPONSE, record);
    QCOMPARE(queuedRequests(), accepted ? QList<int>{3} : QList<int>{});
    QCOMPARE(m_layer->closeAfterSend(), !accepted);
    QCOMPARE(catcher.boxes.size(), accepted ? 0 : 1);
    if (!accepted) {
        QCOMPARE(catcher.boxes[0].title, QString("zvoTonwerk Software"));
        QCOMPARE(int(catcher.boxes[0].icon), int(QMessageBox::Warning));
        QVERIFY(catcher.boxes[0].text.contains("Current Software: <b>1.5.0</b><br/>Required Software: <b>1.6.0</b>"));
    }
}

void TestMessageHandlers::activeProfile_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("label");
    QTest::newRow("passive") << hex("00") << "<b><font color=red>0</font> - Modul passiv!</b>";
    QTest::newRow("profile 3") << hex("03") << "<b>3</b>";
}

void TestMessageHandlers::activeProfile()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, label);
    deliver(0x102, SERIAL_CMD_RESPONSE, data);
    QCOMPARE(m_ui->label_activeProfile->text(), label);
}

void TestMessageHandlers::systemStatus_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("car");
    QTest::addColumn<QString>("carStyle");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("stateStyle");
    QTest::addColumn<QVector<bool>>("boxes");   // CAN1 CAN2 ESM RPM throttle speed driveselect CC
    QTest::newRow("all fine") << hex("100507ffff1f") << "Audi A6 4G" << "color:lightgrey" << "Connections ok"
                              << "color:lightgrey" << QVector<bool>{1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("no ESM") << hex("100506ffff02") << "Audi A6 4G" << "color:lightgrey"
                            << "Please check connection to ESM<br>" << "color:red" << QVector<bool>{1, 1, 0, 1, 0, 0, 0, 0};
    QTest::newRow("no car, nothing") << hex("000000ffff00") << "No car detected!" << "color:red"
                                     << "Please check connection to CAN 1<br>Please check connection to CAN 2<br>Please check connection to ESM<br>"
                                     << "color:red" << QVector<bool>{0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("no car, connections fine") << hex("000007ffff11") << "No car detected!" << "color:red" << "Connections ok"
                                              << "color:lightgrey" << QVector<bool>{1, 1, 1, 0, 1, 1, 0, 0};
    QTest::newRow("unknown car") << hex("7777070000") << "?" << "color:lightgrey" << "Connections ok"
                                 << "color:lightgrey" << QVector<bool>{1, 1, 1, 0, 0, 0, 0, 0};
}

void TestMessageHandlers::systemStatus()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, car);
    QFETCH(QString, carStyle);
    QFETCH(QString, state);
    QFETCH(QString, stateStyle);
    QFETCH(QVector<bool>, boxes);
    deliver(0x104, SERIAL_CMD_RESPONSE, record);
    QCOMPARE(m_ui->label_activeCarType->text(), car);
    QCOMPARE(m_ui->label_activeCarType->styleSheet(), carStyle);
    QCOMPARE(m_ui->label_sysstate->text(), state);
    QCOMPARE(m_ui->label_sysstate->styleSheet(), stateStyle);
    const QCheckBox *all[] = { m_ui->cb_CAN1Data, m_ui->cb_CAN2Data, m_ui->cb_EcuConnected, m_ui->cb_RPMDetected,
                               m_ui->cb_ThrottleDetected, m_ui->cb_SpeedSignalDetected, m_ui->cb_DriveSelectDetected,
                               m_ui->cb_CCDetected };
    for (int i = 0; i < 8; ++i)
        QCOMPARE(all[i]->isChecked(), boxes[i]);
}

void TestMessageHandlers::supportedCarsCountCutAtData()
{
    // count 5, but only two ids (one of them 0xFFFF) arrive
    deliver(0x103, SERIAL_CMD_RESPONSE, hex("000000051005ffff"));
    QComboBox *cars = m_ui->comboBox_manual_supportedCars;
    QCOMPARE(cars->count(), 2);
    QCOMPARE(cars->itemData(0).toInt(), 0xFFFE);
    QCOMPARE(cars->itemData(1).toInt(), 0x1005);
    QCOMPARE(cars->itemText(1), QString("Audi A6 4G"));
    QVERIFY(!cars->itemText(0).isEmpty() && cars->itemText(0) != "?");
    // the status enables the filled list
    QVERIFY(!cars->isEnabled());
    deliver(0x104, SERIAL_CMD_RESPONSE, hex("100507ffff1f"));
    QVERIFY(cars->isEnabled());
    // a count without data
    deliver(0x103, SERIAL_CMD_RESPONSE, hex("0000"));
    QCOMPARE(cars->count(), 1);
}

void TestMessageHandlers::esmTypes()
{
    deliver(0x108, SERIAL_CMD_RESPONSE, hex("0000000a0201ff0209"));   // count 10, four ids arrive
    QComboBox *esm = m_ui->comboBox_ESM;
    QCOMPARE(esm->count(), 3);
    QCOMPARE(esm->itemData(0).toInt(), 1);
    QCOMPARE(esm->itemData(1).toInt(), 2);
    QCOMPARE(esm->itemText(2), QString("?"));
    QCOMPARE(esm->currentData().toInt(), 2);
    QVERIFY(esm->isEnabled());
}

void TestMessageHandlers::driveSelectTableAndUniqueness()
{
    deliver(0x104, SERIAL_CMD_RESPONSE, hex("100507ffff1f"));   // car 4101, selector DS_AUDI
    deliver(0x106, SERIAL_CMD_RESPONSE, hex("00000003020205"));
    QTableWidget *table = m_ui->profile_select;
    QVERIFY(table->isVisibleTo(m_window.get()));
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->verticalHeaderItem(0)->text(), QString("Passive"));
    QCOMPARE(table->verticalHeaderItem(2)->text(), QString("Map 2"));
    auto *s1 = table->findChild<QComboBox *>("Selektor_1");
    auto *s2 = table->findChild<QComboBox *>("Selektor_2");
    auto *s3 = table->findChild<QComboBox *>("Selektor_3");
    QVERIFY(s1 && s2 && s3);
    QCOMPARE(s1->count(), 6);   // "---" (0) and five modes
    QCOMPARE(s1->currentData().toInt(), 2);
    QCOMPARE(s2->currentData().toInt(), 2);
    QCOMPARE(s3->currentData().toInt(), 5);
    m_layer->enforceUniqueSelectors();
    QCOMPARE(s1->currentData().toInt(), 2);
    QCOMPARE(s2->currentIndex(), 0);
    QCOMPARE(s3->currentData().toInt(), 5);
    // a user change runs the same rule and offers the store button
    m_ui->DSStore_Button->setEnabled(false);
    s3->setCurrentIndex(s1->currentIndex());
    QCOMPARE(s3->currentIndex(), 0);
    QVERIFY(m_ui->DSStore_Button->isEnabled());
    // a second answer replaces the boxes
    deliver(0x106, SERIAL_CMD_RESPONSE, hex("000000020103"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(table->findChildren<QComboBox *>().size(), 2);
}

void TestMessageHandlers::unknownAndUnhandledObjectsReachNothing()
{
    BoxCatcher catcher;
    deliver(0x300, SERIAL_CMD_RESPONSE, hex("01"));
    deliver(6, SERIAL_CMD_RESPONSE, hex("0102"));
    deliver(0x104, SERIAL_CMD_WRITE, hex("000007ffff1f"));   // not a command the module sends
    QCOMPARE(m_ui->label_sysstate->text(), QString());
    QCOMPARE(catcher.boxes.size(), 0);
    QCOMPARE(queuedRequests(), QList<int>{});
}

void TestMessageHandlers::articleNumberStopsAtZero()
{
    deliver(1, SERIAL_CMD_RESPONSE, QByteArray("64358\0junk", 10));
    QCOMPARE(m_ui->label_article_id->text(), QString("64358"));
    QCOMPARE(m_layer->articleNumber(), QString("64358"));
    deliver(1, SERIAL_CMD_RESPONSE, QByteArray("A-77"));
    QCOMPARE(m_ui->label_article_id->text(), QString("A-77"));
}

void TestMessageHandlers::damagedDownloadedListIsNotTaken()
{
    const QJsonObject before = m_layer->dataset();
    QVERIFY(!before.isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("decompress-error"));
    QVERIFY(!m_layer->takeNewListOfCars(QByteArray("\x03\x04garbage-garbage-garbage", 25)));
    QCOMPARE(m_layer->dataset(), before);
    QVERIFY(!m_layer->takeNewListOfCars(QByteArray()));
    QCOMPARE(m_layer->dataset(), before);

    QJsonObject list{{"DatasetVersion", 175}, {"CARS", QJsonArray{QJsonObject{{"ID", 7}, {"Label", "Testwagen"}}}}};
    listOfCarsDataset encoder;
    const QByteArray container = QByteArray::fromBase64(encodeDatasetText(encoder, list).toLatin1());
    QVERIFY(m_layer->takeNewListOfCars(container));
    QCOMPARE(carLabel(m_layer->dataset(), 7), QString("Testwagen"));
}

void TestMessageHandlers::severalMessagesInOneChunk()
{
    _zvo_serial_data_t store[64];
    _zvo_serial_queue_t q;
    serial_queue_setup(&q, store, 64, nullptr, 0);
    const QByteArray a = hex("03"), b = QByteArray("12345");
    serial_send(&q, 0, 0x102, SERIAL_CMD_RESPONSE, 1, reinterpret_cast<const uint8_t *>(a.constData()), 0);
    serial_send(&q, 0, 1, SERIAL_CMD_RESPONSE, 5, reinterpret_cast<const uint8_t *>(b.constData()), 0);
    QByteArray wire;
    while (const _zvo_serial_data_t *f = serial_queue_get(&q, 0, 0))
        wire.append(reinterpret_cast<const char *>(f), serial_frame_wire_size(f));
    wire += hex("A0008000051290FFFF000101");   // an ACK last: the chunk's event is 1
    QCOMPARE(m_layer->receive(wire), int(SERIAL_EVENT_ACK));
    QCOMPARE(m_ui->label_activeProfile->text(), QString("<b>3</b>"));
    QCOMPARE(m_ui->label_article_id->text(), QString("12345"));
}

QTEST_MAIN(TestMessageHandlers)
#include "tst_messagehandlers.moc"

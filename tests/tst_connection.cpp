// The main window against the module emulator over a real pseudo-terminal:
// discovery, the start-up exchange, the compatibility checks, the control
// panel's commands, a module that goes away and update drives. The process
// lists simulated devices (ZVO_SIMULATED_DEVICES, set in main), where the
// emulator announces its port.
#include "boxcatcher.h"
#include "simprocess.h"
#include "tst_mainwindow_fixture.h"
#include "zvoobjectcodec.h"
#include "zvodevices.h"
#include "zvodevicewatch.h"
#include "zvoportaccess.h"
#include "zvoremotemessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QTableWidget>

#include <sys/stat.h>

class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scanFindsNothing();
    void connectFillsControlPanel();
    void refusedModule_data();
    void refusedModule();
    void carSelectionReconnects();
    void placeholderCarIsNeverStored();
    void refusedCarStoreOpensOnce();
    void moduleFactoryDefaultsReconnect();
    void driveSelectTableStoredWithoutDuplicates();
    void selectorStoreGivesOneBox_data();
    void selectorStoreGivesOneBox();
    void esmSelectionStored();
    void moduleKilledWhileConnected();
    void pulledModuleIsListedWhenBack();
    void moduleAttachedBeforeStartIsListed();
    void restartedModuleReconnectsByItself();
    void moduleThatDoesNotReturnIsReported();
    void listFollowsModules();
    void updateDriveNoticeFollowsDrive();
    void rescanWithUpdateDrive_data();
    void portWithoutPermissionNamesTheGroup();
    void rescanWithUpdateDrive();

private:
    template <typename T> T *w(const char *name) { return m_window->findChild<T *>(QLatin1String(name)); }
    void connectToSim(const SimProcess &sim);
    void connectToSim() { connectToSim(m_sim); }
    // Waits until the emulator has handled a request sent after everything
    // sent so far (the link keeps the order): a barrier for "nothing else
    // was sent" checks.
    bool sentNothingMore(SimProcess &sim);
    bool panelComplete();
    // After a barrier through the module: still `expected` boxes.
    bool noFurtherBox(BoxCatcher &catcher, int expected);

    std::unique_ptr<MainWindow> m_window;
    SimProcess m_sim;
};

void TestConnection::init()
{
    resetStore(QStringLiteral("en"));
    m_window.reset(new MainWindow);
}

void TestConnection::cleanup()
{
    m_window.reset();
    m_sim.stop();
    QDir(m_sim.stateFile()).removeRecursively();   // a blocked state file
    QDir(zvoDevices::simulatedDeviceDirectory()).removeRecursively();
}

void TestConnection::connectToSim(const SimProcess &sim)
{
    w<QPushButton>("Rescan_Button")->click();
    QComboBox *list = w<QComboBox>("comboBox_Serialports");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->itemText(0), QStringLiteral("Tonwerk Pro [%1]").arg(sim.port));
    QCOMPARE(list->itemData(0).toString(), sim.port);
    QVERIFY(w<QPushButton>("Connect_Button")->isEnabled());
    w<QPushButton>("Connect_Button")->click();
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("Dis&connect"));
    QVERIFY(!w<QPushButton>("Rescan_Button")->isEnabled());
}

bool TestConnection::sentNothingMore(SimProcess &sim)
{
    sim.forgetRequests();
    m_window->CheckSysState();   // a read of the system status, unacknowledged
    if (!QTest::qWaitFor([&] { return sim.requests().contains(QStringLiteral("0x104 0 00")); }, 5000))
        return false;
    return sim.requests().size() == 1;
}

bool TestConnection::panelComplete()
{
    return w<QComboBox>("comboBox_ESM")->isEnabled() && w<QTableWidget>("profile_select")->rowCount() > 0
           && w<QCheckBox>("cb_IgnoreDriveSelect")->isEnabled() && !w<QLabel>("label_sysstate")->text().isEmpty()
           && !m_window->messageLayer()->isBusy();
}

void TestConnection::scanFindsNothing()
{
    QCOMPARE(w<QComboBox>("comboBox_Serialports")->count(), 0);
    QVERIFY(!w<QComboBox>("comboBox_Serialports")->isEnabled());
    QVERIFY(!w<QPushButton>("Connect_Button")->isEnabled());
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("No device detected"));
    for (const char *name : {"Update_Button", "OnlineUpdate_Button", "FactoryDefault_Button", "DSStore_Button"})
        QVERIFY2(!w<QPushButton>(name)->isEnabled(), name);
}

void TestConnection::connectFillsControlPanel()
{
    QVERIFY(m_sim.start({}));
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);

    QCOMPARE(w<QLabel>("label_article_id")->text(), QStringLiteral("64358"));
    QCOMPARE(w<QLabel>("label_sw_info")->text(), QStringLiteral("Module: 4.60 / 08-04-2016"));
    QCOMPARE(w<QLabel>("label_activeCarType")->text(), QStringLiteral("Audi A6 4G"));
    QCOMPARE(w<QLabel>("label_sysstate")->text(), QStringLiteral("Connections ok"));
    QVERIFY(!w<QLabel>("label_activeProfile")->text().isEmpty());
    for (const char *box : {"cb_CAN1Data", "cb_CAN2Data", "cb_EcuConnected", "cb_RPMDetected", "cb_ThrottleDetected",
                            "cb_SpeedSignalDetected", "cb_DriveSelectDetected", "cb_CCDetected"})
        QVERIFY2(w<QCheckBox>(box)->isChecked(), box);
    QComboBox *cars = w<QComboBox>("comboBox_manual_supportedCars");
    QVERIFY(cars->isEnabled());
    QCOMPARE(cars->itemData(0).toInt(), 0xFFFE);
    QVERIFY(cars->findText(QStringLiteral("VW Touareg 7P")) > 0);
    QVERIFY(w<QComboBox>("comboBox_ESM")->count() > 0);
    QVERIFY(w<QPushButton>("Update_Button")->isEnabled());
    QVERIFY(w<QPushButton>("FactoryDefault_Button")->isEnabled());
    QVERIFY(w<QCheckBox>("cb_CControl")->isEnabled());
    QVERIFY(m_window->findChild<QComboBox *>(QStringLiteral("Selektor_1")));

    // the start-up exchange, in its order
    const QStringList expected = {
        "0x001 0 00", "0x002 0 00", "0x005 0 00", "0x003 0 00", "0x101 0 00", "0x102 0 00", "0x103 0 00",
        "0x104 0 00", "0x106 0 00", "0x107 0 00", "0x108 0 00", "0x109 0 00", "0x201 0 00", "0x202 0 00",
        "0x203 0 00", "0x204 0 00", "0x205 0 00", "0x206 0 00",
    };
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.requests().mid(0, expected.size()), expected, 5000);

    // disconnecting clears the panel
    w<QPushButton>("Connect_Button")->click();
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("&Connect"));
    QCOMPARE(w<QLabel>("label_sw_info")->text(), QString());
    QCOMPARE(w<QComboBox>("comboBox_ESM")->count(), 0);
    QVERIFY(!w<QTableWidget>("profile_select")->isVisibleTo(m_window.get()));
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Connection terminated!"));
}

void TestConnection::refusedModule_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QStringList>("requests");   // all the module receives
    QTest::newRow("module software 4.51") << QStringList{"--sw-version", "4.51"} << "Incompatible ECU Software"
                                          << QStringList{"0x001 0 00", "0x002 0 00"};
    QTest::newRow("application too old") << QStringList{"--required-app-date", "16-4-9"} << "Application too old"
                                         << QStringList{"0x001 0 00", "0x002 0 00", "0x005 0 00"};
}

void TestConnection::refusedModule()
{
    QFETCH(QStringList, options);
    QFETCH(QString, boxText);
    QFETCH(QStringList, requests);
    QVERIFY(m_sim.start(options));
    BoxCatcher catcher;
    connectToSim();
    QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 1, 10000);
    QVERIFY((catcher.boxes[0].text + catcher.boxes[0].informativeText).contains(boxText));
    // the connection ends once the box is answered; what was sent before
    // was acknowledged by the module, nothing can follow on the closed port
    QTRY_COMPARE_WITH_TIMEOUT(w<QPushButton>("Connect_Button")->text(), QStringLiteral("&Connect"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.requests(), requests, 5000);
}

void TestConnection::carSelectionReconnects()
{
    QVERIFY(m_sim.start({}));
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    QComboBox *cars = w<QComboBox>("comboBox_manual_supportedCars");
    const int touareg = cars->findText(QStringLiteral("VW Touareg 7P"));
    QVERIFY(touareg > 0);
    cars->setCurrentIndex(touareg);
    QVERIFY(w<QPushButton>("ManualSet_Button")->isEnabled());
    m_sim.forgetRequests();
    BoxCatcher catcher;   // a box would otherwise hold the test until it is killed
    QTest::mouseClick(w<QPushButton>("ManualSet_Button"), Qt::LeftButton);

    // stored, the connection closed and opened again at once, the new car reported
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.requests().contains(QStringLiteral("0x103 2 000000011069")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->statusBar()->currentMessage()
                                 == QStringLiteral("The module restarted and is connected again (%1).").arg(m_sim.port),
                             5000);
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_activeCarType")->text(), QStringLiteral("VW Touareg 7P"), 10000);
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("Dis&connect"));
    QVERIFY(m_sim.requests().contains(QStringLiteral("0x001 0 00")));
    for (const CaughtBox &box : catcher.boxes)
        QVERIFY2(!box.text.contains(QStringLiteral("did not acknowledge")), qPrintable(box.text));
}

// The first entry of the car list only asks for a choice: choosing it
// again after a car takes the store button away, and the store itself
// refuses it.
void TestConnection::placeholderCarIsNeverStored()
{
    QVERIFY(m_sim.start({}));
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    QComboBox *cars = w<QComboBox>("comboBox_manual_supportedCars");
    auto *store = w<QPushButton>("ManualSet_Button");
    cars->setCurrentIndex(cars->findText(QStringLiteral("VW Touareg 7P")));
    QVERIFY(store->isEnabled());
    cars->setCurrentIndex(0);
    QVERIFY(!store->isEnabled());

    m_sim.forgetRequests();
    BoxCatcher catcher;
    QMetaObject::invokeMethod(m_window.get(), "on_ManualSet_Button_pressed");
    QVERIFY(sentNothingMore(m_sim));
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("Dis&connect"));
    QVERIFY(catcher.boxes.isEmpty());
}

// A store the module refuses still ends in a new connection; its box stays
// open while the connection comes back, and the new connection's requests
// go out once each.
void TestConnection::refusedCarStoreOpensOnce()
{
    QVERIFY(m_sim.start({}));
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    m_sim.forgetRequests();

    QStringList whileOpen;
    bool readWhileOpen = false;
    QString boxText;
    QTimer holder;
    holder.setInterval(5);
    QElapsedTimer open;
    connect(&holder, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!open.isValid())
            open.start();
        // held until the new connection has been read, as a user reading it would
        readWhileOpen = panelComplete() && m_sim.requests().contains(QStringLiteral("0x206 0 00"));
        if (!readWhileOpen && open.elapsed() < 8000)
            return;
        boxText = box->text();
        whileOpen = m_sim.requests();
        box->buttons().first()->click();
    });
    holder.start();
    m_window->messageLayer()->send(zvoEncodeCarSelectionStore(0xFFFE));
    m_window->messageLayer()->requestClose(true);
    QTRY_VERIFY_WITH_TIMEOUT(!boxText.isEmpty(), 15000);
    QVERIFY2(boxText.contains(QStringLiteral("Error on transfer")), qPrintable(boxText));
    QVERIFY2(readWhileOpen, "the new connection was not read while the box was open");
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("Dis&connect"));
    QCOMPARE(whileOpen.count(QStringLiteral("0x001 0 00")), 1);
    QCOMPARE(m_sim.requests().count(QStringLiteral("0x001 0 00")), 1);
}

void TestConnection::moduleFactoryDefaultsReconnect()
{
    QVERIFY(m_sim.start({}));
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    BoxCatcher catcher(QStringLiteral("&Yes"));
    m_sim.forgetRequests();
    QTest::mouseClick(w<QPushButton>("FactoryDefault_Button"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.requests().contains(QStringLiteral("0x105 1 00")), 5000);
    // confirmed with 3: "Factory defaults loaded.", then a new connection
    QTRY_VERIFY_WITH_TIMEOUT(catcher.boxes.size() >= 2, 5000);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Factory Defaults"));
    QCOMPARE(catcher.boxes[1].text, QStringLiteral("Factory defaults loaded."));
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.requests().contains(QStringLiteral("0x001 0 00")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);

    // "&No" sends nothing
    catcher.setAnswer(QStringLiteral("&No"));
    m_sim.forgetRequests();
    QTest::mouseClick(w<QPushButton>("FactoryDefault_Button"), Qt::LeftButton);
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Request cancelled"));
    QVERIFY(sentNothingMore(m_sim));
}

// Two rows on one mode: the user's second choice gives way (the row is
// unassigned), and the store sends what the table shows.
void TestConnection::driveSelectTableStoredWithoutDuplicates()
{
    QVERIFY(m_sim.start({}));
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    QTableWidget *table = w<QTableWidget>("profile_select");
    QList<QComboBox *> boxes;
    for (int row = 0; row < table->rowCount(); ++row)
        boxes << qobject_cast<QComboBox *>(table->cellWidget(row, 0));
    QVERIFY(boxes.size() >= 3 && !boxes.contains(nullptr));
    QVERIFY(boxes[1]->count() > 2);
    for (QComboBox *b : boxes)
        b->setCurrentIndex(0);
    boxes[1]->setCurrentIndex(2);
    boxes[2]->setCurrentIndex(2);
    QCOMPARE(boxes[1]->currentIndex(), 2);
    QCOMPARE(boxes[2]->currentIndex(), 0);
    w<QCheckBox>("cb_CControl")->click();
    QVERIFY(w<QPushButton>("DSStore_Button")->isEnabled());
    BoxCatcher catcher;
    m_sim.forgetRequests();
    QTest::mouseClick(w<QPushButton>("DSStore_Button"), Qt::LeftButton);
    QVERIFY(!w<QPushButton>("DSStore_Button")->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(m_sim.requests().filter("0x106 2").size() == 1, 5000);
    const QString stored = m_sim.requests().filter("0x106 2").first();
    const QByteArray data = QByteArray::fromHex(stored.section(' ', 2).toLatin1());
    QCOMPARE(data.size(), 4 + boxes.size());
    QCOMPARE(int(data[3]), boxes.size());
    for (int row = 0; row < boxes.size(); ++row)
        QCOMPARE(int(quint8(data[4 + row])), boxes[row]->currentData().toInt());
    QVERIFY(boxes[1]->currentData().toInt() != 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.requests().filter("0x107 1").size() == 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.requests().filter("0x109 1").size() == 1, 5000);
    // the options as the boxes were clicked
    const auto optionSent = [&](const char *request) {
        return QByteArray::fromHex(m_sim.requests().filter(QLatin1String(request)).first().section(' ', 2).toLatin1());
    };
    QCOMPARE(optionSent("0x107 1"),
             zvoEncodeOptionWrite(ZVO_OBJ_CC_LEVER, w<QCheckBox>("cb_CControl")->isChecked()).data);
    QCOMPARE(optionSent("0x109 1"),
             zvoEncodeOptionWrite(ZVO_OBJ_IGNORE_DS, w<QCheckBox>("cb_IgnoreDriveSelect")->isChecked()).data);
    // one click, one box
    QTRY_VERIFY_WITH_TIMEOUT(catcher.boxes.size() == 1, 5000);
    QVERIFY(catcher.boxes[0].text.contains(QStringLiteral("All settings were stored permanently.")));
    QVERIFY(noFurtherBox(catcher, 1));
}

// The three writes of one click on the selector's store button come back
// as one box listing each result; one failure makes it a critical box.
void TestConnection::selectorStoreGivesOneBox_data()
{
    QTest::addColumn<bool>("storeRefused");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("all taken") << false << int(QMessageBox::Information)
                               << QStringList{"Comfort profile selector: All settings were stored permanently.",
                                              "Cruise control stalk: Profile settings stored temporarily in the module.",
                                              "Ignore drive select: Profile settings stored temporarily in the module."};
    QTest::newRow("store refused") << true << int(QMessageBox::Critical)
                                   << QStringList{"Comfort profile selector: Error on transfer! Error code:6 1 0",
                                                  "Cruise control stalk: Profile settings stored temporarily in the module.",
                                                  "Ignore drive select: Profile settings stored temporarily in the module."};
}

void TestConnection::selectorStoreGivesOneBox()
{
    QFETCH(bool, storeRefused);
    QFETCH(int, icon);
    QFETCH(QStringList, lines);
    QVERIFY(m_sim.start({}));
    // a folder where the state file should go: the module cannot store
    if (storeRefused) {
        QFile::remove(m_sim.stateFile());
        QVERIFY(QDir().mkpath(m_sim.stateFile() + QStringLiteral("/blocked")));
    }
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete() && w<QCheckBox>("cb_CControl")->isEnabled(), 10000);
    w<QCheckBox>("cb_CControl")->click();
    BoxCatcher catcher;
    QTest::mouseClick(w<QPushButton>("DSStore_Button"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(catcher.boxes.size() == 1, 5000);
    QCOMPARE(int(catcher.boxes[0].icon), icon);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Data transfer to the module"));
    QCOMPARE(catcher.boxes[0].text.split(QLatin1Char('\n')), lines);
    QVERIFY(noFurtherBox(catcher, 1));
}

bool TestConnection::noFurtherBox(BoxCatcher &catcher, int expected)
{
    // the module answers in order: once the status read sent now is
    // answered, every confirmation of the click has been handled
    QSignalSpy status(m_window->messageLayer(), &zvoRemoteMessage::systemStatusChanged);
    m_window->CheckSysState();
    if (!QTest::qWaitFor([&] { return status.count() > 0; }, 5000))
        return false;
    return catcher.boxes.size() == expected;
}

void TestConnection::esmSelectionStored()
{
    QVERIFY(m_sim.start({}));
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    QComboBox *esm = w<QComboBox>("comboBox_ESM");
    QVERIFY(!w<QPushButton>("ESM_Button")->isEnabled());
    const int dual = esm->findData(2);
    QVERIFY(dual >= 0);
    esm->setCurrentIndex(dual);
    emit esm->activated(dual);
    QVERIFY(w<QPushButton>("ESM_Button")->isEnabled());
    BoxCatcher catcher;
    m_sim.forgetRequests();
    QTest::mouseClick(w<QPushButton>("ESM_Button"), Qt::LeftButton);
    QVERIFY(!w<QPushButton>("ESM_Button")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 1, 5000);
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("All settings were stored permanently."));
    QCOMPARE(m_sim.requests().filter("0x108 2").size(), 1);
    QVERIFY(m_sim.requests().filter("0x108 2").first().endsWith(QStringLiteral("02")));
}

// The module disappears under the open port: the user is told why, the
// device list is scanned again, and a module that comes back (a new
// emulator) is connected to without restarting the tool.
void TestConnection::moduleKilledWhileConnected()
{
    QVERIFY(m_sim.start({}));
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    BoxCatcher catcher;
    m_sim.stop();   // the device goes away under the open port
    QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 1, 10000);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("zvoTonwerk"));
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("Communication error The module was removed."));
    // the reason stays in the status bar after the box
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Communication error The module was removed."));
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("&Connect"));
    QVERIFY(w<QPushButton>("Rescan_Button")->isEnabled());
    QCOMPARE(w<QLabel>("label_sw_info")->text(), QString());
    // scanned again: the module's port is gone from the list
    QCOMPARE(w<QComboBox>("comboBox_Serialports")->count(), 0);
    QVERIFY(!w<QPushButton>("Connect_Button")->isEnabled());

    SimProcess again;
    QVERIFY(again.start({}));
    connectToSim(again);
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    QCOMPARE(w<QLabel>("label_sw_info")->text(), QStringLiteral("Module: 4.60 / 08-04-2016"));
    QCOMPARE(catcher.boxes.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(again.requests().contains(QStringLiteral("0x206 0 00")), 5000);
    QCOMPARE(again.requests().first(), QStringLiteral("0x001 0 00"));
    w<QPushButton>("Connect_Button")->click();
}

// A module pulled out while connected and plugged in again at once (often
// under the same port name, quicker than the device list looks) is offered
// again without a search.
void TestConnection::pulledModuleIsListedWhenBack()
{
    QVERIFY(m_sim.start({}));
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    BoxCatcher catcher;
    QVERIFY(m_window->messageLayer()->sendTerminalLine(QStringLiteral("unplug")));
    QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 1, 10000);
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("Communication error The module was removed."));
    QVERIFY(m_sim.waitForPort());
    QComboBox *list = w<QComboBox>("comboBox_Serialports");
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 5000);
    QCOMPARE(list->itemData(0).toString(), m_sim.port);
    QVERIFY(w<QPushButton>("Connect_Button")->isEnabled());
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    w<QPushButton>("Connect_Button")->click();
}

// A module attached before the tool starts is listed by the first scan,
// which runs while the window is being built, and can be connected.
void TestConnection::moduleAttachedBeforeStartIsListed()
{
    m_window.reset();
    QVERIFY(m_sim.start({}));
    m_window.reset(new MainWindow);
    QComboBox *list = w<QComboBox>("comboBox_Serialports");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->itemData(0).toString(), m_sim.port);
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    w<QPushButton>("Connect_Button")->click();
}

// The module restarts as a new port (the old one goes): the tool finds it
// and connects by itself, and says so.
void TestConnection::restartedModuleReconnectsByItself()
{
    QVERIFY(m_sim.start({}));
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    // another module, attached all along, is not the one that restarts
    SimProcess other;
    QVERIFY(other.start({}));
    QTRY_COMPARE_WITH_TIMEOUT(w<QComboBox>("comboBox_Serialports")->count(), 2, 5000);
    QComboBox *cars = w<QComboBox>("comboBox_manual_supportedCars");
    cars->setCurrentIndex(cars->findText(QStringLiteral("VW Touareg 7P")));
    BoxCatcher catcher;
    QTest::mouseClick(w<QPushButton>("ManualSet_Button"), Qt::LeftButton);
    // the module's port goes with the restart and comes back under a new name
    QVERIFY(m_window->messageLayer()->sendTerminalLine(QStringLiteral("unplug")));
    QVERIFY(m_sim.waitForPort());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->statusBar()->currentMessage().startsWith(QStringLiteral("The module restarted and is connected again")), 10000);
    QVERIFY(m_window->statusBar()->currentMessage().contains(m_sim.port));
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("Dis&connect"));
    QVERIFY(!m_window->waitingForModule());
    QCOMPARE(w<QComboBox>("comboBox_Serialports")->currentData().toString(), m_sim.port);
    QVERIFY(other.requests().isEmpty());
    for (const CaughtBox &box : catcher.boxes)
        QVERIFY2(!box.text.contains(QStringLiteral("Communication error")), qPrintable(box.text));
}

// A module that was asked to restart and never comes back is reported once
// the wait is over (shortened here).
void TestConnection::moduleThatDoesNotReturnIsReported()
{
    QVERIFY(m_sim.start({}));
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(panelComplete(), 10000);
    m_window->setReconnectTimeout(1500);
    QComboBox *cars = w<QComboBox>("comboBox_manual_supportedCars");
    cars->setCurrentIndex(cars->findText(QStringLiteral("VW Touareg 7P")));
    BoxCatcher catcher;
    QTest::mouseClick(w<QPushButton>("ManualSet_Button"), Qt::LeftButton);
    m_sim.stop();   // the module goes with its restart and stays away
    QTRY_VERIFY_WITH_TIMEOUT(m_window->waitingForModule(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 1, 10000);
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Warning);
    QVERIFY2(catcher.boxes[0].text.startsWith(QStringLiteral("The module did not come back within 2 seconds")),
             qPrintable(catcher.boxes[0].text));
    QVERIFY(!m_window->waitingForModule());
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("&Connect"));
    QCOMPARE(w<QComboBox>("comboBox_Serialports")->count(), 0);
    QVERIFY(!w<QPushButton>("Connect_Button")->isEnabled());
}

// Modules that come and go are listed without a search (and without the
// device watch's fallback look, an hour away here); a vanished one is not
// offered for connecting.
void TestConnection::listFollowsModules()
{
    m_window->findChild<zvoDeviceWatch *>()->setInterval(3600 * 1000);
    QComboBox *list = w<QComboBox>("comboBox_Serialports");
    QCOMPARE(list->count(), 0);
    QVERIFY(m_sim.start({}));
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 5000);
    QCOMPARE(list->itemData(0).toString(), m_sim.port);
    QVERIFY(list->isEnabled());
    QVERIFY(w<QPushButton>("Connect_Button")->isEnabled());

    SimProcess second;
    QVERIFY(second.start({}));
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, 5000);
    m_sim.stop();
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 5000);
    QCOMPARE(list->itemData(0).toString(), second.port);
    second.stop();
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 0, 5000);
    QVERIFY(!list->isEnabled());
    QVERIFY(!w<QPushButton>("Connect_Button")->isEnabled());
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("No device detected"));
}

// A module in update mode is noticed without a search (nor the fallback
// look), once per appearance.
void TestConnection::updateDriveNoticeFollowsDrive()
{
    m_window->findChild<zvoDeviceWatch *>()->setInterval(3600 * 1000);
    const QString base = zvoDevices::simulatedDeviceDirectory();
    const QString root = base + QStringLiteral("/drives/stuck");
    QVERIFY(QDir().mkpath(root));
    QVERIFY(QDir().mkpath(base + QStringLiteral("/volumes")));
    QFile fw(root + QStringLiteral("/firmware.zvo"));
    QVERIFY(fw.open(QIODevice::WriteOnly));
    fw.write("firmware");
    fw.close();
    const QByteArray description = QJsonDocument(QJsonObject{{"rootPath", root}, {"label", "ZELVANOFLSH"},
                                                             {"bytesTotal", 512000}, {"bytesAvailable", 0},
                                                             {"ready", true}})
                                       .toJson();
    // written whole at once: the device watch never reads half a file
    auto plugIn = [&] {
        QSaveFile volume(base + QStringLiteral("/volumes/stuck.json"));
        return volume.open(QIODevice::WriteOnly) && volume.write(description) == description.size() && volume.commit();
    };

    BoxCatcher catcher;
    QVERIFY(plugIn());
    QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 1, 5000);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Module is in update mode"));
    QVERIFY(catcher.boxes[0].text.contains(QStringLiteral("Copy valid firmware to usb drive")));

    // gone and back: noticed again
    QVERIFY(QFile::remove(base + QStringLiteral("/volumes/stuck.json")));
    QSignalSpy scans(m_window->findChild<zvoDeviceWatch *>(), &zvoDeviceWatch::devicesChanged);
    QTRY_VERIFY_WITH_TIMEOUT(scans.count() > 0, 5000);
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY(plugIn());
    QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 2, 5000);
}

void TestConnection::rescanWithUpdateDrive_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<int>("boxes");
    QTest::newRow("update drive with firmware") << "ZELVANOFLSH" << 512000 << true << 1;
    QTest::newRow("update drive without firmware") << "ZELVANOFLSH" << 512000 << false << 0;
    QTest::newRow("other size") << "ZELVANOFLSH" << 1024000 << true << 0;
    QTest::newRow("other label") << "zelvanoflsh" << 512000 << true << 0;
}

void TestConnection::rescanWithUpdateDrive()
{
    QFETCH(QString, label);
    QFETCH(int, size);
    QFETCH(bool, withFile);
    QFETCH(int, boxes);
    const QString base = zvoDevices::simulatedDeviceDirectory();
    const QString root = base + QStringLiteral("/drives/stick");
    QVERIFY(QDir().mkpath(root));
    QVERIFY(QDir().mkpath(base + QStringLiteral("/volumes")));
    if (withFile) {
        QFile fw(root + QStringLiteral("/firmware.zvo"));
        QVERIFY(fw.open(QIODevice::WriteOnly));
        fw.write("firmware");
    }
    QSaveFile volume(base + QStringLiteral("/volumes/stick.json"));   // whole at once, for the device watch
    QVERIFY(volume.open(QIODevice::WriteOnly));
    volume.write(QJsonDocument(QJsonObject{{"rootPath", root}, {"label", label}, {"bytesTotal", size},
                                           {"bytesAvailable", 0}, {"ready", true}})
                     .toJson());
    QVERIFY(volume.commit());

    BoxCatcher catcher;
    w<QPushButton>("Rescan_Button")->click();
    QCOMPARE(catcher.boxes.size(), boxes);
    if (boxes) {
        QCOMPARE(catcher.boxes[0].title, QStringLiteral("Module is in update mode"));
        QVERIFY(catcher.boxes[0].text.contains(QStringLiteral("Copy valid firmware to usb drive")));
    }
}

// The emulator's port taken away from its owner, left to its group: the
// connect fails with the group to join instead of the plain failure.
void TestConnection::portWithoutPermissionNamesTheGroup()
{
    QVERIFY(m_sim.start({}));
    const QByteArray port = QFile::encodeName(m_sim.port);
    QVERIFY(::chmod(port.constData(), 0060) == 0);
    const zvoDevices::PortAccess access = zvoDevices::portAccess(m_sim.port);
    if (access.allowed || access.userInGroup)
        QSKIP("this user may open the port anyway (root, or a member of its group)");

    w<QPushButton>("Rescan_Button")->click();
    w<QPushButton>("Connect_Button")->click();
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("&Connect"));
    QCOMPARE(m_window->statusBar()->currentMessage(),
             QStringLiteral("No permission to open %1: it belongs to the group \"%2\". Join the group with "
                            "\"sudo usermod -aG %2 $USER\", then log out and in again.")
                 .arg(m_sim.port, access.group));
}

ZVO_ISOLATED_TEST_MAIN(TestConnection, qputenv("ZVO_SIMULATED_DEVICES", "1"))
#include "tst_connection.moc"

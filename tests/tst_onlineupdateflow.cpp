// The online update as a user runs it: the tool against the module emulator
// (its own process, on a pseudo-terminal) and the update service stand-in
// (nginx with TLS and Basic authentication).
#include "zvotestmain.h"

#include "boxcatcher.h"
#include "listofcarsdataset.h"
#include "mainwindow.h"
#include "simprocess.h"
#include "tst_mainwindow_fixture.h"
#include "updateservice.h"
#include "zvodevices.h"
#include "zvoremotemessage.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include <memory>

class TestOnlineUpdateFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wholeUpdate();
    void failedDownloadEndsTheConnection();
    void incompatibleModuleOffersTheOnlineUpdate();
    void newerCarListIsStoredAndSurvives();

private:
    template <typename T> T *w(const char *name) { return m_window->findChild<T *>(QLatin1String(name)); }
    bool waitForIndex();
    void connectToSim();
    QStringList statusLines();

    zvoUpdateService m_service;
    QByteArray m_standardIndex;
    std::unique_ptr<MainWindow> m_window;
    SimProcess m_sim;
};

void TestOnlineUpdateFlow::initTestCase()
{
    QString error;
    QVERIFY2(m_service.start(&error), qPrintable(error));
    QFile index(m_service.wwwDir() + QStringLiteral("/index.xml"));
    QVERIFY(index.open(QIODevice::ReadOnly));
    m_standardIndex = index.readAll();
    qputenv("ZVO_SERVICE_CONFIG", QFile::encodeName(m_service.iniFile()));
}

void TestOnlineUpdateFlow::init()
{
    resetStore(QStringLiteral("en"));
    m_window.reset(new MainWindow);
}

void TestOnlineUpdateFlow::cleanup()
{
    m_window.reset();
    m_sim.stop();
    QDir(zvoDevices::simulatedDeviceDirectory()).removeRecursively();
    QVERIFY(m_service.writeFile(QStringLiteral("index.xml"), m_standardIndex));
}

bool TestOnlineUpdateFlow::waitForIndex()
{
    return QTest::qWaitFor([this] { return m_window->messageLayer()->updater()->indexReceived(); }, 15000);
}

void TestOnlineUpdateFlow::connectToSim()
{
    w<QPushButton>("Rescan_Button")->click();
    QComboBox *list = w<QComboBox>("comboBox_Serialports");
    QCOMPARE(list->count(), 1);
    w<QPushButton>("Connect_Button")->click();
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("Dis&connect"));
}

QStringList TestOnlineUpdateFlow::statusLines()
{
    auto *browser = m_window->findChild<QTextBrowser *>(QStringLiteral("HRStatusMessages"));
    return browser ? browser->toPlainText().split(QLatin1Char('\n')) : QStringList();
}

void TestOnlineUpdateFlow::wholeUpdate()
{
    BoxCatcher catcher;
    QVERIFY(waitForIndex());
    QVERIFY(m_sim.start({}));
    connectToSim();
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_OnlineAvailable")->text(), QStringLiteral("Online: 68924 / 4.61"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageLayer()->isBusy(), 10000);
    QCOMPARE(w<QLabel>("label_sw_info")->text(), QStringLiteral("Module: 4.60 / 08-04-2016"));
    QVERIFY(w<QPushButton>("OnlineUpdate_Button")->isEnabled());

    w<QPushButton>("OnlineUpdate_Button")->click();
    QTRY_VERIFY_WITH_TIMEOUT(statusLines().contains(QStringLiteral("Update successfull. Done.")), 30000);
    const QStringList expected{
        QStringLiteral("trying to download firmware..."),
        QStringLiteral("looking for 64358"),
        QStringLiteral("Using 68924 as update"),
        QStringLiteral("Download finished"),
        QStringLiteral("Waiting for Bootloader"),
        QStringLiteral("Trying to remove old Firmware [../firmware.zvo]"),
        QStringLiteral("Old Firmware removed [../firmware.zvo]"),
        QStringLiteral("New Firmware saved. Trying Reboot."),
        QStringLiteral("Update successfull. Done."),
    };
    QCOMPARE(statusLines(), expected);

    // The module is back with the new software, and the tool connected to
    // it by itself; the update drive on the way gave no notice.
    QVERIFY(m_sim.waitForPort());
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_sw_info")->text(), QStringLiteral("Module: 4.61 / 10-01-2017"), 10000);
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("Dis&connect"));
    QCOMPARE(w<QComboBox>("comboBox_Serialports")->currentData().toString(), m_sim.port);
    QVERIFY2(catcher.boxes.isEmpty(), qPrintable(catcher.boxes.value(0).text));
}

void TestOnlineUpdateFlow::failedDownloadEndsTheConnection()
{
    QVERIFY(m_service.writeFile(QStringLiteral("index.xml"),
                                QStringLiteral("<updates><model id='68924' version='4.61' url='%1'/></updates>")
                                    .arg(m_service.baseUrl().resolved(QUrl(QStringLiteral("files/absent.zvo"))).toString())
                                    .toUtf8()));
    BoxCatcher catcher;
    m_window.reset(new MainWindow);
    QVERIFY(waitForIndex());
    QVERIFY(m_sim.start({}));
    connectToSim();
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_OnlineAvailable")->text(), QStringLiteral("Online: 68924 / 4.61"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageLayer()->isBusy(), 10000);
    w<QPushButton>("OnlineUpdate_Button")->click();
    QTRY_VERIFY_WITH_TIMEOUT(statusLines().filter(QStringLiteral("Download failed ")).size() == 1, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(w<QPushButton>("Connect_Button")->text(), QStringLiteral("&Connect"), 5000);
    QVERIFY(!statusLines().contains(QStringLiteral("Waiting for Bootloader")));
}

void TestOnlineUpdateFlow::incompatibleModuleOffersTheOnlineUpdate()
{
    BoxCatcher catcher(QStringLiteral("Start &online update"));
    QVERIFY(waitForIndex());
    QVERIFY(m_sim.start({ QStringLiteral("--sw-version"), QStringLiteral("4.51") }));
    connectToSim();
    QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 1, 10000);
    QVERIFY(catcher.boxes.at(0).buttons.contains(QStringLiteral("Start &online update")));
    // The online update keeps the connection and downloads at once.
    QTRY_VERIFY_WITH_TIMEOUT(statusLines().contains(QStringLiteral("Download finished")), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(statusLines().contains(QStringLiteral("Update successfull. Done.")), 30000);
    QVERIFY(m_sim.waitForPort());
    // connected again by itself
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_sw_info")->text(), QStringLiteral("Module: 4.61 / 10-01-2017"), 10000);
}

void TestOnlineUpdateFlow::newerCarListIsStoredAndSurvives()
{
    // The stand-in offers list 1.75 against the built-in 174.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->messageLayer()->dataset().value(QStringLiteral("DatasetVersion")).toInt(), 175,
                              15000);
    {
        std::unique_ptr<QSettings> store(openStore());
        listOfCarsDataset decoder;
        const QJsonObject stored = decodeDatasetText(decoder, store->value(QStringLiteral("listofCars")).toString());
        QCOMPARE(stored.value(QStringLiteral("DatasetVersion")).toInt(), 175);
    }
    // A restart starts with it and asks for no list again.
    m_window.reset();
    m_window.reset(new MainWindow);
    QCOMPARE(m_window->messageLayer()->dataset().value(QStringLiteral("DatasetVersion")).toInt(), 175);
}

ZVO_ISOLATED_TEST_MAIN(TestOnlineUpdateFlow, qputenv("ZVO_SIMULATED_DEVICES", "1"))

#include "tst_onlineupdateflow.moc"

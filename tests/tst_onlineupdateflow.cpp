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
#include <QStatusBar>
#include <QTextBrowser>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// The emulator as a module with the software before the offered one,
// whatever an earlier test installed into its state file.
const QStringList kOldSoftware{QStringLiteral("--sw-version"), QStringLiteral("4.60")};

class TestOnlineUpdateFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wholeUpdate();
    void anotherModuleOfTheSameArticleAttached();
    void failedDownloadEndsTheConnection_data();
    void failedDownloadEndsTheConnection();
    void interruptedInstallation_data();
    void interruptedInstallation();
    void confirmBeforeFlashing_data();
    void confirmBeforeFlashing();
    void manualUpdate();
    void manualUpdateCancelled();
    void certificateProblemIsShown();
    void incompatibleModuleOffersTheOnlineUpdate();
    void newerCarListIsStoredAndSurvives();

private:
    template <typename T> T *w(const char *name) { return m_window->findChild<T *>(QLatin1String(name)); }
    bool waitForIndex();
    void connectToSim();
    void offer(const QString &version, const QString &file = QStringLiteral("files/68924.zvo"));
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
    // These build their window themselves, after changing what the service
    // offers or how the tool reaches it: one built here would only fetch the
    // index once more and go.
    static const QByteArray ownWindow[] = { "failedDownloadEndsTheConnection", "confirmBeforeFlashing",
                                            "certificateProblemIsShown" };
    for (const QByteArray &name : ownWindow)
        if (name == QTest::currentTestFunction())
            return;
    m_window.reset(new MainWindow);
}

void TestOnlineUpdateFlow::cleanup()
{
    qputenv("ZVO_SERVICE_CONFIG", QFile::encodeName(m_service.iniFile()));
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

// The index offers `version` of the firmware at `file` for 68924 (the
// update of the emulator's 64358).
void TestOnlineUpdateFlow::offer(const QString &version, const QString &file)
{
    QVERIFY(m_service.writeFile(QStringLiteral("index.xml"),
                                QStringLiteral("<updates><model id='68924' version='%1' url='%2'/></updates>")
                                    .arg(version, m_service.baseUrl().resolved(QUrl(file)).toString())
                                    .toUtf8()));
}

QStringList TestOnlineUpdateFlow::statusLines()
{
    auto *browser = m_window->findChild<QTextBrowser *>(QStringLiteral("HRStatusMessages"));
    return browser ? browser->toPlainText().split(QLatin1Char('\n')) : QStringList();
}

void TestOnlineUpdateFlow::wholeUpdate()
{
    BoxCatcher catcher(QStringLiteral("&Install"));
    QVERIFY(waitForIndex());
    QVERIFY(m_sim.start(kOldSoftware));
    connectToSim();
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_OnlineAvailable")->text(), QStringLiteral("Online: 68924 / 4.61"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageLayer()->isBusy(), 10000);
    QCOMPARE(w<QLabel>("label_sw_info")->text(), QStringLiteral("Module: 4.60 / 08-04-2016"));
    QPushButton *button = w<QPushButton>("OnlineUpdate_Button");
    QVERIFY(button->isEnabled());

    button->click();
    // Asked first, naming both versions.
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY2(catcher.boxes.at(0).text.contains(QStringLiteral("4.60 → 4.61")), qPrintable(catcher.boxes.at(0).text));
    QVERIFY(catcher.boxes.at(0).text.contains(QStringLiteral("backed up")));
    // One update at a time: the button is off, and a second start is refused.
    QVERIFY(!button->isEnabled());
    button->click();
    m_window->messageLayer()->startOnlineUpdate();
    QTRY_VERIFY_WITH_TIMEOUT(statusLines().contains(QStringLiteral("Update successfull. Done.")), 30000);
    const QStringList expected{
        QStringLiteral("trying to download firmware..."),
        QStringLiteral("looking for 64358"),
        QStringLiteral("Using 68924 as update"),
        QStringLiteral("An update is already running."),
        QStringLiteral("Download finished"),
        QStringLiteral("Waiting for Bootloader"),
        QStringLiteral("Trying to remove old Firmware [../firmware.zvo]"),
        QStringLiteral("Old Firmware removed [../firmware.zvo]"),
        QStringLiteral("New Firmware saved. Trying Reboot."),
        QStringLiteral("The module is back. Checking its software version..."),
        QStringLiteral("The module runs software 4.61."),
        QStringLiteral("Update successfull. Done."),
    };
    QCOMPARE(statusLines().mid(0, expected.size()), expected);
    QCOMPARE(m_sim.requests().filter(QStringLiteral("0x004 ")).size(), 1);
    // the final word also in the status bar, for a status window closed meanwhile
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusBar()->currentMessage(), QStringLiteral("Update successfull. Done."),
                              5000);

    // The module is back with the new software, and the tool connected to
    // it by itself; the update drive on the way gave no notice.
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_sw_info")->text(), QStringLiteral("Module: 4.61 / 10-01-2017"), 10000);
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("Dis&connect"));
    // The module came back on a port of its own (the emulator announces it):
    // the tool is connected there, and the port list follows the device
    // watch, which may report the new port a moment after the connection is up.
    QVERIFY(m_sim.waitForPort(5000));
    QCOMPARE(m_window->connection()->portName(), m_sim.port);
    QTRY_COMPARE_WITH_TIMEOUT(w<QComboBox>("comboBox_Serialports")->currentData().toString(), m_sim.port, 5000);
    QCOMPARE(catcher.boxes.size(), 1);
    // Now it runs what is offered: nothing more to install.
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("Up to date"), 10000);
    QVERIFY(!button->isEnabled());
}

// A second module of the same article is attached all along: only the
// module connected gets the firmware, and the tool connects to it again by
// its serial number, never to the other one.
void TestOnlineUpdateFlow::anotherModuleOfTheSameArticleAttached()
{
    BoxCatcher catcher(QStringLiteral("&Install"));
    QVERIFY(waitForIndex());
    SimProcess other;
    QVERIFY(other.start(kOldSoftware + QStringList{ QStringLiteral("--serial"), QStringLiteral("OTHER") }));
    QVERIFY(m_sim.start(kOldSoftware + QStringList{ QStringLiteral("--serial"), QStringLiteral("THIS") }));
    w<QPushButton>("Rescan_Button")->click();
    QComboBox *list = w<QComboBox>("comboBox_Serialports");
    QCOMPARE(list->count(), 2);
    list->setCurrentIndex(list->findData(m_sim.port));
    w<QPushButton>("Connect_Button")->click();
    QCOMPARE(m_window->messageLayer()->moduleIdentity().serialNumber, QStringLiteral("THIS"));
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_OnlineAvailable")->text(), QStringLiteral("Online: 68924 / 4.61"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageLayer()->isBusy(), 10000);

    w<QPushButton>("OnlineUpdate_Button")->click();
    QTRY_VERIFY_WITH_TIMEOUT(statusLines().contains(QStringLiteral("Update successfull. Done.")), 30000);
    QCOMPARE(m_sim.installations(), 1);
    QCOMPARE(other.installations(), 0);
    QVERIFY(other.requests().filter(QStringLiteral("0x004 ")).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_sw_info")->text(), QStringLiteral("Module: 4.61 / 10-01-2017"), 10000);
    QCOMPARE(m_window->messageLayer()->moduleIdentity().serialNumber, QStringLiteral("THIS"));
    QVERIFY(m_sim.waitForPort(5000));
    QCOMPARE(m_window->connection()->portName(), m_sim.port);
}

// Anything but the whole firmware in a 200 answer is a failed download:
// the module is never asked into update mode.
void TestOnlineUpdateFlow::failedDownloadEndsTheConnection_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("text");   // start of the line that tells
    QTest::newRow("missing") << "files/absent.zvo" << "Download failed ";
    QTest::newRow("300 with a page") << "status/300/68924.zvo" << "Download failed the server answered 300 Multiple Choices";
    QTest::newRow("206 part") << "status/206/68924.zvo" << "Download failed the server answered 206 Partial Content";
    QTest::newRow("cut short") << "status/short/68924.zvo" << "Download failed the download ended after ";
}

void TestOnlineUpdateFlow::failedDownloadEndsTheConnection()
{
    QFETCH(QString, address);
    QFETCH(QString, text);
    offer(QStringLiteral("4.61"), address);
    BoxCatcher catcher(QStringLiteral("&Install"));
    m_window.reset(new MainWindow);
    QVERIFY(waitForIndex());
    QVERIFY(m_sim.start(kOldSoftware));
    connectToSim();
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_OnlineAvailable")->text(), QStringLiteral("Online: 68924 / 4.61"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageLayer()->isBusy(), 10000);
    w<QPushButton>("OnlineUpdate_Button")->click();
    QTRY_VERIFY_WITH_TIMEOUT(statusLines().filter(QStringLiteral("Download failed ")).size() == 1, 15000);
    QVERIFY2(statusLines().filter(QStringLiteral("Download failed ")).at(0).startsWith(text),
             qPrintable(statusLines().join(QLatin1Char('\n'))));
    QTRY_COMPARE_WITH_TIMEOUT(w<QPushButton>("Connect_Button")->text(), QStringLiteral("&Connect"), 5000);
    QVERIFY(!statusLines().contains(QStringLiteral("Waiting for Bootloader")));
    QTest::qWait(300);
    QVERIFY2(m_sim.requests().filter(QStringLiteral("0x004 ")).isEmpty(), qPrintable(m_sim.requests().join(QLatin1Char('\n'))));
}

// The module goes away right after the firmware was written (before it
// could install it) and starts again: with its old software, or as its
// update drive. Neither is a success until the module names the new version.
void TestOnlineUpdateFlow::interruptedInstallation_data()
{
    QTest::addColumn<bool>("asDrive");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("version");   // what the panel shows at the end
    QTest::newRow("back with the old software")
        << false
        << "The update did not take: the module runs software 4.60, not the installed 4.61. Please disconnect the "
           "module, connect it again and repeat the update. If it fails again, please contact Zelvano support."
        << "Module: 4.60 / 08-04-2016";
    QTest::newRow("back as its update drive") << true << "Update successfull. Done." << "Module: 4.61 / 10-01-2017";
}

void TestOnlineUpdateFlow::interruptedInstallation()
{
    QFETCH(bool, asDrive);
    QFETCH(QString, last);
    QFETCH(QString, version);
    BoxCatcher catcher(QStringLiteral("&Install"));
    QVERIFY(waitForIndex());
    QVERIFY(m_sim.start(kOldSoftware));
    connectToSim();
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_OnlineAvailable")->text(), QStringLiteral("Online: 68924 / 4.61"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageLayer()->isBusy(), 10000);
    // The module is gone the moment the file is written: it never reads it.
    bool killed = false;
    connect(m_window->messageLayer()->updater(), &onlineupdate::MessageBroadcast, this, [&](const QString &text) {
        if (!killed && text == QLatin1String("New Firmware saved. Trying Reboot.")) {
            killed = true;
            m_sim.stop();
        }
    });
    w<QPushButton>("OnlineUpdate_Button")->click();
    QTRY_VERIFY_WITH_TIMEOUT(killed, 20000);
    if (asDrive)
        QVERIFY(m_sim.launch({QStringLiteral("--update-mode"), QStringLiteral("--sw-version"), QStringLiteral("4.60")}));
    else
        QVERIFY(m_sim.start({QStringLiteral("--sw-version"), QStringLiteral("4.60")}));
    QTRY_COMPARE_WITH_TIMEOUT(statusLines().filter(QStringLiteral("The module runs software")).size()
                                  + statusLines().filter(QStringLiteral("The update did not take")).size(),
                              1, 30000);
    QVERIFY2(statusLines().contains(last), qPrintable(statusLines().join(QLatin1Char('\n'))));
    QCOMPARE(statusLines().contains(QStringLiteral("Update successfull. Done.")), asDrive);
    QCOMPARE(statusLines().contains(QStringLiteral(
                 "The module restarted as its update drive without installing the firmware. The firmware is written "
                 "once more.")),
             asDrive);
    QVERIFY(!statusLines().contains(QStringLiteral("Reboot failed. Please contact Zelvano Support.")));
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_sw_info")->text(), version, 10000);
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("Dis&connect"));
    // Still the old software: the update is offered again.
    QTRY_COMPARE_WITH_TIMEOUT(w<QPushButton>("OnlineUpdate_Button")->isEnabled(), !asDrive, 10000);
}

// Online-Update asks first, Cancel being the default; a module that runs
// the offered version or a newer one is not offered the update at all.
void TestOnlineUpdateFlow::confirmBeforeFlashing_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("offeredToInstall");
    QTest::newRow("newer offered") << "4.61" << true;
    QTest::newRow("same version") << "4.60" << false;
    QTest::newRow("older offered") << "4.59" << false;
}

void TestOnlineUpdateFlow::confirmBeforeFlashing()
{
    QFETCH(QString, offered);
    QFETCH(bool, offeredToInstall);
    offer(offered);
    m_window.reset(new MainWindow);
    QVERIFY(waitForIndex());
    QVERIFY(m_sim.start(kOldSoftware));
    connectToSim();
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_OnlineAvailable")->text(), QStringLiteral("Online: 68924 / ") + offered,
                              10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageLayer()->isBusy(), 10000);
    QPushButton *button = w<QPushButton>("OnlineUpdate_Button");
    if (!offeredToInstall) {
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Up to date"));
        QVERIFY(!button->toolTip().isEmpty());
        return;
    }
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("O&nline-Update"));
    // The box is answered the way Return answers it: with its default.
    QString defaultButton, text;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        text = box->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    answer.start(5);
    button->click();
    answer.stop();
    QCOMPARE(defaultButton, QStringLiteral("&Cancel"));
    QVERIFY(text.contains(QStringLiteral("4.60 → 4.61")));
    QTest::qWait(500);
    QVERIFY(statusLines().isEmpty());
    QVERIFY(button->isEnabled());
    QVERIFY(m_sim.requests().filter(QStringLiteral("0x004 ")).isEmpty());
}

// SW-Update: the module restarts as its drive, the tool asks for the file
// and copies it under the brand's name (a file too large for the drive is
// refused and asked again), then connects and checks the version.
void TestOnlineUpdateFlow::manualUpdate()
{
    QTemporaryDir files;
    const QString good = files.filePath(QStringLiteral("68924.zvo"));
    QCOMPARE(QProcess::execute(QStringLiteral(ZVO_MODULE_SIM),
                               {QStringLiteral("--make-firmware"), good, QStringLiteral("--article"),
                                QStringLiteral("64358"), QStringLiteral("--fw-version"), QStringLiteral("4.61")}),
             0);
    const QString large = files.filePath(QStringLiteral("large.zvo"));
    {
        QFile f(large);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(600000, 'L'));
    }
    BoxCatcher catcher(QStringLiteral("&Yes"));
    QStringList answers{large, good};
    QStringList asked;
    m_window->setFirmwareFileQuestion([&](const QString &root, const QString &fileName) {
        asked << root + fileName;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });
    QVERIFY(m_sim.start(kOldSoftware));
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageLayer()->isBusy(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(w<QPushButton>("Update_Button")->isEnabled(), 10000);
    w<QPushButton>("Update_Button")->click();
    QTRY_VERIFY_WITH_TIMEOUT(statusLines().contains(QStringLiteral("Update successfull. Done.")), 30000);
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked.at(0).endsWith(QStringLiteral("/firmware.zvo")));
    QVERIFY(statusLines().filter(QStringLiteral("cannot be used: the file is larger than the update drive")).size() == 1);
    QVERIFY(statusLines().contains(QStringLiteral("The module runs software 4.61.")));
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_sw_info")->text(), QStringLiteral("Module: 4.61 / 10-01-2017"), 10000);
    QCOMPARE(w<QPushButton>("Connect_Button")->text(), QStringLiteral("Dis&connect"));
    QCOMPARE(catcher.boxes.size(), 1);   // the question before update mode only
}

// No file chosen: the module stays in update mode, the user is told how to
// go on, and the tool waits for no module.
void TestOnlineUpdateFlow::manualUpdateCancelled()
{
    BoxCatcher catcher(QStringLiteral("&Yes"));
    int asked = 0;
    m_window->setFirmwareFileQuestion([&](const QString &, const QString &) {
        ++asked;
        return QString();
    });
    m_window->setReconnectTimeout(1000);
    QVERIFY(m_sim.start(kOldSoftware));
    connectToSim();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageLayer()->isBusy(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(w<QPushButton>("Update_Button")->isEnabled(), 10000);
    w<QPushButton>("Update_Button")->click();
    QTRY_COMPARE_WITH_TIMEOUT(asked, 1, 10000);
    QVERIFY(statusLines().last().startsWith(QStringLiteral("No firmware file was copied. The module stays in update mode: "
                                                           "copy a firmware for it onto its update drive as \"firmware.zvo\"")));
    QVERIFY(!m_window->messageLayer()->updater()->isBusy());
    QTest::qWait(2000);
    QVERIFY(!m_window->waitingForModule());
    // The question, perhaps the notice that the module is in update mode,
    // but no "did not come back".
    for (const CaughtBox &box : catcher.boxes)
        QVERIFY2(!box.text.contains(QStringLiteral("did not come back")), qPrintable(box.title + box.text));
    QVERIFY2(catcher.boxes.size() == 1 || catcher.boxes.at(1).title == QStringLiteral("Module is in update mode"),
             qPrintable(catcher.boxes.value(1).title));
}

// A certificate the tool cannot trust is said where the offer would be.
void TestOnlineUpdateFlow::certificateProblemIsShown()
{
    QTemporaryDir dir;
    QFile ini(m_service.iniFile());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QByteArray content;
    for (const QByteArray &line : ini.readAll().split('\n'))
        if (!line.startsWith("CaCertificates"))
            content += line + '\n';
    QFile untrusting(dir.filePath(QStringLiteral("service.ini")));
    QVERIFY(untrusting.open(QIODevice::WriteOnly));
    untrusting.write(content);
    untrusting.close();
    qputenv("ZVO_SERVICE_CONFIG", QFile::encodeName(untrusting.fileName()));
    m_window.reset(new MainWindow);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageLayer()->updater()->indexProblem().isEmpty(), 15000);
    QVERIFY(m_sim.start(kOldSoftware));
    connectToSim();
    const QString said = QStringLiteral("Online: the update service could not be reached safely: its certificate is "
                                        "not from a trusted authority");
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("label_OnlineAvailable")->text(), said, 10000);
    QVERIFY(!w<QPushButton>("OnlineUpdate_Button")->isEnabled());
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

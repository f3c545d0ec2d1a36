// The online updater: its index rules, and the installation of a firmware on
// update drives that are directories announced as simulated volumes.
#include "zvotestmain.h"

#include "manufacturerdetails.h"
#include "onlineupdate.h"
#include "zvodevices.h"
#include "updateservice.h"
#include "rununtil.h"
#include "zvoclock.h"

#include <QCryptographicHash>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Drives the online updater through its public calls and judges it by its signals, its
// installation state and the files it leaves behind. Drives and ports are JSON entries in a
// simulated device directory, which init() empties before each data row; the drives themselves are
// temporary directories. Many installation cases hand the updater a stepped clock and move time
// forward themselves, while cases with HTTP run on wall time against the update service or a tiny
// local server. Such a case starts the server, points the updater at it, fetches the index and
// then asks for a download. The update service and its logs outlive the single test, whereas each
// updater is a local object of its test.
class TestOnlineUpdate : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these two by name and runs them around each data row, not just around each
    // function, so a drive or port announced in one row is gone before the next.
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row
    // built there. Renaming only one of the two leaves the test without its columns, and QFETCH
    // then fails.
    void versionRules_data();
    void versionRules();
    void modelMapping_data();
    void modelMapping();
    void modelLookup_data();
    void modelLookup();
    void urlRules_data();
    void urlRules();
    void nothingBeforeTheIndex();

    void installsOnEveryBrand_data();
    void installsOnEveryBrand();
    void unusableDrivesAreNeverWritten_data();
    void unusableDrivesAreNeverWritten();
    void refusedWriteEndsTheInstallation();
    void emptyImageIsNeverWritten();
    void rebootTimeout();
    void installedVersionDecides_data();
    void installedVersionDecides();
    void driveBackIsWrittenOnce_data();
    void driveBackIsWrittenOnce();
    void manualInstallation_data();
    void manualInstallation();
    void noResponseEnds_data();
    void noResponseEnds();
    void installsOnTheTargetOnly_data();
    void installsOnTheTargetOnly();
    void portOfTarget_data();
    void portOfTarget();

    // Against the update service stand-in (nginx, TLS, Basic authentication).
    void indexWithCredentials();
    void refusedIndex_data();
    void refusedIndex();
    void firmwareDownloads_data();
    void firmwareDownloads();
    void credentialsStayWithTheService();
    void oneUpdateAtATime();
    void listOfCarsCheck_data();
    void listOfCarsCheck();
    void everyUpdateEndsOnce_data();
    void everyUpdateEndsOnce();
    void cancelEndsOnce_data();
    void cancelEndsOnce();

private:
    // Call this inside QVERIFY before configure(), url() or writeIndex(): those three use
    // m_service without testing it for null.
    zvoUpdateService *service();
    // An updater for the stand-in (trusting its authority unless told not to).
    void configure(onlineupdate &updater, bool trust = true, const QString &password = QString());
    // True only when the updater reports an index it accepted; a timeout and a reported failure
    // both give false.
    bool fetchIndex(onlineupdate &updater);
    void writeIndex(const QString &body);
    QString url(const QString &relative) const;

    // Kept for the life of the test object, so its request logs grow from test to test. Checks
    // that search the main log therefore look for file names no other test uses, such as once.zvo
    // or list-1.75.zvo.
    QScopedPointer<zvoUpdateService> m_service;
    // Announces a directory as a mounted volume; returns its root path.
    QString addVolume(const QString &label, qint64 total, qint64 available, bool ready,
                      const QString &root = QString());
    void addModulePort();
    // Runs the poll until the installation is idle again or `ms` passed
    // (on the updater's clock: a stepped one is stepped).
    bool waitIdle(onlineupdate &updater, int ms);
    // Steps m_clock until `done` holds or `ms` of its time have passed.
    template <typename Done> bool step(Done done, int ms = 5000) { return runUntil(m_clock.data(), ms, done); }
    // The cases that need no network run the updater on this clock: its
    // drive search, poll and waits for the module take no wall time.
    QScopedPointer<zvoSteppedClock> m_clock;

    // Holds the directories that act as drives. They lie outside the simulated device directory,
    // so removing a volume's announcement leaves the drive's files in place, which is what lets a
    // test make a drive vanish and return.
    QScopedPointer<QTemporaryDir> m_drives;
    // Counts on across rows and is not reset by init(). Directory names and announcement files are
    // built from it, so two volumes of one test cannot overwrite each other.
    int m_volumes = 0;
};

// Gives the coming row a new clock, new drive directories and an empty device directory. Replacing
// the clock is possible because the updaters that hold a plain pointer to the old one were locals
// of the previous test and are already destroyed.
void TestOnlineUpdate::init()
{
    m_clock.reset(new zvoSteppedClock(1000));
    m_drives.reset(new QTemporaryDir);
    // Cleared here as well as in cleanup(), so that entries left by a run that ended early are not
    // taken for drives of this one.
    QDir(zvoDevices::simulatedDeviceDirectory()).removeRecursively();
    // QFile::open() creates a file but not its directory. Without these two directories
    // addVolume() and addModulePort() would write nothing, and the tests would wait for devices
    // that were never announced.
    QDir().mkpath(zvoDevices::simulatedDeviceDirectory() + QStringLiteral("/volumes"));
    QDir().mkpath(zvoDevices::simulatedDeviceDirectory() + QStringLiteral("/ports"));
}

void TestOnlineUpdate::cleanup()
{
    QDir(zvoDevices::simulatedDeviceDirectory()).removeRecursively();
}

// Announces a drive with whatever size, free space and readiness the test wants; the directory
// behind it has none of these limits, so a volume said to have 0 bytes free can still be written.
// Pass an existing root to bring the same drive back, or leave it empty for a new directory.
QString TestOnlineUpdate::addVolume(const QString &label, qint64 total, qint64 available, bool ready,
                                    const QString &root)
{
    QString path = root;
    if (path.isEmpty()) {
        path = m_drives->filePath(QStringLiteral("drive%1").arg(m_volumes));
        QDir().mkpath(path);
    }
    const QJsonObject o{{"rootPath", path}, {"label", label}, {"bytesTotal", double(total)},
                        {"bytesAvailable", double(available)}, {"ready", ready}};
    // The counter moves on here, after the directory name was formed, so drive3 is announced by
    // v3.json. When a root is passed in, the entry gets a new number while the path stays the
    // same.
    QFile f(zvoDevices::simulatedDeviceDirectory() + QStringLiteral("/volumes/v%1.json").arg(m_volumes++));
    f.open(QIODevice::WriteOnly);
    // The file is closed, and with that flushed, when the function returns. The updater looks at
    // the entry only after that, so it does not meet half a JSON document.
    f.write(QJsonDocument(o).toJson());
    return path;
}

// The entry has neither serial number nor place, which is enough for an updater that was given no
// target module. The file name is fixed, so a second call replaces the port instead of adding
// another.
void TestOnlineUpdate::addModulePort()
{
    const QJsonObject o{{"portName", "/dev/null"}, {"vendorId", 0xFFFF}, {"productId", 5}};
    QFile f(zvoDevices::simulatedDeviceDirectory() + QStringLiteral("/ports/module.json"));
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(o).toJson());
}

// Serves both kinds of updater. On a stepped clock it advances that clock, so a limit of 5000
// costs hardly any wall time; otherwise it runs the event loop in slices of 10 ms until the time
// is up. False means the installation was still going when the time ran out.
bool TestOnlineUpdate::waitIdle(onlineupdate &updater, int ms)
{
    // isStepped() is what permits the cast below: an updater without a clock from setClock() has
    // to take the wall-clock path instead.
    if (updater.clock()->isStepped())
        return runUntil(static_cast<zvoSteppedClock *>(updater.clock()), ms,
                        [&] { return updater.installState() == onlineupdate::Idle; });
    QElapsedTimer clock;
    clock.start();
    while (updater.installState() != onlineupdate::Idle && clock.elapsed() < ms)
        QTest::qWait(10);
    // Asks for the state once more rather than returning how the loop ended, so an installation
    // that became idle in the last slice still counts.
    return updater.installState() == onlineupdate::Idle;
}

// The number is major times 100 plus minor, and the display is the same number written with two
// minor digits. Text and number must agree this way because versions are compared by number but
// shown as text.
void TestOnlineUpdate::versionRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1.74") << "1.74" << qint64(174) << "1.74";
    // The minor part is a whole number, not a decimal fraction: 1.7 gives 1 * 100 + 7 = 107 and is
    // shown as 1.07. By the same rule 1.5 is 105 and lies below 1.50, which is 150.
    QTest::newRow("1.7") << "1.7" << qint64(107) << "1.07";
    QTest::newRow("1.5 vs 1.50") << "1.5" << qint64(105) << "1.05";
    QTest::newRow("1.50") << "1.50" << qint64(150) << "1.50";
    QTest::newRow("major only") << "2" << qint64(200) << "2.00";
    QTest::newRow("third part ignored") << "4.61.9" << qint64(461) << "4.61";
    // Each part that is no number counts as 0 on its own: "abc" has no usable major part and gives
    // 0, while "3.x" keeps its major part and gives 300.
    QTest::newRow("not a number") << "abc" << qint64(0) << "0.00";
    QTest::newRow("minor not a number") << "3.x" << qint64(300) << "3.00";
    QTest::newRow("empty") << "" << qint64(0) << "0.00";
}

void TestOnlineUpdate::versionRules()
{
    QFETCH(QString, text);
    QFETCH(qint64, number);
    QFETCH(QString, shown);
    QCOMPARE(onlineupdate::versionNumber(text), number);
    QCOMPARE(onlineupdate::versionDisplay(text), shown);
}

// Three models share one firmware, and the same three with "-1" share another. The message belongs
// to the mapping: where the model stays as it is, the text must stay empty too.
void TestOnlineUpdate::modelMapping_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("mapped");
    QTest::addColumn<QString>("message");
    for (const char *m : { "64358", "64357", "67318" })
        QTest::newRow(m) << m << "68924" << "Using 68924 as update";
    for (const char *m : { "64358-1", "64357-1", "67318-1" })
        QTest::newRow(m) << m << "61795" << "Using 61795 as update";
    QTest::newRow("68924 itself") << "68924" << "68924" << "";
    QTest::newRow("other") << "12345" << "12345" << "";
    // The whole text has to match. A trailing blank or another suffix makes it a different model,
    // which passes through unchanged and without a message.
    QTest::newRow("not whole text") << "64358 " << "64358 " << "";
    QTest::newRow("suffix") << "64358-2" << "64358-2" << "";
}

void TestOnlineUpdate::modelMapping()
{
    QFETCH(QString, model);
    QFETCH(QString, mapped);
    QFETCH(QString, message);
    // Starts out null, and a null QString compares equal to an empty one. The rows that expect no
    // message therefore pass whether mapModel() clears the text or leaves it alone.
    QString said;
    QCOMPARE(onlineupdate::mapModel(model, &said), mapped);
    QCOMPARE(said, message);
}

// The url attribute serves as a label that tells which element was found, so the first row can
// show that the earlier of two equal ids wins.
void TestOnlineUpdate::modelLookup_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("url");   // of the element found; "-" for none
    QTest::newRow("first of two") << "<u><model id='a' url='1'/><model id='a' url='2'/></u>" << "a" << "1";
    QTest::newRow("any depth") << "<u><g><h><model id='b' url='deep'/></h></g></u>" << "b" << "deep";
    QTest::newRow("case counts") << "<u><model id='A' url='1'/></u>" << "a" << "-";
    QTest::newRow("other tag") << "<u><modell id='a' url='1'/></u>" << "a" << "-";
    // The search covers the descendants of the root element, so a document that consists of a
    // single model element offers nothing.
    QTest::newRow("root itself is not below the root") << "<model id='a' url='1'/>" << "a" << "-";
    // An absent attribute reads as empty text in QDomElement, so an empty id finds an element that
    // has no id at all.
    QTest::newRow("missing id is empty") << "<u><model url='1'/></u>" << "" << "1";
    QTest::newRow("not xml") << "<u><model id='a' url='1'>" << "a" << "-";
    QTest::newRow("empty") << "" << "a" << "-";
}

void TestOnlineUpdate::modelLookup()
{
    QFETCH(QString, index);
    QFETCH(QString, id);
    QFETCH(QString, url);
    const QDomElement e = onlineupdate::findModelElement(index, id);
    // A null element would also return empty text for the attribute. Turning it into "-" keeps
    // "nothing found" apart from an element found without a url.
    QCOMPARE(e.isNull() ? QStringLiteral("-") : e.attribute(QStringLiteral("url")), url);
}

// Two separate questions are asked of each address: whether it may be fetched at all, and whether
// it belongs to the update service. The second needs the same scheme, host and port as the base,
// so an address can be allowed without being the service's own.
void TestOnlineUpdate::urlRules_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("service");
    const QString base = QStringLiteral("https://update.example.com/api/firmware/");
    QTest::newRow("same host") << base << "https://update.example.com/files/x.zvo" << true << true;
    // Port 443 is the default of https, so naming it does not make this another server; 8443
    // further down does.
    QTest::newRow("same host, explicit port") << base << "https://update.example.com:443/x" << true << true;
    QTest::newRow("host case") << base << "https://UPDATE.example.com/x" << true << true;
    QTest::newRow("other host") << base << "https://cdn.example.net/x" << true << false;
    QTest::newRow("other port") << base << "https://update.example.com:8443/x" << true << false;
    // Plain http is refused under an https base even on the same host, while the rows with an http
    // base accept it. The base address sets how strict the rule is.
    QTest::newRow("http under https") << base << "http://update.example.com/x" << false << false;
    QTest::newRow("file") << base << "file:///etc/passwd" << false << false;
    QTest::newRow("qrc") << base << "qrc:/myBin/x" << false << false;
    QTest::newRow("data") << base << "data:text/plain,abc" << false << false;
    QTest::newRow("ftp") << base << "ftp://update.example.com/x" << false << false;
    QTest::newRow("relative") << base << "files/x.zvo" << false << false;
    QTest::newRow("empty") << base << "" << false << false;
    const QString local = QStringLiteral("http://127.0.0.1:8080/api/firmware/");
    QTest::newRow("http under http") << local << "http://127.0.0.1:8080/x" << true << true;
    // Host and port equal those of the base, but the scheme differs: the address may be fetched,
    // yet it does not count as the service.
    QTest::newRow("https under http") << local << "https://127.0.0.1:8080/x" << true << false;
    QTest::newRow("http other port") << local << "http://127.0.0.1:9090/x" << true << false;
}

void TestOnlineUpdate::urlRules()
{
    QFETCH(QString, base);
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QFETCH(bool, service);
    onlineupdate updater;
    updater.setServerUrl(base);
    QCOMPARE(updater.isAllowedUrl(QUrl(url)), allowed);
    QCOMPARE(updater.isServiceUrl(QUrl(url)), service);
}

// Without an index there is nothing to look a model up in, so no message and no download may
// follow. The request still has to end with one outcome, because an owner that waits for
// updateEnded would otherwise wait for ever.
void TestOnlineUpdate::nothingBeforeTheIndex()
{
    onlineupdate updater;
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    QSignalSpy got(&updater, &onlineupdate::gotFirmware);
    QSignalSpy ended(&updater, &onlineupdate::updateEnded);
    QVERIFY(!updater.indexReceived());
    updater.downloadFirmware(QStringLiteral("64358"));
    QVERIFY(updater.availableFirmwareText(QStringLiteral("64358")).isNull());
    // Lets the event loop run before the counts are read. Zero signals straight after the call
    // would prove nothing about those sent a little later.
    QTest::qWait(50);
    QCOMPARE(said.count(), 0);
    QCOMPARE(got.count(), 0);
    // the update has ended all the same, and says so once
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).value<zvoUpdateOutcome>().kind, zvoUpdateOutcome::NotOffered);
    QVERIFY(!updater.isBusy());
}

// Each brand appears with and without an image already on its drive, since removing the old file
// is a step of its own with its own message.
void TestOnlineUpdate::installsOnEveryBrand_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("oldFile");
    // The label decides the name under which the image is saved, so each pair ties a volume label
    // to the one file expected on that drive.
    const char *brands[][2] = { { "ZELVANOFLSH", "/firmware.zvo" }, { "QUILLONXDRV", "/firmware.qlx" },
                                { "MIRSAVOLTRA", "/firmware.bin" } };
    for (auto &b : brands) {
        QTest::addRow("%s, old file", b[0]) << b[0] << b[1] << true;
        QTest::addRow("%s, no old file", b[0]) << b[0] << b[1] << false;
    }
}

// Follows a whole installation: find the drive, write the image, wait for the module's port, then
// compare versions. The state is checked at each stage, so a failure shows which step did not
// happen.
void TestOnlineUpdate::installsOnEveryBrand()
{
    QFETCH(QString, label);
    QFETCH(QString, file);
    QFETCH(bool, oldFile);

    // A volume of another brand's label but not an update drive comes first.
    addVolume(QStringLiteral("ZELVANOFLSH"), 512000, 1, true);
    // The volume announced before this one has one byte free, this one has none. For the
    // ZELVANOFLSH rows the labels are the same, so the free space alone tells the two apart.
    const QString root = addVolume(label, 512000, 0, true);
    if (oldFile) {
        QFile old(root + file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old image");
    }
    const QByteArray image = QByteArray(40000, '\x5A') + QByteArray("end");
    onlineupdate updater;
    updater.setClock(m_clock.data());
    updater.setFirmware(image);
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    updater.startInstallation();
    QCOMPARE(updater.installState(), int(onlineupdate::WaitForDrive));

    // The updater reaches this state once the image is on the drive, which is why the file can be
    // read back right after it.
    QVERIFY(step([&] { return updater.installState() == onlineupdate::WaitForModule; }));
    QFile written(root + file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), image);

    addModulePort();
    QVERIFY(step([&] { return updater.installState() == onlineupdate::VerifyVersion; }));
    // setFirmware() was called without a version here, so there is nothing to compare with and
    // whatever version the module names ends the installation as a success.
    updater.moduleVersionReported(4, 61);
    QCOMPARE(updater.installState(), int(onlineupdate::Idle));

    // "Old Firmware removed" is expected in both kinds of row, but the attempt is announced only
    // where a file existed. The lists are compared whole, so an extra message or a different order
    // fails as well.
    QStringList expected;
    if (oldFile)
        expected << QStringLiteral("Trying to remove old Firmware [..%1]").arg(file);
    expected << QStringLiteral("Old Firmware removed [..%1]").arg(file) << QStringLiteral("New Firmware saved. Trying Reboot.")
             << QStringLiteral("The module is back. Checking its software version...")
             << QStringLiteral("The module runs software 4.61.") << QStringLiteral("Update successfull. Done.");
    QStringList texts;
    for (const QList<QVariant> &call : said)
        texts << call.at(0).toString();
    QCOMPARE(texts, expected);
}

// Each row differs in one property from a usable drive, which has the label ZELVANOFLSH, 512000
// bytes in total, none free, and is ready. A failing row thus names the check that no longer
// works.
void TestOnlineUpdate::unusableDrivesAreNeverWritten_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<bool>("ready");
    QTest::newRow("one byte free") << "ZELVANOFLSH" << qint64(512000) << qint64(1) << true;
    QTest::newRow("not ready") << "ZELVANOFLSH" << qint64(512000) << qint64(0) << false;
    // The total must be exactly 512000: one byte less is refused here and one byte more in the
    // next row.
    QTest::newRow("too small") << "ZELVANOFLSH" << qint64(511999) << qint64(0) << true;
    QTest::newRow("too large") << "ZELVANOFLSH" << qint64(512001) << qint64(0) << true;
    QTest::newRow("label lower case") << "zelvanoflsh" << qint64(512000) << qint64(0) << true;
    QTest::newRow("label with blank") << "ZELVANOFLSH " << qint64(512000) << qint64(0) << true;
}

void TestOnlineUpdate::unusableDrivesAreNeverWritten()
{
    QFETCH(QString, label);
    QFETCH(qint64, total);
    QFETCH(qint64, available);
    QFETCH(bool, ready);
    const QString root = addVolume(label, total, available, ready);

    onlineupdate updater;
    updater.setClock(m_clock.data());
    updater.setFirmware(QByteArray(100, 'x'));
    // Far below the 5000 that waitIdle() allows, so the installation has to end by its own limit
    // and not because the test lost patience.
    updater.setDriveSearchLimit(400);
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    updater.startInstallation();
    QVERIFY(waitIdle(updater, 5000));
    // The directory was created empty for this row, so any file in it could only come from the
    // updater.
    QVERIFY(QDir(root).entryList(QDir::Files).isEmpty());
    // The search gives up with one clear message instead of polling for ever.
    QCOMPARE(said.count(), 1);
    QVERIFY2(said.at(0).at(0).toString().contains(QStringLiteral("did not appear")), qPrintable(said.at(0).at(0).toString()));
}

// The drive passes the checks, but its root accepts no new file, so the failure comes from the
// write itself. The installation has to give its reason and stop instead of trying again at the
// next poll.
void TestOnlineUpdate::refusedWriteEndsTheInstallation()
{
#ifndef Q_OS_LINUX
    QSKIP("needs a directory in which nobody, not even root, can create a file");
#else
    // Not even root can create a file in a process directory.
    addVolume(QStringLiteral("ZELVANOFLSH"), 512000, 0, true, QStringLiteral("/proc/self"));
    onlineupdate updater;
    updater.setClock(m_clock.data());
    updater.setFirmware(QByteArray(100, 'x'));
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    updater.startInstallation();
    QVERIFY(waitIdle(updater, 5000));
    QStringList texts;
    for (const QList<QVariant> &call : said)
        texts << call.at(0).toString();
    // value() returns an empty string for a missing index, so too few messages show up as a failed
    // comparison and not as an assertion inside the list.
    QCOMPARE(texts.value(0), QStringLiteral("Old Firmware removed [../firmware.zvo]"));
    QCOMPARE(texts.value(1), QStringLiteral("New Firmware cannot be saved!"));
    QCOMPARE(texts.size(), 3);   // and the reason
    // Both timers stopped: nothing more comes.
    m_clock->advance(200);
    // An installation still polling would have tried the drive again while the clock moved and
    // added further messages.
    QCOMPARE(said.count(), 3);
#endif
}

// setFirmware() is deliberately absent, so the updater holds no image while the drive itself is
// usable. It must report a failed save and leave no file of length zero on the drive.
void TestOnlineUpdate::emptyImageIsNeverWritten()
{
    const QString root = addVolume(QStringLiteral("ZELVANOFLSH"), 512000, 0, true);
    onlineupdate updater;
    updater.setClock(m_clock.data());
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    updater.startInstallation();
    QVERIFY(waitIdle(updater, 5000));
    QVERIFY(!QFile::exists(root + QStringLiteral("/firmware.zvo")));
    // Guards the access to the second message below. The first one is not examined here.
    QVERIFY(said.count() >= 2);
    QCOMPARE(said.at(1).at(0).toString(), QStringLiteral("New Firmware cannot be saved!"));
}

// The image is written, but no port is announced afterwards, so the wait for the module runs out
// after 300 on the stepped clock.
void TestOnlineUpdate::rebootTimeout()
{
    addVolume(QStringLiteral("MIRSAVOLTRA"), 512000, 0, true);
    onlineupdate updater;
    updater.setClock(m_clock.data());
    updater.setFirmware(QByteArray(100, 'x'));
    updater.setRebootTimeout(300);
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    QSignalSpy ended(&updater, &onlineupdate::updateEnded);
    updater.startInstallation();
    QVERIFY(waitIdle(updater, 5000));
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("Reboot failed. Please contact Zelvano Support."));
    QCOMPARE(ended.count(), 1);
    const zvoUpdateOutcome outcome = ended.at(0).at(0).value<zvoUpdateOutcome>();
    QCOMPARE(outcome.kind, zvoUpdateOutcome::InstallFailed);
    QCOMPARE(outcome.cause, zvoUpdateOutcome::NotBack);
    // The outcome is a failure and still says that the drive was changed. The owner needs both
    // facts, since the module may already hold the new image.
    QVERIFY(outcome.firmwareWritten);
    // Taken after the end was reported, so that a port showing up late can be seen to add no
    // message.
    const int count = said.count();
    // A module that shows up afterwards changes nothing.
    addModulePort();
    m_clock->advance(200);
    QCOMPARE(said.count(), count);
}

namespace {

// Returns the first argument of each recorded message in the order sent. The list is a copy:
// messages that arrive later are missing from it, so tests that wait for a text call this again at
// each step.
QStringList broadcastTexts(const QSignalSpy &said)
{
    QStringList texts;
    for (const QList<QVariant> &call : said)
        texts << call.at(0).toString();
    return texts;
}

} // namespace

// Back as a serial port is not yet installed: only the version the module
// then names tells whether the new software runs.
void TestOnlineUpdate::installedVersionDecides_data()
{
    QTest::addColumn<QString>("offered");   // version of the image; "" none known
    QTest::addColumn<int>("major");         // what the module names afterwards
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("last");      // the last text
    QTest::newRow("the installed version") << "4.61" << 4 << 61 << "Update successfull. Done.";
    QTest::newRow("still the old version")
        << "4.61" << 4 << 60
        << "The update did not take: the module runs software 4.60, not the installed 4.61. Please disconnect the "
           "module, connect it again and repeat the update. If it fails again, please contact Zelvano support.";
    // 4.62 is higher than the installed 4.61 and still counts as a failure: the versions must be
    // equal, a newer one is not enough.
    QTest::newRow("another version") << "4.61" << 4 << 62
                                     << "The update did not take: the module runs software 4.62, not the installed "
                                        "4.61. Please disconnect the module, connect it again and repeat the update. "
                                        "If it fails again, please contact Zelvano support.";
    // An image without a known version leaves nothing to compare, so the answer 4.60 that fails
    // above is accepted here.
    QTest::newRow("no version known") << "" << 4 << 60 << "Update successfull. Done.";
}

void TestOnlineUpdate::installedVersionDecides()
{
    QFETCH(QString, offered);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, last);
    addVolume(QStringLiteral("ZELVANOFLSH"), 512000, 0, true);
    // No stepped clock is set, so the drive search and the polls take real time and the test waits
    // with QTRY_COMPARE, which runs the event loop.
    onlineupdate updater;
    updater.setFirmware(QByteArray(100, 'x'), offered);
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    updater.startInstallation();
    QTRY_COMPARE(updater.installState(), int(onlineupdate::WaitForModule));
    // A version named before the module was seen back counts too (the
    // owner may connect first).
    addModulePort();
    QTRY_COMPARE(updater.installState(), int(onlineupdate::VerifyVersion));
    QVERIFY(updater.isBusy());
    updater.moduleVersionReported(major, minor);
    QCOMPARE(updater.installState(), int(onlineupdate::Idle));
    QVERIFY(!updater.isBusy());
    QCOMPARE(said.last().at(0).toString(), last);
    // Counts the success text over the whole run, so it may not have been sent early, for instance
    // when the port appeared and the version was still unknown.
    QCOMPARE(broadcastTexts(said).count(QStringLiteral("Update successfull. Done.")),
             last == QLatin1String("Update successfull. Done.") ? 1 : 0);
    // A later version answer (the next connection) says nothing.
    const int count = said.count();
    updater.moduleVersionReported(4, 61);
    QCOMPARE(said.count(), count);
}

// A module that comes back as its update drive instead of its port gets the
// image written once more; a second time the installation gives up at once.
void TestOnlineUpdate::driveBackIsWrittenOnce_data()
{
    QTest::addColumn<bool>("sameDrive");   // the drive comes back at the same place, or elsewhere
    QTest::addColumn<int>("returns");      // how often it comes back as the drive
    QTest::newRow("same drive, once") << true << 1;
    QTest::newRow("another drive, once") << false << 1;
    // With two returns the image is still written only twice: the second return ends the
    // installation instead of leading to a third write.
    QTest::newRow("same drive, twice") << true << 2;
}

void TestOnlineUpdate::driveBackIsWrittenOnce()
{
    QFETCH(bool, sameDrive);
    QFETCH(int, returns);
    const QByteArray image = QByteArray(1000, 'n') + "new";
    const QString volumes = zvoDevices::simulatedDeviceDirectory() + QStringLiteral("/volumes");
    QString root = addVolume(QStringLiteral("ZELVANOFLSH"), 512000, 0, true);
    onlineupdate updater;
    updater.setClock(m_clock.data());
    updater.setFirmware(image, QStringLiteral("4.61"));
    updater.setRebootTimeout(60000);   // the wait for the module is not what ends this
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    updater.startInstallation();
    // With returns = 1, round 0 sees the first write and sends the drive back, and round 1 sees
    // the second write and leaves the loop for the success path. With returns = 2, round 1 sends
    // the drive back once more, expects the installation to give up and returns from the test, so
    // round 2 is not reached.
    for (int round = 0; round <= returns; ++round) {
        QVERIFY(step([&] { return broadcastTexts(said).count(QStringLiteral("New Firmware saved. Trying Reboot.")) == round + 1; }));
        QCOMPARE(updater.installState(), int(onlineupdate::WaitForModule));
        QFile written(root + QStringLiteral("/firmware.zvo"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), image);
        written.close();
        if (round == returns)
            break;
        // The module restarts: the drive goes, then comes back with the old
        // image (the module's own file) on it.
        QDir(volumes).removeRecursively();
        QDir().mkpath(volumes);
        // Three poll intervals without the volume give the updater the chance to notice that the
        // drive is gone. Announced again at once, it would look like a drive that has not
        // restarted yet.
        m_clock->advance(3 * onlineupdate::kPollIntervalMs);
        QCOMPARE(updater.installState(), int(onlineupdate::WaitForModule));
        // An empty root makes addVolume() create another directory, so the drive returns under a
        // different path; otherwise the former path is used again.
        if (!sameDrive)
            root.clear();
        root = addVolume(QStringLiteral("ZELVANOFLSH"), 512000, 0, true, root);
        // Opening for writing truncates the image from the first write. When the next round reads
        // the new image here, it must have been written again and cannot be a remainder.
        QFile old(root + QStringLiteral("/firmware.zvo"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old image");
        old.close();
        // This is the second return. One more write would be possible, but the updater has to stop
        // and ask for the module to be reconnected.
        if (round == 1) {
            QVERIFY(waitIdle(updater, 5000));
            QCOMPARE(said.last().at(0).toString(),
                     QStringLiteral("The module restarted as its update drive again without installing the firmware. "
                                    "Please disconnect the module, connect it again and repeat the update. If it "
                                    "fails again, please contact Zelvano support."));
            QVERIFY(!updater.isBusy());
            return;
        }
    }
    QVERIFY(broadcastTexts(said).contains(QStringLiteral(
        "The module restarted as its update drive without installing the firmware. The firmware is written once more.")));
    QCOMPARE(broadcastTexts(said).count(QStringLiteral("New Firmware saved. Trying Reboot.")), 2);
    addModulePort();
    QVERIFY(step([&] { return updater.installState() == onlineupdate::VerifyVersion; }));
    updater.moduleVersionReported(4, 61);
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("Update successfull. Done."));
}

// The manual update: the drive asks for a file, which is copied under the
// brand's name when it is a regular file that fits the drive.
void TestOnlineUpdate::manualInstallation_data()
{
    QTest::addColumn<QString>("choice");    // "good", "large", "empty", "folder", "missing", "" cancelled
    QTest::addColumn<QString>("refusal");   // the reason given; empty when taken
    QTest::newRow("good file") << "good" << "";
    // The limit is the size of the drive that was found, 512000 bytes, and the file made for this
    // row is one byte longer.
    QTest::newRow("larger than the drive") << "large" << "the file is larger than the update drive (512000 bytes)";
    QTest::newRow("empty") << "empty" << "the file is empty";
    QTest::newRow("a folder") << "folder" << "it is not a regular file";
#ifdef Q_OS_UNIX
    QTest::newRow("a pipe") << "fifo" << "it is not a regular file";
#endif
    QTest::newRow("cancelled") << "" << "";
}

// The updater finds the drive, asks for a file through firmwareFileWanted and stays in WaitForFile
// until installFile() accepts one or the installation is cancelled. A refused file does not end
// the wait, so the user can choose another.
void TestOnlineUpdate::manualInstallation()
{
    QFETCH(QString, choice);
    QFETCH(QString, refusal);
    const QString root = addVolume(QStringLiteral("QUILLONXDRV"), 512000, 0, true);
    // An image already on the drive makes damage visible: after a refusal it must be unchanged,
    // which shows that the chosen file is checked before the old one is touched.
    QFile own(root + QStringLiteral("/firmware.qlx"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("the module's own image");
    own.close();

    const QByteArray image = QByteArray(2000, 'm') + "manual";
    // The chosen file is named differently from the target, so finding its content in firmware.qlx
    // shows that the brand's name is used and not the file's own.
    QString path = m_drives->filePath(QStringLiteral("68924.zvo"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Choices other than "good" and "large" write nothing, and the file left with no bytes is what
    // the "empty" row offers.
    if (choice == QLatin1String("good"))
        file.write(image);
    else if (choice == QLatin1String("large"))
        file.write(QByteArray(512001, 'L'));
    file.close();
    if (choice == QLatin1String("folder"))
        path = m_drives->path();
#ifdef Q_OS_UNIX
    if (choice == QLatin1String("fifo")) {
        // Opening a pipe for reading blocks until someone writes to it. The file type has to be
        // refused before any attempt to read, or this row would hang.
        path = m_drives->filePath(QStringLiteral("pipe.zvo"));
        QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {path}), 0);
    }
#endif

    onlineupdate updater;
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    QSignalSpy wanted(&updater, &onlineupdate::firmwareFileWanted);
    // The two numbers are the version the module runs before the update. A file chosen by hand
    // comes with no offered version, so the old one is what the later answer is held against.
    updater.startManualInstallation(4, 60);
    QVERIFY(updater.isBusy());
    QVERIFY(wanted.wait(5000));
    QCOMPARE(updater.installState(), int(onlineupdate::WaitForFile));
    QCOMPARE(wanted.at(0).at(0).toString(), root);
    QCOMPARE(wanted.at(0).at(1).toString(), QStringLiteral("/firmware.qlx"));
    QCOMPARE(wanted.at(0).at(2).toLongLong(), qint64(512000));
    QVERIFY(broadcastTexts(said).contains(QStringLiteral(
        "The update drive of the module is ready. Choose the firmware file: it is copied onto the drive as "
        "\"firmware.qlx\".")));

    // Cancelling while the updater waits for a file ends the update at once, and the closing
    // message names the file as it is called on the drive.
    if (choice.isEmpty()) {
        updater.cancelInstallation();
        QCOMPARE(updater.installState(), int(onlineupdate::Idle));
        QVERIFY(!updater.isBusy());
        QVERIFY(said.last().at(0).toString().contains(QStringLiteral("\"firmware.qlx\"")));
        return;
    }
    QString error;
    const bool taken = updater.installFile(path, &error);
    QCOMPARE(taken, refusal.isEmpty());
    if (!taken) {
        // Passing both values in one arg() call replaces them in a single pass, so a percent sign
        // in the path is not mistaken for a placeholder.
        QCOMPARE(error, QStringLiteral("The file %1 cannot be used: %2").arg(QDir::toNativeSeparators(path), refusal));
        // Still waiting for a file; the drive keeps what it had.
        QCOMPARE(updater.installState(), int(onlineupdate::WaitForFile));
        QVERIFY(own.open(QIODevice::ReadOnly));
        QCOMPARE(own.readAll(), QByteArray("the module's own image"));
        updater.cancelInstallation();
        return;
    }
    QTRY_COMPARE(updater.installState(), int(onlineupdate::WaitForModule));
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), image);
    addModulePort();
    QTRY_COMPARE(updater.installState(), int(onlineupdate::VerifyVersion));
    // The version it ran before means the file was not installed.
    updater.moduleVersionReported(4, 60);
    // The answer repeats the version given at the start, so the module is back but the file was
    // not installed. The updater must say so and not report success.
    QVERIFY2(said.last().at(0).toString().startsWith(QStringLiteral("The module runs software 4.60, the same version")),
             qPrintable(said.last().at(0).toString()));
    QVERIFY(!broadcastTexts(said).contains(QStringLiteral("Update successfull. Done.")));
}

namespace {

// A small HTTP server for what the stand-in does not do: the index at
// "/index" names "/firmware"; "/silent" never answers; "/drip" announces
// 100000 bytes and sends one every 50 ms.
class TinyServer : public QObject
{
public:
    // The system picks a free port, so url() gives a usable address only after this call.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Read anew for each request of the index, so it has to be set before the updater fetches the
    // index, not before the server listens.
    QString firmwarePath;   // where the index sends the firmware download

    TinyServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The socket now belongs to this object and lives as long as the server, even when
                // its client has gone.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        // The second word of a request line such as "GET /index HTTP/1.1" is the path. value()
        // gives an empty path where there is no second word, and that matches none of the
        // branches.
        const QByteArray path = request.split(' ').value(1);
        if (path == "/index") {
            const QByteArray body = QStringLiteral("<updates><model id='68924' version='4.61' url='%1'/></updates>")
                                        .arg(url(firmwarePath))
                                        .toUtf8();
            // The length counts the bytes of the UTF-8 body. The connection stays open after the
            // answer, so the client relies on this number to know where the index ends.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        } else if (path == "/drip") {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 100000\r\n\r\n");
            // As a child of the socket the timer ends with it. At one byte per 50 ms the announced
            // 100000 bytes would take 5000 seconds, so in practice the transfer ends only when the
            // updater gives up.
            auto *drip = new QTimer(socket);
            connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            drip->start(50);
        }
        // "/silent": nothing, ever
    }

    QTcpServer m_server;
};

} // namespace

// A server that does not answer, or answers a byte now and then, ends the
// request with a message instead of holding the update for ever.
void TestOnlineUpdate::noResponseEnds_data()
{
    QTest::addColumn<QString>("index");      // path of the index
    QTest::addColumn<QString>("firmware");   // path the index names for the firmware
    QTest::addColumn<QString>("text");       // what the user is told
    // The messages give the limits in whole seconds: the 400 ms set in the test appear as 1 and
    // the 1500 ms of the download limit as 2.
    QTest::newRow("silent index") << "/silent" << "" << "the server sent nothing for 1 seconds";
    QTest::newRow("silent firmware") << "/index" << "/silent" << "Download failed the server sent nothing for 1 seconds";
    QTest::newRow("dripping firmware") << "/index" << "/drip"
                                       << "Download failed the transfer did not end within 2 seconds";
}

// Two limits are at work: one on the silence between bytes, one on the whole download. The
// dripping server sends a byte every 50 ms and so stays clear of the 400 ms limit for silence,
// which leaves the limit of 1500 ms to end the transfer.
void TestOnlineUpdate::noResponseEnds()
{
    QFETCH(QString, index);
    QFETCH(QString, firmware);
    QFETCH(QString, text);
    TinyServer server;
    server.firmwarePath = firmware;
    QVERIFY(server.listen());
    onlineupdate updater;
    updater.setServerUrl(server.url(index));
    updater.setTransferTimeout(400);
    updater.setDownloadLimit(1500);
    QElapsedTimer clock;
    clock.start();
    // An empty firmware path marks the row in which the index itself gets no answer, so the test
    // ends before any download.
    if (firmware.isEmpty()) {
        QVERIFY(!fetchIndex(updater));
        QCOMPARE(updater.indexProblem(), text);
        // fetchIndex() would return false after its own 15 seconds as well. The shorter bound
        // shows that the updater's limit ended the request.
        QVERIFY(clock.elapsed() < 10000);
        return;
    }
    QVERIFY(fetchIndex(updater));
    QSignalSpy got(&updater, &onlineupdate::gotFirmware);
    QSignalSpy ended(&updater, &onlineupdate::updateEnded);
    updater.downloadFirmware(QStringLiteral("68924"));
    QVERIFY(updater.isBusy());
    QVERIFY(got.wait(10000));
    QCOMPARE(got.at(0).at(0).value<downloadState_t>(), DownloadFailed);
    QCOMPARE(got.at(0).at(1).toString(), text);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).value<zvoUpdateOutcome>().kind, zvoUpdateOutcome::DownloadFailed);
    // Both ways of running out of time, silence and a transfer that takes too long, lead to the
    // same cause; only the text tells them apart.
    QCOMPARE(ended.at(0).at(0).value<zvoUpdateOutcome>().cause, zvoUpdateOutcome::TimedOut);
    QVERIFY(!updater.isBusy());
    QVERIFY(updater.firmwareData().isEmpty());
}

// Started by the first test that asks and then shared by the later ones, so tests without network
// use do not pay for starting nginx.
zvoUpdateService *TestOnlineUpdate::service()
{
    if (!m_service) {
        m_service.reset(new zvoUpdateService);
        QString error;
        if (!m_service->start(&error)) {
            qWarning("the update service stand-in did not start: %s", qPrintable(error));
            return nullptr;
        }
    }
    return m_service.data();
}

namespace {

// Leaves the third field empty, as drives and ports do in these tests. Rows that need the field
// filled build the structure themselves.
zvoDeviceIdentity identity(const QString &serial, const QString &place)
{
    return zvoDeviceIdentity{ serial, place, QString() };
}

// Carries the same vendor and product numbers as addModulePort(), so the updater takes it for a
// module. Serial number and place are what differ between modules.
zvoDevices::SerialPortEntry modulePort(const QString &name, const zvoDeviceIdentity &id)
{
    zvoDevices::SerialPortEntry e;
    e.portName = name;
    e.hasVendorIdentifier = e.hasProductIdentifier = true;
    e.vendorIdentifier = 0xFFFF;
    e.productIdentifier = 5;
    e.serialNumber = id.serialNumber;
    e.location = id.location;
    return e;
}

} // namespace

// With several modules on the bench the installation belongs to one: only
// its drive is written, only its port counts as the module back. Without a
// known target a drive is taken only when it is the only one.
void TestOnlineUpdate::installsOnTheTargetOnly_data()
{
    QTest::addColumn<zvoDeviceIdentity>("target");
    QTest::addColumn<QList<zvoDeviceIdentity>>("drives");   // in the order listed
    QTest::addColumn<int>("written");                       // the drive written; -1 none
    const zvoDeviceIdentity a = identity("SNA", "usb:1-1"), b = identity("SNB", "usb:1-2");
    // The target also names "64358", which the drives do not show. The match has to rest on serial
    // number and place and must not fail over the extra field.
    QTest::newRow("its drive listed second") << zvoDeviceIdentity{ "SNB", "usb:1-2", "64358" }
                                             << QList<zvoDeviceIdentity>{ a, b } << 1;
    // Both drives lack a serial number. Two empty serials must not count as equal, or the first
    // drive would be taken instead of the second.
    QTest::newRow("known by place only") << identity("", "usb:1-2")
                                         << QList<zvoDeviceIdentity>{ identity("", "usb:1-1"), identity("", "usb:1-2") } << 1;
    QTest::newRow("only another module's drive") << b << QList<zvoDeviceIdentity>{ a } << -1;
    QTest::newRow("unknown target, one drive") << zvoDeviceIdentity() << QList<zvoDeviceIdentity>{ a } << 0;
    // Without a target there is no way to choose between two drives, so neither is written. With a
    // single drive, in the row above, there is nothing to confuse.
    QTest::newRow("unknown target, two drives") << zvoDeviceIdentity() << QList<zvoDeviceIdentity>{ a, b } << -1;
}

// Device lists are handed over directly instead of through JSON files, since the tests need drives
// and ports with a chosen serial number and place.
void TestOnlineUpdate::installsOnTheTargetOnly()
{
    QFETCH(zvoDeviceIdentity, target);
    QFETCH(QList<zvoDeviceIdentity>, drives);
    QFETCH(int, written);
    QList<zvoDevices::VolumeEntry> volumes;
    for (int i = 0; i < drives.size(); ++i) {
        zvoDevices::VolumeEntry v;
        v.rootPath = m_drives->filePath(QStringLiteral("drive%1").arg(i));
        QVERIFY(QDir().mkpath(v.rootPath));
        v.label = v.displayName = QStringLiteral("ZELVANOFLSH");
        v.bytesTotal = 512000;
        v.ready = true;
        v.serialNumber = drives.at(i).serialNumber;
        v.location = drives.at(i).location;
        volumes << v;
    }
    // another module is on its port all along
    QList<zvoDevices::SerialPortEntry> ports{ modulePort(QStringLiteral("other"), identity("SNX", "usb:1-9")) };
    onlineupdate updater;
    updater.setClock(m_clock.data());
    // The functions refer to the test's own lists, so clearing the volumes or adding a port below
    // shows at the updater's next poll.
    updater.setDeviceLists([&volumes] { return volumes; }, [&ports] { return ports; });
    updater.setTargetModule(target);
    updater.setFirmware(QByteArray(100, 'x'), QStringLiteral("4.61"));
    updater.setDriveSearchLimit(500);
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    QSignalSpy ended(&updater, &onlineupdate::updateEnded);
    updater.startInstallation();
    // The rows without a permitted drive: the search must run into its limit with each directory
    // still empty and an outcome that says nothing was written.
    if (written < 0) {
        QVERIFY(waitIdle(updater, 5000));
        for (const zvoDevices::VolumeEntry &v : volumes)
            QVERIFY(QDir(v.rootPath).entryList(QDir::Files).isEmpty());
        QCOMPARE(ended.count(), 1);
        const auto missing = ended.at(0).at(0).value<zvoUpdateOutcome>();
        QCOMPARE(int(missing.kind), int(zvoUpdateOutcome::InstallFailed));
        QCOMPARE(int(missing.cause), int(zvoUpdateOutcome::DriveMissing));
        QVERIFY(!missing.firmwareWritten);
        QVERIFY(missing.text.contains(QStringLiteral("did not appear")));
        // The extra hint is for the one ambiguous case, an unknown target with more than one
        // drive. A known target whose drive is absent gives only the message that the drive did
        // not appear.
        QCOMPARE(broadcastTexts(said).filter(QStringLiteral("cannot be told")).size(),
                 !target.isKnown() && drives.size() > 1 ? 1 : 0);
        return;
    }
    QVERIFY(step([&] { return updater.installState() == onlineupdate::WaitForModule; }));
    // Compares each drive with the expectation, so the test fails both when the right drive is
    // missed and when a further one is written.
    for (int i = 0; i < volumes.size(); ++i)
        QCOMPARE(QFileInfo::exists(volumes.at(i).rootPath + QStringLiteral("/firmware.zvo")), i == written);
    // The drive goes; the other module's port is not this one back.
    volumes.clear();
    // Four polls with another module's port in the list. That port was there before the
    // installation began and must not be taken for the module coming back, not even in the row
    // without a target.
    m_clock->advance(4 * onlineupdate::kPollIntervalMs);
    QCOMPARE(updater.installState(), int(onlineupdate::WaitForModule));
    QVERIFY(updater.targetPort().isEmpty());
    // The port carries the target's serial number and place. In the row without a target both are
    // empty, and the port has to be accepted because it has newly appeared.
    ports << modulePort(QStringLiteral("back"), identity(target.serialNumber, target.location));
    QVERIFY(step([&] { return updater.installState() == onlineupdate::VerifyVersion; }));
    QCOMPARE(updater.targetPort(), QStringLiteral("back"));
    updater.moduleVersionReported(4, 61);
    QCOMPARE(ended.count(), 1);
    const auto installed = ended.at(0).at(0).value<zvoUpdateOutcome>();
    QVERIFY(installed.succeeded());
    QVERIFY(installed.firmwareWritten);
    QCOMPARE(installed.text, QStringLiteral("Update successfull. Done."));
}

void TestOnlineUpdate::portOfTarget_data()
{
    QTest::addColumn<zvoDeviceIdentity>("module");
    QTest::addColumn<QString>("port");   // expected; "" none
    // The serial number decides even though the module was last known at another place, usb:1-7
    // instead of usb:1-2, as happens when it is plugged in elsewhere.
    QTest::newRow("same serial, the article only known to the module")
        << zvoDeviceIdentity{ "SNB", "usb:1-7", "64358" } << "pB";
    QTest::newRow("same place, no serial") << identity("", "usb:1-1") << "pA";
    QTest::newRow("another module") << identity("SNZ", "usb:1-5") << "";
    // The port pC has neither serial nor place either. Empty values on both sides must not make a
    // match, so no port is returned.
    QTest::newRow("nothing known") << zvoDeviceIdentity{ "", "", "64358" } << "";
}

void TestOnlineUpdate::portOfTarget()
{
    QFETCH(zvoDeviceIdentity, module);
    QFETCH(QString, port);
    const QList<zvoDevices::SerialPortEntry> ports{ modulePort(QStringLiteral("pA"), identity("", "usb:1-1")),
                                                    modulePort(QStringLiteral("pB"), identity("SNB", "usb:1-2")),
                                                    modulePort(QStringLiteral("pC"), identity("", "")) };
    QCOMPARE(onlineupdate::portOf(module, ports), port);
}

// Points an updater at the running update service. A null password stands for the service's own,
// any other text is passed on as given; without trust the authority's certificate is not added and
// the TLS connection has to fail.
void TestOnlineUpdate::configure(onlineupdate &updater, bool trust, const QString &password)
{
    updater.setServerUrl(m_service->baseUrl().toString());
    updater.setCredentials(m_service->user(), password.isNull() ? m_service->password() : password);
    if (trust)
        QVERIFY(updater.addCaCertificatesFromFile(m_service->caFile()));
}

// Waits in the event loop for the next indexFinished after the request; a signal sent from within
// requestUpdateIndex() itself would not satisfy this wait.
bool TestOnlineUpdate::fetchIndex(onlineupdate &updater)
{
    QSignalSpy finished(&updater, &onlineupdate::indexFinished);
    updater.requestUpdateIndex();
    if (!finished.wait(15000))
        return false;
    return finished.at(0).at(0).toBool();
}

QString TestOnlineUpdate::url(const QString &relative) const
{
    return m_service->baseUrl().resolved(QUrl(relative)).toString();
}

// Replaces the index on the server, where it stays for later tests. A test that expects certain
// entries must therefore write its own before it calls fetchIndex(). The body is inserted as it
// is, so addresses with special characters have to be escaped by the caller.
void TestOnlineUpdate::writeIndex(const QString &body)
{
    QVERIFY(m_service->writeFile(QStringLiteral("index.xml"),
                                 (QStringLiteral("<?xml version=\"1.0\"?>\n<updates>\n") + body + QStringLiteral("</updates>\n")).toUtf8()));
}

void TestOnlineUpdate::indexWithCredentials()
{
    QVERIFY(service());
    // Both entries point to one file, since arg() fills each %1. The second version is written as
    // 4.7 to show that the text offered to the user is the display form, 4.07.
    writeIndex(QStringLiteral("<model id='68924' version='4.61' url='%1'/>\n<model id='61795' version='4.7' url='%1'/>\n")
                   .arg(url(QStringLiteral("files/68924.zvo"))));
    onlineupdate updater;
    configure(updater);
    QVERIFY(fetchIndex(updater));
    // Created after the index has arrived, so the count below covers the lookups alone: two mapped
    // models with a message each, and 12345 with none.
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    QCOMPARE(updater.availableFirmwareText(QStringLiteral("64357")), QStringLiteral("68924 / 4.61"));
    QCOMPARE(updater.availableFirmwareText(QStringLiteral("67318-1")), QStringLiteral("61795 / 4.07"));
    QVERIFY(updater.availableFirmwareText(QStringLiteral("12345")).isNull());
    QCOMPARE(said.count(), 2);
    QCOMPARE(said.at(0).at(0).toString(), QStringLiteral("Using 68924 as update"));
    QCOMPARE(said.at(1).at(0).toString(), QStringLiteral("Using 61795 as update"));
}

void TestOnlineUpdate::refusedIndex_data()
{
    QTest::addColumn<bool>("trust");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("problem");   // what the user is told; empty: nothing
    // A refused password leaves the problem text empty, while a certificate that is not trusted is
    // explained to the user. Both rows must otherwise end alike, with no index kept.
    QTest::newRow("wrong password") << true << "not-the-password" << "";
    QTest::newRow("untrusted certificate") << false << QString()
                                           << "the update service could not be reached safely: its certificate is "
                                              "not from a trusted authority";
}

void TestOnlineUpdate::refusedIndex()
{
    QFETCH(bool, trust);
    QFETCH(QString, password);
    QVERIFY(service());
    onlineupdate updater;
    configure(updater, trust, password);
    QFETCH(QString, problem);
    QVERIFY(!fetchIndex(updater));
    QVERIFY(!updater.indexReceived());
    QVERIFY(updater.indexData().isEmpty());
    QCOMPARE(updater.indexProblem(), problem);
    // Nothing is offered and nothing is fetched.
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    // Asks for a model after the failed fetch: neither the search message nor a mapping message
    // may appear, just as if no index had ever been requested.
    updater.downloadFirmware(QStringLiteral("68924"));
    QVERIFY(updater.availableFirmwareText(QStringLiteral("68924")).isNull());
    QCOMPARE(said.count(), 0);
}

// Three results are told apart: finished, failed with gotFirmware and a reason, or refused, where
// a message is sent but gotFirmware is not.
void TestOnlineUpdate::firmwareDownloads_data()
{
    QTest::addColumn<QString>("file");        // written into files/ unless empty
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("address");     // relative to the base, or absolute
    QTest::addColumn<QString>("sha256");      // "" none, "ok" the right one, else as given
    QTest::addColumn<int>("outcome");         // -1 refused (no download), 0 failed, 1 finished
    QTest::addColumn<QString>("text");        // the message that tells
    // 300000 bytes plus the 5 of "image" give the 300005 named by the row that is cut short.
    const QByteArray image = QByteArray(300000, '\x11') + "image";
    QTest::newRow("plain") << "fw.zvo" << image << "files/fw.zvo" << "" << 1 << "Download finished";
    QTest::newRow("hash matches") << "fw.zvo" << image << "files/fw.zvo" << "ok" << 1 << "Download finished";
    QTest::newRow("hash differs") << "fw.zvo" << image << "files/fw.zvo" << QString(64, QLatin1Char('0')) << 0
                                  << "Download failed the file does not match its SHA-256 checksum";
    // A checksum that cannot be one is treated like a wrong one. Ignoring it would let a typing
    // error in the index switch the check off.
    QTest::newRow("hash malformed") << "fw.zvo" << image << "files/fw.zvo" << "xyz" << 0
                                    << "Download failed the file does not match its SHA-256 checksum";
    // The boundary itself is accepted: 512000 bytes just fill the drive, and the next row with one
    // byte more is refused.
    QTest::newRow("drive size exactly") << "fw.zvo" << QByteArray(512000, 'x') << "files/fw.zvo" << "" << 1 << "Download finished";
    QTest::newRow("larger than the drive") << "fw.zvo" << QByteArray(512001, 'x') << "files/fw.zvo" << "" << 0
                                          << "Download failed the file is larger than 512000 bytes";
    QTest::newRow("empty") << "fw.zvo" << QByteArray() << "files/fw.zvo" << "" << 0 << "Download failed the file is empty";
    QTest::newRow("missing") << "" << QByteArray() << "files/none.zvo" << "" << 0 << "";
    QTest::newRow("file url") << "" << QByteArray() << "file:///etc/passwd" << "" << -1
                              << "No updatefile found. Please contact Zelvano support";
    QTest::newRow("data url") << "" << QByteArray() << "data:,abc" << "" << -1 << "No updatefile found. Please contact Zelvano support";
    QTest::newRow("http under https") << "fw.zvo" << image << "PLAIN:files/fw.zvo" << "" << -1
                                      << "No updatefile found. Please contact Zelvano support";
    // The rules for addresses apply to each redirect target as well. A redirect within the service
    // is followed, one to plain http or to a local file is refused, and one that goes round in
    // circles is ended.
    QTest::newRow("redirect, same service") << "fw.zvo" << image << "redirect/same/fw.zvo" << "" << 1 << "Download finished";
    QTest::newRow("redirect to http") << "fw.zvo" << image << "redirect/plainhttp/fw.zvo" << "" << -1
                                      << "No updatefile found. Please contact Zelvano support";
    QTest::newRow("redirect to file") << "fw.zvo" << image << "redirect/file/fw.zvo" << "" << -1
                                      << "No updatefile found. Please contact Zelvano support";
    QTest::newRow("redirect loop") << "fw.zvo" << image << "redirect/loop/fw.zvo" << "" << -1
                                   << "No updatefile found. Please contact Zelvano support";
    // Answers that are not the firmware, whatever their body.
    QTest::newRow("300 with a page") << "fw.zvo" << image << "status/300/fw.zvo" << "" << 0
                                     << "Download failed the server answered 300 Multiple Choices";
    QTest::newRow("206 part") << "fw.zvo" << image << "status/206/fw.zvo" << "" << 0
                              << "Download failed the server answered 206 Partial Content";
    QTest::newRow("cut short") << "fw.zvo" << image << "status/short/fw.zvo" << "" << 0
                               << "Download failed the download ended after *of 300005 bytes (server status 200)";
}

void TestOnlineUpdate::firmwareDownloads()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, address);
    QFETCH(QString, sha256);
    QFETCH(int, outcome);
    QFETCH(QString, text);
    QVERIFY(service());
    if (!file.isEmpty())
        QVERIFY(m_service->writeFile(QStringLiteral("files/") + file, content));
    QString target = address.contains(QLatin1Char(':')) ? address : url(address);
    // "PLAIN:" contains a colon too, so the line above first took it for an absolute address; it
    // is replaced here by the one under the service's http base.
    if (address.startsWith(QLatin1String("PLAIN:")))
        target = m_service->plainHttpBaseUrl().resolved(QUrl(address.mid(6))).toString();
    if (sha256 == QLatin1String("ok"))
        sha256 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    const QString hash = sha256.isEmpty() ? QString() : QStringLiteral(" sha256='%1'").arg(sha256);
    // The address goes into an XML attribute, where a bare "&" would make the index unreadable.
    // Passing both values at once also keeps a percent sign in the address from being filled with
    // the checksum.
    writeIndex(QStringLiteral("<model id='68924' version='4.61' url='%1'%2/>\n").arg(target.toHtmlEscaped(), hash));

    onlineupdate updater;
    configure(updater);
    QVERIFY(fetchIndex(updater));
    QSignalSpy got(&updater, &onlineupdate::gotFirmware);
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    // Asks for 64358 while the index lists only 68924, so each row passes through the mapping and
    // sends two messages before its own result.
    updater.downloadFirmware(QStringLiteral("64358"));
    QCOMPARE(said.value(0).value(0).toString(), QStringLiteral("looking for 64358"));
    QCOMPARE(said.value(1).value(0).toString(), QStringLiteral("Using 68924 as update"));
    if (outcome < 0) {
        QTRY_COMPARE_WITH_TIMEOUT(said.count(), 3, 10000);
        QCOMPARE(said.at(2).at(0).toString(), text);
        // Leaves time for a download that should not have been started to report itself before the
        // count is taken as zero.
        QTest::qWait(100);
        QCOMPARE(got.count(), 0);
        QVERIFY(updater.firmwareData().isEmpty());
        return;
    }
    QVERIFY(got.wait(15000));
    QCOMPARE(got.at(0).at(0).value<downloadState_t>(), outcome ? DownloadFinished : DownloadFailed);
    if (text.contains(QLatin1Char('*'))) {   // "*" stands for what varies
        const QStringList parts = text.split(QLatin1Char('*'));
        const QString said = got.at(0).at(1).toString();
        QVERIFY2(said.startsWith(parts.at(0)) && said.endsWith(parts.at(1)), qPrintable(said));
    } else if (!text.isEmpty())
        QCOMPARE(got.at(0).at(1).toString(), text);
    else
        QVERIFY(got.at(0).at(1).toString().startsWith(QLatin1String("Download failed ")));
    // Data of a failed download must not remain in the updater, since a later startInstallation()
    // would write whatever it holds.
    QCOMPARE(updater.firmwareData(), outcome ? content : QByteArray());
}

// The credentials belong to the update service alone. Another host gets none, whether the index
// names it or the service redirects there, so a file behind a login fails and a public one
// arrives.
void TestOnlineUpdate::credentialsStayWithTheService()
{
    QVERIFY(service());
    const QByteArray image = QByteArray(1000, '\x22');
    QVERIFY(m_service->writeFile(QStringLiteral("files/other.zvo"), image));
    const QUrl other = m_service->otherHostUrl();
    struct Case {
        QString address;
        bool finished;
    };
    const Case cases[] = {
        { other.resolved(QUrl(QStringLiteral("files/other.zvo"))).toString(), false },   // asks for credentials
        { other.resolved(QUrl(QStringLiteral("public/other.zvo"))).toString(), true },  // needs none
        { url(QStringLiteral("redirect/other/other.zvo")), false },                   // sent there by the service
    };
    for (const Case &c : cases) {
        writeIndex(QStringLiteral("<model id='68924' version='4.61' url='%1'/>\n").arg(c.address));
        // A new updater for each address, so that a login remembered from one case cannot
        // influence the next.
        onlineupdate updater;
        configure(updater);
        QVERIFY(fetchIndex(updater));
        QSignalSpy got(&updater, &onlineupdate::gotFirmware);
        updater.downloadFirmware(QStringLiteral("68924"));
        QVERIFY(got.wait(15000));
        QCOMPARE(got.at(0).at(0).value<downloadState_t>(), c.finished ? DownloadFinished : DownloadFailed);
    }
    // nginx logs a request once it has answered it: the client can be first.
    QTRY_VERIFY_WITH_TIMEOUT(m_service->otherHostRequests().size() >= 3, 5000);
    const QStringList seen = m_service->otherHostRequests();
    // Looks at the server's side: a download that failed does not show whether credentials were
    // sent along, but the log line does.
    for (const QString &line : seen)
        QVERIFY2(line.contains(QLatin1String("auth=no")), qPrintable(line));
}

// A second start while a download or an installation runs is refused by
// the updater itself: one request, one installation.
void TestOnlineUpdate::oneUpdateAtATime()
{
    QVERIFY(service());
    const QByteArray image = QByteArray(200000, '\x33');
    QVERIFY(m_service->writeFile(QStringLiteral("files/once.zvo"), image));
    writeIndex(QStringLiteral("<model id='68924' version='4.61' url='%1'/>\n").arg(url(QStringLiteral("files/once.zvo"))));
    onlineupdate updater;
    configure(updater);
    QVERIFY(fetchIndex(updater));
    QSignalSpy got(&updater, &onlineupdate::gotFirmware);
    QSignalSpy said(&updater, &onlineupdate::MessageBroadcast);
    QSignalSpy busy(&updater, &onlineupdate::busyChanged);
    updater.downloadFirmware(QStringLiteral("68924"));
    // Called before the event loop has run, so the first download is certainly still open.
    updater.downloadFirmware(QStringLiteral("68924"));
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("An update is already running."));
    QVERIFY(got.wait(15000));
    QTest::qWait(200);
    QCOMPARE(got.count(), 1);
    // A finished download does not end the update. One change in total means busy stayed set from
    // the download up to the installation.
    QCOMPARE(busy.count(), 1);   // busy from the download on ...
    QVERIFY(updater.isBusy());   // ... until the installation has ended

    addVolume(QStringLiteral("ZELVANOFLSH"), 512000, 0, true);
    updater.startInstallation();
    updater.downloadFirmware(QStringLiteral("68924"));
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("An update is already running."));
    // No port is announced in this test, so the wait for the module is what ends the installation.
    // The limit can still be set here because the polls run only once waitIdle() enters the event
    // loop.
    updater.setRebootTimeout(300);
    QVERIFY(waitIdle(updater, 5000));
    QVERIFY(!updater.isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(m_service->mainRequests().join(QLatin1Char('\n')).count(QStringLiteral("once.zvo")) >= 1, 5000);
    // The first check waits until the log shows the file at all, since the line is written after
    // the answer; this one then makes sure it was delivered only once.
    QCOMPARE(m_service->mainRequests().filter(QStringLiteral("once.zvo 200")).size(), 1);
}

// The list is fetched only when the offered version is higher than the current 174: 1.75 is 175
// and qualifies, 1.74 and 1.73 do not, and "x" counts as 0.
void TestOnlineUpdate::listOfCarsCheck_data()
{
    QTest::addColumn<QString>("version");   // offered in the index
    QTest::addColumn<bool>("fetched");
    QTest::newRow("same version") << "1.74" << false;
    QTest::newRow("older") << "1.73" << false;
    QTest::newRow("one more") << "1.75" << true;
    QTest::newRow("not a number") << "x" << false;
}

void TestOnlineUpdate::listOfCarsCheck()
{
    QFETCH(QString, version);
    QFETCH(bool, fetched);
    QVERIFY(service());
    const QByteArray container("list container bytes");
    // The version is part of the name, so a row can search the shared log for its own file without
    // finding the request of another row.
    const QString file = QStringLiteral("list-%1.zvo").arg(version);
    QVERIFY(m_service->writeFile(QStringLiteral("files/") + file, container));
    writeIndex(QStringLiteral("<model id='tonwerklistofcars' version='%1' url='%2'/>\n")
                   .arg(version, url(QStringLiteral("files/") + file)));
    onlineupdate updater;
    configure(updater);
    // Has to be known before the index arrives, because the comparison is made against it at that
    // point.
    updater.setDatasetVersion(174);
    QSignalSpy fresh(&updater, &onlineupdate::newListOfCarsavailable);
    QVERIFY(fetchIndex(updater));
    if (fetched) {
        QVERIFY(fresh.wait(15000));
        QCOMPARE(updater.listOfCarsData(), container);
    } else {
        QTest::qWait(300);
        QVERIFY(!m_service->mainRequests().join(QLatin1Char('\n')).contains(file));
    }
    QCOMPARE(fresh.count(), fetched ? 1 : 0);
    // Only one check per run: a later version change asks nothing.
    updater.setDatasetVersion(100);
    QTest::qWait(100);
    QCOMPARE(fresh.count(), fetched ? 1 : 0);
}

ZVO_ISOLATED_TEST_MAIN(TestOnlineUpdate, qputenv("ZVO_SIMULATED_DEVICES", "1"))

#include "tst_onlineupdate.moc"

// Every update ends with exactly one outcome, of the kind and cause its
// owner decides by, busy already cleared: the ends before any request (no
// entry, an address the updater refuses) as well as the failed downloads.
// A non-200 answer is never shown as download progress.
void TestOnlineUpdate::everyUpdateEndsOnce_data()
{
    // The status column also controls the progress check in the test: for anything but 200 and -1
    // no progress may be reported. 0 is expected where the update ends before any answer from the
    // server.
    QTest::addColumn<QString>("address");   // as in firmwareDownloads; "REL:" kept relative, "OTHER:" the other host
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("cause");
    QTest::addColumn<int>("status");        // the server's status, -1 any
    const int failed = zvoUpdateOutcome::DownloadFailed;
    // The file exists and the address is fine, but the index has no entry for 12345. That is a
    // kind of its own and not a failed download.
    QTest::newRow("no entry") << "files/fw.zvo" << "12345" << int(zvoUpdateOutcome::NotOffered)
                              << int(zvoUpdateOutcome::NoCause) << 0;
    QTest::newRow("file url") << "file:///etc/passwd" << "64358" << failed << int(zvoUpdateOutcome::RefusedAddress) << 0;
    QTest::newRow("data url") << "data:,abc" << "64358" << failed << int(zvoUpdateOutcome::RefusedAddress) << 0;
    QTest::newRow("relative") << "REL:files/fw.zvo" << "64358" << failed << int(zvoUpdateOutcome::RefusedAddress) << 0;
    QTest::newRow("http under https") << "PLAIN:files/fw.zvo" << "64358" << failed
                                      << int(zvoUpdateOutcome::RefusedAddress) << 0;
    QTest::newRow("redirect to file") << "redirect/file/fw.zvo" << "64358" << failed
                                      << int(zvoUpdateOutcome::RefusedAddress) << -1;
    QTest::newRow("300 with a page") << "status/300/fw.zvo" << "64358" << failed << int(zvoUpdateOutcome::HttpStatus) << 300;
    QTest::newRow("206 part") << "status/206/fw.zvo" << "64358" << failed << int(zvoUpdateOutcome::HttpStatus) << 206;
    // The server did answer 200, so the cause is the broken transfer and not the status. The owner
    // can use this to tell a bad connection from a refusal.
    QTest::newRow("cut short") << "status/short/fw.zvo" << "64358" << failed << int(zvoUpdateOutcome::Network) << 200;
    QTest::newRow("missing") << "files/none.zvo" << "64358" << failed << int(zvoUpdateOutcome::HttpStatus) << 404;
    QTest::newRow("401 elsewhere") << "OTHER:files/fw.zvo" << "64358" << failed
                                   << int(zvoUpdateOutcome::Authentication) << 401;
    QTest::newRow("hash differs") << "files/fw.zvo#bad-hash" << "64358" << failed << int(zvoUpdateOutcome::Checksum) << 200;
}

void TestOnlineUpdate::everyUpdateEndsOnce()
{
    QFETCH(QString, address);
    QFETCH(QString, model);
    QFETCH(int, kind);
    QFETCH(int, cause);
    QFETCH(int, status);
    QVERIFY(service());
    const QByteArray image = QByteArray(300000, '\x11') + "image";
    QVERIFY(m_service->writeFile(QStringLiteral("files/fw.zvo"), image));
    QString hash;
    if (address.endsWith(QLatin1String("#bad-hash"))) {
        // Removes the 9 characters of "#bad-hash", a mark for this test only, which must not end
        // up in the address.
        address.chop(9);
        hash = QStringLiteral(" sha256='%1'").arg(QString(64, QLatin1Char('0')));
    }
    // The general form comes first and the checks below replace it for marked addresses. Their
    // order matters, since "PLAIN:", "REL:" and "OTHER:" contain a colon and are first taken for
    // absolute addresses.
    QString target = url(address);
    if (address.contains(QLatin1Char(':')))
        target = address;
    if (address.startsWith(QLatin1String("PLAIN:")))
        target = m_service->plainHttpBaseUrl().resolved(QUrl(address.mid(6))).toString();
    if (address.startsWith(QLatin1String("REL:")))
        target = address.mid(4);
    if (address.startsWith(QLatin1String("OTHER:"))) {
        QVERIFY(m_service->writeFile(QStringLiteral("files/other.zvo"), image));
        target = m_service->otherHostUrl().resolved(QUrl(QStringLiteral("files/other.zvo"))).toString();
    }
    writeIndex(QStringLiteral("<model id='68924' version='4.61' url='%1'%2/>\n").arg(target.toHtmlEscaped(), hash));

    onlineupdate updater;
    configure(updater);
    QVERIFY(fetchIndex(updater));
    QSignalSpy ended(&updater, &onlineupdate::updateEnded);
    QSignalSpy progress(&updater, &onlineupdate::firmwareProgress);
    // Starts as true, so it can become false only if the signal arrived and busy was already
    // cleared at that moment. An owner may thus start the next update from within its handler.
    bool busyAtEnd = true;
    connect(&updater, &onlineupdate::updateEnded, this, [&] { busyAtEnd = updater.isBusy(); });
    updater.downloadFirmware(model);
    QTRY_VERIFY_WITH_TIMEOUT(ended.count() >= 1, 15000);
    QTest::qWait(300);   // nothing more comes
    QCOMPARE(ended.count(), 1);
    QVERIFY(!busyAtEnd);
    const zvoUpdateOutcome outcome = ended.at(0).at(0).value<zvoUpdateOutcome>();
    QCOMPARE(int(outcome.kind), kind);
    QCOMPARE(int(outcome.cause), cause);
    if (status >= 0)
        QCOMPARE(outcome.httpStatus, status);
    QVERIFY(!outcome.text.isEmpty());
    QVERIFY(!outcome.firmwareWritten);
    QVERIFY(updater.firmwareData().isEmpty());
    if (status != 200 && status != -1)
        QCOMPARE(progress.count(), 0);   // the page of a 300 is no download
}

// cancel() ends the running update once, whatever its stage, and says
// whether the firmware was written.
void TestOnlineUpdate::cancelEndsOnce_data()
{
    QTest::addColumn<int>("stage");   // where the update is cancelled
    // Idle stands for the download because the installation state does not change until
    // startInstallation() is called.
    QTest::newRow("downloading") << int(onlineupdate::Idle);
    QTest::newRow("waiting for the drive") << int(onlineupdate::WaitForDrive);
    QTest::newRow("firmware written") << int(onlineupdate::WaitForModule);
}

void TestOnlineUpdate::cancelEndsOnce()
{
    QFETCH(int, stage);
    TinyServer server;
    // This answer takes far longer than the test, so the download cannot finish before it is
    // cancelled.
    server.firmwarePath = QStringLiteral("/drip");
    QVERIFY(server.listen());
    onlineupdate updater;
    QSignalSpy ended(&updater, &onlineupdate::updateEnded);
    QSignalSpy got(&updater, &onlineupdate::gotFirmware);
    if (stage == onlineupdate::Idle) {
        updater.setServerUrl(server.url(QStringLiteral("/index")));
        QVERIFY(fetchIndex(updater));
        updater.downloadFirmware(QStringLiteral("68924"));
        QTest::qWait(200);
    } else {
        // With no volume announced the updater stays at the search for the drive. Announcing one
        // lets it write the image and go on to wait for the module.
        if (stage == onlineupdate::WaitForModule)
            addVolume(QStringLiteral("ZELVANOFLSH"), 512000, 0, true);
        updater.setFirmware(QByteArray(100, 'x'));
        updater.startInstallation();
        QTRY_COMPARE_WITH_TIMEOUT(updater.installState(), stage, 5000);
    }
    QVERIFY(updater.isBusy());
    updater.cancel();
    // Read without running the event loop in between, so the end must be reported from within
    // cancel() itself.
    QCOMPARE(ended.count(), 1);
    QVERIFY(!updater.isBusy());
    const zvoUpdateOutcome outcome = ended.at(0).at(0).value<zvoUpdateOutcome>();
    QCOMPARE(outcome.kind, zvoUpdateOutcome::Cancelled);
    // Only the last stage had a drive to write to. After a cancel there the module may start with
    // the new image, which the owner has to know.
    QCOMPARE(outcome.firmwareWritten, stage == onlineupdate::WaitForModule);
    QCOMPARE(updater.installState(), int(onlineupdate::Idle));
    updater.cancel();   // nothing runs any more
    QTest::qWait(300);
    QCOMPARE(ended.count(), 1);
    // A cancelled download ends through updateEnded alone; a gotFirmware that follows would look
    // like the result of a download still wanted.
    QCOMPARE(got.count(), 0);
}

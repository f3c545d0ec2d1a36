// The update coordinator: the car list it starts with, the module version it
// shows, and the offer it reports, without a service.
#include "zvotestmain.h"

#include "listofcarsdataset.h"
#include "zvoupdatecoordinator.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Tests zvoUpdateCoordinator without any network service. The helpers build a small car list and
// encode it the way a stored one is kept, so that startCarList can be given good and damaged
// input. The other tests construct a coordinator from an updater and a start list, report module
// versions to it, and check its texts, its signals and its ownership of the updater.
QJsonObject usableList(int version)
{
    const QJsonArray cars{ QJsonObject{ { "ID", 65534 }, { "Label", "choose" } },
                           QJsonObject{ { "ID", 7 }, { "Label", "Testwagen" } } };
    const QJsonArray esm{ QJsonObject{ { "ID", 1 }, { "Label", "ESM 1" } } };
    return QJsonObject{ { "DatasetVersion", version }, { "CARS", cars }, { "ESM", esm } };
}

QString stored(const QJsonObject &list)
{
    listOfCarsDataset encoder;
    return encodeDatasetText(encoder, list);
}

int versionOf(const QJsonObject &list)
{
    // A list without the key gives 0, since toInt() falls back to that.
    return list.value(QStringLiteral("DatasetVersion")).toInt();
}

} // namespace

class TestUpdateCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void startCarList_data();
    void startCarList();
    void moduleVersionText_data();
    void moduleVersionText();
    void noOfferWithoutService();
    void updaterFollowsConfiguration();
};

void TestUpdateCoordinator::startCarList_data()
{
    QTest::addColumn<QString>("storedList");
    QTest::addColumn<bool>("storedWins");

    QTest::newRow("nothing stored: built-in") << QString() << false;
    // 4242 marks the stored list. The rows tell the two lists apart only while the built-in list
    // has another version.
    QTest::newRow("a usable stored list") << stored(usableList(4242)) << true;
    QTest::newRow("stored text that does not decode") << QStringLiteral("bm90IGEgbGlzdA==") << false;
    // This row and the next leave out one part each of an otherwise usable list. The whole list is
    // then rejected in favour of the built-in one, not completed from it.
    QTest::newRow("stored list without ESM types")
        << stored(QJsonObject{ { "DatasetVersion", 4242 }, { "CARS", usableList(1).value("CARS") } }) << false;
    QTest::newRow("stored list without its version")
        << stored(QJsonObject{ { "CARS", usableList(1).value("CARS") }, { "ESM", usableList(1).value("ESM") } })
        << false;
}

void TestUpdateCoordinator::startCarList()
{
    QFETCH(QString, storedList);
    QFETCH(bool, storedWins);
    // Only the undecodable row may announce a warning, because an announcement that is not met
    // fails the test. The pattern accepts whatever text the decoder reports.
    if (storedList.startsWith(QLatin1String("bm90")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("."));
    const QJsonObject builtIn = zvoUpdateCoordinator::startCarList(QString());
    QVERIFY(isUsableCarList(builtIn));
    const QJsonObject list = zvoUpdateCoordinator::startCarList(storedList);
    QVERIFY(isUsableCarList(list));
    QCOMPARE(versionOf(list), storedWins ? 4242 : versionOf(builtIn));

    // the coordinator serves that list and stores it as it came
    zvoUpdateCoordinator coordinator(new onlineupdate, list);
    QCOMPARE(coordinator.carList(), list);
    // Round trip: the coordinator's text, given back to startCarList, must yield the complete list
    // again and not just its version. In the rows where the stored list loses, it is the built-in
    // list that makes this trip.
    QCOMPARE(zvoUpdateCoordinator::startCarList(coordinator.carListText()), list);
}

void TestUpdateCoordinator::moduleVersionText_data()
{
    QTest::addColumn<int>("major");   // -1: not named
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("newConnection");   // a connection started after it
    QTest::addColumn<QString>("text");

    QTest::newRow("not named yet") << -1 << 0 << false << QString();
    QTest::newRow("two-digit minor") << 4 << 60 << false << QStringLiteral("4.60");
    // The minor number is padded to two digits: 4 and 5 give "4.05", which cannot be mistaken for
    // 4.50.
    QTest::newRow("one-digit minor") << 4 << 5 << false << QStringLiteral("4.05");
    QTest::newRow("version zero") << 0 << 0 << false << QStringLiteral("0.00");
    QTest::newRow("forgotten by the next connection") << 4 << 60 << true << QString();
}

void TestUpdateCoordinator::moduleVersionText()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, newConnection);
    QFETCH(QString, text);
    zvoUpdateCoordinator coordinator(new onlineupdate, zvoUpdateCoordinator::startCarList(QString()));
    // Major -1 means that no report is made at all, which keeps "not named" apart from the real
    // version 0.00.
    if (major >= 0)
        coordinator.moduleVersionReported(QStringLiteral("64358"), major, minor, true);
    // Comes after the report, since the row checks that a version already known is dropped.
    if (newConnection)
        coordinator.connectionStarted();
    QCOMPARE(coordinator.moduleVersionText(), text);
}

void TestUpdateCoordinator::noOfferWithoutService()
{
    // No index: neither an offer nor a problem to report, whatever the module runs.
    zvoUpdateCoordinator coordinator(new onlineupdate, zvoUpdateCoordinator::startCarList(QString()));
    // The spies have to exist before the reports, as they count only signals emitted after they
    // connect.
    QSignalSpy offered(&coordinator, &zvoUpdateCoordinator::onlineFirmwareOffered);
    QSignalSpy problem(&coordinator, &zvoUpdateCoordinator::onlineServiceProblem);
    // One high and one low version, with both values of the last argument, so that neither alone
    // brings out an offer.
    coordinator.moduleVersionReported(QStringLiteral("64358"), 4, 60, true);
    coordinator.moduleVersionReported(QStringLiteral("64358"), 1, 0, false);
    QCOMPARE(offered.count(), 0);
    QCOMPARE(problem.count(), 0);
    QCOMPARE(coordinator.offeredVersionText(QStringLiteral("64358")), QString());
    QVERIFY(coordinator.mayStartManualUpdate());
}

void TestUpdateCoordinator::updaterFollowsConfiguration()
{
    zvoConfiguration config = zvoConfiguration::defaults();
    config.serviceUrl.clear();   // no service: no request
    onlineupdate *updater = zvoUpdateCoordinator::createUpdater(config);
    zvoUpdateCoordinator coordinator(updater, zvoUpdateCoordinator::startCarList(QString()));
    QCOMPARE(coordinator.updater(), updater);
    // The coordinator becomes the QObject parent and deletes the updater with itself. That is why
    // these tests pass a plain new onlineupdate and never delete it.
    QCOMPARE(updater->parent(), &coordinator);
    QVERIFY(!updater->isBusy());
    // An index that was never requested is "not received", yet it is no problem either; the two
    // states are kept apart.
    QVERIFY(!updater->indexReceived());
    QCOMPARE(updater->indexProblem(), QString());
}

ZVO_TEST_MAIN(TestUpdateCoordinator)
#include "tst_updatecoordinator.moc"

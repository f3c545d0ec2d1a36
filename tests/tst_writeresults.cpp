// The write-result collector: which confirmations one click's box shows,
// when it shows it and how it words it.
#include "zvotestmain.h"

#include "zvo_protocol.h"
#include "zvowriteresults.h"

#include <QtTest>

namespace {

// Result codes travel as single bytes, 0 to 255, so -1 cannot collide with one of them.
const int kFailure = -1;   // the link gave the write up

// One event: the object and its result code, or kFailure.
typedef QPair<int, int> Event;

// Flattens a box into one string, so that a single comparison covers kind, title and text. The
// letter is picked by the numeric value of box.kind, so the kinds must keep the values 0 to 2 in
// this array's order, and a further kind needs a letter here. box.shown is not part of the string
// and has to be checked separately.
QString describe(const zvoResultBox &box)
{
    const char *kinds[] = { "I", "W", "C" };
    return QString::fromLatin1(kinds[box.kind]) + QLatin1Char('|') + box.title + QLatin1Char('|') + box.text;
}

} // namespace

// The Event typedef is useful here: the comma of a QPair<int, int> written out would split the
// macro's argument in two. The macro has to stand outside any namespace and ahead of the functions
// that use the type.
Q_DECLARE_METATYPE(QList<Event>)

class TestWriteResults : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs this with group() by the _data suffix and runs group() once for each row.
    void group_data();
    void group();
    void openGroupEndsAsItStands();
    void transferResult_data();
    void transferResult();
};

void TestWriteResults::group_data()
{
    QTest::addColumn<QList<int>>("objects");
    QTest::addColumn<QList<Event>>("events");
    // Needs one character for each event, because group() indexes it by event number: "10" means
    // the first event was taken and the second was not.
    QTest::addColumn<QString>("taken");      // per event: 1 taken into the group, 0 not
    QTest::addColumn<QStringList>("boxes");  // every box shown, in order
    QTest::addColumn<bool>("pendingAfter");

    // The middle of an expected box, between the kind letter and the text: "I" + t + "temp" gives
    // "I|Datatransfer to ECU|temp". The collector supplies this title itself, as group() passes
    // none.
    const QString t = QStringLiteral("|Datatransfer to ECU|");
    QTest::newRow("one write: its text alone")
        << QList<int>{ ZVO_OBJ_DRIVE_SELECT } << QList<Event>{ { ZVO_OBJ_DRIVE_SELECT, ZVO_RESULT_APPLIED } }
        << "1" << QStringList{ "I" + t + "temp" } << false;
    // The lever's result arrives first, yet its line comes second, because the lines follow the
    // list given to begin().
    QTest::newRow("two stored, shown once both came, in the group's order")
        << QList<int>{ ZVO_OBJ_DRIVE_SELECT, ZVO_OBJ_CC_LEVER }
        << QList<Event>{ { ZVO_OBJ_CC_LEVER, ZVO_RESULT_STORED }, { ZVO_OBJ_DRIVE_SELECT, ZVO_RESULT_STORED } } << "11"
        << QStringList{ "I" + t + "Comfort profile selector: stored\nCruise control stalk: stored" } << false;
    QTest::newRow("one refused: critical, with its code")
        << QList<int>{ ZVO_OBJ_DRIVE_SELECT, ZVO_OBJ_CC_LEVER }
        << QList<Event>{ { ZVO_OBJ_DRIVE_SELECT, ZVO_RESULT_APPLIED }, { ZVO_OBJ_CC_LEVER, ZVO_RESULT_FAILED } } << "11"
        << QStringList{ "C" + t + "Comfort profile selector: temp\nCruise control stalk: Error on transfer! Errorcode:4 7 9" }
        << false;
    // The code is worded in decimal, so 0x42 appears as 66. The stored result beside it does not
    // soften the box: one refusal makes all of it critical.
    QTest::newRow("an unknown code counts as refused")
        << QList<int>{ ZVO_OBJ_IGNORE_DS, ZVO_OBJ_CC_LEVER }
        << QList<Event>{ { ZVO_OBJ_IGNORE_DS, 0x42 }, { ZVO_OBJ_CC_LEVER, ZVO_RESULT_STORED } } << "11"
        << QStringList{ "C" + t + "Ignore drive select: Error on transfer! Errorcode:66 7 9\nCruise control stalk: stored" }
        << false;
    // The second event contradicts the first and is still taken, but changes nothing: the line
    // stays "temp" and the box stays informational, where a counted failure would have made it
    // critical.
    QTest::newRow("a repeated confirmation counts once")
        << QList<int>{ ZVO_OBJ_DRIVE_SELECT, ZVO_OBJ_CC_LEVER }
        << QList<Event>{ { ZVO_OBJ_DRIVE_SELECT, ZVO_RESULT_APPLIED },
                         { ZVO_OBJ_DRIVE_SELECT, ZVO_RESULT_FAILED },
                         { ZVO_OBJ_CC_LEVER, ZVO_RESULT_APPLIED } }
        << "111" << QStringList{ "I" + t + "Comfort profile selector: temp\nCruise control stalk: temp" } << false;
    // The link's message takes the place of the error code wording, and the box is critical as for
    // a refusal.
    QTest::newRow("a write the link gave up")
        << QList<int>{ ZVO_OBJ_DRIVE_SELECT, ZVO_OBJ_IGNORE_DS }
        << QList<Event>{ { ZVO_OBJ_DRIVE_SELECT, kFailure }, { ZVO_OBJ_IGNORE_DS, ZVO_RESULT_APPLIED } } << "11"
        << QStringList{ "C" + t + "Comfort profile selector: lost\nIgnore drive select: temp" } << false;
    // Unlike a repeated result, a failure for an object that already has its result is turned
    // away. The other object is still outstanding, so no box appears and the group stays open.
    QTest::newRow("a failure after the result is not the group's")
        << QList<int>{ ZVO_OBJ_DRIVE_SELECT, ZVO_OBJ_IGNORE_DS }
        << QList<Event>{ { ZVO_OBJ_DRIVE_SELECT, ZVO_RESULT_APPLIED }, { ZVO_OBJ_DRIVE_SELECT, kFailure } } << "10"
        << QStringList() << true;
    QTest::newRow("an object not waited for stays outside")
        << QList<int>{ ZVO_OBJ_DRIVE_SELECT } << QList<Event>{ { ZVO_OBJ_ESM, ZVO_RESULT_APPLIED } } << "0"
        << QStringList() << true;
    // The fallback name prints the object number as three hex digits, padded with zeros: 0x2a
    // becomes 0x02a.
    QTest::newRow("an object without a name")
        << QList<int>{ ZVO_OBJ_DRIVE_SELECT, 0x2a }
        << QList<Event>{ { 0x2a, ZVO_RESULT_STORED }, { ZVO_OBJ_DRIVE_SELECT, ZVO_RESULT_STORED } } << "11"
        << QStringList{ "I" + t + "Comfort profile selector: stored\nObject 0x02a: stored" } << false;
    // The first event completes the group, so the same confirmation is now refused, whereas a
    // repeat inside an open group is taken.
    QTest::newRow("nothing after the group ends")
        << QList<int>{ ZVO_OBJ_CC_LEVER }
        << QList<Event>{ { ZVO_OBJ_CC_LEVER, ZVO_RESULT_STORED }, { ZVO_OBJ_CC_LEVER, ZVO_RESULT_STORED } } << "10"
        << QStringList{ "I" + t + "stored" } << false;
}

// Plays a row's events in order into a new collector and gathers the boxes that come back.
// Comparing the whole list at the end also catches a box too many or one out of order.
void TestWriteResults::group()
{
    QFETCH(QList<int>, objects);
    QFETCH(QList<Event>, events);
    QFETCH(QString, taken);
    QFETCH(QStringList, boxes);
    QFETCH(bool, pendingAfter);

    zvoWriteResults results;
    QVERIFY(!results.begin(objects).shown);
    QVERIFY(results.isPending());
    QStringList shown;
    for (int i = 0; i < events.size(); ++i) {
        const Event &e = events.at(i);
        // A new box for each event, so that one shown earlier cannot be counted again.
        zvoResultBox box;
        bool was;
        if (e.second == kFailure) {
            was = results.collectFailure(e.first, QStringLiteral("lost"), &box);
        } else {
            // The two bytes after the code are fixed, so a refusal with code 4 must read
            // "Errorcode:4 7 9".
            const uint8_t result[3] = { uint8_t(e.second), 7, 9 };
            was = results.collectResult(e.first, result, QStringLiteral("temp"), QStringLiteral("stored"), &box);
        }
        QCOMPARE(was, taken.at(i) == QLatin1Char('1'));
        if (box.shown)
            shown << describe(box);
    }
    QCOMPARE(shown, boxes);
    QCOMPARE(results.isPending(), pendingAfter);
}

void TestWriteResults::openGroupEndsAsItStands()
{
    zvoWriteResults results;
    // Opens a group that the next begin() replaces before any result has come.
    results.begin({ ZVO_OBJ_DRIVE_SELECT, ZVO_OBJ_CC_LEVER });
    // a group without any result ends without a box
    QVERIFY(!results.begin({ ZVO_OBJ_DRIVE_SELECT, ZVO_OBJ_CC_LEVER }).shown);

    zvoResultBox box;
    const uint8_t stored[3] = { ZVO_RESULT_STORED, 0, 0 };
    QVERIFY(results.collectResult(ZVO_OBJ_CC_LEVER, stored, QStringLiteral("temp"), QStringLiteral("stored"), &box));
    // The drive select write is still outstanding, so one result of two does not bring up the box
    // yet.
    QVERIFY(!box.shown);
    // the next click shows what came, with the names of a group of several
    box = results.begin({ ZVO_OBJ_ESM });
    // Only the confirmed object is listed; the one that never answered is left out. The name stays
    // in front although there is one line, because the group had two objects.
    QCOMPARE(describe(box), QStringLiteral("I|Datatransfer to ECU|Cruise control stalk: stored"));
    QVERIFY(results.isPending());
    // a connection that ends drops the group without a box
    results.clear();
    QVERIFY(!results.isPending());
    // After clear() there is nothing left for finish() to report, although the ESM write was still
    // open.
    QVERIFY(!results.finish(false).shown);
}

void TestWriteResults::transferResult_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("box");   // empty: none

    QTest::newRow("applied") << int(ZVO_RESULT_APPLIED) << "I|Title|temp";
    QTest::newRow("stored") << int(ZVO_RESULT_STORED) << "I|Title|stored";
    QTest::newRow("failed") << int(ZVO_RESULT_FAILED) << "C|Title|Error on transfer! Errorcode:4 1 2";
    QTest::newRow("store failed") << int(ZVO_RESULT_STORE_FAILED) << "C|Title|Error on transfer! Errorcode:6 1 2";
    // Here an unknown code gives no box, while in a group the same 0x42 counts as refused.
    QTest::newRow("other code: no box") << 0x42 << QString();
    QTest::newRow("zero: no box") << 0 << QString();
}

void TestWriteResults::transferResult()
{
    QFETCH(int, code);
    QFETCH(QString, box);
    const uint8_t result[3] = { uint8_t(code), 1, 2 };
    const zvoResultBox b =
        zvoWriteResults::transferResult(result, QStringLiteral("Title"), QStringLiteral("temp"), QStringLiteral("stored"));
    // A box that is not shown is compared as an empty string, which is how the rows write "none".
    QCOMPARE(b.shown ? describe(b) : QString(), box);
}

ZVO_TEST_MAIN(TestWriteResults)
#include "tst_writeresults.moc"

// Operations on many points of a map as pure functions: every operation on
// a selection under the map's rules (limits, spacing of 1, fixed end
// points), with the points it gives and how many points a rule held back;
// the clipboard text read line by line (bad lines named) and pasted into a
// map.
#include "zvopointoperations.h"
#include "zvotestmain.h"

#include <QtTest>

using Points = QVector<QPointF>;
using Indices = QVector<int>;
// Test data columns are stored by meta type, so this type has to be known to Qt's meta type system
// before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(zvoPointRules)

namespace {

// The volume map's rules: x 600..7200, y 0..100, fixed end points.
zvoPointRules volumeRules(int maxPoints = 0)
{
    // A maxPoints of 0 sets no limit: the paste rows that use it accept results of up to six
    // points. The row that wants a refusal passes 5.
    zvoPointRules r;
    r.limited = true;
    r.xMin = 600;
    r.xMax = 7200;
    r.yMin = 0;
    r.yMax = 100;
    r.endPointsFixed = true;
    r.maxPoints = maxPoints;
    return r;
}

zvoPointRules freeRules()
{
    // Only the pinning of the end points is lifted. The x and y limits stay, so a free first point
    // still cannot go below x 600.
    zvoPointRules r = volumeRules();
    r.endPointsFixed = false;
    return r;
}

// The expected values below are worked out from these numbers, so changing one means recalculating
// the rows. x rises strictly, and the first and last points sit exactly on the x limits of
// volumeRules().
const Points kMap{ { 600, 20 }, { 1000, 30 }, { 2000, 40 }, { 3000, 90 }, { 7200, 100 } };

// Takes the map by value, so the write changes a copy and kMap stays intact for the other rows.
// Calls can be nested to change several points; index must exist in points.
Points with(Points points, int index, const QPointF &p)
{
    points[index] = p;
    return points;
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, so the two must
// keep matching names and column types. The class is declared in a .cpp file, which is why the
// generated .moc is included at the end.
class TestPointOperations : public QObject
{
    Q_OBJECT

private slots:
    void operations_data();
    void operations();
    void parseText_data();
    void parseText();
    void pasteSizes_data();
    void pasteSizes();
    void paste_data();
    void paste();
    void copiedTextPastesBack();
};

void TestPointOperations::operations_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<Indices>("selection");
    QTest::addColumn<zvoPointOperation>("operation");
    QTest::addColumn<zvoPointRules>("rules");
    QTest::addColumn<Points>("expected");
    QTest::addColumn<int>("clamped");

    const zvoPointRules vol = volumeRules();
    // Default rules carry no limits, as the row that sets y to -5 shows.
    const zvoPointRules none;
    using Op = zvoPointOperation;

    QTest::newRow("set y") << kMap << Indices{ 1, 2 } << Op::setY(50) << vol
                           << Points{ { 600, 20 }, { 1000, 50 }, { 2000, 50 }, { 3000, 90 }, { 7200, 100 } } << 0;
    // Both points ask for 150 and get 100, so the count is 2: it counts points, not operations.
    QTest::newRow("set y above the limit") << kMap << Indices{ 1, 2 } << Op::setY(150) << vol
                                           << with(with(kMap, 1, { 1000, 100 }), 2, { 2000, 100 }) << 2;
    // Rounding 12.5 to 13 is not a rule holding a point back, so the count stays 0.
    QTest::newRow("set y rounds halves up") << kMap << Indices{ 0 } << Op::setY(12.5) << vol
                                            << with(kMap, 0, { 600, 13 }) << 0;
    QTest::newRow("set y without limits") << kMap << Indices{ 4 } << Op::setY(-5) << none
                                          << with(kMap, 4, { 7200, -5 }) << 0;
    // 20 - 35 and 30 - 35 fall below 0 and are held there; 40 - 35 = 5 fits. Hence two held points
    // out of three.
    QTest::newRow("add, held at 0") << kMap << Indices{ 0, 1, 2 } << Op::addY(-35) << vol
                                    << Points{ { 600, 0 }, { 1000, 0 }, { 2000, 5 }, { 3000, 90 }, { 7200, 100 } }
                                    << 2;
    // The factor is in percent: 30 * 1.05 = 31.5 becomes 32, and 40 * 1.05 = 42.
    QTest::newRow("multiply, halves up") << kMap << Indices{ 1, 2 } << Op::scaleY(105) << vol
                                         << with(with(kMap, 1, { 1000, 32 }), 2, { 2000, 42 }) << 0;
    // 90 becomes 135 and 100 becomes 150, both held at 100. The last point looks unchanged but
    // still counts as held.
    QTest::newRow("multiply, held at 100") << kMap << Indices{ 2, 3, 4 } << Op::scaleY(150) << vol
                                           << with(with(kMap, 2, { 2000, 60 }), 3, { 3000, 100 }) << 2;
    // Each inner point becomes the mean of itself and its two neighbours: (30 + 40 + 90) / 3 =
    // 53.3, so 53. Point 1 is averaged too, but (20 + 30 + 40) / 3 is 30 again.
    QTest::newRow("smooth keeps the first and last selected")
        << kMap << Indices{ 0, 1, 2, 3 } << Op::smooth() << vol << with(kMap, 2, { 2000, 53 }) << 0;
    // Points 1 and 3 are now the outer selected ones and keep their y. Averaging point 3 with its
    // neighbours would have given 77 instead of 90.
    QTest::newRow("smooth takes unselected neighbours as they were")
        << kMap << Indices{ 1, 2, 3 } << Op::smooth() << vol << with(kMap, 2, { 2000, 53 }) << 0;
    // Shows that the means are taken from the old values: the middle point gets (90 + 0 + 90) / 3
    // = 60. Reading the already smoothed 30 on its left would give 40.
    QTest::newRow("smooth of a whole map keeps its end points")
        << Points{ { 600, 0 }, { 700, 90 }, { 800, 0 }, { 900, 90 }, { 1000, 0 } } << Indices{ 0, 1, 2, 3, 4 }
        << Op::smooth() << vol << Points{ { 600, 0 }, { 700, 30 }, { 800, 60 }, { 900, 30 }, { 1000, 0 } } << 0;
    QTest::newRow("smooth needs three points") << kMap << Indices{ 1, 2 } << Op::smooth() << vol << kMap << 0;
    // The line runs from y 20 at 600 to y 100 at 7200, by x distance and not by index. At x 1000
    // it gives 20 + 80 * 400 / 6600 = 24.8, so 25.
    QTest::newRow("interpolate") << kMap << Indices{ 0, 1, 2, 3, 4 } << Op::interpolate() << vol
                                 << Points{ { 600, 20 }, { 1000, 25 }, { 2000, 37 }, { 3000, 49 }, { 7200, 100 } }
                                 << 0;
    QTest::newRow("interpolate between selected, not neighbours")
        << kMap << Indices{ 1, 2, 3 } << Op::interpolate() << vol << with(kMap, 2, { 2000, 60 }) << 0;
    // The two selected end points stay and count as held back; only point 1 goes.
    QTest::newRow("delete keeps fixed end points") << kMap << Indices{ 0, 1, 4 } << Op::remove() << vol
                                                   << Points{ { 600, 20 }, { 2000, 40 }, { 3000, 90 }, { 7200, 100 } }
                                                   << 2;
    QTest::newRow("delete with free end points") << kMap << Indices{ 0, 1 } << Op::remove() << freeRules()
                                                 << Points{ { 2000, 40 }, { 3000, 90 }, { 7200, 100 } } << 0;
    QTest::newRow("move a block right") << kMap << Indices{ 1, 2 } << Op::move(500, 0) << vol
                                        << with(with(kMap, 1, { 1500, 30 }), 2, { 2500, 40 }) << 0;
    // The target 2500 would pass the neighbour at 2000, so the point stops at 1999 and the order
    // of the points is kept.
    QTest::newRow("move stops 1 before the neighbour")
        << kMap << Indices{ 1 } << Op::move(1500, 0) << vol << with(kMap, 1, { 1999, 30 }) << 1;
    // Points are held one by one, not as a rigid block: the second stops at 2999 while the first
    // still moves its full 1000, so the gap shrinks from 1000 to 999.
    QTest::newRow("move a block into the neighbour")
        << kMap << Indices{ 1, 2 } << Op::move(1000, 0) << vol << with(with(kMap, 1, { 2000, 30 }), 2, { 2999, 40 })
        << 1;
    // The targets are 0 and 1000. The first stops at 1001, and the second then has to stay 1 after
    // it, at 1002, so both count.
    QTest::newRow("move left stops after the neighbour")
        << kMap << Indices{ 2, 3 } << Op::move(-2000, 0) << vol << with(with(kMap, 2, { 1001, 40 }), 3, { 1002, 90 })
        << 2;
    // The x part is refused and counted, while the y part is still applied: 100 - 10 = 90.
    QTest::newRow("fixed end point moves only up and down")
        << kMap << Indices{ 4 } << Op::move(-500, -10) << vol << with(kMap, 4, { 7200, 90 }) << 1;
    QTest::newRow("free end point held at the x limit")
        << kMap << Indices{ 0 } << Op::move(-500, 0) << freeRules() << kMap << 1;
    // The last point is a fixed end point, but with an x step of 0 nothing is refused in x. It
    // counts once, for y held at 100.
    QTest::newRow("move up, held at 100") << kMap << Indices{ 2, 3, 4 } << Op::move(0, 20) << vol
                                          << with(with(kMap, 2, { 2000, 60 }), 3, { 3000, 100 }) << 2;
    // 7 and -1 are dropped and the doubled 1 counts once, so a selection need not be cleaned up
    // before the call.
    QTest::newRow("indices outside the map are ignored")
        << kMap << Indices{ 7, -1, 1, 1 } << Op::setY(0) << vol << with(kMap, 1, { 1000, 0 }) << 0;
    QTest::newRow("nothing selected") << kMap << Indices{} << Op::setY(0) << vol << kMap << 0;
    // NaN must leave the map untouched, since a NaN y would spread through later calculations and
    // fail comparisons.
    QTest::newRow("not a number") << kMap << Indices{ 1 } << Op::addY(qQNaN()) << vol << kMap << 0;
}

void TestPointOperations::operations()
{
    QFETCH(Points, points);
    QFETCH(Indices, selection);
    QFETCH(zvoPointOperation, operation);
    QFETCH(zvoPointRules, rules);
    QFETCH(Points, expected);
    QFETCH(int, clamped);

    const zvoPointResult r = zvoApplyPointOperation(points, selection, operation, rules);
    QCOMPARE(r.points, expected);
    QCOMPARE(r.clamped, clamped);
    // Checked for all rows on top of the exact points: x must rise strictly, so no operation may
    // swap points or put two on one x.
    for (int i = 1; i < r.points.size(); ++i)
        QVERIFY(r.points.at(i).x() > r.points.at(i - 1).x());
    // Indices stay valid as long as no point is removed, so the selection comes back normalized
    // against the original size. After a delete the old indices would point at other points, so it
    // must be empty.
    if (operation.kind != zvoPointOperation::Delete)
        QCOMPARE(r.selection, zvoNormalizedSelection(selection, points.size()));
    else
        QVERIFY(r.selection.isEmpty());
}

void TestPointOperations::parseText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Points>("points");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("tabs") << "600\t20\n1000\t30\n" << Points{ { 600, 20 }, { 1000, 30 } } << QStringList();
    // Blank lines, including those with only spaces, are skipped without an error.
    QTest::newRow("CRLF and blank lines") << "600\t20\r\n\r\n  \n1000\t30\r\n" << Points{ { 600, 20 }, { 1000, 30 } }
                                          << QStringList();
    QTest::newRow("any order, sorted") << "1000\t30\n600\t20" << Points{ { 600, 20 }, { 1000, 30 } }
                                       << QStringList();
    QTest::newRow("semicolons and blanks") << "600;20\n1000  30.5\n" << Points{ { 600, 20 }, { 1000, 30.5 } }
                                           << QStringList();
    QTest::newRow("words and three columns")
        << "600\t20\nx\ty\n1000\t30\t5\n2000\t" << Points()
        << QStringList{ "Line 2: \"x\ty\" is not two numbers x and y.",
                        "Line 3: \"1000\t30\t5\" is not two numbers x and y.",
                        "Line 4: \"2000\" is not two numbers x and y." };
    QTest::newRow("infinite") << "600\tinf" << Points() << QStringList{ "Line 1: \"600\tinf\" is not two numbers x and y." };
    // A repeated x is an error even with a different y, because a map cannot hold two points at
    // one x. The message names both lines.
    QTest::newRow("the same x twice") << "600\t20\n700\t1\n600\t30" << Points()
                                      << QStringList{ "Line 3: x 600 was already given in line 1." };
    // Text without points is not an error; it gives an empty list.
    QTest::newRow("empty") << "\n\n" << Points() << QStringList();
}

void TestPointOperations::parseText()
{
    QFETCH(QString, text);
    QFETCH(Points, points);
    QFETCH(QStringList, errors);

    const zvoPointText parsed = zvoParsePointText(text);
    QCOMPARE(parsed.errors, errors);
    // The points column is compared only for rows without errors; in the other rows it is just a
    // filler.
    if (errors.isEmpty())
        QCOMPARE(parsed.points, points);
    else
        QVERIFY(!parsed.ok());
}

// Big clipboard texts: the listed errors stay at most ten plus one line
// counting the rest, whatever the kind of error; a text over the limit is
// refused unread, naming its size.
void TestPointOperations::pasteSizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("listed");   // error lines before the "… and K more" line
    QTest::addColumn<int>("more");     // K; 0: no such line
    QTest::addColumn<bool>("tooLarge");

    const auto repeat = [](const QString &line, int times) {
        QString t;
        t.reserve(line.size() * times);
        for (int i = 0; i < times; ++i)
            t += line;
        return t;
    };
    // The first line is a valid point, so 99999 lines are errors: 10 listed and 99989 counted.
    QTest::newRow("100000 lines of the same x") << repeat(QStringLiteral("600\t1\n"), 100000) << 10 << 99989 << false;
    QTest::newRow("50000 bad lines") << repeat(QStringLiteral("abc\n"), 50000) << 10 << 49990 << false;
    // Five bad lines and ten repeats of x 600 make 15 errors, which share the one limit of ten.
    QTest::newRow("bad lines and repeated x together")
        << repeat(QStringLiteral("abc\n"), 5) + repeat(QStringLiteral("600\t1\n"), 11) << 10 << 5 << false;
    // Eleven lines give ten errors, since the first is accepted. No counting line may appear at
    // exactly ten.
    QTest::newRow("exactly ten errors") << repeat(QStringLiteral("700\t1\n"), 11) << 10 << 0 << false;
    QTest::newRow("eleven errors") << repeat(QStringLiteral("700\t1\n"), 12) << 10 << 1 << false;
    const QString point = QStringLiteral("600\t1\n");
    // The blanks pad the text to precisely the limit and parse as a blank line, so the one point
    // remains.
    QTest::newRow("exactly the limit")
        << point + QString(zvoMostPasteCharacters - point.size(), QLatin1Char(' ')) << 0 << 0 << false;
    QTest::newRow("one character over the limit")
        << point + QString(zvoMostPasteCharacters - point.size() + 1, QLatin1Char(' ')) << 1 << 0 << true;
    // The single error shows that the text is refused as a whole, without an error per repeated
    // line.
    QTest::newRow("10 MB of repeated x") << repeat(QStringLiteral("600\t1\n"), 10 * 1024 * 1024 / 6) << 1 << 0
                                         << true;
}

void TestPointOperations::pasteSizes()
{
    QFETCH(QString, text);
    QFETCH(int, listed);
    QFETCH(int, more);
    QFETCH(bool, tooLarge);

    const zvoPointText parsed = zvoParsePointText(text);
    QCOMPARE(parsed.tooLarge, tooLarge);
    QCOMPARE(parsed.errors.size(), listed + (more ? 1 : 0));
    if (more)
        QCOMPARE(parsed.errors.last(), QStringLiteral("… and %1 more lines.").arg(more));
    if (tooLarge) {
        QVERIFY(parsed.points.isEmpty());
        // Formatted with the default locale because the message is expected to show its numbers
        // that way, group separators included.
        const QString size = QLocale().toString(qlonglong(text.size()));
        QVERIFY2(parsed.errors.first().contains(size), qPrintable(parsed.errors.first()));
        QVERIFY2(parsed.errors.first().contains(QLocale().toString(zvoMostPasteCharacters)),
                 qPrintable(parsed.errors.first()));
    } else if (listed == 0) {
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(parsed.points, (Points{ { 600, 1 } }));
    } else {
        QVERIFY(!parsed.ok());
    }
}

void TestPointOperations::paste_data()
{
    QTest::addColumn<Points>("pasted");
    QTest::addColumn<zvoPointRules>("rules");
    QTest::addColumn<Points>("expected");
    QTest::addColumn<Indices>("selection");
    QTest::addColumn<int>("clamped");
    QTest::addColumn<bool>("refused");

    // The pasted range runs from 1500 to 2500, so the old point at 2000 disappears while 1000 and
    // 3000 stay. The selection returned covers the pasted points at their new indices.
    QTest::newRow("replaces the points between the first and last pasted x")
        << Points{ { 1500, 60 }, { 2500, 70 } } << volumeRules()
        << Points{ { 600, 20 }, { 1000, 30 }, { 1500, 60 }, { 2500, 70 }, { 3000, 90 }, { 7200, 100 } }
        << Indices{ 2, 3 } << 0 << false;
    QTest::newRow("a whole map") << Points{ { 600, 10 }, { 4000, 50 }, { 7200, 90 } } << volumeRules()
                                 << Points{ { 600, 10 }, { 4000, 50 }, { 7200, 90 } } << Indices{ 0, 1, 2 } << 0
                                 << false;
    QTest::newRow("one point sets its y") << Points{ { 2000, 45 } } << volumeRules() << with(kMap, 2, { 2000, 45 })
                                          << Indices{ 2 } << 0 << false;
    // 0 and 500 are both held to 600, giving a count of 2, but only one point can sit there. 500
    // was nearer, so its y of 15 wins.
    QTest::newRow("before the fixed first point: held to it, the nearer one stays")
        << Points{ { 0, 10 }, { 500, 15 }, { 1000, 50 } } << volumeRules()
        << Points{ { 600, 15 }, { 1000, 50 }, { 2000, 40 }, { 3000, 90 }, { 7200, 100 } } << Indices{ 0, 1 } << 2
        << false;
    QTest::newRow("y held to the limits") << Points{ { 2000, 150 } } << volumeRules()
                                          << with(kMap, 2, { 2000, 100 }) << Indices{ 2 } << 1 << false;
    // 1999.6 rounds to 2000 and so replaces the existing point there instead of landing beside it.
    QTest::newRow("rounded") << Points{ { 1999.6, 40.5 } } << volumeRules()
                             << with(kMap, 2, { 2000, 41 }) << Indices{ 2 } << 0 << false;
    // Five points plus one new one exceed the limit of 5, so the map comes back unchanged instead
    // of being partly pasted.
    QTest::newRow("more points than the map holds")
        << Points{ { 1500, 1 } } << volumeRules(5) << kMap << Indices{} << 0 << true;
}

void TestPointOperations::paste()
{
    QFETCH(Points, pasted);
    QFETCH(zvoPointRules, rules);
    QFETCH(Points, expected);
    QFETCH(Indices, selection);
    QFETCH(int, clamped);
    QFETCH(bool, refused);

    // Starts with text in it so that a successful paste has to clear the string, not merely leave
    // it alone.
    QString error = QStringLiteral("stale");
    const zvoPointResult r = zvoPastePoints(kMap, pasted, rules, &error);
    QCOMPARE(r.points, expected);
    QCOMPARE(!error.isEmpty(), refused);
    // A refused paste ends here, so the selection and clamped columns of such a row are not
    // compared. The text matches the limit of 5 in the one refused row.
    if (refused) {
        QVERIFY2(error.contains(QLatin1String("at most 5")), qPrintable(error));
        return;
    }
    QCOMPARE(r.selection, selection);
    QCOMPARE(r.clamped, clamped);
}

// What is copied pastes back as the same points; a selection copies only
// its points.
void TestPointOperations::copiedTextPastesBack()
{
    // -3 and 123456 lie outside the volume limits, which shows that copying and parsing apply no
    // map rules. The x values must rise, because the parser returns its points sorted.
    const Points odd{ { 600, 20 }, { 1000, -3 }, { 123456, 7 } };
    QCOMPARE(zvoParsePointText(zvoFormatPointText(odd)).points, odd);
    // The selection is given as 3, 1, yet the lines come out in map order.
    QCOMPARE(zvoFormatPointText(kMap, { 3, 1 }), QStringLiteral("1000\t30\n3000\t90\n"));
}

ZVO_ISOLATED_TEST_MAIN(TestPointOperations, )
#include "tst_pointoperations.moc"

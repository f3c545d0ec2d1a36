// The interactive map plot under the offscreen platform: a shown plot of fixed
// size, driven with mouse, key and wheel events on its viewport.
#include "qinteractiveplot.h"
#include "tooltipwarnings.h"
#include "zvomapbinding.h"
#include "zvoprofiledocument.h"
#include "zvotestmain.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QLabel>
#include <QToolTip>
#include <QWheelEvent>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <memory>

using namespace QtCharts;
using Interactive::QInteractivePlot;
using Map = QMap<double, double>;

Q_DECLARE_METATYPE(Map)

namespace {

// A shown plot over the axis range 0..100 on both axes: about five pixels per
// unit, so the pixel of a whole value maps back to that value when rounded.
// Loaded with a map (load), it edits it as a page does: the map lies in a
// profile document, the plot's requests go there through a binding under the
// rules the plot was configured with, and the plot shows the document.
struct Plot {
    std::unique_ptr<QInteractivePlot> plot;
    std::unique_ptr<zvoProfileDocument> document;
    std::unique_ptr<zvoMapBinding> binding;

    explicit Plot(double xMax = 100, double yMax = 100)
        : plot(new QInteractivePlot)
    {
        plot->setFixedSize(640, 480);
        plot->setAxisRange(0, xMax, 0, yMax);
        plot->show();
        if (!QTest::qWaitForWindowExposed(plot.get()))
            qWarning("plot not exposed");
        QCoreApplication::processEvents();
    }

    QWidget *viewport() const { return plot->viewport(); }
    QChart *chart() const { return plot->chart(); }

    void load(const Map &map)
    {
        binding.reset();
        document.reset(new zvoProfileDocument(1));
        document->setMap(zvoMapVolume, map);
        binding.reset(new zvoMapBinding(plot.get(), zvoMapVolume, plot->pointRules()));
        binding->setDocument(document.get());
    }
    Map map() const { return document ? document->profile().maps[zvoMapVolume] : Map(); }

    QScatterSeries *markers() const { return qobject_cast<QScatterSeries *>(chart()->series().value(2)); }
    QLineSeries *curve() const { return qobject_cast<QLineSeries *>(chart()->series().value(1)); }
    QValueAxis *axis(Qt::Orientation o) const { return qobject_cast<QValueAxis *>(chart()->axes(o).value(0)); }

    // The viewport pixel of a value, and the value under a pixel.
    QPoint pixel(double x, double y) const
    {
        const QPointF inChart = chart()->mapToPosition(QPointF(x, y), markers());
        return plot->mapFromScene(chart()->mapToScene(inChart));
    }
    QPointF value(const QPoint &pixel) const
    {
        return chart()->mapToValue(chart()->mapFromScene(plot->mapToScene(pixel)), markers());
    }

    void press(Qt::MouseButton button, const QPoint &pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(viewport(), button, mods, pos);
    }
    void release(Qt::MouseButton button, const QPoint &pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(viewport(), button, mods, pos);
    }
    void click(Qt::MouseButton button, const QPoint &pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(button, pos, mods);
        release(button, pos, mods);
    }
    // QTest moves the cursor only; a drag needs the held buttons in the event.
    void move(const QPoint &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, pos, viewport()->mapToGlobal(pos), Qt::NoButton, buttons, mods);
        QApplication::sendEvent(viewport(), &event);
    }
    void wheel(const QPoint &pos, int delta)
    {
        QWheelEvent event(pos, viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }
    // Left press on the value `from`, moves to `to` in a few steps, release.
    void drag(const QPointF &from, const QPointF &to)
    {
        const QPoint start = pixel(from.x(), from.y());
        const QPoint end = pixel(to.x(), to.y());
        press(Qt::LeftButton, start);
        for (int step = 1; step <= 4; ++step)
            move(start + (end - start) * step / 4, Qt::LeftButton);
    }

    QRectF visible() const
    {
        const QValueAxis *x = axis(Qt::Horizontal);
        const QValueAxis *y = axis(Qt::Vertical);
        return QRectF(QPointF(x->min(), y->min()), QPointF(x->max(), y->max()));
    }
};

Map curveMap(QXYSeries *series)
{
    Map map;
    for (const QPointF &p : series->pointsVector())
        map.insert(p.x(), p.y());
    return map;
}

bool sameRange(const QRectF &a, const QRectF &b, double tolerance = 1e-6)
{
    return qAbs(a.left() - b.left()) < tolerance && qAbs(a.right() - b.right()) < tolerance
           && qAbs(a.top() - b.top()) < tolerance && qAbs(a.bottom() - b.bottom()) < tolerance;
}

const Map threePoints{ { 20, 50 }, { 50, 50 }, { 80, 50 } };

} // namespace

class TestInteractivePlot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qApp->installEventFilter(&m_tooltips); }
    void cleanup() { QToolTip::hideText(); }
    void construction();
    void seriesGoWithThePlot();
    void foundByNameWithItsSlots();
    void setPointsRoundTrip();
    void addByClick_data();
    void addByClick();
    void addedPointFollowsTheMouse();
    void clickOnLineInsertsPoint();
    void drag_data();
    void drag();
    void dragKeepsGrabOffsetAndAxis_data();
    void dragKeepsGrabOffsetAndAxis();
    void singleFixedEndPoint();
    void rightClick_data();
    void rightClick();
    void maxPointsStillEditable();
    void dangerZone();
    void hoverTooltip();
    void panning_data();
    void panning();
    void releasingShiftEndsPan();
    void wheelSteps_data();
    void wheelSteps();
    void zoomKeepsValueUnderMouse();
    void zoomOutReturnsIntoRange();
    void middleButtonResetsZoom();
    void resetAfterShiftIntoRange();
    void invalidConfigurationKeepsState();
    void paintsGridAndAxes_data();
    void paintsGridAndAxes();
    void paintedLabels();
    void chartTheme_data();
    void chartTheme();
    void gesturesAreSingleEdits_data();
    void gesturesAreSingleEdits();
    void plotOnlyAsks();
    void editOperations_data();
    void editOperations();
    void referenceCurve();
    void sidePanelTakesRoomBeside();

private:
    TooltipWarnings m_tooltips;
};

void TestInteractivePlot::construction()
{
    QInteractivePlot plot;
    const QList<QAbstractSeries *> series = plot.chart()->series();
    QCOMPARE(series.size(), 3);
    QVERIFY(qobject_cast<QAreaSeries *>(series.at(0)));
    QCOMPARE(series.at(0)->name(), QStringLiteral("Dangerzone"));
    QVERIFY(qobject_cast<QLineSeries *>(series.at(1)));
    auto *markers = qobject_cast<QScatterSeries *>(series.at(2));
    QVERIFY(markers);
    QCOMPARE(markers->markerSize(), 10.0);
    QVERIFY(!plot.chart()->legend()->isVisible());
    QCOMPARE(plot.chart()->axes(Qt::Horizontal).size(), 1);
    QCOMPARE(plot.chart()->axes(Qt::Vertical).size(), 1);
    for (QAbstractAxis *axis : plot.chart()->axes())
        QVERIFY(!axis->isGridLineVisible());
    QVERIFY(plot.renderHints() & QPainter::Antialiasing);
    QVERIFY(plot.points().isEmpty());
}

// Everything the plot made goes with it, the zone's boundaries (which are not
// series of the chart) included.
void TestInteractivePlot::seriesGoWithThePlot()
{
    auto *plot = new QInteractivePlot;
    auto *zone = qobject_cast<QAreaSeries *>(plot->chart()->series().value(0));
    QVERIFY(zone);
    QList<QPointer<QObject>> made{ zone, zone->upperSeries(), zone->lowerSeries(), plot->chart()->series().value(1),
                                   plot->chart()->series().value(2), plot->chart() };
    delete plot;
    for (const QPointer<QObject> &object : made)
        QVERIFY(object.isNull());
}

// The profile pages find a plot by object name and reach it through its
// meta-object: the three slots and no signals of its own.
void TestInteractivePlot::foundByNameWithItsSlots()
{
    QWidget page;
    auto *plot = new QInteractivePlot(&page);
    plot->setObjectName(QStringLiteral("PlotVolume"));
    QCOMPARE(page.findChild<QInteractivePlot *>(QStringLiteral("PlotVolume")), plot);

    const QMetaObject *meta = plot->metaObject();
    QCOMPARE(meta->className(), "Interactive::QInteractivePlot");
    for (const char *slot : { "handlePressedPoint(QPointF)", "handleHoveredPoint(QPointF,bool)",
                              "handlePressedLine(QPointF)" }) {
        const int index = meta->indexOfSlot(slot);
        QVERIFY2(index >= meta->methodOffset(), slot);
    }
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        QVERIFY2(meta->method(i).methodType() != QMetaMethod::Signal, meta->method(i).methodSignature().constData());
}

// A map is shown as given (no limits, rounding or count applied) and comes back unchanged.
void TestInteractivePlot::setPointsRoundTrip()
{
    Plot p;
    p.plot->setPointLimits(10, 90, 10, 90);
    p.plot->setMaxPoints(2);
    const Map map{ { -5.5, 300 }, { 1, 2 }, { 40.25, 50 }, { 1000, -7 } };
    p.plot->setPoints(map);
    QCOMPARE(p.plot->points(), map);
    QCOMPARE(curveMap(p.curve()), map);
    QCOMPARE(p.markers()->pointsVector(), p.curve()->pointsVector());

    const Map other{ { 3, 4 } };
    p.plot->setPoints(other);
    QCOMPARE(p.plot->points(), other);
    QCOMPARE(curveMap(p.curve()), other);
    p.plot->setPoints(Map());
    QVERIFY(p.plot->points().isEmpty());
    QCOMPARE(p.curve()->count(), 0);
}

void TestInteractivePlot::addByClick_data()
{
    QTest::addColumn<Map>("before");
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<bool>("limited");
    QTest::addColumn<int>("maxPoints");
    QTest::addColumn<Map>("after");

    QTest::newRow("first point") << Map() << QPointF(50, 40) << false << -1 << Map{ { 50, 40 } };
    QTest::newRow("before the first") << threePoints << QPointF(10, 90) << false << -1
                                      << Map{ { 10, 90 }, { 20, 50 }, { 50, 50 }, { 80, 50 } };
    QTest::newRow("between") << threePoints << QPointF(65, 85) << false << -1
                             << Map{ { 20, 50 }, { 50, 50 }, { 65, 85 }, { 80, 50 } };
    QTest::newRow("after the last") << threePoints << QPointF(95, 10) << false << -1
                                    << Map{ { 20, 50 }, { 50, 50 }, { 80, 50 }, { 95, 10 } };
    QTest::newRow("same x") << threePoints << QPointF(50, 90) << false << -1 << threePoints;
    QTest::newRow("inside the limits") << Map() << QPointF(30, 70) << true << -1 << Map{ { 30, 70 } };
    QTest::newRow("left of the limits") << Map() << QPointF(5, 50) << true << -1 << Map();
    QTest::newRow("right of the limits") << Map() << QPointF(95, 50) << true << -1 << Map();
    QTest::newRow("below the limits") << Map() << QPointF(50, 5) << true << -1 << Map();
    QTest::newRow("above the limits") << Map() << QPointF(50, 95) << true << -1 << Map();
    QTest::newRow("below max points") << threePoints << QPointF(65, 85) << false << 4
                                      << Map{ { 20, 50 }, { 50, 50 }, { 65, 85 }, { 80, 50 } };
    QTest::newRow("max points reached") << threePoints << QPointF(65, 85) << false << 3 << threePoints;
    QTest::newRow("max points zero is no limit")
        << threePoints << QPointF(65, 85) << false << 0 << Map{ { 20, 50 }, { 50, 50 }, { 65, 85 }, { 80, 50 } };
}

void TestInteractivePlot::addByClick()
{
    QFETCH(Map, before);
    QFETCH(QPointF, click);
    QFETCH(bool, limited);
    QFETCH(int, maxPoints);
    QFETCH(Map, after);

    Plot p;
    if (limited)
        p.plot->setPointLimits(10, 90, 10, 90);
    p.plot->setMaxPoints(maxPoints);
    p.load(before);
    p.click(Qt::LeftButton, p.pixel(click.x(), click.y()));
    QCOMPARE(p.plot->points(), after);
    QCOMPARE(p.markers()->count(), after.size());   // no second point with an equal x
    QCOMPARE(p.markers()->pointsVector(), p.curve()->pointsVector());
}

// The point a click adds has whole coordinates (the click's value rounded)
// and follows the mouse while the button stays down.
void TestInteractivePlot::addedPointFollowsTheMouse()
{
    Plot p(5000, 100);   // about eight units per pixel: every pixel is a fractional value
    p.load(Map());
    const QPoint at = p.pixel(2503, 41);
    const QPointF clicked = p.value(at);
    p.press(Qt::LeftButton, at);
    const Map added{ { double(qRound(clicked.x())), double(qRound(clicked.y())) } };
    QCOMPARE(p.plot->points(), added);

    const QPoint to = p.pixel(1000, 70);
    p.move(to, Qt::LeftButton);
    const QPointF moved = p.value(to);
    const Map after{ { double(qRound(moved.x())), double(qRound(moved.y())) } };
    QCOMPARE(p.plot->points(), after);
    QCOMPARE(QToolTip::text(),
             QStringLiteral("(%1, %2)").arg(qRound(moved.x())).arg(qRound(moved.y())));
    p.release(Qt::LeftButton, to);

    // Released: further moves change nothing.
    p.move(p.pixel(3000, 20), Qt::NoButton);
    QCOMPARE(p.plot->points(), after);
}

void TestInteractivePlot::clickOnLineInsertsPoint()
{
    Plot p;
    p.load(Map{ { 20, 20 }, { 80, 80 } });
    const QPoint onLine = p.pixel(50, 50);
    p.press(Qt::LeftButton, onLine);
    const Map points = p.plot->points();
    QCOMPARE(points.size(), 3);
    const double x = points.keys().at(1);
    QVERIFY2(qAbs(x - 50) <= 1 && qAbs(points.value(x) - x) <= 1, qPrintable(QString::number(x)));
    QCOMPARE(x, std::round(x));
    // The inserted point is dragged by the same press.
    p.move(p.pixel(40, 10), Qt::LeftButton);
    p.release(Qt::LeftButton, p.pixel(40, 10));
    QCOMPARE(p.plot->points(), (Map{ { 20, 20 }, { 40, 10 }, { 80, 80 } }));

    // A right press on the line, from (40, 10) to (80, 80), adds nothing.
    p.press(Qt::RightButton, p.pixel(60, 45));
    QCOMPARE(p.markers()->count(), 3);
    p.release(Qt::RightButton, p.pixel(60, 45));
    QCOMPARE(p.markers()->count(), 3);
}

void TestInteractivePlot::drag_data()
{
    QTest::addColumn<Map>("before");
    QTest::addColumn<bool>("endPointsFree");
    QTest::addColumn<bool>("limited");   // point limits 30..70 on both axes
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<Map>("after");

    QTest::newRow("free move") << threePoints << true << false << QPointF(50, 50) << QPointF(40, 70)
                               << Map{ { 20, 50 }, { 40, 70 }, { 80, 50 } };
    QTest::newRow("past the left neighbour") << threePoints << true << false << QPointF(50, 50)
                                             << QPointF(5, 60) << Map{ { 20, 50 }, { 21, 60 }, { 80, 50 } };
    QTest::newRow("onto the left neighbour") << threePoints << true << false << QPointF(50, 50)
                                             << QPointF(20, 30) << Map{ { 20, 50 }, { 21, 30 }, { 80, 50 } };
    QTest::newRow("past the right neighbour") << threePoints << true << false << QPointF(50, 50)
                                              << QPointF(95, 40) << Map{ { 20, 50 }, { 79, 40 }, { 80, 50 } };
    QTest::newRow("y is free of neighbours") << threePoints << true << false << QPointF(50, 50)
                                             << QPointF(50, 95) << Map{ { 20, 50 }, { 50, 95 }, { 80, 50 } };
    QTest::newRow("first point free") << threePoints << true << false << QPointF(20, 50) << QPointF(5, 80)
                                      << Map{ { 5, 80 }, { 50, 50 }, { 80, 50 } };
    QTest::newRow("last point free") << threePoints << true << false << QPointF(80, 50) << QPointF(95, 10)
                                     << Map{ { 20, 50 }, { 50, 50 }, { 95, 10 } };
    QTest::newRow("first point fixed x") << threePoints << false << false << QPointF(20, 50) << QPointF(5, 80)
                                         << Map{ { 20, 80 }, { 50, 50 }, { 80, 50 } };
    QTest::newRow("last point fixed x") << threePoints << false << false << QPointF(80, 50) << QPointF(95, 10)
                                        << Map{ { 20, 50 }, { 50, 50 }, { 80, 10 } };
    QTest::newRow("middle point with fixed ends") << threePoints << false << false << QPointF(50, 50)
                                                  << QPointF(60, 60) << Map{ { 20, 50 }, { 60, 60 }, { 80, 50 } };
    QTest::newRow("held at the upper left limit") << threePoints << true << true << QPointF(50, 50)
                                                  << QPointF(25, 95) << Map{ { 20, 50 }, { 30, 70 }, { 80, 50 } };
    QTest::newRow("held at the lower right limit") << threePoints << true << true << QPointF(50, 50)
                                                   << QPointF(75, 5) << Map{ { 20, 50 }, { 70, 30 }, { 80, 50 } };
    QTest::newRow("loaded outside, snaps in") << Map{ { 50, 90 } } << true << true << QPointF(50, 90)
                                              << QPointF(50, 90) << Map{ { 50, 70 } };
    QTest::newRow("limits and neighbour") << Map{ { 40, 50 }, { 50, 50 } } << true << true << QPointF(50, 50)
                                          << QPointF(10, 50) << Map{ { 40, 50 }, { 41, 50 } };
}

void TestInteractivePlot::drag()
{
    QFETCH(Map, before);
    QFETCH(bool, endPointsFree);
    QFETCH(bool, limited);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(Map, after);

    Plot p;
    p.plot->setEndPointsFree(endPointsFree);
    if (limited)
        p.plot->setPointLimits(30, 70, 30, 70);
    p.load(before);
    p.drag(from, to);
    if (from == to)   // a press alone moves nothing: the first move does
        p.move(p.pixel(to.x(), to.y()), Qt::LeftButton);
    QCOMPARE(p.plot->points(), after);
    QCOMPARE(p.markers()->pointsVector(), p.curve()->pointsVector());

    // The tooltip shows the dragged point's new place.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()) || before.value(it.key()) != it.value())
            QCOMPARE(QToolTip::text(), QStringLiteral("(%1, %2)").arg(it.key()).arg(it.value()));

    p.release(Qt::LeftButton, p.pixel(to.x(), to.y()));
    // Released: moving on drags nothing.
    p.move(p.pixel(60, 10), Qt::NoButton);
    QCOMPARE(p.plot->points(), after);
}

// A point grabbed off its centre keeps that offset to the mouse (a drag
// straight up leaves x alone); with Ctrl held the drag keeps to the axis it
// first moved along, however the mouse wanders afterwards.
void TestInteractivePlot::dragKeepsGrabOffsetAndAxis_data()
{
    QTest::addColumn<QPoint>("grab");    // pixels from the point's centre
    QTest::addColumn<QPoint>("first");   // the mouse's first move from the press
    QTest::addColumn<QPoint>("last");    // where it ends, from the press
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("keeps");  // "x", "y" or "" (both move)

    QTest::newRow("off centre, straight up") << QPoint(4, -3) << QPoint(0, -20) << QPoint(0, -40) << false << "x";
    QTest::newRow("off centre, straight right") << QPoint(-3, 4) << QPoint(20, 0) << QPoint(40, 0) << false << "y";
    QTest::newRow("Ctrl, up first, then sideways") << QPoint(2, 2) << QPoint(1, -12) << QPoint(25, -40) << true
                                                   << "x";
    QTest::newRow("Ctrl, right first, then down") << QPoint(-2, 1) << QPoint(12, 1) << QPoint(40, 25) << true
                                                  << "y";
    QTest::newRow("no Ctrl, both move") << QPoint(0, 0) << QPoint(12, 1) << QPoint(40, 25) << false << "";
}

void TestInteractivePlot::dragKeepsGrabOffsetAndAxis()
{
    QFETCH(QPoint, grab);
    QFETCH(QPoint, first);
    QFETCH(QPoint, last);
    QFETCH(bool, ctrl);
    QFETCH(QString, keeps);

    Plot p;
    p.load(threePoints);
    const QPoint centre = p.pixel(50, 50);
    const QPoint press = centre + grab;
    const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    p.press(Qt::LeftButton, press, mods);
    p.move(press + first, Qt::LeftButton, mods);
    p.move(press + last, Qt::LeftButton, mods);
    p.release(Qt::LeftButton, press + last, mods);

    // The centre moved by what the mouse moved.
    const QPointF free = p.value(centre + last);
    const double x = keeps == QLatin1String("x") ? 50 : std::floor(free.x() + 0.5);
    const double y = keeps == QLatin1String("y") ? 50 : std::floor(free.y() + 0.5);
    QCOMPARE(p.plot->points(), (Map{ { 20, 50 }, { x, y }, { 80, 50 } }));
    if (keeps != QLatin1String("x"))
        QVERIFY(x != 50);
    if (keeps != QLatin1String("y"))
        QVERIFY(y != 50);
}

// With fixed end points a single point is first and last at once: only its y moves.
void TestInteractivePlot::singleFixedEndPoint()
{
    Plot p;
    p.plot->setEndPointsFree(false);
    p.load(Map{ { 50, 50 } });
    p.drag(QPointF(50, 50), QPointF(70, 80));
    QCOMPARE(QToolTip::text(), QStringLiteral("(50, 80)"));
    p.release(Qt::LeftButton, p.pixel(70, 80));
    QCOMPARE(p.plot->points(), (Map{ { 50, 80 } }));
    p.click(Qt::RightButton, p.pixel(50, 80));
    QCOMPARE(p.plot->points(), (Map{ { 50, 80 } }));
}

void TestInteractivePlot::rightClick_data()
{
    QTest::addColumn<bool>("endPointsFree");
    QTest::addColumn<bool>("rectangles");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<Map>("after");

    QTest::newRow("middle marker") << true << false << QPointF(50, 50) << int(Qt::NoModifier)
                                   << Map{ { 20, 50 }, { 80, 50 } };
    QTest::newRow("edge of a marker") << true << false << QPointF(50.6, 50.6) << int(Qt::NoModifier)
                                      << Map{ { 20, 50 }, { 80, 50 } };
    QTest::newRow("rectangle marker") << true << true << QPointF(50, 50) << int(Qt::NoModifier)
                                      << Map{ { 20, 50 }, { 80, 50 } };
    QTest::newRow("first marker, free ends") << true << false << QPointF(20, 50) << int(Qt::NoModifier)
                                             << Map{ { 50, 50 }, { 80, 50 } };
    QTest::newRow("first marker, fixed ends") << false << false << QPointF(20, 50) << int(Qt::NoModifier)
                                              << threePoints;
    QTest::newRow("last marker, fixed ends") << false << false << QPointF(80, 50) << int(Qt::NoModifier)
                                             << threePoints;
    QTest::newRow("middle marker, fixed ends") << false << false << QPointF(50, 50) << int(Qt::NoModifier)
                                               << Map{ { 20, 50 }, { 80, 50 } };
    QTest::newRow("on the line") << true << false << QPointF(35, 50) << int(Qt::NoModifier) << threePoints;
    QTest::newRow("empty area") << true << false << QPointF(35, 80) << int(Qt::NoModifier) << threePoints;
    QTest::newRow("shift held") << true << false << QPointF(50, 50) << int(Qt::ShiftModifier) << threePoints;
}

void TestInteractivePlot::rightClick()
{
    QFETCH(bool, endPointsFree);
    QFETCH(bool, rectangles);
    QFETCH(QPointF, at);
    QFETCH(int, modifiers);
    QFETCH(Map, after);

    Plot p;
    p.plot->setEndPointsFree(endPointsFree);
    if (rectangles)
        p.plot->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    p.load(threePoints);
    QCoreApplication::processEvents();
    // The press changes nothing (it adds no point on the line either); the release removes.
    p.press(Qt::RightButton, p.pixel(at.x(), at.y()), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(p.plot->points(), threePoints);
    QCOMPARE(p.markers()->count(), threePoints.size());
    p.release(Qt::RightButton, p.pixel(at.x(), at.y()), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(p.plot->points(), after);
    QCOMPARE(p.markers()->count(), after.size());
    QCOMPARE(p.markers()->pointsVector(), p.curve()->pointsVector());
}

// With the most points present clicks add nothing, but points still move and
// go; after a removal a point can be added again.
void TestInteractivePlot::maxPointsStillEditable()
{
    Plot p;
    p.plot->setMaxPoints(3);
    p.load(threePoints);
    p.click(Qt::LeftButton, p.pixel(35, 80));
    QCOMPARE(p.plot->points(), threePoints);
    p.drag(QPointF(50, 50), QPointF(60, 20));
    p.release(Qt::LeftButton, p.pixel(60, 20));
    QCOMPARE(p.plot->points(), (Map{ { 20, 50 }, { 60, 20 }, { 80, 50 } }));
    p.click(Qt::RightButton, p.pixel(60, 20));
    QCOMPARE(p.plot->points(), (Map{ { 20, 50 }, { 80, 50 } }));
    p.click(Qt::LeftButton, p.pixel(35, 80));
    QCOMPARE(p.plot->points(), (Map{ { 20, 50 }, { 35, 80 }, { 80, 50 } }));
}

// A click inside the zone creates no point; a click on the curve there does,
// and a point dragged into the zone stays.
void TestInteractivePlot::dangerZone()
{
    Plot p;
    p.plot->setDangerZone(Map{ { 0, 100 }, { 100, 100 } }, Map{ { 0, 70 }, { 100, 70 } });
    auto *zone = qobject_cast<QAreaSeries *>(p.chart()->series().at(0));
    QCOMPARE(zone->upperSeries()->pointsVector(), (QVector<QPointF>{ { 0, 100 }, { 100, 100 } }));
    QCOMPARE(zone->lowerSeries()->pointsVector(), (QVector<QPointF>{ { 0, 70 }, { 100, 70 } }));
    QCOMPARE(zone->brush().style(), Qt::BDiagPattern);
    QCOMPARE(zone->brush().color(), QColor(0x80, 0, 0));
    QCOMPARE(zone->pen().color(), QColor(0x80, 0, 0));
    QCOMPARE(zone->pen().widthF(), 3.0);

    p.load(Map{ { 10, 40 }, { 90, 40 } });
    QCoreApplication::processEvents();
    p.click(Qt::LeftButton, p.pixel(50, 85));
    QCOMPARE(p.plot->points(), (Map{ { 10, 40 }, { 90, 40 } }));
    p.click(Qt::LeftButton, p.pixel(50, 20));   // outside the zone
    QCOMPARE(p.plot->points(), (Map{ { 10, 40 }, { 50, 20 }, { 90, 40 } }));

    p.drag(QPointF(50, 20), QPointF(50, 90));
    p.release(Qt::LeftButton, p.pixel(50, 90));
    QCOMPARE(p.plot->points(), (Map{ { 10, 40 }, { 50, 90 }, { 90, 40 } }));

    // The curve from (50, 90) to (90, 40) crosses the zone: a click on it there adds a point.
    p.click(Qt::LeftButton, p.pixel(58, 80));
    QCOMPARE(p.plot->points().size(), 4);
}

void TestInteractivePlot::hoverTooltip()
{
    Plot p(5000, 100);
    p.load(Map());
    const QPoint at = p.pixel(2500.4, 80.3);
    p.click(Qt::LeftButton, at);
    const Map points = p.plot->points();
    QCOMPARE(points.size(), 1);
    const double x = points.firstKey();
    const double y = points.first();
    QCOMPARE(x, std::round(x));
    QCOMPARE(y, std::round(y));

    QToolTip::hideText();
    p.move(p.pixel(x, y) + QPoint(30, 30), Qt::NoButton);
    p.move(p.pixel(x, y), Qt::NoButton);
    QCOMPARE(QToolTip::text(), QStringLiteral("(%1, %2)").arg(x).arg(y));

    // The slot alone, with the values of the edge case in mind.
    p.plot->handleHoveredPoint(QPointF(2500, 80), true);
    QCOMPARE(QToolTip::text(), QStringLiteral("(2500, 80)"));
    p.plot->handleHoveredPoint(QPointF(1234.5678, 0.125), true);
    QCOMPARE(QToolTip::text(), QStringLiteral("(1234.57, 0.125)"));
    p.plot->handleHoveredPoint(QPointF(2500, 80), false);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestInteractivePlot::panning_data()
{
    QTest::addColumn<bool>("limitPanning");
    QTest::addColumn<int>("wheel");   // one zoom step before panning: in (120) or out (-120)
    QTest::addColumn<int>("dx");      // mouse pixels per step, ten steps
    QTest::addColumn<int>("dy");

    QTest::newRow("right, limited") << true << 120 << 40 << 0;
    QTest::newRow("left, limited") << true << 120 << -40 << 0;
    QTest::newRow("down, limited") << true << 120 << 0 << 40;
    QTest::newRow("up, limited") << true << 120 << 0 << -40;
    QTest::newRow("right, free") << false << 120 << 40 << 0;
    QTest::newRow("up, free") << false << 120 << 0 << -40;
    QTest::newRow("zoomed out, right, limited") << true << -120 << 40 << 0;
    QTest::newRow("zoomed out, up, limited") << true << -120 << 0 << -40;
    QTest::newRow("zoomed out, right, free") << false << -120 << 40 << 0;
}

// After one zoom step in the view can be panned; with limitPanning it stops
// at the edge of the axis range to the nearest pixel. Zoomed out beyond the
// range, limited panning cannot move the view at all.
void TestInteractivePlot::panning()
{
    QFETCH(bool, limitPanning);
    QFETCH(int, wheel);
    QFETCH(int, dx);
    QFETCH(int, dy);

    Plot p;
    p.plot->setLimitPanning(limitPanning);
    p.load(threePoints);
    p.wheel(p.pixel(50, 50), wheel);
    const QRectF zoomed = p.visible();
    QVERIFY(wheel < 0 || sameRange(zoomed, QRectF(QPointF(25, 25), QPointF(75, 75)), 0.5));
    QVERIFY(wheel > 0 || qAbs(zoomed.width() - 200) < 1e-6);
    const double unitsPerPixel = zoomed.width() / (p.pixel(zoomed.right(), 0).x() - p.pixel(zoomed.left(), 0).x());

    QPoint at = p.pixel(50, 50);
    p.press(Qt::LeftButton, at, Qt::ShiftModifier);
    for (int step = 0; step < 10; ++step) {
        at += QPoint(dx, dy);
        p.move(at, Qt::LeftButton, Qt::ShiftModifier);
    }
    p.release(Qt::LeftButton, at, Qt::ShiftModifier);
    QCOMPARE(p.plot->points(), threePoints);   // no point grabbed or created

    const QRectF view = p.visible();
    QVERIFY(qAbs(view.width() - zoomed.width()) < 1e-6);
    const double tolerance = unitsPerPixel * 2;
    // The content follows the mouse: to the right shows smaller x, down larger y.
    if (limitPanning && wheel < 0) {
        QVERIFY(sameRange(view, zoomed));
    } else if (limitPanning) {
        if (dx > 0)
            QVERIFY2(qAbs(view.left() - 0) < tolerance, qPrintable(QString::number(view.left())));
        if (dx < 0)
            QVERIFY2(qAbs(view.right() - 100) < tolerance, qPrintable(QString::number(view.right())));
        if (dy > 0)
            QVERIFY2(qAbs(view.bottom() - 100) < tolerance, qPrintable(QString::number(view.bottom())));
        if (dy < 0)
            QVERIFY2(qAbs(view.top() - 0) < tolerance, qPrintable(QString::number(view.top())));
    } else {
        if (dx > 0)
            QVERIFY2(view.left() < zoomed.left() - 10, qPrintable(QString::number(view.left())));
        if (dy < 0)
            QVERIFY2(view.top() < zoomed.top() - 10, qPrintable(QString::number(view.top())));
    }
}

// Releasing Shift with the button still down ends the pan; further moves
// neither pan nor drag.
void TestInteractivePlot::releasingShiftEndsPan()
{
    Plot p;
    p.load(threePoints);
    p.wheel(p.pixel(50, 50), 120);
    const QPoint start = p.pixel(50, 50);
    p.press(Qt::LeftButton, start, Qt::ShiftModifier);
    p.move(start + QPoint(20, 0), Qt::LeftButton, Qt::ShiftModifier);
    const QRectF panned = p.visible();
    QVERIFY(panned.left() < 25 - 1);
    QTest::keyRelease(p.viewport(), Qt::Key_Shift);
    p.move(start + QPoint(60, 30), Qt::LeftButton);
    QVERIFY(sameRange(p.visible(), panned));
    QCOMPARE(p.plot->points(), threePoints);
    p.release(Qt::LeftButton, start + QPoint(60, 30));
    QCOMPARE(p.plot->points(), threePoints);
}

void TestInteractivePlot::wheelSteps_data()
{
    QTest::addColumn<int>("zoomIn");
    QTest::addColumn<int>("zoomOut");
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<double>("width");   // visible x span afterwards

    QTest::newRow("half a notch in") << 5 << 5 << QList<int>{ 60 } << 100.0;
    QTest::newRow("half a notch out") << 5 << 5 << QList<int>{ -60 } << 100.0;
    QTest::newRow("one notch in") << 5 << 5 << QList<int>{ 120 } << 50.0;
    QTest::newRow("two notches in one event") << 5 << 5 << QList<int>{ 240 } << 50.0;
    QTest::newRow("in beyond the limit") << 2 << 5 << QList<int>{ 120, 120, 120 } << 25.0;
    QTest::newRow("no zoom in") << 0 << 5 << QList<int>{ 120 } << 100.0;
    QTest::newRow("no zoom out") << 5 << 0 << QList<int>{ -120 } << 100.0;
    QTest::newRow("out beyond the limit") << 5 << 1 << QList<int>{ -120, -120 } << 200.0;
    QTest::newRow("in and back out") << 5 << 0 << QList<int>{ 120, 120, -120, -120, -120 } << 100.0;
}

void TestInteractivePlot::wheelSteps()
{
    QFETCH(int, zoomIn);
    QFETCH(int, zoomOut);
    QFETCH(QList<int>, deltas);
    QFETCH(double, width);

    Plot p;
    p.plot->setZoomSteps(zoomIn, zoomOut);
    for (int delta : deltas)
        p.wheel(p.pixel(50, 50), delta);
    QVERIFY2(qAbs(p.visible().width() - width) < 1e-6, qPrintable(QString::number(p.visible().width())));
    QVERIFY2(qAbs(p.visible().height() - width) < 1e-6, qPrintable(QString::number(p.visible().height())));
}

void TestInteractivePlot::zoomKeepsValueUnderMouse()
{
    Plot p;
    const QPoint mouse = p.pixel(80, 30);
    const double unitsPerPixel = 100.0 / (p.pixel(100, 0).x() - p.pixel(0, 0).x());
    p.wheel(mouse, 120);
    p.wheel(mouse, 120);
    QVERIFY(qAbs(p.visible().width() - 25) < 1e-6);
    const QPointF under = p.value(mouse);
    QVERIFY2(qAbs(under.x() - 80) < unitsPerPixel && qAbs(under.y() - 30) < unitsPerPixel,
             qPrintable(QStringLiteral("%1, %2").arg(under.x()).arg(under.y())));
}

// Each step out pulls the view back inside the axis range.
void TestInteractivePlot::zoomOutReturnsIntoRange()
{
    Plot p;
    const QPoint mouse = p.pixel(90, 90);
    p.wheel(mouse, 120);
    p.wheel(mouse, 120);
    QVERIFY(p.visible().right() > 90);
    p.wheel(mouse, -120);
    const QRectF view = p.visible();
    QVERIFY(qAbs(view.width() - 50) < 1e-6);
    QVERIFY2(view.left() >= -1e-9 && view.right() <= 100 + 1e-9 && view.top() >= -1e-9 && view.bottom() <= 100 + 1e-9,
             qPrintable(QStringLiteral("%1..%2, %3..%4").arg(view.left()).arg(view.right()).arg(view.top()).arg(view.bottom())));
    p.wheel(mouse, -120);
    QVERIFY(sameRange(p.visible(), QRectF(QPointF(0, 0), QPointF(100, 100))));
}

// The middle button returns to the start view after a zoom step out that
// shifted the view back into the range.
void TestInteractivePlot::resetAfterShiftIntoRange()
{
    Plot p;
    const QPoint mouse = p.pixel(90, 90);
    p.wheel(mouse, 120);
    p.wheel(mouse, 120);
    p.wheel(mouse, -120);
    QVERIFY(qAbs(p.visible().width() - 50) < 1e-6);
    p.click(Qt::MiddleButton, QPoint(100, 60));
    QVERIFY2(sameRange(p.visible(), QRectF(QPointF(0, 0), QPointF(100, 100))),
             qPrintable(QStringLiteral("%1..%2").arg(p.visible().left()).arg(p.visible().right())));
}

void TestInteractivePlot::middleButtonResetsZoom()
{
    Plot p;
    p.plot->setZoomSteps(2, 0);
    p.load(threePoints);
    p.wheel(p.pixel(70, 20), 120);
    p.wheel(p.pixel(70, 20), 120);
    p.wheel(p.pixel(70, 20), 120);
    QVERIFY(!sameRange(p.visible(), QRectF(QPointF(0, 0), QPointF(100, 100))));
    p.click(Qt::MiddleButton, QPoint(100, 60));
    QVERIFY(sameRange(p.visible(), QRectF(QPointF(0, 0), QPointF(100, 100))));
    QCOMPARE(p.plot->points(), threePoints);
    // The zoom steps count from the start again.
    p.wheel(p.pixel(50, 50), 120);
    p.wheel(p.pixel(50, 50), 120);
    p.wheel(p.pixel(50, 50), 120);
    QVERIFY(qAbs(p.visible().width() - 25) < 1e-6);
}

void TestInteractivePlot::invalidConfigurationKeepsState()
{
    Plot p;
    p.plot->setAxisRange(50, 50, 0, 10);
    p.plot->setAxisRange(0, 10, 20, 10);
    QVERIFY(sameRange(p.visible(), QRectF(QPointF(0, 0), QPointF(100, 100))));

    p.plot->setPointLimits(10, 90, 10, 90);
    p.plot->setPointLimits(90, 10, 0, 100);
    p.plot->setPointLimits(0, 100, 5, 5);
    p.load(Map());   // under the rules as configured
    p.click(Qt::LeftButton, p.pixel(95, 50));
    QVERIFY(p.plot->points().isEmpty());
    p.plot->setPointLimits(0, 100, 0, 100);   // replaced by a valid one
    p.load(Map());
    p.click(Qt::LeftButton, p.pixel(95, 50));
    QCOMPARE(p.plot->points(), (Map{ { 95, 50 } }));

    p.plot->setMarkerSize(0);
    p.plot->setMarkerSize(-3);
    QCOMPARE(p.markers()->markerSize(), 10.0);
    p.plot->setMarkerSize(14);
    QCOMPARE(p.markers()->markerSize(), 14.0);
}

void TestInteractivePlot::paintsGridAndAxes_data()
{
    QTest::addColumn<bool>("axesVisible");
    QTest::addColumn<int>("tickX");
    QTest::addColumn<int>("tickY");
    QTest::addColumn<int>("zoomOut");

    QTest::newRow("chart axes") << true << 10 << 10 << 0;
    QTest::newRow("painted axes") << false << 10 << 10 << 0;
    QTest::newRow("negative spacing") << false << -20 << -25 << 0;
    QTest::newRow("zero spacing") << false << 0 << 0 << 0;
    QTest::newRow("dense grid zoomed out") << false << 1 << 1 << 5;
}

// The grid lies on the multiples of the spacing, in the grid colour; painting
// survives any spacing.
void TestInteractivePlot::paintsGridAndAxes()
{
    QFETCH(bool, axesVisible);
    QFETCH(int, tickX);
    QFETCH(int, tickY);
    QFETCH(int, zoomOut);

    Plot p;
    p.plot->setGridPenStyle(Qt::SolidLine);
    p.plot->setTickSpacing(tickX, tickY);
    p.plot->setAxesVisible(axesVisible);
    p.plot->setZoomSteps(0, zoomOut);
    for (int i = 0; i < zoomOut; ++i)
        p.wheel(p.pixel(50, 50), -120);
    for (QAbstractAxis *axis : p.chart()->axes()) {
        QCOMPARE(axis->linePenColor(), axesVisible ? QColor(0xc0, 0xc0, 0xc0) : QColor(Qt::transparent));
        QCOMPARE(axis->labelsColor(), axesVisible ? QColor(0xc0, 0xc0, 0xc0) : QColor(Qt::transparent));
    }
    const QImage image = p.viewport()->grab().toImage();
    QVERIFY(!image.isNull());
    if (tickX != 10 || zoomOut != 0)
        return;
    // A vertical grid line at x = 30, in the middle of the y range, and none at x = 35.
    const QPoint onLine = p.pixel(30, 55);
    const QPoint between = p.pixel(35, 55);
    auto greyNear = [&](const QPoint &at) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor c = image.pixelColor(at + QPoint(dx, 0));
            if (qAbs(c.red() - 0xc0) < 0x20 && c.red() == c.green() && c.green() == c.blue())
                return true;
        }
        return false;
    };
    QVERIFY(greyNear(onLine));
    QVERIFY(!greyNear(between));
}

// With the chart's axes hidden the plot labels both ends of each axis and
// every second grid line, starting with the second.
void TestInteractivePlot::paintedLabels()
{
    Plot p;
    p.plot->setTickSpacing(10, 10);
    p.plot->setAxesVisible(false);
    const QImage image = p.viewport()->grab().toImage();
    const int fontHeight = QFontMetrics(p.plot->font()).height();
    // Grey ink (the axis colour, antialiased) inside a box of the viewport.
    const auto inked = [&](const QRect &box) {
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() == c.green() && c.green() == c.blue() && c.red() < 0xf0)
                    return true;
            }
        return false;
    };
    // Below the x axis, beyond its line and ticks.
    const auto xLabelBox = [&](double x) {
        const QPoint at = p.pixel(x, 0);
        return QRect(at.x() - 6, at.y() + 4, 13, fontHeight);
    };
    // Left of the y axis, beyond its line and ticks.
    const auto yLabelBox = [&](double y) {
        const QPoint at = p.pixel(0, y);
        return QRect(at.x() - 4 - 20, at.y() - fontHeight / 4, 20, fontHeight / 2);
    };
    for (double v : { 0.0, 20.0, 40.0, 60.0, 80.0, 100.0 }) {
        QVERIFY2(inked(xLabelBox(v)), qPrintable(QStringLiteral("x label %1").arg(v)));
        QVERIFY2(inked(yLabelBox(v)), qPrintable(QStringLiteral("y label %1").arg(v)));
    }
    for (double v : { 10.0, 30.0, 50.0, 70.0, 90.0 }) {
        QVERIFY2(!inked(xLabelBox(v)), qPrintable(QStringLiteral("x label %1").arg(v)));
        QVERIFY2(!inked(yLabelBox(v)), qPrintable(QStringLiteral("y label %1").arg(v)));
    }
}

void TestInteractivePlot::chartTheme_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<bool>("axesVisible");

    QTest::newRow("dark, axes shown") << int(QChart::ChartThemeDark) << true;
    QTest::newRow("dark, axes painted") << int(QChart::ChartThemeDark) << false;
    QTest::newRow("brown sand, axes shown") << int(QChart::ChartThemeBrownSand) << true;
    QTest::newRow("blue icy, axes painted") << int(QChart::ChartThemeBlueIcy) << false;
}

// The axis colour comes from the theme and stays with the plot when the
// chart's axes are hidden and shown again; the grid stays the plot's own.
void TestInteractivePlot::chartTheme()
{
    QFETCH(int, theme);
    QFETCH(bool, axesVisible);

    QChart reference;
    reference.addSeries(new QLineSeries);
    reference.createDefaultAxes();
    reference.setTheme(QChart::ChartTheme(theme));
    const QColor themeColor = reference.axes(Qt::Horizontal).first()->linePenColor();

    Plot p;
    p.plot->setAxesVisible(axesVisible);
    p.plot->setChartTheme(QChart::ChartTheme(theme));
    for (QAbstractAxis *axis : p.chart()->axes()) {
        QCOMPARE(axis->linePenColor(), axesVisible ? themeColor : QColor(Qt::transparent));
        QCOMPARE(axis->labelsColor(), axesVisible ? themeColor : QColor(Qt::transparent));
        QVERIFY(!axis->isGridLineVisible());
    }
    p.plot->setAxesVisible(!axesVisible);
    p.plot->setAxesVisible(true);
    for (QAbstractAxis *axis : p.chart()->axes()) {
        QCOMPARE(axis->linePenColor(), themeColor);
        QCOMPARE(axis->labelsColor(), themeColor);
    }
}

// A whole mouse gesture, press to release, is one edit: the plot asks for
// its changes as it goes, the document takes them at once, and the binding
// tells one edit at the release with the map as it was at the press; a
// gesture that changes nothing reports nothing. The edits are what the page
// history records.
void TestInteractivePlot::gesturesAreSingleEdits_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<Map>("after");
    QTest::addColumn<int>("edits");

    QTest::newRow("drag in four moves") << "drag" << Map{ { 20, 50 }, { 40, 70 }, { 80, 50 } } << 1;
    QTest::newRow("drag back to where it was") << "drag back" << threePoints << 0;
    QTest::newRow("click adds") << "add" << Map{ { 20, 50 }, { 35, 80 }, { 50, 50 }, { 80, 50 } } << 1;
    QTest::newRow("right click removes") << "remove" << Map{ { 20, 50 }, { 80, 50 } } << 1;
    QTest::newRow("right click on nothing") << "remove nothing" << threePoints << 0;
    QTest::newRow("press and release on a marker") << "touch" << threePoints << 0;
}

void TestInteractivePlot::gesturesAreSingleEdits()
{
    QFETCH(QString, gesture);
    QFETCH(Map, after);
    QFETCH(int, edits);

    Plot p;
    p.load(threePoints);
    QCoreApplication::processEvents();
    QSignalSpy edited(p.binding.get(), &zvoMapBinding::edited);
    QSignalSpy changed(p.plot->edits(), &Interactive::PlotEdits::pointsChanged);
    if (gesture == "drag") {
        p.drag(QPointF(50, 50), QPointF(40, 70));
        QCOMPARE(edited.count(), 0);   // not before the release
        QVERIFY(changed.count() >= 1);
        p.release(Qt::LeftButton, p.pixel(40, 70));
    } else if (gesture == "drag back") {
        p.drag(QPointF(50, 50), QPointF(40, 70));
        p.move(p.pixel(50, 50), Qt::LeftButton);
        p.release(Qt::LeftButton, p.pixel(50, 50));
    } else if (gesture == "add") {
        p.click(Qt::LeftButton, p.pixel(35, 80));
    } else if (gesture == "remove") {
        p.click(Qt::RightButton, p.pixel(50, 50));
    } else if (gesture == "remove nothing") {
        p.click(Qt::RightButton, p.pixel(35, 80));
    } else {
        p.click(Qt::LeftButton, p.pixel(50, 50));
    }
    QCOMPARE(p.map(), after);
    QCOMPARE(p.plot->points(), after);
    QCOMPARE(edited.count(), edits);
    if (edits) {
        QCOMPARE(edited.first().at(1).value<Map>(), threePoints);
        QCOMPARE(edited.first().at(2).value<Map>(), after);
    }
}

// The plot changes no point itself: with nothing holding its map, a click,
// a drag and a right click only ask, with the values and the points meant.
void TestInteractivePlot::plotOnlyAsks()
{
    Plot p;
    p.plot->setPoints(threePoints);
    QSignalSpy added(p.plot->edits(), &Interactive::PlotEdits::pointAddRequested);
    QSignalSpy moved(p.plot->edits(), &Interactive::PlotEdits::pointMoveRequested);
    QSignalSpy removed(p.plot->edits(), &Interactive::PlotEdits::pointRemoveRequested);
    QSignalSpy finished(p.plot->edits(), &Interactive::PlotEdits::editFinished);
    p.click(Qt::LeftButton, p.pixel(35, 80));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().at(0).toDouble(), 35.0);
    QCOMPARE(added.first().at(1).toDouble(), 80.0);
    p.drag(QPointF(50, 50), QPointF(40, 70));
    p.release(Qt::LeftButton, p.pixel(40, 70));
    QVERIFY(moved.count() >= 1);
    QCOMPARE(moved.last().at(0).toInt(), 1);
    QCOMPARE(qRound(moved.last().at(1).toDouble()), 40);
    QCOMPARE(qRound(moved.last().at(2).toDouble()), 70);
    p.click(Qt::RightButton, p.pixel(80, 50));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).toInt(), 2);
    QCOMPARE(p.plot->points(), threePoints);
    QCOMPARE(finished.count(), 0);   // nothing changed: no edit to end
}

// The edit operations of the point table follow the mouse's rules: moves
// are rounded, held in the limits, kept off the neighbours and fixed ends
// keep their x; insertions are refused outside the limits, on an existing x
// and beyond the point maximum; fixed ends are not removed.
void TestInteractivePlot::editOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("value");
    QTest::addColumn<Map>("after");

    // limits 10..90 on both axes, end points fixed, at most 4 points
    QTest::newRow("move inside") << "move" << 1 << QPointF(40.4, 60.6) << Map{ { 20, 50 }, { 40, 61 }, { 80, 50 } };
    QTest::newRow("move above the limit")
        << "move" << 1 << QPointF(50, 140) << Map { { 20, 50 }, { 50, 90 }, { 80, 50 } };
    QTest::newRow("move below the limit")
        << "move" << 1 << QPointF(50, -5) << Map { { 20, 50 }, { 50, 10 }, { 80, 50 } };
    QTest::newRow("move onto the left neighbour")
        << "move" << 1 << QPointF(20, 50) << Map { { 20, 50 }, { 21, 50 }, { 80, 50 } };
    QTest::newRow("move past the right neighbour")
        << "move" << 1 << QPointF(99, 50) << Map { { 20, 50 }, { 79, 50 }, { 80, 50 } };
    QTest::newRow("fixed first point keeps x")
        << "move" << 0 << QPointF(5, 30) << Map { { 20, 30 }, { 50, 50 }, { 80, 50 } };
    QTest::newRow("fixed last point keeps x")
        << "move" << 2 << QPointF(85, 70) << Map { { 20, 50 }, { 50, 50 }, { 80, 70 } };
    QTest::newRow("move to where it is") << "move" << 1 << QPointF(50, 50) << threePoints;
    QTest::newRow("insert") << "insert" << 0 << QPointF(35, 40)
                            << Map { { 20, 50 }, { 35, 40 }, { 50, 50 }, { 80, 50 } };
    QTest::newRow("insert outside the limits") << "insert" << 0 << QPointF(95, 40) << threePoints;
    QTest::newRow("insert on an existing x") << "insert" << 0 << QPointF(50, 40) << threePoints;
    QTest::newRow("delete a middle point") << "delete" << 1 << QPointF() << Map{ { 20, 50 }, { 80, 50 } };
    QTest::newRow("delete a fixed end") << "delete" << 0 << QPointF() << threePoints;
    QTest::newRow("delete past the end") << "delete" << 3 << QPointF() << threePoints;
}

void TestInteractivePlot::editOperations()
{
    QFETCH(QString, operation);
    QFETCH(int, index);
    QFETCH(QPointF, value);
    QFETCH(Map, after);

    QInteractivePlot plot;
    plot.setPointLimits(10, 90, 10, 90);
    plot.setEndPointsFree(false);
    plot.setMaxPoints(4);
    zvoProfileDocument document(1);
    document.setMap(zvoMapVolume, threePoints);
    zvoMapBinding binding(&plot, zvoMapVolume, plot.pointRules());
    binding.setDocument(&document);
    QCOMPARE(plot.points(), threePoints);
    QSignalSpy edited(&binding, &zvoMapBinding::edited);
    bool changed = false;
    if (operation == "move")
        changed = plot.movePoint(index, value.x(), value.y());
    else if (operation == "insert")
        changed = plot.insertPointAt(value.x(), value.y()) >= 0;
    else
        changed = plot.deletePoint(index);
    QCOMPARE(document.profile().maps[zvoMapVolume], after);
    QCOMPARE(plot.points(), after);
    QCOMPARE(changed, after != threePoints);
    QCOMPARE(edited.count(), changed ? 1 : 0);
    if (changed)
        QCOMPARE(edited.first().at(1).value<Map>(), threePoints);

    // The maximum holds for insertions as for clicks.
    if (operation == "insert" && changed)
        QCOMPARE(plot.insertPointAt(65, 40), -1);
}

// The comparison curve is drawn thin beneath nothing of the editing: it is
// not a point of the plot, and an empty map hides it.
void TestInteractivePlot::referenceCurve()
{
    Plot p;
    p.load(threePoints);
    QVERIFY(!p.plot->referenceShown());
    const Map other{ { 20, 30 }, { 80, 70 } };
    p.plot->setReferencePoints(other);
    QVERIFY(p.plot->referenceShown());
    QCOMPARE(p.plot->referencePoints(), other);
    QCOMPARE(p.plot->points(), threePoints);
    QCOMPARE(p.markers()->pointsVector(), p.curve()->pointsVector());
    // Clicks still edit the curve: on the reference line a point is added
    // there, as on empty chart area.
    p.click(Qt::LeftButton, p.pixel(50, 50));
    QCOMPARE(p.plot->points(), threePoints);
    p.click(Qt::LeftButton, p.pixel(35, 40));
    QCOMPARE(p.plot->points(), (Map{ { 20, 50 }, { 35, 40 }, { 50, 50 }, { 80, 50 } }));
    p.plot->setReferencePoints(Map());
    QVERIFY(!p.plot->referenceShown());
}

// A side panel sits at the right inside the plot; the chart keeps the rest
// and the mouse still meets the values it shows.
void TestInteractivePlot::sidePanelTakesRoomBeside()
{
    Plot p;
    p.load(threePoints);
    auto *panel = new QLabel(QStringLiteral("points"));
    p.plot->setSidePanel(panel, 150);
    QCoreApplication::processEvents();
    QCOMPARE(panel->parentWidget(), p.plot.get());
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->width(), 150);
    QVERIFY(p.viewport()->geometry().right() < panel->geometry().left());
    QVERIFY(p.chart()->size().width() <= p.viewport()->width());
    p.click(Qt::LeftButton, p.pixel(35, 80));
    QCOMPARE(p.plot->points(), (Map{ { 20, 50 }, { 35, 80 }, { 50, 50 }, { 80, 50 } }));
}

ZVO_ISOLATED_TEST_MAIN(TestInteractivePlot, )
#include "tst_interactiveplot.moc"

/*
 * Shows a list of points, ascending in x, as a curve with markers and turns mouse, wheel and keys
 * into requests to change it. The plot does not edit the points itself: a gesture emits a request
 * through m_edits, the holder of the map answers with setPoints(), and the plot looks at markers
 * again to see what came of it, so the answer must arrive before the emit returns. The mouse
 * handlers share pressButtons, dragIndex, clickIndex and gestureChanged, from which the release
 * works out selection and editFinished. paintEvent() draws grid, titles, mark, selection and, if
 * wanted, the axes over the chart.
 */
#include "qinteractiveplot.h"

#include "zvopointselection.h"

#include <QBrush>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QRubberBand>
#include <QToolTip>
#include <QVector>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

namespace Interactive {

namespace {

// Nearest whole number, halves upward (as qRound), kept as a double so that
// far-out values cannot overflow an int.
double roundHalfUp(double v)
{
    // 2.5 gives 3 and -2.5 gives -2. Nan and infinity pass through, so requestPoint() can test for
    // them after rounding.
    return std::floor(v + 0.5);
}

// A Ctrl drag chooses its axis once the mouse is this far from the press.
constexpr int kAxisLockPixels = 3;

// Up to this many changed points a reload replaces points one by one.
constexpr int kFewPoints = 16;

// More grid lines than this in one direction are not drawn: they would be
// closer than a pixel on any screen.
constexpr double maxGridLines = 20000.0;

// The font of the axis titles: smaller than the labels.
QFont titleFont()
{
    // setAxisTitles() reserves room by this font's height and paintAxisTitles() draws with it, so
    // both must take it from here.
    QFont font;
    font.setPixelSize(12);
    return font;
}

// The first multiple of `spacing` strictly greater than `min`.
double firstGridLine(double min, int spacing)
{
    // With spacing 100, a min of 250 leaves 50, shifted to -50, and gives 300; -250 leaves -50 and
    // gives -200. A min of 200 leaves 0, also shifted, and gives 300, not 200. The spacing must
    // not be 0, which paintEvent() sees to.
    const double whole = std::trunc(min);
    const double r0 = std::fmod(whole, double(spacing));   // sign of the dividend
    const double r = r0 >= 0 ? r0 - spacing : r0;
    return whole - r;
}

} // namespace

QInteractivePlot::QInteractivePlot(QWidget *parent)
    : QChartView(new QChart(), parent)
{
    setRenderHint(QPainter::Antialiasing, true);
    m_edits = new PlotEdits(this);
    // Lets a map of points be passed as a signal argument over queued connections too.
    qRegisterMetaType<QMap<double, double>>("QMap<double,double>");

    upperZone = new QLineSeries();
    lowerZone = new QLineSeries();
    dangerZone = new QAreaSeries(upperZone, lowerZone);
    dangerZone->setName(QStringLiteral("Dangerzone"));
    // The chart owns the series added to it; the zone's two boundaries are
    // not added and go with the zone.
    upperZone->setParent(dangerZone);
    lowerZone->setParent(dangerZone);
    markers = new QScatterSeries();
    markers->setMarkerSize(10.0);
    curve = new QLineSeries();

    QChart *c = chart();
    // The series must be in the chart before createDefaultAxes(), which makes the axes from them
    // and attaches them. valueAxis() and setReferencePoints() later find the axes through markers.
    c->addSeries(dangerZone);
    c->addSeries(curve);
    c->addSeries(markers);
    c->createDefaultAxes();
    // The chart's grid stays off because paintEvent() draws its own from the tick spacing.
    for (QAbstractAxis *axis : c->axes())
        axis->setGridLineVisible(false);
    c->legend()->hide();

    connect(markers, &QScatterSeries::pressed, this, &QInteractivePlot::handlePressedPoint);
    connect(markers, &QScatterSeries::hovered, this, &QInteractivePlot::handleHoveredPoint);
    connect(curve, &QLineSeries::pressed, this, &QInteractivePlot::handlePressedLine);

    setFocusPolicy(Qt::StrongFocus);
    // The plot's own selection stays alive as the fallback that setSelectionModel() returns to
    // when it is given null.
    m_ownSelection = new zvoPointSelection(this);
    setSelectionModel(m_ownSelection);
    // The selection follows the points, whatever changed them.
    connect(m_edits, &PlotEdits::pointsChanged, this, [this] {
        if (m_selection)
            m_selection->setPoints(markers->pointsVector());
    });
}

void QInteractivePlot::setSelectionModel(zvoPointSelection *selection)
{
    if (!selection)
        selection = m_ownSelection;
    if (m_selection == selection)
        return;
    // Cuts only the connections from the old selection to this plot; others that share the
    // selection keep theirs.
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    // The new selection must know the points before it is used, since pointsChanged tells it about
    // later changes only.
    m_selection->setPoints(markers->pointsVector());
    connect(m_selection, &zvoPointSelection::changed, this, [this] { viewport()->update(); });
    viewport()->update();
}

zvoPointRules QInteractivePlot::pointRules() const
{
    // Put together anew at each call, so a changed limit or maximum applies to the next move
    // without further steps.
    zvoPointRules r;
    if (pointLimits) {
        r.limited = true;
        r.xMin = pointLimits->xMin;
        r.xMax = pointLimits->xMax;
        r.yMin = pointLimits->yMin;
        r.yMax = pointLimits->yMax;
    }
    r.endPointsFixed = !endPointsFree;
    r.maxPoints = maxPoints;
    return r;
}

void QInteractivePlot::setMarkedX(double x, const QString &label)
{
    // A nan or infinite x takes the mark away. The comparison below saves a repaint when neither
    // the place nor the label has changed.
    if (!std::isfinite(x)) {
        clearMarkedX();
        return;
    }
    if (m_marked && m_markedX == x && m_markedLabel == label)
        return;
    m_marked = true;
    m_markedX = x;
    m_markedLabel = label;
    viewport()->update();
}

void QInteractivePlot::clearMarkedX()
{
    if (!m_marked)
        return;
    m_marked = false;
    m_markedLabel.clear();
    viewport()->update();
}

double QInteractivePlot::curveValueAt(double x) const
{
    // Linear between two neighbouring points and level beyond the ends; nan without points, which
    // paintMarkedX() checks. For (0,0), (10,20), (30,40) and x = 20 the search ends at the last
    // two points and gives 20 + 20 * 10 / 20 = 30.
    const int count = markers->count();
    if (count == 0 || !std::isfinite(x))
        return std::nan("");
    const QPointF first = markers->at(0);
    const QPointF last = markers->at(count - 1);
    if (x <= first.x())
        return first.y();
    if (x >= last.x())
        return last.y();
    // The returns above leave x strictly between the ends. The loop keeps x[lo] <= x < x[hi], so
    // the two points found differ in x and the division below cannot be by zero.
    int lo = 0;
    int hi = count - 1;   // x lies in [x[lo], x[hi]]
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (markers->at(mid).x() <= x)
            lo = mid;
        else
            hi = mid;
    }
    const QPointF a = markers->at(lo);
    const QPointF b = markers->at(hi);
    return a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
}

QInteractivePlot::~QInteractivePlot() = default;

// ---------------------------------------------------------------------------
// Configuration

void QInteractivePlot::setPointLimits(double xMin, double xMax, double yMin, double yMax)
{
    // Written as a negation so that nan is turned down too: comparisons with it are false. A bad
    // range leaves the earlier limits in place.
    if (!(xMin < xMax && yMin < yMax))
        return;
    // Limits is filled with both minima first and then both maxima, unlike the order of the
    // parameters.
    pointLimits.reset(new Limits{ xMin, yMin, xMax, yMax });
}

void QInteractivePlot::setAxisRange(double xMin, double xMax, double yMin, double yMax)
{
    if (!(xMin < xMax && yMin < yMax))
        return;
    // Kept as well as applied: panning and zooming later measure the visible part against this
    // range.
    rangeLimits.reset(new Limits{ xMin, yMin, xMax, yMax });
    if (!chart())
        return;
    for (QAbstractAxis *axis : chart()->axes(Qt::Horizontal))
        axis->setRange(xMin, xMax);
    for (QAbstractAxis *axis : chart()->axes(Qt::Vertical))
        axis->setRange(yMin, yMax);
}

void QInteractivePlot::setEndPointsFree(bool free)
{
    endPointsFree = free;
}

void QInteractivePlot::setLimitPanning(bool limit)
{
    limitPanning = limit;
}

void QInteractivePlot::setMaxPoints(int count)
{
    maxPoints = count;
}

void QInteractivePlot::setTitle(const QString &title)
{
    if (chart())
        chart()->setTitle(title);
}

void QInteractivePlot::setZoomSteps(int in, int out)
{
    // zoomLevel counts from 0, upward when zooming in and downward when zooming out. With in = 3
    // and out = 1 it runs from -1 to 3; an out of 0 forbids zooming out beyond the start.
    zoomInSteps = in;
    zoomOutSteps = out;
}

void QInteractivePlot::setMarkerSize(double size)
{
    // The size also decides how near markerAt() needs a click to be and how wide paintSelection()
    // draws its rings. Zero and negative sizes are ignored.
    if (size > 0)
        markers->setMarkerSize(size);
}

void QInteractivePlot::setMarkerShape(QScatterSeries::MarkerShape shape)
{
    markers->setMarkerShape(shape);
}

void QInteractivePlot::setLineColor(const QColor &color)
{
    curve->setColor(color);
}

void QInteractivePlot::setGridPenStyle(Qt::PenStyle style)
{
    gridPenStyle = style;
}

void QInteractivePlot::setTickSpacing(int x, int y)
{
    // The sign does not matter. 0 turns off the grid lines and the inner labels in that direction,
    // and an arrow key then moves by 1.
    tickSpacingX = std::abs(x);
    tickSpacingY = std::abs(y);
}

void QInteractivePlot::setChartTheme(QChart::ChartTheme theme)
{
    if (!chart())
        return;
    // The theme overwrites colours, so axisColor and gridColor are read after it, and
    // applyAxisColors() must follow to hide the chart's axes again if the plot paints its own. A
    // colour from setLineColor() has to be set again too.
    chart()->setTheme(theme);
    const QList<QAbstractAxis *> horizontal = chart()->axes(Qt::Horizontal);
    if (!horizontal.isEmpty()) {
        axisColor = horizontal.first()->linePenColor();
        gridColor = horizontal.first()->gridLinePen().color();
    }
    applyAxisColors();
}

void QInteractivePlot::setAxesVisible(bool visible)
{
    // Decides who draws axes and labels: the chart when true, the end of paintEvent() when false.
    axesVisible = visible;
    applyAxisColors();
    repaintScene();
}

void QInteractivePlot::setAxisTitles(const QString &x, const QString &y)
{
    if (!chart())
        return;
    // Room for them below and left of the chart's labels, once.
    if (m_xTitle.isEmpty() && m_yTitle.isEmpty()) {
        const int room = QFontMetrics(titleFont()).height() + 4;
        chart()->setMargins(chart()->margins() + QMargins(room, 0, 0, room));
    }
    m_xTitle = x;
    m_yTitle = y;
    viewport()->update();
}

// The chart's axes keep their place in the layout when the plot paints its
// own: their (transparent) labels reserve the room the painted labels take.
void QInteractivePlot::applyAxisColors()
{
    if (!chart())
        return;
    const QColor color = axesVisible ? axisColor : QColor(Qt::transparent);
    for (QAbstractAxis *axis : chart()->axes()) {
        axis->setLinePenColor(color);
        axis->setLabelsColor(color);
    }
}

void QInteractivePlot::setDangerZone(const QMap<double, double> &upper, const QMap<double, double> &lower)
{
    // A QMap runs through its keys in ascending order, so both boundaries go from left to right.
    // Two empty maps leave a zone without points.
    upperZone->clear();
    lowerZone->clear();
    for (auto it = upper.cbegin(); it != upper.cend(); ++it)
        upperZone->append(it.key(), it.value());
    for (auto it = lower.cbegin(); it != lower.cend(); ++it)
        lowerZone->append(it.key(), it.value());
    // Set with each new zone and not once in the constructor, since a theme set in between
    // replaces the colours of the series.
    const QColor darkRed(0x80, 0x00, 0x00);
    dangerZone->setPen(QPen(darkRed, 3));
    QBrush brush(Qt::BDiagPattern);
    brush.setColor(darkRed);
    dangerZone->setBrush(brush);
}

// ---------------------------------------------------------------------------
// Data

void QInteractivePlot::setPoints(const QMap<double, double> &map)
{
    // The map gives ascending x without duplicates. The searches in curveValueAt(), indexOfX(),
    // nearestIndex() and finishBand() rely on that order.
    QVector<QPointF> list;
    list.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        list.append(QPointF(it.key(), it.value()));
    // The series keep the items they draw with: a map of the same length
    // that differs in a few points (an undone drag) replaces just those, any
    // other one replaces all points at once.
    const QVector<QPointF> old = markers->pointsVector();
    QVector<int> changed;
    if (old.size() == list.size()) {
        // Stops at the 17th difference: that is enough for the test below to choose the full
        // replacement, while up to 16 are replaced singly.
        for (int i = 0; i < list.size() && changed.size() <= kFewPoints; ++i)
            if (old.at(i) != list.at(i))
                changed.append(i);
    }
    if (old.size() == list.size() && changed.size() <= kFewPoints) {
        // markers and curve hold the same points and must be changed together, or the line would
        // no longer run through its markers.
        for (int i : changed) {
            markers->replace(i, list.at(i));
            curve->replace(i, list.at(i));
        }
    } else {
        markers->replace(list);
        curve->replace(list);
    }
    // Sent after both series are filled, because the selection reads markers in its handler. It is
    // sent even if no point differed.
    emit m_edits->pointsChanged();
}

QMap<double, double> QInteractivePlot::points() const
{
    QMap<double, double> map;
    const int count = markers->count();
    for (int i = 0; i < count; ++i) {
        const QPointF p = markers->at(i);
        map.insert(p.x(), p.y());
    }
    return map;
}

int QInteractivePlot::pointCount() const
{
    return markers->count();
}

QPointF QInteractivePlot::pointAt(int index) const
{
    // An index outside the list gives (0, 0), which can also be a real point; a caller that must
    // tell them apart checks pointCount() first.
    if (index < 0 || index >= markers->count())
        return QPointF();
    return markers->at(index);
}

QVector<QPointF> QInteractivePlot::pointVector() const
{
    return markers->pointsVector();
}

namespace {

QMap<double, double> mapOf(const QVector<QPointF> &points)
{
    QMap<double, double> map;
    for (const QPointF &p : points)
        map.insert(p.x(), p.y());
    return map;
}

} // namespace

void QInteractivePlot::addPoint(const QPointF &value)
{
    // A point that was taken is grabbed at once, so the same press can go on to drag it. If it was
    // refused, clickIndex stays as it was, and mousePressEvent() sees from that that the click hit
    // nothing.
    const int index = requestPoint(value.x(), value.y());
    if (index >= 0) {
        dragIndex = index;
        clickIndex = index;
        beginDrag(markers->at(index));
    }
}

void QInteractivePlot::beginDrag(const QPointF &grabbed)
{
    // grabOffset is the distance in pixels from the marker's centre to the press, so the point
    // does not jump to the mouse. Pressed at 103 with the centre at 100, it is 3, and a mouse at
    // 110 puts the centre at 107. Clearing dragAxis lets Ctrl choose anew in each drag.
    grabValue = grabbed;
    grabOffset = QPointF(pressPos) - viewPosOf(grabbed);
    dragAxis = Qt::Orientations();
}

int QInteractivePlot::indexOfX(double x) const
{
    // Looks for exactly this x. That fits requestPoint(), which rounds to whole numbers first; if
    // the holder put the point at another x, the answer is -1.
    const QVector<QPointF> points = markers->pointsVector();
    const auto at = std::lower_bound(points.cbegin(), points.cend(), x,
                                     [](const QPointF &p, double v) { return p.x() < v; });
    return at != points.cend() && at->x() == x ? int(at - points.cbegin()) : -1;
}

int QInteractivePlot::requestPoint(double x, double y)
{
    x = roundHalfUp(x);
    y = roundHalfUp(y);
    if (!std::isfinite(x) || !std::isfinite(y))
        return -1;
    // The count before and after the emit shows whether the point was taken. A receiver on a
    // queued connection would answer too late, and the request would look refused.
    const int count = markers->count();
    emit m_edits->pointAddRequested(x, y);
    // The point is there when the holder of the map took it.
    if (markers->count() <= count)
        return -1;
    // Makes the release at the end of the gesture send editFinished; insertPointAt(), which is no
    // gesture, clears it again.
    gestureChanged = true;
    return indexOfX(x);
}

QPointF QInteractivePlot::constrainedMove(int i, double x, double y) const
{
    return zvoMovedPoint(markers->pointsVector(), i, x, y, pointRules());
}

bool QInteractivePlot::movePoint(int index, double x, double y)
{
    if (index < 0 || index >= markers->count() || !std::isfinite(x) || !std::isfinite(y))
        return false;
    // The result is judged by what is in markers afterwards. The count is compared first because
    // the index may no longer exist when it has changed.
    const QPointF before = markers->at(index);
    const int count = markers->count();
    emit m_edits->pointMoveRequested(index, x, y);
    emit m_edits->editFinished();
    return markers->count() != count || markers->at(index) != before;
}

int QInteractivePlot::insertPointAt(double x, double y)
{
    const int index = requestPoint(x, y);
    // requestPoint() has set the flag, but editFinished is sent right here; left set,
    // finishGesture() could send it a second time.
    gestureChanged = false;
    emit m_edits->editFinished();
    return index;
}

bool QInteractivePlot::deletePoint(int index)
{
    const int count = markers->count();
    if (index < 0 || index >= count)
        return false;
    // The holder may keep the point, so success is read from the count.
    emit m_edits->pointRemoveRequested(index);
    emit m_edits->editFinished();
    return markers->count() != count;
}

void QInteractivePlot::finishGesture()
{
    // However many moves a drag makes, one editFinished ends it, and a gesture that changed
    // nothing sends none. The flag is cleared before the emit, so a nested call does not send it
    // again.
    if (!gestureChanged)
        return;
    gestureChanged = false;
    emit m_edits->editFinished();
}

void QInteractivePlot::setSidePanel(QWidget *panel, int width)
{
    // A panel that is replaced gets deleted; passing the same one again keeps it, and null takes
    // the panel away.
    if (m_sidePanel && m_sidePanel != panel)
        m_sidePanel->deleteLater();
    m_sidePanel = panel;
    m_sideWidth = panel ? qMax(0, width) : 0;
    if (panel) {
        panel->setParent(this);
        panel->show();
    }
    setViewportMargins(0, 0, m_sideWidth, 0);
    // resizeEvent() does this only while there is a panel, so the removal of one is laid out by
    // the call here.
    placeSidePanel();
}

// The chart view sizes its chart to the whole widget; with a side panel the
// chart gets the viewport only, and the panel the room at the right.
void QInteractivePlot::placeSidePanel()
{
    QChart *c = chart();
    if (c) {
        // The chart never gets smaller than its minimum size, even if the viewport is. The scene
        // follows the chart's geometry so that the two keep the same extent.
        c->resize(QSizeF(viewport()->size()).expandedTo(c->minimumSize()));
        setSceneRect(c->geometry());
    }
    if (m_sidePanel) {
        // With a widget of 800 by 400, a frame of 1 and a panel 200 wide, the panel starts at x =
        // 800 - 1 - 200 = 599 and is 398 high.
        const int f = frameWidth();
        m_sidePanel->setGeometry(width() - f - m_sideWidth, f, m_sideWidth, height() - 2 * f);
    }
}

void QInteractivePlot::resizeEvent(QResizeEvent *event)
{
    // The base class comes first because it sizes the chart to the whole widget; the other way
    // round it would undo placeSidePanel().
    QChartView::resizeEvent(event);
    if (m_sidePanel)
        placeSidePanel();
}

void QInteractivePlot::setReferencePoints(const QMap<double, double> &map)
{
    QChart *c = chart();
    if (!c)
        return;
    // The series is made with the first map that has points and then kept; an empty map later only
    // empties and hides it.
    if (!reference) {
        if (map.isEmpty())
            return;
        reference = new QLineSeries();
        c->addSeries(reference);
        // Shares the axes of the markers, so both curves have one scale and zoom together. The
        // series must be in the chart before an axis can be attached.
        for (QAbstractAxis *axis : markers->attachedAxes())
            reference->attachAxis(axis);
        // Lies over the curve where both meet: a press on it acts as a
        // press on the curve, so comparing never blocks editing.
        connect(reference, &QLineSeries::pressed, this, &QInteractivePlot::handlePressedLine);
    }
    QVector<QPointF> list;
    list.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        list.append(QPointF(it.key(), it.value()));
    reference->replace(list);
    // A theme set since replaces series colours: the pen is set every time.
    QPen pen(QColor(0xe8, 0xa8, 0x38));
    pen.setWidthF(1.0);
    pen.setStyle(Qt::DashLine);
    reference->setPen(pen);
    reference->setVisible(!map.isEmpty());
}

QMap<double, double> QInteractivePlot::referencePoints() const
{
    return reference ? mapOf(reference->pointsVector()) : QMap<double, double>();
}

bool QInteractivePlot::referenceShown() const
{
    return reference && reference->isVisible() && reference->count() > 0;
}

int QInteractivePlot::nearestIndex(double x) const
{
    const int count = markers->count();
    if (count == 0)
        return -1;
    // Halves [lo, hi) toward the neighbour that is nearer to x, which works because x ascends. For
    // 0, 10, 20, 30, 40 and x = 31 it starts at 20, sees that 30 is nearer, then stops there as
    // neither 20 nor 40 is. On a tie it stays where it is.
    int lo = 0;
    int hi = count;
    for (;;) {
        const int mid = (lo + hi) / 2;
        const double d = std::abs(markers->at(mid).x() - x);
        if (mid > lo && std::abs(markers->at(mid - 1).x() - x) < d)
            hi = mid;
        else if (mid + 1 < hi && std::abs(markers->at(mid + 1).x() - x) < d)
            lo = mid;
        else
            return mid;
    }
}

// ---------------------------------------------------------------------------
// Coordinates

QValueAxis *QInteractivePlot::valueAxis(Qt::Orientation orientation) const
{
    if (!chart())
        return nullptr;
    // Null when there is no such axis or it is not a value axis; callers test this before they use
    // its range.
    const QList<QAbstractAxis *> axes = markers->attachedAxes();
    for (QAbstractAxis *axis : axes)
        if (axis->orientation() == orientation)
            return qobject_cast<QValueAxis *>(axis);
    return nullptr;
}

QPointF QInteractivePlot::valueAt(const QPoint &viewPos) const
{
    QChart *c = chart();
    return c->mapToValue(c->mapFromScene(mapToScene(viewPos)), markers);
}

QPointF QInteractivePlot::valueAt(const QPointF &viewPos) const
{
    QChart *c = chart();
    // mapToScene() takes whole pixels only. A drag subtracts a grabOffset with fractions, which
    // the inverted transform keeps.
    return c->mapToValue(c->mapFromScene(viewportTransform().inverted().map(viewPos)), markers);
}

QPointF QInteractivePlot::viewPosOf(const QPointF &value) const
{
    QChart *c = chart();
    // The result is in viewport coordinates, so it fits mouse positions and the painter directly;
    // tool tips still have to be mapped to the screen. markers says whose axes apply.
    return viewportTransform().map(c->mapToScene(c->mapToPosition(value, markers)));
}

void QInteractivePlot::repaintScene()
{
    // The scene repaints the chart's own items, the viewport what paintEvent() draws over them;
    // both depend on the visible range.
    if (scene())
        scene()->update();
    viewport()->update();
}

// ---------------------------------------------------------------------------
// Mouse, keys and wheel

void QInteractivePlot::mousePressEvent(QMouseEvent *event)
{
    // All this must be set before the base class is called: handlePressedPoint() and
    // handlePressedLine() run inside that call and read the buttons and the position.
    gestureChanged = false;
    pressButtons = event->buttons();
    pressPos = event->pos();
    pressModifiers = event->modifiers();
    clickIndex = -1;
    panMoved = false;
    // Ctrl and the left button away from the points: a frame selects.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)
        && markerAt(event->pos()) < 0) {
        // On a marker a Ctrl press goes on below instead, so that it can toggle the point or drag
        // it along one axis.
        startBand(event->pos());
        event->accept();
        return;
    }
    // Shift alone starts a pan. Whether it was a pan or just a click is settled at the release, by
    // panMoved.
    if (event->modifiers() == Qt::ShiftModifier && event->button() == Qt::LeftButton) {
        panning = true;
        lastPanPos = PanPos{ event->pos().x(), event->pos().y() };
        event->accept();
        return;
    }

    QChartView::mousePressEvent(event);
    // Accepted means that an item of the chart took the press and its handler has run; going on
    // would add another point.
    if (event->isAccepted() || !chart())
        return;

    // A press on empty chart area.
    if (event->button() == Qt::LeftButton) {
        addPoint(valueAt(event->pos()));
        // clickIndex is still -1 only if addPoint() got no point. With a modifier held the
        // selection is kept.
        if (clickIndex < 0 && event->modifiers() == Qt::NoModifier && m_selection)
            m_selection->clear();   // a click beside the points selects none
        event->accept();
    } else if (event->button() == Qt::MiddleButton) {
        // zoomLevel must go back together with the chart, as it is what the limits on zooming are
        // checked against.
        chart()->zoomReset();
        zoomLevel = 0;
        repaintScene();
        event->accept();
    }
}

void QInteractivePlot::handlePressedPoint(const QPointF &point)
{
    // The signal brings a value and no index, so the index is found by its x. The comparison with
    // LeftButton alone leaves out presses with a second button held.
    const int index = nearestIndex(point.x());
    if (pressButtons == Qt::LeftButton && index >= 0) {
        dragIndex = index;
        clickIndex = index;
        beginDrag(markers->at(index));
    }
}

void QInteractivePlot::handlePressedLine(const QPointF &point)
{
    // Pressing the line adds a point there and starts to drag it, as on empty chart area.
    if (pressButtons == Qt::LeftButton)
        addPoint(point);
}

void QInteractivePlot::handleHoveredPoint(const QPointF &point, bool state)
{
    if (state) {
        const QString text = QStringLiteral("(%1, %2)").arg(point.x(), 0, 'g', -1).arg(point.y(), 0, 'g', -1);
        QToolTip::showText(mapToGlobal(viewport()->mapTo(this, viewPosOf(point).toPoint())), text, this);
    } else {
        // An empty text hides the tool tip.
        QToolTip::showText(QPoint(), QString());
    }
}

void QInteractivePlot::mouseMoveEvent(QMouseEvent *event)
{
    QChart *c = chart();
    if (banding) {
        // Normalized, because the mouse may go up or left of where the frame began.
        m_band->setGeometry(QRect(bandOrigin, event->pos()).normalized());
        event->accept();
        return;
    }
    if (c && panning) {
        // From 3 pixels of movement on, the release no longer takes this for a Shift click.
        if ((event->pos() - pressPos).manhattanLength() >= kAxisLockPixels)
            panMoved = true;
        // The chart follows the mouse: going from 100 to 110 gives dx = -10, which moves the
        // visible part toward smaller x. dy is reversed because pixels count downward.
        int dx = lastPanPos.x - event->pos().x();
        int dy = event->pos().y() - lastPanPos.y;
        QValueAxis *ax = valueAxis(Qt::Horizontal);
        QValueAxis *ay = valueAxis(Qt::Vertical);
        if (limitPanning && rangeLimits && ax && ay) {
            double xMin = ax->min(), xMax = ax->max(), yMin = ay->min(), yMax = ay->max();
            // When zoomed out, the visible part is larger than the range and could not be kept
            // inside it. Taking the range itself as the visible part puts it at all its limits, so
            // each shift is cut to 0 and the view stays put.
            if (zoomLevel < 0) {
                xMin = rangeLimits->xMin;
                xMax = rangeLimits->xMax;
                yMin = rangeLimits->yMin;
                yMax = rangeLimits->yMax;
            }
            const QPointF pMin = c->mapToPosition(QPointF(xMin, yMin), markers);
            const QPointF pMax = c->mapToPosition(QPointF(xMax, yMax), markers);
            // Axis units per pixel. The y value is made positive since the larger y has the
            // smaller pixel position.
            const double sx = (xMax - xMin) / (pMax.x() - pMin.x());
            const double sy = std::abs((yMax - yMin) / (pMax.y() - pMin.y()));
            if (std::isfinite(sx) && sx > 0) {
                // Cuts the shift so that the edge lands on the limit. With a limit of 0, xMin = 50
                // and 10 units per pixel, dx = -8 would reach -30 and becomes (0 - 50) / 10 = -5.
                if (dx < 0 && xMin + sx * dx < rangeLimits->xMin)
                    dx = int(roundHalfUp((rangeLimits->xMin - xMin) / sx));
                if (dx > 0 && xMax + sx * dx > rangeLimits->xMax)
                    dx = int(roundHalfUp((rangeLimits->xMax - xMax) / sx));
            }
            if (std::isfinite(sy) && sy > 0) {
                if (dy < 0 && yMin + sy * dy < rangeLimits->yMin)
                    dy = int(roundHalfUp((rangeLimits->yMin - yMin) / sy));
                if (dy > 0 && yMax + sy * dy > rangeLimits->yMax)
                    dy = int(roundHalfUp((rangeLimits->yMax - yMax) / sy));
            }
        }
        c->scroll(dx, dy);
        // Taken from the mouse even if the shift was cut, so the view moves again as soon as the
        // mouse turns back.
        lastPanPos = PanPos{ event->pos().x(), event->pos().y() };
        event->accept();
        repaintScene();
    } else if (c && dragIndex != -1 && dragIndex < markers->count()) {
        // The condition above checks the index on each move because the points may be replaced
        // while the button is down.
        const int i = dragIndex;
        // Where the point's centre goes: the mouse, less the offset at the press.
        QPointF value = valueAt(QPointF(event->pos()) - grabOffset);
        if (event->modifiers() & Qt::ControlModifier) {
            const QPoint moved = event->pos() - pressPos;
            // Undecided until the mouse is 3 pixels away in one direction; the larger distance
            // wins and a tie is horizontal. After a move of (2, -3) the axis is vertical and x
            // keeps its value from the press.
            if (!dragAxis) {
                if (qMax(qAbs(moved.x()), qAbs(moved.y())) >= kAxisLockPixels)
                    dragAxis = qAbs(moved.x()) >= qAbs(moved.y()) ? Qt::Horizontal : Qt::Vertical;
                else
                    value = grabValue;   // not yet clear which way
            }
            // Once chosen, the axis holds until the next beginDrag(), even if Ctrl is let go and
            // pressed again.
            if (dragAxis == Qt::Horizontal)
                value.setY(grabValue.y());
            else if (dragAxis == Qt::Vertical)
                value.setX(grabValue.x());
        }
        const QPointF before = markers->at(i);
        if (std::isfinite(value.x()) && std::isfinite(value.y()))
            emit m_edits->pointMoveRequested(i, value.x(), value.y());
        // The point where the holder of the map put it.
        const QPointF moved = i < markers->count() ? markers->at(i) : before;
        // Stays set for the rest of the gesture: a point dragged away and back again still counts
        // as an edit.
        if (moved != before)
            gestureChanged = true;
        const double x = moved.x();
        const double y = moved.y();
        const QString text = QStringLiteral("(%1, %2)").arg(qint64(x)).arg(qint64(y));
        QToolTip::showText(mapToGlobal(viewport()->mapTo(this, viewPosOf(moved).toPoint())), text, this);
    }
    QChartView::mouseMoveEvent(event);
}

void QInteractivePlot::mouseReleaseEvent(QMouseEvent *event)
{
    if (banding) {
        // The base class is left out here, as it did not get the press that started the frame
        // either.
        finishBand(event->pos());
        pressButtons = event->buttons();
        event->accept();
        return;
    }
    // pressButtons still holds the state from the press; it is renewed further down, so this part
    // must come before that.
    if (pressButtons == Qt::LeftButton && m_selection) {
        if (panning && !panMoved) {
            // Shift+click: from the last point clicked to this one.
            const int at = markerAt(event->pos());
            if (at >= 0)
                m_selection->selectRange(at);
        } else if (!panning && clickIndex >= 0 && dragIndex >= 0 && dragIndex < markers->count()) {
            // Ctrl toggles only if the point did not move; after a Ctrl drag the dragged point is
            // the one selected.
            if ((pressModifiers & Qt::ControlModifier) && !gestureChanged)
                m_selection->toggle(dragIndex);
            else
                m_selection->selectOne(dragIndex);
        }
    }
    if (pressButtons == Qt::RightButton) {
        if (event->modifiers() == Qt::ShiftModifier)
            return;
        const QScatterSeries::MarkerShape shape = markers->markerShape();
        // The markers are items of the scene whose class depends on the shape, ellipses for
        // circles and rectangles for squares, so the class tells whether the mouse is on a marker.
        QGraphicsItem *item = itemAt(event->pos());
        const bool isMarker = item
                              && ((shape == QScatterSeries::MarkerShapeCircle
                                   && qgraphicsitem_cast<QGraphicsEllipseItem *>(item))
                                  || (shape == QScatterSeries::MarkerShapeRectangle
                                      && qgraphicsitem_cast<QGraphicsRectItem *>(item)));
        if (isMarker && chart()) {
            // Goes by the centre of the marker and not by the mouse, so that a click on its rim
            // does not pick a neighbour close by.
            const QRectF box = item->boundingRect();
            const QPointF centre = item->mapToScene(box.topLeft() + QPointF(box.width() / 2, box.height() / 2));
            const QPointF value = chart()->mapToValue(chart()->mapFromScene(centre), markers);
            const int index = nearestIndex(value.x());
            const int count = markers->count();
            if (index >= 0)
                emit m_edits->pointRemoveRequested(index);
            if (markers->count() != count)
                gestureChanged = true;
        }
    }
    pressButtons = event->buttons();
    dragIndex = -1;
    panning = false;
    QChartView::mouseReleaseEvent(event);
    // Comes last, so editFinished goes out when the drag is already over.
    finishGesture();
}

int QInteractivePlot::markerAt(const QPoint &viewPos) const
{
    if (!chart() || markers->count() == 0)
        return -1;
    // The nearest x need not be the nearest marker on the screen, so two neighbours on each side
    // are measured in pixels as well. With a marker size of 10 the reach is 6 pixels, compared as
    // 36 to save the root; at equal distance the later point wins.
    const int near = nearestIndex(valueAt(viewPos).x());
    const double reach = markers->markerSize() / 2 + 1;
    int best = -1;
    double bestDistance = reach * reach;
    for (int i = qMax(0, near - 2); i <= qMin(markers->count() - 1, near + 2); ++i) {
        const QPointF d = viewPosOf(markers->at(i)) - QPointF(viewPos);
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void QInteractivePlot::startBand(const QPoint &viewPos)
{
    // Made at the first use and kept. As a child of the viewport it has the same coordinates as
    // the mouse events.
    if (!m_band)
        m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
    banding = true;
    bandOrigin = viewPos;
    m_band->setGeometry(QRect(viewPos, QSize()));
    m_band->show();
}

void QInteractivePlot::finishBand(const QPoint &viewPos)
{
    // The frame is ended and hidden before anything can return, so it does not stay on the screen
    // without a selection.
    banding = false;
    m_band->hide();
    if (!m_selection || !chart())
        return;
    const QPointF a = valueAt(bandOrigin);
    const QPointF b = valueAt(viewPos);
    // Sorted, because the frame may be drawn in any direction and y values run against the pixels.
    const double x0 = qMin(a.x(), b.x()), x1 = qMax(a.x(), b.x());
    const double y0 = qMin(a.y(), b.y()), y1 = qMax(a.y(), b.y());
    QVector<int> inside;
    const QVector<QPointF> points = markers->pointsVector();
    // Starts at the first point not left of the frame and stops at the first one right of it, so
    // the indices come out ascending.
    auto it = std::lower_bound(points.cbegin(), points.cend(), x0,
                               [](const QPointF &p, double x) { return p.x() < x; });
    for (; it != points.cend() && it->x() <= x1; ++it)
        if (it->y() >= y0 && it->y() <= y1)
            inside.append(int(it - points.cbegin()));
    // The modifiers of the press count, so letting Shift go before the button makes no difference.
    if (pressModifiers & Qt::ShiftModifier)
        m_selection->add(inside);
    else
        m_selection->select(inside);
}

void QInteractivePlot::keyPressEvent(QKeyEvent *event)
{
    const bool selected = m_selection && !m_selection->isEmpty();
    if (event->matches(QKeySequence::SelectAll) && m_selection) {
        m_selection->selectAll();
        event->accept();
        return;
    }
    // Copy and paste are passed on even when nothing is selected; what they then act on is up to
    // the receiver.
    if (event->matches(QKeySequence::Copy)) {
        emit m_edits->copyRequested();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        emit m_edits->pasteRequested();
        event->accept();
        return;
    }
    // Keys on the number pad carry this flag, as arrow keys do on some platforms; without removing
    // it the comparisons below would miss them.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Taken only while something is selected; otherwise Escape goes on to the base class.
    if (selected && event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        m_selection->clear();
        event->accept();
        return;
    }
    if (selected && event->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
        emit m_edits->operationRequested(zvoPointOperation::remove());
        event->accept();
        return;
    }
    const int key = event->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (selected && arrow && (mods & ~(Qt::ShiftModifier | Qt::AltModifier)) == Qt::NoModifier) {
        // One tick step; Shift ten, Alt a tenth (at least 1).
        const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
        double step = horizontal ? tickSpacingX : tickSpacingY;
        // A spacing of 500 moves by 500, with Shift by 5000 and with Alt by 50. If both are held
        // Shift wins. A spacing of 4 with Alt would round to 0 and is raised to 1, as is a spacing
        // of 0.
        if (mods & Qt::ShiftModifier)
            step *= 10;
        else if (mods & Qt::AltModifier)
            step = qMax(1.0, roundHalfUp(step / 10));
        step = qMax(1.0, step);
        const double sign = key == Qt::Key_Left || key == Qt::Key_Down ? -1 : 1;
        emit m_edits->operationRequested(horizontal ? zvoPointOperation::move(sign * step, 0)
                                                    : zvoPointOperation::move(0, sign * step));
        event->accept();
        return;
    }
    QChartView::keyPressEvent(event);
}

void QInteractivePlot::keyReleaseEvent(QKeyEvent *event)
{
    // Letting Shift go ends the pan even if the button is still down.
    if (event->key() == Qt::Key_Shift) {
        panning = false;
        event->accept();
        return;
    }
    QChartView::keyReleaseEvent(event);
}

void QInteractivePlot::wheelEvent(QWheelEvent *event)
{
    QChart *c = chart();
    // One notch of a usual wheel is 120. Only the sign is used further on: 360 gives 3 steps and
    // still changes the level by one, and less than a notch gives 0.
    const int steps = event->angleDelta().y() / 120;
    if (c && steps < 0) {
        if (-zoomLevel < zoomOutSteps) {
            --zoomLevel;
            c->zoomOut();
            // The wider view may reach past the range on one side although it would fit inside, so
            // it is shifted back.
            shiftIntoRange();
        }
    } else if (c && steps > 0 && zoomLevel < zoomInSteps) {
        const QPoint mouse = event->position().toPoint();
        // Remembers the value under the mouse, then scrolls after the zoom until it is there
        // again: if it moved from 100 to 130, the view scrolls by 30.
        const QPointF v = valueAt(mouse);
        ++zoomLevel;
        c->zoomIn();
        // With the mouse outside the range the view is not scrolled, as holding on to such a value
        // would pull it further out.
        if (!rangeLimits
            || (v.x() >= rangeLimits->xMin && v.x() <= rangeLimits->xMax && v.y() >= rangeLimits->yMin
                && v.y() <= rangeLimits->yMax)) {
            const QPointF p = viewPosOf(v);
            c->scroll(p.x() - mouse.x(), mouse.y() - p.y());
        }
    }
    QGraphicsView::wheelEvent(event);
    repaintScene();
}

void QInteractivePlot::shiftIntoRange()
{
    // Below level 0 the view is meant to be larger than the range, so there is nothing to shift.
    if (!rangeLimits || zoomLevel < 0)
        return;
    QValueAxis *ax = valueAxis(Qt::Horizontal);
    QValueAxis *ay = valueAxis(Qt::Vertical);
    if (!ax || !ay)
        return;
    const double xMin = ax->min(), xMax = ax->max(), yMin = ay->min(), yMax = ay->max();
    // Both ends move by the same amount, so the zoom is kept: for a range of 0 to 100, a view of
    // -20 to 60 gets sx = 20 and becomes 0 to 80.
    double sx = 0;
    if (xMin < rangeLimits->xMin)
        sx = rangeLimits->xMin - xMin;
    else if (xMax > rangeLimits->xMax)
        sx = rangeLimits->xMax - xMax;
    double sy = 0;
    if (yMin < rangeLimits->yMin)
        sy = rangeLimits->yMin - yMin;
    else if (yMax > rangeLimits->yMax)
        sy = rangeLimits->yMax - yMax;
    for (QAbstractAxis *axis : chart()->axes(Qt::Horizontal))
        axis->setRange(xMin + sx, xMax + sx);
    for (QAbstractAxis *axis : chart()->axes(Qt::Vertical))
        axis->setRange(yMin + sy, yMax + sy);
}

// ---------------------------------------------------------------------------
// Painting

// The x title centred at the bottom edge of the view, the y title turned
// upwards along its left edge, each whole, in the axes' colour.
void QInteractivePlot::paintAxisTitles(QPainter &painter)
{
    if ((m_xTitle.isEmpty() && m_yTitle.isEmpty()) || !chart())
        return;
    // The painter is shared with the rest of paintEvent(); without restore() the grid would be
    // drawn moved and turned.
    painter.save();
    painter.setFont(titleFont());
    painter.setPen(axisColor);
    const QFontMetrics metrics(titleFont());
    const QRectF area = mapFromScene(chart()->mapToScene(chart()->plotArea())).boundingRect();
    const QRect view = viewport()->rect();
    if (!m_xTitle.isEmpty()) {
        const QRect box(view.left(), view.bottom() - metrics.height() - 6, view.width(), metrics.height());
        painter.drawText(QRect(int(area.left()), box.top(), int(area.width()), box.height()), Qt::AlignCenter,
                         m_xTitle);
    }
    if (!m_yTitle.isEmpty()) {
        // After the move and the turn the painter's x runs up the screen, so a box from -width / 2
        // is centred on the middle of the plot area.
        painter.translate(view.left() + 6, area.center().y());
        painter.rotate(-90);
        const int width = metrics.horizontalAdvance(m_yTitle);
        painter.drawText(QRect(-width / 2, 0, width, metrics.height()), Qt::AlignCenter, m_yTitle);
    }
    painter.restore();
}

// A ring around every selected marker, inside the plot area.
void QInteractivePlot::paintSelection(QPainter &painter)
{
    if (!m_selection || m_selection->isEmpty() || !chart())
        return;
    painter.save();
    const QRectF area = mapFromScene(chart()->mapToScene(chart()->plotArea())).boundingRect();
    // Eight pixels more than the plot area, so a ring around a point on its edge is not cut in
    // half, while points scrolled away do not paint over the labels.
    painter.setClipRect(area.adjusted(-8, -8, 8, 8));
    painter.setPen(QPen(QColor(0xff, 0xd7, 0x40), 2.0));
    painter.setBrush(Qt::NoBrush);
    // Three pixels outside the marker: a size of 10 gives a radius of 8.
    const double r = markers->markerSize() / 2 + 3;
    const int count = markers->count();
    // An index past the last point ends the loop, which takes the indices to be in ascending
    // order.
    for (int i : m_selection->indices()) {
        if (i >= count)
            break;
        painter.drawEllipse(viewPosOf(markers->at(i)), r, r);
    }
    painter.restore();
}

// The marked x: a line over the whole height with its label at the top and
// the curve's value where the line crosses it.
void QInteractivePlot::paintMarkedX(QPainter &painter, double yMin, double yMax)
{
    // A mark outside the visible part is not drawn, nor is its label.
    QValueAxis *ax = valueAxis(Qt::Horizontal);
    if (!m_marked || !ax || m_markedX < ax->min() || m_markedX > ax->max())
        return;
    painter.save();
    const QColor colour(0x5f, 0xd3, 0x5f);
    painter.setPen(QPen(colour, 1.5));
    const QPointF top = viewPosOf(QPointF(m_markedX, yMax));
    painter.drawLine(viewPosOf(QPointF(m_markedX, yMin)), top);
    const QFontMetricsF metrics(font());
    if (!m_markedLabel.isEmpty())
        painter.drawText(top + QPointF(4, metrics.ascent() + 2), m_markedLabel);
    const double y = curveValueAt(m_markedX);
    // Not finite when there are no points; the line and its label remain, without dot and value.
    if (std::isfinite(y)) {
        const QPointF at = viewPosOf(QPointF(m_markedX, y));
        painter.setBrush(colour);
        painter.drawEllipse(at, 3.5, 3.5);
        // Whole values are written without decimals, others with one: 12 gives "12" and 12.5 gives
        // "12.5".
        const QString text = y == std::trunc(y) ? QString::number(qint64(y)) : QString::number(y, 'f', 1);
        painter.drawText(at + QPointF(6, -6), text);
    }
    painter.restore();
}

void QInteractivePlot::paintEvent(QPaintEvent *event)
{
    // The chart is painted first and what follows lies over it. The second painter is opened only
    // afterwards, since a widget takes one painter at a time.
    QChartView::paintEvent(event);
    QValueAxis *ax = valueAxis(Qt::Horizontal);
    QValueAxis *ay = valueAxis(Qt::Vertical);
    if (!ax || !ay)
        return;
    const double xMin = ax->min(), xMax = ax->max(), yMin = ay->min(), yMax = ay->max();
    if (!(xMin < xMax && yMin < yMax))
        return;

    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, true);
    const auto at = [this](double x, double y) { return viewPosOf(QPointF(x, y)); };

    // The first test also keeps the division from a spacing of 0. A range of 100000 with spacing 5
    // is just allowed with 20000 lines; with 4 it would be 25000 and the grid is left out.
    const bool gridX = tickSpacingX > 0 && (xMax - xMin) / tickSpacingX <= maxGridLines;
    const bool gridY = tickSpacingY > 0 && (yMax - yMin) / tickSpacingY <= maxGridLines;
    const double firstX = gridX ? firstGridLine(xMin, tickSpacingX) : 0;
    const double firstY = gridY ? firstGridLine(yMin, tickSpacingY) : 0;

    paintAxisTitles(painter);
    painter.setPen(QPen(QBrush(gridColor, Qt::SolidPattern), 1.0, gridPenStyle, Qt::RoundCap, Qt::RoundJoin));
    // firstX lies beyond xMin and the loop ends before xMax, so the borders themselves get no grid
    // line.
    if (gridX)
        for (double g = firstX; g < xMax; g += tickSpacingX)
            painter.drawLine(at(g, yMin), at(g, yMax));
    if (gridY)
        for (double g = firstY; g < yMax; g += tickSpacingY)
            painter.drawLine(at(xMin, g), at(xMax, g));

    // Drawn after the grid so that its lines do not cross the mark and the rings.
    paintMarkedX(painter, yMin, yMax);
    paintSelection(painter);

    // The chart then shows its own axes and labels, so drawing them here as well would double
    // them.
    if (axesVisible)
        return;

    painter.setPen(QPen(QBrush(axisColor, Qt::SolidPattern), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter.setFont(font());
    painter.drawLine(at(xMin, yMin), at(xMax, yMin));
    painter.drawLine(at(xMin, yMin), at(xMin, yMax));

    const QFontMetricsF metrics(font());
    const double fontHeight = metrics.height();

    const auto labelText = [](double value) { return QString::number(qint64(roundHalfUp(value))); };

    // The box an x label at value x occupies. Labels are never cut or
    // replaced: one that would collide with its neighbours is left out below.
    const auto xLabel = [&](double x) {
        const QString text = labelText(x);
        const QPointF tickEnd = at(x, yMin) + QPointF(0, 2);
        const double width = metrics.horizontalAdvance(text);
        const double baseline = tickEnd.y() + fontHeight + 0.5;
        const QRectF box(tickEnd.x() - width / 2, baseline - metrics.ascent(), width, fontHeight);
        return qMakePair(text, box);
    };
    const auto yLabel = [&](double y) {
        const QString text = labelText(y);
        const QPointF axisPoint = at(xMin, y);
        const QPointF tickEnd = axisPoint - QPointF(2, 0);
        const double width = metrics.horizontalAdvance(text);
        // A quarter of the height below the tick puts the text roughly level with it.
        const double baseline = axisPoint.y() + fontHeight / 4;
        const QRectF box(tickEnd.x() - 0.5 - width, baseline - metrics.ascent(), width, fontHeight);
        return qMakePair(text, box);
    };
    const auto drawXLabel = [&](double x, const QPair<QString, QRectF> &label) {
        const QPointF axisPoint = at(x, yMin);
        painter.drawLine(axisPoint, axisPoint + QPointF(0, 2));
        // drawText() with a point takes the baseline; top plus ascent gives back the one the box
        // was worked out from.
        painter.drawText(QPointF(label.second.left(), label.second.top() + metrics.ascent()), label.first);
    };
    const auto drawYLabel = [&](double y, const QPair<QString, QRectF> &label) {
        const QPointF axisPoint = at(xMin, y);
        painter.drawLine(axisPoint, axisPoint - QPointF(2, 0));
        painter.drawText(QPointF(label.second.left(), label.second.top() + metrics.ascent()), label.first);
    };

    // x labels: both ends, then every second grid line while they fit between.
    const auto xStart = xLabel(xMin);
    const auto xEnd = xLabel(xMax);
    drawXLabel(xMin, xStart);
    drawXLabel(xMax, xEnd);
    if (gridX) {
        double extent = xStart.second.right();
        // Begins at the second grid line: for an axis from 0 with spacing 100, firstX is 100 and
        // the labels are 200, 400 and so on, each drawn only if it also clears the one at the end.
        for (double g = firstX + tickSpacingX; g < xMax; g += 2.0 * tickSpacingX) {
            const auto label = xLabel(g);
            if (label.second.left() > extent && label.second.right() < xEnd.second.left())
                drawXLabel(g, label);
            // Moves on even when a label was left out, so each one is measured against the place
            // of the label before it, drawn or not.
            extent = label.second.right();
        }
    }

    // y labels: the same upward along the left edge.
    const auto yStart = yLabel(yMin);
    const auto yEnd = yLabel(yMax);
    drawYLabel(yMin, yStart);
    drawYLabel(yMax, yEnd);
    if (gridY) {
        double extent = yStart.second.top();
        for (double g = firstY + tickSpacingY; g < yMax; g += 2.0 * tickSpacingY) {
            const auto label = yLabel(g);
            // Pixels count downward, so going up a label fits when its bottom is above the
            // previous top and its top is still below the label at the end.
            if (label.second.bottom() < extent && label.second.top() > yEnd.second.bottom())
                drawYLabel(g, label);
            extent = label.second.top();
        }
    }
}

} // namespace Interactive

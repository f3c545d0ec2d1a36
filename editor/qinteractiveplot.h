// The plot on which one map of a driving profile is edited: a curve of points
// with whole-number coordinates and strictly increasing x, drawn as round
// markers joined by a line over a grid the plot paints itself. Points are
// added with a left click (on empty chart area or on the line), dragged with
// the left button and removed with a right click on a marker; Shift and the
// left button pan, the wheel zooms, the middle button resets the zoom. The
// volume map shows a hatched danger zone beneath the curve.
//
// The plot is a view: it shows the points it is given (setPoints) and asks
// for changes through its requests (edits()); a zvoMapBinding puts them into
// the profile's document, which gives the plot its points back. It changes
// no point itself.
#ifndef ZVO_EDITOR_QINTERACTIVEPLOT_H
#define ZVO_EDITOR_QINTERACTIVEPLOT_H

#include <QColor>
#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QVector>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include "zvopointoperations.h"
#include "zvopointselection.h"

#include <QPointer>

#include <memory>

class QRubberBand;

namespace Interactive {

// The plot's requests and notices, on an object of their own so that the
// plot's interface stays free of signals: the editor listens here. The plot
// shows points and asks for changes; whoever holds the map (zvoMapBinding:
// the profile's document) decides and gives the plot its points again
// (setPoints), within the emit.
class PlotEdits : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // The points shown changed (setPoints).
    void pointsChanged();
    // A left press on empty chart area or on the line asks for a point at
    // (x, y) (rounded); the plot then drags the point if one came there.
    void pointAddRequested(double x, double y);
    // A drag asks for point `index` at (x, y), on every mouse move.
    void pointMoveRequested(int index, double x, double y);
    // A right click on a marker asks for its point to go.
    void pointRemoveRequested(int index);
    // The gesture that asked for these (press to release) is over: its
    // changes are one edit.
    void editFinished();
    // Keys on the plot with points selected ask the editor for an
    // operation on them (arrows: move, Delete: remove); Ctrl+C and Ctrl+V
    // ask it to copy the points or paste the clipboard's.
    void operationRequested(const zvoPointOperation &operation);
    void copyRequested();
    void pasteRequested();
};

class QInteractivePlot : public QtCharts::QChartView
{
    Q_OBJECT

public:
    explicit QInteractivePlot(QWidget *parent = nullptr);
    ~QInteractivePlot() override;

    // Configuration.
    void setPointLimits(double xMin, double xMax, double yMin, double yMax);
    void setAxisRange(double xMin, double xMax, double yMin, double yMax);
    void setEndPointsFree(bool free);
    void setLimitPanning(bool limit);
    void setMaxPoints(int count);
    // The point maximum set (0 or less: no limit).
    int pointMaximum() const { return maxPoints; }
    void setTitle(const QString &title);
    void setZoomSteps(int in, int out);
    void setMarkerSize(double size);
    void setMarkerShape(QtCharts::QScatterSeries::MarkerShape shape);
    void setLineColor(const QColor &color);
    void setGridPenStyle(Qt::PenStyle style);
    void setTickSpacing(int x, int y);
    void setChartTheme(QtCharts::QChart::ChartTheme theme);
    void setAxesVisible(bool visible);
    // Titles of the horizontal and the vertical axis (with their units),
    // shown whether the chart's axes or the plot's own are drawn.
    void setAxisTitles(const QString &x, const QString &y);
    QString xAxisTitle() const { return m_xTitle; }
    QString yAxisTitle() const { return m_yTitle; }
    void setDangerZone(const QMap<double, double> &upper, const QMap<double, double> &lower);

    // Data: the points shown. What the plot shows is never data: the
    // document holds the map (points() is for checking the view).
    void setPoints(const QMap<double, double> &map);
    QMap<double, double> points() const;
    int pointCount() const;
    QPointF pointAt(int index) const;

    // Requests by other means than the mouse, each a whole edit (a request
    // and editFinished): point `index` to (x, y), a point at (x, y), point
    // `index` removed. Whoever holds the map applies its rules; the return
    // tells what the plot shows afterwards: whether the point moved, the
    // index of the new point or -1, whether a point went.
    bool movePoint(int index, double x, double y);
    int insertPointAt(double x, double y);
    bool deletePoint(int index);
    // Where a move of point `index` to (x, y) goes under pointRules().
    QPointF constrainedMove(int index, double x, double y) const;
    // The rules set on this plot (limits, fixed end points, point maximum),
    // as configured from the map's rules.
    zvoPointRules pointRules() const;
    int tickSpacingOfX() const { return tickSpacingX; }
    int tickSpacingOfY() const { return tickSpacingY; }

    // The selected points, shared with other views of the same map (the
    // point table). The plot starts with one of its own; a selection set
    // here is not taken over. The plot shows it and changes it: a click on
    // a point selects it alone, Ctrl+click adds or removes it, Shift+click
    // selects the points from the last one clicked, Ctrl+drag on the chart
    // area selects the points inside the frame (Ctrl+Shift+drag adds them),
    // Ctrl+A all of them, Escape none.
    void setSelectionModel(zvoPointSelection *selection);
    zvoPointSelection *selectionModel() const { return m_selection; }

    // A vertical line at x (the test speed on a map over engine speed) with
    // `label` beside it and the curve's value where it crosses the line.
    void setMarkedX(double x, const QString &label = QString());
    void clearMarkedX();
    bool hasMarkedX() const { return m_marked; }
    double markedX() const { return m_markedX; }
    // The curve's value at x: on the line between the points either side,
    // the first or the last point's y outside them; NaN without points.
    double curveValueAt(double x) const;

    // A second, thin curve drawn beneath the edited one for comparison; it
    // cannot be edited. An empty map hides it.
    void setReferencePoints(const QMap<double, double> &map);
    QMap<double, double> referencePoints() const;
    bool referenceShown() const;

    // A widget shown at the right of the chart, `width` pixels wide, inside
    // the plot (the chart gives it the room); the plot takes it over. Null
    // removes it.
    void setSidePanel(QWidget *panel, int width);
    QWidget *sidePanel() const { return m_sidePanel; }

    // Tells about changes of the curve (see PlotEdits).
    PlotEdits *edits() const { return m_edits; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

public slots:
    void handlePressedPoint(const QPointF &point);
    void handleHoveredPoint(const QPointF &point, bool state);
    void handlePressedLine(const QPointF &point);

private:
    // xMin, yMin, xMax, yMax.
    struct Limits {
        double xMin;
        double yMin;
        double xMax;
        double yMax;
    };
    struct PanPos {
        int x = 0;
        int y = 0;
    };

    // Asks for a point at `value` and drags it when it came.
    void addPoint(const QPointF &value);
    // Asks for a point at (x, y), rounded: the index it shows at, or -1.
    int requestPoint(double x, double y);
    int indexOfX(double x) const;
    int nearestIndex(double x) const;
    void shiftIntoRange();
    void applyAxisColors();

    QtCharts::QValueAxis *valueAxis(Qt::Orientation orientation) const;
    QPointF valueAt(const QPoint &viewPos) const;
    QPointF valueAt(const QPointF &viewPos) const;
    // The point `dragIndex` was grabbed: remember where, against its centre.
    void beginDrag(const QPointF &grabbed);
    QPointF viewPosOf(const QPointF &value) const;
    void repaintScene();
    // The points as a vector, in order.
    QVector<QPointF> pointVector() const;
    void finishGesture();
    void placeSidePanel();
    // The point whose marker is under the view position, or -1.
    int markerAt(const QPoint &viewPos) const;
    void startBand(const QPoint &viewPos);
    void finishBand(const QPoint &viewPos);
    void paintSelection(QPainter &painter);
    void paintMarkedX(QPainter &painter, double yMin, double yMax);

    QtCharts::QLineSeries *upperZone = nullptr;
    QtCharts::QLineSeries *lowerZone = nullptr;
    QtCharts::QAreaSeries *dangerZone = nullptr;
    QtCharts::QScatterSeries *markers = nullptr;
    QtCharts::QLineSeries *curve = nullptr;
    QtCharts::QLineSeries *reference = nullptr;   // created when first shown
    PlotEdits *m_edits = nullptr;
    QWidget *m_sidePanel = nullptr;
    int m_sideWidth = 0;

    std::unique_ptr<Limits> pointLimits;
    std::unique_ptr<Limits> rangeLimits;
    PanPos lastPanPos;
    bool endPointsFree = true;
    bool panning = false;
    bool limitPanning = false;
    int dragIndex = -1;
    int maxPoints = -1;
    int zoomInSteps = 5;
    int zoomOutSteps = 5;
    int zoomLevel = 0;
    int tickSpacingX = 100;
    int tickSpacingY = 100;
    Qt::MouseButtons pressButtons;
    bool axesVisible = true;
    // Axis titles, painted by the plot (the chart's own titles cost a layout
    // of the chart each, too slow for pages built while the link runs).
    QString m_xTitle;
    QString m_yTitle;
    void paintAxisTitles(QPainter &painter);
    QColor gridColor = QColor(0xc0, 0xc0, 0xc0);
    QColor axisColor = QColor(0xc0, 0xc0, 0xc0);
    Qt::PenStyle gridPenStyle = Qt::DotLine;
    // A drag keeps the offset between the press and the grabbed point's
    // centre; with Ctrl held it keeps to the axis it first moved along.
    QPoint pressPos;
    QPointF grabOffset;
    QPointF grabValue;
    Qt::Orientations dragAxis;   // empty until the Ctrl drag chose one
    // The gesture since the last mouse press asked for a change.
    bool gestureChanged = false;

    // Selection.
    QPointer<zvoPointSelection> m_selection;
    zvoPointSelection *m_ownSelection = nullptr;
    Qt::KeyboardModifiers pressModifiers;
    int clickIndex = -1;     // the point pressed or added by this press
    bool panMoved = false;   // a Shift press moved: a pan, not a click
    QRubberBand *m_band = nullptr;
    QPoint bandOrigin;
    bool banding = false;

    // The marked x (test speed).
    bool m_marked = false;
    double m_markedX = 0;
    QString m_markedLabel;
};

} // namespace Interactive

#endif

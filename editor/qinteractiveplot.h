// The plot on which one map of a driving profile is edited: a curve of points
// with whole-number coordinates and strictly increasing x, drawn as round
// markers joined by a line over a grid the plot paints itself. Points are
// added with a left click (on empty chart area or on the line), dragged with
// the left button and removed with a right click on a marker; Shift and the
// left button pan, the wheel zooms, the middle button resets the zoom. The
// volume map shows a hatched danger zone beneath the curve.
//
// The plot holds only the curve; the profile pages fill it with setPoints()
// and read it back with points().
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

// The change notices of a plot, on an object of their own so that the plot's
// interface stays free of signals: the editor listens here.
class PlotEdits : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // The points changed, by any means (setPoints included), also on every
    // mouse move of a drag.
    void pointsChanged();
    // One finished edit: a mouse gesture (press to release) that added,
    // moved or removed points, or one of the plot's edit operations.
    // `before` is the curve as it was before that edit.
    void curveEdited(const QMap<double, double> &before);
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

    // Data.
    void setPoints(const QMap<double, double> &map);
    QMap<double, double> points() const;
    int pointCount() const;
    QPointF pointAt(int index) const;

    // Edits by other means than the mouse (the point table), under the same
    // rules: a moved point is rounded, held inside the point limits, keeps an
    // x distance of at least 1 from its neighbours, and a fixed end point
    // keeps its x; an inserted point is refused outside the limits, beyond
    // the point maximum or on an existing x; a fixed end point is not
    // removed. Each edit that changes the curve emits curveEdited. Return
    // whether the curve changed (insertPointAt: the new index, or -1).
    bool movePoint(int index, double x, double y);
    int insertPointAt(double x, double y);
    bool deletePoint(int index);
    // Where movePoint would put point `index` if asked for (x, y).
    QPointF constrainedMove(int index, double x, double y) const;
    // The rules every point of this plot keeps (limits, fixed end points,
    // point maximum), for operations on many points.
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

    void addPoint(const QPointF &value);
    // Inserts at rounded (x, y) under the rules of addPoint; the index or -1.
    int insertPoint(double x, double y);
    bool removePoint(int index);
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
    // The curve at the last mouse press, to report a whole gesture as one edit.
    QVector<QPointF> gestureStart;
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

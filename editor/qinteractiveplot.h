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
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <memory>

namespace Interactive {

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
    void setTitle(const QString &title);
    void setZoomSteps(int in, int out);
    void setMarkerSize(double size);
    void setMarkerShape(QtCharts::QScatterSeries::MarkerShape shape);
    void setLineColor(const QColor &color);
    void setGridPenStyle(Qt::PenStyle style);
    void setTickSpacing(int x, int y);
    void setChartTheme(QtCharts::QChart::ChartTheme theme);
    void setAxesVisible(bool visible);
    void setDangerZone(const QMap<double, double> &upper, const QMap<double, double> &lower);

    // Data.
    void setPoints(const QMap<double, double> &map);
    QMap<double, double> points() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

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
    void removePoint(int index);
    int nearestIndex(double x) const;
    void shiftIntoRange();
    void applyAxisColors();

    QtCharts::QValueAxis *valueAxis(Qt::Orientation orientation) const;
    QPointF valueAt(const QPoint &viewPos) const;
    QPointF viewPosOf(const QPointF &value) const;
    void repaintScene();

    QtCharts::QLineSeries *upperZone = nullptr;
    QtCharts::QLineSeries *lowerZone = nullptr;
    QtCharts::QAreaSeries *dangerZone = nullptr;
    QtCharts::QScatterSeries *markers = nullptr;
    QtCharts::QLineSeries *curve = nullptr;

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
    QColor gridColor = QColor(0xc0, 0xc0, 0xc0);
    QColor axisColor = QColor(0xc0, 0xc0, 0xc0);
    Qt::PenStyle gridPenStyle = Qt::DotLine;
};

} // namespace Interactive

#endif

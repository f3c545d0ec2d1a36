// Dragging a point on a map plot of 1000 points: the time one mouse-move
// event takes, alone and with the repaint it causes. Runs on any Qt platform;
// without a display it picks the offscreen one.
#include "qinteractiveplot.h"
#include "qtbenchmain.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int pointCount = 1000;

// A shown plot over 0..10000 with a point every 10 units; the left button is
// down on the middle point.
struct DragSetup {
    std::unique_ptr<Interactive::QInteractivePlot> plot;
    QPoint low;
    QPoint high;

    DragSetup()
        : plot(new Interactive::QInteractivePlot)
    {
        plot->setFixedSize(800, 500);
        plot->setAxisRange(0, 10 * pointCount, 0, 100);
        plot->setPointLimits(0, 10 * pointCount, 0, 100);
        QMap<double, double> map;
        for (int i = 0; i < pointCount; ++i)
            map.insert(10.0 * i, 50.0);
        plot->setPoints(map);
        plot->show();
        if (!QTest::qWaitForWindowExposed(plot.get()))
            qWarning("bench_plotdrag: the plot was not exposed");
        QCoreApplication::processEvents();

        const double middle = 10.0 * (pointCount / 2);
        const QPoint grab = pixel(middle, 50);
        low = pixel(middle, 20);
        high = pixel(middle, 80);
        QTest::mousePress(plot->viewport(), Qt::LeftButton, Qt::NoModifier, grab);
    }
    ~DragSetup() { QTest::mouseRelease(plot->viewport(), Qt::LeftButton, Qt::NoModifier, low); }

    QPoint pixel(double x, double y) const
    {
        QtCharts::QChart *chart = plot->chart();
        return plot->mapFromScene(chart->mapToScene(chart->mapToPosition(QPointF(x, y))));
    }

    void move(const QPoint &pos)
    {
        QMouseEvent event(QEvent::MouseMove, pos, plot->viewport()->mapToGlobal(pos), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(plot->viewport(), &event);
    }
};

void BM_plotDragMove(benchmark::State &state)
{
    DragSetup setup;
    bool up = false;
    for (auto _ : state) {
        setup.move(up ? setup.high : setup.low);
        up = !up;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_plotDragMove);

void BM_plotDragMoveAndRepaint(benchmark::State &state)
{
    DragSetup setup;
    bool up = false;
    for (auto _ : state) {
        setup.move(up ? setup.high : setup.low);
        setup.plot->viewport()->repaint();
        up = !up;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_plotDragMoveAndRepaint);

} // namespace

int main(int argc, char *argv[])
{
    return runQtBenchmarks(argc, argv);
}

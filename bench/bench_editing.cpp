// Editing a profile page (offscreen, shown):
//  - undo or redo of one step on a map of 1000 points (the volume map of a
//    page whose module sets no point maximum), alone and with the repaint
//    of the plot it causes;
//  - select all and multiply on a map of 1000 points, until the step is
//    on the page (plot, table and document), before the repaint;
//  - comparing a page of six maps of 100 points with a profile file: the
//    file read and checked, a second curve on every plot, the differences
//    listed by map.
#include "qinteractiveplot.h"
#include "zvopageeditor.h"
#include "zvopointselection.h"
#include "zvoprofiledocument.h"
#include "zvoprofilefile.h"
#include "zvoprofilepage.h"
#include "qtbenchmain.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

ProfileCapabilities capabilities(std::initializer_list<int> mapBytes)
{
    ProfileCapabilities c;
    c.bytes[0] = 1;
    for (int b : mapBytes)
        c.bytes[b] = 1;
    c.bytes[7] = 0;   // no point maximum
    c.bytes[8] = 0;
    c.bytes[9] = 0x0F;
    return c;
}

// `count` points over x from..to, y a slope from y0 by `dy` per point.
QMap<double, double> line(int count, double from, double to, double y0, double dy)
{
    QMap<double, double> map;
    const double step = (to - from) / count;
    for (int i = 0; i < count; ++i)
        map.insert(std::floor(from + i * step), std::floor(y0 + i * dy));
    return map;
}

struct ShownPage {
    std::unique_ptr<QTabWidget> tabs{ new QTabWidget };
    QWidget *page = nullptr;
    zvoPageEditor *editor = nullptr;

    ShownPage(const zvoProfile &profile, const ProfileCapabilities &caps)
    {
        tabs->resize(1200, 800);
        page = zvoProfilePage::buildProfileTab(tabs.get(), 0, QStringLiteral("Map &1"), profile, caps,
                                               zvoProfilePage::Options());
        editor = zvoPageEditor::of(page);
        // As in the window: the page shows its document.
        auto *document = new zvoProfileDocument(1, page);
        document->setProfile(profile);
        editor->setDocument(document);
        tabs->show();
        if (!QTest::qWaitForWindowExposed(tabs.get()))
            qWarning("bench_editing: the page was not exposed");
        QCoreApplication::processEvents();
    }
};

void BM_undoRedoStep1000(benchmark::State &state)
{
    const bool repaint = state.range(0) != 0;
    zvoProfile profile;
    profile.maps[zvoMapVolume] = line(1000, 600, 7200, 0, 0.1);
    ShownPage shown(profile, capabilities({ 2 }));
    auto *plot = shown.page->findChild<Interactive::QInteractivePlot *>(QStringLiteral("PlotVolume"));
    const QPointF p = plot->pointAt(500);
    plot->movePoint(500, p.x(), p.y() + 20);
    QUndoStack *stack = shown.editor->undoStack();
    if (stack->count() != 1 || plot->pointCount() != 1000) {
        state.SkipWithError("the edit was not recorded");
        return;
    }
    bool undo = true;
    for (auto _ : state) {
        if (undo)
            stack->undo();
        else
            stack->redo();
        if (repaint)
            plot->viewport()->repaint();
        undo = !undo;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_undoRedoStep1000)->Arg(0)->Arg(1)->ArgName("repaint")->Unit(benchmark::kMillisecond);

void BM_selectAllMultiply1000(benchmark::State &state)
{
    zvoProfile profile;
    profile.maps[zvoMapVolume] = line(1000, 600, 7200, 10, 0.08);
    ShownPage shown(profile, capabilities({ 2 }));
    auto *plot = shown.page->findChild<Interactive::QInteractivePlot *>(QStringLiteral("PlotVolume"));
    // The table beside the plot follows as in the window.
    shown.editor->pointTable(plot);
    QCoreApplication::processEvents();
    zvoPointSelection *selection = shown.editor->selection(plot);
    bool up = true;
    for (auto _ : state) {
        selection->clear();
        selection->selectAll();
        const zvoPointResult r = shown.editor->applyOperation(plot, zvoPointOperation::scaleY(up ? 125 : 80));
        if (r.changed == 0) {
            state.SkipWithError("nothing changed");
            return;
        }
        up = !up;
    }
    if (plot->pointCount() != 1000)
        state.SkipWithError("points lost");
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_selectAllMultiply1000)->Unit(benchmark::kMillisecond);

void BM_compareSixMapsWithFile(benchmark::State &state)
{
    zvoProfile page;
    page.maps[zvoMapVolume] = line(100, 600, 7200, 0, 1);
    page.maps[zvoMapRpmTranslation] = line(100, 600, 7200, 600, 60);
    page.maps[zvoMapIrregularRun] = line(100, 600, 7200, 0, 3);
    page.maps[zvoMapSpeedVolume] = line(100, 0, 340, 100, -0.5);
    page.maps[zvoMapLoadFluctuation] = line(100, 600, 7200, 0, 1);
    page.maps[zvoMapThrottleVolume] = line(100, 0, 100, 0, 1);
    ShownPage shown(page, capabilities({ 2, 3, 4, 10, 12, 13 }));

    // Two files, each differing from the page in every map.
    QTemporaryDir dir;
    QString files[2];
    for (int f = 0; f < 2; ++f) {
        zvoProfile other = page;
        for (int type : { 1, 2, 3, 4, 6, 7 }) {
            QMap<double, double> &m = other.maps[type];
            int i = 0;
            for (auto it = m.begin(); it != m.end(); ++it, ++i)
                if (i % (3 + f) == 0)
                    it.value() = std::max(0.0, it.value() - 1);
        }
        files[f] = dir.filePath(QStringLiteral("other%1.zvp").arg(f));
        if (!zvoWriteProfileFile(files[f], other).ok()) {
            state.SkipWithError("profile file not written");
            return;
        }
    }
    int f = 0;
    for (auto _ : state) {
        if (!shown.editor->compareWithFile(files[f])) {
            state.SkipWithError("comparison failed");
            return;
        }
        benchmark::DoNotOptimize(shown.editor->difference());
        f ^= 1;
    }
    if (shown.editor->difference().maps.size() != 6)
        state.SkipWithError("not every map differs");
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_compareSixMapsWithFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    return runQtBenchmarks(argc, argv);
}

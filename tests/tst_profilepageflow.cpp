// The profile pages against the emulated module: a connection builds the six
// pages, a changed volume point stored with the page's store button is what
// the next connection reads back.
#include "qinteractiveplot.h"
#include "soakround.h"
#include "tst_mainwindow_fixture.h"

#include <QTabWidget>

using Interactive::QInteractivePlot;

class TestProfilePageFlow : public QObject
{
    Q_OBJECT

private slots:
    void storedPointReadBack();
};

namespace {

using soak::allPages;
using soak::volumePlot;

} // namespace

void TestProfilePageFlow::storedPointReadBack()
{
    resetStore(QStringLiteral("en"));
    // Declared before the window so that it is destroyed after it: the window never outlives the
    // module end it was given.
    zvoSim::InProcessModule module;
    QVERIFY2(module.start(), qPrintable(module.error));
    MainWindow window;
    BoxCatcher catcher;
    window.useDevice(module.toolEnd);
    auto *tabs = soak::child<QTabWidget>(window, "tabWidget");
    QVERIFY(tabs);

    QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
    QVERIFY2(soak::runUntil(15000, [&] { return soak::panelComplete(window) && allPages(window); }),
             "no six profile pages 15 s after connecting");
    QStringList titles;
    for (int n = 1; n <= 6; ++n) {
        QWidget *page = window.findChild<QWidget *>(QStringLiteral("TabMAP_%1").arg(n));
        QVERIFY(tabs->indexOf(page) >= 0);
        titles << tabs->tabText(tabs->indexOf(page));
    }
    QCOMPARE(titles, (QStringList{ "Map &1", "Map &2", "Map &3", "Map &4", "Map &5", "Map &6" }));

    // One point of profile 2's volume map, moved up or down by 7.
    QInteractivePlot *plot = volumePlot(window, 2);
    QVERIFY(plot);
    QMap<double, double> points = plot->points();
    QVERIFY2(points.size() >= 2, "the module's profile 2 has no volume map");
    // Takes the second point in key order, which is why the size check above has to come first.
    const double x = std::next(points.begin()).key();
    const double y = points.value(x);
    // A value of 80 becomes 73 and one of 20 becomes 27, so the stored point always differs from
    // the one loaded.
    points[x] = y >= 50 ? y - 7 : y + 7;
    // moved as the user moves it: the page's document takes it
    QVERIFY(plot->movePoint(1, x, points.value(x)));
    // Read back from the plot rather than taken from points, so the comparison after the reconnect
    // is with what the plot really holds.
    const QMap<double, double> stored = plot->points();
    QCOMPARE(stored.value(x), points.value(x));

    // Counted before the click, so that an earlier box cannot pass for the confirmation. The wait
    // also needs an idle message layer, so the disconnect does not start in the middle of the
    // transfer.
    const int before = catcher.boxes.size();
    window.findChild<QWidget *>(QStringLiteral("TabMAP_2"))->findChild<QPushButton *>(QStringLiteral("upload"))->click();
    QVERIFY2(soak::runUntil(15000, [&] { return catcher.boxes.size() > before && !window.messageLayer()->isBusy(); }),
             "no confirmation of the store 15 s after pressing it");
    QCOMPARE(catcher.boxes.last().icon, QMessageBox::Information);

    // The slot toggles: called while connected, it disconnects. The checks after it do not wait,
    // so the pages must be gone when it returns.
    QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
    QVERIFY(!soak::connected(window));
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("TabMAP_2")));

    QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
    QVERIFY2(soak::runUntil(15000, [&] { return soak::panelComplete(window) && allPages(window); }),
             "no six profile pages 15 s after reconnecting");
    // Looked up again because the earlier plot went away with its page.
    plot = volumePlot(window, 2);
    QVERIFY(plot);
    QCOMPARE(plot->points(), stored);
    QVERIFY(volumePlot(window, 1));
    // Profile 1 must not show the same map, which would mean that the page number is ignored in
    // storing or reading.
    QVERIFY(volumePlot(window, 1)->points() != stored || stored.isEmpty());
    QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
}

ZVO_ISOLATED_TEST_MAIN(TestProfilePageFlow, )
#include "tst_profilepageflow.moc"

// The editing state of a profile page on the path the window takes: every
// page has its profile document (the module's answer in it, as when a
// profile is read), the plots, point tables and check boxes only ask for
// changes, the document takes them and the views show it. The gestures
// (drag, click, right click, typed point, table keys, paste, operation,
// arrow key, check box) are rows of one table with the maps the document
// holds after them, through undo and redo; then the history of reads, the
// modified state, the comparison, many points at once and the profile
// clipboard.
#include "qinteractiveplot.h"
#include "zvomapbinding.h"
#include "zvopageeditor.h"
#include "zvopointselection.h"
#include "zvopointtablemodel.h"
#include "zvoprofilefile.h"
#include "zvoprofilepage.h"
#include "boxcatcher.h"
#include "tooltipwarnings.h"
#include "zvotestmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QToolTip>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>
#include <QtCharts/QChart>
#include <QtTest>

#include <memory>

using Interactive::QInteractivePlot;
using Map = QMap<double, double>;
using Indices = QVector<int>;

Q_DECLARE_METATYPE(Map)

namespace {

ProfileCapabilities allMaps()
{
    ProfileCapabilities c;
    c.bytes[0] = 1;
    for (int b : { 2, 3, 4, 10, 11, 12, 13 })
        c.bytes[b] = 1;
    c.bytes[7] = 0;
    c.bytes[8] = 32;   // at most 32 points
    c.bytes[9] = 0x0F;
    return c;
}

zvoProfile sample()
{
    zvoProfile p;
    p.optionBits = zvoOptionProfileActive;
    p.maps[zvoMapVolume] = { { 600, 20 }, { 3000, 50 }, { 5000, 70 }, { 7200, 100 } };
    p.maps[zvoMapRpmTranslation] = { { 600, 700 }, { 7200, 6500 } };
    p.maps[zvoMapIrregularRun] = { { 600, 150 }, { 1200, 0 }, { 7200, 0 } };
    p.maps[zvoMapSpeedVolume] = { { 0, 100 }, { 120, 80 }, { 340, 60 } };
    p.maps[zvoMapEngineRoar] = { { 100, 50 }, { 200, 2100 }, { 2000, 0 }, { 10000, 0 } };
    p.maps[zvoMapLoadFluctuation] = { { 600, 5 }, { 7200, 10 } };
    p.maps[zvoMapThrottleVolume] = { { 0, 50 }, { 100, 100 } };
    return p;
}

QByteArray chainOf(const zvoProfile &profile)
{
    QByteArray chain;
    if (!zvoBuildProfileChain(profile, chain))
        qWarning("no chain");
    return chain;
}

// A shown main tab widget holding the page of profile 1, built from sample()
// as the window builds it when the module sent it: the page's document holds
// what the module sent (the page is not modified).
struct Page {
    std::unique_ptr<QTabWidget> tabs{ new QTabWidget };
    QWidget *page = nullptr;
    zvoPageEditor *editor = nullptr;
    zvoProfileDocument *document = nullptr;

    Page()
    {
        tabs->resize(1200, 800);
        build(sample());
        document = new zvoProfileDocument(1, page);
        document->moduleSent(chainOf(sample()));
        editor->setDocument(document);
        tabs->show();
        if (!QTest::qWaitForWindowExposed(tabs.get()))
            qWarning("page not exposed");
        QCoreApplication::processEvents();
    }

    void build(const zvoProfile &profile)
    {
        page = zvoProfilePage::buildProfileTab(tabs.get(), 0, QStringLiteral("Map &1"), profile, allMaps(),
                                               zvoProfilePage::Options());
        editor = zvoPageEditor::of(page);
    }
    // The module sends `profile` (a read): the document first, then the
    // page, as the window does it.
    void read(const zvoProfile &profile)
    {
        document->moduleSent(chainOf(profile));
        build(profile);
    }

    QInteractivePlot *plot(const char *name) const { return page->findChild<QInteractivePlot *>(QLatin1String(name)); }
    QUndoStack *stack() const { return editor->undoStack(); }
    Map map(int type) const { return document->profile().maps[type]; }
    Map volume() const { return map(zvoMapVolume); }

    // Shows the map tab of `plot` and returns the pixel of a value on it.
    QPoint pixel(QInteractivePlot *p, double x, double y) const
    {
        page->findChild<QTabWidget *>()->setCurrentWidget(p);
        QCoreApplication::processEvents();
        QtCharts::QChart *c = p->chart();
        return p->mapFromScene(c->mapToScene(c->mapToPosition(QPointF(x, y), c->series().value(2))));
    }
    void move(QInteractivePlot *p, const QPoint &pos, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, pos, p->viewport()->mapToGlobal(pos), Qt::NoButton, buttons, modifiers);
        QApplication::sendEvent(p->viewport(), &event);
    }
    void drag(QInteractivePlot *p, const QPointF &from, const QPointF &to,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint start = pixel(p, from.x(), from.y());
        const QPoint end = pixel(p, to.x(), to.y());
        QTest::mousePress(p->viewport(), Qt::LeftButton, Qt::NoModifier, start);
        for (int step = 1; step <= 5; ++step)
            move(p, start + (end - start) * step / 5, Qt::LeftButton, modifiers);
        QTest::mouseRelease(p->viewport(), Qt::LeftButton, modifiers, end);
    }
};

// Whether the maps have the same number of points and each differs by at
// most `tolerance` in x and y (a click lands on the pixel's value, not on
// the exact one asked for).
bool near(const Map &a, const Map &b, double tolerance)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.cbegin(), j = b.cbegin(); i != a.cend(); ++i, ++j)
        if (qAbs(i.key() - j.key()) > tolerance || qAbs(i.value() - j.value()) > tolerance)
            return false;
    return true;
}

QString writeFile(const QTemporaryDir &dir, const zvoProfile &profile)
{
    const QString path = dir.filePath(QStringLiteral("other.zvp"));
    if (!zvoWriteProfileFile(path, profile).ok())
        qWarning("profile file not written");
    return path;
}


} // namespace

class TestPageEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { QToolTip::hideText(); }
    void gestures_data();
    void gestures();
    void withoutDocumentNothingIsEdited();
    void replacementIsAStep();
    void tableEdits_data();
    void tableEdits();
    void tableKeys();
    void modifiedFollowsSavedState();
    void compareWithModule();
    void compareWithFile();
    void pagesWithoutEditorStillRefresh();
    void operationIsOneStep_data();
    void operationIsOneStep();
    void selectionSharedByPlotAndTable();
    void arrowKeys_data();
    void arrowKeys();
    void rubberBandAndMultiplyByMouse();
    void pasteText_data();
    void pasteText();
    void pasteFromClipboardShowsBadLines();
    void profileOntoAnotherPage();
    void testSpeedLine();

private:
    TooltipWarnings m_tooltips;
};

void TestPageEditor::initTestCase()
{
    qApp->installEventFilter(&m_tooltips);
}

// Every gesture goes into the document: the volume map the document holds
// afterwards (within `tolerance` for a click, which lands on a pixel), the
// option bits, the steps it made (one, or none when the rules refused it);
// the plot and its table show the document; the page is modified as long
// as the document differs from what the module holds. Undo gives back the
// module's profile exactly, redo the map after, and replaying records
// nothing.
void TestPageEditor::gestures_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<Map>("after");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("steps");

    const Map volume = sample().maps[zvoMapVolume];
    const int active = zvoOptionProfileActive;
    QTest::newRow("drag, Ctrl keeps x") << "ctrl drag" << Map{ { 600, 20 }, { 3000, 60 }, { 5000, 70 }, { 7200, 100 } }
                                        << 0.0 << active << 1;
    QTest::newRow("drag of a fixed end moves it in y only")
        << "drag end" << Map{ { 600, 20 }, { 3000, 50 }, { 5000, 70 }, { 7200, 80 } } << 1.0 << active << 1;
    QTest::newRow("click adds") << "click" << Map{ { 600, 20 }, { 3000, 50 }, { 4000, 30 }, { 5000, 70 }, { 7200, 100 } }
                                << 10.0 << active << 1;
    QTest::newRow("right click removes") << "right click" << Map{ { 600, 20 }, { 5000, 70 }, { 7200, 100 } } << 0.0
                                         << active << 1;
    QTest::newRow("right click on a fixed end") << "right click end" << volume << 0.0 << active << 0;
    QTest::newRow("typed y") << "type y" << Map{ { 600, 20 }, { 3000, 65 }, { 5000, 70 }, { 7200, 100 } } << 0.0
                             << active << 1;
    QTest::newRow("typed x past the next point")
        << "type x" << Map{ { 600, 20 }, { 4999, 50 }, { 5000, 70 }, { 7200, 100 } } << 0.0 << active << 1;
    QTest::newRow("Insert in the table") << "insert" << Map{ { 600, 20 }, { 3000, 50 }, { 4000, 60 }, { 5000, 70 }, { 7200, 100 } }
                                         << 0.0 << active << 1;
    QTest::newRow("Delete in the table") << "delete" << Map{ { 600, 20 }, { 3000, 50 }, { 7200, 100 } } << 0.0 << active
                                         << 1;
    QTest::newRow("paste") << "paste" << Map{ { 600, 20 }, { 2000, 30 }, { 4000, 90 }, { 5000, 70 }, { 7200, 100 } }
                           << 0.0 << active << 1;
    QTest::newRow("operation") << "multiply" << Map{ { 600, 20 }, { 3000, 75 }, { 5000, 100 }, { 7200, 100 } } << 0.0
                               << active << 1;
    QTest::newRow("arrow key") << "arrow" << Map{ { 600, 20 }, { 3500, 50 }, { 5000, 70 }, { 7200, 100 } } << 0.0
                               << active << 1;
    QTest::newRow("check box") << "box" << volume << 0.0 << int(zvoOptionProfileActive | zvoOptionPowerStart1) << 1;
}

void TestPageEditor::gestures()
{
    QFETCH(QString, gesture);
    QFETCH(Map, after);
    QFETCH(double, tolerance);
    QFETCH(int, options);
    QFETCH(int, steps);

    Page p;
    QInteractivePlot *volume = p.plot("PlotVolume");
    p.pixel(volume, 0, 0);   // shows the volume tab
    QTableView *table = p.editor->pointTable(volume);
    QAbstractItemModel *model = table->model();
    const zvoProfile module = p.document->profile();
    QSignalSpy edited(p.editor->mapOf(volume), &zvoMapBinding::edited);

    if (gesture == "ctrl drag") {
        p.drag(volume, QPointF(3000, 50), QPointF(3000, 60), Qt::ControlModifier);
    } else if (gesture == "drag end") {
        p.drag(volume, QPointF(7200, 100), QPointF(7000, 80));
    } else if (gesture == "click") {
        QTest::mouseClick(volume->viewport(), Qt::LeftButton, Qt::NoModifier, p.pixel(volume, 4000, 30));
    } else if (gesture == "right click") {
        QTest::mouseClick(volume->viewport(), Qt::RightButton, Qt::NoModifier, p.pixel(volume, 3000, 50));
    } else if (gesture == "right click end") {
        QTest::mouseClick(volume->viewport(), Qt::RightButton, Qt::NoModifier, p.pixel(volume, 600, 20));
    } else if (gesture == "type y") {
        QVERIFY(model->setData(model->index(1, 1), QStringLiteral("65")));
    } else if (gesture == "type x") {
        QVERIFY(model->setData(model->index(1, 0), QStringLiteral("6000")));
    } else if (gesture == "insert" || gesture == "delete") {
        table->setFocus();
        table->setCurrentIndex(model->index(gesture == "insert" ? 1 : 2, 1));
        QTest::keyClick(table, gesture == "insert" ? Qt::Key_Insert : Qt::Key_Delete);
    } else if (gesture == "paste") {
        QVERIFY(p.editor->pastePoints(volume, QStringLiteral("2000\t30\n4000\t90\n")));
    } else if (gesture == "multiply") {
        p.editor->selection(volume)->select({ 1, 2 });
        p.editor->applyOperation(volume, zvoPointOperation::scaleY(150));
    } else if (gesture == "arrow") {
        volume->setFocus();
        volume->selectionModel()->select({ 1 });
        QTest::keyClick(volume, Qt::Key_Right);
    } else if (gesture == "box") {
        p.page->findChild<QCheckBox *>(QStringLiteral("cb_RoarActive"))->click();
    }

    QVERIFY2(near(p.volume(), after, tolerance), qPrintable(zvoFormatPointText(p.editor->mapOf(volume)->points())));
    const Map done = p.volume();
    QCOMPARE(int(p.document->profile().optionBits), options);
    // The views show the document.
    QCOMPARE(volume->points(), done);
    QCOMPARE(model->rowCount(), done.size());
    for (int r = 0; r < done.size(); ++r) {
        QCOMPARE(model->index(r, 0).data().toDouble(), (done.cbegin() + r).key());
        QCOMPARE(model->index(r, 1).data().toDouble(), (done.cbegin() + r).value());
    }
    QCOMPARE(p.page->findChild<QCheckBox *>(QStringLiteral("cb_RoarActive"))->isChecked(),
             bool(options & zvoOptionPowerStart1));
    QCOMPARE(p.stack()->count(), steps);
    QCOMPARE(p.editor->isModified(), steps > 0);
    // A gesture on the plot or in the table is one edit of its map.
    const bool ofTheMap = gesture != "paste" && gesture != "multiply" && gesture != "arrow" && gesture != "box";
    QCOMPARE(edited.count(), ofTheMap ? steps : 0);
    if (!steps)
        return;

    p.stack()->undo();
    QCOMPARE(p.document->profile(), module);
    QCOMPARE(volume->points(), module.maps[zvoMapVolume]);
    QVERIFY(!p.editor->isModified());
    p.stack()->redo();
    QCOMPARE(p.volume(), done);
    QCOMPARE(int(p.document->profile().optionBits), options);
    QCOMPARE(volume->points(), done);
    QVERIFY(p.editor->isModified());
    p.stack()->undo();
    QCOMPARE(p.document->profile(), module);
    QCOMPARE(p.stack()->count(), steps);   // replaying records nothing
}

// A page before its document (the window gives every page one at once)
// shows what it was built with and edits nothing: its plots only ask.
void TestPageEditor::withoutDocumentNothingIsEdited()
{
    QTabWidget tabs;
    QWidget *page = zvoProfilePage::buildProfileTab(&tabs, 0, QStringLiteral("Map &1"), sample(), allMaps(),
                                                    zvoProfilePage::Options());
    zvoPageEditor *editor = zvoPageEditor::of(page);
    auto *volume = page->findChild<QInteractivePlot *>(QStringLiteral("PlotVolume"));
    QCOMPARE(volume->points(), sample().maps[zvoMapVolume]);
    QVERIFY(!volume->movePoint(1, 3000, 60));
    QCOMPARE(volume->insertPointAt(4000, 30), -1);
    QVERIFY(!volume->deletePoint(1));
    QCOMPARE(volume->points(), sample().maps[zvoMapVolume]);
    QCOMPARE(editor->undoStack()->count(), 0);
    QCOMPARE(editor->profile(), zvoProfile());
    QVERIFY(!editor->isModified());
}

// A read (the module sends the profile: the document takes it, then the
// page is refreshed) is one step; the same profile again records nothing.
// What the module sent is what it holds: the page is not modified.
void TestPageEditor::replacementIsAStep()
{
    Page p;
    QInteractivePlot *volume = p.plot("PlotVolume");
    QVERIFY(volume->movePoint(1, 3000, 40));
    const Map edited = p.volume();
    zvoProfile other = sample();
    other.maps[zvoMapVolume] = { { 600, 90 }, { 7200, 90 } };
    other.optionBits = zvoOptionProfileActive | zvoOptionIrregularIdle;
    p.read(other);
    QCOMPARE(p.tabs->count(), 1);
    QCOMPARE(p.volume(), other.maps[zvoMapVolume]);
    QCOMPARE(volume->points(), other.maps[zvoMapVolume]);
    QCOMPARE(p.stack()->count(), 2);
    QVERIFY(!p.editor->isModified());

    auto *irregular = p.page->findChild<QCheckBox *>(QStringLiteral("cb_irregularRunActive"));
    p.stack()->undo();
    QCOMPARE(p.volume(), edited);
    QCOMPARE(volume->points(), edited);
    QVERIFY(!(p.document->profile().optionBits & zvoOptionIrregularIdle));
    QVERIFY(!irregular->isChecked());
    QVERIFY(p.editor->isModified());
    p.stack()->redo();
    QCOMPARE(p.volume(), other.maps[zvoMapVolume]);
    QVERIFY(irregular->isChecked());

    p.read(other);
    QCOMPARE(p.stack()->count(), 2);
}

// A value typed into the table moves the point in the document under the
// map's rules (the plot shows it) and is one step of the history.
void TestPageEditor::tableEdits_data()
{
    QTest::addColumn<QString>("plot");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Map>("after");

    const Map volume = sample().maps[zvoMapVolume];
    QTest::newRow("y inside") << "PlotVolume" << 1 << 1 << "65"
                              << Map { { 600, 20 }, { 3000, 65 }, { 5000, 70 }, { 7200, 100 } };
    QTest::newRow("y above the limit") << "PlotVolume" << 1 << 1 << "250"
                                       << Map { { 600, 20 }, { 3000, 100 }, { 5000, 70 }, { 7200, 100 } };
    QTest::newRow("y below the limit") << "PlotVolume" << 1 << 1 << "-4"
                                       << Map { { 600, 20 }, { 3000, 0 }, { 5000, 70 }, { 7200, 100 } };
    QTest::newRow("x past the next point")
        << "PlotVolume" << 1 << 0 << "6000" << Map { { 600, 20 }, { 4999, 50 }, { 5000, 70 }, { 7200, 100 } };
    QTest::newRow("x onto the point before")
        << "PlotVolume" << 2 << 0 << "3000" << Map { { 600, 20 }, { 3000, 50 }, { 3001, 70 }, { 7200, 100 } };
    QTest::newRow("x of the fixed first point") << "PlotVolume" << 0 << 0 << "900" << volume;
    QTest::newRow("y of the fixed last point")
        << "PlotVolume" << 3 << 1 << "80" << Map { { 600, 20 }, { 3000, 50 }, { 5000, 70 }, { 7200, 80 } };
    QTest::newRow("fraction rounds") << "PlotVolume" << 1 << 1 << "44.6"
                                     << Map { { 600, 20 }, { 3000, 45 }, { 5000, 70 }, { 7200, 100 } };
    QTest::newRow("not a number") << "PlotVolume" << 1 << 1 << "loud" << volume;
    QTest::newRow("speed map x limit") << "PlotSpeedVolume" << 1 << 0 << "400"
                                       << Map { { 0, 100 }, { 339, 80 }, { 340, 60 } };
}

void TestPageEditor::tableEdits()
{
    QFETCH(QString, plot);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(Map, after);

    Page p;
    QInteractivePlot *shown = p.plot(qPrintable(plot));
    const Map before = shown->points();
    QTableView *table = p.editor->pointTable(shown);
    QVERIFY(table);
    QCOMPARE(table->model()->rowCount(), before.size());
    QAbstractItemModel *model = table->model();
    model->setData(model->index(row, column), typed);
    QCOMPARE(p.map(zvoProfilePage::mapTypeOfPlot(plot)), after);
    QCOMPARE(shown->points(), after);
    // The table shows what the document took.
    for (int r = 0; r < after.size(); ++r) {
        QCOMPARE(model->index(r, 0).data().toDouble(), (after.cbegin() + r).key());
        QCOMPARE(model->index(r, 1).data().toDouble(), (after.cbegin() + r).value());
    }
    QCOMPARE(p.stack()->count(), after == before ? 0 : 1);
    if (after != before) {
        p.stack()->undo();
        QCOMPARE(p.map(zvoProfilePage::mapTypeOfPlot(plot)), before);
        QCOMPARE(shown->points(), before);
        QCOMPARE(model->index(row, column).data().toDouble(),
                 column == 0 ? (before.cbegin() + row).key() : (before.cbegin() + row).value());
    }
}

// Insert adds a point halfway after the current row, Delete removes the
// current point but not a fixed end; each is a step.
void TestPageEditor::tableKeys()
{
    Page p;
    QInteractivePlot *volume = p.plot("PlotVolume");
    p.pixel(volume, 0, 0);   // shows the volume tab
    QTableView *table = p.editor->pointTable(volume);
    table->setFocus();
    table->setCurrentIndex(table->model()->index(1, 1));
    QTest::keyClick(table, Qt::Key_Insert);
    QCOMPARE(p.volume(), (Map{ { 600, 20 }, { 3000, 50 }, { 4000, 60 }, { 5000, 70 }, { 7200, 100 } }));
    QCOMPARE(table->currentIndex().row(), 2);
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(p.volume(), sample().maps[zvoMapVolume]);
    table->setCurrentIndex(table->model()->index(0, 0));
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(p.volume(), sample().maps[zvoMapVolume]);
    QCOMPARE(p.stack()->count(), 2);
    p.stack()->undo();
    QCOMPARE(p.volume().size(), 5);
    QCOMPARE(volume->points(), p.volume());
}

// Modified means: the document differs from what the module holds, in the
// maps and boxes the page shows; undoing back to it is unmodified again, and
// a store the module confirms makes the page unmodified. A change of the
// document from elsewhere (an import) shows on the page, is one step and
// is seen as well.
void TestPageEditor::modifiedFollowsSavedState()
{
    Page p;
    QSignalSpy changed(p.editor, &zvoPageEditor::modifiedChanged);
    QVERIFY(!p.editor->isModified());
    QInteractivePlot *roar = p.plot("EngineRoarMap");
    QVERIFY(roar->movePoint(1, 300, 2500));
    QVERIFY(p.editor->isModified());
    QCOMPARE(changed.count(), 1);
    p.document->moduleStored(chainOf(p.document->profile()));
    QVERIFY(!p.editor->isModified());
    p.stack()->undo();
    QVERIFY(p.editor->isModified());
    p.stack()->redo();
    QVERIFY(!p.editor->isModified());

    p.document->load(zvoProfile(sample()), zvoProfileDocument::FromFile);
    QVERIFY(p.editor->isModified());
    QCOMPARE(roar->points(), sample().maps[zvoMapEngineRoar]);
    QCOMPARE(p.stack()->count(), 2);
    QCOMPARE(p.stack()->undoText(), QStringLiteral("Load profile"));
    // Outside the page's maps and boxes nothing counts.
    p.document->moduleStored(chainOf(p.document->profile()));
    zvoProfile beyond = p.document->profile();
    beyond.optionBits |= 0x80;
    p.document->setProfile(beyond);
    QVERIFY(!p.editor->isModified());
}

// One click on "Compare": the module's profile as a thin second curve on
// every plot, the differences listed by map; another click ends it.
void TestPageEditor::compareWithModule()
{
    Page p;
    zvoProfile module = sample();
    module.maps[zvoMapVolume][3000] = 55;
    module.maps[zvoMapThrottleVolume] = { { 0, 50 }, { 60, 80 }, { 100, 100 } };
    module.optionBits = 0;
    p.editor->setModuleProfile(module);
    for (QInteractivePlot *plot : p.page->findChildren<QInteractivePlot *>())
        QVERIFY(!plot->referenceShown());

    auto *button = p.page->findChild<QToolButton *>(QStringLiteral("CompareModule"));
    QVERIFY(button && !button->isChecked());
    button->click();
    QCOMPARE(p.editor->compareSource(), zvoPageEditor::CompareModule);
    for (QInteractivePlot *plot : p.page->findChildren<QInteractivePlot *>())
        QCOMPARE(plot->referencePoints(), module.maps[zvoProfilePage::mapTypeOfPlot(plot->objectName())]);
    const zvoProfileDifference d = p.editor->difference();
    QCOMPARE(d.maps.size(), 2);
    QCOMPARE(d.maps[0].type, int(zvoMapVolume));
    QCOMPARE(d.maps[0].changed, 1);
    QCOMPARE(d.maps[0].xs, (QList<double>{ 3000 }));
    QCOMPARE(d.maps[1].type, int(zvoMapThrottleVolume));
    QCOMPARE(d.maps[1].onlyThere, 1);
    QCOMPARE(d.optionBitsDiffering, quint8(zvoOptionProfileActive));
    const QStringList lines = p.editor->differenceLines();
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(1), QStringLiteral("Volume: 1 changed, 0 added, 0 removed at x 3000"));
    QCOMPARE(lines.at(2), QStringLiteral("Throttle: 0 changed, 0 added, 1 removed at x 60"));
    QCOMPARE(lines.at(3), QStringLiteral("Options: Aktiv"));
    for (QListWidget *list : p.editor->differenceLists()) {
        QVERIFY(!list->isHidden());
        QCOMPARE(list->count(), 4);
    }

    // Editing the page to the module's value takes the map off the list.
    p.plot("PlotVolume")->movePoint(1, 3000, 55);
    QCOMPARE(p.editor->difference().maps.size(), 1);

    button->click();
    QCOMPARE(p.editor->compareSource(), zvoPageEditor::CompareOff);
    for (QInteractivePlot *plot : p.page->findChildren<QInteractivePlot *>())
        QVERIFY(!plot->referenceShown());
    for (QListWidget *list : p.editor->differenceLists())
        QVERIFY(list->isHidden());
}

// A file to compare with: its maps as the second curve; a damaged file is
// refused and leaves the comparison as it was.
void TestPageEditor::compareWithFile()
{
    Page p;
    QTemporaryDir dir;
    zvoProfile file = sample();
    file.maps[zvoMapRpmTranslation] = { { 600, 600 }, { 4000, 4100 }, { 7200, 7200 } };
    const QString path = writeFile(dir, file);
    QVERIFY(p.editor->compareWithFile(path));
    QCOMPARE(p.editor->compareSource(), zvoPageEditor::CompareFile);
    QCOMPARE(p.plot("RPMTranslation")->referencePoints(), file.maps[zvoMapRpmTranslation]);
    QCOMPARE(p.editor->differenceLines().first(), QStringLiteral("Compared with other.zvp:"));
    QCOMPARE(p.editor->difference().maps.size(), 1);
    QCOMPARE(p.editor->difference().maps[0].xs, (QList<double>{ 600, 4000, 7200 }));
    QVERIFY(p.page->findChild<QToolButton *>(QStringLiteral("CompareModule"))->isChecked());

    QFile damaged(dir.filePath(QStringLiteral("damaged.zvp")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("\x01\xFF\x01\x00\x00\x00\x00", 7);
    damaged.close();
    QString error;
    QVERIFY(!p.editor->compareWithFile(damaged.fileName(), &error));
    QCOMPARE(error, QStringLiteral("Fehlerhafte oder inkompatible Datei!"));
    QCOMPARE(p.editor->compareSource(), zvoPageEditor::CompareFile);
    QCOMPARE(p.plot("RPMTranslation")->referencePoints(), file.maps[zvoMapRpmTranslation]);
}

// The builder's refresh stays what it was for a page without editor.
void TestPageEditor::pagesWithoutEditorStillRefresh()
{
    Page p;
    delete p.editor;
    QVERIFY(!zvoPageEditor::of(p.page));
    zvoProfile other = sample();
    other.maps[zvoMapVolume] = { { 600, 1 }, { 7200, 2 } };
    p.build(other);
    QCOMPARE(p.plot("PlotVolume")->points(), other.maps[zvoMapVolume]);
}

// Each operation on the selected points of the volume map is one step of
// the document: undo gives back exactly the points and the selection
// before, redo those after; the status bar counts what the rules held back.
void TestPageEditor::operationIsOneStep_data()
{
    QTest::addColumn<Indices>("selection");
    QTest::addColumn<zvoPointOperation>("operation");
    QTest::addColumn<Map>("after");
    QTest::addColumn<int>("clamped");

    using Op = zvoPointOperation;
    QTest::newRow("multiply") << Indices{ 1, 2 } << Op::scaleY(150)
                              << Map{ { 600, 20 }, { 3000, 75 }, { 5000, 100 }, { 7200, 100 } } << 1;
    QTest::newRow("delete") << Indices{ 0, 1, 2, 3 } << Op::remove() << Map{ { 600, 20 }, { 7200, 100 } } << 2;
    QTest::newRow("smooth") << Indices{ 0, 1, 2, 3 } << Op::smooth()
                            << Map{ { 600, 20 }, { 3000, 47 }, { 5000, 73 }, { 7200, 100 } } << 0;
    QTest::newRow("move") << Indices{ 1 } << Op::move(2500, 5)
                          << Map{ { 600, 20 }, { 4999, 55 }, { 5000, 70 }, { 7200, 100 } } << 1;
}

void TestPageEditor::operationIsOneStep()
{
    QFETCH(Indices, selection);
    QFETCH(zvoPointOperation, operation);
    QFETCH(Map, after);
    QFETCH(int, clamped);

    Page p;
    QInteractivePlot *volume = p.plot("PlotVolume");
    const Map before = p.volume();
    zvoPointSelection *selected = p.editor->selection(volume);
    QVERIFY(selected && selected == volume->selectionModel());
    selected->select(selection);
    QSignalSpy status(p.editor, &zvoPageEditor::statusMessage);

    const zvoPointResult r = p.editor->applyOperation(volume, operation);
    QCOMPARE(r.clamped, clamped);
    QCOMPARE(p.volume(), after);
    QCOMPARE(volume->points(), after);
    QCOMPARE(p.stack()->count(), 1);
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toString().contains(QLatin1String("clamped"))
                 || status.at(0).at(0).toString().contains(QLatin1String("kept")),
             clamped > 0);

    p.stack()->undo();
    QCOMPARE(p.volume(), before);
    QCOMPARE(volume->points(), before);
    QCOMPARE(selected->indices(), selection);
    p.stack()->redo();
    QCOMPARE(p.volume(), after);
    QCOMPARE(p.stack()->count(), 1);
}

// One selection per map: rows chosen in the table select the points on the
// plot, a click on a point selects its row; Escape on the plot clears both.
void TestPageEditor::selectionSharedByPlotAndTable()
{
    Page p;
    QInteractivePlot *volume = p.plot("PlotVolume");
    p.pixel(volume, 0, 0);
    QTableView *table = p.editor->pointTable(volume);
    QAbstractItemModel *model = table->model();
    table->selectionModel()->select(QItemSelection(model->index(1, 0), model->index(2, 1)),
                                    QItemSelectionModel::ClearAndSelect);
    QCOMPARE(volume->selectionModel()->indices(), (Indices{ 1, 2 }));

    QTest::mouseClick(volume->viewport(), Qt::LeftButton, Qt::NoModifier, p.pixel(volume, 5000, 70));
    QCOMPARE(volume->selectionModel()->indices(), (Indices{ 2 }));
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table->selectionModel()->selectedRows().first().row(), 2);
    QCOMPARE(volume->points(), sample().maps[zvoMapVolume]);   // a click moves nothing
    QCOMPARE(p.stack()->count(), 0);

    QTest::mouseClick(volume->viewport(), Qt::LeftButton, Qt::ControlModifier, p.pixel(volume, 600, 20));
    QCOMPARE(volume->selectionModel()->indices(), (Indices{ 0, 2 }));
    QTest::mouseClick(volume->viewport(), Qt::LeftButton, Qt::ShiftModifier, p.pixel(volume, 7200, 100));
    QCOMPARE(volume->selectionModel()->indices(), (Indices{ 0, 1, 2, 3 }));
    QCOMPARE(table->selectionModel()->selectedRows().size(), 4);

    // A point removed elsewhere: the others stay selected, in both.
    volume->deletePoint(1);
    QCOMPARE(volume->selectionModel()->indices(), (Indices{ 0, 1, 2 }));
    QCOMPARE(table->selectionModel()->selectedRows().size(), 3);

    QTest::keyClick(volume, Qt::Key_Escape);
    QVERIFY(volume->selectionModel()->isEmpty());
    QVERIFY(table->selectionModel()->selectedRows().isEmpty());
    QTest::keyClick(volume, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(volume->selectionModel()->count(), 3);
}

// Arrow keys move the selection by one tick step of the map (volume: 500 in
// x, 10 in y), Shift ten steps, Alt a tenth; the rules hold and the status
// bar counts what they held back.
void TestPageEditor::arrowKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<Map>("after");
    QTest::addColumn<bool>("clamped");

    QTest::newRow("right") << int(Qt::Key_Right) << int(Qt::NoModifier)
                           << Map{ { 600, 20 }, { 3500, 50 }, { 5000, 70 }, { 7200, 100 } } << false;
    QTest::newRow("shift right, stops before the next point")
        << int(Qt::Key_Right) << int(Qt::ShiftModifier) << Map{ { 600, 20 }, { 4999, 50 }, { 5000, 70 }, { 7200, 100 } }
        << true;
    QTest::newRow("alt left") << int(Qt::Key_Left) << int(Qt::AltModifier)
                              << Map{ { 600, 20 }, { 2950, 50 }, { 5000, 70 }, { 7200, 100 } } << false;
    QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier)
                        << Map{ { 600, 20 }, { 3000, 60 }, { 5000, 70 }, { 7200, 100 } } << false;
    QTest::newRow("shift up, held at 100") << int(Qt::Key_Up) << int(Qt::ShiftModifier)
                                           << Map{ { 600, 20 }, { 3000, 100 }, { 5000, 70 }, { 7200, 100 } } << true;
    QTest::newRow("alt down") << int(Qt::Key_Down) << int(Qt::AltModifier)
                              << Map{ { 600, 20 }, { 3000, 49 }, { 5000, 70 }, { 7200, 100 } } << false;
    QTest::newRow("ctrl up does nothing") << int(Qt::Key_Up) << int(Qt::ControlModifier)
                                          << sample().maps[zvoMapVolume] << false;
}

void TestPageEditor::arrowKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(Map, after);
    QFETCH(bool, clamped);

    Page p;
    QInteractivePlot *volume = p.plot("PlotVolume");
    p.pixel(volume, 0, 0);
    volume->selectionModel()->select({ 1 });
    QSignalSpy status(p.editor, &zvoPageEditor::statusMessage);
    QTest::keyClick(volume, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(p.volume(), after);
    QCOMPARE(volume->points(), after);
    const bool moved = after != sample().maps[zvoMapVolume];
    QCOMPARE(p.stack()->count(), moved ? 1 : 0);
    if (moved) {
        QCOMPARE(volume->selectionModel()->indices(), (Indices{ 1 }));   // still selected: keys go on moving it
        QCOMPARE(status.last().at(0).toString().contains(QLatin1String("clamped")), clamped);
    }
}

// Through the real widgets: a Ctrl+drag frame around two points of the
// volume map (inside the danger zone), a value typed into the toolbar's
// field and "× %" clicked; one step, undone exactly.
void TestPageEditor::rubberBandAndMultiplyByMouse()
{
    Page p;
    QInteractivePlot *volume = p.plot("PlotVolume");
    const QPoint from = p.pixel(volume, 2500, 85);
    const QPoint to = p.pixel(volume, 5500, 40);
    QTest::mousePress(volume->viewport(), Qt::LeftButton, Qt::ControlModifier, from);
    for (int step = 1; step <= 4; ++step) {
        QMouseEvent event(QEvent::MouseMove, from + (to - from) * step / 4,
                          volume->viewport()->mapToGlobal(from + (to - from) * step / 4), Qt::NoButton,
                          Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(volume->viewport(), &event);
    }
    QTest::mouseRelease(volume->viewport(), Qt::LeftButton, Qt::ControlModifier, to);
    QCOMPARE(volume->selectionModel()->indices(), (Indices{ 1, 2 }));
    QCOMPARE(volume->points(), sample().maps[zvoMapVolume]);   // the frame adds no point
    QTableView *table = p.editor->pointTable(volume);
    QCOMPARE(table->selectionModel()->selectedRows().size(), 2);

    auto *value = volume->sidePanel()->findChild<QDoubleSpinBox *>(QStringLiteral("OpValue"));
    QVERIFY(value && value->isVisible());
    value->setFocus();
    value->selectAll();
    QTest::keyClicks(value, QStringLiteral("50"));
    QCOMPARE(p.editor->operationValue(), 50.0);
    auto *multiply = volume->sidePanel()->findChild<QToolButton *>(QStringLiteral("OpScaleY"));
    QVERIFY(multiply && multiply->isVisible());
    QTest::mouseClick(multiply, Qt::LeftButton);
    const Map after{ { 600, 20 }, { 3000, 25 }, { 5000, 35 }, { 7200, 100 } };
    QCOMPARE(p.volume(), after);
    QCOMPARE(volume->points(), after);
    QCOMPARE(p.stack()->count(), 1);
    QCOMPARE(table->model()->index(2, 1).data().toInt(), 35);
    p.stack()->undo();
    QCOMPARE(volume->points(), sample().maps[zvoMapVolume]);
}

// Clipboard text into a map: well-formed text is one step and selects the
// pasted points; with any bad line nothing changes and every bad line is
// named.
void TestPageEditor::pasteText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Map>("after");
    QTest::addColumn<QStringList>("named");

    const Map volume = sample().maps[zvoMapVolume];
    QTest::newRow("spreadsheet lines") << "2000\t30\r\n4000\t90\r\n"
                                       << Map{ { 600, 20 }, { 2000, 30 }, { 4000, 90 }, { 5000, 70 }, { 7200, 100 } }
                                       << QStringList();
    QTest::newRow("held to the limits") << "3000\t250\n"
                                        << Map{ { 600, 20 }, { 3000, 100 }, { 5000, 70 }, { 7200, 100 } }
                                        << QStringList();
    QTest::newRow("bad lines") << "2000\t30\nabc\n4000\n" << volume << QStringList{ "Line 2", "Line 3" };
    QTest::newRow("more than 32 points")
        << [] {
               QString t;
               for (int i = 0; i < 40; ++i)
                   t += QStringLiteral("%1\t50\n").arg(1000 + i * 10);
               return t;
           }()
        << volume << QStringList{ "at most 32" };
    const QString huge = QStringLiteral("2000\t30\n").repeated(200000);
    QTest::newRow("over the size limit") << huge << volume
                                         << QStringList{ QLocale().toString(qlonglong(huge.size())) };
}

void TestPageEditor::pasteText()
{
    QFETCH(QString, text);
    QFETCH(Map, after);
    QFETCH(QStringList, named);

    Page p;
    QInteractivePlot *volume = p.plot("PlotVolume");
    QString error;
    const bool pasted = p.editor->pastePoints(volume, text, &error);
    QCOMPARE(pasted, named.isEmpty());
    QCOMPARE(p.volume(), after);
    QCOMPARE(volume->points(), after);
    for (const QString &n : named)
        QVERIFY2(error.contains(n), qPrintable(error));
    QCOMPARE(p.stack()->count(), pasted ? 1 : 0);
    if (pasted) {
        QVERIFY(!volume->selectionModel()->isEmpty());
        p.stack()->undo();
        QCOMPARE(volume->points(), sample().maps[zvoMapVolume]);
    }
}

// Ctrl+C on the plot copies the selected points as text, Ctrl+V on another
// map pastes them; bad text shows a warning naming the line.
void TestPageEditor::pasteFromClipboardShowsBadLines()
{
    Page p;
    QInteractivePlot *volume = p.plot("PlotVolume");
    p.pixel(volume, 0, 0);
    volume->selectionModel()->select({ 1, 2 });
    QTest::keyClick(volume, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("3000\t50\n5000\t70\n"));

    QInteractivePlot *load = p.plot("irregularLoad");
    p.pixel(load, 0, 0);
    QTest::keyClick(load, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(p.map(zvoMapLoadFluctuation), (Map{ { 600, 5 }, { 3000, 50 }, { 5000, 70 }, { 7200, 10 } }));
    QCOMPARE(load->points(), p.map(zvoMapLoadFluctuation));

    QApplication::clipboard()->setText(QStringLiteral("1000\t1\n1500 \t x\n"));
    BoxCatcher boxes;
    QTest::keyClick(load, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY2(boxes.boxes.first().text.contains(QLatin1String("Line 2")), qPrintable(boxes.boxes.first().text));
    QCOMPARE(load->points(), (Map{ { 600, 5 }, { 3000, 50 }, { 5000, 70 }, { 7200, 10 } }));
    QCOMPARE(p.stack()->count(), 1);
}

// A whole profile copied from one page onto another: every map and switch,
// one step there.
void TestPageEditor::profileOntoAnotherPage()
{
    Page p;
    zvoProfile other;
    other.maps[zvoMapVolume] = { { 600, 90 }, { 7200, 90 } };
    other.maps[zvoMapRpmTranslation] = { { 600, 600 }, { 7200, 7200 } };
    QWidget *second = zvoProfilePage::buildProfileTab(p.tabs.get(), 1, QStringLiteral("Map &2"), other, allMaps(),
                                                      zvoProfilePage::Options());
    zvoPageEditor *secondEditor = zvoPageEditor::of(second);
    auto *secondDocument = new zvoProfileDocument(2, second);
    secondDocument->moduleSent(chainOf(other));
    secondEditor->setDocument(secondDocument);
    const zvoProfile before = secondEditor->profile();

    p.editor->copyProfile();
    QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(zvoPageEditor::profileMimeType()));
    QVERIFY(QApplication::clipboard()->text().contains(QLatin1String("3000\t50")));
    QVERIFY(secondEditor->pasteProfile(QApplication::clipboard()->mimeData()));
    QCOMPARE(secondDocument->profile(), sample());
    QCOMPARE(secondEditor->profile(), p.editor->profile());
    QCOMPARE(secondEditor->undoStack()->count(), 1);
    secondEditor->undoStack()->undo();
    QCOMPARE(secondEditor->profile(), before);

    QMimeData text;
    text.setText(QStringLiteral("600\t1\n"));
    QString error;
    QVERIFY(!secondEditor->pasteProfile(&text, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(secondEditor->profile(), before);
}

// The test speed: a line on the maps over engine speed with the curve's
// value there; the others show none; 0 removes it.
void TestPageEditor::testSpeedLine()
{
    Page p;
    QInteractivePlot *volume = p.plot("PlotVolume");
    zvoProfilePage::showTestSpeed(p.page, 4000);
    for (const char *name : { "RPMTranslation", "PlotVolume", "irregularRun", "irregularLoad" }) {
        QVERIFY2(p.plot(name)->hasMarkedX(), name);
        QCOMPARE(p.plot(name)->markedX(), 4000.0);
    }
    for (const char *name : { "PlotSpeedVolume", "PlotThrottleVolume", "EngineRoarMap" })
        QVERIFY2(!p.plot(name)->hasMarkedX(), name);
    QCOMPARE(volume->curveValueAt(4000), 60.0);
    QCOMPARE(volume->curveValueAt(100), 20.0);
    QCOMPARE(volume->curveValueAt(9000), 100.0);
    volume->movePoint(2, 5000, 90);   // the value follows the curve
    QCOMPARE(volume->curveValueAt(4000), 70.0);

    // Painted: the line's colour in the column of 4000 rpm.
    const QPoint at = p.pixel(volume, 4000, 50);
    const QImage image = volume->viewport()->grab().toImage();
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y) {
        const QColor c = image.pixelColor(at.x(), y);
        found = qAbs(c.red() - 0x5f) < 30 && qAbs(c.green() - 0xd3) < 30 && qAbs(c.blue() - 0x5f) < 30;
    }
    QVERIFY(found);

    zvoProfilePage::showTestSpeed(p.page, 0);
    QVERIFY(!volume->hasMarkedX());
    QCOMPARE(zvoProfilePage::testSpeedShown(p.page), 0);
}

ZVO_ISOLATED_TEST_MAIN(TestPageEditor, )
#include "tst_pageeditor.moc"

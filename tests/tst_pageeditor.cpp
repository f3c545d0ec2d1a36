// The editing state of a profile page: its history (drags, removals, typed
// points, check boxes and replacements as single steps that restore the
// exact points), the point tables beside the plots, the modified state and
// the comparison with another version of the profile.
#include "qinteractiveplot.h"
#include "zvopageeditor.h"
#include "zvopointtablemodel.h"
#include "zvoprofilefile.h"
#include "zvoprofilepage.h"
#include "tooltipwarnings.h"
#include "zvotestmain.h"

#include <QApplication>
#include <QCheckBox>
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

// A shown main tab widget holding the page of profile 1, built from sample().
struct Page {
    std::unique_ptr<QTabWidget> tabs{ new QTabWidget };
    QWidget *page = nullptr;
    zvoPageEditor *editor = nullptr;

    Page()
    {
        tabs->resize(1200, 800);
        build(sample());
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

    QInteractivePlot *plot(const char *name) const { return page->findChild<QInteractivePlot *>(QLatin1String(name)); }
    QUndoStack *stack() const { return editor->undoStack(); }

    // Shows the map tab of `plot` and returns the pixel of a value on it.
    QPoint pixel(QInteractivePlot *p, double x, double y) const
    {
        page->findChild<QTabWidget *>()->setCurrentWidget(p);
        QCoreApplication::processEvents();
        QtCharts::QChart *c = p->chart();
        return p->mapFromScene(c->mapToScene(c->mapToPosition(QPointF(x, y), c->series().value(2))));
    }
    void move(QInteractivePlot *p, const QPoint &pos, Qt::MouseButtons buttons)
    {
        QMouseEvent event(QEvent::MouseMove, pos, p->viewport()->mapToGlobal(pos), Qt::NoButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(p->viewport(), &event);
    }
    void drag(QInteractivePlot *p, const QPointF &from, const QPointF &to)
    {
        const QPoint start = pixel(p, from.x(), from.y());
        const QPoint end = pixel(p, to.x(), to.y());
        QTest::mousePress(p->viewport(), Qt::LeftButton, Qt::NoModifier, start);
        for (int step = 1; step <= 5; ++step)
            move(p, start + (end - start) * step / 5, Qt::LeftButton);
        QTest::mouseRelease(p->viewport(), Qt::LeftButton, Qt::NoModifier, end);
    }
};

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
    void undoRedoOfMouseEdits_data();
    void undoRedoOfMouseEdits();
    void checkBoxIsAStep();
    void replacementIsAStep();
    void tableEdits_data();
    void tableEdits();
    void tableKeys();
    void modifiedFollowsSavedState();
    void compareWithModule();
    void compareWithFile();
    void pagesWithoutEditorStillRefresh();

private:
    TooltipWarnings m_tooltips;
};

void TestPageEditor::initTestCase()
{
    qApp->installEventFilter(&m_tooltips);
}

// One drag (many mouse moves) and one right-click removal are one step each;
// undo gives back exactly the points before, redo exactly those after.
void TestPageEditor::undoRedoOfMouseEdits_data()
{
    QTest::addColumn<bool>("removal");
    QTest::addColumn<Map>("after");
    QTest::newRow("drag") << false << Map{ { 600, 20 }, { 3200, 60 }, { 5000, 70 }, { 7200, 100 } };
    QTest::newRow("removal") << true << Map{ { 600, 20 }, { 5000, 70 }, { 7200, 100 } };
}

void TestPageEditor::undoRedoOfMouseEdits()
{
    QFETCH(bool, removal);
    QFETCH(Map, after);

    Page p;
    QInteractivePlot *volume = p.plot("PlotVolume");
    const Map before = volume->points();
    if (removal) {
        QTest::mouseClick(volume->viewport(), Qt::RightButton, Qt::NoModifier, p.pixel(volume, 3000, 50));
    } else {
        p.drag(volume, QPointF(3000, 50), QPointF(3200, 60));
        // the pixel grid gives the nearest whole values; take them as they came
        after = volume->points();
        QCOMPARE(after.size(), before.size());
        QVERIFY(after != before);
    }
    QCOMPARE(volume->points(), after);
    QCOMPARE(p.stack()->count(), 1);
    QVERIFY(p.editor->isModified());

    p.stack()->undo();
    QCOMPARE(volume->points(), before);
    QVERIFY(!p.editor->isModified());
    QCOMPARE(p.stack()->count(), 1);   // replaying records nothing
    p.stack()->redo();
    QCOMPARE(volume->points(), after);
    p.stack()->undo();
    QCOMPARE(volume->points(), before);
}

void TestPageEditor::checkBoxIsAStep()
{
    Page p;
    auto *box = p.page->findChild<QCheckBox *>(QStringLiteral("cb_RoarActive"));
    QVERIFY(box && !box->isChecked());
    box->click();
    QCOMPARE(p.stack()->count(), 1);
    QVERIFY(p.editor->isModified());
    p.stack()->undo();
    QVERIFY(!box->isChecked());
    QVERIFY(!p.editor->isModified());
    p.stack()->redo();
    QVERIFY(box->isChecked());
    QCOMPARE(p.stack()->count(), 1);
}

// A read or an import that refreshes the page is one step; the same profile
// again records nothing. The refreshed page counts as saved.
void TestPageEditor::replacementIsAStep()
{
    Page p;
    QInteractivePlot *volume = p.plot("PlotVolume");
    volume->movePoint(1, 3000, 40);
    const Map edited = volume->points();
    zvoProfile other = sample();
    other.maps[zvoMapVolume] = { { 600, 90 }, { 7200, 90 } };
    other.optionBits = zvoOptionProfileActive | zvoOptionIrregularIdle;
    p.build(other);
    QCOMPARE(p.tabs->count(), 1);
    QCOMPARE(volume->points(), other.maps[zvoMapVolume]);
    QCOMPARE(p.stack()->count(), 2);
    QVERIFY(!p.editor->isModified());

    p.stack()->undo();
    QCOMPARE(volume->points(), edited);
    QVERIFY(!p.page->findChild<QCheckBox *>(QStringLiteral("cb_irregularRunActive"))->isChecked());
    QVERIFY(p.editor->isModified());
    p.stack()->redo();
    QCOMPARE(volume->points(), other.maps[zvoMapVolume]);
    QVERIFY(p.page->findChild<QCheckBox *>(QStringLiteral("cb_irregularRunActive"))->isChecked());

    p.build(other);
    QCOMPARE(p.stack()->count(), 2);
}

// A value typed into the table moves the point in the plot under the plot's
// rules and is one step of the history.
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
    QCOMPARE(shown->points(), after);
    // The table shows what the plot took.
    for (int r = 0; r < after.size(); ++r) {
        QCOMPARE(model->index(r, 0).data().toDouble(), (after.cbegin() + r).key());
        QCOMPARE(model->index(r, 1).data().toDouble(), (after.cbegin() + r).value());
    }
    QCOMPARE(p.stack()->count(), after == before ? 0 : 1);
    if (after != before) {
        p.stack()->undo();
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
    QCOMPARE(volume->points(), (Map{ { 600, 20 }, { 3000, 50 }, { 4000, 60 }, { 5000, 70 }, { 7200, 100 } }));
    QCOMPARE(table->currentIndex().row(), 2);
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(volume->points(), sample().maps[zvoMapVolume]);
    table->setCurrentIndex(table->model()->index(0, 0));
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(volume->points(), sample().maps[zvoMapVolume]);
    QCOMPARE(p.stack()->count(), 2);
    p.stack()->undo();
    QCOMPARE(volume->points().size(), 5);
}

// Modified means: differs from what was last saved, in the maps and boxes
// the page shows; undoing back to it is unmodified again.
void TestPageEditor::modifiedFollowsSavedState()
{
    Page p;
    QSignalSpy changed(p.editor, &zvoPageEditor::modifiedChanged);
    QVERIFY(!p.editor->isModified());
    QInteractivePlot *roar = p.plot("EngineRoarMap");
    roar->movePoint(1, 300, 2500);
    QVERIFY(p.editor->isModified());
    QCOMPARE(changed.count(), 1);
    p.editor->setSaved(p.editor->current());
    QVERIFY(!p.editor->isModified());
    p.stack()->undo();
    QVERIFY(p.editor->isModified());
    // An edit straight on the plot, outside the history, is seen too.
    p.editor->setSaved(p.editor->current());
    roar->setPoints(Map{ { 0, 0 }, { 10000, 0 } });
    QTRY_VERIFY(p.editor->isModified());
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

ZVO_ISOLATED_TEST_MAIN(TestPageEditor, )
#include "tst_pageeditor.moc"

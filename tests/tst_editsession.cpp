// Editing across the pages of the main window against the emulated module:
// the marker of unsaved pages and its end on store, the question before a
// disconnect, a read or closing the window loses edits, undo and redo of
// the page in front through the window's actions, and the comparison with
// what the module holds.
#include "qinteractiveplot.h"
#include "connectedwindow.h"
#include "soakround.h"
#include "tst_mainwindow_fixture.h"
#include "zvoeditsession.h"
#include "modulestate.h"
#include "zvopageeditor.h"
#include "zvoprofiledocument.h"
#include "zvoprofilefile.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUndoStack>

using Interactive::QInteractivePlot;
using Map = QMap<double, double>;

namespace {

QWidget *page(MainWindow &w, int profile)
{
    return w.findChild<QWidget *>(QStringLiteral("TabMAP_%1").arg(profile));
}

using soak::allPages;

QInteractivePlot *volumePlot(MainWindow &w, int profile)
{
    QWidget *p = page(w, profile);
    return p ? p->findChild<QInteractivePlot *>(QStringLiteral("PlotVolume")) : nullptr;
}

QString tabText(MainWindow &w, int profile)
{
    auto *tabs = soak::child<QTabWidget>(w, "tabWidget");
    return tabs->tabText(tabs->indexOf(page(w, profile)));
}

// The connected window with the edit session and its pages at hand.
// On a stepped clock: the stores, reconnects and waits take no wall time.
struct Connected : ConnectedWindow {
    explicit Connected(int latencyMs = 0) : ConnectedWindow(latencyMs, Time::Stepped) {}

    zvoEditSession *session() { return window->findChild<zvoEditSession *>(QStringLiteral("EditSession")); }
    QLabel *note() { return window->findChild<QLabel *>(QStringLiteral("UnsavedNote")); }

    // Moves the second volume point of a profile by 7 through the plot's
    // edit operations (a step of the page's history); returns the new map.
    Map edit(int profile)
    {
        QInteractivePlot *plot = volumePlot(*window, profile);
        const QPointF p = plot->pointAt(1);
        plot->movePoint(1, p.x(), p.y() >= 50 ? p.y() - 7 : p.y() + 7);
        return plot->points();
    }
    int boxes() const { return catcher.boxes.size(); }
    bool waitIdle() { return runUntil(15000, [&] { return !window->messageLayer()->isBusy(); }); }
};

// The window takes the module for one that holds up to 255 points a map:
// it sends what the module itself refuses (the window refuses a profile
// that breaks the limit it knows before anything is sent).
void believeMorePoints(zvoRemoteMessage *layer)
{
    ProfileCapabilities caps = layer->profiles()->capabilities();
    caps.bytes[7] = 0;
    caps.bytes[8] = 255;
    layer->profiles()->setCapabilities(caps);
}

} // namespace

class TestEditSession : public QObject
{
    Q_OBJECT

private slots:
    void markerAppearsAndClearsOnStore();
    void storesAnsweredInTurn();
    void storesInFlightAndTheBackup_data();
    void storesInFlightAndTheBackup();
    void documentAndViewsAgree_data();
    void documentAndViewsAgree();
    void questionBeforeDisconnect_data();
    void questionBeforeDisconnect();
    void pagesGoWhileAsked();
    void readAgainAsksFirst_data();
    void readAgainAsksFirst();
    void undoAndRedoOfThePageInFront();
    void keyboardShortcuts();
    void compareWithTheModule();
    void compareThenApply_data();
    void compareThenApply();
    void profileFactoryDefaultsReadAgain_data();
    void profileFactoryDefaultsReadAgain();
    void importedProfileIsUnsaved();
    void closingTheWindowAsks_data();
    void closingTheWindowAsks();
    void windowGoesWithEditedPages();
    void pulledOutDuringAStore_data();
    void pulledOutDuringAStore();
    void keptPageMeetsAnotherModule_data();
    void keptPageMeetsAnotherModule();
    void closingOverKeptPagesAsks();
    void questionsDefaultToTheSafeAnswer_data();
    void questionsDefaultToTheSafeAnswer();
};

void TestEditSession::markerAppearsAndClearsOnStore()
{
    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    QCOMPARE(tabText(c.w(), 2), QStringLiteral("Map &2"));
    QVERIFY(c.note()->isHidden());

    const Map edited = c.edit(2);
    QCOMPARE(tabText(c.w(), 2), QStringLiteral("Map &2 *"));
    QCOMPARE(tabText(c.w(), 1), QStringLiteral("Map &1"));
    QVERIFY(!c.note()->isHidden());
    QCOMPARE(c.note()->text(), QStringLiteral("Unsaved changes: Map 2"));

    const int before = c.boxes();
    page(c.w(), 2)->findChild<QPushButton *>(QStringLiteral("upload"))->click();
    QVERIFY2(c.runUntil(15000, [&] { return c.boxes() > before && !c.w().messageLayer()->isBusy(); }),
             "no confirmation of the store 15 s after pressing it");
    QCOMPARE(c.catcher.boxes.last().text, QStringLiteral("All settings were stored permanently."));
    QCOMPARE(tabText(c.w(), 2), QStringLiteral("Map &2"));
    QVERIFY(c.note()->isHidden());
    QCOMPARE(zvoPageEditor::of(page(c.w(), 2))->moduleProfile().maps[zvoMapVolume], edited);

    // Undone after the store, the page differs from the module again.
    zvoPageEditor::of(page(c.w(), 2))->undoStack()->undo();
    QCOMPARE(tabText(c.w(), 2), QStringLiteral("Map &2 *"));
}

// Two stores of a page sent before the module answered: after the first
// answer the page still differs from what is stored (the second edit),
// after the second it does not.
void TestEditSession::storesAnsweredInTurn()
{
    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    QStringList seen;
    connect(c.w().messageLayer(), &zvoRemoteMessage::profileWriteConfirmed, this,
            [&](int number, int) { seen << tabText(c.w(), number); });
    QPushButton *store = page(c.w(), 2)->findChild<QPushButton *>(QStringLiteral("upload"));
    c.edit(2);
    store->click();
    c.edit(2);
    store->click();
    QVERIFY2(c.runUntil(15000, [&] { return seen.size() == 2 && !c.w().messageLayer()->isBusy(); }),
             "not both stores confirmed 15 s after pressing");
    QCOMPARE(seen, (QStringList{ "Map &2 *", "Map &2" }));
}

// Two stores of one page in flight together, each confirmed or refused (a
// chain of 16 points more, more than the module takes; the window, told
// that the module takes more, sends it): the marker and the next
// backup follow the module's answers, in the order they come. A page whose
// last store was confirmed loads without asking.
void TestEditSession::storesInFlightAndTheBackup_data()
{
    QTest::addColumn<bool>("firstRefused");
    QTest::addColumn<bool>("secondRefused");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("backup");   // "first", "second": the edit profile 2's backup holds

    QTest::newRow("both confirmed") << false << false << "Map &2" << "second";
    QTest::newRow("confirmed, then refused") << false << true << "Map &2 *" << "first";
    QTest::newRow("refused, then confirmed") << true << false << "Map &2" << "second";
}

void TestEditSession::storesInFlightAndTheBackup()
{
    QFETCH(bool, firstRefused);
    QFETCH(bool, secondRefused);
    QFETCH(QString, tab);
    QFETCH(QString, backup);

    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    zvoRemoteMessage *layer = c.w().messageLayer();
    zvoPageEditor *editor = zvoPageEditor::of(page(c.w(), 2));
    QVERIFY(editor->document());
    // What goes out is the page's document; a refused store sends it with
    // more points than the module takes.
    believeMorePoints(layer);
    QList<bool> refuse{ firstRefused, secondRefused };
    layer->setProfileSource([&](int index, zvoProfile *p) {
        zvoPageEditor *e = zvoPageEditor::of(page(c.w(), index + 1));
        if (!e || !e->document())
            return false;
        *p = e->document()->profile();
        if (!refuse.isEmpty() && refuse.takeFirst())
            for (int x = 0; x < 16; ++x)
                p->maps[zvoMapVolume].insert(6001 + 10 * x, 50);
        return true;
    });
    QList<int> codes;
    connect(layer, &zvoRemoteMessage::profileWriteConfirmed, this, [&](int, int code) { codes << code; });
    QPushButton *store = page(c.w(), 2)->findChild<QPushButton *>(QStringLiteral("upload"));
    c.edit(2);
    const zvoProfile first = editor->document()->profile();
    store->click();
    c.edit(2);
    const zvoProfile second = editor->document()->profile();
    store->click();
    QVERIFY(first != second);
    QVERIFY2(c.runUntil(15000, [&] { return codes.size() == 2 && !layer->isBusy(); }),
             "not both stores answered 15 s after pressing");
    QCOMPARE(codes, (QList<int>{ firstRefused ? 4 : 5, secondRefused ? 4 : 5 }));
    QCOMPARE(tabText(c.w(), 2), tab);
    QCOMPARE(editor->document()->isModified(), tab.endsWith(QLatin1Char('*')));

    // The next backup holds what the module stored.
    const QByteArray chain = layer->moduleProfiles().value(2);
    QVERIFY(!chain.isEmpty());
    QCOMPARE(zvoParseProfileChain(chain), backup == QLatin1String("first") ? first : second);

    // Load asks only when the page differs from the module.
    c.catcher.setAnswer(QStringLiteral("&Discard"));
    const int before = c.boxes();
    page(c.w(), 2)->findChild<QPushButton *>(QStringLiteral("download"))->click();
    const bool asked = c.boxes() > before && c.catcher.boxes.at(before).title == QLatin1String("Unsaved changes");
    QCOMPARE(asked, tab.endsWith(QLatin1Char('*')));
    QVERIFY(c.waitIdle());
    QCOMPARE(tabText(c.w(), 2), QStringLiteral("Map &2"));
    QCOMPARE(volumePlot(c.w(), 2)->points(), (backup == QLatin1String("first") ? first : second).maps[zvoMapVolume]);
}

// After every kind of change the plot shows the page's document, the
// marker says whether the document differs from what the module holds, and
// the comparison with the module shows what the module holds.
void TestEditSession::documentAndViewsAgree_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("modified");
    QTest::newRow("drag") << "drag" << true;
    QTest::newRow("table edit") << "table" << true;
    QTest::newRow("undo past a store") << "undo" << true;
    QTest::newRow("import") << "import" << true;
    QTest::newRow("read") << "read" << false;
    QTest::newRow("refused store") << "refused" << true;
}

void TestEditSession::documentAndViewsAgree()
{
    QFETCH(QString, change);
    QFETCH(bool, modified);

    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    zvoRemoteMessage *layer = c.w().messageLayer();
    zvoPageEditor *editor = zvoPageEditor::of(page(c.w(), 4));
    zvoProfileDocument *doc = editor->document();
    QVERIFY(doc);
    QInteractivePlot *plot = volumePlot(c.w(), 4);
    const Map original = plot->points();
    QList<int> codes;
    connect(layer, &zvoRemoteMessage::profileWriteConfirmed, this, [&](int, int code) { codes << code; });
    const auto store = [&] {
        const int n = codes.size();
        page(c.w(), 4)->findChild<QPushButton *>(QStringLiteral("upload"))->click();
        return c.runUntil(15000, [&] { return codes.size() > n && !layer->isBusy(); });
    };

    if (change == QLatin1String("drag")) {
        c.edit(4);
    } else if (change == QLatin1String("table")) {
        QAbstractItemModel *table = editor->pointTable(plot)->model();
        const double y = plot->pointAt(1).y();
        QVERIFY(table->setData(table->index(1, 1), y >= 50 ? y - 5 : y + 5));
    } else if (change == QLatin1String("undo")) {
        c.edit(4);
        QVERIFY2(store(), "store not answered");
        QVERIFY(!doc->isModified());
        editor->undoStack()->undo();
        QCOMPARE(plot->points(), original);
    } else if (change == QLatin1String("import")) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.zvp"));
        const Map edited = c.edit(4);
        QVERIFY(layer->exportProfileFile(3, file));
        editor->undoStack()->undo();
        QVERIFY(!doc->isModified());
        QVERIFY(layer->importProfileFile(3, file));
        QCOMPARE(plot->points(), edited);
        QCOMPARE(doc->origin(), zvoProfileDocument::FromFile);
    } else if (change == QLatin1String("read")) {
        c.edit(4);
        c.catcher.setAnswer(QStringLiteral("&Discard"));
        page(c.w(), 4)->findChild<QPushButton *>(QStringLiteral("download"))->click();
        QVERIFY(c.runUntil(15000, [&] { return plot->points() == original && !layer->isBusy(); }));
    } else if (change == QLatin1String("refused")) {
        c.edit(4);
        believeMorePoints(layer);
        layer->setProfileSource([&](int, zvoProfile *p) {
            *p = editor->profile();
            for (int x = 0; x < 16; ++x)
                p->maps[zvoMapVolume].insert(6001 + 10 * x, 50);
            return true;
        });
        QVERIFY2(store(), "store not answered");
        QCOMPARE(codes.last(), 4);
        QCOMPARE(doc->holding(), zvoProfileDocument::HeldUnknown);
    }

    QCOMPARE(plot->points(), doc->profile().maps[zvoMapVolume]);
    QCOMPARE(doc->isModified(), modified);
    QCOMPARE(tabText(c.w(), 4), modified ? QStringLiteral("Map &4 *") : QStringLiteral("Map &4"));
    QCOMPARE(c.session()->modifiedPages({ 3 }).size(), modified ? 1 : 0);
    editor->compareWithModule(true);
    // The comparison shows the module's copy as last known.
    QCOMPARE(plot->referencePoints(), doc->holding() == zvoProfileDocument::HeldKnown
                                          ? doc->held().maps[zvoMapVolume]
                                          : editor->moduleProfile().maps[zvoMapVolume]);
    if (doc->holding() == zvoProfileDocument::HeldKnown)
        QCOMPARE(editor->difference().isEmpty(), !modified);
}

// Disconnecting with unsaved edits asks first: Cancel keeps the connection
// and the edits, Discard disconnects, Save to module stores and then
// disconnects (the next connection reads the stored edit).
void TestEditSession::questionBeforeDisconnect_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("stays");
    QTest::addColumn<bool>("stored");
    QTest::newRow("cancel") << "&Cancel" << true << false;
    QTest::newRow("discard") << "&Discard" << false << false;
    QTest::newRow("save to module") << "&Save to module" << false << true;
}

void TestEditSession::questionBeforeDisconnect()
{
    QFETCH(QString, answer);
    QFETCH(bool, stays);
    QFETCH(bool, stored);

    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    const Map original = volumePlot(c.w(), 3)->points();
    const Map edited = c.edit(3);

    // Nothing asks while nothing is unsaved elsewhere: the question names page 3.
    c.catcher.setAnswer(answer);
    const int before = c.boxes();
    QMetaObject::invokeMethod(&c.w(), "on_Connect_Button_clicked");
    QCOMPARE(c.boxes(), before + 1);
    const CaughtBox asked = c.catcher.boxes.last();
    QCOMPARE(asked.title, QStringLiteral("Unsaved changes"));
    QVERIFY2(asked.text.contains(QStringLiteral("Map 3")), qPrintable(asked.text));
    QStringList buttons = asked.buttons;   // in the platform's order
    buttons.sort();
    QCOMPARE(buttons, (QStringList{ "&Cancel", "&Discard", "&Save to module" }));

    if (stays) {
        QCoreApplication::processEvents();
        QVERIFY(soak::connected(c.w()));
        QCOMPARE(volumePlot(c.w(), 3)->points(), edited);
        QCOMPARE(tabText(c.w(), 3), QStringLiteral("Map &3 *"));
        return;
    }
    QVERIFY2(c.runUntil(15000, [&] { return !soak::connected(c.w()); }), "still connected 15 s later");
    QVERIFY(!page(c.w(), 3));

    c.catcher.setAnswer(QString());
    QMetaObject::invokeMethod(&c.w(), "on_Connect_Button_clicked");
    QVERIFY2(c.runUntil(15000, [&] { return soak::panelComplete(c.w()) && allPages(c.w()); }),
             "no six profile pages 15 s after reconnecting");
    QCOMPARE(volumePlot(c.w(), 3)->points(), stored ? edited : original);
}

// A read of the page from the module over unsaved edits asks first; the read
// that replaced the page can be undone.
// The question before a disconnect runs the event loop: when the module goes
// meanwhile, "Save to module" has nothing to store into; the edited pages
// stay, kept without their module, and nothing is sent.
void TestEditSession::pagesGoWhileAsked()
{
    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    c.edit(3);
    c.edit(5);
    QVERIFY(c.session());
    QPointer<zvoPageEditor> editor = zvoPageEditor::of(page(c.w(), 3));
    QVERIFY(editor);
    bool lostWhileAsked = false;
    c.session()->setQuestion([&](const QStringList &titles) {
        c.w().connection()->deviceLost();   // the module goes while the user reads
        QEventLoop loop;                     // as the box's own loop
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        lostWhileAsked = !soak::connected(c.w());
        return titles.isEmpty() ? zvoEditSession::Cancel : zvoEditSession::SaveToModule;
    });
    QSignalSpy sent(c.w().messageLayer(), &zvoRemoteMessage::profileSent);
    QMetaObject::invokeMethod(&c.w(), "on_Connect_Button_clicked");
    QVERIFY(lostWhileAsked);
    QCOMPARE(sent.count(), 0);
    QVERIFY(!soak::connected(c.w()));
    QVERIFY(editor);
    QVERIFY(page(c.w(), 3));
    QVERIFY2(tabText(c.w(), 3).contains(QLatin1Char('*')), qPrintable(tabText(c.w(), 3)));
}

void TestEditSession::readAgainAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("read");
    QTest::newRow("cancel") << "&Cancel" << false;
    QTest::newRow("discard") << "&Discard" << true;
}

void TestEditSession::readAgainAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, read);

    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    const Map original = volumePlot(c.w(), 4)->points();
    const Map edited = c.edit(4);
    c.catcher.setAnswer(answer);
    const int before = c.boxes();
    page(c.w(), 4)->findChild<QPushButton *>(QStringLiteral("download"))->click();
    QCOMPARE(c.boxes(), before + 1);
    QCOMPARE(c.catcher.boxes.last().title, QStringLiteral("Unsaved changes"));
    QVERIFY(c.waitIdle());
    QCoreApplication::processEvents();
    if (!read) {
        QCOMPARE(volumePlot(c.w(), 4)->points(), edited);
        return;
    }
    QVERIFY2(c.runUntil(15000, [&] { return volumePlot(c.w(), 4)->points() == original; }),
             "the page was not read again");
    QCOMPARE(tabText(c.w(), 4), QStringLiteral("Map &4"));
    QUndoStack *stack = zvoPageEditor::of(page(c.w(), 4))->undoStack();
    QCOMPARE(stack->count(), 2);
    stack->undo();
    QCOMPARE(volumePlot(c.w(), 4)->points(), edited);

    // Without edits the page is read without a question.
    stack->redo();
    const int quiet = c.boxes();
    page(c.w(), 4)->findChild<QPushButton *>(QStringLiteral("download"))->click();
    QVERIFY(c.waitIdle());
    QCOMPARE(c.boxes(), quiet);
}

// The window's Undo and Redo act on the page shown, one step at a time.
void TestEditSession::undoAndRedoOfThePageInFront()
{
    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    const Map original1 = volumePlot(c.w(), 1)->points();
    const Map original2 = volumePlot(c.w(), 2)->points();
    const Map edited1 = c.edit(1);
    const Map edited2 = c.edit(2);
    auto *tabs = soak::child<QTabWidget>(c.w(), "tabWidget");
    auto *undo = c.w().findChild<QAction *>(QStringLiteral("actionUndo"));
    auto *redo = c.w().findChild<QAction *>(QStringLiteral("actionRedo"));
    QVERIFY(undo && redo);

    tabs->setCurrentWidget(page(c.w(), 2));
    QVERIFY(undo->isEnabled());
    QCOMPARE(undo->text(), QStringLiteral("&Undo Edit Volume"));
    undo->trigger();
    QCOMPARE(volumePlot(c.w(), 2)->points(), original2);
    QCOMPARE(volumePlot(c.w(), 1)->points(), edited1);
    QVERIFY(!undo->isEnabled());
    QCOMPARE(tabText(c.w(), 2), QStringLiteral("Map &2"));
    QCOMPARE(c.note()->text(), QStringLiteral("Unsaved changes: Map 1"));
    redo->trigger();
    QCOMPARE(volumePlot(c.w(), 2)->points(), edited2);

    tabs->setCurrentWidget(page(c.w(), 1));
    undo->trigger();
    QCOMPARE(volumePlot(c.w(), 1)->points(), original1);
    QCOMPARE(volumePlot(c.w(), 2)->points(), edited2);

    // Without a profile page in front there is nothing to undo.
    tabs->setCurrentIndex(0);
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
}

// Ctrl+Z undoes on the page shown; Ctrl+Shift+Z and Ctrl+Y redo.
void TestEditSession::keyboardShortcuts()
{
    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    c.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.w()));
    QApplication::setActiveWindow(&c.w());
    QVERIFY(QTest::qWaitForWindowActive(&c.w()));
    soak::child<QTabWidget>(c.w(), "tabWidget")->setCurrentWidget(page(c.w(), 3));
    const Map original = volumePlot(c.w(), 3)->points();
    const Map edited = c.edit(3);

    QTest::keyClick(&c.w(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(volumePlot(c.w(), 3)->points(), original);
    QTest::keyClick(&c.w(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(volumePlot(c.w(), 3)->points(), edited);
    QTest::keyClick(&c.w(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(volumePlot(c.w(), 3)->points(), original);
    QTest::keyClick(&c.w(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(volumePlot(c.w(), 3)->points(), edited);
}

// One click shows the module's profile as a second curve and lists the map
// that differs after an edit.
void TestEditSession::compareWithTheModule()
{
    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    const Map original = volumePlot(c.w(), 5)->points();
    const Map edited = c.edit(5);
    QVERIFY(!volumePlot(c.w(), 5)->referenceShown());
    // The page and its volume map shown, as the user sees them.
    soak::child<QTabWidget>(c.w(), "tabWidget")->setCurrentWidget(page(c.w(), 5));
    page(c.w(), 5)->findChild<QTabWidget *>()->setCurrentWidget(volumePlot(c.w(), 5));
    c.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.w()));
    page(c.w(), 5)->findChild<QToolButton *>(QStringLiteral("CompareModule"))->click();
    QCOMPARE(volumePlot(c.w(), 5)->referencePoints(), original);
    QCOMPARE(volumePlot(c.w(), 5)->points(), edited);
    auto *list = volumePlot(c.w(), 5)->findChild<QListWidget *>(QStringLiteral("CompareList"));
    QVERIFY(list && !list->isHidden());
    QCOMPARE(list->item(0)->text(), QStringLiteral("Compared with the profile stored in the module:"));
    QCOMPARE(list->count(), 2);
    QVERIFY2(list->item(1)->text().startsWith(QStringLiteral("Volume: 1 changed, 0 added, 0 removed at x ")),
             qPrintable(list->item(1)->text()));
}

// Each difference of the comparison taken into the page, from the module
// or from a file: one step, which undo takes back exactly; a line that is
// no difference takes nothing.
void TestEditSession::compareThenApply_data()
{
    QTest::addColumn<QString>("with");   // "module" or "file"
    QTest::addColumn<int>("row");        // the list's line to apply
    QTest::addColumn<int>("applied");    // map type applied (0 the switches), -1 nothing
    QTest::newRow("volume map from the module") << "module" << 1 << int(zvoMapVolume);
    QTest::newRow("switches from the module") << "module" << 2 << 0;
    QTest::newRow("the heading line") << "module" << 0 << -1;
    QTest::newRow("volume map from a file") << "file" << 1 << int(zvoMapVolume);
    QTest::newRow("switches from a file") << "file" << 2 << 0;
}

void TestEditSession::compareThenApply()
{
    QFETCH(QString, with);
    QFETCH(int, row);
    QFETCH(int, applied);

    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    zvoPageEditor *editor = zvoPageEditor::of(page(c.w(), 5));
    const zvoProfile original = editor->document()->profile();
    zvoProfile other = original;
    QTemporaryDir dir;
    if (with == QLatin1String("file")) {
        other.maps[zvoMapVolume] = { { 0, 5 }, { 4000, 60 }, { 7200, 70 } };
        other.optionBits ^= zvoOptionPowerStart2;
        const QString path = dir.filePath(QStringLiteral("other.zvp"));
        QVERIFY(zvoWriteProfileFile(path, other).ok());
        QVERIFY(editor->compareWithFile(path));
    } else {
        editor->compareWithModule(true);
    }
    c.edit(5);
    page(c.w(), 5)->findChild<QCheckBox *>(QStringLiteral("cb_RoarActive"))->click();
    const zvoProfile edited = editor->document()->profile();
    QVERIFY(edited.optionBits != other.optionBits);
    QVERIFY(edited.maps[zvoMapVolume] != other.maps[zvoMapVolume]);

    c.w().show();
    soak::child<QTabWidget>(c.w(), "tabWidget")->setCurrentWidget(page(c.w(), 5));
    page(c.w(), 5)->findChild<QTabWidget *>()->setCurrentWidget(volumePlot(c.w(), 5));
    QVERIFY(QTest::qWaitForWindowExposed(&c.w()));
    auto *list = volumePlot(c.w(), 5)->findChild<QListWidget *>(QStringLiteral("CompareList"));
    auto *apply = volumePlot(c.w(), 5)->findChild<QToolButton *>(QStringLiteral("CompareApply"));
    QVERIFY(list && apply);
    QCOMPARE(list->count(), 3);   // heading, volume, switches
    list->setCurrentRow(row);
    QCOMPARE(apply->isEnabled(), applied >= 0);
    const int steps = editor->undoStack()->count();
    apply->click();
    if (applied < 0) {
        QCOMPARE(editor->undoStack()->count(), steps);
        QCOMPARE(editor->document()->profile(), edited);
        return;
    }
    QCOMPARE(editor->undoStack()->count(), steps + 1);
    zvoProfile expected = edited;
    if (applied)
        expected.maps[applied] = other.maps[applied];
    else
        expected.optionBits = other.optionBits;
    QCOMPARE(editor->document()->profile(), expected);
    QCOMPARE(volumePlot(c.w(), 5)->points(), expected.maps[zvoMapVolume]);
    QCOMPARE(page(c.w(), 5)->findChild<QCheckBox *>(QStringLiteral("cb_RoarActive"))->isChecked(),
             bool(expected.optionBits & zvoOptionPowerStart1));
    QCOMPARE(list->count(), 2);   // what is left to apply
    // Applying again finds nothing to take.
    QVERIFY(!editor->applyDifference(applied));
    editor->undoStack()->undo();
    QCOMPARE(editor->document()->profile(), edited);
    QCOMPARE(volumePlot(c.w(), 5)->points(), edited.maps[zvoMapVolume]);
}

// A profile's factory defaults: asked first; after the module has taken
// them the profile is read again, so page, comparison and marker show what
// the module holds now (not the curve stored before).
void TestEditSession::profileFactoryDefaultsReadAgain_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("yes") << "&Yes";
    QTest::newRow("no") << "&No";
}

void TestEditSession::profileFactoryDefaultsReadAgain()
{
    QFETCH(QString, answer);
    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    // The module holds an edited profile 3.
    const Map edited = c.edit(3);
    const int stored = c.boxes();
    page(c.w(), 3)->findChild<QPushButton *>(QStringLiteral("upload"))->click();
    QVERIFY2(c.runUntil(15000, [&] { return c.boxes() > stored && !c.w().messageLayer()->isBusy(); }), "store not confirmed");
    zvoPageEditor *editor = zvoPageEditor::of(page(c.w(), 3));
    editor->compareWithModule(true);
    QVERIFY(editor->difference().isEmpty());

    const Map defaults = zvoParseProfileChain(zvoSim::ModuleState::defaultProfile(3)).maps[zvoMapVolume];
    QVERIFY(defaults != edited);
    c.catcher.setAnswer(answer);
    const int asked = c.boxes();
    page(c.w(), 3)->findChild<QPushButton *>(QStringLiteral("factorydefaults"))->click();
    QVERIFY(c.boxes() > asked);
    const CaughtBox question = c.catcher.boxes.at(asked);
    QCOMPARE(question.title, QStringLiteral("Factory Defaults"));
    QVERIFY2(question.text.contains(QLatin1String("profile 3")), qPrintable(question.text));
    QCOMPARE(question.buttons, (QStringList{ "&Yes", "&No" }));

    if (answer == QLatin1String("&No")) {
        QCOMPARE(c.w().statusBar()->currentMessage(), QStringLiteral("Request cancelled"));
        QVERIFY(c.waitIdle());
        QCOMPARE(volumePlot(c.w(), 3)->points(), edited);
        return;
    }
    QVERIFY2(c.runUntil(15000, [&] { return volumePlot(c.w(), 3)->points() == defaults && !c.w().messageLayer()->isBusy(); }),
             "the page does not show the defaults 15 s after they were confirmed");
    QCOMPARE(c.catcher.boxes.last().text, QStringLiteral("All settings were stored permanently."));
    QCOMPARE(tabText(c.w(), 3), QStringLiteral("Map &3"));
    QCOMPARE(editor->moduleProfile().maps[zvoMapVolume], defaults);
    QVERIFY(editor->difference().isEmpty());
    QCOMPARE(volumePlot(c.w(), 3)->referencePoints(), defaults);
    // The stored curve is a step back in the page's history.
    editor->undoStack()->undo();
    QCOMPARE(volumePlot(c.w(), 3)->points(), edited);
    QCOMPARE(tabText(c.w(), 3), QStringLiteral("Map &3 *"));
    editor->undoStack()->redo();
}

// A profile from a file is not in the module: the page is marked until it is
// stored (so disconnecting asks), and the status bar names the profile the
// user sees. An export leaves the marker as it is.
void TestEditSession::importedProfileIsUnsaved()
{
    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("edited.zvp"));
    zvoRemoteMessage *layer = c.w().messageLayer();
    const Map edited = c.edit(2);
    QVERIFY(layer->exportProfileFile(1, file));
    QCOMPARE(c.w().statusBar()->currentMessage(), QStringLiteral("Profile 2 has been exported"));
    QCOMPARE(tabText(c.w(), 2), QStringLiteral("Map &2 *"));
    zvoPageEditor::of(page(c.w(), 2))->undoStack()->undo();
    QCOMPARE(tabText(c.w(), 2), QStringLiteral("Map &2"));

    QVERIFY(layer->importProfileFile(1, file));
    QCOMPARE(c.w().statusBar()->currentMessage(), QStringLiteral("Profile 2 has been imported"));
    QCOMPARE(volumePlot(c.w(), 2)->points(), edited);
    QCOMPARE(tabText(c.w(), 2), QStringLiteral("Map &2 *"));
    QCOMPARE(c.note()->text(), QStringLiteral("Unsaved changes: Map 2"));
    QCOMPARE(c.session()->modifiedPages().size(), 1);

    // Stored, it is what the module holds.
    const int before = c.boxes();
    page(c.w(), 2)->findChild<QPushButton *>(QStringLiteral("upload"))->click();
    QVERIFY2(c.runUntil(15000, [&] { return c.boxes() > before && !c.w().messageLayer()->isBusy(); }), "store not confirmed");
    QCOMPARE(tabText(c.w(), 2), QStringLiteral("Map &2"));
}

// Closing the window with unsaved edits asks: Cancel keeps it open and
// connected, Discard closes it, Save to module stores the pages and closes
// once they have gone out.
void TestEditSession::closingTheWindowAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closedAtOnce");
    QTest::addColumn<bool>("closedLater");
    QTest::newRow("cancel") << "&Cancel" << false << false;
    QTest::newRow("discard") << "&Discard" << true << true;
    QTest::newRow("save to module") << "&Save to module" << false << true;
}

void TestEditSession::closingTheWindowAsks()
{
    QFETCH(QString, answer);
    QFETCH(bool, closedAtOnce);
    QFETCH(bool, closedLater);

    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    c.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.w()));
    const Map edited = c.edit(6);
    c.catcher.setAnswer(answer);
    const int before = c.boxes();
    QCOMPARE(c.w().close(), closedAtOnce);
    QCOMPARE(c.boxes(), before + 1);
    QCOMPARE(c.catcher.boxes.last().title, QStringLiteral("Unsaved changes"));
    if (!closedLater) {
        QCoreApplication::processEvents();
        QVERIFY(c.w().isVisible());
        QVERIFY(soak::connected(c.w()));
        return;
    }
    QVERIFY2(c.runUntil(15000, [&] { return !c.w().isVisible(); }), "the window is still open 15 s later");
    if (answer != QLatin1String("&Save to module"))
        return;
    // What the module now holds is read by the next window.
    c.window.reset(new MainWindow);
    c.w().useDevice(c.module.toolEnd);
    QMetaObject::invokeMethod(&c.w(), "on_Connect_Button_clicked");
    QVERIFY2(c.runUntil(15000, [&] { return soak::panelComplete(c.w()) && allPages(c.w()); }),
             "no six profile pages 15 s after connecting again");
    QCOMPARE(volumePlot(c.w(), 6)->points(), edited);
}

// After "Discard" the program ends with the pages and their histories still
// there: the window goes with them, and nothing asks any more.
void TestEditSession::windowGoesWithEditedPages()
{
    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    c.edit(1);
    c.edit(2);
    soak::child<QTabWidget>(c.w(), "tabWidget")->setCurrentWidget(page(c.w(), 2));
    QPointer<QUndoStack> stack = zvoPageEditor::of(page(c.w(), 2))->undoStack();
    const int before = c.boxes();
    c.window.reset();
    QVERIFY(stack.isNull());
    QCOMPARE(c.boxes(), before);
}

// The module is pulled out while a store of an edited page is on its way:
// the page stays (its edit, the marker, "not connected", no Test/Save/Load),
// the store counts as not confirmed. Plugged back and connected, the
// profiles are read again, the edit is still on the page and the tool
// offers to store it.
void TestEditSession::pulledOutDuringAStore_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("stored when offered") << true;
    QTest::newRow("not now") << false;
}

void TestEditSession::pulledOutDuringAStore()
{
    QFETCH(bool, store);

    Connected c(300);
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    zvoRemoteMessage *layer = c.w().messageLayer();
    const Map original = volumePlot(c.w(), 2)->points();
    const Map edited = c.edit(2);
    QList<int> codes;
    connect(layer, &zvoRemoteMessage::profileWriteConfirmed, this, [&](int, int code) { codes << code; });
    page(c.w(), 2)->findChild<QPushButton *>(QStringLiteral("upload"))->click();
    // Sent and acknowledged; the module has not answered yet.
    QVERIFY(c.runUntil(15000, [&] { return serial_queue_count(layer->transmitPair(), 0) == 0; }));
    QVERIFY(codes.isEmpty());
    c.module.toolEnd->unplug();
    QVERIFY2(c.runUntil(15000, [&] { return !soak::connected(c.w()); }), "still connected 15 s after the pull");

    QVERIFY(!page(c.w(), 1));   // nothing unsaved there
    QWidget *kept = page(c.w(), 2);
    QVERIFY(kept);
    QCOMPARE(volumePlot(c.w(), 2)->points(), edited);
    QCOMPARE(tabText(c.w(), 2), QStringLiteral("Map &2 * (not connected)"));
    for (const char *name : { "test", "upload", "download", "factorydefaults" })
        QVERIFY2(!kept->findChild<QPushButton *>(QLatin1String(name))->isEnabled(), name);
    QVERIFY(kept->findChild<QPushButton *>(QStringLiteral("fileexport"))->isEnabled());
    QCOMPARE(c.note()->text(), QStringLiteral("Unsaved changes: Map 2"));
    zvoProfileDocument *doc = zvoPageEditor::of(kept)->document();
    QCOMPARE(doc->holding(), zvoProfileDocument::HeldUnknown);

    // Back: read again, the edit stays and is offered.
    QVERIFY2(c.module.replug(), qPrintable(c.module.error));
    c.w().useDevice(c.module.toolEnd);
    QStringList offered;
    c.session()->setStoreQuestion([&](const QStringList &titles) {
        offered = titles;
        return store;
    });
    QMetaObject::invokeMethod(&c.w(), "on_Connect_Button_clicked");
    QVERIFY2(c.runUntil(15000, [&] { return allPages(c.w()) && !offered.isEmpty(); }),
             "no offer to store 15 s after connecting again");
    QCOMPARE(offered, QStringList{ "Map 2" });
    QCOMPARE(page(c.w(), 2), kept);
    QCOMPARE(zvoPageEditor::of(kept)->document(), doc);
    QCOMPARE(doc->holding(), zvoProfileDocument::HeldKnown);
    QCOMPARE(doc->held().maps[zvoMapVolume], original);   // the module dropped the store it had not handled
    QCOMPARE(volumePlot(c.w(), 2)->points(), edited);
    QVERIFY(kept->findChild<QPushButton *>(QStringLiteral("upload"))->isEnabled());
    if (!store) {
        QCOMPARE(tabText(c.w(), 2), QStringLiteral("Map &2 *"));
        // It can be stored by hand.
        kept->findChild<QPushButton *>(QStringLiteral("upload"))->click();
    }
    QVERIFY2(c.runUntil(15000, [&] { return !doc->isModified() && !layer->isBusy(); }),
             "the edit not stored 15 s later");
    QCOMPARE(tabText(c.w(), 2), QStringLiteral("Map &2"));
    QCOMPARE(doc->held().maps[zvoMapVolume], edited);
    QCOMPARE(codes.last(), 5);
}

// A kept page and another module (another article, or the same article
// with another serial number, or one that tells no serial at all): the page
// stays beside the new module's pages, bound to neither, and is not offered
// to it; sending it there is the user's choice in a dialog that names the
// module and defaults to Cancel; closing it asks, and Discard takes it away.
void TestEditSession::keptPageMeetsAnotherModule_data()
{
    QTest::addColumn<QString>("article");
    QTest::addColumn<QString>("serial");
    QTest::newRow("other article") << "64359" << "TEST-B";
    QTest::newRow("same article, other serial") << "64358" << "TEST-B";
    QTest::newRow("same article, no identity") << "64358" << "";
}

void TestEditSession::keptPageMeetsAnotherModule()
{
    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    const Map edited = c.edit(4);
    c.module.toolEnd->unplug();
    QVERIFY2(c.runUntil(15000, [&] { return !soak::connected(c.w()); }), "still connected 15 s after the pull");
    QVERIFY(page(c.w(), 4));

    QFETCH(QString, article);
    QFETCH(QString, serial);
    zvoSim::InProcessModule other;
    other.config.article = article;
    other.config.serialNumber = serial;
    if (serial.isEmpty())
        other.config.location = QString();   // a module that tells neither
    QVERIFY2(other.start(), qPrintable(other.error));
    c.w().useDevice(other.toolEnd, other.portEntry(QStringLiteral("line")).identity());
    bool offered = false;
    c.session()->setStoreQuestion([&](const QStringList &) { return offered = true; });
    QMetaObject::invokeMethod(&c.w(), "on_Connect_Button_clicked");
    QVERIFY2(c.runUntil(15000, [&] { return soak::panelComplete(c.w()) && allPages(c.w()) && !c.w().messageLayer()->isBusy(); }),
             "no six pages of the other module 15 s after connecting");
    const QList<QWidget *> without = c.session()->pagesWithoutModule();
    QCOMPARE(without.size(), 1);
    QWidget *kept = without.first();
    QVERIFY(kept != page(c.w(), 4));
    auto *tabs = soak::child<QTabWidget>(c.w(), "tabWidget");
    QCOMPARE(tabs->tabText(tabs->indexOf(kept)), QStringLiteral("Map &4 (64358, serial TEST-A) * (not connected)"));
    QCOMPARE(kept->findChild<QInteractivePlot *>(QStringLiteral("PlotVolume"))->points(), edited);
    QVERIFY(volumePlot(c.w(), 4)->points() != edited);
    QCOMPARE(tabText(c.w(), 4), QStringLiteral("Map &4"));
    QVERIFY(!offered);
    // The kept page's buttons no longer stand for the new module's profile 4.
    QVERIFY(!kept->findChild<QPushButton *>(QStringLiteral("upload"))->isEnabled());

    // Sending it to the module now connected names that module; Enter sends nothing.
    auto *send = kept->findChild<QPushButton *>(QStringLiteral("sendtomodule"));
    QVERIFY(send);
    QVERIFY(send->isEnabled());
    QString named;
    bool cancelIsDefault = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("SendModule")))
            named = label->text();
        auto *box = dialog->findChild<QDialogButtonBox *>();
        cancelIsDefault = box && box->button(QDialogButtonBox::Cancel)->isDefault();
        QTest::keyClick(dialog, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    send->click();
    QCOMPARE(named, serial.isEmpty() ? article + QStringLiteral(", unknown") : QStringLiteral("%1, serial %2").arg(article, serial));
    QVERIFY(cancelIsDefault);
    QVERIFY(!c.w().messageLayer()->isBusy());
    QVERIFY(volumePlot(c.w(), 4)->points() != edited);

    c.catcher.setAnswer(QStringLiteral("&Cancel"));
    int before = c.boxes();
    QVERIFY(!c.session()->closePage(kept));
    QCOMPARE(c.boxes(), before + 1);
    QCOMPARE(c.catcher.boxes.last().buttons.size(), 2);   // nothing to store it in
    c.catcher.setAnswer(QStringLiteral("&Discard"));
    QPointer<QWidget> guard(kept);
    QVERIFY(c.session()->closePage(kept));
    QVERIFY(guard.isNull());
    QVERIFY(c.session()->pagesWithoutModule().isEmpty());
}

// Closing the window over pages kept without their module asks, with
// nothing to store them in: Cancel keeps the window, Discard closes it.
void TestEditSession::closingOverKeptPagesAsks()
{
    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    c.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.w()));
    c.edit(3);
    c.module.toolEnd->unplug();
    QVERIFY2(c.runUntil(15000, [&] { return !soak::connected(c.w()); }), "still connected 15 s after the pull");
    c.catcher.setAnswer(QStringLiteral("&Cancel"));
    const int before = c.boxes();
    QVERIFY(!c.w().close());
    QCOMPARE(c.boxes(), before + 1);
    QCOMPARE(c.catcher.boxes.last().text, QStringLiteral("Map 3: the changes are not stored anywhere."));
    QStringList buttons = c.catcher.boxes.last().buttons;
    buttons.sort();
    QCOMPARE(buttons, (QStringList{ "&Cancel", "&Discard" }));
    QVERIFY(c.w().isVisible());
    c.catcher.setAnswer(QStringLiteral("&Discard"));
    QVERIFY(c.w().close());
}

// Every question that may write to the module or lose edits has the answer
// that does neither as its default (Enter) and Escape button; answered with
// it, the edits stay and the module keeps what it holds.
void TestEditSession::questionsDefaultToTheSafeAnswer_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("buttons");   // sorted
    QTest::addColumn<QString>("safe");
    const QStringList module{ "&Cancel", "&Discard", "&Save to module" };
    const QStringList yesNo{ "&No", "&Yes" };
    QTest::newRow("disconnect over edits") << "disconnect" << module << "&Cancel";
    QTest::newRow("load over edits") << "load" << module << "&Cancel";
    QTest::newRow("closing the window over edits") << "close window" << module << "&Cancel";
    QTest::newRow("closing an edited file page")
        << "close file page" << QStringList{ "&Cancel", "&Discard", "&Save" } << "&Cancel";
    QTest::newRow("closing an edited page kept without its module")
        << "close kept page" << QStringList{ "&Cancel", "&Discard" } << "&Cancel";
    QTest::newRow("the module back under edits") << "module back" << QStringList{ "&Not now", "&Store" }
                                                 << "&Not now";
    QTest::newRow("factory defaults") << "factory defaults" << yesNo << "&No";
    QTest::newRow("update mode") << "update mode" << yesNo << "&No";
}

void TestEditSession::questionsDefaultToTheSafeAnswer()
{
    QFETCH(QString, action);
    QFETCH(QStringList, buttons);
    QFETCH(QString, safe);

    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    c.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.w()));
    auto *tabs = soak::child<QTabWidget>(c.w(), "tabWidget");
    c.catcher.setAnswer(safe);
    QWidget *edited = page(c.w(), 2);
    c.edit(2);
    QTemporaryDir dir;
    if (action == QLatin1String("close kept page") || action == QLatin1String("module back")) {
        c.module.toolEnd->unplug();
        QVERIFY2(c.runUntil(15000, [&] { return !soak::connected(c.w()); }), "still connected 15 s after the pull");
        QCOMPARE(page(c.w(), 2), edited);
    }
    if (action == QLatin1String("close file page")) {
        const QString path = dir.filePath(QStringLiteral("safe.zvp"));
        QVERIFY(zvoWriteProfileFile(path, zvoPageEditor::of(page(c.w(), 1))->profile()).ok());
        edited = c.session()->openProfileFile(path);
        QVERIFY(edited);
        QInteractivePlot *plot = edited->findChild<QInteractivePlot *>(QStringLiteral("PlotVolume"));
        plot->movePoint(1, plot->pointAt(1).x(), plot->pointAt(1).y() >= 50 ? 10 : 90);
    }

    const int before = c.boxes();
    if (action == QLatin1String("disconnect")) {
        QMetaObject::invokeMethod(&c.w(), "on_Connect_Button_clicked");
    } else if (action == QLatin1String("load")) {
        edited->findChild<QPushButton *>(QStringLiteral("download"))->click();
    } else if (action == QLatin1String("close window")) {
        QVERIFY(!c.w().close());
    } else if (action == QLatin1String("close file page") || action == QLatin1String("close kept page")) {
        auto *close = qobject_cast<QAbstractButton *>(
            tabs->tabBar()->tabButton(tabs->indexOf(edited), QTabBar::RightSide));
        QVERIFY(close);
        close->click();
    } else if (action == QLatin1String("module back")) {
        QVERIFY2(c.module.replug(), qPrintable(c.module.error));
        c.w().useDevice(c.module.toolEnd);
        QMetaObject::invokeMethod(&c.w(), "on_Connect_Button_clicked");
    } else if (action == QLatin1String("factory defaults")) {
        QMetaObject::invokeMethod(&c.w(), "on_FactoryDefault_Button_pressed");
    } else if (action == QLatin1String("update mode")) {
        QMetaObject::invokeMethod(&c.w(), "on_Update_Button_clicked");
    }
    QVERIFY2(c.runUntil(15000, [&] { return c.boxes() > before; }), "no question 15 s later");
    const CaughtBox asked = c.catcher.boxes.at(before);
    QStringList shown = asked.buttons;
    shown.sort();
    QCOMPARE(shown, buttons);
    QCOMPARE(asked.defaultButton, safe);
    QCOMPARE(asked.escapeButton, safe);

    // answered with it: nothing stored, nothing lost
    QVERIFY(c.waitIdle());
    QCoreApplication::processEvents();
    QCOMPARE(tabs->indexOf(edited) >= 0, true);
    QVERIFY2(tabs->tabText(tabs->indexOf(edited)).contains(QLatin1Char('*')), qPrintable(tabs->tabText(tabs->indexOf(edited))));
    if (action != QLatin1String("close kept page"))
        QVERIFY(soak::connected(c.w()));
}

ZVO_ISOLATED_TEST_MAIN(TestEditSession, )
#include "tst_editsession.moc"

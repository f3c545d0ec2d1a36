// The window's controls in both languages, connected to the emulated module:
// the controls that can be reached at the same time (a page with the menu
// bar and the page tabs, each menu, each dialog) never share a mnemonic, and
// at the minimum window size every text shows whole.
#include "backupsdialog.h"
#include "qtcatalogues.h"
#include "soakround.h"
#include "tst_mainwindow_fixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mnemonicsDistinct_data();
    void mnemonicsDistinct();
    void textsWholeAtMinimumSize_data();
    void textsWholeAtMinimumSize();
    void sliderKeepsItsLength();
    void qtTextsFollowTheLanguage_data();
    void qtTextsFollowTheLanguage();

private:
    // Connects a window in `language` and waits for the six profile pages
    // and the diagnostics page.
    bool connectIn(const QString &language);

    std::unique_ptr<zvoSim::InProcessModule> m_module;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<BoxCatcher> m_boxes;
};

namespace {

// A control's text and where it is, for the messages.
struct Labelled {
    QString text;
    QString where;
};

QString nameOf(const QObject *o)
{
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// The texts of the visible controls below `root` that carry a mnemonic:
// buttons and check boxes, labels with a buddy, group boxes and the tabs of
// inner tab widgets.
QList<Labelled> controlTexts(const QWidget *root)
{
    QList<Labelled> list;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            list << Labelled{ b->text(), nameOf(b) };
        else if (const auto *l = qobject_cast<const QLabel *>(w)) {
            if (l->buddy())
                list << Labelled{ l->text(), nameOf(l) };
        } else if (const auto *g = qobject_cast<const QGroupBox *>(w))
            list << Labelled{ g->title(), nameOf(g) };
        else if (const auto *t = qobject_cast<const QTabBar *>(w)) {
            for (int i = 0; i < t->count(); ++i)
                list << Labelled{ t->tabText(i), nameOf(t->parent() ? t->parent() : t) };
        }
    }
    return list;
}

QList<Labelled> menuBarTexts(const QMenuBar *bar)
{
    QList<Labelled> list;
    for (const QAction *a : bar->actions())
        if (a->isVisible())
            list << Labelled{ a->text(), QStringLiteral("menu bar") };
    return list;
}

// "Alt+O: Inf&o (menu bar), &Online-Update (OnlineUpdate_Button)" for every
// key used by more than one text; empty when all differ.
QStringList duplicates(const QList<Labelled> &texts)
{
    QMap<QString, QStringList> byKey;
    for (const Labelled &t : texts) {
        const QKeySequence key = QKeySequence::mnemonic(t.text);
        if (!key.isEmpty())
            byKey[key.toString()] << QStringLiteral("%1 (%2)").arg(t.text, t.where);
    }
    QStringList found;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it.value().size() > 1)
            found << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    return found;
}

// Controls whose text the layout has cut: narrower (or, wrapped, lower) than
// the text needs.
QStringList cutTexts(const QWidget *root)
{
    QStringList cut;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        const auto *button = qobject_cast<const QAbstractButton *>(w);
        const auto *label = qobject_cast<const QLabel *>(w);
        if ((button && !button->text().isEmpty()) || (label && !label->text().isEmpty() && !label->wordWrap())) {
            if (w->width() < w->sizeHint().width())
                cut << QStringLiteral("%1 \"%2\": %3 of %4 pixels wide")
                           .arg(nameOf(w), button ? button->text() : label->text())
                           .arg(w->width())
                           .arg(w->sizeHint().width());
        } else if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
            // any entry can become the shown one
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const int room = combo->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                                 .width();
            for (int i = 0; i < combo->count(); ++i) {
                const int needed = combo->fontMetrics().horizontalAdvance(combo->itemText(i));
                if (room < needed)
                    cut << QStringLiteral("%1 \"%2\": %3 of %4 pixels wide")
                               .arg(nameOf(w), combo->itemText(i))
                               .arg(room)
                               .arg(needed);
            }
        } else if (label && !label->text().isEmpty() && label->wordWrap()) {
            if (w->height() < w->heightForWidth(w->width()))
                cut << QStringLiteral("%1 \"%2\": %3 of %4 pixels high")
                           .arg(nameOf(w), label->text())
                           .arg(w->height())
                           .arg(w->heightForWidth(w->width()));
        }
    }
    return cut;
}

// Visible buttons and fields that cover each other (each pair once), in the
// coordinates of `root`: a layout given less room than it needs stacks them.
QStringList overlapping(const QWidget *root)
{
    QList<const QWidget *> controls;
    for (const QWidget *w : root->findChildren<QWidget *>())
        if (w->isVisible() && (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
            && !w->objectName().startsWith(QLatin1String("Scroll")))   // a tab bar's arrows touch by design
            controls << w;
    QStringList found;
    for (int i = 0; i < controls.size(); ++i) {
        const QRect a(controls[i]->mapTo(root, QPoint()), controls[i]->size());
        for (int j = i + 1; j < controls.size(); ++j) {
            if (controls[i]->isAncestorOf(controls[j]) || controls[j]->isAncestorOf(controls[i]))
                continue;
            const QRect b(controls[j]->mapTo(root, QPoint()), controls[j]->size());
            if (a.intersects(b))
                found << QStringLiteral("%1 and %2 overlap").arg(nameOf(controls[i]), nameOf(controls[j]));
        }
    }
    return found;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

} // namespace

void TestControls::init()
{
    m_boxes.reset(new BoxCatcher);
}

void TestControls::cleanup()
{
    m_window.reset();
    m_module.reset();
    m_boxes.reset();
}

bool TestControls::connectIn(const QString &language)
{
    resetStore(language);
    m_module.reset(new zvoSim::InProcessModule);
    if (!m_module->start()) {
        qWarning("%s", qPrintable(m_module->error));
        return false;
    }
    m_window.reset(new MainWindow);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    m_window->useDevice(m_module->toolEnd);
    m_window->resize(800, 600);
    m_window->show();
    QMetaObject::invokeMethod(m_window.get(), "on_Connect_Button_clicked");
    return soak::runUntil(15000, [this] {
        return soak::panelComplete(*m_window) && soak::allPages(*m_window)
               && m_window->findChild<QWidget *>(QStringLiteral("TabDEBUG"));
    });
}

void TestControls::mnemonicsDistinct_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("German") << "de";
    QTest::newRow("English") << "en";
}

// Every page in turn with the menu bar and the page tabs (each inner map
// tab of a profile page, with its side panel), every menu, and the Backups
// dialog.
void TestControls::mnemonicsDistinct()
{
    QFETCH(QString, language);
    QVERIFY2(connectIn(language), "no complete window 15 s after connecting");
    MainWindow &w = *m_window;
    auto *tabs = soak::child<QTabWidget>(w, "tabWidget");
    const QMenuBar *bar = w.menuBar();

    QStringList found;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QWidget *page = tabs->widget(i);
        const QList<QTabWidget *> inner = page->findChildren<QTabWidget *>();
        const int views = inner.isEmpty() ? 1 : inner.first()->count();
        for (int v = 0; v < views; ++v) {
            if (!inner.isEmpty())
                inner.first()->setCurrentIndex(v);
            settle();
            QList<Labelled> texts = menuBarTexts(bar);
            for (int t = 0; t < tabs->count(); ++t)
                texts << Labelled{ tabs->tabText(t), QStringLiteral("page tabs") };
            texts << controlTexts(page);
            for (const QString &d : duplicates(texts))
                found << QStringLiteral("page %1: %2").arg(page->objectName(), d);
        }
    }
    for (const QAction *a : bar->actions()) {
        if (!a->menu())
            continue;
        QList<Labelled> texts;
        for (const QAction *item : a->menu()->actions())
            if (item->isVisible() && !item->isSeparator())
                texts << Labelled{ item->text(), a->text() };
        for (const QString &d : duplicates(texts))
            found << QStringLiteral("menu %1: %2").arg(a->text(), d);
    }

    BackupsDialog dialog(w.messageLayer(), [](int) { return true; }, &w);
    dialog.show();
    settle();
    for (const QString &d : duplicates(controlTexts(&dialog)))
        found << QStringLiteral("Backups dialog: %1").arg(d);
    dialog.hide();

    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestControls::textsWholeAtMinimumSize_data()
{
    mnemonicsDistinct_data();
}

// At 800 x 600 the texts of the panel, a profile page and the diagnostics
// page are whole; the panel scrolls as a whole instead of squeezing, so the
// drive-select table keeps all its rows.
void TestControls::textsWholeAtMinimumSize()
{
    QFETCH(QString, language);
    QVERIFY2(connectIn(language), "no complete window 15 s after connecting");
    MainWindow &w = *m_window;
    QCOMPARE(w.minimumSize(), QSize(800, 600));
    QCOMPARE(w.size(), QSize(800, 600));
    auto *tabs = soak::child<QTabWidget>(w, "tabWidget");

    // a port name as Linux gives it and the longest car of the list
    auto *ports = soak::child<QComboBox>(w, "comboBox_Serialports");
    ports->addItem(QStringLiteral("Tonwerk Pro [/dev/ttyACM10]"), QStringLiteral("/dev/ttyACM10"));
    auto *cars = soak::child<QComboBox>(w, "comboBox_manual_supportedCars");
    cars->addItem(QStringLiteral("Mercedes-Benz GLE 350 d W166"), 0xFFF0);

    QStringList found;
    for (const char *name : { "tab", "TabMAP_1", "TabDEBUG" }) {
        QWidget *page = w.findChild<QWidget *>(QLatin1String(name));
        QVERIFY(page);
        tabs->setCurrentWidget(page);
        settle();
        for (const QString &c : cutTexts(page) + overlapping(page))
            found << QStringLiteral("%1: %2").arg(QLatin1String(name), c);
    }
    tabs->setCurrentIndex(0);
    settle();
    auto *table = soak::child<QTableWidget>(w, "profile_select");
    QVERIFY(table->rowCount() > 2);
    // it scrolls up and down only: nothing stands beyond its right edge
    auto *panel = soak::child<QScrollArea>(w, "scrollArea_ControlPanel");
    if (panel->horizontalScrollBar()->isVisible())
        found << QStringLiteral("the control panel is %1 pixels wider than the window shows")
                     .arg(panel->horizontalScrollBar()->maximum());
    if (table->viewport()->height() < table->verticalHeader()->length())
        found << QStringLiteral("drive-select table: %1 of %2 pixels of rows shown")
                     .arg(table->viewport()->height())
                     .arg(table->verticalHeader()->length());
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// The test slider's length stays when its value label fills.
void TestControls::sliderKeepsItsLength()
{
    QVERIFY2(connectIn(QStringLiteral("de")), "no complete window 15 s after connecting");
    MainWindow &w = *m_window;
    QWidget *page = w.findChild<QWidget *>(QStringLiteral("TabMAP_1"));
    auto *slider = page->findChild<QSlider *>(QStringLiteral("Slider_TestRPM"));
    auto *value = page->findChild<QLabel *>(QStringLiteral("SliderValue"));
    QVERIFY(slider && value);
    soak::child<QTabWidget>(w, "tabWidget")->setCurrentWidget(page);
    settle();
    const int before = slider->width();
    slider->setValue(7200);
    settle();
    QCOMPARE(value->text(), QStringLiteral("7200 u/min"));
    QCOMPARE(slider->width(), before);
    auto *title = page->findChild<QLabel *>(QStringLiteral("SliderTitle"));
    QVERIFY(title && title->isVisible());
    QCOMPARE(title->buddy(), slider);
    slider->setValue(0);
    settle();
}

// Qt's own dialogs and buttons speak the interface's language: Qt's
// catalogues come and go with it.
void TestControls::qtTextsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lookIn");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("German") << "de" << "Suchen in:" << "Abbrechen";
    QTest::newRow("English") << "en" << "Look in:" << "Cancel";
}

void TestControls::qtTextsFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, lookIn);
    QFETCH(QString, cancel);
    QVERIFY(zvoQtCatalogues::folders().contains(QLibraryInfo::location(QLibraryInfo::TranslationsPath)));
    auto w = windowIn(language);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    QCOMPARE(zvoQtCatalogues::install(language).isEmpty(), language == QLatin1String("en"));
    w.reset();
}

ZVO_ISOLATED_TEST_MAIN(TestControls, )
#include "tst_controls.moc"

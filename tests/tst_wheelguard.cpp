// The mouse wheel over combo boxes, spin boxes and sliders: one without
// focus keeps its value and the scroll area around it scrolls instead; one
// with focus takes the wheel. In a plain scroll area, in the main window's
// control panel at its smallest size and on a profile page.
#include "connectedwindow.h"
#include "soakround.h"
#include "tst_mainwindow_fixture.h"
#include "wheelguard.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace {

// One notch of the wheel turned towards the user over the middle of
// `control`, as the system delivers it: to the widget under the pointer
// first, passed on to its parents while none takes it.
void turnWheelDown(QWidget *control)
{
    QWidget *window = control->window();
    const QPoint inWindow = control->mapTo(window, control->rect().center());
    QWidget *under = window->childAt(inWindow);
    QVERIFY2(under == control || control->isAncestorOf(under), "the control is not under the pointer");
    const QPoint local = under->mapFrom(window, inWindow);
    QWheelEvent wheel(QPointF(local), QPointF(under->mapToGlobal(local)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(under, &wheel);
}

// What a control shows, whichever kind it is.
QVariant valueOf(QWidget *control)
{
    if (auto *box = qobject_cast<QComboBox *>(control))
        return box->currentIndex();
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        return spin->value();
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(control))
        return spin->value();
    if (auto *slider = qobject_cast<QSlider *>(control))
        return slider->value();
    return QVariant();
}

// A control of `kind` in the middle of its range.
QWidget *makeControl(const QString &kind)
{
    if (kind.endsWith(QLatin1String("combo box"))) {
        auto *box = new QComboBox;
        box->addItems({ "a", "b", "c", "d", "e" });
        box->setCurrentIndex(2);
        box->setEditable(kind.startsWith(QLatin1String("editable")));
        return box;
    }
    if (kind == QLatin1String("spin box")) {
        auto *box = new QSpinBox;
        box->setRange(0, 100);
        box->setValue(50);
        return box;
    }
    if (kind == QLatin1String("double spin box")) {
        auto *box = new QDoubleSpinBox;
        box->setRange(0, 100);
        box->setValue(50);
        return box;
    }
    if (kind.endsWith(QLatin1String("slider"))) {
        auto *slider = new QSlider(kind.startsWith(QLatin1String("vertical")) ? Qt::Vertical : Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(50);
        slider->setMinimumHeight(60);
        return slider;
    }
    return nullptr;
}

bool activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// The wheel over `control` in `area`, with or without focus: whether the
// value changed and whether the area scrolled.
struct Turned {
    bool valueChanged = false;
    bool scrolled = false;
};

Turned turnOver(QWidget *control, QScrollArea *area, bool focused)
{
    area->ensureWidgetVisible(control);
    if (focused)
        control->setFocus(Qt::OtherFocusReason);
    else
        area->window()->setFocus(Qt::OtherFocusReason);
    const QVariant before = valueOf(control);
    const int scrollBefore = area->verticalScrollBar()->value();
    turnWheelDown(control);
    Turned t;
    t.valueChanged = valueOf(control) != before;
    t.scrolled = area->verticalScrollBar()->value() != scrollBefore;
    return t;
}

} // namespace

class TestWheelGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void controlInScrollArea_data();
    void controlInScrollArea();
    void mainWindowCarList();
    void profilePageControl();
};

void TestWheelGuard::initTestCase()
{
    // as the window installs it; once however often it is asked
    zvoWheelGuard::install();
    zvoWheelGuard::install();
    QCOMPARE(QApplication::instance()->findChildren<zvoWheelGuard *>().size(), 1);
    QVERIFY(zvoWheelGuard::isInstalled());
}

void TestWheelGuard::controlInScrollArea_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("inTable");   // a cell of a table that cannot scroll, as the drive-select table
    QTest::addColumn<bool>("focused");
    for (const char *kind : { "combo box", "editable combo box", "spin box", "double spin box", "slider",
                              "vertical slider" }) {
        for (bool focused : { false, true })
            QTest::addRow("%s, %s", kind, focused ? "focused" : "no focus") << kind << false << focused;
    }
    QTest::newRow("combo box in a table, no focus") << "combo box" << true << false;
    QTest::newRow("combo box in a table, focused") << "combo box" << true << true;
}

void TestWheelGuard::controlInScrollArea()
{
    QFETCH(QString, kind);
    QFETCH(bool, inTable);
    QFETCH(bool, focused);

    // a scroll area three times as high as its window, scrolled to the middle
    QWidget window;
    window.resize(300, 200);
    auto *area = new QScrollArea(&window);
    area->setGeometry(0, 0, 300, 200);
    area->setWidgetResizable(true);
    auto *contents = new QWidget;
    auto *column = new QVBoxLayout(contents);
    auto *above = new QLabel(QStringLiteral("above"));
    above->setMinimumHeight(250);
    column->addWidget(above);
    QWidget *control = makeControl(kind);
    QVERIFY(control);
    if (inTable) {
        auto *table = new QTableWidget(1, 1);
        table->setFixedHeight(80);
        table->setCellWidget(0, 0, control);
        column->addWidget(table);
    } else {
        column->addWidget(control);
    }
    auto *below = new QLabel(QStringLiteral("below"));
    below->setMinimumHeight(250);
    column->addWidget(below);
    area->setWidget(contents);
    QVERIFY(activate(&window));
    // new controls take no focus from the wheel
    QCOMPARE(control->focusPolicy(), Qt::StrongFocus);

    const Turned t = turnOver(control, area, focused);
    QCOMPARE(t.valueChanged, focused);
    QCOMPARE(t.scrolled, !focused);
    QCOMPARE(control->hasFocus(), focused);
}

// The car list of the control panel at the window's smallest size: the
// wheel that scrolls the panel passes over it without choosing a car.
void TestWheelGuard::mainWindowCarList()
{
    ConnectedWindow c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    MainWindow &w = c.w();
    w.resize(w.minimumSize());
    QVERIFY(activate(&w));
    auto *area = w.findChild<QScrollArea *>(QStringLiteral("scrollArea_ControlPanel"));
    auto *cars = w.findChild<QComboBox *>(QStringLiteral("comboBox_manual_supportedCars"));
    auto *store = w.findChild<QPushButton *>(QStringLiteral("ManualSet_Button"));
    QVERIFY(area && cars && store);
    QVERIFY(cars->isEnabled() && cars->count() > 2);
    QVERIFY2(area->verticalScrollBar()->maximum() > 0, "the control panel does not scroll at the smallest size");
    area->verticalScrollBar()->setValue(0);
    QVERIFY(!store->isEnabled());

    const Turned unfocused = turnOver(cars, area, false);
    QVERIFY(!unfocused.valueChanged);
    QVERIFY(unfocused.scrolled);
    QVERIFY(!store->isEnabled());

    const Turned focused = turnOver(cars, area, true);
    QVERIFY(focused.valueChanged);
    QVERIFY(store->isEnabled());
}

// A control of a profile page: the value of the point operations in the
// side panel of a map.
void TestWheelGuard::profilePageControl()
{
    ConnectedWindow c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    MainWindow &w = c.w();
    w.resize(w.minimumSize());
    QVERIFY(activate(&w));
    QWidget *page = w.findChild<QWidget *>(QStringLiteral("TabMAP_1"));
    QVERIFY(page);
    w.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentWidget(page);
    QTRY_VERIFY(page->findChild<QDoubleSpinBox *>(QStringLiteral("OpValue"))
                && page->findChild<QDoubleSpinBox *>(QStringLiteral("OpValue"))->isVisible());
    QDoubleSpinBox *value = nullptr;
    for (QDoubleSpinBox *box : page->findChildren<QDoubleSpinBox *>(QStringLiteral("OpValue")))
        if (box->isVisible())
            value = box;
    QVERIFY(value);
    QScrollArea *panel = nullptr;
    for (QWidget *up = value->parentWidget(); up && !panel; up = up->parentWidget())
        panel = qobject_cast<QScrollArea *>(up);
    QVERIFY(panel);
    QCOMPARE(panel->objectName(), QStringLiteral("PointPanel"));
    QVERIFY2(panel->verticalScrollBar()->maximum() > 0, "the side panel does not scroll at the smallest size");
    panel->verticalScrollBar()->setValue(0);

    const Turned unfocused = turnOver(value, panel, false);
    QVERIFY(!unfocused.valueChanged);
    QVERIFY(unfocused.scrolled);
    const Turned focused = turnOver(value, panel, true);
    QVERIFY(focused.valueChanged);
}

ZVO_ISOLATED_TEST_MAIN(TestWheelGuard, )
#include "tst_wheelguard.moc"

// The main window's widget tree, menus, style, resources, about box, exit,
// the settings it leaves behind, and the control panel as a view of what
// the message layer reports.
#include "boxcatcher.h"
#include "tst_mainwindow_fixture.h"
#include "ui_mainwindow.h"
#include "listofcarsdataset.h"
#include "zvo_protocol.h"
#include "zvoportaccess.h"
#include "zvoremotemessage.h"

#include <QJsonArray>

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QDialog>
#include <QTableWidget>
#include <QScreen>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTranslator>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void controlPanel_data();
    void controlPanel();
    void statusBoxes_data();
    void statusBoxes();
    void windowAndContainers();
    void tabOrderAndBuddy();
    void menusAndActions_data();
    void menusAndActions();
    void menuPlacement();
    void buttonStyle_data();
    void buttonStyle();
    void windowStyleUsesResources();
    void resources_data();
    void resources();
    void aboutBox();
    void exitCloses();
    void profileNumberOfPage_data();
    void profileNumberOfPage();
    void destructionWritesSettings();
    void storedCarListSurvives_data();
    void storedCarListSurvives();
    void positionOffAllScreensIsNotUsed();
    void startSize_data();
    void startSize();
    void storedSizeFitsTheScreen_data();
    void storedSizeFitsTheScreen();
    void damagedSettingsAreSetAside();
    void connectFailureText_data();
    void connectFailureText();
    void localeWithoutCatalogueKeepsLanguage();
    void moduleViews_data();
    void moduleViews();
    void moduleBoxes_data();
    void moduleBoxes();
    void incompatibleModuleBox_data();
    void incompatibleModuleBox();
    void enterNeverOverwrites_data();
    void enterNeverOverwrites();
    void helpPage_data();
    void helpPage();
    void driveSelectTableView();
    void driveModeTakenTwiceIsExplained_data();
    void driveModeTakenTwiceIsExplained();
    void driveSelectTableFitsDefaultWindow_data();
    void driveSelectTableFitsDefaultWindow();
    void hoveredEmptyCheckBoxLooksEmpty();
    void linksReadableOnDarkTheme_data();
    void linksReadableOnDarkTheme();
};

namespace {

template <typename T>
T *child(QObject *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

QGridLayout *controlGrid(QWidget *w)
{
    return w->findChild<QGridLayout *>(QStringLiteral("gridLayout_ControlPanel"));
}

// The grid cell holding `w`, directly or in a layout of the cell; -1 when
// the grid does not hold it.
int cellOf(QGridLayout *grid, QWidget *w)
{
    for (int i = 0; i < grid->count(); ++i) {
        QLayoutItem *item = grid->itemAt(i);
        if (item->widget() == w || (item->layout() && item->layout()->indexOf(w) >= 0))
            return i;
    }
    return -1;
}

QString textOf(QWidget *w, const QString &property)
{
    return w->property(property.toLatin1().constData()).toString();
}

// One module message: object, command, data (hex).
struct ModuleMessage {
    int object;
    int command;
    QByteArray data;
};

// Feeds module messages through the window's message layer, as the port would.
// The area a window may take on the primary screen.
QSize availableSize()
{
    return QGuiApplication::primaryScreen()->availableGeometry().size();
}

void deliver(MainWindow *w, const QList<ModuleMessage> &messages)
{
    _zvo_serial_data_t store[64];
    _zvo_serial_queue_t q;
    serial_queue_setup(&q, store, 64, nullptr, 0);
    QByteArray wire;
    for (const ModuleMessage &m : messages) {
        const QByteArray data = QByteArray::fromHex(m.data);
        QVERIFY(serial_send(&q, 0, uint16_t(m.object), uint8_t(m.command), uint16_t(data.size()),
                            reinterpret_cast<const uint8_t *>(data.constData()), 0));
        while (const _zvo_serial_data_t *f = serial_queue_get(&q, 0, 0))
            wire.append(reinterpret_cast<const char *>(f), serial_frame_wire_size(f));
    }
    w->messageLayer()->receive(wire);
}

ModuleMessage response(int object, const char *data) { return {object, SERIAL_CMD_RESPONSE, data}; }

// A combo box's entries as "id:label".
QStringList itemsOf(QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << QStringLiteral("%1:%2").arg(box->itemData(i).toInt()).arg(box->itemText(i));
    return items;
}

} // namespace

// Control panel: object, class, grid cell, text (or tooltip) in both
// catalogues, initial enabled state.
void TestMainWindow::controlPanel_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    QTest::addColumn<bool>("enabled");

    const QString text = QStringLiteral("text");
    const QString tip = QStringLiteral("toolTip");
    auto row = [](const char *name, const char *cls, int r, int c, const QString &prop, const QString &de,
                  const QString &en, bool enabled) {
        QTest::newRow(name) << QString::fromLatin1(cls) << r << c << prop << de << en << enabled;
    };
    row("label", "QLabel", 0, 0, text, QStringLiteral("Gerät:"), QStringLiteral("Device:"), true);
    row("Rescan_Button", "QPushButton", 0, 0, text, QStringLiteral("&Suchen"), QStringLiteral("&Search"), true);
    row("comboBox_Serialports", "QComboBox", 0, 1, QString(), QString(), QString(), true);
    row("Connect_Button", "QPushButton", 0, 3, text, QStringLiteral("&Verbinden"), QStringLiteral("&Connect"), true);
    row("label_2", "QLabel", 1, 0, text, QStringLiteral("Artikelnummer:"), QStringLiteral("Article number:"), true);
    row("label_article_id", "QLabel", 1, 1, text, QString(), QString(), true);
    row("Update_Button", "QPushButton", 1, 3, text, QStringLiteral("SW-&Update"), QStringLiteral("SW-&Update"), true);
    row("label_3", "QLabel", 2, 0, text, QStringLiteral("Software:"), QStringLiteral("Software:"), true);
    row("label_sw_info", "QLabel", 2, 1, text, QString(), QString(), true);
    row("label_OnlineAvailable", "QLabel", 2, 2, text, QString(), QString(), true);
    row("OnlineUpdate_Button", "QPushButton", 2, 3, text, QStringLiteral("O&nline-Update"),
        QStringLiteral("O&nline-Update"), true);
    row("label_7", "QLabel", 3, 0, text, QStringLiteral("Aktives Profil:"), QStringLiteral("Active profile:"), true);
    row("label_activeProfile", "QLabel", 3, 1, text, QString(), QString(), true);
    row("FactoryDefault_Button", "QPushButton", 3, 3, text, QStringLiteral("&Werkseinstellungen"),
        QStringLiteral("&Factory Defaults"), true);
    row("label_5", "QLabel", 4, 0, text, QStringLiteral("System-Status:"), QStringLiteral("System state:"), true);
    row("label_sysstate", "QLabel", 4, 1, text, QString(), QString(), true);
    row("label_8", "QLabel", 6, 0, text, QStringLiteral("Fahrzeug:"), QStringLiteral("Car:"), true);
    row("label_activeCarType", "QLabel", 6, 1, text, QString(), QString(), true);
    row("comboBox_manual_supportedCars", "QComboBox", 7, 1, tip,
        QStringLiteral("Fahrzeug manuell einstellen. Achtung: Sobald das Fahrzeug automatisch erkannt wird, wird "
                       "dieser Wert im Modul überschrieben."),
        QStringLiteral("Set up the car manually. Warning: once the car is detected automatically, the module "
                       "overwrites this setting."),
        false);
    row("ManualSet_Button", "QPushButton", 7, 3, text, QStringLiteral("&Fahrzeug speichern"),
        QStringLiteral("S&ave Car"), false);
    row("label_4", "QLabel", 8, 0, text, QStringLiteral("ESM"), QStringLiteral("ESM"), true);
    row("comboBox_ESM", "QComboBox", 8, 1, QString(), QString(), QString(), false);
    row("ESM_Button", "QPushButton", 8, 3, text, QStringLiteral("&ESM speichern"), QStringLiteral("Sa&ve ESM"), false);
    row("label_profileSelector", "QLabel", 11, 0, text, QStringLiteral("Komfort-Profilselektor"),
        QStringLiteral("Comfort profile selector"), true);
    row("profile_select", "QTableWidget", 11, 1, QString(), QString(), QString(), false);
    row("DSStore_Button", "QPushButton", 11, 3, text, QStringLiteral("Se&lektor speichern"),
        QStringLiteral("Save Se&lector"), true);
}

void TestMainWindow::controlPanel()
{
    QFETCH(QString, cls);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, property);
    QFETCH(QString, german);
    QFETCH(QString, english);
    QFETCH(bool, enabled);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    auto de = windowIn(QStringLiteral("de"));
    QWidget *w = de->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), cls);
    QGridLayout *grid = controlGrid(de.get());
    QVERIFY(grid);
    const int index = cellOf(grid, w);
    QVERIFY2(index >= 0, "not in the control panel grid");
    int r = -1, c = -1, rs = 0, cs = 0;
    grid->getItemPosition(index, &r, &c, &rs, &cs);
    QCOMPARE(r, row);
    QCOMPARE(c, col);
    if (!property.isEmpty())
        QCOMPARE(textOf(w, property), german);
    de.reset();

    // the initial state is the tree's as built, before the start-up scan
    QMainWindow bare;
    Ui_MainWindow tree;
    tree.setupUi(&bare);
    QWidget *built = bare.findChild<QWidget *>(name);
    QVERIFY(built);
    QCOMPARE(built->isEnabled(), enabled);

    auto en = windowIn(QStringLiteral("en"));
    w = en->findChild<QWidget *>(name);
    QVERIFY(w);
    if (!property.isEmpty())
        QCOMPARE(textOf(w, property), english);
}

// The status check boxes sit in vertical layouts of the grid; most of them
// take no keyboard focus.
void TestMainWindow::statusBoxes_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    QTest::addColumn<bool>("focus");

    auto row = [](const char *name, const char *layout, int pos, int r, int c, const char *de, const char *en,
                  bool focus) {
        QTest::newRow(name) << QString::fromLatin1(layout) << pos << r << c << QString::fromUtf8(de)
                            << QString::fromUtf8(en) << focus;
    };
    row("cb_CAN1Data", "verticalLayout", 0, 4, 2, "CAN 1 - Daten", "CAN 1 - Data", false);
    row("cb_CAN2Data", "verticalLayout", 1, 4, 2, "CAN 2 - Daten", "CAN 2 - Data", false);
    row("cb_EcuConnected", "verticalLayout", 2, 4, 2, "ESM", "ESM", false);
    row("cb_RPMDetected", "verticalLayout", 3, 4, 2, "Motordrehzahl", "RPM - Data", true);
    row("cb_ThrottleDetected", "verticalLayout_2", 0, 4, 3, "Gaspedalstellung", "Throttle - Data", true);
    row("cb_SpeedSignalDetected", "verticalLayout_2", 1, 4, 3, "Geschwindigkeit", "Speed - Data", true);
    row("cb_DriveSelectDetected", "verticalLayout_2", 2, 4, 3, "Fahrprofil-Info", "Drive select - Data", false);
    row("cb_CCDetected", "verticalLayout_2", 3, 4, 3, "Tempomat-Info", "ACC/CC - Data", false);
    row("cb_IgnoreDriveSelect", "verticalLayout_3", 1, 11, 3, "Driveselect ignorieren", "Ignore drive select", true);
    row("cb_CControl", "verticalLayout_3", 2, 11, 3, "Tempomathebel", "Cruise Control Stalk", true);
}

void TestMainWindow::statusBoxes()
{
    QFETCH(QString, layout);
    QFETCH(int, position);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, german);
    QFETCH(QString, english);
    QFETCH(bool, focus);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    auto de = windowIn(QStringLiteral("de"));
    auto *box = de->findChild<QCheckBox *>(name);
    QVERIFY2(box, qPrintable(name));
    auto *column = de->findChild<QLayout *>(layout);
    QVERIFY(column);
    QCOMPARE(column->indexOf(box), position);
    QGridLayout *grid = controlGrid(de.get());
    int r = -1, c = -1, rs = 0, cs = 0;
    const int index = grid->indexOf(column);
    QVERIFY(index >= 0);
    grid->getItemPosition(index, &r, &c, &rs, &cs);
    QCOMPARE(r, row);
    QCOMPARE(c, col);
    QVERIFY(!box->isEnabled());
    QVERIFY(!box->isChecked());
    QCOMPARE(box->focusPolicy() != Qt::NoFocus, focus);
    QVERIFY(box->styleSheet().contains(QLatin1String("#d1d1d1")));
    QCOMPARE(box->text(), german);
    de.reset();

    auto en = windowIn(QStringLiteral("en"));
    QCOMPARE(en->findChild<QCheckBox *>(name)->text(), english);
}

void TestMainWindow::windowAndContainers()
{
    // the tree alone, before the window applies the stored geometry
    QMainWindow bare;
    Ui_MainWindow tree;
    tree.setupUi(&bare);
    QCOMPARE(bare.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(bare.size(), QSize(1456, 917));
    QCOMPARE(bare.windowTitle(), QStringLiteral("MainWindow"));
    QCOMPARE(tree.MainGrid->spacing(), 5);
    QCOMPARE(tree.gridLayout_ControlPanel->spacing(), 5);
    int r = -1, c = -1, rs = 0, cs = 0;
    tree.gridLayout->getItemPosition(tree.gridLayout->indexOf(tree.MainGrid), &r, &c, &rs, &cs);
    QCOMPARE(QPoint(c, r), QPoint(0, 0));
    tree.MainGrid->getItemPosition(tree.MainGrid->indexOf(tree.tabWidget), &r, &c, &rs, &cs);
    QCOMPARE(QPoint(c, r), QPoint(0, 0));
    QVERIFY(tree.tabWidget->isEnabled());
    QVERIFY(!tree.tabWidget->autoFillBackground());
    QCOMPARE(tree.tabWidget->count(), 1);
    QCOMPARE(tree.tabWidget->widget(0), tree.tab);
    QCOMPARE(tree.tab->objectName(), QStringLiteral("tab"));
    QVERIFY(tree.tab->styleSheet().isEmpty());
    tree.gridLayout_2->getItemPosition(tree.gridLayout_2->indexOf(tree.gridLayout_ControlPanel), &r, &c, &rs, &cs);
    QCOMPARE(QPoint(c, r), QPoint(0, 0));
    QLayoutItem *spacer = tree.gridLayout_2->itemAtPosition(1, 0);
    QVERIFY(spacer && spacer->spacerItem());
    QCOMPARE(spacer->spacerItem()->sizeHint(), QSize(20, 40));
    QVERIFY(tree.label_5->alignment() & Qt::AlignTop);
    QVERIFY(tree.label_sysstate->alignment() & Qt::AlignTop);
    QCOMPARE(tree.profile_select->columnCount(), 0);
    QVERIFY(tree.profile_select->horizontalHeader()->isHidden());
    QCOMPARE(tree.profile_select->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(tree.profile_select->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY(tree.verticalLayout_3->itemAt(3) && tree.verticalLayout_3->itemAt(3)->spacerItem());

    // the window as constructed: translated title, first page current, table hidden and fixed
    auto w = windowIn(QStringLiteral("de"));
    QCOMPARE(w->windowTitle(), QStringLiteral("zvoTonwerk Pro"));
    QCOMPARE(w->minimumSize(), QSize(800, 600));
    auto *tabs = child<QTabWidget>(w.get(), "tabWidget");
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(0), QStringLiteral("&Diagnose"));
    auto *table = child<QTableWidget>(w.get(), "profile_select");
    QVERIFY(table->isHidden());
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(table->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(child<QStatusBar>(w.get(), "statusbar"));
    QVERIFY(child<QMenuBar>(w.get(), "menubar"));
}

void TestMainWindow::tabOrderAndBuddy()
{
    auto w = windowIn(QStringLiteral("de"));
    const char *order[] = {"Rescan_Button", "comboBox_Serialports", "Connect_Button", "Update_Button",
                           "comboBox_manual_supportedCars"};
    for (int i = 0; i + 1 < 5; ++i) {
        QWidget *a = w->findChild<QWidget *>(QLatin1String(order[i]));
        QWidget *b = w->findChild<QWidget *>(QLatin1String(order[i + 1]));
        QVERIFY(a && b);
        QWidget *next = a->nextInFocusChain();
        while (next != a && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        QCOMPARE(next, b);
    }
    QCOMPARE(child<QLabel>(w.get(), "label")->buddy(), w->findChild<QWidget *>(QStringLiteral("comboBox_Serialports")));
}

void TestMainWindow::menusAndActions_data()
{
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("tipGerman");
    QTest::addColumn<QString>("tipEnglish");
    QTest::addColumn<QKeySequence>("shortcut");

    QTest::newRow("menuFile") << "&Programm"
                              << "&Program" << QString() << QString() << QKeySequence();
    QTest::newRow("menuSprache") << "&Sprache"
                                 << "&Language" << QString() << QString() << QKeySequence();
    QTest::newRow("menuInfo") << "Inf&o"
                              << "Inf&o" << QString() << QString() << QKeySequence();
    QTest::newRow("actionExit") << "&Beenden"
                                << "&Exit"
                                << "Applikation beenden"
                                << "Terminate Application" << QKeySequence(QStringLiteral("Alt+X"));
    // F1 is the help page's; the about box has no key of its own.
    QTest::newRow("actionAbout") << QStringLiteral("Ü&ber") << "A&bout" << QStringLiteral("Über") << "About"
                                 << QKeySequence();
    QTest::newRow("actionHelp") << "&Hilfe"
                                << "&Help"
                                << "Wie ein Profil bearbeitet wird"
                                << "How a profile is edited" << QKeySequence(Qt::Key_F1);
    QTest::newRow("actionNach_Update_suchen") << "Nach Update suchen"
                                              << "Search for Update" << QString() << QString() << QKeySequence();
}

void TestMainWindow::menusAndActions()
{
    QFETCH(QString, german);
    QFETCH(QString, english);
    QFETCH(QString, tipGerman);
    QFETCH(QString, tipEnglish);
    QFETCH(QKeySequence, shortcut);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    for (const QString &lang : {QStringLiteral("de"), QStringLiteral("en")}) {
        auto w = windowIn(lang);
        const bool de = lang == QLatin1String("de");
        QAction *action = nullptr;
        if (auto *menu = w->findChild<QMenu *>(name)) {
            action = menu->menuAction();
            QCOMPARE(menu->title(), de ? german : english);
        } else {
            action = w->findChild<QAction *>(name);
            QVERIFY2(action, qPrintable(name));
            QCOMPARE(action->text(), de ? german : english);
            if (!tipGerman.isEmpty())
                QCOMPARE(action->toolTip(), de ? tipGerman : tipEnglish);
        }
        QCOMPARE(action->shortcut(), shortcut);
    }
}

void TestMainWindow::menuPlacement()
{
    auto w = windowIn(QStringLiteral("de"));
    auto *bar = child<QMenuBar>(w.get(), "menubar");
    auto *file = child<QMenu>(w.get(), "menuFile");
    auto *info = child<QMenu>(w.get(), "menuInfo");
    auto *language = child<QMenu>(w.get(), "menuSprache");
    auto *edit = child<QMenu>(w.get(), "menuEdit");
    QVERIFY(edit);
    QCOMPARE(bar->actions(), (QList<QAction *>{file->menuAction(), edit->menuAction(), info->menuAction()}));

    // Undo and redo of the profile page in front.
    const QList<QAction *> editActions = edit->actions();
    QCOMPARE(editActions.size(), 2);
    QCOMPARE(editActions.at(0), child<QAction>(w.get(), "actionUndo"));
    QCOMPARE(editActions.at(1), child<QAction>(w.get(), "actionRedo"));
    QCOMPARE(editActions.at(0)->shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))}));
    QCOMPARE(editActions.at(1)->shortcuts(),
             (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}));
    QVERIFY(!editActions.at(0)->isEnabled());

    // Profile files and the set-up sheet first, then the language, the
    // backups and the exit.
    const QList<QAction *> fileActions = file->actions();
    QCOMPARE(fileActions.size(), 10);
    QCOMPARE(fileActions.at(0), child<QAction>(w.get(), "actionOpenProfile"));
    QCOMPARE(fileActions.at(1), child<QAction>(w.get(), "actionSaveProfile"));
    QCOMPARE(fileActions.at(2), child<QAction>(w.get(), "actionSaveProfileAs"));
    QVERIFY(fileActions.at(3)->isSeparator());
    QCOMPARE(fileActions.at(4), child<QAction>(w.get(), "actionPrint"));
    QVERIFY(fileActions.at(5)->isSeparator());
    const QStringList keys{ "Ctrl+O", "Ctrl+S", "Ctrl+Shift+S", QString(), "Ctrl+P" };
    for (int i = 0; i < keys.size(); ++i)
        if (!keys.at(i).isEmpty())
            QCOMPARE(fileActions.at(i)->shortcut(), QKeySequence(keys.at(i)));
    QVERIFY(fileActions.at(0)->isEnabled());
    QVERIFY(!fileActions.at(1)->isEnabled());   // no file page in front
    QCOMPARE(fileActions.at(6), language->menuAction());
    QCOMPARE(fileActions.at(7), child<QAction>(w.get(), "actionBackups"));
    QVERIFY(fileActions.at(8)->isSeparator());
    QCOMPARE(fileActions.at(9), child<QAction>(w.get(), "actionExit"));

    const QList<QAction *> infoActions = info->actions();
    QCOMPARE(infoActions.size(), 3);
    QCOMPARE(infoActions.at(0), child<QAction>(w.get(), "actionHelp"));
    QCOMPARE(infoActions.at(1), child<QAction>(w.get(), "actionAbout"));
    QVERIFY(infoActions.at(2)->isSeparator());
    QAction *about = child<QAction>(w.get(), "actionAbout");
    QCOMPARE(about->iconText(), about->toolTip());

    QVERIFY(child<QAction>(w.get(), "actionNach_Update_suchen")->associatedWidgets().isEmpty());
}

void TestMainWindow::buttonStyle_data()
{
    QTest::addColumn<QString>("picture");
    QTest::newRow("Rescan_Button") << ":/myBin/media/scan-button_small.png";
    QTest::newRow("ManualSet_Button") << ":/myBin/media/button_manual_select_car.png";
    QTest::newRow("Connect_Button") << ":/myBin/media/button_disconnect_connect.png";
    QTest::newRow("Update_Button") << ":/myBin/media/button_sw_update.png";
    QTest::newRow("OnlineUpdate_Button") << ":/myBin/media/button_sw_update.png";
    QTest::newRow("FactoryDefault_Button") << ":/myBin/media/button_reset.png";
    QTest::newRow("DSStore_Button") << QString();
    QTest::newRow("ESM_Button") << QString();
}

void TestMainWindow::buttonStyle()
{
    QFETCH(QString, picture);
    QMainWindow bare;
    Ui_MainWindow tree;
    tree.setupUi(&bare);
    auto *button = bare.findChild<QPushButton *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(button);
    const QString sheet = button->styleSheet();
    QVERIFY(sheet.contains(QLatin1String("padding: 10px;")));
    if (picture.isEmpty()) {
        QVERIFY(!sheet.contains(QLatin1String("url(")));
    } else {
        QVERIFY(sheet.contains(QStringLiteral("url(%1)").arg(picture)));
        QVERIFY(sheet.contains(QLatin1String("no-repeat")));
        QVERIFY(sheet.contains(QLatin1String("background-position: left")));
        QVERIFY(!QImage(picture).isNull());
    }
}

// Every picture the window style sheet names is in the resources.
void TestMainWindow::windowStyleUsesResources()
{
    QMainWindow bare;
    Ui_MainWindow tree;
    tree.setupUi(&bare);
    const QString sheet = bare.styleSheet();
    for (const char *needle : {"#d1d1d1", "font-size: 17px", "#1c2f56", "rgba(29, 48, 87", "rgba(106, 128, 189",
                               "#6A80BC", "QWidget#TabMAP_8", "QWidget#tab_2"})
        QVERIFY2(sheet.contains(QLatin1String(needle)), needle);
    QRegularExpression url(QStringLiteral("url\\((:[^)]+)\\)"));
    int found = 0;
    for (auto it = url.globalMatch(sheet); it.hasNext(); ++found) {
        const QString path = it.next().captured(1);
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }
    QVERIFY(found >= 6);
    for (const char *picture : {":/myBin/media/backgnd.png", ":/myBin/media/haken-hover.png",
                                ":/myBin/media/haken-active.png", ":/myBin/images/down_arrow.png",
                                ":/myBin/images/handle.png"})
        QVERIFY2(sheet.contains(QLatin1String(picture)), picture);
}

void TestMainWindow::resources_data()
{
    QTest::addColumn<QString>("path");
    for (const char *p : {":/myBin/icons/zvoTonwerk.png", ":/myBin/media/scan-button_small.png",
                          ":/myBin/media/button_manual_select_car.png", ":/myBin/media/button_disconnect_connect.png",
                          ":/myBin/media/button_sw_update.png", ":/myBin/media/button_reset.png",
                          ":/myBin/media/backgnd.png", ":/myBin/media/haken-active.png",
                          ":/myBin/media/haken-hover.png", ":/myBin/images/checkbox.png",
                          ":/myBin/images/down_arrow.png", ":/myBin/images/handle.png",
                          ":/myBin/languages/zvoTonwerk_de.qm", ":/myBin/languages/zvoTonwerk_en.qm"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

void TestMainWindow::resources()
{
    QFETCH(QString, path);
    QVERIFY(QFile::exists(path));
    if (path.endsWith(QLatin1String(".qm"))) {
        QTranslator catalogue;
        QVERIFY(catalogue.load(path));
        QVERIFY(!catalogue.isEmpty());
        QCOMPARE(catalogue.translate("MainWindow", "MainWindow"), QStringLiteral("zvoTonwerk Pro"));
    } else {
        const QImage picture(path);
        QVERIFY(!picture.isNull());
        QVERIFY(picture.hasAlphaChannel());
    }
}

void TestMainWindow::aboutBox()
{
    auto w = windowIn(QStringLiteral("en"));
    ModalCatcher catcher;
    child<QAction>(w.get(), "actionAbout")->trigger();
    QCOMPARE(catcher.seen, 1);
    QVERIFY(catcher.text.startsWith(QLatin1String("<p><center><b>zvoTonwerk v 1.5.0.0</b></center></p>")));
    QVERIFY(catcher.text.contains(QLatin1String("Configuration tool")));
    QVERIFY(catcher.hadIcon);
}

void TestMainWindow::exitCloses()
{
    auto w = windowIn(QStringLiteral("de"));
    w->show();
    QVERIFY(w->isVisible());
    child<QAction>(w.get(), "actionExit")->trigger();
    QVERIFY(!w->isVisible());
}

void TestMainWindow::profileNumberOfPage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("profile");
    QTest::newRow("first profile") << "TabMAP_1" << 1;
    QTest::newRow("two digits") << "TabMAP_12" << 12;
    QTest::newRow("fixed page") << "tab" << 0;
    QTest::newRow("diagnostics page") << "TabDEBUG" << 0;
    QTest::newRow("case matters") << "tabmap_3" << 0;
    QTest::newRow("no number") << "TabMAP_x" << 0;
    QTest::newRow("no separator") << "TabMAP" << 0;
    QTest::newRow("zero") << "TabMAP_0" << 0;
    QTest::newRow("beyond one byte") << "TabMAP_256" << 0;
    QTest::newRow("last separator counts") << "TabMAP_1_7" << 7;
}

void TestMainWindow::profileNumberOfPage()
{
    QFETCH(QString, name);
    QFETCH(int, profile);
    QCOMPARE(MainWindow::profileNumberOfPage(name), profile);
}

// Closing writes the store although no module was ever connected.
void TestMainWindow::destructionWritesSettings()
{
    auto w = windowIn(QStringLiteral("de"));
    w->show();
    w->resize(900, 640);
    w->move(40, 30);
    QCoreApplication::processEvents();
    const QPoint pos = w->pos();
    const QSize size = w->geometry().size();
    QCOMPARE(size, QSize(900, 640));
    w.reset();

    std::unique_ptr<QSettings> store(openStore());
    QCOMPARE(store->value(QStringLiteral("language")).toString(), QStringLiteral("de"));
    QCOMPARE(store->value(QStringLiteral("size")).toSize(), size);
    QCOMPARE(store->value(QStringLiteral("location")).toPoint(), pos);
    QVERIFY(store->contains(QStringLiteral("ZMagic")));

    // and the next start takes them up again, as far as the screen allows
    std::unique_ptr<MainWindow> again(new MainWindow);
    QCOMPARE(again->size(), size.boundedTo(availableSize()).expandedTo(again->minimumSize()));
    QCOMPARE(again->pos(), pos);
    QCOMPARE(again->currentLanguage(), QStringLiteral("de"));
}

// A valid stored car list is the one in use and goes out again at exit; a
// stored list that does not decode gives way to the built-in one.
void TestMainWindow::storedCarListSurvives_data()
{
    QTest::addColumn<bool>("valid");
    QTest::newRow("valid list") << true;
    QTest::newRow("undecodable list") << false;
}

void TestMainWindow::storedCarListSurvives()
{
    QFETCH(bool, valid);
    resetStore(QStringLiteral("en"));
    QJsonObject mine{{"DatasetVersion", 180},
                     {"CARS", QJsonArray{QJsonObject{{"ID", 65534}, {"Label", "choose"}},
                                         QJsonObject{{"ID", 4101}, {"Label", "Mein Wagen"}}}},
                     {"ESM", QJsonArray{QJsonObject{{"ID", 1}, {"Label", "ESM 1"}}}}};
    listOfCarsDataset encoder;
    const QString list = valid ? encodeDatasetText(encoder, mine) : QStringLiteral("AAECAwQFBgc=");
    const QByteArray utf8 = list.toUtf8();
    {
        std::unique_ptr<QSettings> store(openStore());
        store->setValue(QStringLiteral("listofCars"), list);
        store->setValue(QStringLiteral("ZMagic"),
                        int(qChecksum(utf8.constData(), uint(utf8.size()), Qt::ChecksumIso3309)));
    }
    {
        if (!valid)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("decompress-error"));
        MainWindow w;
        QCOMPARE(carLabel(w.messageLayer()->dataset(), 4101), valid ? QString("Mein Wagen") : QString("Audi A6 4G"));
    }
    std::unique_ptr<QSettings> store(openStore());
    listOfCarsDataset decoder;
    const QJsonObject stored = decodeDatasetText(decoder, store->value(QStringLiteral("listofCars")).toString());
    QCOMPARE(decoder.DatasetVersion, quint16(valid ? 180 : 174));
    QCOMPARE(carLabel(stored, 4101), valid ? QString("Mein Wagen") : QString("Audi A6 4G"));
}

// A position stored while another monitor was attached would put the window
// where nobody sees it; the window stays on a screen instead.
void TestMainWindow::positionOffAllScreensIsNotUsed()
{
    resetStore(QStringLiteral("de"));
    {
        std::unique_ptr<QSettings> store(openStore());
        store->setValue(QStringLiteral("location"), QPoint(5000, 4000));
        store->setValue(QStringLiteral("size"), QSize(820, 610));
    }
    MainWindow w;
    QCOMPARE(w.size(), QSize(820, 610).boundedTo(availableSize()).expandedTo(w.minimumSize()));
    QVERIFY(w.pos() != QPoint(5000, 4000));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(w.pos()));
}

void TestMainWindow::startSize_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("expected");

    const QSize fullHd(1920, 1040);
    QTest::newRow("fits") << QSize(1100, 800) << fullHd << QSize(1100, 800);
    QTest::newRow("huge") << QSize(30000, 30000) << fullHd << fullHd;
    QTest::newRow("too wide") << QSize(30000, 700) << fullHd << QSize(1920, 700);
    QTest::newRow("too high") << QSize(1000, 30000) << fullHd << QSize(1000, 1040);
    QTest::newRow("below the minimum") << QSize(300, 200) << fullHd << QSize(800, 600);
    QTest::newRow("screen below the minimum") << QSize(30000, 30000) << QSize(640, 480) << QSize(800, 600);
    QTest::newRow("invalid stored size") << QSize(-1, -1) << fullHd << QSize(1024, 768);
    QTest::newRow("empty stored size") << QSize(0, 500) << fullHd << QSize(1024, 768);
    QTest::newRow("no screen known") << QSize(30000, 30000) << QSize() << QSize(30000, 30000);
}

void TestMainWindow::startSize()
{
    QFETCH(QSize, stored);
    QFETCH(QSize, available);
    QFETCH(QSize, expected);
    QCOMPARE(MainWindow::startSize(stored, available, QSize(800, 600)), expected);
}

// A stored size beyond the screen opens a window that fits it (a window of
// 30000 x 30000 took seconds to draw and gigabytes of memory).
void TestMainWindow::storedSizeFitsTheScreen_data()
{
    QTest::addColumn<QByteArray>("size");
    QTest::newRow("30000 x 30000") << QByteArray("@Size(30000 30000)");
    QTest::newRow("30000 wide") << QByteArray("@Size(30000 700)");
    QTest::newRow("negative") << QByteArray("@Size(-5 -5)");
    QTest::newRow("not a size") << QByteArray("big");
}

void TestMainWindow::storedSizeFitsTheScreen()
{
    QFETCH(QByteArray, size);
    resetStore(QStringLiteral("en"));
    const QString path = applicationSettings::fileName();
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[WindowConfig]\nlanguage=en\nlocation=@Point(0 0)\nsize=" + size + "\n");
    }
    MainWindow w;
    const QSize available = availableSize().expandedTo(w.minimumSize());
    QVERIFY2(w.width() <= available.width() && w.height() <= available.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(w.width()).arg(w.height())));
    QVERIFY(w.width() >= w.minimumWidth() && w.height() >= w.minimumHeight());
}

// A settings file that cannot be read whole keeps what it holds: it is set
// aside, the status bar says where, and the exit writes a new file.
void TestMainWindow::damagedSettingsAreSetAside()
{
    resetStore(QStringLiteral("en"));
    const QString path = applicationSettings::fileName();
    const QByteArray damaged = "\"\n[WindowConfig]\nlanguage=en\nlistofCars=AwVl\nZMagic=1\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
    }
    QString aside;
    {
        std::unique_ptr<MainWindow> w(new MainWindow(nullptr, QStringLiteral("en")));
        const QString message = w->statusBar()->currentMessage();
        QVERIFY2(message.startsWith(QStringLiteral("The settings could not be read and were set aside as ")),
                 qPrintable(message));
        const QFileInfo store(path);
        const QStringList files =
            store.dir().entryList(QStringList(store.fileName() + QStringLiteral(".damaged-*")), QDir::Files);
        QCOMPARE(files.size(), 1);
        aside = store.dir().filePath(files.first());
        QVERIFY(message.contains(QDir::toNativeSeparators(aside)));
    }
    QFile kept(aside);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), damaged);
    QVERIFY(kept.remove());
    std::unique_ptr<QSettings> store(openStore());
    QVERIFY(store->contains(QStringLiteral("size")));
}

// A port the user may not open names the group to join and the command;
// every other failure keeps the short message.
void TestMainWindow::connectFailureText_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("inGroup");
    QTest::addColumn<bool>("groupAllowed");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("expected");

    const QString generic = QStringLiteral("Verbindung zu ttyACM0 fehlgeschlagen!");
    QTest::newRow("not in dialout")
        << true << false << false << true << "dialout"
        << "No permission to open /dev/ttyACM0: it belongs to the group \"dialout\". Join the group with "
           "\"sudo usermod -aG dialout $USER\", then log out and in again.";
    QTest::newRow("group without a name")
        << true << false << false << true << "1234"
        << "No permission to open /dev/ttyACM0: it belongs to the group \"1234\". Join the group with "
           "\"sudo usermod -aG 1234 $USER\", then log out and in again.";
    QTest::newRow("allowed, failed for another reason") << true << true << false << true << "dialout" << generic;
    QTest::newRow("member already") << true << false << true << true << "dialout" << generic;
    QTest::newRow("group may not open it either") << true << false << false << false << "dialout" << generic;
    QTest::newRow("port gone") << false << true << false << false << "" << generic;
}

void TestMainWindow::connectFailureText()
{
    QFETCH(bool, known);
    QFETCH(bool, allowed);
    QFETCH(bool, inGroup);
    QFETCH(bool, groupAllowed);
    QFETCH(QString, group);
    QFETCH(QString, expected);
    zvoDevices::PortAccess access;
    access.known = known;
    access.allowed = allowed;
    access.userInGroup = inGroup;
    access.groupAllowed = groupAllowed;
    access.group = group;
    access.path = QStringLiteral("/dev/ttyACM0");
    QCOMPARE(MainWindow::connectFailureText(QStringLiteral("ttyACM0"), access), expected);
}

// This process runs with the system locale fr_FR (set in main): a locale
// change to a language without catalogue keeps the loaded one instead of
// dropping the translator and showing the untranslated texts.
void TestMainWindow::localeWithoutCatalogueKeepsLanguage()
{
    QCOMPARE(QLocale::system().name(), QStringLiteral("fr_FR"));
    auto w = windowIn(QStringLiteral("en"));
    const QString before = w->statusBar()->currentMessage();
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(w.get(), &change);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(w->currentLanguage(), QStringLiteral("en"));
    QCOMPARE(child<QLabel>(w.get(), "label_2")->text(), QStringLiteral("Article number:"));
    QCOMPARE(w->statusBar()->currentMessage(), before);   // nothing was loaded
}

Q_DECLARE_METATYPE(QList<ModuleMessage>)

// What the control panel shows of the module's answers. `expected` maps
// "widget/property" to the value; the property "items" is a combo box's
// entries, "visible" its visibility within the window.
void TestMainWindow::moduleViews_data()
{
    QTest::addColumn<QList<ModuleMessage>>("messages");
    QTest::addColumn<QVariantMap>("expected");
    const QString grey = QStringLiteral("color:lightgrey"), red = QStringLiteral("color:red");
    // the eight status boxes for the signal and connection bits
    auto boxes = [](int connections, int signalBits) {
        QVariantMap m;
        m["cb_EcuConnected/checked"] = bool(connections & 1);
        m["cb_CAN1Data/checked"] = bool(connections & 2);
        m["cb_CAN2Data/checked"] = bool(connections & 4);
        m["cb_ThrottleDetected/checked"] = bool(signalBits & 0x01);
        m["cb_RPMDetected/checked"] = bool(signalBits & 0x02);
        m["cb_DriveSelectDetected/checked"] = bool(signalBits & 0x04);
        m["cb_CCDetected/checked"] = bool(signalBits & 0x08);
        m["cb_SpeedSignalDetected/checked"] = bool(signalBits & 0x10);
        return m;
    };
    auto with = [](QVariantMap m, const QVariantMap &more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            m.insert(it.key(), it.value());
        return m;
    };

    QTest::newRow("article") << QList<ModuleMessage>{response(ZVO_OBJ_ARTICLE, "3634333538")}
                             << QVariantMap{{"label_article_id/text", "64358"}};
    QTest::newRow("version") << QList<ModuleMessage>{response(ZVO_OBJ_SW_VERSION, "043c100408")}
                             << QVariantMap{{"label_sw_info/text", "Module: 4.60 / 08-04-2016"}};
    QTest::newRow("active profile") << QList<ModuleMessage>{response(ZVO_OBJ_ACTIVE_PROFILE, "03")}
                                    << QVariantMap{{"label_activeProfile/text", "<b>3</b>"}};
    QTest::newRow("status all fine")
        << QList<ModuleMessage>{response(ZVO_OBJ_SYSTEM_STATUS, "100507ffff1f")}
        << with(boxes(7, 0x1f), {{"label_activeCarType/text", "Audi A6 4G"}, {"label_activeCarType/styleSheet", grey},
                                 {"label_sysstate/text", "Connections ok"}, {"label_sysstate/styleSheet", grey}});
    QTest::newRow("status without ESM")
        << QList<ModuleMessage>{response(ZVO_OBJ_SYSTEM_STATUS, "100506ffff02")}
        << with(boxes(6, 0x02), {{"label_sysstate/text", "Please check connection to ESM<br>"},
                                 {"label_sysstate/styleSheet", red}});
    QTest::newRow("status without car")
        << QList<ModuleMessage>{response(ZVO_OBJ_SYSTEM_STATUS, "000003ffff11")}
        << with(boxes(3, 0x11), {{"label_activeCarType/text", "No car detected!"},
                                 {"label_activeCarType/styleSheet", red}, {"label_sysstate/styleSheet", red}});
    QTest::newRow("status drive select and lever")
        << QList<ModuleMessage>{response(ZVO_OBJ_SYSTEM_STATUS, "100507ffff0c")} << boxes(7, 0x0c);
    QTest::newRow("cars listed, offered once the status is known")
        << QList<ModuleMessage>{response(ZVO_OBJ_CARS, "0000000210051069")}
        << QVariantMap{{"comboBox_manual_supportedCars/items",
                        QStringList{"65534:-- Please choose a car --", "4101:Audi A6 4G", "4201:VW Touareg 7P"}},
                       {"comboBox_manual_supportedCars/enabled", false}};
    QTest::newRow("cars and status")
        << QList<ModuleMessage>{response(ZVO_OBJ_CARS, "000000011005"), response(ZVO_OBJ_SYSTEM_STATUS, "100507ffff1f")}
        << QVariantMap{{"comboBox_manual_supportedCars/enabled", true}};
    QTest::newRow("ESM types, current selected")
        << QList<ModuleMessage>{response(ZVO_OBJ_ESM, "000000030201ff02")}
        << QVariantMap{{"comboBox_ESM/items", QStringList{"1:ESM Single", "2:ESM Dual"}},
                       {"comboBox_ESM/currentText", "ESM Dual"}, {"comboBox_ESM/enabled", true}};
    QTest::newRow("options")
        << QList<ModuleMessage>{response(ZVO_OBJ_CC_LEVER, "0000000101"), response(ZVO_OBJ_IGNORE_DS, "0000000100")}
        << QVariantMap{{"cb_CControl/enabled", true}, {"cb_CControl/checked", true},
                       {"cb_IgnoreDriveSelect/enabled", true}, {"cb_IgnoreDriveSelect/checked", false}};
    QTest::newRow("object list offers update and defaults")
        << QList<ModuleMessage>{response(ZVO_OBJ_OBJECT_LIST, "00040105")}
        << QVariantMap{{"Update_Button/enabled", true}, {"FactoryDefault_Button/enabled", true}};
    QTest::newRow("object list without them")
        << QList<ModuleMessage>{response(ZVO_OBJ_OBJECT_LIST, "0102")}
        << QVariantMap{{"Update_Button/enabled", false}, {"FactoryDefault_Button/enabled", false}};
}

void TestMainWindow::moduleViews()
{
    QFETCH(QList<ModuleMessage>, messages);
    QFETCH(QVariantMap, expected);
    auto w = windowIn(QStringLiteral("en"));
    deliver(w.get(), messages);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString name = it.key().section('/', 0, 0), property = it.key().section('/', 1);
        QWidget *widget = w->findChild<QWidget *>(name);
        QVERIFY2(widget, qPrintable(name));
        QVariant actual;
        if (property == QLatin1String("items"))
            actual = itemsOf(qobject_cast<QComboBox *>(widget));
        else
            actual = widget->property(property.toLatin1().constData());
        QVERIFY2(actual == it.value(), qPrintable(QStringLiteral("%1: %2 instead of %3")
                                                      .arg(it.key(), actual.toString(), it.value().toString())));
    }
}

// The boxes the layer asks for, shown over the panel with their kind.
void TestMainWindow::moduleBoxes_data()
{
    QTest::addColumn<QList<ModuleMessage>>("messages");
    QTest::addColumn<int>("failedCommand");   // a message the link gave up, -1: none
    QTest::addColumn<int>("icon");            // -1: no box
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");      // in the status bar afterwards
    const int info = QMessageBox::Information, warning = QMessageBox::Warning, critical = QMessageBox::Critical;
    QTest::newRow("stored") << QList<ModuleMessage>{{ZVO_OBJ_CARS, SERIAL_CMD_CONFIRM, "050000"}} << -1 << info
                            << "Data transfer to the module" << "";
    QTest::newRow("transfer failed") << QList<ModuleMessage>{{ZVO_OBJ_ESM, SERIAL_CMD_CONFIRM, "040100"}} << -1
                                     << critical << "Data transfer to the module" << "";
    QTest::newRow("application too old") << QList<ModuleMessage>{response(ZVO_OBJ_REQUIRED_APP, "020000110101")}
                                         << -1 << warning << "zvoTonwerk Software" << "";
    QTest::newRow("write given up") << QList<ModuleMessage>{} << int(SERIAL_CMD_STORE) << warning << "zvoTonwerk"
                                    << "object 0x106";
    QTest::newRow("read given up: status bar only") << QList<ModuleMessage>{} << int(SERIAL_CMD_READ) << -1 << ""
                                                    << "object 0x106";
}

void TestMainWindow::moduleBoxes()
{
    QFETCH(QList<ModuleMessage>, messages);
    QFETCH(int, failedCommand);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(QString, status);
    auto w = windowIn(QStringLiteral("en"));
    BoxCatcher catcher;
    deliver(w.get(), messages);
    if (failedCommand >= 0)
        emit w->messageLayer()->session()->messageFailed(ZVO_OBJ_DRIVE_SELECT, failedCommand);
    // a box asked for by an answer's handler opens once the handler has returned
    QCoreApplication::processEvents();
    QCOMPARE(catcher.boxes.size(), icon < 0 ? 0 : 1);
    if (icon >= 0) {
        QCOMPARE(int(catcher.boxes[0].icon), icon);
        QCOMPARE(catcher.boxes[0].title, title);
    }
    if (!status.isEmpty())
        QVERIFY2(w->statusBar()->currentMessage().contains(status), qPrintable(w->statusBar()->currentMessage()));
}

// A module too old for the tool: the box offers the update mode, and the
// answer reaches the layer.
void TestMainWindow::incompatibleModuleBox_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("updateModeSent");
    QTest::newRow("ok") << "OK" << false;
    QTest::newRow("update mode") << "Activate &update mode" << true;
}

void TestMainWindow::incompatibleModuleBox()
{
    QFETCH(QString, answer);
    QFETCH(bool, updateModeSent);
    auto w = windowIn(QStringLiteral("en"));
    BoxCatcher catcher(answer);
    QSignalSpy closes(w->messageLayer(), &zvoRemoteMessage::connectionCloseRequested);
    deliver(w.get(), {response(ZVO_OBJ_SW_VERSION, "0433100408")});
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY(catcher.boxes[0].informativeText.contains(QLatin1String("Current Software: <b>4.51</b>")));
    const QStringList buttons = catcher.boxes[0].buttons;
    QCOMPARE(QSet<QString>(buttons.begin(), buttons.end()), (QSet<QString>{"OK", "Activate &update mode"}));
    zvoRemoteMessage *layer = w->messageLayer();
    QCOMPARE(closes.count(), 1);   // the connection ends once the queue is empty
    bool sent = false;
    while (const _zvo_serial_data_t *f = serial_queue_get(layer->transmitPair(), 0, 0))
        sent |= f->sequence == 0 && serial_message_object(f->payload) == ZVO_OBJ_UPDATE_MODE
                && serial_message_command(f->payload) == SERIAL_CMD_WRITE;
    QCOMPARE(sent, updateModeSent);
}

// The questions before something overwrites the module have "&No" as their
// default button: Enter answers no, sends nothing and says so.
void TestMainWindow::enterNeverOverwrites_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::newRow("module factory defaults") << "on_FactoryDefault_Button_pressed" << "Factory Defaults";
    QTest::newRow("update mode") << "on_Update_Button_clicked" << "Software update";
    QTest::newRow("profile factory defaults") << "profile 3" << "Factory Defaults";
}

void TestMainWindow::enterNeverOverwrites()
{
    QFETCH(QString, action);
    QFETCH(QString, title);
    auto w = windowIn(QStringLiteral("en"));
    zvoRemoteMessage *layer = w->messageLayer();
    layer->resetQueue(0);
    w->statusBar()->clearMessage();

    QString seenTitle, defaultText;
    int seen = 0;
    QTimer enter;
    enter.setInterval(0);
    connect(&enter, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        ++seen;
        seenTitle = box->windowTitle();
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
        if (QApplication::activeModalWidget() == box)
            box->reject();   // Enter did nothing: end the test's wait anyway
    });
    enter.start();
    if (action == QLatin1String("profile 3"))
        layer->factoryDefaultsButton_pressed(2);
    else
        QMetaObject::invokeMethod(w.get(), action.toLatin1().constData());

    QCOMPARE(seen, 1);
    QCOMPARE(seenTitle, title);
    QCOMPARE(defaultText, QStringLiteral("&No"));
    QCOMPARE(layer->queueCount(0), 0);
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Request cancelled"));
}

// F1 opens the help page on editing a profile, in the language in use.
void TestMainWindow::helpPage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading");
    QTest::newRow("de") << "de" << "Hilfe: Ein Profil bearbeiten" << "Ein Profil bearbeiten";
    QTest::newRow("en") << "en" << "Help: editing a profile" << "Editing a profile";
}

void TestMainWindow::helpPage()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, heading);
    auto w = windowIn(language);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    ModalCatcher catcher;
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");   // offscreen
    QTest::keyClick(w.get(), Qt::Key_F1);
    QCOMPARE(catcher.seen, 0);   // not the about box
    auto *dialog = w->findChild<QDialog *>(QStringLiteral("HelpDialog"));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), title);
    auto *text = dialog->findChild<QTextBrowser *>(QStringLiteral("HelpText"));
    QVERIFY(text);
    const QString page = text->toPlainText();
    QVERIFY2(page.startsWith(heading), qPrintable(page.left(80)));
    QVERIFY(page.contains(QLatin1String("Ctrl")) || page.contains(QLatin1String("Strg")));
    QVERIFY(page.contains(QLatin1String(".zvp")));

    // the other language: the same window, the other page
    const QString other = language == QLatin1String("de") ? QStringLiteral("en") : QStringLiteral("de");
    for (QAction *a : w->findChild<QMenu *>(QStringLiteral("menuSprache"))->actions())
        if (a->data().toString() == other)
            a->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->windowTitle() != title);
    QVERIFY(!text->toPlainText().startsWith(heading));
}

// The drive-select table: a combo box per row with the car's modes, the
// user's choices reach the layer, a mode taken twice gives way, and a new
// table replaces the old boxes.
void TestMainWindow::driveSelectTableView()
{
    auto w = windowIn(QStringLiteral("en"));
    zvoRemoteMessage *layer = w->messageLayer();
    deliver(w.get(), {response(ZVO_OBJ_SYSTEM_STATUS, "100507ffff1f"), response(ZVO_OBJ_DRIVE_SELECT, "000000030202ee")});
    auto *table = child<QTableWidget>(w.get(), "profile_select");
    QVERIFY(table->isVisibleTo(w.get()));
    QVERIFY(table->isEnabled());
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->verticalHeaderItem(0)->text(), QStringLiteral("Passive"));
    QCOMPARE(table->verticalHeaderItem(1)->text(), QStringLiteral("Map 1"));
    QCOMPARE(table->verticalHeaderItem(2)->text(), QStringLiteral("Map 2"));
    QList<QComboBox *> rows;
    for (int j = 0; j < 3; ++j)
        rows << qobject_cast<QComboBox *>(table->cellWidget(j, 0));
    QVERIFY(!rows.contains(nullptr));
    QCOMPARE(rows[0]->objectName(), QStringLiteral("Selektor_1"));
    QCOMPARE(itemsOf(rows[0]), (QStringList{"0:---", "1:Comfort", "2:Auto", "3:Dynamic", "4:Individual", "5:Efficiency"}));
    // the module's values; a mode the list lacks shows (and is) unassigned
    QCOMPARE(rows[0]->currentData().toInt(), 2);
    QCOMPARE(rows[1]->currentData().toInt(), 2);
    QCOMPARE(rows[2]->currentData().toInt(), 0);
    QCOMPARE(layer->selectorValues(), (QVector<int>{2, 2, 0}));

    // the layer makes the table unique: the view follows
    layer->enforceUniqueSelectors();
    QCOMPARE(rows[1]->currentData().toInt(), 0);

    // the user's choice reaches the layer and offers the store button
    QVERIFY(!child<QPushButton>(w.get(), "DSStore_Button")->isEnabled());
    rows[2]->setCurrentIndex(rows[2]->findData(5));
    QCOMPARE(layer->selectorValues(), (QVector<int>{2, 0, 5}));
    QVERIFY(child<QPushButton>(w.get(), "DSStore_Button")->isEnabled());
    // a mode taken by another row gives way
    rows[1]->setCurrentIndex(rows[1]->findData(5));
    QCOMPARE(layer->selectorValues(), (QVector<int>{2, 5, 0}));
    QCOMPARE(rows[2]->currentData().toInt(), 0);

    // a second table replaces the boxes
    deliver(w.get(), {response(ZVO_OBJ_DRIVE_SELECT, "000000020103")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(table->findChildren<QComboBox *>().size(), 2);
    QCOMPARE(layer->selectorValues(), (QVector<int>{1, 3}));
}

// A mode chosen for a second row is refused, and the status bar and the
// tooltip of the row that gave way say why; its next choice clears the note.
void TestMainWindow::driveModeTakenTwiceIsExplained_data()
{
    QTest::addColumn<int>("row");        // the row the user changes
    QTest::addColumn<int>("mode");       // to this mode
    QTest::addColumn<int>("refused");    // the row that goes back to "---"
    QTest::addColumn<QString>("text");

    // the module's table: Passive Comfort, Map 1 unassigned, Map 2 Efficiency
    QTest::newRow("a later row asks for a mode in use")
        << 2 << 1 << 2 << "\"Comfort\" already selects Passive: each drive mode can select one profile only.";
    QTest::newRow("an earlier row takes a later row's mode")
        << 0 << 5 << 2
        << "\"Efficiency\" now selects Passive, so Map 2 is unassigned again: each drive mode can select one "
           "profile only.";
    QTest::newRow("a free mode: no note") << 1 << 3 << -1 << QString();
}

void TestMainWindow::driveModeTakenTwiceIsExplained()
{
    QFETCH(int, row);
    QFETCH(int, mode);
    QFETCH(int, refused);
    QFETCH(QString, text);

    auto w = windowIn(QStringLiteral("en"));
    deliver(w.get(), {response(ZVO_OBJ_SYSTEM_STATUS, "100507ffff1f"), response(ZVO_OBJ_DRIVE_SELECT, "00000003010005")});
    auto *table = child<QTableWidget>(w.get(), "profile_select");
    QList<QComboBox *> rows;
    for (int j = 0; j < 3; ++j)
        rows << qobject_cast<QComboBox *>(table->cellWidget(j, 0));
    QVERIFY(!rows.contains(nullptr));
    const QString general = rows[0]->toolTip();
    QVERIFY(!general.isEmpty());
    w->statusBar()->clearMessage();

    rows[row]->setCurrentIndex(rows[row]->findData(mode));
    if (refused < 0) {
        QCOMPARE(w->statusBar()->currentMessage(), QString());
        for (QComboBox *box : rows)
            QCOMPARE(box->toolTip(), general);
        return;
    }
    QCOMPARE(rows[refused]->currentData().toInt(), 0);
    QCOMPARE(w->statusBar()->currentMessage(), text);
    QCOMPARE(rows[refused]->toolTip(), text);
    for (int j = 0; j < 3; ++j)
        if (j != refused)
            QCOMPARE(rows[j]->toolTip(), general);

    // the row's next choice goes with the general tooltip again
    rows[refused]->setCurrentIndex(rows[refused]->findData(4));
    QCOMPARE(rows[refused]->toolTip(), general);
}

void TestMainWindow::driveSelectTableFitsDefaultWindow_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    // 1024 x 768 is the size of a first start (nothing stored), the other
    // the widget tree's own.
    QTest::newRow("en, first start") << "en" << QSize(1024, 768);
    QTest::newRow("de, first start") << "de" << QSize(1024, 768);
    QTest::newRow("en, tree size") << "en" << QSize(1456, 917);
}

// The module's whole table (passive row and six profiles) is on screen at
// the window's default size: no row hides behind a scroll bar.
void TestMainWindow::driveSelectTableFitsDefaultWindow()
{
    QFETCH(QString, language);
    QFETCH(QSize, size);
    auto w = windowIn(language);
    w->resize(size);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    deliver(w.get(), {response(ZVO_OBJ_SYSTEM_STATUS, "100507ffff1f"),
                      response(ZVO_OBJ_DRIVE_SELECT, "000000070001020304050000")});
    auto *table = child<QTableWidget>(w.get(), "profile_select");
    QCOMPARE(table->rowCount(), 7);
    QCoreApplication::processEvents();
    QTRY_VERIFY(table->isVisible());
    QVERIFY(!table->verticalScrollBar()->isVisible());
    QVERIFY2(table->viewport()->height() >= table->verticalHeader()->length(),
             qPrintable(QStringLiteral("%1 < %2").arg(table->viewport()->height()).arg(table->verticalHeader()->length())));
}

namespace {

// The check box's indicator as the window's style draws it in `state`.
QImage indicator(QCheckBox *box, QStyle::State state)
{
    QStyleOptionButton option;
    option.initFrom(box);
    option.state = (option.state & ~(QStyle::State_On | QStyle::State_Off | QStyle::State_MouseOver)) | state;
    option.rect = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.translate(-option.rect.topLeft());
    box->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, box);
    return image;
}

// Pixels whose colour differs markedly between two images of one size.
int differingPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue()) > 60)
                ++n;
        }
    return n;
}

// WCAG contrast ratio of two colours.
double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

} // namespace

// An empty check box under the mouse must not look ticked: its picture is
// nearer to the empty box than to the checked one.
void TestMainWindow::hoveredEmptyCheckBoxLooksEmpty()
{
    auto w = windowIn(QStringLiteral("en"));
    auto *box = child<QCheckBox>(w.get(), "cb_CControl");
    box->setEnabled(true);
    const QImage empty = indicator(box, QStyle::State_Off);
    const QImage emptyHovered = indicator(box, QStyle::State_Off | QStyle::State_MouseOver);
    const QImage checked = indicator(box, QStyle::State_On);
    QVERIFY(!empty.isNull() && empty.size() == checked.size() && empty.size() == emptyHovered.size());
    QVERIFY(differingPixels(empty, checked) > 0);
    QVERIFY2(differingPixels(emptyHovered, empty) < differingPixels(emptyHovered, checked),
             qPrintable(QStringLiteral("%1 pixels from empty, %2 from checked")
                            .arg(differingPixels(emptyHovered, empty))
                            .arg(differingPixels(emptyHovered, checked))));
}

void TestMainWindow::linksReadableOnDarkTheme_data()
{
    QTest::addColumn<int>("role");
    QTest::newRow("link") << int(QPalette::Link);
    QTest::newRow("visited link") << int(QPalette::LinkVisited);
}

// Links in the window's boxes stand out from the dark blue background.
void TestMainWindow::linksReadableOnDarkTheme()
{
    QFETCH(int, role);
    auto w = windowIn(QStringLiteral("en"));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("<a href=\"x\">x</a>"),
                    QMessageBox::Ok, w->findChild<QWidget *>(QStringLiteral("tab")));
    box.ensurePolished();
    const QColor background(0x1c, 0x2f, 0x56);
    const QColor link = box.palette().color(QPalette::ColorRole(role));
    QVERIFY2(contrast(link, background) >= 4.5, qPrintable(link.name()));
}

ZVO_ISOLATED_TEST_MAIN(TestMainWindow, qputenv("LC_ALL", "fr_FR.UTF-8"))
#include "tst_mainwindow.moc"

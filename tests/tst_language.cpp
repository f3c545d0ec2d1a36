// The language menu, loading a catalogue at start, choosing a language and
// following a change of the system locale. The process runs with the system
// locale de_AT (set in main) so that a locale change has somewhere to go.
#include "qinteractiveplot.h"
#include "soakround.h"
#include "tst_mainwindow_fixture.h"
#include "zvopageeditor.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void startLanguage_data();
    void startLanguage();
    void chooseLanguage_data();
    void chooseLanguage();
    void localeChangeLoadsItsLanguage();
    void runLanguage_data();
    void runLanguage();
    void retranslateKeepsModuleTexts();
    void switchKeepsEditedPage_data();
    void switchKeepsEditedPage();
};

namespace {

QList<QAction *> languageActions(MainWindow *w)
{
    return w->findChild<QMenu *>(QStringLiteral("menuSprache"))->actions();
}

QAction *actionFor(MainWindow *w, const QString &code)
{
    for (QAction *a : languageActions(w))
        if (a->data().toString() == code)
            return a;
    return nullptr;
}

QString checkedCode(MainWindow *w)
{
    QString code;
    for (QAction *a : languageActions(w))
        if (a->isChecked())
            code += a->data().toString();
    return code;
}

// Counts the language changes that reach the window.
class LanguageChanges : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::LanguageChange)
            ++count;
        return false;
    }
};

} // namespace

void TestLanguage::startLanguage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("deviceLabel");
    QTest::addColumn<QString>("status");   // the start-up scan speaks last

    QTest::newRow("stored de") << "de"
                               << "de"
                               << "de" << QStringLiteral("Gerät:") << "Kein Gerät gefunden";
    QTest::newRow("stored en") << "en"
                               << "en"
                               << "en"
                               << "Device:"
                               << "No device detected";
    QTest::newRow("no catalogue for fr") << "fr"
                                         << "en" << QString() << "Device:"
                                         << "No device detected";
    QTest::newRow("empty code") << ""
                                << "en" << QString() << "Device:"
                                << "No device detected";
}

void TestLanguage::startLanguage()
{
    QFETCH(QString, stored);
    QFETCH(QString, loaded);
    QFETCH(QString, checked);
    QFETCH(QString, deviceLabel);
    QFETCH(QString, status);

    auto w = windowIn(stored);
    QCOMPARE(w->currentLanguage(), loaded);
    QCOMPARE(checkedCode(w.get()), checked);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("label"))->text(), deviceLabel);
    QCOMPARE(w->windowTitle(), QStringLiteral("zvoTonwerk Pro"));
    QCOMPARE(w->statusBar()->currentMessage(), status);
    QCOMPARE(QLocale().name().left(2), loaded);

    // one checkable, exclusive action per catalogue, each named in its own language
    const QList<QAction *> actions = languageActions(w.get());
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actionFor(w.get(), QStringLiteral("de"))->text(), QStringLiteral("Deutsch"));
    QCOMPARE(actionFor(w.get(), QStringLiteral("en"))->text(), QStringLiteral("English"));
    for (QAction *a : actions) {
        QVERIFY(a->isCheckable());
        QVERIFY(a->actionGroup() && a->actionGroup()->isExclusive());
    }
}

// A choice switches the language at once: no box, the window stays, the
// texts follow; the choice of the language already loaded changes nothing.
void TestLanguage::chooseLanguage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("reloads");
    QTest::addColumn<QString>("status");   // after a reload: the language named in that language
    QTest::addColumn<QString>("deviceLabel");

    QTest::newRow("same language") << "de"
                                   << "de" << false << QString() << QStringLiteral("Gerät:");
    QTest::newRow("german to english") << "de"
                                       << "en" << true << "Language set to English" << "Device:";
    QTest::newRow("english to german") << "en"
                                       << "de" << true << "Sprache: Deutsch" << QStringLiteral("Gerät:");
}

void TestLanguage::chooseLanguage()
{
    QFETCH(QString, stored);
    QFETCH(QString, chosen);
    QFETCH(bool, reloads);
    QFETCH(QString, status);
    QFETCH(QString, deviceLabel);

    auto w = windowIn(stored);
    w->show();
    LanguageChanges changes;
    w->installEventFilter(&changes);
    const QString before = w->statusBar()->currentMessage();

    ModalCatcher catcher;
    actionFor(w.get(), chosen)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCoreApplication::processEvents();
    QCOMPARE(catcher.seen, 0);
    QVERIFY(w->isVisible());
    QCOMPARE(w->currentLanguage(), chosen);
    QCOMPARE(checkedCode(w.get()), chosen);
    QCOMPARE(changes.count > 0, reloads);
    QCOMPARE(w->statusBar()->currentMessage(), reloads ? status : before);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("label"))->text(), deviceLabel);

    // the choice is what the next start uses
    w.reset();
    std::unique_ptr<QSettings> store(openStore());
    QCOMPARE(store->value(QStringLiteral("language")).toString(), chosen);
}

// The command line's language holds for one run: the stored one stays,
// unless the user chooses a language from the menu during that run.
void TestLanguage::runLanguage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("chosen");   // from the menu, empty: none
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("deviceLabel");
    QTest::addColumn<QString>("storedAtExit");

    QTest::newRow("en over stored de") << "de" << "en" << "" << "en" << "Device:" << "de";
    QTest::newRow("de over stored en") << "en" << "de" << "" << "de" << QStringLiteral("Gerät:") << "en";
    QTest::newRow("same as stored") << "de" << "de" << "" << "de" << QStringLiteral("Gerät:") << "de";
    QTest::newRow("no catalogue: ignored") << "en" << "fr" << "" << "en" << "Device:" << "en";
    QTest::newRow("menu choice is stored") << "de" << "en" << "en" << "en" << "Device:" << "en";
    QTest::newRow("menu choice of another") << "en" << "de" << "en" << "de" << QStringLiteral("Gerät:") << "en";
}

void TestLanguage::runLanguage()
{
    QFETCH(QString, stored);
    QFETCH(QString, run);
    QFETCH(QString, chosen);
    QFETCH(QString, loaded);
    QFETCH(QString, deviceLabel);
    QFETCH(QString, storedAtExit);

    resetStore(stored);
    std::unique_ptr<MainWindow> w(new MainWindow(nullptr, run));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(w->currentLanguage(), loaded);
    QCOMPARE(checkedCode(w.get()), loaded);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("label"))->text(), deviceLabel);
    if (!chosen.isEmpty()) {
        w->show();
        actionFor(w.get(), chosen)->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(w->currentLanguage(), chosen);
        QVERIFY(w->isVisible());
    }
    w.reset();
    std::unique_ptr<QSettings> store(openStore());
    QCOMPARE(store->value(QStringLiteral("language")).toString(), storedAtExit);
}

void TestLanguage::localeChangeLoadsItsLanguage()
{
    QCOMPARE(QLocale::system().name(), QStringLiteral("de_AT"));
    auto w = windowIn(QStringLiteral("en"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Device:"));

    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(w.get(), &change);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);

    QCOMPARE(w->currentLanguage(), QStringLiteral("de"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Gerät:"));
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("Rescan_Button"))->text(), QStringLiteral("&Suchen"));
}

// A language change re-translates the tree but keeps what the module
// reported in the status labels.
void TestLanguage::retranslateKeepsModuleTexts()
{
    auto w = windowIn(QStringLiteral("en"));
    auto *article = w->findChild<QLabel *>(QStringLiteral("label_article_id"));
    auto *software = w->findChild<QLabel *>(QStringLiteral("label_sw_info"));
    article->setText(QStringLiteral("64358"));
    software->setText(QStringLiteral("Module: 4.60 / 08-04-2016"));

    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(w.get(), &change);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);

    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("label_2"))->text(), QStringLiteral("Artikelnummer:"));
    QCOMPARE(article->text(), QStringLiteral("64358"));
    QCOMPARE(software->text(), QStringLiteral("Module: 4.60 / 08-04-2016"));
}

// Connected, with an edited page: a switch of the language changes the texts
// of the menus, the pages, their panels and the status bar at once, and the
// edit stays where it was, still marked and still undoable.
void TestLanguage::switchKeepsEditedPage_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("status");
    QTest::newRow("german to english") << "de" << "en" << "Language set to English";
    QTest::newRow("english to german") << "en" << "de" << "Sprache: Deutsch";
}

void TestLanguage::switchKeepsEditedPage()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, status);

    resetStore(from);
    zvoSim::InProcessModule module;
    QVERIFY2(module.start(), qPrintable(module.error));
    MainWindow w;
    BoxCatcher catcher(QStringLiteral("&Discard"));
    w.useDevice(module.toolEnd);
    w.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QMetaObject::invokeMethod(&w, "on_Connect_Button_clicked");
    QVERIFY2(soak::runUntil(15000, [&] { return soak::panelComplete(w) && soak::allPages(w); }),
             "no six profile pages 15 s after connecting");
    auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QWidget *page = w.findChild<QWidget *>(QStringLiteral("TabMAP_2"));
    tabs->setCurrentWidget(page);
    QCoreApplication::processEvents();

    // Profile 2's second volume point moved by 7.
    Interactive::QInteractivePlot *plot = soak::volumePlot(w, 2);
    QVERIFY(plot && plot->pointCount() >= 2);
    const QPointF p = plot->pointAt(1);
    QVERIFY(plot->movePoint(1, p.x(), p.y() >= 50 ? p.y() - 7 : p.y() + 7));
    const QMap<double, double> edited = plot->points();
    QCoreApplication::processEvents();
    QCOMPARE(tabs->tabText(tabs->indexOf(page)), QStringLiteral("Map &2 *"));

    // What the texts read in the new language, and that each changes.
    struct Text {
        std::function<QString()> shown;
        const char *context;
        const char *source;
        QString prefixOf;   // the shown text starts with the translation
    };
    auto *edit = w.findChild<QMenu *>(QStringLiteral("menuEdit"));
    auto *undo = w.findChild<QAction *>(QStringLiteral("actionUndo"));
    auto *note = w.findChild<QLabel *>(QStringLiteral("UnsavedNote"));
    auto *upload = page->findChild<QPushButton *>(QStringLiteral("upload"));
    auto *defaults = page->findChild<QPushButton *>(QStringLiteral("factorydefaults"));
    auto *active = page->findChild<QCheckBox *>(QStringLiteral("cb_ProfilActive"));
    zvoPageEditor::of(page)->pointTable(plot);   // the panel beside the plot, as when it is shown
    auto *compare = page->findChild<QToolButton *>(QStringLiteral("CompareModule"));
    auto *mapTabs = plot->parentWidget() ? qobject_cast<QTabWidget *>(plot->parentWidget()->parentWidget()) : nullptr;
    QVERIFY(edit && undo && note && upload && defaults && active);
    QVERIFY(compare);
    QVERIFY(mapTabs);
    const QList<Text> texts{
        { [&] { return edit->title(); }, "zvoEditing", "&Edit", QString() },
        { [&] { return undo->text(); }, "zvoEditing", "&Undo", QStringLiteral("prefix") },
        { [&] { return note->text(); }, "zvoEditing", "Unsaved changes: %1", QStringLiteral("Map 2") },
        { [&] { return upload->text(); }, "zvoRemoteMessage", "&Sichern", QString() },
        { [&] { return defaults->text(); }, "zvoRemoteMessage", "&Werkseinstellung Laden", QString() },
        { [&] { return active->text(); }, "zvoRemoteMessage", "Aktiv", QString() },
        { [&] { return compare->text(); }, "zvoEditing", "&Compare", QString() },
        { [&] { return mapTabs->tabText(mapTabs->indexOf(plot)); }, "zvoRemoteMessage", "Volume", QString() },
        { [&] { return plot->yAxisTitle(); }, "zvoRemoteMessage", "Volume (%)", QString() },
        { [&] { return page->findChild<QLabel *>(QStringLiteral("SliderTitle"))->text(); }, "zvoRemoteMessage",
          "Test-Dreh&zahl:", QString() },
        { [&] { return w.findChild<QMenu *>(QStringLiteral("menuFile"))->title(); }, "MainWindow", "&Programm",
          QString() },
        // what the module reported, said again in the new language
        { [&] { return w.findChild<QLabel *>(QStringLiteral("label_sw_info"))->text(); }, "zvoRemoteMessage",
          "Module: %1", QStringLiteral("4.60 / 08-04-2016") },
        { [&] { return w.findChild<QLabel *>(QStringLiteral("label_sysstate"))->text(); }, "zvoRemoteMessage",
          "Connections ok", QString() },
        { [&] { return w.findChild<QComboBox *>(QStringLiteral("comboBox_manual_supportedCars"))->itemText(0); },
          "zvoRemoteMessage", "-- Bitte Fahrzeug wählen --", QString() },
        { [&] { return w.findChild<QTableWidget *>(QStringLiteral("profile_select"))->verticalHeaderItem(0)->text(); },
          "zvoRemoteMessage", "Passive", QString() },
        { [&] { return w.findChild<QPushButton *>(QStringLiteral("Connect_Button"))->text(); }, "MainWindow",
          "&Verbindung trennen", QString() },
    };
    QStringList before;
    for (const Text &t : texts)
        before << t.shown();

    ModalCatcher boxes;
    actionFor(&w, to)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCoreApplication::processEvents();
    QCOMPARE(boxes.seen, 0);
    QVERIFY(w.isVisible());
    QCOMPARE(w.statusBar()->currentMessage(), status);

    for (int i = 0; i < texts.size(); ++i) {
        const Text &t = texts.at(i);
        const QString shown = t.shown();
        QString wanted = QCoreApplication::translate(t.context, t.source);
        if (t.prefixOf == QLatin1String("prefix"))
            QVERIFY2(shown.startsWith(wanted + QLatin1Char(' ')), qPrintable(shown));
        else if (!t.prefixOf.isEmpty())
            QCOMPARE(shown, wanted.arg(t.prefixOf));
        else
            QCOMPARE(shown, wanted);
        QVERIFY2(shown != before.at(i), qPrintable(shown));
    }

    // The edit is still there, marked and undoable; the connection stands.
    QCOMPARE(plot->points(), edited);
    QCOMPARE(tabs->tabText(tabs->indexOf(page)), QStringLiteral("Map &2 *"));
    QVERIFY(soak::connected(w));
    undo->trigger();
    QVERIFY(plot->points() != edited);
    QMetaObject::invokeMethod(&w, "on_Connect_Button_clicked");
}

ZVO_ISOLATED_TEST_MAIN(TestLanguage, qputenv("LC_ALL", "de_AT.UTF-8"))
#include "tst_language.moc"

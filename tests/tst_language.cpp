// The language menu, loading a catalogue at start, choosing a language and
// following a change of the system locale. The process runs with the system
// locale de_AT (set in main) so that a locale change has somewhere to go.
#include "tst_mainwindow_fixture.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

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

// Any choice asks for a restart and closes the window; the choice of the
// language already loaded does not load it again.
void TestLanguage::chooseLanguage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<bool>("reloads");
    QTest::addColumn<QString>("status");   // after a reload: the language named in that language

    QTest::newRow("same language") << "de"
                                   << "de"
                                   << "Neustart erforderlich!" << false << QString();
    QTest::newRow("german to english") << "de"
                                       << "en"
                                       << "Restart required!" << true << "Language set to English";
    QTest::newRow("english to german") << "en"
                                       << "de"
                                       << "Neustart erforderlich!" << true << "Sprache umgestellt zu Deutsch";
}

void TestLanguage::chooseLanguage()
{
    QFETCH(QString, stored);
    QFETCH(QString, chosen);
    QFETCH(QString, boxText);
    QFETCH(bool, reloads);
    QFETCH(QString, status);

    auto w = windowIn(stored);
    w->show();
    LanguageChanges changes;
    w->installEventFilter(&changes);

    ModalCatcher catcher;
    actionFor(w.get(), chosen)->trigger();
    QCOMPARE(catcher.seen, 1);
    QCOMPARE(catcher.text, boxText);
    QCOMPARE(catcher.buttons, QStringList(QStringLiteral("&OK")));
    QVERIFY(!w->isVisible());
    QCOMPARE(w->currentLanguage(), chosen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(changes.count > 0, reloads);
    if (reloads)
        QCOMPARE(w->statusBar()->currentMessage(), status);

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
        ModalCatcher catcher;
        actionFor(w.get(), chosen)->trigger();
        QCOMPARE(catcher.seen, 1);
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

ZVO_ISOLATED_TEST_MAIN(TestLanguage, qputenv("LC_ALL", "de_AT.UTF-8"))
#include "tst_language.moc"

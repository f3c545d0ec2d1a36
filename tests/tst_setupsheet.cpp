// The set-up sheet as a PDF: one page per profile, the module's six or the
// one of a file page; in the interface's language; nothing without a
// profile.
#include "soakround.h"
#include "tst_mainwindow_fixture.h"
#include "setupsheet.h"
#include "zvoeditsession.h"
#include "zvopageeditor.h"
#include "zvoprofiledocument.h"
#include "zvoprofilefile.h"

#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Pages of a PDF as QPdfWriter writes it: one "/Type /Page" dictionary each.
int pdfPages(const QString &path)
{
    // A file that cannot be opened or does not start with the PDF signature gives -1, a count that
    // no test expects, so the comparison fails instead of passing as an empty document.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    if (!data.startsWith("%PDF-"))
        return -1;
    int pages = 0;
    // The text searched for is 11 characters long and also begins "/Type /Pages", the node of the
    // page tree. The character behind the match decides: an 's' at at + 11 is a letter and is
    // skipped, a line end or a space counts as a page. Each search starts one byte after the last
    // match, so the loop moves on to the end.
    for (int at = data.indexOf("/Type /Page"); at >= 0; at = data.indexOf("/Type /Page", at + 1))
        if (at + 11 < data.size() && !QChar::isLetter(uchar(data.at(at + 11))))
            ++pages;
    return pages;
}

// Polled while the module is being read: false as long as one of TabMAP_1 to TabMAP_6 is not yet
// in the window's object tree.
bool allPages(MainWindow &w)
{
    for (int n = 1; n <= 6; ++n)
        if (!w.findChild<QWidget *>(QStringLiteral("TabMAP_%1").arg(n)))
            return false;
    return true;
}

} // namespace

class TestSetupSheet : public QObject
{
    Q_OBJECT

private slots:
    void moduleSheet_data();
    void moduleSheet();
    void filePageSheet();
    void nothingToPrint();
};

// The article number is the same in both rows; only the words around it change with the language.
void TestSetupSheet::moduleSheet_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("article");
    QTest::newRow("English") << "en" << "Tonwerk 64358: set-up" << "Article number";
    QTest::newRow("German") << "de" << "Tonwerk 64358: Einstellungen" << "Artikelnummer";
}

void TestSetupSheet::moduleSheet()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, article);
    zvoSim::InProcessModule module;
    QVERIFY2(module.start(), qPrintable(module.error));
    std::unique_ptr<MainWindow> w = windowIn(language);
    // The button text given to the catcher has to be in the language of the window, so it follows
    // the row.
    BoxCatcher catcher(language == QLatin1String("de") ? QStringLiteral("&Verwerfen") : QStringLiteral("&Discard"));
    w->useDevice(module.toolEnd);
    QMetaObject::invokeMethod(w.get(), "on_Connect_Button_clicked");
    // The sheet is taken only when the panel is complete, all six pages exist and the message
    // layer is idle. Without this wait the counts below would depend on how far the start-up had
    // come.
    QVERIFY(soak::runUntil(15000, [&] { return soak::panelComplete(*w) && allPages(*w) && !w->messageLayer()->isBusy(); }));
    const zvoSetupSheet sheet = w->setupSheet();
    QCOMPARE(sheet.title, title);
    QCOMPARE(sheet.profiles.size(), 6);
    QVERIFY(!sheet.facts.isEmpty());
    QCOMPARE(sheet.facts.first().first, article);
    QCOMPARE(sheet.facts.first().second, QStringLiteral("64358"));
    QCOMPARE(sheet.driveSelect.size(), 7);
    for (const zvoSetupSheet::Profile &p : sheet.profiles)
        QVERIFY2(p.note.isEmpty(), qPrintable(p.note));   // what the module holds
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    QString error;
    QVERIFY2(w->writeSetupSheet(path, &error), qPrintable(error));
    QCOMPARE(pdfPages(path), 6);
    // a page that differs from what the module holds (edited, or only
    // tested) is marked as not stored
    const auto *editing = w->findChild<zvoEditSession *>(QStringLiteral("EditSession"));
    // modulePage() counts from 1 here while the sheet's list counts from 0: page 2 is
    // profiles.at(1) below.
    zvoProfileDocument *second = zvoPageEditor::of(editing->modulePage(2))->document();
    // Works on a copy of the map and hands it back with setMap(). QMap::insert() on an existing
    // key replaces its value, so the first point goes up by 1 and the number of points stays. An
    // empty map gets the point 1000 -> 50, so the page differs from the module in either case.
    QMap<double, double> volume = second->profile().maps[zvoMapVolume];
    if (volume.isEmpty())
        volume.insert(1000, 50);
    else
        volume.insert(volume.firstKey(), volume.first() + 1);
    second->setMap(zvoMapVolume, volume);
    const zvoSetupSheet edited = w->setupSheet();
    QVERIFY(edited.profiles.at(0).note.isEmpty());
    QVERIFY2(!edited.profiles.at(1).note.isEmpty(), "an edited page printed as the module's");
    QMetaObject::invokeMethod(w.get(), "on_Connect_Button_clicked");
}

void TestSetupSheet::filePageSheet()
{
    QTemporaryDir dir;
    zvoProfile profile;
    // Forty points with the keys 600, 700 and so on up to 4500 and the values 0 to 39.
    for (int i = 0; i < 40; ++i)
        profile.maps[zvoMapVolume].insert(100 * i + 600, i % 100);
    const QString file = dir.filePath(QStringLiteral("car.zvp"));
    QVERIFY(zvoWriteProfileFile(file, profile).ok());
    std::unique_ptr<MainWindow> w = windowIn(QStringLiteral("en"));
    // No module is connected in this test, so the sheet can only come from the file's page: one
    // profile, titled with the file name, and no facts.
    QCOMPARE(w->openProfileFiles({ file }), 1);
    const zvoSetupSheet sheet = w->setupSheet();
    QCOMPARE(sheet.profiles.size(), 1);
    QCOMPARE(sheet.profiles.first().title, QStringLiteral("car.zvp"));
    QVERIFY2(sheet.profiles.first().note.contains(QStringLiteral("car.zvp")), qPrintable(sheet.profiles.first().note));
    QVERIFY(sheet.facts.isEmpty());
    // The map has gone through the file, the page and the sheet and must come out point for point
    // as it was written.
    QCOMPARE(sheet.profiles.first().profile.maps[zvoMapVolume], profile.maps[zvoMapVolume]);
    const QString path = dir.filePath(QStringLiteral("car.pdf"));
    QVERIFY(w->writeSetupSheet(path));
    QCOMPARE(pdfPages(path), 1);
}

void TestSetupSheet::nothingToPrint()
{
    // A fresh window with neither module nor file: the call fails with a text for the user and
    // must not leave an empty PDF behind.
    std::unique_ptr<MainWindow> w = windowIn(QStringLiteral("en"));
    QTemporaryDir dir;
    QString error;
    QVERIFY(!w->writeSetupSheet(dir.filePath(QStringLiteral("none.pdf")), &error));
    QCOMPARE(error, QStringLiteral("There is no profile to print: connect a module or open a profile file."));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
    // A folder that cannot be written.
    std::unique_ptr<MainWindow> w2 = windowIn(QStringLiteral("en"));
    // One default profile keeps the sheet from being empty, so the refusal below comes from the
    // path, whose folders do not exist in the fresh temporary folder.
    zvoSetupSheet sheet;
    sheet.profiles << zvoSetupSheet::Profile();
    QVERIFY(!zvoWriteSetupSheetPdf(dir.filePath(QStringLiteral("missing/dir/x.pdf")), sheet, &error));
    QVERIFY(!error.isEmpty());
}

ZVO_ISOLATED_TEST_MAIN(TestSetupSheet, )
#include "tst_setupsheet.moc"

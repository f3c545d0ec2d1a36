// Profile files on pages of their own, with and without a module: open,
// edit, save and open again byte for byte (files the tool exported, files
// as the module sent them, the files of a backup), sending a file's profile
// to a module that cannot take all of it (listed, nothing sent) or can,
// the question when the window closes over unsaved files, and what fits a
// module.
#include "qinteractiveplot.h"
#include "connectedwindow.h"
#include "soakround.h"
#include "tst_mainwindow_fixture.h"
#include "boxcatcher.h"
#include "maprulerows.h"
#include "modulestate.h"
#include "zvomaprules.h"
#include "zvoeditsession.h"
#include "zvopageeditor.h"
#include "zvoprofiledocument.h"
#include "zvoprofilefile.h"
#include "zvoprofilefit.h"
#include "zvoprofilepage.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QUndoStack>

using Interactive::QInteractivePlot;
using Map = QMap<double, double>;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QWidget *modulePage(MainWindow &w, int profile)
{
    return w.findChild<QWidget *>(QStringLiteral("TabMAP_%1").arg(profile));
}

zvoEditSession *sessionOf(MainWindow &w)
{
    return w.findChild<zvoEditSession *>(QStringLiteral("EditSession"));
}

QString tabTextOf(MainWindow &w, QWidget *page)
{
    auto *tabs = soak::child<QTabWidget>(w, "tabWidget");
    return tabs->tabText(tabs->indexOf(page));
}

QInteractivePlot *plotOf(QWidget *page, const char *name = "PlotVolume")
{
    return page ? page->findChild<QInteractivePlot *>(QLatin1String(name)) : nullptr;
}

// A window connected to a fresh in-process module, with its six pages.
using Connected = ConnectedWindow;

} // namespace

class TestProfileFiles : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void filePageOffersEverything();
    void damagedFileOpensNothing();
    void fit_data();
    void fit();
    void sendRefusedWhenTheModuleCannotTakeIt();
    void sendStoresIntoTheSlot();
    void mapRules_data();
    void mapRules();
    void sendKeepsTheMapRules_data();
    void sendKeepsTheMapRules();
    void modulePageKeepsTheMapRules_data();
    void modulePageKeepsTheMapRules();
    void closingAsksAboutFiles_data();
    void closingAsksAboutFiles();
    void closingAFilePageAsks_data();
    void closingAFilePageAsks();
    void changedOnDisk_data();
    void changedOnDisk();
};

// A file opened without a module, saved, opened again and saved again: the
// same bytes each time, the bytes "File Export" of a module page writes for
// the same profile; an edit saved comes back.
void TestProfileFiles::roundTrip_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("the tool's export") << "export";
    QTest::newRow("as the module sent it") << "module";
    QTest::newRow("a backup's file") << "backup";
}

void TestProfileFiles::roundTrip()
{
    QFETCH(QString, source);
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original.zvp"));
    QByteArray exported;   // "File Export" of the same profile on a module page
    {
        Connected c;
        QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
        zvoRemoteMessage *layer = c.w().messageLayer();
        const QByteArray chain = layer->moduleProfiles().value(2);
        QVERIFY(!chain.isEmpty());
        if (source == QLatin1String("export")) {
            QVERIFY(layer->exportProfileFile(1, original));
        } else if (source == QLatin1String("module")) {
            QVERIFY(zvoWriteProfileFile(original, chain).ok());
        } else {
            QSignalSpy written(layer, &zvoRemoteMessage::backupWritten);
            QVERIFY(layer->backUpModuleProfiles(QStringLiteral("test")));
            QCOMPARE(written.size(), 1);
            const QString folder = written.first().first().toString();
            QVERIFY(QFile::copy(QDir(folder).filePath(QStringLiteral("profile-2.zvp")), original));
            QCOMPARE(bytesOf(original), zvoProfileFileBytes(chain));
        }
        // The module page's export of what the file holds.
        c.catcher.setAnswer(QStringLiteral("&Discard"));
        QVERIFY(layer->importProfileFile(3, original));
        QVERIFY(layer->exportProfileFile(3, dir.filePath(QStringLiteral("exported.zvp"))));
        exported = bytesOf(dir.filePath(QStringLiteral("exported.zvp")));
        QVERIFY(!exported.isEmpty());
    }

    // No module from here on.
    std::unique_ptr<MainWindow> w = windowIn(QStringLiteral("en"));
    BoxCatcher catcher;
    zvoEditSession *session = sessionOf(*w);
    QStringList answers;
    session->setProfileFileQuestion([&](bool) { return answers.isEmpty() ? QString() : answers.takeFirst(); });
    QCOMPARE(w->openProfileFiles({ original }), 1);
    QWidget *page = session->pagesWithoutModule().value(0);
    QVERIFY(page);
    QCOMPARE(tabTextOf(*w, page), QStringLiteral("original.zvp"));
    QVERIFY(!zvoPageEditor::of(page)->isModified());
    QVERIFY(!session->saveAction()->isEnabled() || soak::child<QTabWidget>(*w, "tabWidget")->currentWidget() == page);

    // "File Export" on the file page writes the same bytes.
    answers << dir.filePath(QStringLiteral("button.zvp"));
    page->findChild<QPushButton *>(QStringLiteral("fileexport"))->click();
    QCOMPARE(bytesOf(dir.filePath(QStringLiteral("button.zvp"))), exported);

    const QString first = dir.filePath(QStringLiteral("first.zvp"));
    answers << first;
    QVERIFY(session->savePage(page, true));
    QCOMPARE(bytesOf(first), exported);
    QCOMPARE(tabTextOf(*w, page), QStringLiteral("first.zvp"));

    // Opened again and saved again: the same bytes.
    QWidget *again = session->openProfileFile(first);
    QCOMPARE(again, page);   // open already: shown
    session->closePage(page);
    again = session->openProfileFile(first);
    QVERIFY(again);
    const QString second = dir.filePath(QStringLiteral("second"));   // the extension is added
    answers << second;
    QVERIFY(session->savePage(again, true));
    QCOMPARE(bytesOf(second + QStringLiteral(".zvp")), exported);

    // An edit, saved with Save (Ctrl+S), comes back.
    QInteractivePlot *plot = plotOf(again);
    const QPointF p = plot->pointAt(1);
    plot->movePoint(1, p.x(), p.y() >= 50 ? p.y() - 9 : p.y() + 9);
    const Map edited = plot->points();
    QCOMPARE(tabTextOf(*w, again), QStringLiteral("second.zvp *"));
    soak::child<QTabWidget>(*w, "tabWidget")->setCurrentWidget(again);
    QVERIFY(session->saveAction()->isEnabled());
    session->saveAction()->trigger();
    QCOMPARE(tabTextOf(*w, again), QStringLiteral("second.zvp"));
    const QByteArray saved = bytesOf(second + QStringLiteral(".zvp"));
    QVERIFY(saved != exported);
    session->closePage(again);
    QWidget *third = session->openProfileFile(second + QStringLiteral(".zvp"));
    QVERIFY(third);
    QCOMPARE(plotOf(third)->points(), edited);
    answers << dir.filePath(QStringLiteral("third.zvp"));
    QVERIFY(session->savePage(third, true));
    QCOMPARE(bytesOf(dir.filePath(QStringLiteral("third.zvp"))), saved);
    QCOMPARE(catcher.boxes.size(), 0);
}

// Without a module a file page has every map and switch, the plots take as
// many points as a profile can carry, Test/Save/Load are off and "Send to
// module..." waits for a module; the files of the command line each get a
// page, the first shown.
void TestProfileFiles::filePageOffersEverything()
{
    QTemporaryDir dir;
    zvoProfile profile;
    profile.maps[zvoMapVolume] = { { 600, 20 }, { 7200, 90 } };
    const QString a = dir.filePath(QStringLiteral("a.zvp"));
    const QString b = dir.filePath(QStringLiteral("b.zvp"));
    QVERIFY(zvoWriteProfileFile(a, profile).ok());
    QVERIFY(zvoWriteProfileFile(b, profile).ok());
    std::unique_ptr<MainWindow> w = windowIn(QStringLiteral("en"));
    QCOMPARE(w->openProfileFiles({ a, b }), 2);
    auto *tabs = soak::child<QTabWidget>(*w, "tabWidget");
    QWidget *page = tabs->currentWidget();
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("a.zvp"));
    QCOMPARE(page->findChildren<QInteractivePlot *>().size(), 7);
    for (const char *box : { "cb_ProfilActive", "cb_RoarActive", "cb_AlwaysRoarActive", "cb_irregularRunActive" })
        QVERIFY2(page->findChild<QCheckBox *>(QLatin1String(box)), box);
    QCOMPARE(plotOf(page)->pointMaximum(), zvoFileCapabilities().maxPoints());
    QVERIFY(zvoFileCapabilities().maxPoints() > 15);
    QCOMPARE(plotOf(page, "EngineRoarMap")->pointMaximum(), kMaxEngineRoarEntries);
    for (const char *name : { "test", "upload", "download", "factorydefaults", "sendtomodule" })
        QVERIFY2(!page->findChild<QPushButton *>(QLatin1String(name))->isEnabled(), name);
    QVERIFY(page->findChild<QPushButton *>(QStringLiteral("fileexport"))->isEnabled());

    // "File Import" fills the page; it then differs from its own file, and
    // undo takes the import back.
    zvoProfile other = profile;
    other.maps[zvoMapVolume] = { { 600, 35 }, { 4000, 50 }, { 7200, 60 } };
    const QString c = dir.filePath(QStringLiteral("c.zvp"));
    QVERIFY(zvoWriteProfileFile(c, other).ok());
    zvoEditSession *session = sessionOf(*w);
    session->setProfileFileQuestion([&](bool) { return c; });
    page->findChild<QPushButton *>(QStringLiteral("fileimport"))->click();
    QCOMPARE(plotOf(page)->points(), other.maps[zvoMapVolume]);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("a.zvp *"));
    zvoPageEditor::of(page)->undoStack()->undo();
    QCOMPARE(plotOf(page)->points(), profile.maps[zvoMapVolume]);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("a.zvp"));

    // A profile of the largest point count in every map fits a message.
    zvoProfile full;
    const int max = zvoFileCapabilities().maxPoints();
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type) {
        const int n = type == zvoMapEngineRoar ? kMaxEngineRoarEntries : max;
        for (int i = 0; i < n; ++i)
            full.maps[type].insert(i, type == zvoMapThrottleVolume || type == zvoMapSpeedVolume ? 1 : 100);
    }
    QByteArray chain;
    QVERIFY(zvoBuildProfileChain(full, chain));
    // One more in every map would not.
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if (type != zvoMapEngineRoar)
            full.maps[type].insert(max, 1);
    QVERIFY(!zvoBuildProfileChain(full, chain));
}

void TestProfileFiles::damagedFileOpensNothing()
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.zvp"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a profile");
    f.close();
    zvoProfile profile;
    const QString good = dir.filePath(QStringLiteral("good.zvp"));
    QVERIFY(zvoWriteProfileFile(good, profile).ok());
    std::unique_ptr<MainWindow> w = windowIn(QStringLiteral("en"));
    BoxCatcher catcher;
    QCOMPARE(w->openProfileFiles({ bad, dir.filePath(QStringLiteral("missing.zvp")), good }), 1);
    QCOMPARE(catcher.boxes.size(), 2);
    QCOMPARE(catcher.boxes[0].text,
             QStringLiteral("Incompatible or invalid file!\n\n") + QDir::toNativeSeparators(bad));   // names the file
    QVERIFY2(catcher.boxes[1].text.contains(QStringLiteral("missing.zvp")), qPrintable(catcher.boxes[1].text));
    QCOMPARE(sessionOf(*w)->pagesWithoutModule().size(), 1);
}

void TestProfileFiles::fit_data()
{
    QTest::addColumn<int>("mapType");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<int>("maxPoints");
    QTest::addColumn<quint8>("options");
    QTest::addColumn<quint8>("offeredOptions");
    QTest::addColumn<QString>("problems");   // kinds, in order: m missing, p points, o options

    QTest::newRow("fits") << int(zvoMapVolume) << 15 << true << 15 << quint8(1) << quint8(0x0F) << "";
    QTest::newRow("one point too many") << int(zvoMapVolume) << 16 << true << 15 << quint8(0) << quint8(0x0F) << "p";
    QTest::newRow("no limit") << int(zvoMapVolume) << 300 << true << 0 << quint8(0) << quint8(0x0F) << "";
    QTest::newRow("map missing") << int(zvoMapRpmTranslation) << 3 << false << 15 << quint8(0) << quint8(0x0F) << "m";
    QTest::newRow("missing map at its default") << int(zvoMapSpeedVolume) << -1 << false << 15 << quint8(0)
                                                << quint8(0x0F) << "";
    QTest::newRow("switch missing") << int(zvoMapVolume) << 2 << true << 15 << quint8(0x09) << quint8(0x01) << "o";
    QTest::newRow("everything") << int(zvoMapIrregularRun) << 20 << false << 15 << quint8(0x04) << quint8(0x01) << "mo";
}

void TestProfileFiles::fit()
{
    QFETCH(int, mapType);
    QFETCH(int, points);
    QFETCH(bool, offered);
    QFETCH(int, maxPoints);
    QFETCH(quint8, options);
    QFETCH(quint8, offeredOptions);
    QFETCH(QString, problems);

    zvoProfile profile;
    profile.optionBits = options;
    if (points < 0)
        profile.maps[mapType] = zvoProfileDefaultMap(mapType);
    for (int i = 0; i < points; ++i)
        profile.maps[mapType].insert(600 + 10 * i, 50);
    ProfileCapabilities caps = zvoFileCapabilities();
    caps.bytes[7] = quint8(maxPoints >> 8);
    caps.bytes[8] = quint8(maxPoints);
    caps.bytes[9] = offeredOptions;
    if (!offered) {
        const int byte = mapType == zvoMapVolume ? 2 : mapType == zvoMapIrregularRun ? 3
                       : mapType == zvoMapRpmTranslation ? 4 : mapType == zvoMapSpeedVolume ? 10 : 0;
        QVERIFY(byte);
        caps.bytes[byte] = 0;
    }
    QString kinds;
    for (const zvoFitProblem &p : zvoProfileFit(profile, caps)) {
        kinds += p.kind == zvoFitProblem::MapMissing ? 'm' : p.kind == zvoFitProblem::TooManyPoints ? 'p' : 'o';
        if (p.kind == zvoFitProblem::TooManyPoints) {
            QCOMPARE(p.points, points);
            QCOMPARE(p.maxPoints, maxPoints);
        }
        if (p.kind == zvoFitProblem::OptionsMissing)
            QCOMPARE(p.options, quint8(options & ~offeredOptions));
    }
    QCOMPARE(kinds, problems);
}

// A file page with more points than the module takes: the message names
// the map and the counts, nothing goes to the module, its page stays.
void TestProfileFiles::sendRefusedWhenTheModuleCannotTakeIt()
{
    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    QTemporaryDir dir;
    zvoProfile profile;
    for (int i = 0; i < 20; ++i)
        profile.maps[zvoMapVolume].insert(600 + 100 * i, 40);
    const QString path = dir.filePath(QStringLiteral("many.zvp"));
    QVERIFY(zvoWriteProfileFile(path, profile).ok());
    zvoEditSession *session = sessionOf(c.w());
    QWidget *page = session->openProfileFile(path);
    QVERIFY(page);
    QVERIFY(page->findChild<QPushButton *>(QStringLiteral("sendtomodule"))->isEnabled());
    const Map before = plotOf(modulePage(c.w(), 2))->points();
    QSignalSpy sent(c.w().messageLayer(), &zvoRemoteMessage::profileSent);
    session->setSendQuestion([](int *number, bool *store) {
        *number = 2;
        *store = true;
        return true;
    });
    const int boxes = c.catcher.boxes.size();
    QVERIFY(!session->sendToModule(page));
    QCOMPARE(c.catcher.boxes.size(), boxes + 1);
    QCOMPARE(c.catcher.boxes.last().title, QStringLiteral("Send to module"));
    QCOMPARE(c.catcher.boxes.last().text,
             QStringLiteral("Nothing was sent. The module cannot take everything of many.zvp:\n"
                            "Volume: 20 points, the module takes at most 15."));
    QCOMPARE(sent.size(), 0);
    QVERIFY(!c.w().messageLayer()->isBusy());
    QCOMPARE(plotOf(modulePage(c.w(), 2))->points(), before);
}

// A file page that fits goes into the slot's page and is stored there, a
// backup first; the module's page then shows it and is not marked.
void TestProfileFiles::sendStoresIntoTheSlot()
{
    Connected c;
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    QTemporaryDir dir;
    zvoProfile profile = zvoPageEditor::of(modulePage(c.w(), 1))->document()->profile();
    // within the volume map's limits (600 to 7200 rpm)
    profile.maps[zvoMapVolume] = { { 600, 10 }, { 3000, 55 }, { 7200, 80 } };
    const QString path = dir.filePath(QStringLiteral("fits.zvp"));
    QVERIFY(zvoWriteProfileFile(path, profile).ok());
    zvoEditSession *session = sessionOf(c.w());
    QWidget *page = session->openProfileFile(path);
    QVERIFY(page);
    zvoRemoteMessage *layer = c.w().messageLayer();
    QSignalSpy backups(layer, &zvoRemoteMessage::backupWritten);
    QList<int> codes;
    connect(layer, &zvoRemoteMessage::profileWriteConfirmed, this, [&](int number, int code) {
        if (number == 4)
            codes << code;
    });
    session->setSendQuestion([](int *number, bool *store) {
        *number = 4;
        *store = true;
        return true;
    });
    QVERIFY(session->sendToModule(page));
    QVERIFY2(soak::runUntil(15000, [&] { return !codes.isEmpty() && !layer->isBusy(); }), "no answer 15 s later");
    QCOMPARE(codes, QList<int>{ 5 });
    QCOMPARE(backups.size(), 1);
    QCOMPARE(plotOf(modulePage(c.w(), 4))->points(), profile.maps[zvoMapVolume]);
    QCOMPARE(tabTextOf(c.w(), modulePage(c.w(), 4)), QStringLiteral("Map &4"));
    QCOMPARE(zvoParseProfileChain(layer->moduleProfiles().value(4)).maps[zvoMapVolume], profile.maps[zvoMapVolume]);
    QCOMPARE(tabTextOf(c.w(), page), QStringLiteral("fits.zvp"));
}

// Every map the codec knows has rules that its own default, the emulator's
// factory profiles and a profile read back from its chain keep.
void TestProfileFiles::mapRules_data()
{
    QTest::addColumn<int>("mapType");
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        QTest::newRow(qPrintable(QString::number(type))) << type;
}

void TestProfileFiles::mapRules()
{
    QFETCH(int, mapType);
    const zvoMapRules &rules = zvoMapRulesOf(mapType);
    QCOMPARE(rules.mapType, mapType);
    QVERIFY(rules.offeredBy(zvoFileCapabilities()));
    QVERIFY(!rules.shownTitle().isEmpty());
    QCOMPARE(rules.defaultMap, zvoProfileDefaultMap(mapType));
    const ProfileCapabilities caps = zvoFileCapabilities();
    if (!rules.defaultMap.isEmpty()) {
        zvoProfile p;
        p.maps[mapType] = rules.defaultMap;
        QVERIFY2(zvoProfileFit(p, caps).isEmpty(), qPrintable(zvoFitProblemLines(zvoProfileFit(p, caps))));
    }
    for (int n = 1; n <= 6; ++n) {
        const QByteArray chain = zvoSim::ModuleState::defaultProfile(n);
        zvoProfile p;
        p.maps[mapType] = zvoParseProfileChain(chain).maps[mapType];
        QVERIFY2(zvoProfileFit(p, caps).isEmpty(), qPrintable(zvoFitProblemLines(zvoProfileFit(p, caps))));
        QVERIFY2(zvoProfileChainFit(chain, caps).isEmpty(), qPrintable(zvoFitProblemLines(zvoProfileChainFit(chain, caps))));
    }
    // the plots of a file page hold what the rules allow
    QCOMPARE(rules.maxPoints(caps), mapType == zvoMapEngineRoar ? kMaxEngineRoarEntries : int(caps.maxPoints()));
}

// The rows tst_cli runs through zvotonwerk-cli write: a file page holding
// the row's profile is sent, or refused with the same reason.
void TestProfileFiles::sendKeepsTheMapRules_data()
{
    mapRuleRows::addColumns();
    mapRuleRows::addRows();
}

void TestProfileFiles::sendKeepsTheMapRules()
{
    QFETCH(zvoProfile, profile);
    QFETCH(quint32, mapsOffered);
    QFETCH(QString, reason);
    Connected c(0, [mapsOffered](zvoSim::SimConfig &config) { config.mapsOffered = mapsOffered; });
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rule.zvp"));
    QVERIFY(zvoWriteProfileFile(path, profile).ok());
    zvoEditSession *session = sessionOf(c.w());
    QWidget *page = session->openProfileFile(path);
    QVERIFY(page);
    // held in memory as given (a file cannot hold 500 % or x 1000.5)
    zvoPageEditor::of(page)->document()->load(mapRuleRows::asImported(profile), zvoProfileDocument::FromFile, path);
    zvoRemoteMessage *layer = c.w().messageLayer();
    QSignalSpy sent(layer, &zvoRemoteMessage::profileSent);
    QList<int> codes;
    connect(layer, &zvoRemoteMessage::profileWriteConfirmed, this, [&](int number, int code) {
        if (number == 2)
            codes << code;
    });
    session->setSendQuestion([](int *number, bool *store) {
        *number = 2;
        *store = true;
        return true;
    });
    const int boxes = c.catcher.boxes.size();
    if (reason.isEmpty()) {
        QVERIFY(session->sendToModule(page));
        QVERIFY2(soak::runUntil(15000, [&] { return !codes.isEmpty() && !layer->isBusy(); }), "no answer 15 s later");
        QCOMPARE(codes, QList<int>{ 5 });
        return;
    }
    QVERIFY(!session->sendToModule(page));
    QCOMPARE(c.catcher.boxes.size(), boxes + 1);
    QCOMPARE(c.catcher.boxes.last().text,
             QStringLiteral("Nothing was sent. The module cannot take everything of rule.zvp:\n") + reason);
    QCOMPARE(sent.size(), 0);
}

// A module's own page decides as "Send to module…" does: its "Save" and "Test" check
// the profile its document holds against the module and the maps' rules
// before anything is sent, and names what breaks them in the same words.
void TestProfileFiles::modulePageKeepsTheMapRules_data()
{
    mapRuleRows::addColumns();
    mapRuleRows::addRows();
}

void TestProfileFiles::modulePageKeepsTheMapRules()
{
    QFETCH(zvoProfile, profile);
    QFETCH(quint32, mapsOffered);
    QFETCH(QString, pageReason);
    Connected c(0, [mapsOffered](zvoSim::SimConfig &config) { config.mapsOffered = mapsOffered; });
    QVERIFY2(c.failure.isEmpty(), qPrintable(c.failure));
    QWidget *page = modulePage(c.w(), 2);
    QVERIFY(page);
    // held in memory as given (the window could not make 500 % or x 1000.5)
    zvoPageEditor::of(page)->document()->load(mapRuleRows::asImported(profile), zvoProfileDocument::FromFile);
    zvoRemoteMessage *layer = c.w().messageLayer();
    QSignalSpy sent(layer, &zvoRemoteMessage::profileSent);
    QList<int> codes;
    connect(layer, &zvoRemoteMessage::profileWriteConfirmed, this, [&](int number, int code) {
        if (number == 2)
            codes << code;
    });
    const int boxes = c.catcher.boxes.size();
    page->findChild<QPushButton *>(QStringLiteral("upload"))->click();
    if (pageReason.isEmpty()) {
        QVERIFY2(soak::runUntil(15000, [&] { return !codes.isEmpty() && !layer->isBusy(); }), "no answer 15 s later");
        QCOMPARE(codes, QList<int>{ 5 });
        QCOMPARE(sent.size(), 1);
        return;
    }
    QCOMPARE(c.catcher.boxes.size(), boxes + 1);
    QCOMPARE(c.catcher.boxes.last().title, QStringLiteral("Data transfer to the module"));
    const QString refused = QStringLiteral("Nothing was sent. The module cannot take everything of Map 2:\n") + pageReason;
    QCOMPARE(c.catcher.boxes.last().text, refused);
    // "Test" decides the same
    page->findChild<QPushButton *>(QStringLiteral("test"))->click();
    QCOMPARE(c.catcher.boxes.size(), boxes + 2);
    QCOMPARE(c.catcher.boxes.last().text, refused);
    QCOMPARE(sent.size(), 0);
    QVERIFY(codes.isEmpty());
}

// Closing the window over an unsaved file page: Save writes it and closes,
// Discard closes, Cancel keeps the window open and the file as it was.
void TestProfileFiles::closingAsksAboutFiles_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    QTest::newRow("save") << "&Save" << true << true;
    QTest::newRow("discard") << "&Discard" << true << false;
    QTest::newRow("cancel") << "&Cancel" << false << false;
}

void TestProfileFiles::closingAsksAboutFiles()
{
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    QTemporaryDir dir;
    zvoProfile profile;
    profile.maps[zvoMapVolume] = { { 600, 20 }, { 7200, 90 } };
    const QString path = dir.filePath(QStringLiteral("edit.zvp"));
    QVERIFY(zvoWriteProfileFile(path, profile).ok());
    const QByteArray before = bytesOf(path);
    std::unique_ptr<MainWindow> w = windowIn(QStringLiteral("en"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QWidget *page = sessionOf(*w)->openProfileFile(path);
    QVERIFY(page);
    plotOf(page)->movePoint(1, 7200, 70);
    BoxCatcher catcher(answer);
    QCOMPARE(w->close(), closed);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Unsaved changes"));
    QStringList buttons = catcher.boxes[0].buttons;
    buttons.sort();
    QCOMPARE(buttons, (QStringList{ "&Cancel", "&Discard", "&Save" }));
    QCOMPARE(bytesOf(path) != before, written);
}

// The close button of an edited file page offers to save it to its file
// first; Cancel (the default) keeps the page and its edit.
void TestProfileFiles::closingAFilePageAsks_data()
{
    closingAsksAboutFiles_data();
}

void TestProfileFiles::closingAFilePageAsks()
{
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    QTemporaryDir dir;
    zvoProfile profile;
    profile.maps[zvoMapVolume] = { { 600, 20 }, { 7200, 90 } };
    const QString path = dir.filePath(QStringLiteral("edit.zvp"));
    QVERIFY(zvoWriteProfileFile(path, profile).ok());
    const QByteArray before = bytesOf(path);
    std::unique_ptr<MainWindow> w = windowIn(QStringLiteral("en"));
    QPointer<QWidget> page = sessionOf(*w)->openProfileFile(path);
    QVERIFY(page);
    plotOf(page)->movePoint(1, 7200, 70);
    BoxCatcher catcher(answer);
    QCOMPARE(sessionOf(*w)->closePage(page), closed);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("edit.zvp: the changes are not saved. Save them first?"));
    QCOMPARE(catcher.boxes[0].defaultButton, QStringLiteral("&Cancel"));
    QStringList buttons = catcher.boxes[0].buttons;
    buttons.sort();
    QCOMPARE(buttons, (QStringList{ "&Cancel", "&Discard", "&Save" }));
    QCOMPARE(page.isNull(), closed);
    QCOMPARE(bytesOf(path) != before, written);
}

// Another program writes a page's file after the page read it: Save (Ctrl+S)
// notices and asks (Cancel the default, so Enter never overwrites), and each
// answer does what it says; a file only written again with the same bytes
// is no change. After the answer the page knows the file again: only
// Cancel asks again on the next Save.
void TestProfileFiles::changedOnDisk_data()
{
    QTest::addColumn<QString>("change");   // "other": other bytes and size; "sameSize": same size and time
                                           // as before; "sameBytes": the same bytes written again
    QTest::addColumn<QString>("answer");   // the button pressed; empty: no question
    QTest::addColumn<QString>("fileHolds");   // "other", "page"
    QTest::addColumn<QString>("pageShows");   // "other", "page"
    QTest::addColumn<QString>("tab");

    QTest::newRow("reload") << "other" << "&Reload" << "other" << "other" << "a.zvp";
    QTest::newRow("overwrite") << "other" << "&Overwrite" << "page" << "page" << "a.zvp";
    QTest::newRow("cancel") << "other" << "&Cancel" << "other" << "page" << "a.zvp *";
    QTest::newRow("save as") << "other" << "Save &as…" << "other" << "page" << "b.zvp";
    QTest::newRow("same size and time, other bytes: cancel")
        << "sameSize" << "&Cancel" << "other" << "page" << "a.zvp *";
    QTest::newRow("same bytes written again: no question") << "sameBytes" << "" << "page" << "page" << "a.zvp";
}

void TestProfileFiles::changedOnDisk()
{
    QFETCH(QString, change);
    QFETCH(QString, answer);
    QFETCH(QString, fileHolds);
    QFETCH(QString, pageShows);
    QFETCH(QString, tab);

    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.zvp"));
    const QString b = dir.filePath(QStringLiteral("b.zvp"));
    zvoProfile profile;
    profile.maps[zvoMapVolume] = { { 600, 20 }, { 4000, 50 }, { 7200, 90 } };
    QVERIFY(zvoWriteProfileFile(a, profile).ok());
    const QDateTime written = QFileInfo(a).lastModified();

    std::unique_ptr<MainWindow> w = windowIn(QStringLiteral("en"));
    BoxCatcher catcher(answer);
    zvoEditSession *session = sessionOf(*w);
    session->setProfileFileQuestion([&](bool) { return b; });
    QCOMPARE(w->openProfileFiles({ a }), 1);
    QWidget *page = session->pagesWithoutModule().value(0);
    QVERIFY(page);
    QInteractivePlot *plot = plotOf(page);
    plot->movePoint(1, 4000, 60);
    const Map edited = plot->points();

    // The other program.
    zvoProfile other = profile;
    if (change == QLatin1String("other"))
        other.maps[zvoMapVolume] = { { 600, 35 }, { 2000, 40 }, { 4000, 45 }, { 7200, 60 } };
    else if (change == QLatin1String("sameSize"))
        other.maps[zvoMapVolume] = { { 600, 21 }, { 4000, 51 }, { 7200, 91 } };
    const QByteArray before = bytesOf(a);
    QVERIFY(zvoWriteProfileFile(a, other).ok());
    if (change == QLatin1String("sameSize")) {
        QFile f(a);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(QFileInfo(a).size(), qint64(before.size()));
        QCOMPARE(QFileInfo(a).lastModified(), written);
    }
    const QByteArray otherBytes = bytesOf(a);
    QCOMPARE(otherBytes != before, change != QLatin1String("sameBytes"));

    soak::child<QTabWidget>(*w, "tabWidget")->setCurrentWidget(page);
    session->saveAction()->trigger();
    if (answer.isEmpty()) {
        QCOMPARE(catcher.boxes.size(), 0);
    } else {
        QCOMPARE(catcher.boxes.size(), 1);
        const CaughtBox box = catcher.boxes.first();
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(a)), qPrintable(box.text));
        QCOMPARE(box.buttons.size(), 4);
        QVERIFY2(box.buttons.contains(answer), qPrintable(box.buttons.join(QLatin1Char('|'))));
        QCOMPARE(box.defaultButton, QStringLiteral("&Cancel"));
    }

    const Map otherVolume = other.maps[zvoMapVolume];
    QByteArray fileNow = bytesOf(a);
    if (fileHolds == QLatin1String("other")) {
        QCOMPARE(fileNow, otherBytes);
    } else {
        zvoProfile read;
        QVERIFY(zvoReadProfileFile(a, &read).ok());
        QCOMPARE(read.maps[zvoMapVolume], edited);
    }
    QCOMPARE(plot->points(), pageShows == QLatin1String("other") ? otherVolume : edited);
    QCOMPARE(tabTextOf(*w, page), tab);
    if (answer == QStringLiteral("Save &as…")) {
        zvoProfile read;
        QVERIFY(zvoReadProfileFile(b, &read).ok());
        QCOMPARE(read.maps[zvoMapVolume], edited);
    } else {
        QVERIFY(!QFileInfo::exists(b));
    }

    // The next Save: only after Cancel is the file still another's.
    plot->movePoint(1, plot->pointAt(1).x(), 70);
    catcher.setAnswer(QStringLiteral("&Cancel"));
    const int boxes = catcher.boxes.size();
    session->saveAction()->trigger();
    QCOMPARE(catcher.boxes.size(), boxes + (answer == QLatin1String("&Cancel") ? 1 : 0));
}

ZVO_ISOLATED_TEST_MAIN(TestProfileFiles, )
#include "tst_profilefiles.moc"

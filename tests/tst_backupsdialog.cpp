// Profile backups as a user meets them, against the emulated module: a
// store backs up what the module held, the Backups dialog lists it and
// restores a profile into its page as an import, and the next store backs
// up what the module holds after the first.
#include "backupsdialog.h"
#include "qinteractiveplot.h"
#include "soakround.h"
#include "tst_mainwindow_fixture.h"
#include "zvoeditsession.h"
#include "zvoprofilebackups.h"
#include "zvoprofilecodec.h"
#include "zvoprofiledocument.h"
#include "zvoremotemessage.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>

using Interactive::QInteractivePlot;

class TestBackupsDialog : public QObject
{
    Q_OBJECT

private slots:
    void storeBacksUpAndRestores();
    void backupBeforeEveryOverwrite_data();
    void backupBeforeEveryOverwrite();
    void restoreOverUnsavedEditsAsks_data();
    void restoreOverUnsavedEditsAsks();
    void restoreNeedsAPage();
    void brokenBackupLeavesThePage_data();
    void brokenBackupLeavesThePage();
    void backUpNow();
    void restoreFromAnotherModuleAsks_data();
    void restoreFromAnotherModuleAsks();
    void fitsTheScreen();
};

namespace {

using soak::allPages;
using soak::volumePlot;

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the dialog from the menu and runs `use` on it while it is shown.
template <typename Use> bool withDialog(MainWindow &w, Use use)
{
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<BackupsDialog *>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        seen = true;
        use(dialog);
        dialog->reject();
    });
    poll.start(5);
    w.findChild<QAction *>(QStringLiteral("actionBackups"))->trigger();
    return seen;
}

// A window on the emulated module, connected, with all six pages read.
// Boxes are answered with `answer` (the first button when empty).
struct ConnectedWindow {
    zvoSim::InProcessModule module;
    MainWindow window;
    BoxCatcher catcher;

    explicit ConnectedWindow(const QString &answer = QString())
        : catcher(answer)
    {
    }
    bool connect()
    {
        if (!module.start())
            return false;
        window.useDevice(module.toolEnd);
        QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
        return soak::runUntil(15000, [&] { return soak::panelComplete(window) && allPages(window); });
    }
};

} // namespace

void TestBackupsDialog::storeBacksUpAndRestores()
{
    resetStore(QStringLiteral("en"));
    QDir(zvoProfileBackups::defaultRoot()).removeRecursively();
    ConnectedWindow c;
    QVERIFY2(c.connect(), qPrintable(QStringLiteral("no six profile pages 15 s after connecting ") + c.module.error));
    MainWindow &window = c.window;
    BoxCatcher &catcher = c.catcher;
    zvoRemoteMessage *layer = window.messageLayer();
    const QMap<int, QByteArray> held = layer->moduleProfiles();
    QCOMPARE(held.keys(), (QList<int>{ 1, 2, 3, 4, 5, 6 }));
    zvoProfileBackups backups;
    QVERIFY(backups.list().isEmpty());

    // profile 2 changed and stored: what the module held is backed up first
    QInteractivePlot *plot = volumePlot(window, 2);
    QVERIFY(plot);
    QMap<double, double> points = plot->points();
    QVERIFY(points.size() >= 2);
    const double x = std::next(points.begin()).key();
    points[x] = points.value(x) >= 50 ? points.value(x) - 7 : points.value(x) + 7;
    // moved as the user moves it: the page's document takes it
    QVERIFY(plot->movePoint(1, x, points.value(x)));
    window.findChild<QWidget *>(QStringLiteral("TabMAP_2"))->findChild<QPushButton *>(QStringLiteral("upload"))->click();
    QList<zvoBackupEntry> list = backups.list(layer->articleNumber());
    QCOMPARE(list.size(), 1);
    const zvoBackupEntry first = list.first();
    QCOMPARE(first.reason, zvoProfileBackups::reasonStore());
    QCOMPARE(first.profiles, held.keys());
    for (int n = 1; n <= 6; ++n)
        QCOMPARE(fileBytes(first.profileFile(n)), zvoProfileFileBytes(held.value(n)));
    QVERIFY(soak::runUntil(15000, [&] { return !catcher.boxes.isEmpty() && !layer->isBusy(); }));
    QCOMPARE(catcher.boxes.last().icon, QMessageBox::Information);

    // restored into its page: the page is the backup again, nothing is sent
    const bool shown = withDialog(window, [&](BackupsDialog *dialog) {
        auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("backupList"));
        QCOMPARE(table->rowCount(), 1);
        table->selectRow(0);
        auto *profile = dialog->findChild<QComboBox *>(QStringLiteral("profileBox"));
        profile->setCurrentIndex(profile->findData(2));
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("pageBox"))->currentData().toInt(), 1);
        dialog->findChild<QPushButton *>(QStringLiteral("restoreButton"))->click();
    });
    QVERIFY(shown);
    // the page of profile 2 (index 1)
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Profile 2 has been imported"));
    QCOMPARE(layer->queueCount(0), 0);
    QVERIFY(!layer->isBusy());
    QTemporaryDir dir;
    QVERIFY(layer->exportProfileFile(1, dir.filePath(QStringLiteral("page2.zvp"))));
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("page2.zvp"))), fileBytes(first.profileFile(2)));

    // storing the restored page backs up what the module holds now: the
    // changed profile 2 stored before
    const QByteArray changed = layer->moduleProfiles().value(2);
    QVERIFY(changed != held.value(2));
    window.findChild<QWidget *>(QStringLiteral("TabMAP_2"))->findChild<QPushButton *>(QStringLiteral("upload"))->click();
    list = backups.list(layer->articleNumber());
    QCOMPARE(list.size(), 2);
    QCOMPARE(fileBytes(list.first().profileFile(2)), zvoProfileFileBytes(changed));
    QVERIFY(soak::runUntil(15000, [&] { return !layer->isBusy(); }));
    QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
}

// Every action that overwrites the module's profiles or settings leaves a
// backup of what was read, taken before its message goes out; a read or a
// test does not.
void TestBackupsDialog::backupBeforeEveryOverwrite_data()
{
    QTest::addColumn<QString>("button");   // "page:<name>" for a button of profile 3's page
    QTest::addColumn<QString>("reason");   // empty: no backup
    QTest::newRow("profile store") << "page:upload" << zvoProfileBackups::reasonStore();
    QTest::newRow("profile factory defaults") << "page:factorydefaults" << zvoProfileBackups::reasonProfileDefaults();
    QTest::newRow("module factory defaults") << "FactoryDefault_Button" << zvoProfileBackups::reasonFactoryDefaults();
    QTest::newRow("update mode") << "Update_Button" << zvoProfileBackups::reasonFirmwareUpdate();
    QTest::newRow("profile test") << "page:test" << QString();
    QTest::newRow("profile read") << "page:download" << QString();
}

void TestBackupsDialog::backupBeforeEveryOverwrite()
{
    QFETCH(QString, button);
    QFETCH(QString, reason);
    resetStore(QStringLiteral("en"));
    QDir(zvoProfileBackups::defaultRoot()).removeRecursively();
    ConnectedWindow c(QStringLiteral("&Yes"));
    QVERIFY2(c.connect(), qPrintable(c.module.error));
    MainWindow &window = c.window;
    const QMap<int, QByteArray> held = window.messageLayer()->moduleProfiles();

    QWidget *scope = &window;
    QString name = button;
    if (button.startsWith(QLatin1String("page:"))) {
        scope = window.findChild<QWidget *>(QStringLiteral("TabMAP_3"));
        name = button.mid(5);
    }
    QPushButton *b = scope->findChild<QPushButton *>(name);
    QVERIFY(b);
    QVERIFY(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);

    const QList<zvoBackupEntry> list = zvoProfileBackups().list(QStringLiteral("64358"));
    if (reason.isEmpty()) {
        QVERIFY(list.isEmpty());
    } else {
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().reason, reason);
        for (int n = 1; n <= 6; ++n)
            QCOMPARE(fileBytes(list.first().profileFile(n)), zvoProfileFileBytes(held.value(n)));
    }
    soak::runUntil(3000, [&] { return !window.messageLayer()->isBusy(); });
    if (window.device()->isOpen())
        QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
}

// "Back up now" writes a backup the user asked for, also when the last one
// of the connection holds the same; the list names its module.
void TestBackupsDialog::backUpNow()
{
    resetStore(QStringLiteral("en"));
    QDir(zvoProfileBackups::defaultRoot()).removeRecursively();
    ConnectedWindow c;
    QVERIFY2(c.connect(), qPrintable(c.module.error));
    zvoRemoteMessage *layer = c.window.messageLayer();
    layer->setPortIdentity(zvoDeviceIdentity{ QStringLiteral("A1"), QString(), QString() });
    QVERIFY(withDialog(c.window, [&](BackupsDialog *dialog) {
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("backUpButton"));
        QVERIFY(button->isEnabled());
        button->click();
        button->click();
        auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("backupList"));
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("64358, serial A1"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("nothing: taken on request"));
    }));
    const QList<zvoBackupEntry> list = zvoProfileBackups().list(layer->moduleIdentity());
    QCOMPARE(list.size(), 2);
    for (const zvoBackupEntry &e : list) {
        QCOMPARE(e.reason, zvoProfileBackups::reasonUser());
        QCOMPARE(e.profiles, (QList<int>{ 1, 2, 3, 4, 5, 6 }));
    }
    QMetaObject::invokeMethod(&c.window, "on_Connect_Button_clicked");
}

void TestBackupsDialog::restoreFromAnotherModuleAsks_data()
{
    QTest::addColumn<QString>("serial");     // of the backup's module
    QTest::addColumn<QString>("answer");     // empty: no box expected
    QTest::addColumn<bool>("replaced");
    QTest::newRow("this module") << "A1" << QString() << true;
    QTest::newRow("another module, cancelled") << "B2" << "&Cancel" << false;
    QTest::newRow("another module, restored") << "B2" << "&Restore" << true;
}

// A profile from another module of the same article goes into a page only
// when the user confirms it, in a box that names that module; Cancel is the
// default.
void TestBackupsDialog::restoreFromAnotherModuleAsks()
{
    QFETCH(QString, serial);
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    resetStore(QStringLiteral("en"));
    QDir(zvoProfileBackups::defaultRoot()).removeRecursively();
    ConnectedWindow c(answer);
    QVERIFY2(c.connect(), qPrintable(c.module.error));
    zvoRemoteMessage *layer = c.window.messageLayer();
    layer->setPortIdentity(zvoDeviceIdentity{ QStringLiteral("A1"), QString(), QString() });
    // a backup whose profile 4 differs from the page
    zvoProfile profile;
    QVERIFY(layer->profiles()->document(4));
    profile = layer->profiles()->document(4)->profile();
    QMap<double, double> &volume = profile.maps[zvoMapVolume];
    QVERIFY(volume.size() >= 2);
    const double x = std::next(volume.begin()).key();
    volume[x] = volume.value(x) >= 50 ? volume.value(x) - 11 : volume.value(x) + 11;
    QByteArray chain;
    QVERIFY(zvoBuildProfileChain(profile, chain));
    QMap<int, QByteArray> profiles = layer->moduleProfiles();
    profiles.insert(4, chain);
    QVERIFY(zvoProfileBackups().write(zvoDeviceIdentity{ serial, QString(), layer->articleNumber() }, profiles,
                                      zvoProfileBackups::reasonStore()));

    const QMap<double, double> before = volumePlot(c.window, 4)->points();
    QVERIFY(withDialog(c.window, [&](BackupsDialog *dialog) {
        dialog->findChild<QTableWidget *>(QStringLiteral("backupList"))->selectRow(0);
        auto *box = dialog->findChild<QComboBox *>(QStringLiteral("profileBox"));
        box->setCurrentIndex(box->findData(4));
        dialog->findChild<QPushButton *>(QStringLiteral("restoreButton"))->click();
    }));
    QCOMPARE(c.catcher.boxes.size(), answer.isEmpty() ? 0 : 1);
    if (!answer.isEmpty()) {
        QVERIFY2(c.catcher.boxes.first().text.contains(QStringLiteral("serial B2")), qPrintable(c.catcher.boxes.first().text));
        QVERIFY(c.catcher.boxes.first().text.contains(QStringLiteral("serial A1")));
    }
    QCOMPARE(volumePlot(c.window, 4)->points() != before, replaced);
    QCOMPARE(layer->queueCount(0), 0);
    QMetaObject::invokeMethod(&c.window, "on_Connect_Button_clicked");
}

// A restore replaces a page like an import: unsaved edits of that page are
// asked about first, and Cancel keeps them.
void TestBackupsDialog::restoreOverUnsavedEditsAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("cancel") << int(zvoEditSession::Cancel) << false;
    QTest::newRow("discard") << int(zvoEditSession::Discard) << true;
}

void TestBackupsDialog::restoreOverUnsavedEditsAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    resetStore(QStringLiteral("en"));
    ConnectedWindow c;
    QVERIFY2(c.connect(), qPrintable(c.module.error));
    MainWindow &window = c.window;
    zvoRemoteMessage *layer = window.messageLayer();
    QVERIFY(zvoProfileBackups().write(layer->moduleIdentity(), layer->moduleProfiles(),
                                      zvoProfileBackups::reasonStore()));

    QInteractivePlot *plot = volumePlot(window, 4);
    QVERIFY(plot);
    const QMap<double, double> before = plot->points();
    QMap<double, double> edited = before;
    const double x = std::next(edited.begin()).key();
    edited[x] = edited.value(x) >= 50 ? edited.value(x) - 9 : edited.value(x) + 9;
    // moved as the user moves it: the page's document takes it
    QVERIFY(plot->movePoint(1, x, edited.value(x)));
    edited = plot->points();

    auto *editing = window.findChild<zvoEditSession *>(QStringLiteral("EditSession"));
    QVERIFY(editing);
    QStringList asked;
    editing->setQuestion([&](const QStringList &pages) {
        asked << pages;
        return zvoEditSession::Answer(answer);
    });
    QCOMPARE(editing->modifiedPages({ 3 }).size(), 1);
    QVERIFY(withDialog(window, [&](BackupsDialog *dialog) {
        dialog->findChild<QTableWidget *>(QStringLiteral("backupList"))->selectRow(0);
        auto *profile = dialog->findChild<QComboBox *>(QStringLiteral("profileBox"));
        profile->setCurrentIndex(profile->findData(4));
        dialog->findChild<QPushButton *>(QStringLiteral("restoreButton"))->click();
    }));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(volumePlot(window, 4)->points(), replaced ? before : edited);
    QCOMPARE(layer->queueCount(0), 0);
    QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
}

// Without a connection there is no page to restore into.
void TestBackupsDialog::restoreNeedsAPage()
{
    resetStore(QStringLiteral("en"));
    zvoProfileBackups backups;
    QVERIFY(backups.write(zvoDeviceIdentity{ QString(), QString(), QStringLiteral("64358") }, { { 1, QByteArray::fromHex("01ff0100000006025832" "1c2064") } },
                          zvoProfileBackups::reasonFactoryDefaults()));
    MainWindow window;
    const bool shown = withDialog(window, [&](BackupsDialog *dialog) {
        QVERIFY(dialog->entries().size() >= 1);
        QCOMPARE(dialog->findChild<QTableWidget *>(QStringLiteral("backupList"))->item(0, 2)->text(),
                 QStringLiteral("module factory defaults"));
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("pageBox"))->count(), 0);
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("restoreButton"))->isEnabled());
    });
    QVERIFY(shown);
}

void TestBackupsDialog::brokenBackupLeavesThePage_data()
{
    QTest::addColumn<QByteArray>("chain");
    QTest::newRow("random bytes") << QByteArray::fromHex("5be3a1f00c9e7d2241aa06f1c3b8e45d9071");
    QTest::newRow("unknown record type") << QByteArray::fromHex("0bff0100000003025832");
    QTest::newRow("record length ffffffff") << QByteArray::fromHex("01ff01ffffffff025832");
}

// A backup's profile file with a right checksum over bytes that are no
// profile is refused on restore like such a file on import: the box says
// so and the page keeps what it showed (it is not emptied).
void TestBackupsDialog::brokenBackupLeavesThePage()
{
    QFETCH(QByteArray, chain);
    resetStore(QStringLiteral("en"));
    QDir(zvoProfileBackups::defaultRoot()).removeRecursively();
    ConnectedWindow c;
    QVERIFY2(c.connect(), qPrintable(c.module.error));
    MainWindow &window = c.window;
    zvoRemoteMessage *layer = window.messageLayer();
    QMap<int, QByteArray> profiles = layer->moduleProfiles();
    profiles.insert(4, chain);
    QVERIFY(zvoProfileBackups().write(layer->moduleIdentity(), profiles, zvoProfileBackups::reasonStore()));

    const QMap<double, double> before = volumePlot(window, 4)->points();
    QVERIFY(!before.isEmpty());
    QVERIFY(withDialog(window, [&](BackupsDialog *dialog) {
        dialog->findChild<QTableWidget *>(QStringLiteral("backupList"))->selectRow(0);
        auto *profile = dialog->findChild<QComboBox *>(QStringLiteral("profileBox"));
        profile->setCurrentIndex(profile->findData(4));
        dialog->findChild<QPushButton *>(QStringLiteral("restoreButton"))->click();
    }));
    QCOMPARE(c.catcher.boxes.size(), 1);
    QCOMPARE(c.catcher.boxes.first().text, QStringLiteral("Incompatible or invalid file!"));
    QCOMPARE(volumePlot(window, 4)->points(), before);
    QCOMPARE(layer->queueCount(0), 0);
    QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
}

// A backup of a module with a very long serial number (a long folder path,
// a long module name): the dialog still fits the screen's free area (the
// offscreen screen is 800 x 600) and can be made narrow; the folder is
// shortened in the middle, whole in its tool tip.
void TestBackupsDialog::fitsTheScreen()
{
    resetStore(QStringLiteral("en"));
    QDir(zvoProfileBackups::defaultRoot()).removeRecursively();
    std::unique_ptr<MainWindow> window = windowIn(QStringLiteral("en"));
    zvoDeviceIdentity module;
    module.article = QStringLiteral("64358");
    module.serialNumber = QString(150, QLatin1Char('7'));
    zvoProfile profile;
    profile.maps[zvoMapVolume] = { { 600, 20 }, { 7200, 90 } };
    QByteArray chain;
    QVERIFY(zvoBuildProfileChain(profile, chain));
    QVERIFY(zvoProfileBackups().write(module, { { 1, chain } }, zvoProfileBackups::reasonStore()));

    BackupsDialog dialog(window->messageLayer(), [](int) { return false; }, window.get());
    QCOMPARE(dialog.entries().size(), 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(dialog.frameGeometry().width() <= free.width(), qPrintable(QString::number(dialog.width())));
    QVERIFY2(dialog.minimumSizeHint().width() <= 640, qPrintable(QString::number(dialog.minimumSizeHint().width())));
    auto *folder = dialog.findChild<QLabel *>(QStringLiteral("folderLabel"));
    const QString path = QDir::toNativeSeparators(dialog.entries().first().folder);
    QVERIFY2(path.size() > 100, qPrintable(path));
    QVERIFY(folder->toolTip().startsWith(path));
    QVERIFY(folder->text().contains(QChar(0x2026)));
    QVERIFY(folder->fontMetrics().horizontalAdvance(folder->text().section(QLatin1Char('\n'), 0, 0))
            <= folder->contentsRect().width());
    dialog.resize(500, 400);
    QTRY_VERIFY(folder->fontMetrics().horizontalAdvance(folder->text().section(QLatin1Char('\n'), 0, 0))
                <= folder->contentsRect().width());
    dialog.reject();
}

ZVO_ISOLATED_TEST_MAIN(TestBackupsDialog, )
#include "tst_backupsdialog.moc"

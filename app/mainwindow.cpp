#include "mainwindow.h"
#include "devicefollow.h"
#include "qtcatalogues.h"

#include "ui_mainwindow.h"
#include "wheelguard.h"
#include "wholeentries.h"
#include "zvo_version.h"
#include "zvoclock.h"
#include "zvodevices.h"
#include "zvodevicewatch.h"
#include "zvoeditsession.h"
#include "zvoremotemessage.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <QSerialPort>
#include <QTimer>

#include <cstdio>

namespace {

const char *const kLanguageDir = ":/myBin/languages";
const char *const kCatalogue = ":/myBin/languages/zvoTonwerk_%1.qm";
const char *const kFallbackLanguage = "en";

const int kVersionMajor = ZVO_VERSION_MAJOR;
const int kVersionMinor = ZVO_VERSION_MINOR;
const int kVersionPatch = ZVO_VERSION_PATCH;

const int kSysStatePollMs = 10000;

QString catalogueFile(const QString &language)
{
    return QString::fromLatin1(kCatalogue).arg(language);
}

// The language's name in that language, as its speakers would look for it
// in the menu: "Deutsch", "English". The locale system names English after
// its default country ("American English"), so the plain name is taken
// there; other languages get their native name with a capital first letter.
QString languageName(const QString &language)
{
    const QLocale locale(language);
    if (locale.language() == QLocale::English)
        return QStringLiteral("English");
    QString name = locale.nativeLanguageName();
    if (name.isEmpty())
        return QLocale::languageToString(locale.language());
    name[0] = name.at(0).toUpper();
    return name;
}

} // namespace

MainWindow::MainWindow(QWidget *parent, const QString &runLanguage)
    : QMainWindow(parent)
{
    // the wheel changes no control without focus, here and in every page
    // and dialog that comes later
    zvoWheelGuard::install();

    // 1. widget tree, style sheet, menus, object-name connections
    ui = new Ui_MainWindow;
    ui->setupUi(this);
    // the chosen port, car and ESM show whole, whichever is chosen
    for (QComboBox *box : { ui->comboBox_Serialports, ui->comboBox_manual_supportedCars, ui->comboBox_ESM })
        keepEntriesWhole(box);

    // Links in boxes and labels are drawn on the dark theme: a light blue
    // instead of the platform's dark one. Boxes are windows of their own and
    // take the application's palette, not the window's.
    QPalette links = QApplication::palette();
    links.setColor(QPalette::Link, QColor(0x8f, 0xb8, 0xff));
    links.setColor(QPalette::LinkVisited, QColor(0xc9, 0xa8, 0xff));
    QApplication::setPalette(links);

    // 2. title until the first catalogue replaces it
    setWindowTitle(tr("zvoTonwerk"));
    setMinimumSize(800, 600);

    // 3. settings: geometry and the language to start with
    m_settings.load();
    restoreGeometryFromSettings();
    m_currLang = m_settings.language();
    if (!runLanguage.isEmpty() && languages().contains(runLanguage)) {
        m_currLang = runLanguage;
        m_runLanguageOnly = true;
    }

    // 4. language menu, loads the language
    createLanguageMenu();

    // 5. serial port, closed until the user connects; the connection opens
    // it (or the line of useDevice) and follows it
    m_serial = new QSerialPort(this);
    connect(m_serial, &QSerialPort::readyRead, this, &MainWindow::serialhasData);

    // 6. a profile page shown tells the module which profile is edited
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &MainWindow::tabSelected);

    // 7. look for modules once
    on_Rescan_Button_clicked();

    // 8. the drive-select table stays hidden until the module sends it
    ui->profile_select->hide();
    ui->profile_select->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->profile_select->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // 9. the message layer with the installation's configuration, the updater
    // (asking the service for its index) and the stored car list; its
    // transmit queues start empty
    {
        const zvoConfiguration config = zvoConfiguration::load();
        if (!config.problem.isEmpty()) {
            // the built-in service is used: said, not silent
            std::fprintf(stderr, "%s\n", config.problem.toLocal8Bit().constData());
            statusBar()->showMessage(config.problem);
        }
        onlineupdate *updater = zvoUpdateCoordinator::createUpdater(config);
        m_messages = new zvoRemoteMessage(this, ui, config,
                                          zvoUpdateCoordinator::startCarList(m_settings.listOfCars()), updater);
    }
    m_messages->setParent(this);
    // the module session under the layer keeps the connection, the link,
    // the pump and the poll
    m_module = m_messages->moduleSession();
    m_connection = m_module->connection();
    m_connection->setDeviceFactory(
        [this](const QString &) -> QIODevice * { return m_testDevice ? m_testDevice.data() : m_serial; });
    m_messages->setSerialPort(m_serial);
    m_messages->resetQueue(0);
    m_messages->resetQueue(1);
    connectModuleViews();
    // undo and redo, unsaved-change markers and questions of the profile pages
    new zvoEditSession(this, ui->tabWidget, m_messages);

    // 10. transmit pump: ticks while the link has work, and while the busy
    // cursor shows (one more pass puts it back); a chunk taken may end the
    // hold of the panel's repaints
    m_module->startPump([this] { return m_busyShown; });
    connect(m_module, &zvoModuleSession::pumped, this, &MainWindow::updateBusyIndicator);
    connect(m_module, &zvoModuleSession::chunkReceived, this, [this] {
        if (m_paintHold && m_paintHold->isActive()
            && !m_messages->session()->awaitsAnswerBelow(ZVO_OBJ_PROFILE_FIRST))
            releaseRepaints();
    });
    connect(m_messages, &zvoRemoteMessage::closeRequested, this, &MainWindow::schedulePump);
    schedulePump();

    // the connection: what the layer asks of it, what it reports
    m_messages->setConnection(m_connection);
    // the pages were being stored before quitting: the connection has ended
    connect(m_connection, &zvoConnectionController::quitDue, this,
            [this] { QTimer::singleShot(0, this, &QWidget::close); });
    m_connection->setPortLister([this] {
        // the line of the tests is there as long as it is set
        if (m_testDevice)
            return QStringList{ m_connection->portName() };
        return zvoConnectionController::modulePortNames(zvoDevices::serialPorts());
    });
    // While the firmware goes onto the drive (or the user chooses it) the
    // updater keeps its own limits; the wait for the module starts after.
    // Once the module is back as its port, the updater waits for the
    // version this connection reads.
    // A port's serial number and place, from the list the device watch
    // keeps (the system's when it does not run).
    m_connection->setIdentityOf([this](const QString &port) {
        if (m_testDevice)
            return m_testIdentity;
        if (m_follow && m_follow->watch->isActive())
            for (const zvoDevices::SerialPortEntry &entry : m_follow->watch->ports())
                if (entry.portName == port)
                    return entry.identity();
        // not seen by the watch yet: ask the system
        for (const zvoDevices::SerialPortEntry &entry : zvoDevices::serialPorts())
            if (entry.portName == port)
                return entry.identity();
        return zvoDeviceIdentity();
    });
    m_connection->setReconnectHold([this] {
        const int install = m_messages->updater()->installState();
        return !m_testDevice && install != onlineupdate::Idle && install != onlineupdate::VerifyVersion;
    });
    connect(m_connection, &zvoConnectionController::deviceOpened, this,
            [this](QIODevice *device) {
                m_messages->session()->setDevice(device);
                // the module is known by its port's identity, not its name
                m_messages->setPortIdentity(m_connection->identityOf(m_connection->portName()));
            });
    connect(m_connection, &zvoConnectionController::aboutToClose, this, [this] {
        m_messages->endConnection();
        m_messages->removeModuleTabs();
        releaseRepaints();
    });
    connect(m_connection, &zvoConnectionController::reported, this, &MainWindow::showConnection);
    connect(m_connection, &zvoConnectionController::modulePortsSeen, this, [this](const QStringList &ports) {
        if (!m_testDevice)
            showPortList(ports);
    });

    // 11. system-state poll, paused while the stream log records
    m_module->startPoll(kSysStatePollMs, [this] { return m_messages->isStreaming(); });

    // A settings file that could not be read was moved aside, not replaced.
    if (!m_settings.setAsideFile().isEmpty()) {
        statusBar()->showMessage(tr("The settings could not be read and were set aside as %1; "
                                    "the defaults apply.")
                                     .arg(QDir::toNativeSeparators(m_settings.setAsideFile())));
    } else if (m_settings.damagedInPlace()) {
        statusBar()->showMessage(tr("The settings in %1 could not be read; the defaults apply and "
                                    "nothing is written there.")
                                     .arg(QDir::toNativeSeparators(applicationSettings::fileName())));
    } else if (!m_settings.ignoredOrganisationFile().isEmpty()) {
        statusBar()->showMessage(tr("The shared settings in %1 cannot be read; they were left as they are and "
                                    "are not used.")
                                     .arg(QDir::toNativeSeparators(m_settings.ignoredOrganisationFile())));
    }

    // the device list follows the hardware; profile backups
    setUpDeviceFollowing();
    setUpBackups();
    setUpHelp();
    setUpPrinting();
}

MainWindow::~MainWindow()
{
    // the connection is silenced first: nothing it reports reaches a window half gone
    disconnect(m_connection, nullptr, this, nullptr);
    m_connection->blockSignals(true);
    m_connection = nullptr;
    if (!m_runLanguageOnly)
        m_settings.setLanguage(m_currLang);
    m_settings.setLocation(pos());
    m_settings.setSize(geometry().width(), geometry().height());
    m_settings.setListOfCars(m_messages->datasetText());
    m_settings.save();
    if (device()->isOpen())
        device()->close();
    if (m_busyShown)
        QApplication::restoreOverrideCursor();
    delete ui;
    ui = nullptr;
}

// Stored size and position; a position that no screen shows any more (a
// monitor unplugged since the last run) keeps the window where it is. The
// size fits the screen the window opens on.
void MainWindow::restoreGeometryFromSettings()
{
    const QPoint location = m_settings.location();
    const QRect titleBar(location, QSize(200, 30));
    const QScreen *target = nullptr;
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(titleBar)) {
            target = screen;
            break;
        }
    }
    const QScreen *sizing = target ? target : QGuiApplication::primaryScreen();
    const QSize available = sizing ? sizing->availableGeometry().size() : QSize();
    resize(startSize(m_settings.size(), available, minimumSize()));
    if (target)
        move(location);
}

QSize MainWindow::startSize(const QSize &stored, const QSize &available, const QSize &minimum)
{
    QSize size = stored.isValid() && !stored.isEmpty() ? stored : QSize(1024, 768);
    if (available.isValid() && !available.isEmpty())
        size = size.boundedTo(available);
    return size.expandedTo(minimum);
}

int MainWindow::profileNumberOfPage(const QString &objectName)
{
    if (!objectName.contains(QLatin1String("TabMAP")))
        return 0;
    bool ok = false;
    const int number = objectName.mid(objectName.lastIndexOf(QLatin1Char('_')) + 1).toInt(&ok, 10);
    if (!ok || number < 1 || number > 255)
        return 0;
    return number;
}

// ---------------------------------------------------------------- languages

// The catalogues' codes: the file name without its extension and without
// everything up to the first "_" ("zvoTonwerk_de.qm" gives "de").
QStringList MainWindow::languages()
{
    QStringList codes;
    const QStringList files = QDir(QString::fromLatin1(kLanguageDir)).entryList(QStringList(QStringLiteral("*.qm")));
    for (const QString &file : files) {
        QString code = file.left(file.lastIndexOf(QLatin1Char('.')));
        code.remove(0, code.indexOf(QLatin1Char('_')) + 1);
        codes << code;
    }
    return codes;
}


void MainWindow::createLanguageMenu()
{
    auto *languages = new QActionGroup(ui->menuSprache);
    languages->setExclusive(true);
    connect(languages, &QActionGroup::triggered, this, &MainWindow::slotLanguageChanged);

    const QString stored = m_currLang;
    bool found = false;
    for (const QString &code : MainWindow::languages()) {
        auto *action = new QAction(languageName(code), this);
        action->setCheckable(true);
        action->setData(code);
        ui->menuSprache->addAction(action);
        languages->addAction(action);

        if (code == stored) {
            action->setChecked(true);
            m_currLang.clear();
            loadLanguage(code);
            found = true;
        }
    }
    if (!found)
        loadLanguage(QString::fromLatin1(kFallbackLanguage));
}

// A code without catalogue changes nothing: the texts stay in the language
// that is loaded instead of falling back to the untranslated sources.
void MainWindow::loadLanguage(const QString &language)
{
    if (m_currLang == language)
        return;
    const QString file = catalogueFile(language);
    if (language.isEmpty() || !QFile::exists(file))
        return;
    m_currLang = language;
    QLocale::setDefault(QLocale(language));
    zvoQtCatalogues::install(language);   // Qt's dialogs and buttons in the same language
    switchTranslator(m_translator, file);
    ui->statusbar->showMessage(tr("Sprache umgestellt zu %1").arg(languageName(language)));
}

void MainWindow::switchTranslator(QTranslator &translator, const QString &fileName)
{
    QCoreApplication::removeTranslator(&translator);
    if (translator.load(fileName))
        QCoreApplication::installTranslator(&translator);
}

// The language changes at once: installing the catalogue sends every
// widget a language change, upon which the window, its pages, panels and
// menus set their texts again. Nothing is closed, no edit is lost.
void MainWindow::slotLanguageChanged(QAction *action)
{
    if (!action)
        return;
    m_runLanguageOnly = false;   // chosen: stored at exit
    loadLanguage(action->data().toString());
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event && ui) {
        switch (event->type()) {
        case QEvent::LanguageChange:
            retranslateKeepingModuleState();
            break;
        case QEvent::LocaleChange:
            loadLanguage(languageOfLocaleName(QLocale::system().name()));
            break;
        default:
            break;
        }
    }
    QMainWindow::changeEvent(event);
}

// retranslateUi resets every text of the tree, including the labels that
// show what the connected module reported and the connect button; those are
// kept so that a language change does not blank a running connection.
void MainWindow::retranslateKeepingModuleState()
{
    QLabel *const moduleLabels[] = {ui->label_article_id, ui->label_sw_info, ui->label_OnlineAvailable,
                                    ui->label_activeProfile, ui->label_sysstate, ui->label_activeCarType};
    QString kept[sizeof moduleLabels / sizeof moduleLabels[0]];
    for (size_t i = 0; i < sizeof moduleLabels / sizeof moduleLabels[0]; ++i)
        kept[i] = moduleLabels[i]->text();

    ui->retranslateUi(this);
    retranslateBackups();
    retranslateHelp();
    retranslatePrinting();
    retranslateDriveSelectTable();
    retranslateDebugPage();

    for (size_t i = 0; i < sizeof moduleLabels / sizeof moduleLabels[0]; ++i)
        moduleLabels[i]->setText(kept[i]);
    showOnlineUpdateButton(m_firmwareUpToDate);
    // What the module reported, in the new language.
    if (m_messages) {
        m_messages->retranslateModuleTexts();
        QComboBox *cars = ui->comboBox_manual_supportedCars;
        for (int i = 0; i < cars->count(); ++i)
            cars->setItemText(i, m_messages->shownCarLabel(cars->itemData(i, Qt::UserRole).toInt()));
    }
    if (m_serial && device()->isOpen())
        ui->Connect_Button->setText(tr("&Verbindung trennen"));
}

// -------------------------------------------------------------------- about

void MainWindow::on_actionAbout_triggered()
{
    QMessageBox box(this);
    box.setWindowTitle(tr("About"));
    box.setIconPixmap(QPixmap(QStringLiteral(":/myBin/icons/zvoTonwerk.png"))
                          .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    box.setTextFormat(Qt::RichText);
    box.setText(tr("<p><center><b>zvoTonwerk v %1.%2.%3.0</b></center></p>")
                    .arg(kVersionMajor)
                    .arg(kVersionMinor)
                    .arg(kVersionPatch)
                + tr("<p>Konfigurationsprogramm für das Tonwerk Soundmodul: Fahrzeug, ESM und Fahrprofile "
                     "einstellen, Kennfelder bearbeiten und die Modul-Software aktuell halten.</p>"
                     "<p>© Zelvano</p>"));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

// ---------------------------------------------------------------- window

void MainWindow::on_actionExit_triggered()
{
    close();
}

void MainWindow::tabSelected()
{
    const QWidget *page = ui->tabWidget->currentWidget();
    if (!page)
        return;
    const auto *editing = findChild<zvoEditSession *>(QStringLiteral("EditSession"));
    const int profile = editing ? editing->profileNumberOf(page) : 0;
    if (profile == 0)
        return;
    m_messages->selectProfile(profile);
    // every profile page shows the same test speed
    const QWidget *shown = editing->modulePage(profile);
    if (shown) {
        if (auto *slider = shown->findChild<QSlider *>(QStringLiteral("Slider_TestRPM")))
            slider->setValue(m_messages->testSpeed());
    }
}

int MainWindow::openProfileFiles(const QStringList &paths)
{
    auto *editing = findChild<zvoEditSession *>(QStringLiteral("EditSession"));
    if (!editing)
        return 0;
    QWidget *first = nullptr;
    int opened = 0;
    for (const QString &path : paths) {
        QString error;
        QWidget *page = editing->openProfileFile(path, &error);
        if (!page) {
            // several files may be given: the box names the one it means
            QMessageBox::warning(this, zvoRemoteMessage::profileFileTitle(false),
                                 error + QStringLiteral("\n\n") + QDir::toNativeSeparators(path));
            continue;
        }
        ++opened;
        if (!first)
            first = page;
    }
    if (first)
        ui->tabWidget->setCurrentWidget(first);
    return opened;
}

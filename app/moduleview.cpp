// The control panel as a view of the message layer: shows what the module
// reported, opens the boxes the layer asks for, and passes the user's
// drive-select choices back.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "zvo_protocol.h"
#include "zvopageeditor.h"
#include "zvoprofiledocument.h"
#include "zvoprofilefile.h"
#include "zvoeditsession.h"
#include "zvoprofilepage.h"
#include "zvolinksession.h"
#include "zvoremotemessage.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QGridLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QScrollBar>
#include <QSignalMapper>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

void MainWindow::connectModuleViews()
{
    zvoRemoteMessage *m = m_messages;
    connect(m, &zvoRemoteMessage::articleNumberChanged, ui->label_article_id, &QLabel::setText);
    connect(m, &zvoRemoteMessage::moduleVersionChanged, ui->label_sw_info, &QLabel::setText);
    connect(m, &zvoRemoteMessage::activeProfileChanged, ui->label_activeProfile, &QLabel::setText);
    connect(m, &zvoRemoteMessage::updateModeOffered, this, [this] { ui->Update_Button->setEnabled(true); });
    connect(m, &zvoRemoteMessage::factoryDefaultsOffered, this,
            [this] { ui->FactoryDefault_Button->setEnabled(true); });
    connect(m, &zvoRemoteMessage::boxRequested, this, &MainWindow::showModuleBox);
    connect(m, &zvoRemoteMessage::moduleIncompatible, this, &MainWindow::showIncompatibleModule);
    connect(m, &zvoRemoteMessage::supportedCarsChanged, this, &MainWindow::showSupportedCars);
    connect(m, &zvoRemoteMessage::systemStatusChanged, this, &MainWindow::showSystemStatus);
    connect(m, &zvoRemoteMessage::esmTypesChanged, this, &MainWindow::showEsmTypes);
    connect(m, &zvoRemoteMessage::optionChanged, this, [this](int object, bool on) {
        QCheckBox *box = object == int(ZVO_OBJ_CC_LEVER) ? ui->cb_CControl : ui->cb_IgnoreDriveSelect;
        box->setEnabled(true);
        box->setChecked(on);
    });
    connect(m, &zvoRemoteMessage::driveSelectTableChanged, this, &MainWindow::showDriveSelectTable);
    connect(m, &zvoRemoteMessage::selectorValuesChanged, this, &MainWindow::showSelectorValues);
    connect(m, &zvoRemoteMessage::selectorRefused, this, &MainWindow::showSelectorRefused);
    connect(m, &zvoRemoteMessage::driveSelectEdited, this, [this] {
        if (!ui->DSStore_Button->isEnabled())
            ui->DSStore_Button->setEnabled(true);
    });
    connect(m, &zvoRemoteMessage::linkFailed, this, [this](const QString &text, bool wasWrite) {
        statusBar()->showMessage(text, 10000);
        if (wasWrite)
            QMessageBox::warning(ui->tabWidget->widget(0), QStringLiteral("zvoTonwerk"),
                                 text + QLatin1Char('\n') + zvoRemoteMessage::linkFailureAdvice());
    });
    // The profile pages are the edit session's (built at the first arrival
    // of a profile, refreshed at every later one). What goes to the module
    // or into a file is the profile's document.
    m->setProfileSource([this](int index, zvoProfile *profile) {
        const auto *editing = findChild<zvoEditSession *>(QStringLiteral("EditSession"));
        zvoPageEditor *editor = editing ? zvoPageEditor::of(editing->modulePage(index + 1)) : nullptr;
        if (!editor || !editor->document())
            return false;
        *profile = editor->profile();
        return true;
    });
    // A profile's factory defaults overwrite it in the module: asked first,
    // like those of the whole module.
    m->setProfileDefaultsQuestion([this](int index) {
        return askYesNo(tr("Werkseinstellungen"),
                        tr("<p>Are you sure that you want to load the factory defaults of profile %1?</p>The "
                           "profile stored in the module is overwritten; the page then shows the defaults.")
                            .arg(index + 1))
               == 1;
    });
    // The test sliders of the profile pages go to the layer through the edit
    // session, with the value they moved to.
    // Profile files: the layer asks for a name, the view asks the user. The
    // dialogs start in the folder of the last file chosen during this run.
    connect(m, &zvoRemoteMessage::fileDialogRequested, this, [this](int index, bool exportFile) {
        const QString title = zvoRemoteMessage::profileFileTitle(exportFile);
        const QString filter = zvoRemoteMessage::profileFileFilter();
        const QString answer =
            exportFile ? QFileDialog::getSaveFileName(ui->tabWidget, title, m_profileFileFolder, filter)
                       : QFileDialog::getOpenFileName(ui->tabWidget, title, m_profileFileFolder, filter);
        if (answer.isEmpty())
            return;   // cancelled
        m_profileFileFolder = QFileInfo(answer).absolutePath();
        if (exportFile)
            m_messages->exportProfileFile(index, zvoProfileFileName(answer));
        else
            m_messages->importProfileFile(index, answer);
    });
    connect(m, &zvoRemoteMessage::statusMessage, this,
            [this](const QString &text, int timeoutMs) { statusBar()->showMessage(text, timeoutMs); });
    // The online update: what the service offers for this module, and the
    // status window of a running update.
    connect(m, &zvoRemoteMessage::onlineFirmwareOffered, this, [this](const QString &text, bool upToDate) {
        ui->label_OnlineAvailable->setText(QStringLiteral("Online: ") + text);
        ui->label_OnlineAvailable->setToolTip(QString());
        showOnlineUpdateButton(upToDate);
        ui->OnlineUpdate_Button->setEnabled(!upToDate && !m_messages->updater()->isBusy());
    });
    connect(m, &zvoRemoteMessage::onlineServiceProblem, this, [this](const QString &text) {
        ui->label_OnlineAvailable->setText(QStringLiteral("Online: ") + text);
        ui->label_OnlineAvailable->setToolTip(text);
    });
    // One update at a time: neither update starts while one runs.
    connect(m, &zvoRemoteMessage::updateBusyChanged, this, [this](bool busy) {
        if (busy) {
            m_lastFirmwareText.clear();
            ui->OnlineUpdate_Button->setEnabled(false);
            ui->Update_Button->setEnabled(false);
        } else {
            // how the update ended, also when its status window was closed
            if (!m_lastFirmwareText.isEmpty())
                statusBar()->showMessage(m_lastFirmwareText.section(QLatin1Char('\n'), 0, 0));
        }
    });
    // The final word of an installation or a failed download (said once the
    // updater is no longer busy) replaces it.
    const auto finalWord = [this](const QString &text) {
        statusBar()->showMessage(text.section(QLatin1Char('\n'), 0, 0));
    };
    connect(m->updater(), &onlineupdate::updateEnded, this, [finalWord](const zvoUpdateOutcome &outcome) {
        if (outcome.stage != onlineupdate::Idle)   // an installation's end; a download's is said below
            finalWord(outcome.text);
    });
    connect(m->updater(), &onlineupdate::gotFirmware, this, [finalWord](downloadState_t state, const QString &text) {
        if (state == DownloadFailed)
            finalWord(text);
    });
    connect(m, &zvoRemoteMessage::firmwareFileRequested, this, &MainWindow::askFirmwareFile);
    connect(m, &zvoRemoteMessage::firmwareStatusStarted, this, &MainWindow::showFirmwareStatus);
    connect(m, &zvoRemoteMessage::firmwareStatusText, this, [this](const QString &text) {
        if (auto *browser = findChild<QTextBrowser *>(QStringLiteral("HRStatusMessages")))
            browser->append(text);
        m_lastFirmwareText = text;
    });
    connect(m, &zvoRemoteMessage::firmwareProgress, this, [this](qint64 received, qint64 total) {
        auto *bar = findChild<QProgressBar *>(QStringLiteral("FirmwareProgress"));
        if (!bar)
            return;
        bar->setVisible(true);
        bar->setRange(0, total > 0 ? int(total) : 0);
        bar->setValue(int(received));
        bar->setFormat(total > 0 ? tr("%1 of %2 bytes").arg(received).arg(total) : tr("%1 bytes").arg(received));
    });
    connect(m, &zvoRemoteMessage::carListReplaced, this, [this](const QString &encoded) {
        m_settings.setListOfCars(encoded);
        m_settings.save();
    });
    // The profile pages go (or stay, holding unsaved edits) with the edit
    // session.
    connect(m, &zvoRemoteMessage::moduleTabsRemoved, this, [this] {
        delete ui->tabWidget->findChild<QWidget *>(QStringLiteral("TabDEBUG"));
    });
    connectDiagnosticsView();
}

// A box asked for by the handler of an answer is opened once that handler
// has returned: the link hands out the answers one after the other and
// never inside another handler, so a box open inside one would hold every
// answer that comes meanwhile (those of a new connection's start-up
// exchange, which would then be asked for again and again). Other boxes
// (a button's) open at once; all keep their order.
void MainWindow::showModuleBox(int kind, const QString &title, const QString &text)
{
    if (m_pendingBoxes.isEmpty() && !m_messages->session()->isDispatching()) {
        openModuleBox(kind, title, text);
        return;
    }
    m_pendingBoxes.append({ kind, title, text });
    if (m_pendingBoxes.size() == 1)
        QTimer::singleShot(0, this, &MainWindow::showPendingModuleBoxes);
}

void MainWindow::showPendingModuleBoxes()
{
    // still inside a handler (a box of another handler is open): later
    if (m_messages->session()->isDispatching()) {
        QTimer::singleShot(kPendingBoxRetryMs, this, &MainWindow::showPendingModuleBoxes);
        return;
    }
    while (!m_pendingBoxes.isEmpty()) {
        const PendingBox box = m_pendingBoxes.first();
        openModuleBox(box.kind, box.title, box.text);
        m_pendingBoxes.removeFirst();
    }
}

void MainWindow::openModuleBox(int kind, const QString &title, const QString &text)
{
    QWidget *parent = ui->tabWidget->widget(0);
    switch (kind) {
    case zvoRemoteMessage::InformationBox:
        QMessageBox::information(parent, title, text);
        break;
    case zvoRemoteMessage::WarningBox:
        QMessageBox::warning(parent, title, text);
        break;
    default:
        QMessageBox::critical(parent, title, text);
        break;
    }
}

void MainWindow::showIncompatibleModule(const QString &informativeText, bool onlineUpdateOffered)
{
    QMessageBox box(ui->tabWidget->widget(0));
    box.setInformativeText(informativeText);
    box.setStandardButtons(QMessageBox::Ok);
    // Enter and Escape leave the module as it is: neither update starts
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    QPushButton *online = nullptr;
    if (onlineUpdateOffered)
        online = box.addButton(zvoRemoteMessage::tr("Start &Onlineupdate"), QMessageBox::ActionRole);
    QPushButton *updateMode = box.addButton(zvoRemoteMessage::tr("Activate &Updatemode"), QMessageBox::ActionRole);
    box.exec();
    zvoRemoteMessage::IncompatibleChoice choice = zvoRemoteMessage::IncompatibleOk;
    if (box.clickedButton() == updateMode)
        choice = zvoRemoteMessage::IncompatibleUpdateMode;
    else if (online && box.clickedButton() == online)
        choice = zvoRemoteMessage::IncompatibleOnlineUpdate;
    m_messages->answerIncompatibleModule(choice);
}

void MainWindow::showSupportedCars(const QList<zvoListEntry> &cars)
{
    QComboBox *box = ui->comboBox_manual_supportedCars;
    box->clear();
    for (const zvoListEntry &car : cars)
        box->addItem(car.label, car.id);
}

void MainWindow::showSystemStatus(const zvoSystemStatus &s)
{
    // A style sheet set again, even the same, polishes the label anew and
    // repaints the window: the status comes every 10 s, mostly unchanged.
    const auto colour = [](QWidget *label, bool ok) {
        const QString sheet = ok ? QStringLiteral("color:lightgrey") : QStringLiteral("color:red");
        if (label->styleSheet() != sheet)
            label->setStyleSheet(sheet);
    };
    colour(ui->label_activeCarType, s.carDetected);
    ui->label_activeCarType->setText(s.carText);
    ui->cb_CAN1Data->setChecked(s.connections & ZVO_CONN_CAN1);
    ui->cb_CAN2Data->setChecked(s.connections & ZVO_CONN_CAN2);
    ui->cb_EcuConnected->setChecked(s.connections & ZVO_CONN_ESM);
    ui->cb_CCDetected->setChecked(s.signalBits & ZVO_SIGNAL_CC_LEVER);
    ui->cb_DriveSelectDetected->setChecked(s.signalBits & ZVO_SIGNAL_DRIVE_SELECT);
    ui->cb_RPMDetected->setChecked(s.signalBits & ZVO_SIGNAL_RPM);
    ui->cb_ThrottleDetected->setChecked(s.signalBits & ZVO_SIGNAL_THROTTLE);
    ui->cb_SpeedSignalDetected->setChecked(s.signalBits & ZVO_SIGNAL_SPEED);
    colour(ui->label_sysstate, s.connectionsOk);
    if (!ui->comboBox_manual_supportedCars->isEnabled() && ui->comboBox_manual_supportedCars->count() > 0)
        ui->comboBox_manual_supportedCars->setEnabled(true);
    ui->label_sysstate->setText(s.statusText);
}

void MainWindow::showEsmTypes(const QList<zvoListEntry> &types, int currentId)
{
    QComboBox *box = ui->comboBox_ESM;
    box->clear();
    for (const zvoListEntry &t : types)
        box->addItem(t.label, t.id);
    const int current = box->findData(currentId, Qt::UserRole, Qt::MatchExactly);
    if (current >= 0)
        box->setCurrentIndex(current);
    box->setEnabled(true);
}

void MainWindow::showDriveSelectTable(const QVector<int> &values, const QList<zvoListEntry> &modes)
{
    QTableWidget *table = ui->profile_select;
    // A second answer replaces the table instead of stacking boxes.
    for (QComboBox *old : table->findChildren<QComboBox *>())
        old->deleteLater();
    table->clearContents();
    table->setEnabled(true);
    table->show();
    table->setColumnCount(1);
    table->setRowCount(values.size());
    table->setHorizontalHeaderItem(0, new QTableWidgetItem(zvoRemoteMessage::tr("Selektor")));
    QSignalMapper *mapper = m_messages->driveSelectMapper();
    for (int j = 0; j < values.size(); ++j) {
        auto *box = new QComboBox(table);
        box->setObjectName(QStringLiteral("Selektor_%1").arg(j + 1));
        for (const zvoListEntry &mode : modes)
            box->addItem(mode.label, mode.id);
        const int wanted = box->findData(values[j], Qt::UserRole, Qt::MatchExactly);
        if (wanted >= 0)
            box->setCurrentIndex(wanted);
        // The layer keeps the table's values; the mapper then tells it which row changed.
        box->setToolTip(selectorToolTip());
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, box, j] {
            box->setToolTip(selectorToolTip());   // a refusal's note goes with the next choice
            m_selectorEditedRow = j;
            m_messages->setSelectorValue(j, box->currentData(Qt::UserRole).toInt());
        });
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), mapper,
                QOverload<>::of(&QSignalMapper::map));
        mapper->setMapping(box, j);
        table->setCellWidget(j, 0, box);
        table->setVerticalHeaderItem(j, new QTableWidgetItem(j == 0 ? zvoRemoteMessage::tr("Passive")
                                                                    : zvoRemoteMessage::tr("Map %1").arg(j)));
        // A mode the list does not offer is what the combo box shows now.
        m_messages->setSelectorValue(j, box->currentData(Qt::UserRole).toInt());
    }
    table->resizeColumnsToContents();
    // Rows as low as their combo boxes can be without cutting the text: at
    // the first-start window size the module's seven rows then show whole.
    int rowHeight = 0;
    for (int j = 0; j < table->rowCount(); ++j)
        if (QWidget *cell = table->cellWidget(j, 0))
            rowHeight = qMax(rowHeight, cell->minimumSizeHint().height());
    if (rowHeight > 0) {
        for (int j = 0; j < table->rowCount(); ++j)
            table->setRowHeight(j, rowHeight);
    } else {
        table->resizeRowsToContents();
    }
    // The table is as wide as its rows (and a scroll bar) and at most as
    // high: it keeps the panel's columns narrow, and shrinks and scrolls when
    // the window is small.
    const int frame = 2 * table->frameWidth();
    const int headerWidth = table->verticalHeader()->sizeHint().width() + frame;
    table->setMaximumWidth(headerWidth + table->horizontalHeader()->length()
                           + table->verticalScrollBar()->sizeHint().width());
    table->setMinimumWidth(qMin(table->maximumWidth(), headerWidth + 100));
    table->setMaximumHeight(table->verticalHeader()->length() + frame);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);   // asks for all rows
    table->setMinimumHeight(
        qMin(table->maximumHeight(), 2 * (rowHeight > 0 ? rowHeight : table->verticalHeader()->defaultSectionSize()) + frame));
}

void MainWindow::retranslateDriveSelectTable()
{
    QTableWidget *table = ui->profile_select;
    if (table->columnCount() > 0)
        table->setHorizontalHeaderItem(0, new QTableWidgetItem(zvoRemoteMessage::tr("Selektor")));
    for (int j = 0; j < table->rowCount(); ++j)
        table->setVerticalHeaderItem(j, new QTableWidgetItem(j == 0 ? zvoRemoteMessage::tr("Passive")
                                                                    : zvoRemoteMessage::tr("Map %1").arg(j)));
    for (int j = 0; j < table->rowCount(); ++j)
        if (QWidget *box = table->cellWidget(j, 0))
            box->setToolTip(selectorToolTip());
}

QString MainWindow::selectorToolTip()
{
    return tr("The drive mode that selects this profile. Each mode can select one profile only.");
}

// A mode chosen for a second row is refused by the layer (the row goes back
// to unassigned): the status bar and the row's tooltip say why.
void MainWindow::showSelectorRefused(int row, int heldByRow, int modeId)
{
    QTableWidget *table = ui->profile_select;
    auto *box = qobject_cast<QComboBox *>(table->cellWidget(row, 0));
    const QTableWidgetItem *holder = table->verticalHeaderItem(heldByRow);
    if (!box || !holder)
        return;
    const int mode = box->findData(modeId, Qt::UserRole, Qt::MatchExactly);
    const QString label = mode >= 0 ? box->itemText(mode) : QString::number(modeId);
    // The row the user changed, or an earlier one took the mode of a later row.
    const QTableWidgetItem *own = table->verticalHeaderItem(row);
    const QString text = row == m_selectorEditedRow || !own
        ? tr("\"%1\" already selects %2: each drive mode can select one profile only.").arg(label, holder->text())
        : tr("\"%1\" now selects %2, so %3 is unassigned again: each drive mode can select one profile only.")
              .arg(label, holder->text(), own->text());
    statusBar()->showMessage(text, kSelectorRefusedStatusMs);
    box->setToolTip(text);
}

void MainWindow::showSelectorValues(const QVector<int> &values)
{
    for (int j = 0; j < values.size(); ++j) {
        auto *box = qobject_cast<QComboBox *>(ui->profile_select->cellWidget(j, 0));
        if (!box)
            continue;
        const int index = box->findData(values[j], Qt::UserRole, Qt::MatchExactly);
        if (index >= 0 && index != box->currentIndex()) {
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(index);
        }
    }
}

// The status window of the online update: a box kept for the whole run,
// showing the updater's texts in "HRStatusMessages" and the download's
// progress, non-modal so the window stays usable.
void MainWindow::showFirmwareStatus(const QString &firstLine)
{
    auto *browser = findChild<QTextBrowser *>(QStringLiteral("HRStatusMessages"));
    if (!browser) {
        browser = new QTextBrowser;
        browser->setObjectName(QStringLiteral("HRStatusMessages"));
        browser->setMinimumSize(640, 480);
    }
    browser->clear();
    browser->append(firstLine);
    if (!m_firmwareBox) {
        m_firmwareBox = new QMessageBox(this);
        m_firmwareBox->setStandardButtons(QMessageBox::Ok);
        m_firmwareBox->setDefaultButton(QMessageBox::Ok);
        auto *progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("FirmwareProgress"));
        progress->setTextVisible(true);
        auto *grid = qobject_cast<QGridLayout *>(m_firmwareBox->layout());
        if (grid) {
            const int row = grid->rowCount();
            grid->addWidget(browser, row, 0, 1, grid->columnCount());
            grid->addWidget(progress, row + 1, 0, 1, grid->columnCount());
        } else {
            m_firmwareBox->layout()->addWidget(browser);
            m_firmwareBox->layout()->addWidget(progress);
        }
    }
    if (auto *progress = m_firmwareBox->findChild<QProgressBar *>(QStringLiteral("FirmwareProgress"))) {
        progress->reset();
        progress->setVisible(false);
    }
    m_firmwareBox->setModal(false);
    m_firmwareBox->show();
}

void MainWindow::showOnlineUpdateButton(bool upToDate)
{
    m_firmwareUpToDate = upToDate;
    QPushButton *button = ui->OnlineUpdate_Button;
    if (upToDate) {
        button->setText(tr("Up to date"));
        button->setToolTip(tr("The module already runs the software version the update service offers, or a newer "
                              "one."));
    } else {
        button->setText(tr("&Online-Update"));
        button->setToolTip(QString());
    }
}

// The manual update: the module waits as its update drive. The chosen file
// is copied onto it under the brand's name; a file that does not fit is
// said in the status window and the question comes again.
void MainWindow::askFirmwareFile(const QString &driveRoot, const QString &fileName, qint64 capacity)
{
    onlineupdate *updater = m_messages->updater();
    const QString title = tr("Choose the firmware for the module");
    const QString filter = tr("Firmware (*.zvo *.qlx *.bin);;All files (*)");
    if (m_firmwareFileQuestion) {
        for (;;) {
            const QString path = m_firmwareFileQuestion(driveRoot, fileName);
            if (path.isEmpty()) {
                updater->cancelInstallation();
                cancelReconnectWait();   // the module stays in update mode: nothing to wait for
                return;
            }
            if (updater->installFile(path))
                return;
        }
    }
    auto *dialog = new QFileDialog(this, title, m_profileFileFolder, filter);
    dialog->setObjectName(QStringLiteral("FirmwareFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this, driveRoot, fileName, capacity](const QString &path) {
        if (!m_messages->updater()->installFile(path))
            askFirmwareFile(driveRoot, fileName, capacity);   // said why; choose again
    });
    connect(dialog, &QFileDialog::rejected, this, [this] {
        m_messages->updater()->cancelInstallation();
        cancelReconnectWait();   // the module stays in update mode: nothing to wait for
    });
    dialog->open();
}

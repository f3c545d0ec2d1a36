// The control panel's vehicle and module commands.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "zvo_protocol.h"
#include "zvocontrolpanel.h"
#include "zvoobjectcodec.h"
#include "zvoremotemessage.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

// The list's first entry only asks for a choice ("-- Bitte Fahrzeug
// wählen --", id 0xFFFE): it is never stored, the module would refuse it.
void MainWindow::on_ManualSet_Button_pressed()
{
    if (ui->comboBox_manual_supportedCars->currentIndex() <= 0)
        return;
    const int carId = ui->comboBox_manual_supportedCars->currentData(Qt::UserRole).toInt();
    m_messages->send(zvoEncodeCarSelectionStore(carId));
    ui->ManualSet_Button->setEnabled(false);
    m_messages->requestClose(true);
}

// A car enables the store button; the first entry, chosen again after a
// car, takes it back.
void MainWindow::on_comboBox_manual_supportedCars_currentIndexChanged(int index)
{
    if (index > 0)
        ui->ManualSet_Button->setEnabled(true);
    else if (index == 0)
        ui->ManualSet_Button->setEnabled(false);
}

void MainWindow::on_ESM_Button_pressed()
{
    const int esm = ui->comboBox_ESM->currentData(Qt::UserRole).toInt();
    m_messages->send(zvoEncodeEsmSelectionStore(esm));
    ui->ESM_Button->setEnabled(false);
}

void MainWindow::on_comboBox_ESM_activated(int)
{
    ui->ESM_Button->setEnabled(true);
}

void MainWindow::on_cb_IgnoreDriveSelect_clicked(bool checked)
{
    m_messages->controlPanel()->setOption(ZVO_OBJ_IGNORE_DS, checked);
    ui->DSStore_Button->setEnabled(true);
}

void MainWindow::on_cb_CControl_clicked(bool checked)
{
    m_messages->controlPanel()->setOption(ZVO_OBJ_CC_LEVER, checked);
    ui->DSStore_Button->setEnabled(true);
}

void MainWindow::on_DSStore_Button_pressed()
{
    // The panel holds the table and the options as the user set them (each
    // combo box and check box tells it of a change); that is what is stored.
    m_messages->enforceUniqueSelectors();

    // The writes of this one click are confirmed in one box.
    QList<int> sent;
    const QVector<int> values = m_messages->selectorValues();
    if (!values.isEmpty()) {
        const zvoObjectMessage table = zvoEncodeDriveSelectStore(values);
        if (m_messages->send(table))
            sent << table.object;
    }
    const zvoControlPanel *panel = m_messages->controlPanel();
    for (const uint16_t object : { uint16_t(ZVO_OBJ_CC_LEVER), uint16_t(ZVO_OBJ_IGNORE_DS) }) {
        if (!panel->hasOption(object))
            continue;
        if (m_messages->send(zvoEncodeOptionWrite(object, panel->option(object))))
            sent << object;
    }
    m_messages->beginCombinedResults(sent);
    ui->DSStore_Button->setEnabled(false);
}

// A modal yes/no question with "&Nein" as the default button; 1 for "&Ja",
// 0 for "&Nein" (which also reports the cancellation), -1 when the box is
// closed.
int MainWindow::askYesNo(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
    QPushButton *yes = box.addButton(tr("&Ja"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(tr("&Nein"), QMessageBox::NoRole);
    // Enter never overwrites the module: the safe answer is the default.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    if (box.clickedButton() == yes)
        return 1;
    if (box.clickedButton() == no) {
        statusBar()->showMessage(tr("Funktion abgebrochen"), 1000);
        return 0;
    }
    return -1;
}

void MainWindow::on_FactoryDefault_Button_pressed()
{
    if (askYesNo(tr("Werkseinstellungen"),
                 tr("<p>Sind Sie sicher, dass die Werkseinstellungen geladen werden sollen ?</p>\nAlle "
                    "Einstellungen inkl. Kennfelder werden zurückgesetzt!"))
        != 1)
        return;
    m_messages->send(zvoEncodeModuleFactoryDefaults());
}

void MainWindow::on_Update_Button_clicked()
{
    if (askYesNo(tr("Software update"),
                 tr("Are you sure that you want to enter Updatemode ? You need to have a valid firmware."))
        != 1)
        return;
    // The module restarts as its update drive; the updater asks for the
    // file, copies it, and the tool connects again once the module is back.
    m_messages->startManualUpdate();
}

// Flashing replaces the module's software: the user confirms it, seeing
// both versions; the default answer keeps the module as it is.
void MainWindow::on_OnlineUpdate_Button_pressed()
{
    if (!ui->OnlineUpdate_Button->isEnabled() || m_messages->updater()->isBusy())
        return;
    QString installed = m_messages->moduleVersionText();
    QString offered = m_messages->offeredVersionText();
    if (installed.isEmpty())
        installed = QStringLiteral("?");
    if (offered.isEmpty())
        offered = QStringLiteral("?");
    QMessageBox box(QMessageBox::Question, tr("Online-Update"),
                    tr("<p>Install the software %1 → %2 on the module?</p><p>The profiles read from the "
                       "module are backed up first. The module then restarts as its update drive, takes the new "
                       "software and restarts again; do not disconnect it until the update has ended.</p>")
                        .arg(installed, offered),
                    QMessageBox::NoButton, this);
    QPushButton *install = box.addButton(tr("&Install"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(tr("&Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() != install) {
        statusBar()->showMessage(tr("Funktion abgebrochen"), 1000);
        return;
    }
    ui->OnlineUpdate_Button->setEnabled(false);
    m_messages->startOnlineUpdate();
}

// The control panel's vehicle and module commands.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "zvo_protocol.h"
#include "zvoremotemessage.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

void MainWindow::on_ManualSet_Button_pressed()
{
    const int carId = ui->comboBox_manual_supportedCars->currentData(Qt::UserRole).toInt();
    const uint8_t data[6] = { 0, 0, 0, 1, uint8_t(carId >> 8), uint8_t(carId) };
    m_messages->send(0, 0x103, SERIAL_CMD_STORE, sizeof data, data, 0);
    ui->ManualSet_Button->setEnabled(false);
    m_messages->setCloseAfterSend(true);
    m_messages->setReconnectAfterClose(true);
}

void MainWindow::on_comboBox_manual_supportedCars_currentIndexChanged(int index)
{
    if (index != 0)
        ui->ManualSet_Button->setEnabled(true);
}

void MainWindow::on_ESM_Button_pressed()
{
    const int esm = ui->comboBox_ESM->currentData(Qt::UserRole).toInt();
    const uint8_t data[6] = { 0, 0, 0, 1, ZVO_ESM_STORE_MARKER, uint8_t(esm) };
    m_messages->send(0, 0x108, SERIAL_CMD_STORE, sizeof data, data, 0);
    ui->ESM_Button->setEnabled(false);
}

void MainWindow::on_comboBox_ESM_activated(int)
{
    ui->ESM_Button->setEnabled(true);
}

void MainWindow::on_cb_IgnoreDriveSelect_clicked(bool)
{
    ui->DSStore_Button->setEnabled(true);
}

void MainWindow::on_cb_CControl_clicked(bool)
{
    ui->DSStore_Button->setEnabled(true);
}

void MainWindow::on_DSStore_Button_pressed()
{
    // What the boxes show is what gets stored, even a choice that reached
    // them without a change signal.
    for (int row = 0; row < ui->profile_select->rowCount(); ++row)
        if (auto *box = qobject_cast<QComboBox *>(ui->profile_select->cellWidget(row, 0)))
            m_messages->setSelectorValue(row, box->currentData(Qt::UserRole).toInt());
    m_messages->enforceUniqueSelectors();

    // The writes of this one click are confirmed in one box.
    QList<int> sent;
    const QVector<int> values = m_messages->selectorValues();
    if (!values.isEmpty()) {
        // At most what one message can carry; the module's table is far smaller.
        const int n = qMin(values.size(), 1000);
        QByteArray data(4 + n, '\0');
        data[0] = char(n >> 24);
        data[1] = char(n >> 16);
        data[2] = char(n >> 8);
        data[3] = char(n);
        for (int i = 0; i < n; ++i)
            data[4 + i] = char(values[i]);
        if (m_messages->send(0, 0x106, SERIAL_CMD_STORE, uint16_t(data.size()),
                             reinterpret_cast<const uint8_t *>(data.constData()), 0))
            sent << 0x106;
    }
    const struct {
        QCheckBox *box;
        uint16_t object;
    } options[] = { { ui->cb_CControl, 0x107 }, { ui->cb_IgnoreDriveSelect, 0x109 } };
    for (const auto &o : options) {
        if (!o.box->isEnabled())
            continue;
        const uint8_t data[5] = { 0, 0, 0, 1, uint8_t(o.box->isChecked() ? 1 : 0) };
        if (m_messages->send(0, o.object, SERIAL_CMD_WRITE, sizeof data, data, 0))
            sent << o.object;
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
    const uint8_t zero = 0;
    m_messages->send(0, 0x105, SERIAL_CMD_WRITE, 1, &zero, 0);
}

void MainWindow::on_Update_Button_clicked()
{
    if (askYesNo(tr("Software update"),
                 tr("Are you sure that you want to enter Updatemode ? You need to have a valid firmware."))
        != 1)
        return;
    const uint8_t zero = 0;
    m_messages->send(0, 4, SERIAL_CMD_WRITE, 1, &zero, 0);
    m_messages->setCloseAfterSend(true);
}

void MainWindow::on_OnlineUpdate_Button_pressed()
{
    m_messages->startOnlineUpdate();
}

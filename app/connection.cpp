// Discovery, connection, the transmit pump and the system-state poll.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "zvodevices.h"
#include "zvoserialline.h"
#include "zvoremotemessage.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSerialPort>
#include <QStatusBar>

namespace {

const quint16 kModuleVendorId = 0xFFFF;
const quint16 kModuleProductId = 0x0005;
const qint64 kUpdateDriveSize = 512000;

} // namespace

void MainWindow::on_Rescan_Button_clicked()
{
    ui->comboBox_Serialports->clear();

    for (const zvoDevices::VolumeEntry &volume : zvoDevices::volumes()) {
        if (volume.displayName != QLatin1String("ZELVANOFLSH") || volume.bytesTotal != kUpdateDriveSize
            || !volume.ready)
            continue;
        if (!QFile::exists(volume.rootPath + QStringLiteral("/firmware.zvo")))
            continue;
        QMessageBox::information(
            this, tr("Module is in updatemode"),
            tr("<p>Module is in update-mode.<br>In order to exit from this mode, please follow these "
               "instructions:</p><ul><li><p>Copy valid firmware to usb drive</p></li><li>or remove power from "
               "module. For this, remove USB cable AND turn off ignition</li></ul>In order to use this "
               "application you always need to turn on ignition first and <b>then</b> connect by USB. "
               "Otherwise the module will always start in Updatemode."));
    }

    for (const zvoDevices::SerialPortEntry &port : zvoDevices::serialPorts()) {
        if (!port.hasVendorIdentifier || !port.hasProductIdentifier)
            continue;
        if (port.vendorIdentifier != kModuleVendorId || port.productIdentifier != kModuleProductId)
            continue;
        ui->comboBox_Serialports->addItem(tr("%1 [%2]").arg(tr("Tonwerk Pro"), port.portName), port.portName);
    }

    const bool found = ui->comboBox_Serialports->count() > 0;
    ui->comboBox_Serialports->setEnabled(found);
    ui->Connect_Button->setEnabled(found);
    if (found)
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(tr("Kein Gerät gefunden"), 2000);

    ui->Update_Button->setEnabled(false);
    ui->OnlineUpdate_Button->setEnabled(false);
    ui->FactoryDefault_Button->setEnabled(false);
    ui->DSStore_Button->setEnabled(false);
    ui->label_OnlineAvailable->clear();
}

void MainWindow::on_Connect_Button_clicked()
{
    if (m_serial->isOpen()) {
        disconnectModule();
        return;
    }
    const QString portName = ui->comboBox_Serialports->currentData(Qt::UserRole).toString();
    m_serial->setPortName(portName);
    m_serial->setBaudRate(1000000, QSerialPort::AllDirections);
    m_serial->setDataBits(QSerialPort::Data8);
    m_serial->setParity(QSerialPort::NoParity);
    m_serial->setStopBits(QSerialPort::OneStop);

    if (!m_serial->open(QIODevice::ReadWrite)) {
        statusBar()->showMessage(tr("Verbindung zu %1 fehlgeschlagen!").arg(portName), 1000);
        m_serial->clearError();
        return;
    }
    statusBar()->showMessage(tr("Verbunden!"), 1000);
    ui->Connect_Button->setText(tr("&Verbindung trennen"));
    ui->Connect_Button->setEnabled(true);
    ui->Rescan_Button->setEnabled(false);
    ui->comboBox_Serialports->setEnabled(false);
    zvoDevices::raiseDataTerminalReady(*m_serial);

    // Whatever the last connection left in the link is void: its first
    // message resets the module's side as well.
    m_messages->resetLink();

    const uint8_t zero = 0;
    m_messages->send(SERIAL_FRAME_RESET, 1, SERIAL_CMD_READ, 1, &zero, 0);
    m_messages->send(0, 2, SERIAL_CMD_READ, 1, &zero, 0);
    updateBusyIndicator();
}

void MainWindow::disconnectModule()
{
    ui->label_OnlineAvailable->clear();
    ui->OnlineUpdate_Button->setEnabled(false);
    ui->Update_Button->setEnabled(false);
    ui->FactoryDefault_Button->setEnabled(false);

    m_messages->resetQueue(0);
    m_messages->resetQueue(1);
    serial_link_set_flags(0);

    ui->cb_IgnoreDriveSelect->setEnabled(false);
    ui->cb_IgnoreDriveSelect->setChecked(false);
    ui->cb_CControl->setEnabled(false);
    ui->cb_CControl->setChecked(false);

    statusBar()->showMessage(tr("Verbindung beendet!"));

    ui->Rescan_Button->setEnabled(true);
    ui->comboBox_Serialports->setEnabled(true);
    ui->Connect_Button->setText(tr("&Verbinden"));

    ui->DSStore_Button->setEnabled(false);
    ui->label_activeCarType->clear();
    ui->label_activeProfile->clear();
    ui->label_article_id->clear();
    ui->label_sw_info->clear();
    ui->label_sysstate->clear();

    ui->comboBox_manual_supportedCars->clear();
    ui->comboBox_manual_supportedCars->setEnabled(false);
    ui->ManualSet_Button->setEnabled(false);

    for (QCheckBox *box : { ui->cb_CAN1Data, ui->cb_CAN2Data, ui->cb_EcuConnected, ui->cb_RPMDetected,
                            ui->cb_ThrottleDetected, ui->cb_CCDetected, ui->cb_DriveSelectDetected,
                            ui->cb_SpeedSignalDetected })
        box->setChecked(false);

    m_messages->removeModuleTabs();

    m_messages->setCloseAfterSend(false);
    m_serial->close();
    m_serial->clearError();

    ui->profile_select->clearContents();
    ui->profile_select->setRowCount(0);
    ui->profile_select->hide();
    for (QComboBox *box : ui->profile_select->findChildren<QComboBox *>())
        delete box;

    ui->comboBox_ESM->clear();
    ui->comboBox_ESM->setEnabled(false);
    ui->ESM_Button->setEnabled(false);
    updateBusyIndicator();

    if (m_messages->reconnectAfterClose()) {
        m_messages->setReconnectAfterClose(false);
        on_Connect_Button_clicked();
    }
}

void MainWindow::serialhasData()
{
    QByteArray chunk = m_serial->readAll();
    if (chunk.isEmpty())
        return;
    m_messages->receive(chunk);
    // Acknowledge at once, and send the next frame as soon as the module
    // allows it, instead of waiting for the pump's next tick.
    if (m_serial->isOpen())
        transmitPending();
}

void MainWindow::TransferData(_zvo_serial_data_t *sendData)
{
    if (!sendData)
        return;
    m_serial->write(reinterpret_cast<const char *>(sendData), serial_frame_wire_size(sendData));
    m_serial->flush();
}

void MainWindow::ApplicationHasDataToSend()
{
    if (m_serial->isOpen() && m_serial->error() != QSerialPort::NoError) {
        if (m_serial->error() == QSerialPort::UnsupportedOperationError) {
            m_serial->clearError();   // an unsupported line setting, not a broken link
        } else {
            const QString text = m_serial->errorString();
            disconnectModule();
            QMessageBox::warning(this, QStringLiteral("zvoTonwerk"), tr("Kommunikationsfehler %1").arg(text));
        }
    }

    // Bytes that arrived while a modal box of a handler was open raise no
    // new readyRead; fetch them here so that the link keeps going.
    if (m_serial->isOpen() && m_serial->bytesAvailable() > 0)
        serialhasData();

    transmitPending();

    if (m_messages->queueCount(0) == 0 && m_messages->closeAfterSend())
        disconnectModule();

    updateBusyIndicator();
}

// Writes every queued acknowledgement and, unless the module still owes an
// ACK or is in the middle of a message, the next data frame.
void MainWindow::transmitPending()
{
    while (m_messages->queueCount(1) > 0)
        TransferData(m_messages->takeForSend(1));

    const uint32_t flags = serial_link_flags();
    if (!(flags & (SERIAL_LINK_AWAIT_ACK | SERIAL_LINK_PEER_INCOMPLETE)) && m_messages->queueCount(0) > 0)
        TransferData(m_messages->takeForSend(0));
}

void MainWindow::CheckSysState()
{
    if (!m_serial->isOpen() || m_messages->isStreaming())
        return;
    const uint8_t zero = 0;
    m_messages->send(SERIAL_FRAME_NOACK, 0x104, SERIAL_CMD_READ, 1, &zero, 0);
}

void MainWindow::updateBusyIndicator()
{
    const bool busy = m_messages && m_messages->isBusy();
    if (busy == m_busyShown)
        return;
    m_busyShown = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Discovery, connection, the transmit pump and the system-state poll.
#include "mainwindow.h"
#include "devicefollow.h"
#include "ui_mainwindow.h"

#include "zvo_protocol.h"
#include "onlineupdate.h"
#include "zvoclock.h"
#include "zvodevices.h"
#include "zvodevicewatch.h"
#include "zvoconnectioncontroller.h"
#include "zvoeditsession.h"
#include "zvoportaccess.h"
#include "zvoserialline.h"
#include "zvoremotemessage.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSerialPort>
#include <QStatusBar>
#include <QTimer>

QString updateModeNoticeText()
{
    return MainWindow::tr(
        "<p>Module is in update-mode.<br>In order to exit from this mode, please follow these "
        "instructions:</p><ul><li><p>Copy valid firmware to usb drive</p></li><li>or remove power from "
        "module. For this, remove USB cable AND turn off ignition</li></ul>In order to use this "
        "application you always need to turn on ignition first and <b>then</b> connect by USB. "
        "Otherwise the module will always start in Updatemode.")
           // the module takes only its own file name; any other is ignored
           + MainWindow::tr("<p>The module takes the firmware only as \"%1\" in the root of its drive; a file "
                            "of another name is ignored.</p>")
                 .arg(QStringLiteral(ZVO_FIRMWARE_PROBE_FILE).mid(1));
}

namespace {

// The port's group would let the user open it, and the user is not in it.
bool lacksGroup(const zvoDevices::PortAccess &access)
{
    return access.known && !access.allowed && access.groupAllowed && !access.userInGroup && !access.group.isEmpty();
}

} // namespace

void MainWindow::on_Rescan_Button_clicked()
{
    ui->comboBox_Serialports->clear();

    for (const zvoDevices::VolumeEntry &volume : zvoDevices::volumes()) {
        if (!isUpdateDrive(volume))
            continue;
        if (!QFile::exists(volume.rootPath + QStringLiteral(ZVO_FIRMWARE_PROBE_FILE)))
            continue;
        // the device watch does not show this drive's notice again
        if (m_follow)
            m_follow->noticedDrives.insert(volume.rootPath);
        QMessageBox::information(this, tr("Module is in updatemode"), updateModeNoticeText());
    }

    for (const QString &port : zvoConnectionController::modulePortNames(zvoDevices::serialPorts()))
        addPortEntry(port);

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
    ui->label_OnlineAvailable->setToolTip(QString());
    showOnlineUpdateButton(false);

    // The list now shows the hardware as it is: the device watch takes that
    // as its base, so a port that went and came back between two of its
    // looks (a module pulled and plugged in again) is still reported.
    if (m_follow)
        m_follow->watch->poll();
}

QIODevice *MainWindow::device() const
{
    return m_testDevice ? m_testDevice.data() : static_cast<QIODevice *>(m_serial);
}

void MainWindow::useDevice(QIODevice *device, const zvoDeviceIdentity &identity)
{
    m_testIdentity = identity;
    useDevice(device);
}

void MainWindow::useDevice(QIODevice *device)
{
    if (m_testDevice)
        disconnect(m_testDevice, nullptr, this, nullptr);
    m_testDevice = device;
    m_messages->session()->setDevice(this->device());
    // a line of the tests is no port the device watch follows
    m_connection->setPortsFollowed(m_follow && !m_testDevice);
    // the connection opens it and hears when it ends
    if (m_testDevice)
        connect(m_testDevice, &QIODevice::readyRead, this, &MainWindow::serialhasData);
}

void MainWindow::on_Connect_Button_clicked()
{
    if (m_connection->isOpen()) {
        auto *editing = findChild<zvoEditSession *>(QStringLiteral("EditSession"));
        if (!editing || editing->confirmEndOfConnection())
            m_connection->disconnectByUser();
        return;
    }
    QString port = ui->comboBox_Serialports->currentData(Qt::UserRole).toString();
    // a line of the tests is no listed port: it still needs a name to be
    // found again after a restart of the module
    if (m_testDevice && port.isEmpty())
        port = QStringLiteral("line");
    // An update belongs to the module it started on: no other module is
    // connected while it runs.
    if (!m_messages->mayConnectTo(m_connection->identityOf(port))) {
        QMessageBox::warning(this, tr("zvoTonwerk"),
                             tr("A firmware update of module %1 is running. Another module can be connected "
                                "once it has ended.")
                                 .arg(m_messages->updateTarget().displayText()));
        return;
    }
    // The user's own click ends any wait for a restarting module.
    m_connection->connectTo(port);
}

void MainWindow::showConnection(const zvoConnectionController::Report &report)
{
    using Connection = zvoConnectionController;
    auto open = [](Connection::State state) {
        return state == Connection::Opening || state == Connection::Connected || state == Connection::ClosingAfterSend;
    };
    if (report.reason == Connection::OpenFailed) {
        const zvoDevices::PortAccess access =
            m_testDevice ? zvoDevices::PortAccess() : zvoDevices::portAccess(report.port);
        // What the user has to do, and why it failed, stay until the next message.
        statusBar()->showMessage(connectFailureText(report.port, access, report.openFailure),
                                 lacksGroup(access) || !report.openFailure.isEmpty() ? 0 : 1000);
        return;
    }
    if (open(report.from) && !open(report.to))
        resetControls();
    if (!open(report.from) && open(report.to)) {
        if (report.reason == Connection::ReconnectedByItself) {
            // the list shows the port the module came back on
            const int entry = ui->comboBox_Serialports->findData(report.port, Qt::UserRole, Qt::MatchExactly);
            if (entry >= 0)
                ui->comboBox_Serialports->setCurrentIndex(entry);
        }
        statusBar()->showMessage(tr("Verbunden!"), Connection::kConnectStatusMs);
        connectionOpened();
    }
    const QString text = report.statusText();
    // the line of the tests comes back at once: it says "connected" only
    const bool quiet = report.reason == Connection::ConnectedByUser
                       || (report.reason == Connection::ReconnectedByItself && m_testDevice);
    if (!text.isEmpty() && !quiet)
        statusBar()->showMessage(text, report.statusTimeoutMs());
    // A module that is gone cannot be reconnected to: the list is scanned
    // again instead, and the user picks the module when it is back.
    if (report.rescan())
        on_Rescan_Button_clicked();
    schedulePump();
    const QString box = report.boxText();
    if (!box.isEmpty()) {
        // the reason stays in the status bar once the box is closed
        statusBar()->showMessage(QString(box).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        QMessageBox::warning(this, QStringLiteral("zvoTonwerk"), box);
    }
}

void MainWindow::connectionOpened()
{
    ui->Connect_Button->setText(tr("&Verbindung trennen"));
    ui->Connect_Button->setEnabled(true);
    ui->Rescan_Button->setEnabled(false);
    ui->comboBox_Serialports->setEnabled(false);

    // Whatever the last connection left in the link is void (an awaiting-ACK
    // flag, frames queued while the port was closed): the first message
    // resets the module's side as well.
    holdRepaints();
    m_messages->startConnection();
    // The opening request goes out now, not at the pump's next tick.
    transmitPending();
    schedulePump();
    updateBusyIndicator();
}

QString MainWindow::connectFailureText(const QString &portName, const zvoDevices::PortAccess &access,
                                      const QString &reason)
{
    if (lacksGroup(access)) {
        return tr("No permission to open %1: it belongs to the group \"%2\". Join the group with "
                  "\"sudo usermod -aG %2 $USER\", then log out and in again.")
            .arg(access.path, access.group);
    }
    const QString failed = tr("Verbindung zu %1 fehlgeschlagen!").arg(portName);
    return reason.isEmpty() ? failed : failed + QLatin1Char(' ') + reason;
}

void MainWindow::resetControls()
{
    ui->label_OnlineAvailable->clear();
    ui->label_OnlineAvailable->setToolTip(QString());
    showOnlineUpdateButton(false);
    ui->OnlineUpdate_Button->setEnabled(false);
    ui->Update_Button->setEnabled(false);
    ui->FactoryDefault_Button->setEnabled(false);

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

    ui->profile_select->clearContents();
    ui->profile_select->setRowCount(0);
    ui->profile_select->hide();
    for (QComboBox *box : ui->profile_select->findChildren<QComboBox *>())
        delete box;

    ui->comboBox_ESM->clear();
    ui->comboBox_ESM->setEnabled(false);
    ui->ESM_Button->setEnabled(false);
    updateBusyIndicator();
}

void MainWindow::serialhasData()
{
    m_module->receiveAvailable();
}

// Each answer of the start-up exchange changes a few widgets of the control
// panel, and the window used to be repainted whole between two answers (13
// times before the panel was filled, about half the time of a connect). The
// answers come within milliseconds of each other: nobody sees the panel
// half filled.
void MainWindow::holdRepaints()
{
    if (!m_paintHold) {
        m_paintHold = new QTimer(this);
        m_paintHold->setSingleShot(true);
        m_paintHold->setInterval(kPaintHoldMs);
        connect(m_paintHold, &QTimer::timeout, this, &MainWindow::releaseRepaints);
    }
    centralWidget()->setUpdatesEnabled(false);
    m_paintHold->start();
}

void MainWindow::releaseRepaints()
{
    if (m_paintHold)
        m_paintHold->stop();
    if (!centralWidget()->updatesEnabled())
        centralWidget()->setUpdatesEnabled(true);   // paints the panel once
}

void MainWindow::TransferData(_zvo_serial_data_t *sendData)
{
    m_messages->session()->writeFrame(sendData);
}

void MainWindow::ApplicationHasDataToSend()
{
    m_module->pumpPass();
}

// Writes every queued acknowledgement and, unless the module still owes an
// ACK or is in the middle of a message, the next data frame; repeats a frame
// that went unanswered.
void MainWindow::transmitPending()
{
    m_module->transmitPending();
}

void MainWindow::setClock(zvoClock *clock)
{
    clock = zvoClock::orReal(clock);
    // the pump and the poll, the link's and the connection's time-outs
    m_module->setClock(clock);
    m_messages->updater()->setClock(clock);
    if (m_follow)
        m_follow->watch->setClock(clock);
}

void MainWindow::schedulePump()
{
    m_module->schedulePump();
}

void MainWindow::CheckSysState()
{
    m_module->pollSystemState();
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

// The device list follows the hardware: modules and update drives that
// come or go show up in the list as soon as the device watch reports them,
// a port that vanishes while connected ends the connection with "removed",
// and a module that restarts
// at the tool's request (vehicle store, factory defaults, firmware update)
// is connected again by itself once its port is back.
#include "devicefollow.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "zvo_protocol.h"
#include "zvodevicewatch.h"
#include "zvoremotemessage.h"

#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPort>
#include <QStatusBar>
#include <QTimer>

namespace {

// How often the tool looks whether a restarting module is back.
const int kReconnectPollMs = 250;
const int kReconnectedStatusMs = 5000;

} // namespace

bool isModulePort(const zvoDevices::SerialPortEntry &port)
{
    return port.hasVendorIdentifier && port.hasProductIdentifier && port.vendorIdentifier == ZVO_USB_VENDOR_ID
           && port.productIdentifier == ZVO_USB_PRODUCT_ID;
}

bool isUpdateDrive(const zvoDevices::VolumeEntry &volume)
{
    return volume.displayName == QLatin1String("ZELVANOFLSH") && volume.bytesTotal == ZVO_UPDATE_DRIVE_SIZE
           && volume.ready;
}

QStringList modulePortNames(const QList<zvoDevices::SerialPortEntry> &ports)
{
    QStringList names;
    for (const zvoDevices::SerialPortEntry &port : ports)
        if (isModulePort(port))
            names << port.portName;
    return names;
}

void MainWindow::setUpDeviceFollowing()
{
    m_follow.reset(new MainWindowDeviceFollowing);
    m_follow->watch = new zvoDeviceWatch(this);
    // Only update drives are searched for the firmware file, and only their
    // roots are watched for it.
    m_follow->watch->setProbeFiles({ QStringLiteral(ZVO_FIRMWARE_PROBE_FILE) }, isUpdateDrive);
    // What the start-up scan found is known: only changes are reported.
    m_follow->watch->poll();
    for (const zvoDevices::VolumeEntry &v : m_follow->watch->volumes())
        if (isUpdateDrive(v) && m_follow->watch->hasProbeFile(v, QStringLiteral(ZVO_FIRMWARE_PROBE_FILE)))
            m_follow->noticedDrives.insert(v.rootPath);
    connect(m_follow->watch, &zvoDeviceWatch::devicesChanged, this, &MainWindow::followDevices);
    m_follow->watch->start();

    m_follow->reconnectTimer = new QTimer(this);
    m_follow->reconnectTimer->setInterval(kReconnectPollMs);
    connect(m_follow->reconnectTimer, &QTimer::timeout, this, &MainWindow::tryReconnect);
    // The module answered on the connection made by itself: it is back.
    connect(m_messages, &zvoRemoteMessage::articleNumberChanged, this, [this] {
        if (m_follow->reconnect == MainWindowDeviceFollowing::Reconnected) {
            m_follow->reconnect = MainWindowDeviceFollowing::NotWaiting;
            m_follow->reconnectTimer->stop();
        }
    });
}

bool MainWindow::waitingForModule() const
{
    return m_follow && m_follow->reconnect == MainWindowDeviceFollowing::Waiting;
}

void MainWindow::followDevices()
{
    const QStringList modules = modulePortNames(m_follow->watch->ports());
    showPortList(modules);
    if (!m_testDevice && m_serial->isOpen()) {
        if (m_follow->watch->hasPort(m_follow->connectedPort)) {
            // Modules that come while the connection is well are other modules.
            m_follow->otherModulePorts = modules;
            m_follow->otherModulePorts.removeAll(m_follow->connectedPort);
        } else {
            // A real port that is gone took the module with it, whatever
            // error the port reports (or does not report) by itself.
            moduleLost(tr("The module was removed."));
        }
    }
    followUpdateDrives();
    if (waitingForModule())
        tryReconnect();
}

// The module ports as the list offers them; the entry chosen stays chosen
// while its port is there. While connected the list stays disabled.
void MainWindow::showPortList(const QStringList &modulePorts)
{
    QComboBox *list = ui->comboBox_Serialports;
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemData(i, Qt::UserRole).toString();
    if (shown != modulePorts) {
        const QString chosen = list->currentData(Qt::UserRole).toString();
        const QSignalBlocker quiet(list);
        list->clear();
        for (const QString &port : modulePorts)
            list->addItem(tr("%1 [%2]").arg(tr("Tonwerk Pro"), port), port);
        const int again = list->findData(chosen, Qt::UserRole, Qt::MatchExactly);
        if (again >= 0)
            list->setCurrentIndex(again);
    }
    if (device()->isOpen())
        return;
    const bool found = !modulePorts.isEmpty();
    list->setEnabled(found);
    ui->Connect_Button->setEnabled(found);
    if (!found && !shown.isEmpty() && !waitingForModule())
        statusBar()->showMessage(tr("Kein Gerät gefunden"), 2000);
}

// A module that starts as its update drive gets the notice of a scan, once
// per appearance; the notice goes with the drive. During an installation
// the drive is expected and says nothing.
void MainWindow::followUpdateDrives()
{
    QSet<QString> present;
    for (const zvoDevices::VolumeEntry &v : m_follow->watch->volumes())
        if (isUpdateDrive(v) && m_follow->watch->hasProbeFile(v, QStringLiteral(ZVO_FIRMWARE_PROBE_FILE)))
            present.insert(v.rootPath);

    for (const QString &root : m_follow->noticedDrives) {
        if (present.contains(root))
            continue;
        if (QMessageBox *box = m_follow->notices.take(root))
            box->deleteLater();
    }
    m_follow->noticedDrives.intersect(present);

    const bool installing = m_messages->updater()->installState() != onlineupdate::Idle || waitingForModule();
    for (const QString &root : present) {
        if (m_follow->noticedDrives.contains(root))
            continue;
        m_follow->noticedDrives.insert(root);
        if (installing)
            continue;
        auto *box = new QMessageBox(QMessageBox::Information, tr("Module is in updatemode"), updateModeNoticeText(),
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        m_follow->notices.insert(root, box);
        box->open();
    }
}

void MainWindow::beginReconnectWait(const QString &portName)
{
    m_follow->reconnect = MainWindowDeviceFollowing::Waiting;
    m_follow->reconnectPort = portName;
    m_follow->otherModulePorts.removeAll(portName);
    m_follow->reconnectClock.start();
    m_follow->reconnectTimer->start();
    statusBar()->showMessage(tr("The module restarts: waiting for it to come back..."));
    tryReconnect();
}

void MainWindow::cancelReconnectWait()
{
    if (!m_follow)
        return;
    m_follow->reconnect = MainWindowDeviceFollowing::NotWaiting;
    m_follow->reconnectTimer->stop();
}

// One look for the restarted module: its old port, or else a module port
// that has come since (another module's port is never taken); while the
// firmware is being installed the module is not back yet.
void MainWindow::tryReconnect()
{
    if (!m_follow || m_follow->reconnect == MainWindowDeviceFollowing::NotWaiting)
        return;
    const int install = m_messages->updater()->installState();
    // While the firmware goes onto the drive (or the user chooses it) the
    // updater keeps its own limits; the wait for the module starts after.
    if (install != onlineupdate::Idle && install != onlineupdate::VerifyVersion)
        m_follow->reconnectClock.start();
    // Once the module is back as its port, the updater waits for the
    // version this connection reads.
    if (m_follow->reconnect == MainWindowDeviceFollowing::Waiting && !device()->isOpen()
        && (install == onlineupdate::Idle || install == onlineupdate::VerifyVersion)) {
        const QStringList modules = modulePortNames(zvoDevices::serialPorts());
        showPortList(modules);
        QString port;
        if (modules.contains(m_follow->reconnectPort)) {
            port = m_follow->reconnectPort;
        } else {
            for (const QString &candidate : modules)
                if (!m_follow->otherModulePorts.contains(candidate)) {
                    port = candidate;
                    break;
                }
        }
        if (!port.isEmpty()) {
            ui->comboBox_Serialports->setCurrentIndex(
                ui->comboBox_Serialports->findData(port, Qt::UserRole, Qt::MatchExactly));
            m_follow->connectingByItself = true;
            on_Connect_Button_clicked();
            m_follow->connectingByItself = false;
            if (device()->isOpen()) {
                m_follow->reconnect = MainWindowDeviceFollowing::Reconnected;
                m_follow->reconnectPort = port;
                statusBar()->showMessage(tr("The module restarted and is connected again (%1).").arg(port),
                                         kReconnectedStatusMs);
                return;
            }
            // listed but not ready to open yet: the next look tries again
            statusBar()->showMessage(tr("The module restarts: waiting for it to come back..."));
        }
    }
    if (m_follow->reconnectClock.elapsed() < m_reconnectTimeoutMs)
        return;
    const bool connected = m_follow->reconnect == MainWindowDeviceFollowing::Reconnected;
    cancelReconnectWait();
    if (connected)
        return;   // connected, the module is slow to answer: the link reports that itself
    const int seconds = (m_reconnectTimeoutMs + 999) / 1000;
    const QString text = tr("The module did not come back within %n second(s) after its restart.\n"
                            "Please check the USB cable and the ignition, then search for the module and connect.",
                            nullptr, seconds);
    statusBar()->showMessage(tr("The module did not come back."));
    QMessageBox::warning(this, QStringLiteral("zvoTonwerk"), text);
}

// The device list follows the hardware: modules and update drives that
// come or go show up in the list as soon as the device watch reports them.
// The connection hears of the module ports too (zvoConnectionController): a
// port that vanishes while connected ends it with "removed", and a module
// that restarts at the tool's request is looked for at once.
#include "devicefollow.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "zvo_protocol.h"
#include "zvoconnectioncontroller.h"
#include "zvodevicewatch.h"
#include "zvoremotemessage.h"

#include "onlineupdate.h"

#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

bool isUpdateDrive(const zvoDevices::VolumeEntry &volume)
{
    return onlineupdate::mayShowUpdateNotice(volume);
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

    m_connection->portsChanged(zvoConnectionController::modulePortNames(m_follow->watch->ports()));
    m_connection->setPortsFollowed(!m_testDevice);
}

bool MainWindow::waitingForModule() const
{
    return m_connection && m_connection->state() == zvoConnectionController::WaitingForModule;
}

void MainWindow::followDevices()
{
    const QStringList modules = zvoConnectionController::modulePortNames(m_follow->watch->ports());
    showPortList(modules);
    // Real ports only: a line of the tests is no port of the list.
    if (!m_testDevice)
        m_connection->portsChanged(modules);
    followUpdateDrives();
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
            addPortEntry(port);
        const int again = list->findData(chosen, Qt::UserRole, Qt::MatchExactly);
        if (again >= 0)
            list->setCurrentIndex(again);
    }
    if (m_connection->isOpen())
        return;
    const bool found = !modulePorts.isEmpty();
    list->setEnabled(found);
    ui->Connect_Button->setEnabled(found);
    if (!found && !shown.isEmpty() && !waitingForModule())
        statusBar()->showMessage(tr("Kein Gerät gefunden"), 2000);
}

// One module of the device list; its tooltip tells which module it is
// (serial number or place), as modules of one article look alike.
void MainWindow::addPortEntry(const QString &port)
{
    QComboBox *list = ui->comboBox_Serialports;
    list->addItem(tr("%1 [%2]").arg(tr("Tonwerk Pro"), port), port);
    // The first scan at start-up comes before the connection exists: the
    // entry gets its identity with the next scan.
    if (!m_connection)
        return;
    const zvoDeviceIdentity identity = m_connection->identityOf(port);
    if (identity.isKnown())
        list->setItemData(list->count() - 1, identity.shortText(), Qt::ToolTipRole);
}

// A module that starts as its update drive gets the notice of a scan, once
// per appearance; the notice goes with the drive. During an installation
// the drive of the module being updated is expected and says nothing (any
// update drive, where that module's place is not known); another module's
// drive gets its notice.
void MainWindow::followUpdateDrives()
{
    QSet<QString> present;
    QSet<QString> othersDrives;
    const zvoDeviceIdentity target = m_messages->updateTarget();
    for (const zvoDevices::VolumeEntry &v : m_follow->watch->volumes())
        if (isUpdateDrive(v) && m_follow->watch->hasProbeFile(v, QStringLiteral(ZVO_FIRMWARE_PROBE_FILE))) {
            present.insert(v.rootPath);
            if (target.isKnown() && !zvoIdentity::isDriveOf(v.identity(), target))
                othersDrives.insert(v.rootPath);
        }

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
        if (installing && !othersDrives.contains(root))
            continue;
        auto *box = new QMessageBox(QMessageBox::Information, tr("Module is in updatemode"), updateModeNoticeText(),
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        m_follow->notices.insert(root, box);
        box->open();
    }
}

// The user ends the wait for a restarting module (it stays in update mode).
void MainWindow::cancelReconnectWait()
{
    if (waitingForModule())
        m_connection->disconnectByUser();
}

// The device list that follows the hardware and the reconnect after a
// restart of the module: shared by the window's discovery (connection.cpp)
// and the watcher's handler (devicefollow.cpp).
#ifndef ZVO_DEVICEFOLLOW_H
#define ZVO_DEVICEFOLLOW_H

#include "zvodevices.h"

#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QMessageBox;
class QTimer;
class zvoDeviceWatch;

// A serial port with the module's USB ids.
bool isModulePort(const zvoDevices::SerialPortEntry &port);
// A volume that is the drive of a module in update mode (label, size, ready).
bool isUpdateDrive(const zvoDevices::VolumeEntry &volume);
// The notice for a module found in update mode.
QString updateModeNoticeText();
// The module ports among `ports`, in their order.
QStringList modulePortNames(const QList<zvoDevices::SerialPortEntry> &ports);

// What the window keeps for following the devices.
struct MainWindowDeviceFollowing {
    enum ReconnectState { NotWaiting, Waiting, Reconnected };

    zvoDeviceWatch *watch = nullptr;
    // Update drives whose notice was shown (by a scan or the watcher), by
    // root path; a drive that goes and comes again is noticed again.
    QSet<QString> noticedDrives;
    // The port of the connection (as listed; the serial port's own name
    // drops the folder of a device path).
    QString connectedPort;
    QMap<QString, QPointer<QMessageBox>> notices;

    // Reconnect after a restart: the port the module had, since when the
    // tool waits, and whether the connection made by itself has seen the
    // module answer yet (until then a lost port means: not back yet).
    ReconnectState reconnect = NotWaiting;
    QString reconnectPort;
    // Other modules' ports, as seen while the connection was well: never
    // taken for the one that restarts.
    QStringList otherModulePorts;
    QElapsedTimer reconnectClock;
    QTimer *reconnectTimer = nullptr;
    bool connectingByItself = false;
};

#endif

// The device list that follows the hardware: shared by the window's
// discovery (connection.cpp) and the watcher's handler (devicefollow.cpp).
// The connection itself, its reconnect after a restart of the module
// included, is zvoConnectionController's.
#ifndef ZVO_DEVICEFOLLOW_H
#define ZVO_DEVICEFOLLOW_H

#include "zvodevices.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>

class QMessageBox;
class zvoDeviceWatch;

// A volume that is the drive of a module in update mode (label, size, ready).
bool isUpdateDrive(const zvoDevices::VolumeEntry &volume);
// The notice for a module found in update mode.
QString updateModeNoticeText();

// What the window keeps for following the devices.
struct MainWindowDeviceFollowing {
    zvoDeviceWatch *watch = nullptr;
    // Update drives whose notice was shown (by a scan or the watcher), by
    // root path; a drive that goes and comes again is noticed again.
    QSet<QString> noticedDrives;
    QMap<QString, QPointer<QMessageBox>> notices;
};

#endif

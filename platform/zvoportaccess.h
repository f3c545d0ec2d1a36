// Whether the user may open a serial port, from the device file's owner,
// group and mode. A port that the system refuses to open is most often one
// whose group (on Debian "dialout") the user does not belong to.
#ifndef ZVOPORTACCESS_H
#define ZVOPORTACCESS_H

#include <QList>
#include <QString>

namespace zvoDevices {

struct PortAccess {
    // The device file was found and examined (never on Windows).
    bool known = false;
    // Its mode lets the user read and write it.
    bool allowed = true;
    // The device file.
    QString path;
    // The group owning the file: its name, or its number without one.
    QString group;
    // The user belongs to that group (in this login session).
    bool userInGroup = false;
    // The group's members may read and write the file.
    bool groupAllowed = false;
};

// For the user running this program. `portName` as the port list gives it:
// a system name ("ttyACM0") or a path.
PortAccess portAccess(const QString &portName);

// For the user `userId` with the groups `groupIds` (0 is root, who may open
// anything).
PortAccess portAccess(const QString &portName, uint userId, const QList<uint> &groupIds);

} // namespace zvoDevices

#endif

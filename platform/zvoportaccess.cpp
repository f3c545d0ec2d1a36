/*
 * Works out from a device file's owner, group and mode bits whether a user may read and write a
 * serial port, without opening it. The one-argument portAccess() collects the effective user and
 * groups of the process and passes them to the other overload, which finds the path through
 * devicePath() and examines it with stat().
 */
#include "zvoportaccess.h"

#include <QDir>
#include <QFile>
#include <QSerialPortInfo>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

namespace zvoDevices {

namespace {

QString devicePath(const QString &portName)
{
    if (QDir::isAbsolutePath(portName))
        return portName;
    const QString location = QSerialPortInfo(portName).systemLocation();
#ifdef Q_OS_UNIX
    // A port that has gone: where it was.
    if (location.isEmpty() && !portName.isEmpty())
        return QStringLiteral("/dev/") + portName;
#endif
    return location;
}

} // namespace

PortAccess portAccess(const QString &portName, uint userId, const QList<uint> &groupIds)
{
    PortAccess access;
    access.path = devicePath(portName);
#ifdef Q_OS_UNIX
    struct stat info;
    // On failure only the path is filled in: known stays false and allowed keeps its default,
    // true.
    if (access.path.isEmpty() || ::stat(QFile::encodeName(access.path).constData(), &info) != 0)
        return access;
    access.known = true;
    const uint group = uint(info.st_gid);
    access.userInGroup = groupIds.contains(group);
    if (const struct group *entry = ::getgrgid(gid_t(group)))
        access.group = QString::fromLocal8Bit(entry->gr_name);
    else
        access.group = QString::number(group);

    // The owner's bits for the owner, the group's for a member, the others'
    // for everyone else, as the system decides.
    mode_t readWrite;
    // The first class that matches decides alone: with mode 0060 the owner is refused even as a
    // member of the group.
    if (userId == uint(info.st_uid))
        readWrite = S_IRUSR | S_IWUSR;
    else if (access.userInGroup)
        readWrite = S_IRGRP | S_IWGRP;
    else
        readWrite = S_IROTH | S_IWOTH;
    // Both bits are needed: mode 0620 gives the group write only, so a member is refused, while
    // 0660 lets the member in.
    access.allowed = userId == 0 || (info.st_mode & readWrite) == readWrite;
    access.groupAllowed = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
#else
    Q_UNUSED(userId)
    Q_UNUSED(groupIds)
#endif
    return access;
}

PortAccess portAccess(const QString &portName)
{
#ifdef Q_OS_UNIX
    // The effective group is added by hand because getgroups() may leave it out; a duplicate does
    // no harm, as the list is only searched.
    QList<uint> groups{ uint(::getegid()) };
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> list(size_t(count), 0);
        const int got = ::getgroups(count, list.data());
        for (int i = 0; i < got; ++i)
            groups << uint(list[size_t(i)]);
    }
    return portAccess(portName, uint(::geteuid()), groups);
#else
    return portAccess(portName, 0, QList<uint>());
#endif
}

} // namespace zvoDevices

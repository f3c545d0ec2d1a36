// The Linux place lookup through sysfs. Plain file access, so it builds
// everywhere; only Linux asks it about the system (zvodeviceplace_linux.cpp),
// tests ask it about trees of their own.
#include "zvodeviceplace.h"
#include "zvoregularfile.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Serial numbers are short; a file longer than this is cut.
constexpr qint64 kMaxAttributeSize = 256;

// sysfs attributes are regular files; anything else in a tree given to
// the lookup (a FIFO) is not one and is not opened.
QString attribute(const QString &path)
{
    QFile file;
    if (zvoFiles::openRegularFile(file, path, nullptr) != zvoFiles::OpenResult::Opened)
        return {};
    return QString::fromUtf8(file.read(kMaxAttributeSize)).trimmed();
}

// A name of one entry in a class folder: no path, nothing that leaves it.
bool isEntryName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

// From the device that `classEntry` (a link in <root>/class/...) points to
// upwards to the first USB device: a directory with busnum and devnum.
zvoDevicePlace usbDeviceAbove(const QString &sysRoot, const QString &classEntry)
{
    const QString root = QFileInfo(sysRoot).canonicalFilePath();
    if (root.isEmpty())
        return {};
    const QString devices = root + QStringLiteral("/devices/");
    QString dir = QFileInfo(classEntry).canonicalFilePath();
    if (!dir.startsWith(devices))
        return {};   // no such entry, or not in the device tree
    while (dir.size() > devices.size()) {
        if (QFileInfo::exists(dir + QStringLiteral("/busnum")) && QFileInfo::exists(dir + QStringLiteral("/devnum"))) {
            zvoDevicePlace place;
            place.location = QStringLiteral("usb:") + dir.mid(dir.lastIndexOf(QLatin1Char('/')) + 1);
            place.serialNumber = attribute(dir + QStringLiteral("/serial"));
            return place;
        }
        dir.truncate(dir.lastIndexOf(QLatin1Char('/')));
    }
    return {};
}

} // namespace

namespace zvoPlace {

zvoDevicePlace ofSysfsTty(const QString &sysRoot, const QString &ttyName)
{
    if (!isEntryName(ttyName))
        return {};
    return usbDeviceAbove(sysRoot, sysRoot + QStringLiteral("/class/tty/") + ttyName);
}

zvoDevicePlace ofSysfsBlock(const QString &sysRoot, const QString &blockDevice)
{
    QString name = blockDevice;
    if (blockDevice.startsWith(QLatin1String("/dev/"))) {
        // A link (/dev/disk/by-label/X, /dev/mapper/Y) names the node it points to.
        const QString node = QFileInfo(blockDevice).canonicalFilePath();
        name = QFileInfo(node.startsWith(QLatin1String("/dev/")) ? node : blockDevice).fileName();
    }
    if (!isEntryName(name))
        return {};
    return usbDeviceAbove(sysRoot, sysRoot + QStringLiteral("/class/block/") + name);
}

} // namespace zvoPlace

// Linux: the place from the system's sysfs.
#include "zvodeviceplace.h"

namespace zvoPlace {

zvoDevicePlace ofSerialPort(const QString &portName)
{
    return ofSysfsTty(QStringLiteral("/sys"), portName);
}

zvoDevicePlace ofVolume(const QString &device, const QString &rootPath)
{
    Q_UNUSED(rootPath)
    return ofSysfsBlock(QStringLiteral("/sys"), device);
}

} // namespace zvoPlace

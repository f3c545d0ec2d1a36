// Systems without a place lookup: every place is unknown.
#include "zvodeviceplace.h"

namespace zvoPlace {

zvoDevicePlace ofSerialPort(const QString &portName)
{
    Q_UNUSED(portName)
    return {};
}

zvoDevicePlace ofVolume(const QString &device, const QString &rootPath)
{
    Q_UNUSED(device)
    Q_UNUSED(rootPath)
    return {};
}

} // namespace zvoPlace

// Windows: the place from SetupAPI (zvodeviceplace_winapi.h, free of Qt).
#include "zvodeviceplace.h"
#include "zvodeviceplace_winapi.h"

#include <QDir>

namespace {

zvoDevicePlace fromWindows(const zvoWinPlace::Place &place)
{
    zvoDevicePlace out;
    // An empty location stays empty instead of turning into a bare "win:", so a caller can still
    // tell an unknown place by isEmpty().
    if (!place.location.empty())
        out.location = QStringLiteral("win:") + QString::fromStdWString(place.location);
    out.serialNumber = QString::fromStdWString(place.serialNumber);
    return out;
}

} // namespace

namespace zvoPlace {

zvoDevicePlace ofSerialPort(const QString &portName)
{
    zvoWinPlace::Place place;
    if (!zvoWinPlace::ofComPort(portName.toStdWString(), &place))
        return {};
    return fromWindows(place);
}

zvoDevicePlace ofVolume(const QString &device, const QString &rootPath)
{
    Q_UNUSED(device)
    zvoWinPlace::Place place;
    // Qt writes roots with forward slashes, "E:/", while the lookup tests for a closing backslash
    // and appends one if it is missing; unconverted, "E:/" would become "E:/\".
    if (!zvoWinPlace::ofVolume(QDir::toNativeSeparators(rootPath).toStdWString(), &place))
        return {};
    return fromWindows(place);
}

} // namespace zvoPlace

// The Windows place lookup (see zvodeviceplace.h) in plain wide strings,
// without Qt: SetupAPI and the configuration manager only.
#ifndef ZVO_DEVICEPLACE_WINAPI_H
#define ZVO_DEVICEPLACE_WINAPI_H

#include <string>

namespace zvoWinPlace {

struct Place {
    std::wstring location;       // the USB device's first location path, without "win:"
    std::wstring serialNumber;   // from its instance id; empty when the system made it up
};

// A COM port by name ("COM5"): its device node (the "PortName" value of its
// device key), up to its USB device. False when there is none.
bool ofComPort(const std::wstring &portName, Place *out);

// A volume by its root ("E:\\", or a folder it is mounted on): its disk
// (the storage device number, matched among the disk interfaces), up to
// its USB device. False when there is none; network and optical drives are
// not asked.
bool ofVolume(const std::wstring &rootPath, Place *out);

} // namespace zvoWinPlace

#endif

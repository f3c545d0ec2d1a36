// The Windows place lookup: SetupAPI finds the device node of a COM port or
// of a volume's disk, the configuration manager walks up to its USB device.
// No Qt in here.
#include "zvodeviceplace_winapi.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>
#include <winioctl.h>

#include <cwchar>
#include <vector>

namespace zvoWinPlace {

namespace {

// GUID_DEVCLASS_PORTS, GUID_DEVINTERFACE_COMPORT and GUID_DEVINTERFACE_DISK,
// spelt out: not every tool chain defines them without initguid tricks.
const GUID kPortsClass = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
const GUID kComPortInterface = {0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};
const GUID kDiskInterface = {0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

// Parents walked at most from a port or disk to its USB device.
constexpr int kMaxDepth = 16;

class DeviceSet
{
public:
    DeviceSet(const GUID *guid, DWORD flags) : m_set(SetupDiGetClassDevsW(guid, nullptr, nullptr, flags)) {}
    ~DeviceSet()
    {
        if (valid())
            SetupDiDestroyDeviceInfoList(m_set);
    }
    DeviceSet(const DeviceSet &) = delete;
    DeviceSet &operator=(const DeviceSet &) = delete;
    bool valid() const { return m_set != INVALID_HANDLE_VALUE; }
    HDEVINFO get() const { return m_set; }

private:
    HDEVINFO m_set;
};

class Handle
{
public:
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle()
    {
        if (valid())
            CloseHandle(m_h);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    bool valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    HANDLE get() const { return m_h; }

private:
    HANDLE m_h;
};

std::wstring instanceId(DEVINST node)
{
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
    if (CM_Get_Device_IDW(node, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS)
        return {};
    return id;
}

// "USB\VID_FFFF&PID_0005\ABC123", not an interface ("...&MI_00\...").
bool isUsbDevice(const std::wstring &id)
{
    return id.size() > 4 && _wcsnicmp(id.c_str(), L"USB\\", 4) == 0 && id.find(L"&MI_") == std::wstring::npos;
}

// The first location path of a device node, empty when it has none.
std::wstring firstLocationPath(DEVINST node)
{
    ULONG type = 0;
    ULONG size = 0;
    if (CM_Get_DevNode_Registry_PropertyW(node, CM_DRP_LOCATION_PATHS, &type, nullptr, &size, 0) != CR_BUFFER_SMALL
        || size == 0)
        return {};
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
    size = ULONG(buffer.size() * sizeof(wchar_t));
    if (CM_Get_DevNode_Registry_PropertyW(node, CM_DRP_LOCATION_PATHS, &type, buffer.data(), &size, 0) != CR_SUCCESS)
        return {};
    return std::wstring(buffer.data());   // a list of strings: the first one
}

// From `node` (itself included) up to the USB device; fills `out`.
bool usbDeviceAbove(DEVINST node, Place *out)
{
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        const std::wstring id = instanceId(node);
        if (isUsbDevice(id)) {
            out->location = firstLocationPath(node);
            const std::wstring::size_type slash = id.rfind(L'\\');
            const std::wstring last = slash == std::wstring::npos ? std::wstring() : id.substr(slash + 1);
            // A device without a serial number gets one made up by the system, with '&' in it.
            out->serialNumber = last.find(L'&') == std::wstring::npos ? last : std::wstring();
            return !out->location.empty() || !out->serialNumber.empty();
        }
        DEVINST parent = 0;
        if (CM_Get_Parent(&parent, node, 0) != CR_SUCCESS)
            return false;
        node = parent;
    }
    return false;
}

// The "PortName" value of a device's key ("COM5").
std::wstring portNameOf(HDEVINFO set, SP_DEVINFO_DATA *device)
{
    HKEY key = SetupDiOpenDevRegKey(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE)
        return {};
    wchar_t name[256] = {};
    DWORD size = sizeof(name) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG rc = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE *>(name), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return {};
    return name;
}

// The device node of the COM port `portName` among the devices of `set`.
bool findComPort(const DeviceSet &set, const std::wstring &portName, DEVINST *node)
{
    if (!set.valid())
        return false;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set.get(), i, &device); ++i) {
        if (_wcsicmp(portNameOf(set.get(), &device).c_str(), portName.c_str()) == 0) {
            *node = device.DevInst;
            return true;
        }
    }
    return false;
}

bool deviceNumber(HANDLE h, STORAGE_DEVICE_NUMBER *number)
{
    DWORD bytes = 0;
    return DeviceIoControl(h, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, number, sizeof(*number), &bytes,
                           nullptr)
           != FALSE;
}

bool deviceNumberOfPath(const wchar_t *path, STORAGE_DEVICE_NUMBER *number)
{
    Handle h(CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    return h.valid() && deviceNumber(h.get(), number);
}

// The disk's device node with the storage device number `wanted`.
bool findDisk(const STORAGE_DEVICE_NUMBER &wanted, DEVINST *node)
{
    const DeviceSet set(&kDiskInterface, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (!set.valid())
        return false;
    SP_DEVICE_INTERFACE_DATA iface = {};
    iface.cbSize = sizeof(iface);
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set.get(), nullptr, &kDiskInterface, i, &iface); ++i) {
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailW(set.get(), &iface, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            continue;
        std::vector<unsigned char> buffer(size);
        auto *detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W *>(buffer.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA device = {};
        device.cbSize = sizeof(device);
        if (!SetupDiGetDeviceInterfaceDetailW(set.get(), &iface, detail, size, nullptr, &device))
            continue;
        STORAGE_DEVICE_NUMBER number = {};
        if (deviceNumberOfPath(detail->DevicePath, &number) && number.DeviceType == wanted.DeviceType
            && number.DeviceNumber == wanted.DeviceNumber) {
            *node = device.DevInst;
            return true;
        }
    }
    return false;
}

} // namespace

bool ofComPort(const std::wstring &portName, Place *out)
{
    if (portName.empty() || !out)
        return false;
    DEVINST node = 0;
    // Most USB serial ports are in the Ports class; some only offer the COM-port interface.
    const bool found = findComPort(DeviceSet(&kPortsClass, DIGCF_PRESENT), portName, &node)
                       || findComPort(DeviceSet(&kComPortInterface, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE),
                                      portName, &node);
    return found && usbDeviceAbove(node, out);
}

bool ofVolume(const std::wstring &rootPath, Place *out)
{
    if (rootPath.empty() || !out)
        return false;
    std::wstring root = rootPath;
    if (root.back() != L'\\')
        root += L'\\';
    const UINT type = GetDriveTypeW(root.c_str());
    if (type != DRIVE_REMOVABLE && type != DRIVE_FIXED)
        return false;   // network, optical, RAM disks: never a module
    wchar_t volume[MAX_PATH + 1] = {};
    if (!GetVolumeNameForVolumeMountPointW(root.c_str(), volume, MAX_PATH))
        return false;
    std::wstring volumePath = volume;   // "\\?\Volume{...}\": opened without the last backslash
    if (!volumePath.empty() && volumePath.back() == L'\\')
        volumePath.pop_back();
    STORAGE_DEVICE_NUMBER number = {};
    if (!deviceNumberOfPath(volumePath.c_str(), &number))
        return false;
    DEVINST disk = 0;
    return findDisk(number, &disk) && usbDeviceAbove(disk, out);
}

} // namespace zvoWinPlace

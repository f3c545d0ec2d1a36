// Where a serial port or a volume is plugged in: the USB device it belongs
// to, named by its physical place, and that device's serial number.
//
// The place is the USB device's, not its interface's, so a module's serial
// port and its update drive (the module in update mode re-enumerates as a
// USB mass-storage device on the same USB port) are at the same place:
//
//   Linux    "usb:" + the name of the USB device's directory in sysfs
//            ("usb:1-1.2": bus 1, port 1, port 2 of the hub there), found
//            from /sys/class/tty/<port> or /sys/class/block/<device>
//            upwards to the first directory with busnum and devnum files;
//            the serial number is that directory's "serial" file;
//   Windows  "win:" + the first location path of the USB device node (the
//            first parent of the port's or the disk's device node whose
//            instance id starts with "USB\" and is not an interface,
//            "&MI_"); the serial number is the last part of that instance
//            id when the system did not make it up (no '&' in it);
//   others   nothing.
//
// Where nothing is found (not a USB device, no rights, another system) both
// stay empty. A lookup costs a few file reads or system calls per device.
#ifndef ZVO_DEVICEPLACE_H
#define ZVO_DEVICEPLACE_H

#include <QString>

struct zvoDevicePlace {
    QString location;       // "usb:1-1.2", "win:PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)"; empty when unknown
    QString serialNumber;   // the USB device's serial number; empty when none
};

namespace zvoPlace {

// The place of a serial port of this system, by the name
// QSerialPortInfo::portName() gives it ("ttyACM0", "COM5").
zvoDevicePlace ofSerialPort(const QString &portName);

// The place of a mounted volume: `device` is QStorageInfo::device()
// ("/dev/sdb1", used on Linux), `rootPath` its root ("E:/", used on
// Windows).
zvoDevicePlace ofVolume(const QString &device, const QString &rootPath);

// The Linux lookup through a sysfs tree rooted at `sysRoot` ("/sys" for
// the system's own; tests give a tree of their own). `ttyName` as in
// /sys/class/tty ("ttyACM0"); `blockDevice` a device node ("/dev/sdb1",
// a partition or a whole disk; a link such as /dev/disk/by-label/X is
// followed) or a bare name as in /sys/class/block ("sdb1").
zvoDevicePlace ofSysfsTty(const QString &sysRoot, const QString &ttyName);
zvoDevicePlace ofSysfsBlock(const QString &sysRoot, const QString &blockDevice);

} // namespace zvoPlace

#endif

// Serial ports and mounted volumes as the rest of the program sees them.
//
// Two sources feed both lists: the system (QSerialPortInfo, QStorageInfo)
// and, only when the environment variable ZVO_SIMULATED_DEVICES is "1" (the
// emulator's start script and the tests set it), the simulated-device
// directory, where stand-ins for real devices announce themselves with one
// small JSON file each:
//
//   <runtime dir>/zvoTonwerk/ports/*.json
//     {"portName": "/dev/pts/7", "vendorId": 65535, "productId": 5,
//      "serialNumber": "SIM1A2B3C4D", "location": "sim:1a2b3c4d"}
//     portName (non-empty string) is required; vendorId and productId are
//     optional integers 0..65535 (missing = no id reported). An entry whose
//     port does not exist on the system is not listed.
//
//   <runtime dir>/zvoTonwerk/volumes/*.json
//     {"rootPath": "/abs/dir", "label": "ZELVANOFLSH", "bytesTotal": 512000,
//      "bytesAvailable": 0, "ready": true, "serialNumber": "SIM1A2B3C4D",
//      "location": "sim:1a2b3c4d"}
//     rootPath (an existing directory), bytesTotal and bytesAvailable
//     (numbers >= 0) are required; label (string, default empty) and ready
//     (bool, default true) are optional. The display name is the label, or
//     the root path when the label is empty.
//
//   Both take the optional strings serialNumber and location (missing =
//   empty: none reported, place unknown), the module's identity
//   (zvoDeviceIdentity); a module's port and its update drive give the same.
//
// The system's ports and volumes carry the USB serial number
// (QSerialPortInfo::serialNumber() for ports) and the physical place of
// their USB device (zvodeviceplace.h); both empty where the system does
// not tell.
//
// A file that does not parse or breaks these rules is skipped with a
// warning on the developer log; it never stops the listing.
//
// This is the one place of the program that asks the system for serial
// ports and volumes.
#ifndef ZVODEVICES_H
#define ZVODEVICES_H

#include "zvodeviceidentity.h"

#include <QList>
#include <QString>

namespace zvoDevices {

struct SerialPortEntry {
    QString portName;
    bool hasVendorIdentifier = false;
    quint16 vendorIdentifier = 0;
    bool hasProductIdentifier = false;
    quint16 productIdentifier = 0;
    QString serialNumber;     // the USB serial number; empty when none
    QString location;         // the physical place (zvoDeviceIdentity); empty when unknown
    bool simulated = false;   // from the simulated-device directory

    // Serial number and place (no article: the port does not know it).
    zvoDeviceIdentity identity() const { return zvoDeviceIdentity{serialNumber, location, QString()}; }
};

struct VolumeEntry {
    QString rootPath;
    QString label;
    QString displayName;
    qint64 bytesTotal = 0;
    qint64 bytesAvailable = 0;
    bool ready = false;
    QString serialNumber;     // the USB serial number of the drive's device; empty when none
    QString location;         // the physical place of the drive's USB device; empty when unknown
    bool simulated = false;   // from the simulated-device directory

    zvoDeviceIdentity identity() const { return zvoDeviceIdentity{serialNumber, location, QString()}; }
};

// Real ports first (in the system's enumeration order), then simulated ones
// sorted by file name (when switched on).
QList<SerialPortEntry> serialPorts();
// The two parts of serialPorts(): asking the system takes milliseconds,
// reading the simulated ones a file check or two each.
QList<SerialPortEntry> systemSerialPorts();
QList<SerialPortEntry> simulatedSerialPorts();

// Real volumes first (in the system's order), then simulated ones sorted by
// file name (when switched on).
QList<VolumeEntry> volumes();
// The two parts of volumes().
QList<VolumeEntry> systemVolumes();
QList<VolumeEntry> simulatedVolumes();

// QStandardPaths::RuntimeLocation + "/zvoTonwerk" (may not exist).
QString simulatedDeviceDirectory();

// Whether the simulated devices are listed: ZVO_SIMULATED_DEVICES is "1",
// read at every call.
bool simulatedDevicesEnabled();

} // namespace zvoDevices

#endif

/*
 * Builds the lists of serial ports and volumes by joining what Qt reports about the system with
 * entries read from JSON descriptions. A system entry gets its physical place from zvoPlace; a
 * simulated one goes from the folder listing through parsing and field checks, and is dropped on
 * its own when a check fails. Nothing is kept between calls, so two calls in a row may give
 * different lists. The environment switch is tested where the folder is listed, which leaves the
 * simulated lists empty while it is off.
 */
#include "zvodevices.h"
#include "zvodeviceplace.h"
#include "zvoregularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSerialPortInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QtDebug>

#include <cmath>

namespace zvoDevices {

namespace {

// Largest file we read as a device description; anything bigger is not one.
constexpr qint64 kMaxDescriptionSize = 64 * 1024;

// The JSON files of one subfolder, sorted by file name; none unless the
// simulated devices are switched on.
QStringList descriptionFiles(const QString &subfolder)
{
    if (!simulatedDevicesEnabled())
        return {};
    QDir dir(simulatedDeviceDirectory() + QLatin1Char('/') + subfolder);
    if (!dir.exists())
        return {};
    // Sorting by name here fixes the order of the entries, since the callers append in the order
    // of these paths.
    const QStringList names = dir.entryList(QStringList{QStringLiteral("*.json")},
                                            QDir::Files | QDir::Readable, QDir::Name);
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names)
        paths << dir.filePath(name);
    return paths;
}

// Writes `out` only on success. Each failure has already been logged when this returns false, so
// the callers just go on to the next file.
bool readObject(const QString &path, QJsonObject &out)
{
    // Only a regular file: a FIFO in the folder would never end the read.
    QFile file;
    QString why;
    if (zvoFiles::openRegularFile(file, path, &why) != zvoFiles::OpenResult::Opened) {
        qWarning("zvoDevices: %s skipped: %s", qPrintable(path), qPrintable(why));
        return false;
    }
    // A file of exactly 65536 bytes still passes. The read below has the same cap, so a file that
    // grows after this check cannot bring in more.
    if (file.size() > kMaxDescriptionSize) {
        qWarning("zvoDevices: %s skipped: larger than %lld bytes", qPrintable(path),
                 static_cast<long long>(kMaxDescriptionSize));
        return false;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(kMaxDescriptionSize), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning("zvoDevices: %s skipped: %s at offset %d", qPrintable(path),
                 qPrintable(error.errorString()), error.offset);
        return false;
    }
    // An array at the top is valid JSON too; object() would turn it into an empty object and the
    // log would then blame a missing field.
    if (!doc.isObject()) {
        qWarning("zvoDevices: %s skipped: not a JSON object", qPrintable(path));
        return false;
    }
    out = doc.object();
    return true;
}

// A whole number held in a JSON value, within [min, max].
bool wholeNumber(const QJsonValue &v, double min, double max, qint64 &out)
{
    // A missing key arrives as an undefined value and fails here, which is what makes a field
    // required when its caller does not test for absence first. A quoted "512" fails as well.
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The range is tested before the cast because converting a double that does not fit qint64 is
    // undefined. 5.0 passes; 5.5 fails, as its floor is 5.
    if (!std::isfinite(d) || d < min || d > max || std::floor(d) != d)
        return false;
    out = static_cast<qint64>(d);
    return true;
}

// Optional 16-bit id: absent is fine, present must be valid.
bool optionalId(const QJsonObject &o, const char *key, bool &has, quint16 &id, QString &why)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) {
        // `id` is left as it was, 0 in a new entry; only the flag tells "no id" from a real id of
        // 0.
        has = false;
        return true;
    }
    qint64 n = 0;
    if (!wholeNumber(v, 0, 65535, n)) {
        why = QStringLiteral("\"%1\" is not an integer 0..65535").arg(QLatin1String(key));
        return false;
    }
    has = true;
    id = static_cast<quint16>(n);
    return true;
}

// Optional string: absent (or null) is empty, present must be a string.
bool optionalString(const QJsonObject &o, const char *key, QString &out, QString &why)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) {
        out.clear();
        return true;
    }
    if (!v.isString()) {
        why = QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key));
        return false;
    }
    out = v.toString();
    return true;
}

// The optional "serialNumber" and "location" of a description.
bool optionalIdentity(const QJsonObject &o, QString &serialNumber, QString &location, QString &why)
{
    return optionalString(o, "serialNumber", serialNumber, why) && optionalString(o, "location", location, why);
}

bool portExists(const QString &portName)
{
    // A path is looked up in the file system, so a pseudo-terminal or a plain file can stand in
    // for a port: "/dev/pts/7" passes while that node exists.
    if (QDir::isAbsolutePath(portName))
        return QFileInfo::exists(portName);
    // A bare name (COM5 and the like) exists when the system knows it.
    return !QSerialPortInfo(portName).isNull();
}

QList<SerialPortEntry> simulatedPortList()
{
    QList<SerialPortEntry> result;
    for (const QString &path : descriptionFiles(QStringLiteral("ports"))) {
        QJsonObject o;
        if (!readObject(path, o))
            continue;
        SerialPortEntry e;
        e.simulated = true;
        QString why;
        const QJsonValue name = o.value(QLatin1String("portName"));
        if (!name.isString() || name.toString().isEmpty()) {
            qWarning("zvoDevices: %s skipped: \"portName\" missing or not a non-empty string",
                     qPrintable(path));
            continue;
        }
        e.portName = name.toString();
        // The chain ends at the first bad field, so `why` holds that field's message. A vendorId
        // of 65536 drops the whole entry, a missing one does not.
        if (!optionalId(o, "vendorId", e.hasVendorIdentifier, e.vendorIdentifier, why)
            || !optionalId(o, "productId", e.hasProductIdentifier, e.productIdentifier, why)
            || !optionalIdentity(o, e.serialNumber, e.location, why)) {
            qWarning("zvoDevices: %s skipped: %s", qPrintable(path), qPrintable(why));
            continue;
        }
        if (!portExists(e.portName))
            continue;   // a stale file of a device that has gone: not an error
        result << e;
    }
    return result;
}

QList<VolumeEntry> simulatedVolumeList()
{
    QList<VolumeEntry> result;
    for (const QString &path : descriptionFiles(QStringLiteral("volumes"))) {
        QJsonObject o;
        if (!readObject(path, o))
            continue;
        VolumeEntry e;
        e.simulated = true;
        const QJsonValue root = o.value(QLatin1String("rootPath"));
        if (!root.isString() || root.toString().isEmpty()) {
            qWarning("zvoDevices: %s skipped: \"rootPath\" missing or not a non-empty string",
                     qPrintable(path));
            continue;
        }
        e.rootPath = root.toString();
        QString why;
        if (!optionalString(o, "label", e.label, why) || !optionalIdentity(o, e.serialNumber, e.location, why)) {
            qWarning("zvoDevices: %s skipped: %s", qPrintable(path), qPrintable(why));
            continue;
        }
        // 2^53: the largest size a JSON number holds exactly.
        constexpr double kMaxBytes = 9007199254740992.0;
        // Both sizes are required: 0 is accepted, but an absent or null value is refused.
        if (!wholeNumber(o.value(QLatin1String("bytesTotal")), 0, kMaxBytes, e.bytesTotal)
            || !wholeNumber(o.value(QLatin1String("bytesAvailable")), 0, kMaxBytes, e.bytesAvailable)) {
            qWarning("zvoDevices: %s skipped: \"bytesTotal\" and \"bytesAvailable\" must be "
                     "whole numbers >= 0", qPrintable(path));
            continue;
        }
        const QJsonValue ready = o.value(QLatin1String("ready"));
        // Null counts as absent, as with the optional strings; 0 or "true" is refused rather than
        // converted.
        if (!ready.isUndefined() && !ready.isNull() && !ready.isBool()) {
            qWarning("zvoDevices: %s skipped: \"ready\" is not a boolean", qPrintable(path));
            continue;
        }
        // A description that says nothing about readiness means ready, although the field itself
        // starts out false.
        e.ready = ready.isBool() ? ready.toBool() : true;
        // Unlike a port that has gone, which is dropped silently, a missing directory is logged.
        if (!QFileInfo(e.rootPath).isDir()) {
            qWarning("zvoDevices: %s skipped: %s is not a directory", qPrintable(path),
                     qPrintable(e.rootPath));
            continue;
        }
        e.displayName = e.label.isEmpty() ? e.rootPath : e.label;
        result << e;
    }
    return result;
}

} // namespace

QString simulatedDeviceDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
        + QStringLiteral("/zvoTonwerk");
}

bool simulatedDevicesEnabled()
{
    // Only the exact value "1" switches them on; unset, "true" or "01" leave them off.
    return qgetenv("ZVO_SIMULATED_DEVICES") == "1";
}

QList<SerialPortEntry> systemSerialPorts()
{
    QList<SerialPortEntry> result;
    const QList<QSerialPortInfo> real = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : real) {
        SerialPortEntry e;
        e.portName = info.portName();
        e.hasVendorIdentifier = info.hasVendorIdentifier();
        e.vendorIdentifier = info.vendorIdentifier();
        e.hasProductIdentifier = info.hasProductIdentifier();
        e.productIdentifier = info.productIdentifier();
        // Trimmed before the test below, so a serial number of blanks counts as none and the one
        // from the place lookup can fill in.
        e.serialNumber = info.serialNumber().trimmed();
        // Only a USB device has a place to tell (a module always is one);
        // the machine's own serial ports cost no look.
        if (e.hasVendorIdentifier) {
            const zvoDevicePlace place = zvoPlace::ofSerialPort(e.portName);
            if (e.serialNumber.isEmpty())
                e.serialNumber = place.serialNumber;
            e.location = place.location;
        }
        result << e;
    }
    return result;
}

// Leaves out the slower system enumeration, so the device watch can refresh these entries at each
// look while reusing its last system list.
QList<SerialPortEntry> simulatedSerialPorts()
{
    return simulatedPortList();
}

QList<SerialPortEntry> serialPorts()
{
    // Entries are joined without removing duplicates: a name present in both sources is listed
    // twice, the system's first.
    return systemSerialPorts() + simulatedPortList();
}

QList<VolumeEntry> systemVolumes()
{
    QList<VolumeEntry> result;
    const QList<QStorageInfo> real = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &info : real) {
        VolumeEntry e;
        e.rootPath = info.rootPath();
        e.label = info.name();
        e.displayName = e.label.isEmpty() ? e.rootPath : e.label;
        e.bytesTotal = info.bytesTotal();
        e.bytesAvailable = info.bytesAvailable();
        e.ready = info.isReady();
        // There is no vendor id here to rule out internal drives first, so the lookup runs for
        // each mounted volume. Windows goes by the root path and ignores the device name.
        const zvoDevicePlace place = zvoPlace::ofVolume(QString::fromLocal8Bit(info.device()), e.rootPath);
        e.serialNumber = place.serialNumber;
        e.location = place.location;
        result << e;
    }
    return result;
}

QList<VolumeEntry> simulatedVolumes()
{
    return simulatedVolumeList();
}

QList<VolumeEntry> volumes()
{
    return systemVolumes() + simulatedVolumeList();
}

} // namespace zvoDevices

// Which module a port or an update drive belongs to, independent of the
// name the system gave its port this time.
//
// A module is known by
//  - the USB serial number its port reports (QSerialPortInfo::serialNumber()
//    on every platform), when it reports one;
//  - the physical place where it is plugged in (Linux: the USB device's
//    path in sysfs, "usb:1-1.2"; Windows: the USB device's location path),
//    the same for the module's serial port and for its update drive, so a
//    module that restarts as its drive and comes back as its port is found
//    at the same place;
//  - the article number the module reports once connected.
// Where the system gives neither serial nor place the identity says so
// ("unknown") and nothing is taken for the same module.
#ifndef ZVO_DEVICEIDENTITY_H
#define ZVO_DEVICEIDENTITY_H

#include <QJsonObject>
#include <QMetaType>
#include <QString>

struct zvoDeviceIdentity {
    QString serialNumber;   // the USB serial number; empty when none is reported
    QString location;       // the physical place; empty when unknown
    QString article;        // the article number the module reported; empty before

    // Serial number or place is known: the module can be recognised again.
    bool isKnown() const { return !serialNumber.isEmpty() || !location.isEmpty(); }
    bool isEmpty() const { return !isKnown() && article.isEmpty(); }

    // How a user tells this module from others: "serial ABC123",
    // "place usb:1-1.2" or "unknown" (the article is not part of it).
    QString shortText() const;
    // The same with the article in front: "64358, serial ABC123".
    QString displayText() const;
    // A name for files and folders made of the serial number, else the
    // place (plainName(), at most 64 characters), else "unknown".
    QString folderName() const;
    // `text` with every character other than letters, digits, '-', '_' and
    // '.' replaced by '_'.
    static QString plainName(const QString &text);

    QJsonObject toJson() const;
    static zvoDeviceIdentity fromJson(const QJsonObject &object);

    bool operator==(const zvoDeviceIdentity &o) const
    {
        return serialNumber == o.serialNumber && location == o.location && article == o.article;
    }
    bool operator!=(const zvoDeviceIdentity &o) const { return !(*this == o); }
};

namespace zvoIdentity {

enum Match {
    SameModule,      // same serial number; or, without one, same place and same article
    OtherModule,     // known to be another module (other serial, other article, other place)
    NotKnown,        // neither serial nor place to go by: not known to be the same
};

// Whether `a` and `b` name the same module. An article that only one side
// knows yet does not decide (a port before the module answered); two
// known articles that differ always make another module.
Match compare(const zvoDeviceIdentity &a, const zvoDeviceIdentity &b);
inline bool isSame(const zvoDeviceIdentity &a, const zvoDeviceIdentity &b) { return compare(a, b) == SameModule; }

// Whether a port (or drive) at `candidate` may be the module `module`:
// the same module by compare(); with nothing known on either side, no.
// A drive reports no article, and its serial number may differ from the
// port's: drives are matched by place first.
bool isDriveOf(const zvoDeviceIdentity &drive, const zvoDeviceIdentity &module);

} // namespace zvoIdentity

Q_DECLARE_METATYPE(zvoDeviceIdentity)

#endif

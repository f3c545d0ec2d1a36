/*
 * Turns a module's serial number, place and article into texts, folder names and JSON, and decides
 * whether two identities mean the same module. The texts, folder names and compare() go by serial
 * number before place, while isDriveOf() asks the place first. An empty field means unknown and is
 * compared only when both sides have it.
 */
#include "zvodeviceidentity.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("zvoDeviceIdentity", text);
}

// A folder name from `text`: plainName(), never empty, "." or "..", at
// most 64 characters.
QString safeName(const QString &text)
{
    QString out = zvoDeviceIdentity::plainName(text);
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        out = QStringLiteral("unknown");
    // The prefix from folderName() counts towards the 64, so 61 characters of the number or place
    // remain.
    return out.left(64);
}

} // namespace

QString zvoDeviceIdentity::plainName(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
                           || c == QLatin1Char('_') || c == QLatin1Char('.');
        out += plain ? c : QLatin1Char('_');
    }
    return out;
}

QString zvoDeviceIdentity::shortText() const
{
    if (!serialNumber.isEmpty())
        return tr("serial %1").arg(serialNumber);
    if (!location.isEmpty())
        return tr("place %1").arg(location);
    return tr("unknown");
}

QString zvoDeviceIdentity::displayText() const
{
    if (article.isEmpty())
        return shortText();
    return tr("%1, %2").arg(article, shortText());
}

QString zvoDeviceIdentity::folderName() const
{
    if (!serialNumber.isEmpty())
        return safeName(QStringLiteral("sn-") + serialNumber);
    // The place "usb:1-1.2" becomes "at-usb_1-1.2", since plainName() replaces the colon.
    if (!location.isEmpty())
        return safeName(QStringLiteral("at-") + location);
    return QStringLiteral("unknown");
}

QJsonObject zvoDeviceIdentity::toJson() const
{
    QJsonObject o;
    // Unknown fields are left out; fromJson() reads a missing key as an empty string, so the
    // identity comes back equal.
    if (!serialNumber.isEmpty())
        o.insert(QStringLiteral("serialNumber"), serialNumber);
    if (!location.isEmpty())
        o.insert(QStringLiteral("location"), location);
    if (!article.isEmpty())
        o.insert(QStringLiteral("article"), article);
    return o;
}

zvoDeviceIdentity zvoDeviceIdentity::fromJson(const QJsonObject &object)
{
    zvoDeviceIdentity id;
    id.serialNumber = object.value(QLatin1String("serialNumber")).toString();
    id.location = object.value(QLatin1String("location")).toString();
    id.article = object.value(QLatin1String("article")).toString();
    return id;
}

namespace zvoIdentity {

Match compare(const zvoDeviceIdentity &a, const zvoDeviceIdentity &b)
{
    // Comes first: two different known articles give OtherModule even when the serial numbers are
    // equal.
    if (!a.article.isEmpty() && !b.article.isEmpty() && a.article != b.article)
        return OtherModule;
    if (!a.serialNumber.isEmpty() && !b.serialNumber.isEmpty())
        return a.serialNumber == b.serialNumber ? SameModule : OtherModule;
    // Reached only when at least one side lacks a serial number; one with a serial and one
    // without, both at "usb:1-1.2", are SameModule.
    if (!a.location.isEmpty() && !b.location.isEmpty())
        return a.location == b.location ? SameModule : OtherModule;
    return NotKnown;
}

bool isDriveOf(const zvoDeviceIdentity &drive, const zvoDeviceIdentity &module)
{
    // Two known places settle it alone: if they differ, equal serial numbers are not looked at.
    if (!drive.location.isEmpty() && !module.location.isEmpty())
        return drive.location == module.location;
    if (!drive.serialNumber.isEmpty() && !module.serialNumber.isEmpty())
        return drive.serialNumber == module.serialNumber;
    return false;
}

} // namespace zvoIdentity

/*
 * Makes the emulator's firmware files and turns option texts into version numbers and dates. Only
 * the filler body is generated here; header and encoding are left to zvoBuildFirmwareFile. The
 * version parsers trim the text, match it whole and write their output arguments only once every
 * part is in range, so a caller's values survive a refusal.
 */
#include "firmwareimage.h"

#include <QRegularExpression>
#include <QStringList>

namespace zvoSim {

namespace {

bool encodableDate(const QDate &d) { return d.isValid() && d.year() >= 2000 && d.year() <= 2255; }

} // namespace

QByteArray buildFirmwareFile(const FirmwareInfo &info, int bodySize)
{
    // Taking the header off the limit, instead of adding it to bodySize, cannot overflow for a
    // huge size.
    if (bodySize < 0 || bodySize > kFirmwareMaxFileSize - kFirmwareHeaderSize)
        return {};
    // Filler that looks like an image: a small xorshift generator seeded
    // with the version, so equal versions give equal files.
    QByteArray body(bodySize, '\0');
    // For encodable dates, version and day number stay below bit 24, so the top byte 0x9E remains
    // and the seed is never 0, a state xorshift could not leave.
    quint32 x = 0x9E3779B9u ^ (quint32(quint8(info.major)) << 16) ^ (quint32(quint8(info.minor)) << 8)
        ^ quint32(info.date.toJulianDay());
    for (int i = 0; i < bodySize; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        body[i] = char(x);
    }
    return zvoBuildFirmwareFile(info, body);
}

bool parseVersion2(const QString &text, quint8 &major, quint8 &minor)
{
    // Three digits at most keep toInt() from overflowing; 4.256 matches but fails the range check.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const int a = m.captured(1).toInt(), b = m.captured(2).toInt();
    if (a > 255 || b > 255)
        return false;
    major = quint8(a);
    minor = quint8(b);
    return true;
}

bool parseVersion3(const QString &text, quint8 &major, quint8 &minor, quint8 &patch)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const int a = m.captured(1).toInt(), b = m.captured(2).toInt(), c = m.captured(3).toInt();
    if (a > 255 || b > 255 || c > 255)
        return false;
    major = quint8(a);
    minor = quint8(b);
    patch = quint8(c);
    return true;
}

QDate parseDate(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,4})[-./](\\d{1,2})[-./](\\d{1,4})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QString a = m.captured(1), c = m.captured(3);
    const int month = m.captured(2).toInt();
    int year, day;
    // The four-digit part decides the order. Three-digit parts, as in 016-4-8, fit no case.
    if (a.size() == 4) {          // 2016-04-08
        year = a.toInt();
        day = c.toInt();
    } else if (c.size() == 4) {   // 08-04-2016
        day = a.toInt();
        year = c.toInt();
    } else if (a.size() <= 2 && c.size() <= 2) {   // 16-4-8
        year = 2000 + a.toInt();
        day = c.toInt();
    } else {
        return {};
    }
    const QDate d(year, month, day);
    // An impossible day such as 2016-02-30 makes an invalid QDate and ends as null too.
    return encodableDate(d) ? d : QDate();
}

QString versionText(int major, int minor)
{
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

} // namespace zvoSim

#include "firmwareimage.h"

#include "serial_frame.h"

#include <QRegularExpression>
#include <QStringList>

namespace zvoSim {

namespace {

constexpr char kMagic[4] = {'Z', 'V', 'F', 'W'};
constexpr int kArticleOffset = 12;
constexpr int kArticleSize = 32;

void put32(QByteArray &a, int at, quint32 v)
{
    a[at] = char(v >> 24);
    a[at + 1] = char(v >> 16);
    a[at + 2] = char(v >> 8);
    a[at + 3] = char(v);
}

quint32 get32(const QByteArray &a, int at)
{
    return (quint32(quint8(a[at])) << 24) | (quint32(quint8(a[at + 1])) << 16)
        | (quint32(quint8(a[at + 2])) << 8) | quint32(quint8(a[at + 3]));
}

quint32 crc(const char *data, int size)
{
    return serial_crc32(reinterpret_cast<const uint8_t *>(data), size_t(size), 0);
}

bool encodableDate(const QDate &d) { return d.isValid() && d.year() >= 2000 && d.year() <= 2255; }

} // namespace

QByteArray buildFirmwareFile(const FirmwareInfo &info, int bodySize)
{
    const QByteArray article = info.article.toLatin1();
    if (!encodableDate(info.date) || article.size() >= kArticleSize || bodySize < 0
        || bodySize > kFirmwareMaxFileSize - kFirmwareHeaderSize)
        return {};
    QByteArray file(kFirmwareHeaderSize + bodySize, '\0');
    std::copy(kMagic, kMagic + 4, file.begin());
    file[4] = 1;
    file[5] = char(info.major);
    file[6] = char(info.minor);
    file[7] = char(info.date.year() - 2000);
    file[8] = char(info.date.month());
    file[9] = char(info.date.day());
    std::copy(article.begin(), article.end(), file.begin() + kArticleOffset);
    // Filler that looks like an image: a small xorshift generator seeded
    // with the version, so equal versions give equal files.
    quint32 x = 0x9E3779B9u ^ (quint32(info.major) << 16) ^ (quint32(info.minor) << 8)
        ^ quint32(info.date.toJulianDay());
    for (int i = 0; i < bodySize; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        file[kFirmwareHeaderSize + i] = char(x);
    }
    put32(file, 44, quint32(bodySize));
    put32(file, 48, crc(file.constData() + kFirmwareHeaderSize, bodySize));
    put32(file, 52, crc(file.constData(), 52));
    return file;
}

bool parseFirmwareFile(const QByteArray &file, FirmwareInfo &info, QString &error)
{
    if (file.size() > kFirmwareMaxFileSize) {
        error = QStringLiteral("file larger than %1 bytes").arg(kFirmwareMaxFileSize);
        return false;
    }
    if (file.size() < kFirmwareHeaderSize) {
        error = QStringLiteral("file shorter than the %1-byte header").arg(kFirmwareHeaderSize);
        return false;
    }
    if (!std::equal(kMagic, kMagic + 4, file.begin())) {
        error = QStringLiteral("not a firmware file (bad magic)");
        return false;
    }
    if (file[4] != 1) {
        error = QStringLiteral("unknown format version %1").arg(int(quint8(file[4])));
        return false;
    }
    if (get32(file, 52) != crc(file.constData(), 52)) {
        error = QStringLiteral("header check failed");
        return false;
    }
    const quint32 bodyLength = get32(file, 44);
    if (bodyLength != quint32(file.size() - kFirmwareHeaderSize)) {
        error = QStringLiteral("body length %1 does not match the file (%2 bytes after the header)")
                    .arg(bodyLength)
                    .arg(file.size() - kFirmwareHeaderSize);
        return false;
    }
    if (get32(file, 48) != crc(file.constData() + kFirmwareHeaderSize, int(bodyLength))) {
        error = QStringLiteral("body check failed");
        return false;
    }
    const QDate date(2000 + quint8(file[7]), quint8(file[8]), quint8(file[9]));
    if (!date.isValid()) {
        error = QStringLiteral("invalid software date");
        return false;
    }
    const QByteArray articleField = file.mid(kArticleOffset, kArticleSize);
    const int end = articleField.indexOf('\0');
    if (end < 0) {
        error = QStringLiteral("article number not terminated");
        return false;
    }
    info.article = QString::fromLatin1(articleField.left(end));
    info.major = quint8(file[5]);
    info.minor = quint8(file[6]);
    info.date = date;
    return true;
}

bool parseVersion2(const QString &text, quint8 &major, quint8 &minor)
{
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
    return encodableDate(d) ? d : QDate();
}

QString versionText(quint8 major, quint8 minor)
{
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

} // namespace zvoSim

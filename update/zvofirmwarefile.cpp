/*
 * Checks, reads and writes firmware files that carry a checksummed header.
 * zvoInspectFirmwareFile() opens a file and passes its bytes to zvoParseFirmwareFile(), which
 * tests size, magic, format version, header CRC, body length, body CRC, date and article in that
 * order. The first failed test returns through refused(), so `recognised` is set only after all
 * have passed. zvoBuildFirmwareFile() is the inverse and uses the same offsets and CRC helper.
 */
#include "zvofirmwarefile.h"

#include "serial_frame.h"
#include "zvoregularfile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

using namespace zvoFirmwareFile;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("zvoFirmwareFile", text);
}

// An array of characters rather than a string literal: sizeof is 4, with no closing NUL that would
// be compared or copied too.
constexpr char kMagic[4] = {'Z', 'V', 'F', 'W'};
constexpr int kArticleOffset = 12;
constexpr int kBodyLengthOffset = 44;
constexpr int kBodyCrcOffset = 48;
constexpr int kHeaderCrcOffset = 52;

void put32(QByteArray &a, int at, quint32 v)
{
    a[at] = char(v >> 24);
    a[at + 1] = char(v >> 16);
    a[at + 2] = char(v >> 8);
    a[at + 3] = char(v);
}

quint32 get32(const QByteArray &a, int at)
{
    // Each byte goes through quint8 first, because a signed char would spread its sign bit over
    // the higher bytes. 00 00 01 F4 reads as 500; without the cast F4 would become FFFFFFF4.
    return (quint32(quint8(a[at])) << 24) | (quint32(quint8(a[at + 1])) << 16)
        | (quint32(quint8(a[at + 2])) << 8) | quint32(quint8(a[at + 3]));
}

quint32 crc(const char *data, int size)
{
    return serial_crc32(reinterpret_cast<const uint8_t *>(data), size_t(size), 0);
}

bool hasMagic(const QByteArray &file)
{
    // The size test has to come first, or std::equal would read past the end of a short file.
    return file.size() >= int(sizeof kMagic) && std::equal(kMagic, kMagic + sizeof kMagic, file.constBegin());
}

// Not recognised; usable or not.
zvoFirmwareFileInfo refused(const QString &problem, bool usable = false)
{
    zvoFirmwareFileInfo info;
    info.usable = usable;
    info.problem = problem;
    return info;
}

} // namespace

zvoFirmwareFileInfo zvoParseFirmwareFile(const QByteArray &file)
{
    // Tested first, so the sizes and int conversions below stay within the drive size.
    if (file.size() > kMaxFileSize)
        return refused(tr("the file is larger than the %1 bytes of the update drive").arg(kMaxFileSize));
    if (file.isEmpty())
        return refused(tr("the file is empty"));
    if (!hasMagic(file)) {
        // Another maker's format, perhaps: it may still be what the module takes.
        if (file.size() < kHeaderSize)
            return refused(tr("the file is shorter than the %1-byte header of a firmware file: "
                              "the software version cannot be read from it")
                               .arg(kHeaderSize),
                           true);
        return refused(tr("the file does not start with the header of a firmware file: "
                          "the software version cannot be read from it"),
                       true);
    }
    // From here on the file claims to be a firmware file: what does not
    // check out is damage, and the file is not to be installed.
    if (file.size() < kHeaderSize)
        return refused(tr("the firmware file is shorter than its %1-byte header").arg(kHeaderSize));
    // Precedes the header CRC, so a file of another format version is reported as such and not as
    // damaged.
    if (quint8(file[4]) != kFormatVersion)
        return refused(tr("the firmware file has the unknown format version %1").arg(int(quint8(file[4]))));
    // The CRC covers the bytes before its own field, 0..51. Length, date and article are used only
    // once it matches.
    if (get32(file, kHeaderCrcOffset) != crc(file.constData(), kHeaderCrcOffset))
        return refused(tr("the firmware file's header check failed: its header is damaged"));
    const quint32 bodyLength = get32(file, kBodyLengthOffset);
    // Must match before the body CRC is computed, since bodyLength says how many bytes crc()
    // reads. A file of 1056 bytes has to name 1000.
    if (bodyLength != quint32(file.size() - kHeaderSize))
        return refused(tr("the firmware file's body length %1 does not match the file (%2 bytes after the "
                          "header): it is cut short or has bytes added")
                           .arg(bodyLength)
                           .arg(file.size() - kHeaderSize));
    if (get32(file, kBodyCrcOffset) != crc(file.constData() + kHeaderSize, int(bodyLength)))
        return refused(tr("the firmware file's body check failed: the firmware in it is damaged"));
    // One byte holds the year, so 24 means 2024 and 2255 is the last possible one. QDate then
    // rejects dates such as 30 February.
    const int year = 2000 + quint8(file[7]), month = quint8(file[8]), day = quint8(file[9]);
    const QDate date(year, month, day);
    if (!date.isValid())
        return refused(tr("the firmware file's software date %1-%2-%3 is not a real date")
                           .arg(year)
                           .arg(month, 2, 10, QLatin1Char('0'))
                           .arg(day, 2, 10, QLatin1Char('0')));
    const QByteArray articleField = file.mid(kArticleOffset, kArticleSize);
    // The article ends at the first NUL; a field with all 32 bytes in use is refused.
    const int end = articleField.indexOf('\0');
    if (end < 0)
        return refused(tr("the firmware file's article number is not terminated: its header is damaged"));

    zvoFirmwareFileInfo info;
    info.recognised = true;
    info.usable = true;
    info.article = QString::fromLatin1(articleField.left(end));
    info.major = quint8(file[5]);
    info.minor = quint8(file[6]);
    info.date = date;
    return info;
}

zvoFirmwareFileInfo zvoInspectFirmwareFile(const QString &path)
{
    QFile f;
    QString why;
    if (zvoFiles::openRegularFile(f, path, &why) != zvoFiles::OpenResult::Opened)
        return refused(tr("the file cannot be read: %1").arg(why));
    // A regular file's size is known before it is read: one larger than the
    // drive is not read at all.
    if (f.size() > kMaxFileSize)
        return refused(tr("the file is larger than the %1 bytes of the update drive").arg(kMaxFileSize));
    // The limit is repeated here because the file may have grown since size() was asked.
    const QByteArray data = f.read(kMaxFileSize);
    // A failed read can return no data or only part of it, which the parser would report as an
    // empty or damaged file.
    if (f.error() != QFileDevice::NoError)
        return refused(tr("the file cannot be read: %1").arg(f.errorString()));
    return zvoParseFirmwareFile(data);
}

QByteArray zvoBuildFirmwareFile(const zvoFirmwareFileInfo &info, const QByteArray &body)
{
    const QByteArray article = info.article.toLatin1();
    // toLatin1() replaces characters it cannot encode, so converting back and comparing detects
    // them. The size stays below 32 to leave room for the terminating zero.
    const bool articleFits = article.size() < kArticleSize && !article.contains('\0')
                             && QString::fromLatin1(article) == info.article;
    const bool dateFits = info.date.isValid() && info.date.year() >= 2000 && info.date.year() <= 2255;
    // `recognised`, `usable` and `problem` of `info` play no part. The header counts towards the
    // drive size, so the body may have at most kMaxFileSize - 56 bytes.
    if (!articleFits || !dateFits || info.major < 0 || info.major > 255 || info.minor < 0 || info.minor > 255
        || body.size() > kMaxFileSize - kHeaderSize)
        return {};
    // The zero fill supplies bytes 10 and 11 and the padding after the article.
    QByteArray file(kHeaderSize, '\0');
    std::copy(kMagic, kMagic + sizeof kMagic, file.begin());
    file[4] = char(kFormatVersion);
    file[5] = char(info.major);
    file[6] = char(info.minor);
    file[7] = char(info.date.year() - 2000);
    file[8] = char(info.date.month());
    file[9] = char(info.date.day());
    std::copy(article.begin(), article.end(), file.begin() + kArticleOffset);
    put32(file, kBodyLengthOffset, quint32(body.size()));
    put32(file, kBodyCrcOffset, crc(body.constData(), body.size()));
    // Has to be written last: it covers all fields before it, including the body length and body
    // CRC.
    put32(file, kHeaderCrcOffset, crc(file.constData(), kHeaderCrcOffset));
    return file + body;
}

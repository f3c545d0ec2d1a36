// The emulator's firmware file: a 56-byte header and a body.
//
//   offset size  field
//   0      4     magic "ZVFW"
//   4      1     format version, 1
//   5      1     software major version
//   6      1     software minor version (4.60 = major 4, minor 60)
//   7      1     year of the software date minus 2000
//   8      1     month 1..12
//   9      1     day 1..31
//   10     2     0
//   12     32    article number, Latin-1, zero-padded (at least one zero)
//   44     4     body length in bytes, big-endian
//   48     4     CRC-32 of the body, big-endian
//   52     4     CRC-32 of header bytes 0..51, big-endian
//   56     ...   body (the firmware image proper)
//
// Both checks are the plain CRC-32 (reflected polynomial 0xEDB88320, start
// 0, as zlib's crc32(0, ...)). A file is valid when all fields check out,
// the date is a real date, the body length matches the file size and the
// whole file fits the 512000-byte update drive.
#ifndef ZVO_SIM_FIRMWAREIMAGE_H
#define ZVO_SIM_FIRMWAREIMAGE_H

#include <QByteArray>
#include <QDate>
#include <QString>

#include "zvo_protocol.h"

namespace zvoSim {

struct FirmwareInfo {
    QString article;
    quint8 major = 0;
    quint8 minor = 0;
    QDate date;
};

constexpr int kFirmwareHeaderSize = 56;
constexpr int kFirmwareMaxFileSize = ZVO_UPDATE_DRIVE_SIZE;   // the whole update drive
constexpr int kFirmwareDefaultBodySize = 16384;

// A valid file for `info` with a body of `bodySize` bytes of deterministic
// filler (the same info and size always give the same bytes). Empty when the
// info cannot be encoded (date outside 2000..2255, article too long) or the
// file would not fit the drive.
QByteArray buildFirmwareFile(const FirmwareInfo &info, int bodySize = kFirmwareDefaultBodySize);

// Checks a file. On success fills `info` and returns true; otherwise
// `error` says what is wrong.
bool parseFirmwareFile(const QByteArray &file, FirmwareInfo &info, QString &error);

// "4.60" -> 4, 60. False for anything else.
bool parseVersion2(const QString &text, quint8 &major, quint8 &minor);
// "1.5.0" -> 1, 5, 0.
bool parseVersion3(const QString &text, quint8 &major, quint8 &minor, quint8 &patch);
// "2016-04-08", "08-04-2016" or "16-4-8" (two-digit year first); '.' and '/'
// also separate. Invalid or outside 2000..2255: a null date.
QDate parseDate(const QString &text);
QString versionText(quint8 major, quint8 minor);   // "4.60", as the tool prints it (%d.%d)

} // namespace zvoSim

#endif

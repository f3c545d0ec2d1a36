// The module's firmware file: a 56-byte header and a body, as the module
// takes it on its update drive. The tool reads the header to tell which
// software a file holds; the module emulator writes such files onto its
// drive and checks the ones copied there.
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
//
// Qt Core only; files are opened through zvoFiles::openRegularFile, so a
// FIFO or a device named as a firmware file is never waited on.
#ifndef ZVO_FIRMWAREFILE_H
#define ZVO_FIRMWAREFILE_H

#include <QByteArray>
#include <QDate>
#include <QString>

#include "zvo_protocol.h"

namespace zvoFirmwareFile {
constexpr int kHeaderSize = 56;
constexpr int kFormatVersion = 1;
constexpr int kArticleSize = 32;                       // the field, with at least one zero
constexpr int kMaxFileSize = ZVO_UPDATE_DRIVE_SIZE;    // the whole update drive
} // namespace zvoFirmwareFile

// What a firmware file says about the software in it.
struct zvoFirmwareFileInfo {
    bool recognised = false;   // the file carries the header and it checks out
    // The file may go onto the update drive: it is recognised, or it is a
    // file without the header (another maker's format) that could be read,
    // is not empty and fits the drive. False for a file that carries the
    // header but does not check out, one larger than the drive, an empty
    // one and one that could not be read.
    bool usable = false;
    QString article;
    int major = 0, minor = 0;  // software version (4.60 = 4, 60)
    QDate date;
    QString problem;           // why it is not recognised or not usable, in words (empty when recognised)
};

// What the bytes of a whole file say (at most kMaxFileSize bytes are a
// file that fits the drive).
zvoFirmwareFileInfo zvoParseFirmwareFile(const QByteArray &file);

// Reads the file at `path` (a regular file only; at most kMaxFileSize bytes
// are read) and says what it holds. A file that cannot be opened is neither
// recognised nor usable, with the system's reason in `problem`.
zvoFirmwareFileInfo zvoInspectFirmwareFile(const QString &path);

// A valid file for the article, version and date of `info` around `body`.
// Empty when they cannot be encoded (version parts outside 0..255, date
// outside 2000..2255, article not Latin-1 or longer than 31 bytes) or the
// file would not fit the drive.
QByteArray zvoBuildFirmwareFile(const zvoFirmwareFileInfo &info, const QByteArray &body);

#endif

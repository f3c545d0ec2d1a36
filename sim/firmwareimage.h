// The emulator's firmware images and the texts of its version and date
// options. The file format itself is the tool's (update/zvofirmwarefile.h):
// the emulator writes its own software onto its update drive in it and
// installs what is copied there only when that format checks out.
#ifndef ZVO_SIM_FIRMWAREIMAGE_H
#define ZVO_SIM_FIRMWAREIMAGE_H

#include <QByteArray>
#include <QDate>
#include <QString>

#include "zvofirmwarefile.h"

namespace zvoSim {

// The software a module runs, as a firmware file names it.
using FirmwareInfo = zvoFirmwareFileInfo;

constexpr int kFirmwareHeaderSize = zvoFirmwareFile::kHeaderSize;
constexpr int kFirmwareMaxFileSize = zvoFirmwareFile::kMaxFileSize;   // the whole update drive
constexpr int kFirmwareDefaultBodySize = 16384;

// A valid file for `info` with a body of `bodySize` bytes of deterministic
// filler (the same info and size always give the same bytes). Empty when the
// info cannot be encoded (date outside 2000..2255, article too long) or the
// file would not fit the drive.
QByteArray buildFirmwareFile(const FirmwareInfo &info, int bodySize = kFirmwareDefaultBodySize);

// "4.60" -> 4, 60. False for anything else.
bool parseVersion2(const QString &text, quint8 &major, quint8 &minor);
// "1.5.0" -> 1, 5, 0.
bool parseVersion3(const QString &text, quint8 &major, quint8 &minor, quint8 &patch);
// "2016-04-08", "08-04-2016" or "16-4-8" (two-digit year first); '.' and '/'
// also separate. Invalid or outside 2000..2255: a null date.
QDate parseDate(const QString &text);
QString versionText(int major, int minor);   // "4.60", as the tool prints it (%d.%d)

} // namespace zvoSim

#endif

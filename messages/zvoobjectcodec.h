// The data of the module's objects, both ways: every answer of the module
// decoded into a plain struct, every request and write of the tool (and
// every answer of the module emulator) encoded into its bytes. Pure
// functions, no state; Qt Core only, so the tool and the emulator share it.
// Object ids, result codes and the status bits are in zvo_protocol.h, the
// profile record chain in zvoprofilecodec.h.
//
// Data byte k is the k-th byte after the 4-byte message header. Numbers are
// big-endian. A counted list is a 32-bit count followed by the entries; a
// single value is written as a counted list of one. A request without a
// value (a read, factory defaults, update mode) carries one data byte 0.
//
// Decoding never reads past the data. What arrived is decoded the way the
// tool has always read the module's answers: a missing byte counts as 0, a
// missing text as empty, and a list is cut at the end of the data. Whether
// the data held the whole layout is in `error`, so a caller that must not
// take a partial value (the emulator refusing a malformed write) can tell.
#ifndef ZVO_OBJECTCODEC_H
#define ZVO_OBJECTCODEC_H

#include "profilecapabilities.h"
#include "zvo_protocol.h"
#include "zvoprofilecodec.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

// How well the data fitted the object's layout.
enum class zvoDecodeError {
    None,
    Short,             // the data ends before the layout does
    CountBeyondData,   // a counted list announces more entries than arrived
    WrongCount,        // a single value whose count is not 1
};
// A short English description, for logs.
const char *zvoDecodeErrorText(zvoDecodeError error);

struct zvoDecoded {
    zvoDecodeError error = zvoDecodeError::None;
    bool ok() const { return error == zvoDecodeError::None; }
};

// One message for the module: object, command, data and the frame flags it
// goes with (SERIAL_FRAME_NOACK for the test speed).
struct zvoObjectMessage {
    quint16 object = 0;
    quint8 command = 0;
    QByteArray data;
    quint8 flags = 0;

    const uint8_t *bytes() const { return reinterpret_cast<const uint8_t *>(data.constData()); }
    quint16 length() const { return quint16(data.size()); }
};

// Profiles: object ZVO_OBJ_PROFILE_BASE + n is profile n (1..6).
inline bool zvoIsProfileObject(int object)
{
    return object >= int(ZVO_OBJ_PROFILE_FIRST) && object <= int(ZVO_OBJ_PROFILE_LAST);
}
inline int zvoProfileNumber(int object) { return object - int(ZVO_OBJ_PROFILE_BASE); }
inline quint16 zvoProfileObject(int number) { return quint16(ZVO_OBJ_PROFILE_BASE + number); }

// ---------------------------------------------------------------------------
// The module's answers (read responses, command 15) and write confirmations
// (command 14).

// Object 1: a text in the local 8-bit code page up to the first zero byte.
struct zvoArticleNumber : zvoDecoded {
    QString text;
};
zvoArticleNumber zvoDecodeArticleNumber(const QByteArray &data);   // Short when empty
QByteArray zvoEncodeArticleNumber(const QString &text);            // Latin-1

// Object 2: software version and date (5 bytes).
struct zvoSoftwareVersion : zvoDecoded {
    quint8 major = 0;
    quint8 minor = 0;
    quint8 year = 0;    // minus 2000
    quint8 month = 0;
    quint8 day = 0;

    // The number the compatibility check compares: major * 256 + minor.
    int number() const { return major * 256 + minor; }
    // Newer than the oldest software the tool refuses (ZVO_MIN_MODULE_VERSION).
    bool compatible() const { return number() > int(ZVO_MIN_MODULE_VERSION); }
};
zvoSoftwareVersion zvoDecodeSoftwareVersion(const QByteArray &data);
QByteArray zvoEncodeSoftwareVersion(const zvoSoftwareVersion &version);

// Object 5: the application version the module requires and its release
// date (6 bytes).
struct zvoRequiredAppVersion : zvoDecoded {
    quint8 major = 0;
    quint8 minor = 0;
    quint8 patch = 0;
    quint8 year = 0;    // minus 2000
    quint8 month = 0;
    quint8 day = 0;

    // The release date as serial_date_key gives it.
    qint64 dateKey() const;
};
zvoRequiredAppVersion zvoDecodeRequiredAppVersion(const QByteArray &data);
QByteArray zvoEncodeRequiredAppVersion(const zvoRequiredAppVersion &version);

// Object 3: the module's objects, 16-bit ids in the module's order (an odd
// last byte is ignored, reported as Short).
struct zvoObjectList : zvoDecoded {
    QVector<quint16> ids;
};
zvoObjectList zvoDecodeObjectList(const QByteArray &data);
QByteArray zvoEncodeObjectList(const QVector<quint16> &ids);

// Object 0x101: the capability record, bytes 0..13 as they came (missing
// ones 0, further ones ignored). Only a record marked valid (caps.valid(),
// byte 0 = 1) is to be taken.
struct zvoCapabilityRecord : zvoDecoded {
    ProfileCapabilities caps;
};
zvoCapabilityRecord zvoDecodeCapabilities(const QByteArray &data);
QByteArray zvoEncodeCapabilities(const ProfileCapabilities &caps);

// Object 0x102: the active profile (1 byte, 0 = the module is passive); the
// tool's write carries the profile number selected.
struct zvoActiveProfile : zvoDecoded {
    quint8 profile = 0;
};
zvoActiveProfile zvoDecodeActiveProfile(const QByteArray &data);
QByteArray zvoEncodeActiveProfile(int profile);

// Object 0x103: the supported cars, a counted list of 16-bit car ids;
// ZVO_CAR_NONE entries are no car and are left out.
struct zvoSupportedCars : zvoDecoded {
    QVector<quint16> carIds;
};
zvoSupportedCars zvoDecodeSupportedCars(const QByteArray &data);
QByteArray zvoEncodeSupportedCars(const QVector<quint16> &carIds);

// Object 0x104: the status record (6 bytes).
struct zvoStatusRecord : zvoDecoded {
    quint16 carId = 0;        // 0: no car detected
    quint8 connections = 0;   // ZVO_CONN_* bits
    quint16 unused = ZVO_STATUS_UNUSED;
    quint8 signalBits = 0;    // ZVO_SIGNAL_* bits

    bool connected(quint8 bit) const { return (connections & bit) != 0; }
    bool detected(quint8 bit) const { return (signalBits & bit) != 0; }
};
zvoStatusRecord zvoDecodeStatus(const QByteArray &data);
QByteArray zvoEncodeStatus(const zvoStatusRecord &status);

// Write confirmations (command 14), of every object: result code
// (ZVO_RESULT_*) and two detail codes (3 bytes).
struct zvoTransferResult : zvoDecoded {
    quint8 code = 0;
    quint8 detail1 = 0;
    quint8 detail2 = 0;

    bool applied() const { return code == ZVO_RESULT_APPLIED; }
    bool stored() const { return code == ZVO_RESULT_STORED; }
    bool failed() const { return code == ZVO_RESULT_FAILED || code == ZVO_RESULT_STORE_FAILED; }
};
zvoTransferResult zvoDecodeTransferResult(const QByteArray &data);
QByteArray zvoEncodeTransferResult(quint8 code, quint8 detail1 = 0, quint8 detail2 = 0);

// Object 0x106: the drive-select assignment table, a counted list of one
// mode id per row (row 0 passive, row j profile j). The answer and the
// store have the same layout. `announced` is the count as sent.
struct zvoDriveSelectTable : zvoDecoded {
    QVector<quint8> rows;
    quint32 announced = 0;
};
zvoDriveSelectTable zvoDecodeDriveSelectTable(const QByteArray &data);
// At most kMaxDriveSelectRows rows are written (the module's table is far
// smaller); further ones are left out.
constexpr int kMaxDriveSelectRows = 1000;
QByteArray zvoEncodeDriveSelectTable(const QVector<int> &rows);

// Objects 0x107 (cruise-control lever) and 0x109 (ignore drive select): a
// counted list of one byte, non-zero = on. Answer and write alike. The value
// is data byte 4 whatever the count says (WrongCount when it is not 1).
struct zvoOption : zvoDecoded {
    bool on = false;
};
zvoOption zvoDecodeOption(const QByteArray &data);
QByteArray zvoEncodeOption(bool on);

// Object 0x108, answer: count N, the selected ESM id (byte 4), then N ESM
// ids; ZVO_ESM_NONE entries are no type and are left out.
struct zvoEsmTypes : zvoDecoded {
    quint8 current = 0;
    QVector<quint8> types;
};
zvoEsmTypes zvoDecodeEsmTypes(const QByteArray &data);
QByteArray zvoEncodeEsmTypes(quint8 current, const QVector<quint8> &types);

// Object 0x108, store: 00 00 00 01, the marker ZVO_ESM_STORE_MARKER, the
// ESM id (6 bytes). Any marker is taken.
struct zvoEsmSelection : zvoDecoded {
    quint8 marker = 0;
    quint8 esmId = 0;
};
zvoEsmSelection zvoDecodeEsmSelection(const QByteArray &data);

// Object 0x103, store: 00 00 00 01, the car id (6 bytes).
struct zvoCarSelection : zvoDecoded {
    quint16 carId = 0;
};
zvoCarSelection zvoDecodeCarSelection(const QByteArray &data);

// Object 0x100, write: the profile index of the page (byte 0), the engine
// speed (bytes 1-2); bytes 3-5 are 0 and not read.
struct zvoTestSpeed : zvoDecoded {
    quint8 profileIndex = 0;
    quint16 rpm = 0;
};
zvoTestSpeed zvoDecodeTestSpeed(const QByteArray &data);   // Short below 3 bytes

// Objects 0x201..0x206: the profile record chain, read as the tool reads it
// (zvoParseProfileChain: never failing, missing maps take their defaults).
inline zvoProfile zvoDecodeProfile(const QByteArray &chain) { return zvoParseProfileChain(chain); }

// ---------------------------------------------------------------------------
// The tool's requests and writes, whole messages.

// Read request (command 0) of any object: one data byte 0.
zvoObjectMessage zvoEncodeRead(quint16 object);
// The page of profile `profileNumber` (1..6) is being edited (0x102, write).
zvoObjectMessage zvoEncodeSelectProfile(int profileNumber);
// Car selection (0x103, store); the low 16 bits of `carId` are sent.
zvoObjectMessage zvoEncodeCarSelectionStore(int carId);
// ESM selection (0x108, store) with its marker; the low byte of `esmId`.
zvoObjectMessage zvoEncodeEsmSelectionStore(int esmId);
// Drive-select table (0x106, store); the low byte of every row.
zvoObjectMessage zvoEncodeDriveSelectStore(const QVector<int> &rows);
// One of the two options (ZVO_OBJ_CC_LEVER or ZVO_OBJ_IGNORE_DS, write).
zvoObjectMessage zvoEncodeOptionWrite(quint16 object, bool on);
// Factory defaults of the whole module (0x105, write, one byte 0).
zvoObjectMessage zvoEncodeModuleFactoryDefaults();
// Restart into the update drive (object 4, write, one byte 0).
zvoObjectMessage zvoEncodeUpdateMode();
// Virtual engine speed of page `profileIndex` (0x100, write, without
// acknowledgement): index, rpm (16 bits), three bytes 0.
zvoObjectMessage zvoEncodeTestSpeed(int profileIndex, int rpm);
// Test (SERIAL_CMD_WRITE) or store (SERIAL_CMD_STORE) of the profile at
// `profileIndex` (0..5), carrying its record chain.
zvoObjectMessage zvoEncodeProfileWrite(int profileIndex, quint8 command, const QByteArray &chain);
// Factory defaults of the profile at `profileIndex` (command 11, one byte 0).
zvoObjectMessage zvoEncodeProfileDefaults(int profileIndex);

#endif

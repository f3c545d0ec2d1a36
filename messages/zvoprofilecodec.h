// A profile as maps and option bits, and the profile record chain in which
// it travels to and from the module (read answers, test, store) and is kept
// in profile files. Shared by the tool and the module emulator; Qt Core only.
//
// The chain is a sequence of records, each:
//   byte 0     record type 1..7 (the map it carries)
//   byte 1     type of the record that follows; 0xFF on the last record
//   byte 2     option bits of the profile (the same in every record)
//   bytes 3-6  L, length of the entries in bytes, 32 bits big-endian
//   L bytes    entries in ascending x, big-endian:
//     types 1, 4, 6  x 16 bits, y 8 bits
//     types 2, 3     x 16 bits, y 16 bits
//     type 5         y 16 bits, then x 16 bits
//     type 7         x 8 bits, y 8 bits
#ifndef ZVO_PROFILECODEC_H
#define ZVO_PROFILECODEC_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QMap>
#include <QString>
#include <QtGlobal>

// Map types, also the record types of the chain.
enum zvoProfileMapType : int {
    zvoMapVolume = 1,            // engine speed (rpm) -> volume (%)
    zvoMapRpmTranslation = 2,    // engine speed (rpm) -> translated engine speed (rpm)
    zvoMapIrregularRun = 3,      // engine speed (rpm) -> spread of the irregular idle (rpm)
    zvoMapSpeedVolume = 4,       // vehicle speed (km/h) -> volume (%)
    zvoMapEngineRoar = 5,        // time after start (ms) -> engine speed of the power start (rpm)
    zvoMapLoadFluctuation = 6,   // engine speed (rpm) -> load fluctuation (%)
    zvoMapThrottleVolume = 7,    // throttle position (%) -> volume (%)
};
constexpr int zvoMapTypeFirst = zvoMapVolume;
constexpr int zvoMapTypeLast = zvoMapThrottleVolume;

// Option bits of a profile; bits 4 to 7 are unused (0).
enum zvoProfileOption : quint8 {
    zvoOptionProfileActive = 0x01,
    zvoOptionPowerStart1 = 0x02,
    zvoOptionPowerStart2 = 0x04,
    zvoOptionIrregularIdle = 0x08,
};

// Largest chain the tool builds: the size of a profile message's buffer.
constexpr int kMaxProfileChain = 8192;
// An engine-roar record with more entries than this is ignored when read.
constexpr int kMaxEngineRoarEntries = 15;

struct zvoProfile {
    quint8 optionBits = 0;
    // maps[type] for the types 1..7 (index 0 unused): x -> y, whole numbers,
    // ascending x.
    QMap<double, double> maps[8];

    bool operator==(const zvoProfile &o) const;
    bool operator!=(const zvoProfile &o) const { return !(*this == o); }
};

// Bytes per entry of a record type; 0 for a type outside 1..7.
int zvoProfileEntrySize(int type);

// The map a profile shows for a type whose map is empty after reading:
// types 4, 5, 6, 7 have one, types 1, 2, 3 (and anything else) stay empty.
QMap<double, double> zvoProfileDefaultMap(int type);

// Reads a chain, never failing: records are read from the start until a
// record of type 0 or above 7, a record (header or entries) reaching beyond
// the data, or a record whose byte 1 is 0xFF. Each record has L / entry size
// entries (bytes left over are ignored), read with the rules of its type:
//   1, 6  y above 100 becomes 0, x above 7200 becomes 7200; then (0, 0) is skipped
//   2     x and y above 7200 become 7200; (0, 0) is skipped
//   3     y above 500 becomes 0, x above 7200 becomes 7200; then (0, 0) is skipped
//   4     y above 100 becomes 0, x above 340 becomes 340; x = 0 is skipped
//         except in the record's entries 0 and 1
//   5     taken as they are
//   7     x and y above 100 become 100; x = 0 is skipped except in entries 0 and 1
// An entry with an x seen before replaces the earlier one. An engine-roar
// record of more than 15 entries is ignored as a whole (entries and option
// bits) and does not end the chain, whatever its byte 1 says. The option bits
// come from the last record read (0 without one). Empty maps of types 4, 5, 6
// and 7 then take their defaults (zvoProfileDefaultMap).
zvoProfile zvoParseProfileChain(const QByteArray &chain);

// The map types (bit 1 << type) for which `chain`, read as
// zvoParseProfileChain reads it, gives points of its own: the maps a
// reader does not fill with their defaults. 0 for a chain without points.
quint32 zvoProfileChainMaps(const QByteArray &chain);

// The maps as the chain stores them, before the reading rules change
// anything: the records zvoParseProfileChain reads, and the engine-roar
// records it ignores for their length, with the values as stored (nothing
// held at a maximum or set to 0) and the padding entries the reading skips
// ((0, 0), x = 0 beyond entry 1) left out. No defaults are filled in. What
// the reading would change shows as a difference to zvoParseProfileChain.
// An x stored a second time in a record (the reading keeps the later
// entry) is added to `repeated` as (map type, x).
zvoProfile zvoParseProfileChainAsStored(const QByteArray &chain, QList<QPair<int, double>> *repeated = nullptr);

// Writes the chain of a profile: one record per non-empty map, in the order
// 1, 2, 3, 4, 6, 7, 5, entries in ascending x. Each value is truncated toward
// zero and stored in its field; a value below 0 (or not a number) is stored
// as 0 and one beyond the field as the field's largest value (255 or 65535),
// so nothing outside the map's meaning is ever written. A profile without
// points gives an empty chain (and true). A chain longer than
// kMaxProfileChain is refused: false, `out` empty, `error` says why.
bool zvoBuildProfileChain(const zvoProfile &profile, QByteArray &out, QString *error = nullptr);

// Structural check of a chain as the module makes it before it takes one:
// at least one record; every record of type 1..7, no type twice; L within
// the data and a whole number of entries; at most `maxPoints` entries per
// record; byte 1 names the type of the record that follows, and the record
// marked last (0xFF) ends the data exactly.
struct zvoProfileChainCheck {
    enum Fault {
        Ok,
        Malformed,       // cut short, bad type or length, broken link, bytes left over
        TooManyPoints,   // a record with more than maxPoints entries
    };
    Fault fault = Ok;
    // Index of the record at fault (0 = the first); when byte 1 names a
    // record that is missing or of another type, the index of that record.
    int record = 0;

    bool ok() const { return fault == Ok; }
};
zvoProfileChainCheck zvoCheckProfileChain(const QByteArray &chain, int maxPoints);

#endif

/*
 * Translates between a profile's record chain, the bytes exchanged with the module, and one x-to-y
 * map per record type plus a byte of option bits. The two parsing paths are lenient: they stop
 * quietly at the first record they cannot follow and keep what was read before it. One of them
 * corrects values for use and can fill in defaults, the other keeps the raw numbers. Building goes
 * the opposite way in a fixed record order, and a separate strict check accepts or rejects a chain
 * without producing maps. No state is kept between calls.
 */
#include "zvoprofilecodec.h"

#include <cmath>

namespace {

// Byte 0 is the record's type, byte 1 the type of the next record or kLastRecord, byte 2 the
// option bits, and bytes 3 to 6 the big-endian length of the entries that follow.
constexpr int kHeaderSize = 7;
constexpr int kLastRecord = 0xFF;
constexpr int kMaxEngineSpeed = 7200;   // rpm, types 1, 2, 3, 6
constexpr int kMaxVehicleSpeed = 340;   // km/h, type 4
constexpr int kMaxPercent = 100;        // types 1, 4, 6, 7

// The order in which the records are written.
constexpr int kWriteOrder[] = {zvoMapVolume,      zvoMapRpmTranslation,  zvoMapIrregularRun,
                               zvoMapSpeedVolume, zvoMapLoadFluctuation, zvoMapThrottleVolume,
                               zvoMapEngineRoar};

// No bounds check here: callers first establish that the bytes lie inside the chain. The quint8
// cast keeps bytes from 0x80 up from turning negative where char is signed.
int u8(const QByteArray &d, qint64 at) { return quint8(d[int(at)]); }
int be16(const QByteArray &d, qint64 at) { return (u8(d, at) << 8) | u8(d, at + 1); }
quint32 be32(const QByteArray &d, qint64 at)
{
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not run into the
    // sign bit of an int.
    return (quint32(u8(d, at)) << 24) | (quint32(u8(d, at + 1)) << 16) | (quint32(u8(d, at + 2)) << 8)
        | quint32(u8(d, at + 3));
}

// A map value as the field of `max` stores it: truncated toward zero, below
// 0 and NaN as 0, beyond the field as `max`.
int fieldValue(double v, int max)
{
    // Written as a negated test because every comparison with NaN is false; `v <= 0` would let NaN
    // through to the int conversion.
    if (!(v > 0))
        return 0;
    // Has to come before the conversion, since a double beyond the range of int, infinity
    // included, must not be cast.
    if (v >= max)
        return max;
    return int(std::trunc(v));
}

void append8(QByteArray &a, double v) { a.append(char(fieldValue(v, 0xFF))); }
void append16(QByteArray &a, double v)
{
    // High byte first, as be16() reads it: 7200 is 0x1C20 and goes out as 1C 20.
    const int f = fieldValue(v, 0xFFFF);
    a.append(char(f >> 8));
    a.append(char(f));
}

// Reads the entries of one record into `map` with the type's rules.
void readEntries(int type, const QByteArray &d, qint64 at, quint32 length, QMap<double, double> &map)
{
    const int size = zvoProfileEntrySize(type);
    // The division drops an incomplete last entry: 8 bytes of 3-byte entries give 2. The type must
    // already be checked, because an unknown one has size 0.
    const qint64 count = qint64(length) / size;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 e = at + i * size;
        int x = 0;
        int y = 0;
        switch (type) {
        case zvoMapVolume:
        case zvoMapLoadFluctuation:
            x = qMin(be16(d, e), kMaxEngineSpeed);
            y = u8(d, e + 2);
            // An excessive x is pulled down to its limit, but an excessive percentage becomes 0:
            // the entry (8000, 120) is read as (7200, 0).
            if (y > kMaxPercent)
                y = 0;
            // Tested after the correction above, so (0, 120) is skipped as well as (0, 0).
            if (x == 0 && y == 0)
                continue;
            break;
        case zvoMapRpmTranslation:
            x = qMin(be16(d, e), kMaxEngineSpeed);
            y = qMin(be16(d, e + 2), kMaxEngineSpeed);
            if (x == 0 && y == 0)
                continue;
            break;
        case zvoMapIrregularRun:
            x = qMin(be16(d, e), kMaxEngineSpeed);
            y = be16(d, e + 2);
            if (y > 500)
                y = 0;
            if (x == 0 && y == 0)
                continue;
            break;
        case zvoMapSpeedVolume:
            x = qMin(be16(d, e), kMaxVehicleSpeed);
            y = u8(d, e + 2);
            if (y > kMaxPercent)
                y = 0;
            // A point at x = 0 is meaningful for this type, so only the position tells it from
            // padding: the first two entries may have x = 0, later ones are skipped whatever their
            // y.
            if (x == 0 && i > 1)
                continue;
            break;
        case zvoMapEngineRoar:
            // This type stores y before x. Its values are neither limited nor skipped, so an
            // all-zero entry becomes the point (0, 0).
            y = be16(d, e);
            x = be16(d, e + 2);
            break;
        case zvoMapThrottleVolume:
            x = qMin(u8(d, e), kMaxPercent);
            y = qMin(u8(d, e + 1), kMaxPercent);
            if (x == 0 && i > 1)
                continue;
            break;
        default:
            return;
        }
        // A later entry replaces an earlier one with the same x, also when the limit made them
        // equal: engine speeds 7300 and 8000 both land on 7200 and the last one stays.
        map.insert(x, y);
    }
}

} // namespace

bool zvoProfile::operator==(const zvoProfile &o) const
{
    if (optionBits != o.optionBits)
        return false;
    // Keys and values are compared exactly, so 50 and 50.5 differ although both are written as the
    // same byte.
    for (int t = zvoMapTypeFirst; t <= zvoMapTypeLast; ++t)
        if (maps[t] != o.maps[t])
            return false;
    return true;
}

// Bytes per entry of a type, 0 for an unknown one. Callers divide by the result, so they check the
// type's range first.
int zvoProfileEntrySize(int type)
{
    switch (type) {
    case zvoMapVolume: case zvoMapSpeedVolume: case zvoMapLoadFluctuation: return 3;
    case zvoMapRpmTranslation: case zvoMapIrregularRun: case zvoMapEngineRoar: return 4;
    case zvoMapThrottleVolume: return 2;
    default: return 0;
    }
}

// The points a type gets when a chain supplies none for it. The types not named here have no
// default and stay empty.
QMap<double, double> zvoProfileDefaultMap(int type)
{
    QMap<double, double> m;
    switch (type) {
    case zvoMapSpeedVolume:
        m.insert(0, 100);
        m.insert(340, 100);
        break;
    case zvoMapEngineRoar:
        m.insert(100, 50);
        m.insert(200, 2100);
        m.insert(2000, 0);
        m.insert(10000, 0);
        break;
    case zvoMapLoadFluctuation:
        m.insert(600, 0);
        m.insert(7200, 0);
        break;
    case zvoMapThrottleVolume:
        m.insert(0, 100);
        m.insert(100, 100);
        break;
    default:
        break;
    }
    return m;
}

namespace {

// The maps as the chain holds them, without the defaults filled in.
zvoProfile parseChainAsGiven(const QByteArray &chain)
{
    zvoProfile p;
    const qint64 size = chain.size();
    qint64 pos = 0;
    while (size - pos >= kHeaderSize) {
        const int type = u8(chain, pos);
        if (type < zvoMapTypeFirst || type > zvoMapTypeLast)
            break;
        const quint32 length = be32(chain, pos + 3);
        // Compared as 64-bit numbers against what is left after the header, so a huge length
        // cannot wrap around: with 17 bytes left, at most 10 may be entries.
        if (qint64(length) > size - pos - kHeaderSize)
            break;
        const qint64 next = pos + kHeaderSize + qint64(length);
        if (type == zvoMapEngineRoar && qint64(length) > kMaxEngineRoarEntries * 4) {
            // Ignored as a whole; the chain goes on after it whatever its byte 1 says.
            pos = next;
            continue;
        }
        // A type that occurs in several records collects all their points in one map, the later
        // record winning where x is equal.
        readEntries(type, chain, pos + kHeaderSize, length, p.maps[type]);
        // Each accepted record overwrites the bits, so those of the last one count.
        p.optionBits = quint8(u8(chain, pos + 2));
        if (u8(chain, pos + 1) == kLastRecord)
            break;
        // The type of the next record is read from that record, not from byte 1.
        pos = next;
    }
    return p;
}

} // namespace

zvoProfile zvoParseProfileChain(const QByteArray &chain)
{
    zvoProfile p = parseChainAsGiven(chain);
    // A type whose record held nothing but padding gets the defaults too. Afterwards a default
    // cannot be told from a stored map; zvoProfileChainMaps() answers that.
    for (int t = zvoMapTypeFirst; t <= zvoMapTypeLast; ++t)
        if (p.maps[t].isEmpty())
            p.maps[t] = zvoProfileDefaultMap(t);
    return p;
}

// Bit t is set when the chain yields at least one point for type t: points for types 1 and 4 give
// 0x12.
quint32 zvoProfileChainMaps(const QByteArray &chain)
{
    const zvoProfile p = parseChainAsGiven(chain);
    quint32 maps = 0;
    for (int t = zvoMapTypeFirst; t <= zvoMapTypeLast; ++t)
        if (!p.maps[t].isEmpty())
            maps |= 1u << t;
    return maps;
}

// Follows the same records as parseChainAsGiven(), but applies no limits and no defaults.
// `repeated` may be null; it is appended to, not cleared.
zvoProfile zvoParseProfileChainAsStored(const QByteArray &chain, QList<QPair<int, double>> *repeated)
{
    zvoProfile p;
    const qint64 size = chain.size();
    qint64 pos = 0;
    while (size - pos >= kHeaderSize) {
        const int type = u8(chain, pos);
        if (type < zvoMapTypeFirst || type > zvoMapTypeLast)
            break;
        const quint32 length = be32(chain, pos + 3);
        if (qint64(length) > size - pos - kHeaderSize)
            break;
        const qint64 at = pos + kHeaderSize;
        const int entrySize = zvoProfileEntrySize(type);
        const qint64 count = qint64(length) / entrySize;
        // Collected per record so that `repeated` reports an x that recurs within one record, not
        // one that a second record of the type sets again.
        QMap<double, double> record;
        for (qint64 i = 0; i < count; ++i) {
            const qint64 e = at + i * entrySize;
            int x = 0;
            int y = 0;
            switch (type) {
            case zvoMapVolume: case zvoMapSpeedVolume: case zvoMapLoadFluctuation:
                x = be16(chain, e);
                y = u8(chain, e + 2);
                break;
            case zvoMapRpmTranslation: case zvoMapIrregularRun:
                x = be16(chain, e);
                y = be16(chain, e + 2);
                break;
            case zvoMapEngineRoar:
                y = be16(chain, e);
                x = be16(chain, e + 2);
                break;
            case zvoMapThrottleVolume:
                x = u8(chain, e);
                y = u8(chain, e + 1);
                break;
            }
            // The padding the reading skips.
            const bool firstTwo = i <= 1;
            if ((type == zvoMapSpeedVolume || type == zvoMapThrottleVolume) && x == 0 && !firstTwo)
                continue;
            // Tested on the raw values, so an entry (0, 120) that readEntries() would drop is kept
            // here.
            if ((type == zvoMapVolume || type == zvoMapRpmTranslation || type == zvoMapIrregularRun
                 || type == zvoMapLoadFluctuation)
                && x == 0 && y == 0)
                continue;
            // Reported once per recurrence: an x stored three times is listed twice, and its last
            // y stays.
            if (record.contains(x) && repeated)
                repeated->append(qMakePair(type, double(x)));
            record.insert(x, y);
        }
        for (auto it = record.constBegin(); it != record.constEnd(); ++it)
            p.maps[type].insert(it.key(), it.value());
        // An oversized record of this type still shows its points here, but its option bits and
        // end mark are disregarded, which keeps the walk in step with parseChainAsGiven().
        const bool ignored = type == zvoMapEngineRoar && qint64(length) > kMaxEngineRoarEntries * 4;
        if (!ignored)
            p.optionBits = quint8(u8(chain, pos + 2));
        if (!ignored && u8(chain, pos + 1) == kLastRecord)
            break;
        pos = at + qint64(length);
    }
    return p;
}

// On failure `out` is left empty. A profile without any points succeeds with an empty chain, which
// carries no option bits.
bool zvoBuildProfileChain(const zvoProfile &p, QByteArray &out, QString *error)
{
    out.clear();
    // The size is summed before anything is written, so a profile that is too large leaves no
    // partial chain. A map of two 3-byte points takes 7 + 2 * 3 = 13 bytes.
    qint64 total = 0;
    for (int type : kWriteOrder)
        if (!p.maps[type].isEmpty())
            total += kHeaderSize + qint64(p.maps[type].size()) * zvoProfileEntrySize(type);
    if (total > kMaxProfileChain) {
        if (error)
            *error = QStringLiteral("The profile needs %1 bytes, more than the %2 bytes a profile "
                                    "message can carry; remove points from its maps.")
                         .arg(total)
                         .arg(kMaxProfileChain);
        return false;
    }

    out.reserve(int(total));
    int previousHeader = -1;
    for (int type : kWriteOrder) {
        const QMap<double, double> &map = p.maps[type];
        if (map.isEmpty())
            continue;
        // Every header is first written as the last one; once another record follows, byte 1 of
        // the previous header is changed to that record's type. Empty maps are thus never named.
        if (previousHeader >= 0)
            out[previousHeader + 1] = char(type);
        previousHeader = out.size();
        const quint32 length = quint32(map.size() * zvoProfileEntrySize(type));
        out.append(char(type));
        out.append(char(kLastRecord));
        out.append(char(p.optionBits));
        out.append(char(length >> 24));
        out.append(char(length >> 16));
        out.append(char(length >> 8));
        out.append(char(length));
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            switch (type) {
            case zvoMapVolume:
            case zvoMapSpeedVolume:
            case zvoMapLoadFluctuation:
                append16(out, it.key());
                append8(out, it.value());
                break;
            case zvoMapRpmTranslation:
            case zvoMapIrregularRun:
                append16(out, it.key());
                append16(out, it.value());
                break;
            case zvoMapEngineRoar:
                // Value before key, matching the order in which this type is read.
                append16(out, it.value());
                append16(out, it.key());
                break;
            case zvoMapThrottleVolume:
                append8(out, it.key());
                append8(out, it.value());
                break;
            }
        }
    }
    return true;
}

// Reports the first fault with the zero-based index of its record. Unlike the parsers it rejects a
// repeated type, an incomplete entry, a wrong next type and trailing bytes; an empty chain is
// malformed at record 0.
zvoProfileChainCheck zvoCheckProfileChain(const QByteArray &chain, int maxPoints)
{
    zvoProfileChainCheck result;
    const auto fail = [&result](zvoProfileChainCheck::Fault fault, int record) {
        result.fault = fault;
        result.record = record;
        return result;
    };
    const qint64 size = chain.size();
    qint64 pos = 0;
    bool seen[zvoMapTypeLast + 1] = {};
    // Ends only by returning: each pass consumes at least a header, so the remaining size runs out
    // at the latest.
    for (int index = 0;; ++index) {
        if (size - pos < kHeaderSize)
            return fail(zvoProfileChainCheck::Malformed, index);
        const int type = u8(chain, pos);
        const int next = u8(chain, pos + 1);
        const quint32 length = be32(chain, pos + 3);
        // The range tests come first because `seen` is indexed by the type, and they also
        // guarantee a nonzero entry size for the division below.
        if (type < zvoMapTypeFirst || type > zvoMapTypeLast || seen[type])
            return fail(zvoProfileChainCheck::Malformed, index);
        seen[type] = true;
        const int entrySize = zvoProfileEntrySize(type);
        if (qint64(length) > size - pos - kHeaderSize || length % quint32(entrySize) != 0)
            return fail(zvoProfileChainCheck::Malformed, index);
        // The limit applies to each record by itself, and padding entries count towards it.
        if (qint64(length / quint32(entrySize)) > qint64(maxPoints))
            return fail(zvoProfileChainCheck::TooManyPoints, index);
        pos += kHeaderSize + qint64(length);
        if (next == kLastRecord) {
            if (pos != size)
                return fail(zvoProfileChainCheck::Malformed, index);
            return result;
        }
        // The record named by byte 1 must follow.
        if (pos >= size || u8(chain, pos) != next)
            return fail(zvoProfileChainCheck::Malformed, index + 1);
    }
}

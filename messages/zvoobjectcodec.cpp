/*
 * Translates between the raw data bytes of the module's objects and plain structs. A decoder wraps
 * the bytes in a Reader, picks fields at fixed offsets and, in most cases, ends with finish(),
 * which turns a read past the end into the struct's error; checks on a single value's count come
 * after that, so a short record is reported as Short first. Encoders build the same layouts with
 * append16(), append32(), counted() and single(), and the functions at the end wrap such bytes
 * with object id, command and flags through message(). Nothing is kept between calls, so the
 * offsets in a decoder and the append order in its encoder have to change together.
 */
#include "zvoobjectcodec.h"

#include "serial_frame.h"
#include "serial_object.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Reads the data with every byte beyond its end as 0, and remembers
// whether the layout needed more than there was.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    int size() const { return m_data.size(); }
    quint8 u8(int at)
    {
        // Out-of-range reads only raise the flag, so decoders can read a whole layout without
        // checking lengths and ask once at the end.
        if (at < 0 || at >= m_data.size()) {
            m_short = true;
            return 0;
        }
        // The cast matters where char is signed: a byte 0xF0 would otherwise turn negative and
        // spoil the shifts in be16() and be32().
        return quint8(m_data.at(at));
    }
    // A half-present number keeps the byte that arrived: a lone 0x12 gives 0x1200 and marks the
    // data short.
    quint16 be16(int at) { return quint16((u8(at) << 8) | u8(at + 1)); }
    quint32 be32(int at)
    {
        // Widened before shifting, since a top byte of 0x80 or more shifted by 24 would not fit a
        // signed int.
        return (quint32(u8(at)) << 24) | (quint32(u8(at + 1)) << 16) | (quint32(u8(at + 2)) << 8) | u8(at + 3);
    }
    // Entries of a counted list (count in bytes 0..3) of `entrySize` bytes
    // from byte `first`: the count, cut at the end of the data.
    int counted(int first, int entrySize, zvoDecodeError &error, quint32 *announcedOut = nullptr)
    {
        // With fewer than four bytes the count is taken as 0 rather than pieced together from a
        // partial number.
        const quint32 announced = m_data.size() >= 4 ? be32(0) : 0;
        if (announcedOut)
            *announcedOut = announced;
        if (m_data.size() < 4) {
            error = zvoDecodeError::Short;
            return 0;
        }
        // Counts whole entries only; the max covers data that ends before `first`. Example: 9
        // bytes with first 4 and entrySize 2 hold (9 - 4) / 2 = 2 entries, and the odd byte is
        // dropped. If 3 were announced, the result is 2 with CountBeyondData.
        const int present = std::max(0, (m_data.size() - first) / entrySize);
        // Compared as unsigned, so a huge count such as 0xFFFFFFFF is cut too instead of turning
        // into a negative int. Past this check the count fits an int.
        if (announced > quint32(present)) {
            error = zvoDecodeError::CountBeyondData;
            return present;
        }
        return int(announced);
    }
    void finish(zvoDecoded &d) const
    {
        // An error already set, such as CountBeyondData from counted(), is the more specific one
        // and stays.
        if (m_short && d.error == zvoDecodeError::None)
            d.error = zvoDecodeError::Short;
    }

private:
    // A reference, not a copy: the byte array must outlive the Reader.
    const QByteArray &m_data;
    bool m_short = false;
};

void append16(QByteArray &a, quint16 v)
{
    a.append(char(v >> 8));
    a.append(char(v));
}

void append32(QByteArray &a, quint32 v)
{
    a.append(char(v >> 24));
    a.append(char(v >> 16));
    a.append(char(v >> 8));
    a.append(char(v));
}

// The count is passed in rather than derived from the size of `entries`, because entries may be
// wider than a byte and the ESM list puts an extra byte before its ids.
QByteArray counted(quint32 count, const QByteArray &entries)
{
    QByteArray a;
    a.reserve(4 + entries.size());
    append32(a, count);
    return a + entries;
}

// A single value as a counted list of one, with the bytes that follow the count.
QByteArray single(std::initializer_list<quint8> bytes)
{
    // The count is 1 however many bytes the value has: a car id 0x0203 becomes 00 00 00 01 02 03.
    QByteArray entries;
    for (quint8 b : bytes)
        entries.append(char(b));
    return counted(1, entries);
}

zvoObjectMessage message(quint16 object, quint8 command, const QByteArray &data, quint8 flags = 0)
{
    zvoObjectMessage m;
    m.object = object;
    m.command = command;
    m.data = data;
    m.flags = flags;
    return m;
}

// The data of a request that carries no value.
QByteArray noValue() { return QByteArray(1, '\0'); }

} // namespace

const char *zvoDecodeErrorText(zvoDecodeError error)
{
    switch (error) {
    case zvoDecodeError::None: return "ok";
    case zvoDecodeError::Short: return "data too short";
    case zvoDecodeError::CountBeyondData: return "count beyond the data";
    case zvoDecodeError::WrongCount: return "count is not 1";
    }
    // Reached only by a value outside the enum; without a default label, compilers can warn when a
    // new enumerator is not handled above.
    return "unknown";
}

// Object 1 ------------------------------------------------------------------

zvoArticleNumber zvoDecodeArticleNumber(const QByteArray &data)
{
    zvoArticleNumber a;
    // Without a zero byte indexOf gives -1 and the whole data is the text. Data that starts with a
    // zero byte gives an empty text but no error.
    const int end = data.indexOf('\0');
    a.text = QString::fromLocal8Bit(data.constData(), end < 0 ? data.size() : end);
    if (data.isEmpty())
        a.error = zvoDecodeError::Short;
    return a;
}

QByteArray zvoEncodeArticleNumber(const QString &text)
{
    // No terminating zero is added; the decoder takes the full length when there is none.
    return text.toLatin1();
}

// Object 2 ------------------------------------------------------------------

zvoSoftwareVersion zvoDecodeSoftwareVersion(const QByteArray &data)
{
    Reader r(data);
    zvoSoftwareVersion v;
    v.major = r.u8(0);
    v.minor = r.u8(1);
    v.year = r.u8(2);
    v.month = r.u8(3);
    v.day = r.u8(4);
    r.finish(v);
    return v;
}

QByteArray zvoEncodeSoftwareVersion(const zvoSoftwareVersion &v)
{
    QByteArray a;
    // The order of this list is the byte order the decoder expects.
    for (quint8 b : {v.major, v.minor, v.year, v.month, v.day})
        a.append(char(b));
    return a;
}

// Object 5 ------------------------------------------------------------------

qint64 zvoRequiredAppVersion::dateKey() const
{
    return serial_date_key(year, month, day);
}

zvoRequiredAppVersion zvoDecodeRequiredAppVersion(const QByteArray &data)
{
    Reader r(data);
    zvoRequiredAppVersion v;
    v.major = r.u8(0);
    v.minor = r.u8(1);
    v.patch = r.u8(2);
    v.year = r.u8(3);
    v.month = r.u8(4);
    v.day = r.u8(5);
    r.finish(v);
    return v;
}

QByteArray zvoEncodeRequiredAppVersion(const zvoRequiredAppVersion &v)
{
    QByteArray a;
    for (quint8 b : {v.major, v.minor, v.patch, v.year, v.month, v.day})
        a.append(char(b));
    return a;
}

// Object 3 ------------------------------------------------------------------

zvoObjectList zvoDecodeObjectList(const QByteArray &data)
{
    Reader r(data);
    zvoObjectList list;
    // Rounds down, so 5 bytes give 2 ids. The loop therefore never reads past the end and the
    // Reader sees nothing missing, which is why the odd byte is reported by hand below. Empty data
    // is a valid empty list.
    const int count = data.size() / 2;
    list.ids.reserve(count);
    for (int i = 0; i < count; ++i)
        list.ids.append(r.be16(2 * i));
    if (data.size() % 2 != 0)
        list.error = zvoDecodeError::Short;
    return list;
}

QByteArray zvoEncodeObjectList(const QVector<quint16> &ids)
{
    QByteArray a;
    a.reserve(2 * ids.size());
    for (quint16 id : ids)
        append16(a, id);
    return a;
}

// Object 0x101 ----------------------------------------------------------------

zvoCapabilityRecord zvoDecodeCapabilities(const QByteArray &data)
{
    Reader r(data);
    zvoCapabilityRecord c;
    // Bounded by the record's own size, so longer data is ignored and shorter data is filled up
    // with zeros.
    for (int k = 0; k < int(sizeof c.caps.bytes); ++k)
        c.caps.bytes[k] = r.u8(k);
    r.finish(c);
    return c;
}

QByteArray zvoEncodeCapabilities(const ProfileCapabilities &caps)
{
    return QByteArray(reinterpret_cast<const char *>(caps.bytes), int(sizeof caps.bytes));
}

// Object 0x102 ----------------------------------------------------------------

zvoActiveProfile zvoDecodeActiveProfile(const QByteArray &data)
{
    Reader r(data);
    zvoActiveProfile p;
    p.profile = r.u8(0);
    r.finish(p);
    return p;
}

QByteArray zvoEncodeActiveProfile(int profile)
{
    // Only the low byte is sent: 257 would go out as 1.
    return QByteArray(1, char(quint8(profile)));
}

// Object 0x103 ----------------------------------------------------------------

zvoSupportedCars zvoDecodeSupportedCars(const QByteArray &data)
{
    Reader r(data);
    zvoSupportedCars cars;
    const int count = r.counted(4, 2, cars.error);
    for (int i = 0; i < count; ++i) {
        const quint16 id = r.be16(4 + 2 * i);
        // Skipped entries make the result shorter than the count without being an error.
        if (id != ZVO_CAR_NONE)
            cars.carIds.append(id);
    }
    r.finish(cars);
    return cars;
}

QByteArray zvoEncodeSupportedCars(const QVector<quint16> &carIds)
{
    QByteArray entries;
    for (quint16 id : carIds)
        append16(entries, id);
    return counted(quint32(carIds.size()), entries);
}

zvoCarSelection zvoDecodeCarSelection(const QByteArray &data)
{
    Reader r(data);
    zvoCarSelection c;
    // Read directly instead of through counted(): the id sits at a fixed offset and is decoded
    // even when the count is wrong.
    const quint32 count = r.be32(0);
    c.carId = r.be16(4);
    r.finish(c);
    // Tested only after finish(): empty data reads as count 0 and would otherwise be reported as
    // WrongCount instead of Short. The option and ESM selection decoders keep the same order.
    if (c.ok() && count != 1)
        c.error = zvoDecodeError::WrongCount;
    return c;
}

// Object 0x104 ----------------------------------------------------------------

zvoStatusRecord zvoDecodeStatus(const QByteArray &data)
{
    Reader r(data);
    zvoStatusRecord s;
    s.carId = r.be16(0);
    s.connections = r.u8(2);
    // Carried through although unused, so that decoding and encoding a record again gives the same
    // six bytes.
    s.unused = r.be16(3);
    s.signalBits = r.u8(5);
    r.finish(s);
    return s;
}

QByteArray zvoEncodeStatus(const zvoStatusRecord &s)
{
    QByteArray a;
    append16(a, s.carId);
    a.append(char(s.connections));
    append16(a, s.unused);
    a.append(char(s.signalBits));
    return a;
}

// Write confirmations -----------------------------------------------------------

zvoTransferResult zvoDecodeTransferResult(const QByteArray &data)
{
    Reader r(data);
    zvoTransferResult t;
    t.code = r.u8(0);
    t.detail1 = r.u8(1);
    t.detail2 = r.u8(2);
    r.finish(t);
    return t;
}

QByteArray zvoEncodeTransferResult(quint8 code, quint8 detail1, quint8 detail2)
{
    QByteArray a;
    a.append(char(code));
    a.append(char(detail1));
    a.append(char(detail2));
    return a;
}

// Object 0x106 ----------------------------------------------------------------

zvoDriveSelectTable zvoDecodeDriveSelectTable(const QByteArray &data)
{
    Reader r(data);
    zvoDriveSelectTable t;
    // `announced` keeps the count as sent even when the rows are cut: 7 bytes announcing 5 rows
    // give 3 rows, announced 5 and CountBeyondData.
    const int rows = r.counted(4, 1, t.error, &t.announced);
    t.rows.reserve(rows);
    for (int j = 0; j < rows; ++j)
        t.rows.append(r.u8(4 + j));
    r.finish(t);
    return t;
}

QByteArray zvoEncodeDriveSelectTable(const QVector<int> &rows)
{
    // The count written below is this limited number, so it matches the rows sent: 1200 rows go
    // out as a count of 1000 and 1000 entries.
    const int n = std::min(int(rows.size()), kMaxDriveSelectRows);
    QByteArray entries(n, '\0');
    for (int i = 0; i < n; ++i)
        entries[i] = char(rows[i]);
    return counted(quint32(n), entries);
}

// Objects 0x107 and 0x109 ---------------------------------------------------------

zvoOption zvoDecodeOption(const QByteArray &data)
{
    Reader r(data);
    zvoOption o;
    const quint32 count = r.be32(0);
    // Any non-zero byte is on, while the encoder writes 1, so a received 5 is sent back as 1.
    o.on = r.u8(4) != 0;
    r.finish(o);
    if (o.ok() && count != 1)
        o.error = zvoDecodeError::WrongCount;
    return o;
}

QByteArray zvoEncodeOption(bool on)
{
    return single({quint8(on ? 1 : 0)});
}

// Object 0x108 ----------------------------------------------------------------

zvoEsmTypes zvoDecodeEsmTypes(const QByteArray &data)
{
    Reader r(data);
    zvoEsmTypes e;
    // The list starts at byte 5 because the current id sits at byte 4 and is not part of the
    // count: in 00 00 00 02 03 01 03 the count 2 covers 01 and 03, and 03 before them is the
    // current id.
    const int count = r.counted(5, 1, e.error);
    // With only the four count bytes present and a count of 0, this read is what makes finish()
    // report Short.
    e.current = r.u8(4);
    for (int i = 0; i < count; ++i) {
        const quint8 id = r.u8(5 + i);
        if (id != ZVO_ESM_NONE)
            e.types.append(id);
    }
    r.finish(e);
    return e;
}

QByteArray zvoEncodeEsmTypes(quint8 current, const QVector<quint8> &types)
{
    QByteArray entries;
    // Goes before the ids but is left out of the count, as the decoder expects.
    entries.append(char(current));
    for (quint8 id : types)
        entries.append(char(id));
    return counted(quint32(types.size()), entries);
}

zvoEsmSelection zvoDecodeEsmSelection(const QByteArray &data)
{
    Reader r(data);
    zvoEsmSelection e;
    const quint32 count = r.be32(0);
    e.marker = r.u8(4);
    e.esmId = r.u8(5);
    r.finish(e);
    if (e.ok() && count != 1)
        e.error = zvoDecodeError::WrongCount;
    return e;
}

// Object 0x100 ----------------------------------------------------------------

zvoTestSpeed zvoDecodeTestSpeed(const QByteArray &data)
{
    Reader r(data);
    zvoTestSpeed t;
    t.profileIndex = r.u8(0);
    t.rpm = r.be16(1);
    r.finish(t);
    return t;
}

// The tool's messages ---------------------------------------------------------------

zvoObjectMessage zvoEncodeRead(quint16 object)
{
    return message(object, SERIAL_CMD_READ, noValue());
}

zvoObjectMessage zvoEncodeSelectProfile(int profileNumber)
{
    // Takes the profile number counted from 1, unlike the functions below that take an index
    // counted from 0.
    return message(ZVO_OBJ_ACTIVE_PROFILE, SERIAL_CMD_WRITE, zvoEncodeActiveProfile(profileNumber));
}

zvoObjectMessage zvoEncodeCarSelectionStore(int carId)
{
    // Split high byte first; bits above the low 16 are dropped by the casts.
    return message(ZVO_OBJ_CARS, SERIAL_CMD_STORE, single({quint8(carId >> 8), quint8(carId)}));
}

zvoObjectMessage zvoEncodeEsmSelectionStore(int esmId)
{
    return message(ZVO_OBJ_ESM, SERIAL_CMD_STORE, single({quint8(ZVO_ESM_STORE_MARKER), quint8(esmId)}));
}

zvoObjectMessage zvoEncodeDriveSelectStore(const QVector<int> &rows)
{
    return message(ZVO_OBJ_DRIVE_SELECT, SERIAL_CMD_STORE, zvoEncodeDriveSelectTable(rows));
}

zvoObjectMessage zvoEncodeOptionWrite(quint16 object, bool on)
{
    return message(object, SERIAL_CMD_WRITE, zvoEncodeOption(on));
}

zvoObjectMessage zvoEncodeModuleFactoryDefaults()
{
    return message(ZVO_OBJ_FACTORY_DEFAULTS, SERIAL_CMD_WRITE, noValue());
}

zvoObjectMessage zvoEncodeUpdateMode()
{
    return message(ZVO_OBJ_UPDATE_MODE, SERIAL_CMD_WRITE, noValue());
}

zvoObjectMessage zvoEncodeTestSpeed(int profileIndex, int rpm)
{
    QByteArray data;
    data.append(char(quint8(profileIndex)));
    // Index 2 at 3000 rpm (0x0BB8) gives 02 0B B8 00 00 00 once the padding is added.
    append16(data, quint16(rpm));
    data.append(3, '\0');
    // The one message here with a frame flag; the others leave flags at 0.
    return message(ZVO_OBJ_TEST_SPEED, SERIAL_CMD_WRITE, data, SERIAL_FRAME_NOACK);
}

zvoObjectMessage zvoEncodeProfileWrite(int profileIndex, quint8 command, const QByteArray &chain)
{
    // Object numbers count from 1, so index 0 addresses profile 1, object 0x201. The index is not
    // range-checked here, so callers must keep it within 0..5.
    return message(zvoProfileObject(profileIndex + 1), command, chain);
}

zvoObjectMessage zvoEncodeProfileDefaults(int profileIndex)
{
    return message(zvoProfileObject(profileIndex + 1), SERIAL_CMD_DEFAULTS, noValue());
}

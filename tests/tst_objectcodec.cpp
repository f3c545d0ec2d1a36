// The object codec both ways: the module's answers and the tool's writes as
// the emulator decodes them, the tool's requests as they go on the link.
// The bytes are those the handler, link and emulator tests pin.
#include "zvotestmain.h"

#include "serial_frame.h"
#include "serial_object.h"
#include "zvo_protocol.h"
#include "zvoobjectcodec.h"

#include <QStringList>

// The "message" column in encodeRequests_data() and its QFETCH carry this type through QVariant,
// which needs the declaration. It has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(zvoObjectMessage)

namespace {

// Upper and lower case digits both work, so rows may mix "FFFF" and "ffff".
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

template <class T>
QString joined(const QVector<T> &values, int base = 10)
{
    // Base 16 gives lower-case digits without prefix or leading zeros, so the id bytes 00 04 show
    // as "4" and 10 CD as "10cd". No values give an empty string.
    QStringList parts;
    for (const T &v : values)
        parts << QString::number(v, base);
    return parts.join(QLatin1Char(','));
}

QString errorText(zvoDecodeError error) { return QString::fromLatin1(zvoDecodeErrorText(error)); }

// What the codec makes of `data` for `object` and `command`, as one line:
// the decoded fields, then the decode error. `reencoded` gets the bytes the
// codec writes for what it decoded (empty where the tool has no encoder of
// that layout).
QString describe(int object, int command, const QByteArray &data, QByteArray *reencoded = nullptr)
{
    // Stays empty until a case below fills it. The "no decoder" returns leave before the copy at
    // the end, so the caller's buffer is then untouched.
    QByteArray again;
    QString text;
    zvoDecodeError error = zvoDecodeError::None;
    // A confirmation has one layout whatever it answers, so `object` is not looked at here; the
    // rows use several object ids for it.
    if (command == SERIAL_CMD_CONFIRM) {
        const zvoTransferResult r = zvoDecodeTransferResult(data);
        text = QStringLiteral("result %1 %2 %3").arg(r.code).arg(r.detail1).arg(r.detail2);
        error = r.error;
        again = zvoEncodeTransferResult(r.code, r.detail1, r.detail2);
    } else if (command == SERIAL_CMD_RESPONSE) {
        switch (object) {
        case ZVO_OBJ_ARTICLE: {
            const zvoArticleNumber a = zvoDecodeArticleNumber(data);
            text = a.text;
            error = a.error;
            again = zvoEncodeArticleNumber(a.text);
            break;
        }
        case ZVO_OBJ_SW_VERSION: {
            const zvoSoftwareVersion v = zvoDecodeSoftwareVersion(data);
            // compatible() is asked even when the decode failed, so the text can say "compatible"
            // and still end in an error.
            text = QStringLiteral("%1.%2 %3-%4-%5 %6")
                       .arg(v.major).arg(v.minor).arg(v.year).arg(v.month).arg(v.day)
                       .arg(v.compatible() ? QStringLiteral("compatible") : QStringLiteral("too old"));
            error = v.error;
            again = zvoEncodeSoftwareVersion(v);
            break;
        }
        case ZVO_OBJ_REQUIRED_APP: {
            const zvoRequiredAppVersion v = zvoDecodeRequiredAppVersion(data);
            // dateKey() is one number to compare dates by. The pinned values fit ((2000 + year) *
            // 12 + month) * 31 + day: 16-4-8 gives (24192 + 4) * 31 + 8 = 750084, the next day
            // 750085, and an all-zero date 744000.
            text = QStringLiteral("%1.%2.%3 %4-%5-%6 key %7")
                       .arg(v.major).arg(v.minor).arg(v.patch).arg(v.year).arg(v.month).arg(v.day)
                       .arg(v.dateKey());
            error = v.error;
            again = zvoEncodeRequiredAppVersion(v);
            break;
        }
        case ZVO_OBJ_OBJECT_LIST: {
            const zvoObjectList l = zvoDecodeObjectList(data);
            text = joined(l.ids, 16);
            error = l.error;
            again = zvoEncodeObjectList(l.ids);
            break;
        }
        case ZVO_OBJ_CAPABILITIES: {
            const zvoCapabilityRecord c = zvoDecodeCapabilities(data);
            // The record is shown by way of its encoder, so the text and `again` are the same
            // bytes. An error that decoder and encoder share would still show in the first row's
            // pinned text.
            const QByteArray bytes = zvoEncodeCapabilities(c.caps);
            text = QString::fromLatin1(bytes.toHex())
                   + (c.caps.valid() ? QStringLiteral(" valid") : QStringLiteral(" not valid"));
            error = c.error;
            again = bytes;
            break;
        }
        case ZVO_OBJ_ACTIVE_PROFILE: {
            const zvoActiveProfile p = zvoDecodeActiveProfile(data);
            text = QString::number(p.profile);
            error = p.error;
            again = zvoEncodeActiveProfile(p.profile);
            break;
        }
        case ZVO_OBJ_CARS: {
            const zvoSupportedCars c = zvoDecodeSupportedCars(data);
            text = joined(c.carIds, 16);
            error = c.error;
            again = zvoEncodeSupportedCars(c.carIds);
            break;
        }
        case ZVO_OBJ_SYSTEM_STATUS: {
            const zvoStatusRecord s = zvoDecodeStatus(data);
            QStringList bits;
            // Connections and signals sit in separate bytes and reuse the same bit values: 0x02 is
            // a CAN link in the one and rpm in the other. `connection` picks the accessor to ask,
            // and the table's order is the order of the words in the expected text.
            const struct {
                quint8 bit;
                bool connection;
                const char *name;
            } names[] = { { ZVO_CONN_ESM, true, "ESM" },         { ZVO_CONN_CAN1, true, "CAN1" },
                          { ZVO_CONN_CAN2, true, "CAN2" },       { ZVO_SIGNAL_THROTTLE, false, "throttle" },
                          { ZVO_SIGNAL_RPM, false, "rpm" },      { ZVO_SIGNAL_DRIVE_SELECT, false, "ds" },
                          { ZVO_SIGNAL_CC_LEVER, false, "cc" },  { ZVO_SIGNAL_SPEED, false, "speed" } };
            for (const auto &n : names)
                if (n.connection ? s.connected(n.bit) : s.detected(n.bit))
                    bits << QLatin1String(n.name);
            text = QStringLiteral("car %1 [%2]").arg(s.carId, 0, 16).arg(bits.join(QLatin1Char(' ')));
            error = s.error;
            again = zvoEncodeStatus(s);
            break;
        }
        case ZVO_OBJ_DRIVE_SELECT: {
            const zvoDriveSelectTable t = zvoDecodeDriveSelectTable(data);
            // Shows the rows that were read beside the count the data announced, so a cut table
            // stands out: "1,3 of 10".
            text = QStringLiteral("%1 of %2").arg(joined(t.rows)).arg(t.announced);
            error = t.error;
            // The decoder returns bytes while the encoder takes ints, hence the copy.
            QVector<int> rows;
            for (quint8 r : t.rows)
                rows << r;
            again = zvoEncodeDriveSelectTable(rows);
            break;
        }
        case ZVO_OBJ_CC_LEVER:
        case ZVO_OBJ_IGNORE_DS: {
            const zvoOption o = zvoDecodeOption(data);
            // Only the on/off state survives decoding, so a value of 2 reads as "on" and is
            // written back as 1.
            text = o.on ? QStringLiteral("on") : QStringLiteral("off");
            error = o.error;
            again = zvoEncodeOption(o.on);
            break;
        }
        case ZVO_OBJ_ESM: {
            const zvoEsmTypes e = zvoDecodeEsmTypes(data);
            text = QStringLiteral("%1 of %2").arg(e.current).arg(joined(e.types));
            error = e.error;
            again = zvoEncodeEsmTypes(e.current, e.types);
            break;
        }
        default:
            return QStringLiteral("no decoder");
        }
    } else {
        // What the tool writes, as the emulator reads it.
        switch (object) {
        // From here write and store are treated alike; the command only served to tell the tool's
        // direction from the module's. `again` comes from the request's data alone, and
        // encodeRequests() checks its object, command and flags.
        case ZVO_OBJ_CARS: {
            const zvoCarSelection c = zvoDecodeCarSelection(data);
            text = QStringLiteral("car %1").arg(c.carId, 0, 16);
            error = c.error;
            again = zvoEncodeCarSelectionStore(c.carId).data;
            break;
        }
        case ZVO_OBJ_ESM: {
            const zvoEsmSelection e = zvoDecodeEsmSelection(data);
            // The marker is shown but not judged. The encoder takes no marker and writes 1, so
            // data with another one does not come back the same.
            text = QStringLiteral("marker %1 esm %2").arg(e.marker, 0, 16).arg(e.esmId);
            error = e.error;
            again = zvoEncodeEsmSelectionStore(e.esmId).data;
            break;
        }
        case ZVO_OBJ_TEST_SPEED: {
            const zvoTestSpeed t = zvoDecodeTestSpeed(data);
            // The page is an index from 0: the wire value 4 is page 5.
            text = QStringLiteral("page %1 rpm %2").arg(t.profileIndex).arg(t.rpm);
            error = t.error;
            again = zvoEncodeTestSpeed(t.profileIndex, t.rpm).data;
            break;
        }
        case ZVO_OBJ_ACTIVE_PROFILE: {
            const zvoActiveProfile p = zvoDecodeActiveProfile(data);
            text = QString::number(p.profile);
            error = p.error;
            again = zvoEncodeSelectProfile(p.profile).data;
            break;
        }
        case ZVO_OBJ_DRIVE_SELECT:
        case ZVO_OBJ_CC_LEVER:
        case ZVO_OBJ_IGNORE_DS:
            // The same layout as the answer.
            return describe(object, SERIAL_CMD_RESPONSE, data, reencoded);
        default:
            return QStringLiteral("no decoder");
        }
    }
    if (reencoded)
        *reencoded = again;
    // Fields decoded before the failure stay in the text. shortDataNeverReadsBeyond() takes a
    // parenthesis as the sign of an error, so no text above may contain one of its own.
    return error == zvoDecodeError::None ? text : text + QStringLiteral(" (") + errorText(error) + QLatin1Char(')');
}

} // namespace

// Qt Test runs the private slots as test functions and calls a slot named like a test plus "_data"
// first, to fill that test's table. The names of each pair must therefore stay in step.
class TestObjectCodec : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void shortDataNeverReadsBeyond_data();
    void shortDataNeverReadsBeyond();
    void encodeRequests_data();
    void encodeRequests();
    void profileObjects();
};

// Every object: the bytes, what they decode to, and whether writing that
// back gives the same bytes (not for partial data, nor where entries that
// are no entry were left out).
void TestObjectCodec::decode_data()
{
    QTest::addColumn<int>("object");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<bool>("sameBytesBack");
    // Plain ints, because Qt Test wants the type streamed into a row to match its column exactly.
    // Object ids are written as numbers, so a changed ZVO_OBJ_ constant turns up as "no decoder"
    // or a wrong text.
    const int R = SERIAL_CMD_RESPONSE, C = SERIAL_CMD_CONFIRM, W = SERIAL_CMD_WRITE, S = SERIAL_CMD_STORE;

    QTest::newRow("article") << 0x001 << R << QByteArray("64358") << "64358" << true;
    // The length is given because QByteArray would otherwise stop at the zero itself and the
    // decoder would never see "junk".
    QTest::newRow("article stops at zero") << 0x001 << R << QByteArray("64358\0junk", 10) << "64358" << false;
    QTest::newRow("article empty") << 0x001 << R << QByteArray() << " (data too short)" << false;

    QTest::newRow("version 4.60") << 0x002 << R << hex("043c100408") << "4.60 16-4-8 compatible" << true;
    // 0x33 is 51 and 0x34 is 52: this row and the next pin the oldest accepted version from both
    // sides.
    QTest::newRow("version 4.51 refused") << 0x002 << R << hex("0433100408") << "4.51 16-4-8 too old" << true;
    QTest::newRow("version 4.52") << 0x002 << R << hex("0434100408") << "4.52 16-4-8 compatible" << true;
    QTest::newRow("version 5.0 of 2017-12-31") << 0x002 << R << hex("0500110c1f") << "5.0 17-12-31 compatible" << true;
    // Missing bytes read as 0 and 5.0 still counts as compatible, so a caller must look at the
    // error before trusting compatible().
    QTest::newRow("version short") << 0x002 << R << hex("05") << "5.0 0-0-0 compatible (data too short)" << false;

    QTest::newRow("required 1.5.0 of 2016-04-08")
        << 0x005 << R << hex("010500100408") << "1.5.0 16-4-8 key 750084" << true;
    QTest::newRow("required of 2016-04-09") << 0x005 << R << hex("010600100409") << "1.6.0 16-4-9 key 750085" << true;
    QTest::newRow("required short") << 0x005 << R << hex("0105") << "1.5.0 0-0-0 key 744000 (data too short)"
                                    << false;

    // This list has no count: the ids, two bytes each with the high byte first, simply run to the
    // end of the data. That is why empty data is a valid empty list further down, unlike for the
    // cars.
    QTest::newRow("object list") << 0x003 << R << hex("000401050201") << "4,105,201" << true;
    QTest::newRow("object list of the emulator")
        << 0x003 << R << hex("0001000200030004000500060100010101020103010401050106010701080109020102020203020402050206")
        << "1,2,3,4,5,6,100,101,102,103,104,105,106,107,108,109,201,202,203,204,205,206" << true;
    // The whole id before the stray byte is kept and the half one dropped.
    QTest::newRow("object list, odd last byte") << 0x003 << R << hex("010201") << "102 (data too short)" << false;
    QTest::newRow("object list empty") << 0x003 << R << QByteArray() << "" << true;

    QTest::newRow("capabilities") << 0x101 << R << hex("0106010101000100100f01010101")
                                  << "0106010101000100100f01010101 valid" << true;
    // Bytes after the fourteenth are ignored without an error.
    QTest::newRow("capabilities, longer") << 0x101 << R << hex("0106010101000100100f01010101ffee")
                                          << "0106010101000100100f01010101 valid" << false;
    // The eleven missing bytes become 0, and the record still calls itself valid because its first
    // byte is 1; only the error tells that it is partial.
    QTest::newRow("capabilities, short") << 0x101 << R << hex("010001")
                                         << "0100010000000000000000000000 valid (data too short)" << false;
    QTest::newRow("capabilities marked 2") << 0x101 << R << hex("0206010101000100100f01010101")
                                           << "0206010101000100100f01010101 not valid" << true;

    QTest::newRow("active profile 3") << 0x102 << R << hex("03") << "3" << true;
    QTest::newRow("module passive") << 0x102 << R << hex("00") << "0" << true;
    // Gives the same 0 as a passive module, so only the error tells the two apart.
    QTest::newRow("active profile missing") << 0x102 << R << QByteArray() << "0 (data too short)" << false;
    QTest::newRow("profile selected") << 0x102 << W << hex("04") << "4" << true;

    QTest::newRow("cars of the emulator") << 0x103 << R << hex("0000000410051006106910CD")
                                          << "1005,1006,1069,10cd" << true;
    // ffff is no car. It uses up one of the two announced places but is neither listed nor an
    // error.
    QTest::newRow("cars, no car left out") << 0x103 << R << hex("000000021005ffff") << "1005" << false;
    QTest::newRow("cars, count 5, two ids arrive")
        << 0x103 << R << hex("000000051005ffff") << "1005 (count beyond the data)" << false;
    // The count is the limit: the third id is ignored, and more data than announced is no error.
    QTest::newRow("cars, count 2, three ids arrive") << 0x103 << R << hex("00000002100510691006") << "1005,1069"
                                                     << false;
    QTest::newRow("cars, half an id") << 0x103 << R << hex("0000000310") << " (count beyond the data)" << false;
    QTest::newRow("cars, no count") << 0x103 << R << hex("0000") << " (data too short)" << false;
    QTest::newRow("car stored") << 0x103 << S << hex("000000011069") << "car 1069" << true;
    // The id is still decoded. The encoder would write count 1, so the bytes cannot match.
    QTest::newRow("car store, count 2") << 0x103 << S << hex("000000021069") << "car 1069 (count is not 1)" << false;
    // The id's missing low byte reads as 0, giving 1000 from the single byte 10.
    QTest::newRow("car store short") << 0x103 << S << hex("0000000110") << "car 1000 (data too short)" << false;

    QTest::newRow("status all fine") << 0x104 << R << hex("100507FFFF1F")
                                     << "car 1005 [ESM CAN1 CAN2 throttle rpm ds cc speed]" << true;
    // 06 leaves out the ESM bit in the connection byte, and 02 in the last byte is rpm alone.
    QTest::newRow("status no ESM") << 0x104 << R << hex("100506ffff02") << "car 1005 [CAN1 CAN2 rpm]" << true;
    QTest::newRow("status no car, nothing") << 0x104 << R << hex("000000ffff00") << "car 0 []" << true;
    // The first five of six bytes: car and connections are there, while the missing signal byte
    // reads as no signal.
    QTest::newRow("status short") << 0x104 << R << hex("7777070000")
                                  << "car 7777 [ESM CAN1 CAN2] (data too short)" << false;

    QTest::newRow("confirmation applied") << 0x103 << C << hex("030000") << "result 3 0 0" << true;
    QTest::newRow("confirmation failed") << 0x106 << C << hex("040302") << "result 4 3 2" << true;
    // Details are unsigned, so ff shows as 255 and not as -1.
    QTest::newRow("confirmation not stored") << 0x202 << C << hex("06ff02") << "result 6 255 2" << true;
    QTest::newRow("confirmation short") << 0x105 << C << hex("04") << "result 4 0 0 (data too short)" << false;

    QTest::newRow("drive select, three rows") << 0x106 << R << hex("00000003020205") << "2,2,5 of 3" << true;
    QTest::newRow("drive select of the emulator") << 0x106 << R << hex("0000000700010203040500")
                                                  << "0,1,2,3,4,5,0 of 7" << true;
    // Ten rows are announced and two arrive; those two are kept and the announced count is
    // reported unchanged.
    QTest::newRow("drive select, rows cut at data")
        << 0x106 << R << hex("0000000a0103") << "1,3 of 10 (count beyond the data)" << false;
    QTest::newRow("drive select, no count") << 0x106 << R << hex("000000") << " of 0 (data too short)" << false;
    QTest::newRow("drive select stored") << 0x106 << S << hex("00000007000504030201" "00") << "0,5,4,3,2,1,0 of 7"
                                         << true;
    QTest::newRow("drive select store, count beyond data")
        << 0x106 << S << hex("0000000700") << "0 of 7 (count beyond the data)" << false;

    QTest::newRow("cruise lever on") << 0x107 << R << hex("0000000101") << "on" << true;
    QTest::newRow("cruise lever off") << 0x107 << R << hex("0000000100") << "off" << true;
    QTest::newRow("ignore drive select 2 is on") << 0x109 << R << hex("0000000102") << "on" << false;
    QTest::newRow("ignore drive select, value missing") << 0x109 << R << hex("00000001") << "off (data too short)"
                                                        << false;
    QTest::newRow("lever written") << 0x107 << W << hex("0000000100") << "off" << true;
    QTest::newRow("option written, count 2") << 0x109 << W << hex("0000000201") << "on (count is not 1)" << false;

    QTest::newRow("esm of the emulator") << 0x108 << R << hex("0000000301010203") << "1 of 1,2,3" << true;
    // After the count comes the current type, 2, and then the types. ff is no entry and is left
    // out, so four arriving bytes give three types.
    QTest::newRow("esm, count 10, four ids arrive")
        << 0x108 << R << hex("0000000a0201ff0209") << "2 of 1,2,9 (count beyond the data)" << false;
    QTest::newRow("esm, no current") << 0x108 << R << hex("00000000") << "0 of  (data too short)" << false;
    QTest::newRow("esm stored") << 0x108 << S << hex("000000010102") << "marker 1 esm 2" << true;
    QTest::newRow("esm stored, other marker") << 0x108 << S << hex("00000001AA02") << "marker aa esm 2" << false;
    QTest::newRow("esm store short") << 0x108 << S << hex("00000001") << "marker 0 esm 0 (data too short)" << false;

    QTest::newRow("test speed 601 on page 5") << 0x100 << W << hex("040259000000") << "page 4 rpm 601" << true;
    // The three bytes after the rpm are padding the decoder can do without: 1c20 alone gives 7200.
    // The encoder adds them, so the bytes differ.
    QTest::newRow("test speed without padding") << 0x100 << W << hex("041c20") << "page 4 rpm 7200" << false;
    // Only the high byte of the rpm arrived: 0x0200 is 512.
    QTest::newRow("test speed short") << 0x100 << W << hex("0402") << "page 4 rpm 512 (data too short)" << false;
}

void TestObjectCodec::decode()
{
    QFETCH(int, object);
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(QString, decoded);
    QFETCH(bool, sameBytesBack);
    QByteArray again;
    QCOMPARE(describe(object, command, data, &again), decoded);
    // False means the bytes are not compared, not that they have to differ.
    if (sameBytesBack)
        QCOMPARE(again.toHex(), data.toHex());
}

// Every prefix of a whole message: decoded from the end of a buffer whose
// next bytes are 0xEE, it gives what it gives on its own (nothing beyond the
// data is read), and anything shorter than the layout is reported.
void TestObjectCodec::shortDataNeverReadsBeyond_data()
{
    // Only layouts whose shorter forms are errors belong here. The article and the object list are
    // missing because a shorter one can be whole in itself, for example an object list cut after
    // an even number of bytes.
    QTest::addColumn<int>("object");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("whole");
    const int R = SERIAL_CMD_RESPONSE, S = SERIAL_CMD_STORE, W = SERIAL_CMD_WRITE;
    QTest::newRow("version") << 0x002 << R << hex("043c100408");
    QTest::newRow("required") << 0x005 << R << hex("010500100408");
    QTest::newRow("capabilities") << 0x101 << R << hex("0106010101000100100f01010101");
    QTest::newRow("active profile") << 0x102 << R << hex("03");
    QTest::newRow("cars") << 0x103 << R << hex("0000000410051006106910CD");
    QTest::newRow("car store") << 0x103 << S << hex("000000011069");
    QTest::newRow("status") << 0x104 << R << hex("100507FFFF1F");
    QTest::newRow("confirmation") << 0x105 << int(SERIAL_CMD_CONFIRM) << hex("040302");
    QTest::newRow("drive select") << 0x106 << R << hex("0000000700010203040500");
    QTest::newRow("option") << 0x107 << R << hex("0000000101");
    QTest::newRow("esm") << 0x108 << R << hex("0000000301010203");
    QTest::newRow("esm store") << 0x108 << S << hex("000000010102");
    // Given without its padding, since a prefix of three bytes or more would decode without error
    // and fail the check for one.
    QTest::newRow("test speed") << 0x100 << W << hex("040259");
}

void TestObjectCodec::shortDataNeverReadsBeyond()
{
    QFETCH(int, object);
    QFETCH(int, command);
    QFETCH(QByteArray, whole);
    const QString complete = describe(object, command, whole);
    // The whole message has to decode without error, or the errors found for its prefixes would
    // prove nothing.
    QVERIFY(!complete.contains(QLatin1Char('(')));
    for (int n = 0; n < whole.size(); ++n) {
        QByteArray buffer = whole.left(n) + QByteArray(64, '\xEE');
        // fromRawData() does not copy, so the byte after the view is the 0xEE in `buffer`, which
        // must stay alive and unchanged while the view is used. `alone` is a copy, with
        // QByteArray's closing zero after its data.
        const QByteArray view = QByteArray::fromRawData(buffer.constData(), n);
        const QByteArray alone(whole.constData(), n);
        const QString decoded = describe(object, command, view);
        // Catches a stray byte that hides in a larger number: 0402 read one byte too far gives rpm
        // 0x02ee, which is 750 and not 512.
        QCOMPARE(decoded, describe(object, command, alone));
        QVERIFY2(decoded.endsWith(QLatin1Char(')')), qPrintable(QStringLiteral("%1 bytes: %2").arg(n).arg(decoded)));
        // 0xEE shows as "ee" in base 16 and 238 in base 10. The status word "speed" also contains
        // "ee", but it needs the last byte and so appears in no prefix.
        QVERIFY2(!decoded.contains(QLatin1String("ee")) && !decoded.contains(QLatin1String("238")),
                 qPrintable(decoded));
    }
}

// The tool's requests and writes, byte for byte.
void TestObjectCodec::encodeRequests_data()
{
    QTest::addColumn<zvoObjectMessage>("message");
    QTest::addColumn<int>("object");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("data");
    // Each point is an rpm in two bytes and a value in one: 0258 32 is 600 and 50, 1C20 64 is 7200
    // and 100.
    const QByteArray chain = hex("01FF0100000006025832" "1C2064");   // volume {600: 50, 7200: 100}

    // Commands are expected as numbers, which pins their values on the link: 0 read, 1 write, 2
    // store, 11 factory defaults. A request with nothing to say still carries one zero byte.
    QTest::newRow("read status") << zvoEncodeRead(ZVO_OBJ_SYSTEM_STATUS) << 0x104 << 0 << 0 << hex("00");
    QTest::newRow("read profile 6") << zvoEncodeRead(zvoProfileObject(6)) << 0x206 << 0 << 0 << hex("00");
    // Selecting counts profiles from 1, as zvoProfileObject() does. The profile write, defaults
    // and test speed encoders take an index from 0.
    QTest::newRow("select profile 3") << zvoEncodeSelectProfile(3) << 0x102 << 1 << 0 << hex("03");
    QTest::newRow("car 4201") << zvoEncodeCarSelectionStore(0x1069) << 0x103 << 2 << 0 << hex("000000011069");
    // 0x31005 does not fit in two bytes; the upper part is dropped without an error, so callers
    // must pass an id in range.
    QTest::newRow("car id: low 16 bits") << zvoEncodeCarSelectionStore(0x31005) << 0x103 << 2 << 0
                                         << hex("000000011005");
    QTest::newRow("esm 2, with its marker") << zvoEncodeEsmSelectionStore(2) << 0x108 << 2 << 0
                                            << hex("000000010102");
    QTest::newRow("esm: low byte") << zvoEncodeEsmSelectionStore(0x103) << 0x108 << 2 << 0 << hex("000000010103");
    QTest::newRow("drive select 2, 0, 5") << zvoEncodeDriveSelectStore({2, 0, 5}) << 0x106 << 2 << 0
                                          << hex("00000003020005");
    QTest::newRow("drive select: low bytes") << zvoEncodeDriveSelectStore({0x1ff}) << 0x106 << 2 << 0
                                             << hex("00000001ff");
    QTest::newRow("cruise lever on") << zvoEncodeOptionWrite(ZVO_OBJ_CC_LEVER, true) << 0x107 << 1 << 0
                                     << hex("0000000101");
    QTest::newRow("ignore drive select off") << zvoEncodeOptionWrite(ZVO_OBJ_IGNORE_DS, false) << 0x109 << 1 << 0
                                             << hex("0000000100");
    QTest::newRow("module factory defaults") << zvoEncodeModuleFactoryDefaults() << 0x105 << 1 << 0 << hex("00");
    QTest::newRow("update mode") << zvoEncodeUpdateMode() << 0x004 << 1 << 0 << hex("00");
    // 601 is 0x0259, followed by three bytes of padding. Among these requests only the test speed
    // sets the no-acknowledge flag.
    QTest::newRow("test speed 601, page 5") << zvoEncodeTestSpeed(4, 601) << 0x100 << 1 << int(SERIAL_FRAME_NOACK)
                                            << hex("040259000000");
    QTest::newRow("test speed 0") << zvoEncodeTestSpeed(0, 0) << 0x100 << 1 << int(SERIAL_FRAME_NOACK)
                                  << hex("000000000000");
    // Index 1 is profile 2, object 0x202. The chain goes out unchanged, and trying out or storing
    // differs only in the command.
    QTest::newRow("profile 2 tried out") << zvoEncodeProfileWrite(1, SERIAL_CMD_WRITE, chain) << 0x202 << 1 << 0
                                         << chain;
    QTest::newRow("profile 6 stored") << zvoEncodeProfileWrite(5, SERIAL_CMD_STORE, chain) << 0x206 << 2 << 0
                                      << chain;
    QTest::newRow("profile 1 factory defaults") << zvoEncodeProfileDefaults(0) << 0x201 << 11 << 0 << hex("00");
}

void TestObjectCodec::encodeRequests()
{
    QFETCH(zvoObjectMessage, message);
    QFETCH(int, object);
    QFETCH(int, command);
    QFETCH(int, flags);
    QFETCH(QByteArray, data);
    QCOMPARE(int(message.object), object);
    // The casts give both sides one type, which QCOMPARE requires.
    QCOMPARE(int(message.command), command);
    QCOMPARE(int(message.flags), flags);
    QCOMPARE(message.data.toHex(), data.toHex());
    QCOMPARE(int(message.length()), data.size());
}

// Profile n is object 0x200 + n; a drive-select table longer than one
// message could carry is cut, its count saying what was written.
void TestObjectCodec::profileObjects()
{
    // Goes there and back, so zvoProfileObject() and zvoProfileNumber() must stay exact inverses.
    for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n) {
        QCOMPARE(int(zvoProfileObject(n)), 0x200 + n);
        QCOMPARE(zvoProfileNumber(zvoProfileObject(n)), n);
        QVERIFY(zvoIsProfileObject(zvoProfileObject(n)));
    }
    // The neighbours on both sides of the range. With a seventh profile the loop above would want
    // 0x207 accepted, so this check would have to move along.
    QVERIFY(!zvoIsProfileObject(0x200));
    QVERIFY(!zvoIsProfileObject(0x207));

    // 1500 must stay above kMaxDriveSelectRows, or nothing is cut and the size check fails.
    const zvoObjectMessage table = zvoEncodeDriveSelectStore(QVector<int>(1500, 1));
    QCOMPARE(table.data.size(), 4 + kMaxDriveSelectRows);
    const zvoDriveSelectTable back = zvoDecodeDriveSelectTable(table.data);
    // Had the count stayed at 1500, decoding would report a count beyond the data.
    QVERIFY(back.ok());
    QCOMPARE(back.rows.size(), kMaxDriveSelectRows);
}

// The include after this line brings in the meta-object code, which a Q_OBJECT class declared in a
// .cpp needs in the same file, after the class.
ZVO_TEST_MAIN(TestObjectCodec)
#include "tst_objectcodec.moc"

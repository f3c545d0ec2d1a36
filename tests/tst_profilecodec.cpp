// The profile record chain codec alone: how chains from a module or a file
// are read (clamps, skipped entries, where a chain ends, defaults), the
// exact bytes written for a profile, the size limit, round trips, and the
// structural check the module emulator makes before it takes a chain.
#include "zvoprofilecodec.h"
#include "zvotestmain.h"

#include <QtTest>

#include <limits>
#include <utility>

// Makes zvoProfile storable in a QVariant, which addColumn<zvoProfile>() and QFETCH need. It
// stands outside the unnamed namespace because the macro specialises a Qt template at global
// scope.
Q_DECLARE_METATYPE(zvoProfile)

namespace {

using Map = QMap<double, double>;

// Builds the seven-byte record header: type, byte 1, option bits, then L as four bytes, high byte
// first. L is written as given, so rows can state a length that does not match the bytes that
// follow. header(5, 0xFF, 7, 64) gives 05 FF 07 00 00 00 40.
QByteArray header(int type, int next, int options, quint32 length)
{
    QByteArray h;
    h.append(char(type));
    h.append(char(next));
    h.append(char(options));
    h.append(char(length >> 24));
    h.append(char(length >> 16));
    h.append(char(length >> 8));
    h.append(char(length));
    return h;
}

// A record whose L is the length of its entries.
QByteArray rec(int type, int next, int options, const char *entriesHex)
{
    const QByteArray e = QByteArray::fromHex(entriesHex);
    return header(type, next, options, quint32(e.size())) + e;
}

// "opt=N" and every map that differs from what an empty chain gives, as
// " type{x:y,...}"; an emptied map that should hold its default shows as "6{}".
QString describe(const zvoProfile &p)
{
    QString s = QStringLiteral("opt=%1").arg(p.optionBits);
    for (int t = zvoMapTypeFirst; t <= zvoMapTypeLast; ++t) {
        // A map equal to its default is left out, so the text cannot tell a default the chain
        // spelled out from one the reader filled in. mapsTheChainGives() covers that difference.
        if (p.maps[t] == zvoProfileDefaultMap(t))
            continue;
        QStringList points;
        // QMap iterates in ascending x, so the text does not depend on the order of the entries in
        // the chain.
        for (auto it = p.maps[t].constBegin(); it != p.maps[t].constEnd(); ++it)
            points << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
        s += QStringLiteral(" %1{%2}").arg(t).arg(points.join(QLatin1Char(',')));
    }
    return s;
}

Map points(std::initializer_list<std::pair<double, double>> list)
{
    Map m;
    for (const auto &p : list)
        m.insert(p.first, p.second);
    return m;
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. A renamed test must keep its pair in step.
class TestProfileCodec : public QObject
{
    Q_OBJECT

private slots:
    void readingRules_data();
    void readingRules();
    void emptyChainGivesTheDefaults();
    void mapsTheChainGives_data();
    void mapsTheChainGives();
    void writtenBytes_data();
    void writtenBytes();
    void roundTrip_data();
    void roundTrip();
    void sizeLimit_data();
    void sizeLimit();
    void structuralCheck_data();
    void structuralCheck();
};

void TestProfileCodec::readingRules_data()
{
    QTest::addColumn<QByteArray>("chain");
    QTest::addColumn<QString>("expected");

    // Entry rules, one record each.
    QTest::newRow("type 1: (0,0) skipped, x over 7200 clamped, y over 100 zeroed")
        << rec(1, 0xFF, 1, "000000" "025832" "1F4078") << "opt=1 1{600:50,7200:0}";
    // Entries of type 1 are x in two bytes and y in one. The first is (0,101): y is zeroed, and
    // the resulting (0,0) is then skipped, so the limit on y has to be applied before the skip
    // test.
    QTest::newRow("type 1: y 100 kept, 101 zeroed, then (0,0) skipped")
        << rec(1, 0xFF, 1, "000065" "006464" "00C865") << "opt=1 1{100:100,200:0}";
    QTest::newRow("type 6: x = 0 with y kept, later entry of the same x replaces")
        << rec(6, 0xFF, 0, "000007" "1C2064" "1C2165") << "opt=0 6{0:7,7200:0}";
    // The skipped entry leaves the map empty and the default fills it, yet the record still counts
    // as read: its option bits show as opt=1.
    QTest::newRow("type 6: only a skipped entry: default")
        << rec(6, 0xFF, 1, "000000") << "opt=1";
    QTest::newRow("type 2: x and y clamped to 7200, (0,0) skipped, (0,5) kept")
        << rec(2, 0xFF, 0, "00000000" "00000005" "00642328" "FFFFFFFF") << "opt=0 2{0:5,100:7200,7200:7200}";
    // (0,501) becomes (0,0) and disappears, while (600,600) becomes (600,0) and stays because its
    // x is not zero.
    QTest::newRow("type 3: y over 500 zeroed, 500 kept, x clamped")
        << rec(3, 0xFF, 0, "000001F5" "02580258" "02BC01F4" "23280001") << "opt=0 3{600:0,700:500,7200:1}";
    // The position in the record decides, not the value: (0,100) and (0,90) are entries 0 and 1,
    // so 90 wins, while (0,70) is entry 3 and is dropped.
    QTest::newRow("type 4: x = 0 only in entries 0 and 1, the second replaces the first")
        << rec(4, 0xFF, 0, "000064" "00005A" "003250" "000046") << "opt=0 4{0:90,50:80}";
    QTest::newRow("type 4: x clamped to 340, y over 100 zeroed")
        << rec(4, 0xFF, 0, "000A65" "000032" "00003C" "019064") << "opt=0 4{0:50,10:0,340:100}";
    // 0834 00C8 is y = 2100 at x = 200, the reverse of the field order in the other types.
    QTest::newRow("type 5: y first, no limits, (0,0) kept")
        << rec(5, 0xFF, 0, "083400C8" "FFFF0000" "0000FFFF") << "opt=0 5{0:65535,200:2100,65535:0}";
    // 15 entries of four bytes make L = 60, which is accepted; the next row has L = 64 and loses
    // the whole record.
    QTest::newRow("type 5: 15 entries are read")
        << rec(5, 0xFF, 2, "00010001" "00020002" "00030003" "00040004" "00050005" "00060006" "00070007"
                           "00080008" "00090009" "000A000A" "000B000B" "000C000C" "000D000D" "000E000E"
                           "000F000F")
        << "opt=2 5{1:1,2:2,3:3,4:4,5:5,6:6,7:7,8:8,9:9,10:10,11:11,12:12,13:13,14:14,15:15}";
    QTest::newRow("type 5: L = 64 ignored with its option bits: default")
        << header(5, 0xFF, 7, 64) + QByteArray(64, '\x01') << "opt=0";
    QTest::newRow("type 7: x and y clamped to 100")
        << rec(7, 0xFF, 0, "9696") << "opt=0 7{100:100}";
    QTest::newRow("type 7: x = 0 only in entries 0 and 1")
        << rec(7, 0xFF, 0, "000A" "0014" "001E" "323C") << "opt=0 7{0:20,50:60}";
    // L = 5 holds one three-byte entry and two spare bytes. The reader takes the entry, whereas
    // zvoCheckProfileChain() calls a length that is not whole entries malformed.
    QTest::newRow("bytes beyond the last whole entry ignored")
        << header(1, 0xFF, 1, 5) + QByteArray::fromHex("0258320102") << "opt=1 1{600:50}";

    // Where a chain ends.
    QTest::newRow("empty chain") << QByteArray() << "opt=0";
    QTest::newRow("first record cut inside the header")
        << QByteArray::fromHex("01FF0100") << "opt=0";
    // Ten of 13 bytes remain, enough for the header and the first entry, but a record is taken
    // whole or not at all, so neither the point nor the option bits arrive.
    QTest::newRow("first record cut inside its entries")
        << rec(1, 0xFF, 1, "0258321C2064").left(10) << "opt=0";
    // The valid type 2 record at the end is not reached: reading stops at the bad type and does
    // not search for the next good record.
    QTest::newRow("byte 1 = 0x02 followed by type 0")
        << rec(1, 2, 1, "025832") + rec(0, 0xFF, 3, "") + rec(2, 0xFF, 3, "00640064") << "opt=1 1{600:50}";
    QTest::newRow("type 8 ends the chain")
        << rec(1, 8, 1, "025832") + rec(8, 0xFF, 3, "") << "opt=1 1{600:50}";
    QTest::newRow("second record reaching beyond the data")
        << rec(1, 2, 1, "025832") + header(2, 0xFF, 3, 8) + QByteArray::fromHex("00640064") << "opt=1 1{600:50}";
    QTest::newRow("second record cut inside the header")
        << rec(1, 2, 1, "025832") + QByteArray::fromHex("02FF03") << "opt=1 1{600:50}";
    // Guards the bounds test against overflow: seven plus this L wraps to 6 in 32 bits and would
    // seem to fit in the data.
    QTest::newRow("L of 0xFFFFFFFF")
        << rec(1, 2, 1, "025832") + header(2, 0xFF, 3, 0xFFFFFFFFu) + QByteArray(16, '\x01')
        << "opt=1 1{600:50}";
    QTest::newRow("nothing read after byte 1 = 0xFF")
        << rec(1, 0xFF, 1, "025832") + rec(2, 0xFF, 3, "00640064") << "opt=1 1{600:50}";
    // Byte 1 says 7 but a type 2 record follows and is read as type 2. The structural check
    // refuses such a mismatch.
    QTest::newRow("the next type comes from the record, not from byte 1")
        << rec(1, 7, 1, "025832") + rec(2, 0xFF, 1, "00640064") << "opt=1 1{600:50} 2{100:100}";
    // The reader still steps over the 7 + 64 bytes of the ignored record, and the 0xFF in it is
    // ignored along with the rest.
    QTest::newRow("ignored type 5 with 0xFF does not end the chain")
        << header(5, 0xFF, 3, 64) + QByteArray(64, '\x01') + rec(1, 0xFF, 1, "025832") << "opt=1 1{600:50}";
    QTest::newRow("option bits from the last record read")
        << rec(1, 2, 1, "025832") + rec(2, 0xFF, 0x0B, "00640064") << "opt=11 1{600:50} 2{100:100}";
    // 600 goes from 50 to 60 (0x3C), 700 is added and 7200 survives from the first record. The
    // structural check refuses a repeated type.
    QTest::newRow("a type twice: entries merged, the later x replaces")
        << rec(1, 1, 1, "025832" "1C2064") + rec(1, 0xFF, 1, "02583C" "02BC01") << "opt=1 1{600:60,700:1,7200:100}";
}

void TestProfileCodec::readingRules()
{
    QFETCH(QByteArray, chain);
    QFETCH(QString, expected);
    QCOMPARE(describe(zvoParseProfileChain(chain)), expected);
}

// Spells the defaults out as numbers. describe() hides any map equal to zvoProfileDefaultMap(), so
// a changed default could pass readingRules() unnoticed.
void TestProfileCodec::emptyChainGivesTheDefaults()
{
    const zvoProfile p = zvoParseProfileChain(QByteArray());
    QCOMPARE(p.optionBits, quint8(0));
    QVERIFY(p.maps[zvoMapVolume].isEmpty());
    QVERIFY(p.maps[zvoMapRpmTranslation].isEmpty());
    QVERIFY(p.maps[zvoMapIrregularRun].isEmpty());
    QCOMPARE(p.maps[zvoMapSpeedVolume], points({{0, 100}, {340, 100}}));
    QCOMPARE(p.maps[zvoMapEngineRoar], points({{100, 50}, {200, 2100}, {2000, 0}, {10000, 0}}));
    QCOMPARE(p.maps[zvoMapLoadFluctuation], points({{600, 0}, {7200, 0}}));
    QCOMPARE(p.maps[zvoMapThrottleVolume], points({{0, 100}, {100, 100}}));
}

// In the expected mask bit n stands for map type n, so types 1 and 7 together give 0x82.
void TestProfileCodec::mapsTheChainGives_data()
{
    QTest::addColumn<QByteArray>("chain");
    QTest::addColumn<quint32>("maps");
    QTest::newRow("empty chain") << QByteArray() << quint32(0);
    QTest::newRow("one point of the volume map") << rec(1, 0xFF, 1, "025832") << quint32(1u << 1);
    // a record whose entries are all skipped gives no point: its default is shown
    QTest::newRow("only a skipped entry") << rec(6, 0xFF, 1, "000000") << quint32(0);
    // The points are (0,100) and (340,100), the same as the default for type 4, yet bit 4 is set
    // because the chain gave them itself.
    QTest::newRow("a default given as it is") << rec(4, 0xFF, 0, "000064" "015464") << quint32(1u << 4);
    QTest::newRow("ignored engine roar record")
        << header(5, 0xFF, 3, 64) + QByteArray(64, '\x01') + rec(1, 0xFF, 1, "025832") << quint32(1u << 1);
    QTest::newRow("two records") << rec(1, 7, 1, "025832") + rec(7, 0xFF, 1, "0A0A") << quint32((1u << 1) | (1u << 7));
}

// The maps a file holds of its own, as against those a reader fills in.
void TestProfileCodec::mapsTheChainGives()
{
    QFETCH(QByteArray, chain);
    QFETCH(quint32, maps);
    QCOMPARE(zvoProfileChainMaps(chain), maps);
}

void TestProfileCodec::writtenBytes_data()
{
    QTest::addColumn<zvoProfile>("profile");
    QTest::addColumn<QByteArray>("expected");

    // Option bits travel only in record headers. With no points there is no record, so the bits
    // are not written at all, and the build still succeeds.
    zvoProfile empty;
    empty.optionBits = zvoOptionProfileActive;
    QTest::newRow("no points: no bytes") << empty << QByteArray();

    // Two entries of three bytes after the header give 7 + 6 = 13 bytes; 50.9 is written as 0x32,
    // which is 50.
    zvoProfile volume;
    volume.optionBits = zvoOptionProfileActive;
    volume.maps[zvoMapVolume] = points({{600, 50.9}, {7200, 100}});
    QTest::newRow("volume only, 13 bytes") << volume << QByteArray::fromHex("01FF01000000060258321C2064");

    // Byte 1 of the first record holds the type of the next one, and both records carry the same
    // option bits, 0x09.
    zvoProfile two = volume;
    two.optionBits = zvoOptionProfileActive | zvoOptionIrregularIdle;
    two.maps[zvoMapVolume] = points({{600, 50}});
    two.maps[zvoMapRpmTranslation] = points({{800, 800}});
    QTest::newRow("volume then rpm translation")
        << two << QByteArray::fromHex("01020900000003025832" "02FF090000000403200320");

    // Each map gets the point (t, 10 + t), so every record can be recognised. Byte 1 follows the
    // writing order, hence 4 names 6 and 7 names 5. Type 5 is written y first: 000F 0005.
    zvoProfile all;
    all.optionBits = zvoOptionPowerStart1 | zvoOptionPowerStart2;
    for (int t = zvoMapTypeFirst; t <= zvoMapTypeLast; ++t)
        all.maps[t] = points({{double(t), double(10 + t)}});
    QTest::newRow("all seven in the order 1 2 3 4 6 7 5")
        << all
        << QByteArray::fromHex("0102060000000300010B"
                               "020306000000040002000C"
                               "030406000000040003000D"
                               "040606000000030004" "0E"
                               "060706000000030006" "10"
                               "0705060000000207" "11"
                               "05FF0600000004000F0005");

    // 599.99 becomes 599 (0x0257) and 499.999 becomes 499 (0x01F3); rounding to nearest would give
    // 600 and 500.
    zvoProfile fractions;
    fractions.maps[zvoMapIrregularRun] = points({{599.99, 0.9}, {600.5, 499.999}});
    QTest::newRow("values truncated toward zero")
        << fractions << QByteArray::fromHex("03FF0000000008" "02570000" "025801F3");

    // Converting a double outside the target's range to an integer is undefined in C++, so the
    // writer has to clamp first. -5 and NaN give 0, infinity gives 0xFFFF. The clamp is to the
    // field width, not to the reader's limits: y = 300 is written as 255, which the reader would
    // zero.
    zvoProfile wild;
    wild.maps[zvoMapVolume] = points({{-5, 300}, {100, std::numeric_limits<double>::quiet_NaN()}, {70000, -0.5}});
    wild.maps[zvoMapEngineRoar] = points({{1e12, std::numeric_limits<double>::infinity()}});
    const QByteArray wildExpected = QByteArray::fromHex("01050000000009" "0000FF" "006400" "FFFF00"
                                                        "05FF0000000004" "FFFF" "FFFF");
    QTest::newRow("values outside the field clamped to it") << wild << wildExpected;
}

void TestProfileCodec::writtenBytes()
{
    QFETCH(zvoProfile, profile);
    QFETCH(QByteArray, expected);
    // Starts non-empty to prove that the builder replaces the contents of the output and does not
    // append to them.
    QByteArray out("left over");
    QString error;
    QVERIFY(zvoBuildProfileChain(profile, out, &error));
    QCOMPARE(out.toHex(), expected.toHex());
    QVERIFY(error.isEmpty());
}

// The values are whole and within the reader's limits, so nothing may change on the way. Points at
// (0,0) appear only for types 4, 5 and 7, where the reader keeps them as the first entry.
void TestProfileCodec::roundTrip_data()
{
    QTest::addColumn<zvoProfile>("profile");

    // Slot 0 is a filler so that the index equals the map type.
    const Map maps[8] = {
        {},
        points({{0, 5}, {600, 0}, {3000, 100}, {7200, 55}}),
        points({{0, 1}, {800, 7200}, {7200, 0}}),
        points({{0, 500}, {600, 0}, {7200, 499}}),
        points({{0, 0}, {1, 100}, {200, 1}, {340, 100}}),
        points({{0, 0}, {100, 65535}, {65535, 1}}),
        points({{600, 0}, {7200, 100}}),
        points({{0, 0}, {1, 100}, {100, 0}}),
    };
    for (int t = zvoMapTypeFirst; t <= zvoMapTypeLast; ++t) {
        zvoProfile p;
        p.optionBits = quint8(t & 0x0F);
        p.maps[t] = maps[t];
        QTest::addRow("type %d", t) << p;
    }
    zvoProfile all;
    all.optionBits = 0x0F;
    for (int t = zvoMapTypeFirst; t <= zvoMapTypeLast; ++t)
        all.maps[t] = maps[t];
    QTest::newRow("all seven") << all;
}

void TestProfileCodec::roundTrip()
{
    QFETCH(zvoProfile, profile);
    QByteArray chain;
    QVERIFY(zvoBuildProfileChain(profile, chain));
    QVERIFY(zvoCheckProfileChain(chain, 15).ok());

    // Empty maps produce no record and come back as defaults, so the expected profile must be
    // filled in the same way before comparing.
    zvoProfile expected = profile;
    for (int t = zvoMapTypeFirst; t <= zvoMapTypeLast; ++t)
        if (expected.maps[t].isEmpty())
            expected.maps[t] = zvoProfileDefaultMap(t);
    // The text comparison comes first because its failure message is readable; the exact one after
    // it catches anything the text leaves out or rounds.
    QCOMPARE(describe(zvoParseProfileChain(chain)), describe(expected));
    QVERIFY(zvoParseProfileChain(chain) == expected);
}

void TestProfileCodec::sizeLimit_data()
{
    QTest::addColumn<int>("throttlePoints");
    QTest::addColumn<int>("size");   // 0: refused

    // 2724 volume points (7 + 8172 bytes) and n throttle points (7 + 2n bytes).
    QTest::newRow("exactly 8192 bytes") << 3 << 8192;
    // The volume record takes 8179 bytes and four throttle points add 15, giving 8194. A throttle
    // point is two bytes, so 8193 cannot be reached here.
    QTest::newRow("8194 bytes refused") << 4 << 0;
    QTest::newRow("far too long refused") << 40000 << 0;
}

void TestProfileCodec::sizeLimit()
{
    QFETCH(int, throttlePoints);
    QFETCH(int, size);
    // Each x is a separate map key and so one entry in the chain; repeated keys would merge and
    // spoil the byte counts.
    zvoProfile p;
    for (int x = 0; x < 2724; ++x)
        p.maps[zvoMapVolume].insert(x, 50);
    for (int x = 0; x < throttlePoints; ++x)
        p.maps[zvoMapThrottleVolume].insert(x, 50);

    QByteArray out("left over");
    QString error;
    const bool built = zvoBuildProfileChain(p, out, &error);
    QCOMPARE(built, size != 0);
    // A refused build must also empty the output: the expected size is then 0, although it held
    // "left over" before the call.
    QCOMPARE(out.size(), size);
    QCOMPARE(error.isEmpty(), built);
    if (!built)
        QVERIFY2(error.contains(QLatin1String("8192")), qPrintable(error));
}

// These rows show the check to be stricter than the reader: it also refuses repeated types,
// partial entries, wrong links and more than 15 points. The record column counts from 0.
void TestProfileCodec::structuralCheck_data()
{
    QTest::addColumn<QByteArray>("chain");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("record");

    const QByteArray volume = rec(1, 0xFF, 1, "0258321C2064");
    const QByteArray fifteen = rec(7, 0xFF, 1, "010102020303040405050606070708080909"
                                               "0A0A0B0B0C0C0D0D0E0E0F0F");
    const int ok = zvoProfileChainCheck::Ok;
    const int malformed = zvoProfileChainCheck::Malformed;
    const int tooMany = zvoProfileChainCheck::TooManyPoints;
    QTest::newRow("one record") << volume << ok << 0;
    QTest::newRow("two records") << rec(1, 2, 1, "025832") + rec(2, 0xFF, 1, "03200320") << ok << 0;
    QTest::newRow("15 points") << fifteen << ok << 0;
    QTest::newRow("empty") << QByteArray() << malformed << 0;
    QTest::newRow("cut inside the header") << volume.left(6) << malformed << 0;
    QTest::newRow("cut inside the entries") << volume.left(10) << malformed << 0;
    QTest::newRow("type 0") << rec(0, 0xFF, 1, "") << malformed << 0;
    QTest::newRow("type 9") << rec(9, 0xFF, 1, "") << malformed << 0;
    QTest::newRow("a type twice") << rec(1, 1, 1, "025832") + rec(1, 0xFF, 1, "025832") << malformed << 1;
    QTest::newRow("L not whole entries") << rec(1, 0xFF, 1, "02583201") << malformed << 0;
    // All 16 entries are the same point (1,1), so the limit counts entries, not distinct x values.
    QTest::newRow("16 points") << header(7, 0xFF, 1, 32) + QByteArray(32, '\x01') << tooMany << 0;
    QTest::newRow("type 5 with 16 points in the second record")
        << rec(1, 5, 1, "025832") + header(5, 0xFF, 1, 64) + QByteArray(64, '\x01') << tooMany << 1;
    // The fault is reported at index 1, the place where the missing record should start, not at
    // the record that names it.
    QTest::newRow("named record missing") << rec(1, 2, 1, "025832") << malformed << 1;
    QTest::newRow("named record of another type")
        << rec(1, 2, 1, "025832") + rec(3, 0xFF, 1, "03200320") << malformed << 1;
    // A single extra byte is enough to refuse the chain, and the fault is put on the last record,
    // here index 0.
    QTest::newRow("bytes after the last record") << volume + '\x00' << malformed << 0;
    // This L is divisible by three, so a whole-entries test alone lets it pass. Malformed is
    // expected rather than TooManyPoints, so the length must be held against the data before the
    // points are counted.
    QTest::newRow("L of 0xFFFFFFFF") << header(1, 0xFF, 1, 0xFFFFFFFFu) + QByteArray(3, '\x01') << malformed << 0;
}

void TestProfileCodec::structuralCheck()
{
    QFETCH(QByteArray, chain);
    QFETCH(int, fault);
    QFETCH(int, record);
    // 15 is the most points allowed in one record, matching the rows with 15 and 16 points.
    const zvoProfileChainCheck check = zvoCheckProfileChain(chain, 15);
    QCOMPARE(int(check.fault), fault);
    QCOMPARE(check.record, record);
    QCOMPARE(check.ok(), fault == zvoProfileChainCheck::Ok);
}

// The .moc include below is needed because the Q_OBJECT class is defined in this source file, not
// in a header.
ZVO_TEST_MAIN(TestProfileCodec)
#include "tst_profilecodec.moc"

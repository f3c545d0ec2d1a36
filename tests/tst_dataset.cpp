/*
 * Checks the packed car list format from JSON object to container and back, and the lookups made
 * on the decoded list. Containers come from two sources: the encoder under test, and helpers that
 * build the same bytes independently, so an error shared by encoder and decoder still shows. The
 * data functions turn such containers, intact or damaged, into rows; the test functions decode
 * them with a fresh listOfCarsDataset and compare error code, dataset version, emptiness of the
 * list and logged warnings. The last test applies the same calls to the list built into the
 * program.
 */
#include "listofcarsdataset.h"
#include "zvotestmain.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace {

// A Qt resource path. The resource holds the raw container bytes, not their Base64 text, which is
// why builtinList can look at its first two bytes directly.
const char *const kBuiltinList = ":/myBin/dataset/tonwerklistofcars_174.zvo";

// Collects the warnings written while it lives.
class WarningCapture
{
public:
    // Qt's message handler is a plain function pointer without a context argument, so the messages
    // have to be static. Clearing them here keeps one test row's warnings out of the next; it also
    // means that two captures must not overlap.
    WarningCapture()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&WarningCapture::handler);
    }
    // Restoring in the destructor matters because a failed QCOMPARE or QVERIFY returns from the
    // test function at once; the previous handler comes back on that path too.
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    QStringList warnings() const { return s_messages; }

private:
    // Nothing is passed on to the previous handler, so while a capture lives its messages do not
    // reach the test log. Debug and info messages are dropped without being recorded.
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            s_messages << message;
    }
    static QStringList s_messages;
    QtMessageHandler m_previous;
};
QStringList WarningCapture::s_messages;

// The ISO 3309 variant is named explicitly because both the container checksum and the list's
// "CRC" member are compared with it.
quint16 crc16x25(const QByteArray &bytes)
{
    return qChecksum(bytes.constData(), uint(bytes.size()), Qt::ChecksumIso3309);
}

// A container built straight from the description of the format, apart from
// the code under test: version, flags, then the plain body chained with the
// key bytes (least significant first) and the previous scrambled byte.
QByteArray handContainer(quint64 key, quint8 flags, const QByteArray &plainBody, quint8 version = 3)
{
    // Version and flags stay unscrambled, so a reader can judge them without the key. The chaining
    // starts with previous = 0: body byte 0 is XORed with key byte 0 alone, body byte 1 with key
    // byte 1 and scrambled byte 0, and body byte 8 uses key byte 0 again together with scrambled
    // byte 7.
    QByteArray out;
    out.append(char(version));
    out.append(char(flags));
    quint8 previous = 0;
    for (int i = 0; i < plainBody.size(); ++i) {
        const quint8 keyByte = quint8(key >> (8 * (i % 8)));
        const quint8 c = quint8(plainBody.at(i)) ^ keyByte ^ previous;
        out.append(char(c));
        previous = c;
    }
    return out;
}

// Body layout for flag 0x02: one leading byte, the checksum with its high byte first, then the
// payload at index 3. The rows use 0x5a, 0xa5 and 0 as the leading byte and expect each to decode,
// so the reader must not depend on its value.
QByteArray checksumBody(const QByteArray &payload)
{
    const quint16 crc = crc16x25(payload);
    return QByteArray(1, '\x5a') + char(crc >> 8) + char(crc & 0xff) + payload;
}

// Body layout for flag 0x04: one leading byte, the 20 bytes of the SHA-1 hash at index 1 to 20,
// then the payload at index 21. The hash covers the payload only, not the leading byte or the
// flags.
QByteArray hashBody(const QByteArray &payload)
{
    return QByteArray(1, '\xa5') + QCryptographicHash::hash(payload, QCryptographicHash::Sha1) + payload;
}

// XOR with 0x20 inverts exactly one bit, so the byte is certain to differ from before. The array
// is taken by value and the caller's copy stays intact; the index must lie inside it.
QByteArray flipByte(QByteArray bytes, int index)
{
    bytes[index] = char(bytes.at(index) ^ 0x20);
    return bytes;
}

// qCompress form of `zeros` zero bytes, its size field set to `announced`.
// Deflated piece by piece, so making it needs no more than a few kilobytes.
QByteArray zeroBomb(qint64 zeros, quint32 announced)
{
    // Memory use counts here because compressedPayloadSize measures the growth of the process's
    // peak. Had building the data already pushed that peak to 256 MB, a decoder that inflated
    // everything would no longer raise it and would pass unnoticed.
    z_stream stream = {};
    if (deflateInit(&stream, 9) != Z_OK)
        return QByteArray();
    static const char block[65536] = {};
    char chunk[65536];
    // qCompress puts the uncompressed size in front of the zlib stream as four bytes, big-endian.
    // Reserving them first lets the deflated pieces simply be appended.
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(announced, out.data());
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        // With 100000 zeros the first round takes 65536 and leaves 34464 without flushing; the
        // second takes the rest and switches to Z_FINISH, which writes the end of the stream. With
        // 0 zeros the single round finishes at once.
        const qint64 take = qMin<qint64>(zeros, sizeof block);
        zeros -= take;
        flush = zeros == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block));
        stream.avail_in = uInt(take);
        // A completely filled chunk means deflate may hold more output, so it is called again
        // until it leaves room. Only then is the whole input block consumed and next_in free to be
        // set anew.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(chunk);
            stream.avail_out = sizeof chunk;
            deflate(&stream, flush);
            out.append(chunk, int(sizeof chunk - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// Overwrites just the four size bytes and leaves the zlib stream as it is, so announced and real
// size can disagree. The array must hold at least four bytes.
QByteArray withAnnouncedSize(QByteArray compressed, quint32 announced)
{
    qToBigEndian<quint32>(announced, compressed.data());
    return compressed;
}

// Peak resident memory of the process so far, in kilobytes (0 where unknown).
qint64 peakMemoryKb()
{
#ifdef Q_OS_LINUX
    // ru_maxrss is a high-water mark that does not fall when memory is freed. Only the difference
    // between two calls says something, and it stays 0 as long as usage remains below an earlier
    // peak.
    struct rusage usage = {};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        return usage.ru_maxrss;
#endif
    return 0;
}

// Invalid JSON gives an empty object instead of an error, which is why the tests check the result
// for emptiness before they rely on it.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Besides two cars and a selector array it has the 65534 entry and a non-empty "ESM" array, so it
// also serves as the accepted case in usableCarList.
const char *const kSmallList =
    R"({"DatasetVersion":174,"CARS":[{"ID":65534,"Label":"-- Bitte Fahrzeug wählen --","Map":""},)"
    R"({"ID":4101,"Label":"Audi A6 4G","Map":"DS_AUDI"}],"ESM":[{"ID":1,"Label":"ESM Single"}],)"
    R"("DS_AUDI":[{"ID":1,"Label":"Comfort"},{"ID":2,"Label":"Auto"}]})";

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data. The tests pass no
// dataset objects to each other, so rows can be added or run singly.
class tst_dataset : public QObject
{
    Q_OBJECT

private slots:
    void datasetVersion_data();
    void datasetVersion();
    void encodeDecodeRoundTrip();
    void encodedPayloadIsCompactSortedJson();
    void containerChecks_data();
    void containerChecks();
    void compressionOnlyWhenShorter_data();
    void compressionOnlyWhenShorter();
    void undecodableInput_data();
    void undecodableInput();
    void compressedPayloadSize_data();
    void compressedPayloadSize();
    void usableCarList_data();
    void usableCarList();
    void lookups_data();
    void lookups();
    void selectorModes_data();
    void selectorModes();
    void builtinList();
};

void tst_dataset::datasetVersion_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("version");
    QTest::newRow("174") << QByteArray(R"({"DatasetVersion":174})") << 174;
    QTest::newRow("missing") << QByteArray(R"({"CARS":[]})") << 0;
    // The version is kept in 16 bits: 70000 - 65536 = 4464. A missing member or a version given as
    // text reads as 0.
    QTest::newRow("70000 truncated") << QByteArray(R"({"DatasetVersion":70000})") << 4464;
    QTest::newRow("65535") << QByteArray(R"({"DatasetVersion":65535})") << 65535;
    QTest::newRow("text") << QByteArray(R"({"DatasetVersion":"174"})") << 0;
}

void tst_dataset::datasetVersion()
{
    QFETCH(QByteArray, json);
    QFETCH(int, version);

    listOfCarsDataset encoder;
    const QString text = encodeDatasetText(encoder, QJsonDocument::fromJson(json).object());
    listOfCarsDataset decoder;
    // 0 is the value before decoding, so the rows that expect 0 rely on the error code and the
    // non-empty list to show that decoding did take place.
    QCOMPARE(decoder.DatasetVersion, quint16(0));
    const QJsonObject list = decodeDatasetText(decoder, text);
    QCOMPARE(decoder.errorCode, 0);
    QVERIFY(!list.isEmpty());
    QCOMPARE(int(decoder.DatasetVersion), version);
}

void tst_dataset::encodeDecodeRoundTrip()
{
    const QJsonObject original = parse(kSmallList);
    QVERIFY(!original.isEmpty());

    listOfCarsDataset encoder;
    const QString text = encodeDatasetText(encoder, original);
    QVERIFY(!text.contains(QLatin1Char('\n')));

    // Containers written here carry the hash, never the checksum.
    const QByteArray container = QByteArray::fromBase64(text.toLatin1());
    QCOMPARE(quint8(container.at(0)), quint8(3));
    // The mask 0x06 picks out the two integrity flags, 0x02 for the checksum and 0x04 for the
    // hash, and ignores the compression flag 0x01, which depends on the content.
    QCOMPARE(quint8(container.at(1)) & 0x06, 0x04);

    WarningCapture capture;
    listOfCarsDataset decoder;
    const QJsonObject decoded = decodeDatasetText(decoder, text);
    QCOMPARE(decoder.errorCode, 0);
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(decoder.DatasetVersion, quint16(174));

    // The list's own "CRC" cannot cover its final value, so it is computed over the compact JSON
    // with "CRC" set to an empty string and inserted as a number afterwards.
    QJsonObject withBlankCrc = original;
    withBlankCrc.insert(QStringLiteral("CRC"), QStringLiteral(""));
    const quint16 crc = crc16x25(QJsonDocument(withBlankCrc).toJson(QJsonDocument::Compact));
    QJsonObject expected = original;
    expected.insert(QStringLiteral("CRC"), int(crc));
    QCOMPARE(decoded, expected);
    // toInt(-1) would give -1 for a text or a missing member, so this also pins down that "CRC" is
    // stored as a number.
    QCOMPARE(decoded.value(QStringLiteral("CRC")).toInt(-1), int(crc));

    // Encoding an already encoded list gives the same content again.
    listOfCarsDataset again;
    listOfCarsDataset reread;
    // The decoded list already carries a "CRC" number. The result stays equal only if the encoder
    // blanks that member before computing it again; otherwise the old number would enter the new
    // checksum.
    QCOMPARE(decodeDatasetText(reread, encodeDatasetText(again, decoded)), expected);
}

void tst_dataset::encodedPayloadIsCompactSortedJson()
{
    // Members given out of order; whole numbers, one of them above 16 bits.
    QJsonObject list;
    list.insert(QStringLiteral("ESM"), QJsonArray());
    list.insert(QStringLiteral("DatasetVersion"), 174);
    list.insert(QStringLiteral("CARS"), QJsonArray{QJsonObject{{QStringLiteral("Map"), QStringLiteral("")},
                                                               {QStringLiteral("ID"), 70000},
                                                               {QStringLiteral("Label"), QStringLiteral("A")}}});

    // QJsonObject orders its members by key, so "CRC" comes between "CARS" and "DatasetVersion"
    // whatever the order of insertion. The comparison is byte for byte because the checksum
    // depends on this exact text; 70000 must appear in full.
    const QByteArray withBlankCrc = R"({"CARS":[{"ID":70000,"Label":"A","Map":""}],"CRC":"","DatasetVersion":174,"ESM":[]})";
    const QByteArray expected = R"({"CARS":[{"ID":70000,"Label":"A","Map":""}],"CRC":)"
        + QByteArray::number(crc16x25(withBlankCrc)) + R"(,"DatasetVersion":174,"ESM":[]})";

    listOfCarsDataset dataset;
    const QByteArray container = QByteArray::fromBase64(encodeDatasetText(dataset, list).toLatin1());
    datasetScrambler scrambler(dataset.key);
    QCOMPARE(scrambler.unscramble(container), expected);
    QCOMPARE(scrambler.lastError(), 0);
}

void tst_dataset::containerChecks_data()
{
    QTest::addColumn<QByteArray>("container");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<int>("version");

    // A default-constructed dataset supplies the key, the same one that the decoder in
    // containerChecks uses.
    const quint64 key = listOfCarsDataset().key;
    const QByteArray payload = R"({"CARS":[],"DatasetVersion":175})";
    const QByteArray compressed = qCompress(payload, 9);

    // Codes expected here: 0 for success, 2 for a format version other than 3, 3 for an integrity
    // value that does not fit or is cut off.
    const QByteArray crcBody = checksumBody(payload);
    QTest::newRow("checksum matches") << handContainer(key, 0x02, crcBody) << 0 << 175;
    QTest::newRow("checksum, one payload byte changed")
        << handContainer(key, 0x02, flipByte(crcBody, crcBody.size() - 3)) << 3 << 0;
    // Index 2 is the low byte of the stored checksum; the payload stays correct.
    QTest::newRow("checksum, stored value changed")
        << handContainer(key, 0x02, flipByte(crcBody, 2)) << 3 << 0;
    QTest::newRow("checksum flag, body too short") << handContainer(key, 0x02, QByteArray("\x01\x02", 2)) << 3 << 0;

    const QByteArray shaBody = hashBody(payload);
    QTest::newRow("hash matches") << handContainer(key, 0x04, shaBody) << 0 << 175;
    QTest::newRow("hash, one payload byte changed")
        << handContainer(key, 0x04, flipByte(shaBody, shaBody.size() - 3)) << 3 << 0;
    QTest::newRow("hash changed") << handContainer(key, 0x04, flipByte(shaBody, 7)) << 3 << 0;
    // The leading byte and 19 of the 20 hash bytes: one short of a complete hash, with no payload.
    QTest::newRow("hash flag, body too short") << handContainer(key, 0x04, shaBody.left(20)) << 3 << 0;
    // Container index 30 is body index 28, hence payload index 7. As every byte is unscrambled
    // with the scrambled byte before it, one changed byte damages payload bytes 7 and 8.
    QTest::newRow("hash, scrambled byte changed")
        << flipByte(handContainer(key, 0x04, shaBody), 30) << 3 << 0;
    // The keys differ in one bit of key byte 5, so only body bytes 5, 13, 21 and so on come out
    // wrong. That reaches both the stored hash and the payload.
    QTest::newRow("hash, made with another key")
        << handContainer(key ^ 0x0000010000000000ull, 0x04, shaBody) << 3 << 0;

    // The body holds a checksum only. A reader that preferred the hash would take payload bytes
    // for hash bytes and report 3.
    QTest::newRow("both flags: the checksum counts") << handContainer(key, 0x06, crcBody) << 0 << 175;
    QTest::newRow("no integrity value") << handContainer(key, 0x00, QByteArray(1, '\0') + payload) << 0 << 175;
    // Hash and checksum are taken over the compressed bytes as stored, so a reader can check them
    // before it inflates anything.
    QTest::newRow("compressed with hash") << handContainer(key, 0x05, hashBody(compressed)) << 0 << 175;
    QTest::newRow("compressed with checksum") << handContainer(key, 0x03, checksumBody(compressed)) << 0 << 175;

    QTest::newRow("format version 2") << handContainer(key, 0x04, shaBody, 2) << 2 << 0;
    QTest::newRow("format version 4") << handContainer(key, 0x04, shaBody, 4) << 2 << 0;
}

void tst_dataset::containerChecks()
{
    QFETCH(QByteArray, container);
    QFETCH(int, errorCode);
    QFETCH(int, version);

    WarningCapture capture;
    listOfCarsDataset dataset;
    const QJsonObject list = decodeDatasetBytes(dataset, container);
    QCOMPARE(dataset.errorCode, errorCode);
    QCOMPARE(int(dataset.DatasetVersion), version);
    QCOMPARE(list.isEmpty(), errorCode != 0);
    // The whole list is compared: a failure must log exactly one warning, and a success none.
    if (errorCode == 0)
        QVERIFY(capture.warnings().isEmpty());
    else
        QCOMPARE(capture.warnings(), QStringList(QStringLiteral("decompress-error %1").arg(errorCode)));
}

void tst_dataset::compressionOnlyWhenShorter_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("compressed");

    QByteArray noise(600, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run. Random bytes do not shrink, and qCompress
    // adds its size field and the zlib framing on top, so the stored form must stay plain.
    QRandomGenerator generator(174);
    for (char &c : noise)
        c = char(generator.bounded(256));
    QTest::newRow("random bytes") << noise << false;
    QTest::newRow("short text") << QByteArray(R"({"CRC":1})") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("repetitive list") << QByteArray(R"({"CARS":[)").append(QByteArray(R"({"ID":1,"Label":"VW"},)").repeated(40)).append("{}]}")
                                     << true;
}

void tst_dataset::compressionOnlyWhenShorter()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, compressed);

    datasetScrambler scrambler(listOfCarsDataset().key);
    const QByteArray container = scrambler.scramble(payload);
    QCOMPARE(bool(quint8(container.at(1)) & 0x01), compressed);
    QCOMPARE(quint8(container.at(1)) & 0x06, 0x04);
    // The overhead is 2 bytes of version and flags, 1 leading byte and 20 hash bytes. The nine
    // bytes of the short text therefore give exactly 32; the repetitive list of 893 bytes must
    // stay below 916.
    if (compressed)
        QVERIFY(container.size() < 2 + 1 + 20 + payload.size());
    else
        QCOMPARE(container.size(), 2 + 1 + 20 + payload.size());

    datasetScrambler reader(listOfCarsDataset().key);
    QCOMPARE(reader.unscramble(container), payload);
    QCOMPARE(reader.lastError(), 0);
}

void tst_dataset::undecodableInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("container");
    QTest::addColumn<int>("errorCode");

    const quint64 key = listOfCarsDataset().key;
    // Containers too short to hold a body count as no list rather than as an error: code 0, no
    // decompress-error warning, empty result.
    QTest::newRow("empty") << QString() << QByteArray() << 0;
    QTest::newRow("two bytes") << QString() << QByteArray("\x03\x04", 2) << 0;
    // QByteArray::fromBase64 skips characters outside its alphabet, so this text still yields
    // bytes. The first is 0x9e, from "no", and not version 3, hence code 2.
    QTest::newRow("garbage Base64") << QStringLiteral("not a container!") << QByteArray() << 2;
    // The container itself is intact, so the code stays 0; only the empty list tells the caller
    // that the payload was unusable. The same goes for JSON whose top level is an array.
    QTest::newRow("payload is not JSON")
        << QString() << handContainer(key, 0x04, hashBody("DatasetVersion=174")) << 0;
    QTest::newRow("payload is a JSON array")
        << QString() << handContainer(key, 0x04, hashBody(R"([{"DatasetVersion":174}])")) << 0;
    QTest::newRow("compressed flag, stream broken")
        << QString() << handContainer(key, 0x05, hashBody(QByteArray("\x00\x00\x00\x10garbage", 11))) << 4;
    // The size field announces 0x40000000 bytes, 1 GiB, in front of a four-byte stream.
    QTest::newRow("compressed flag, absurd length")
        << QString() << handContainer(key, 0x05, hashBody(QByteArray("\x40\x00\x00\x00\x78\x9c\x03\x00", 8))) << 4;
    QTest::newRow("compressed flag, shorter than the size field")
        << QString() << handContainer(key, 0x05, hashBody(QByteArray("\x00\x00\x10", 3))) << 4;
}

void tst_dataset::undecodableInput()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, container);
    QFETCH(int, errorCode);

    WarningCapture capture;
    listOfCarsDataset dataset;
    // A row fills either text or container; an empty text selects the bytes, which is how the row
    // with both empty tests an empty container.
    const QJsonObject list = text.isEmpty() ? decodeDatasetBytes(dataset, container)
                                            : decodeDatasetText(dataset, text);
    QVERIFY(list.isEmpty());
    QCOMPARE(dataset.DatasetVersion, quint16(0));
    QCOMPARE(dataset.errorCode, errorCode);
    // Only the decompress-error message is looked for, so a row with code 0 may log something else
    // about its payload.
    const bool warned = capture.warnings().contains(QStringLiteral("decompress-error %1").arg(errorCode));
    QCOMPARE(warned, errorCode != 0);
}

void tst_dataset::compressedPayloadSize_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<int>("version");

    const QByteArray payload = R"({"CARS":[],"DatasetVersion":175,"Note":")" + QByteArray(3000, 'x') + R"("})";
    const QByteArray compressed = qCompress(payload, 9);
    // The payload is 3042 bytes long, so the next rows announce 3043 and 3041. Both must fail: the
    // announced size has to match exactly, not merely be large enough.
    const quint32 size = quint32(payload.size());

    QTest::newRow("announced size matches") << compressed << 0 << 175;
    QTest::newRow("announced one byte more") << withAnnouncedSize(compressed, size + 1) << 4 << 0;
    QTest::newRow("announced one byte less") << withAnnouncedSize(compressed, size - 1) << 4 << 0;
    const QByteArray bomb = zeroBomb(256 << 20, 256u << 20);
    QTest::newRow("announced 16, inflates to 256 MB") << withAnnouncedSize(bomb, 16) << 4 << 0;
    QTest::newRow("announced and inflates to 256 MB") << bomb << 4 << 0;
    // The limit itself is still allowed, so inflating succeeds with code 0. The zero bytes are not
    // JSON, so the list is empty and the version stays 0.
    QTest::newRow("announced and inflates to the limit")
        << zeroBomb(datasetScrambler::MaxPayloadSize, datasetScrambler::MaxPayloadSize) << 0 << 0;
    QTest::newRow("stream cut short") << compressed.left(compressed.size() - 8) << 4 << 0;
    QTest::newRow("bytes after the stream") << compressed + QByteArray("tail") << 0 << 175;
    // qCompress stores empty input as four zero bytes without a stream. That form is accepted,
    // whereas the size field 1 with nothing behind it in the next row is code 4.
    QTest::newRow("empty payload") << qCompress(QByteArray()) << 0 << 0;
    QTest::newRow("size field only, not zero") << QByteArray("\x00\x00\x00\x01", 4) << 4 << 0;
}

void tst_dataset::compressedPayloadSize()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, errorCode);
    QFETCH(int, version);

    // Through the scrambler, as the maker would have packed it.
    datasetScrambler packer(listOfCarsDataset().key);
    // Without this the packer might compress the stored bytes a second time. It hashes them as
    // they are, and setting the flag afterwards does no harm because the hash does not cover the
    // flags byte.
    packer.setCompressionMode(datasetScrambler::CompressionNever);
    QByteArray container = packer.scramble(stored);
    container[1] = char(quint8(container.at(1)) | datasetScrambler::FlagCompressed);

    WarningCapture capture;
    listOfCarsDataset dataset;
    // Taken right before decoding, so that building the container is not counted. The bound below
    // allows twice the payload limit plus 8192 kB; inflating the 256 MB rows in full is what it is
    // meant to catch. Where peakMemoryKb gives 0, the difference is 0 as well.
    const qint64 before = peakMemoryKb();
    const QJsonObject list = decodeDatasetBytes(dataset, container);
    const qint64 grown = peakMemoryKb() - before;
    QCOMPARE(dataset.errorCode, errorCode);
    QCOMPARE(int(dataset.DatasetVersion), version);
    QCOMPARE(list.isEmpty(), version == 0);
    QCOMPARE(capture.warnings().contains(QStringLiteral("decompress-error 4")), errorCode == 4);
    // No more than the limit of a payload, whatever the stream holds.
    QVERIFY2(grown < 2 * qint64(datasetScrambler::MaxPayloadSize) / 1024 + 8192,
             qPrintable(QStringLiteral("peak memory grew by %1 kB").arg(grown)));
}

void tst_dataset::usableCarList_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");

    QTest::newRow("small list") << QByteArray(kSmallList) << QString();
    QTest::newRow("version only") << QByteArray(R"({"DatasetVersion":9999})") << "\"CARS\" is not an array";
    // The version is checked first: this object lacks all three members and the reason names the
    // version. In the row above "ESM" is missing too, but "CARS" is reported.
    QTest::newRow("empty object") << QByteArray("{}") << "\"DatasetVersion\" is not a whole number 1..65535";
    const QByteArray rest = R"("CARS":[{"ID":65534,"Label":"-"}],"ESM":[{"ID":1,"Label":"E"}])";
    QTest::newRow("version as text") << R"({"DatasetVersion":"175",)" + rest + "}"
                                     << "\"DatasetVersion\" is not a whole number 1..65535";
    QTest::newRow("version 0") << R"({"DatasetVersion":0,)" + rest + "}"
                               << "\"DatasetVersion\" is not a whole number 1..65535";
    QTest::newRow("version 65536") << R"({"DatasetVersion":65536,)" + rest + "}"
                                   << "\"DatasetVersion\" is not a whole number 1..65535";
    QTest::newRow("version 1.5") << R"({"DatasetVersion":1.5,)" + rest + "}"
                                 << "\"DatasetVersion\" is not a whole number 1..65535";
    QTest::newRow("version 65535") << R"({"DatasetVersion":65535,)" + rest + "}" << QString();
    QTest::newRow("CARS an object")
        << QByteArray(R"({"DatasetVersion":175,"CARS":{"ID":65534},"ESM":[{"ID":1}]})") << "\"CARS\" is not an array";
    QTest::newRow("no 65534 entry")
        << QByteArray(R"({"DatasetVersion":175,"CARS":[{"ID":4101}],"ESM":[{"ID":1}]})")
        << "\"CARS\" has no entry with \"ID\" 65534";
    QTest::newRow("65534 as text")
        << QByteArray(R"({"DatasetVersion":175,"CARS":[{"ID":"65534"}],"ESM":[{"ID":1}]})")
        << "\"CARS\" has no entry with \"ID\" 65534";
    // The 65534 entry may stand anywhere in "CARS"; it only has to be there as a number.
    QTest::newRow("65534 not first")
        << QByteArray(R"({"DatasetVersion":175,"CARS":[{"ID":4101},{"ID":65534}],"ESM":[{"ID":1}]})") << QString();
    QTest::newRow("ESM empty")
        << QByteArray(R"({"DatasetVersion":175,"CARS":[{"ID":65534}],"ESM":[]})")
        << "\"ESM\" is not an array with at least one entry";
    QTest::newRow("ESM missing")
        << QByteArray(R"({"DatasetVersion":175,"CARS":[{"ID":65534}]})")
        << "\"ESM\" is not an array with at least one entry";
}

void tst_dataset::usableCarList()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);

    QJsonParseError error;
    const QJsonObject list = QJsonDocument::fromJson(json, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The preset text shows that the function writes the reason in both cases: for a usable list
    // it must be emptied, not left alone. The second call covers leaving the argument out.
    QString found = QStringLiteral("not set");
    QCOMPARE(isUsableCarList(list, &found), reason.isEmpty());
    QCOMPARE(found, reason);
    QCOMPARE(isUsableCarList(list), reason.isEmpty());
}

void tst_dataset::lookups_data()
{
    QTest::addColumn<QString>("array");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("label");

    QTest::newRow("car") << "CARS" << 4102 << "Audi A7 4G";
    QTest::newRow("car, duplicate id: first wins") << "CARS" << 4101 << "Audi A6 4G";
    QTest::newRow("car 0xFFFE") << "CARS" << 0xFFFE << "-- Bitte Fahrzeug wählen --";
    QTest::newRow("car missing") << "CARS" << 4999 << "?";
    // The entry's "ID" is the text "4103". Read as an integer it gives 0, so the entry is found
    // under 0 and not under 4103.
    QTest::newRow("car with text id counts as 0") << "CARS" << 0 << "Text ID";
    QTest::newRow("esm") << "ESM" << 2 << "ESM Dual";
    QTest::newRow("esm missing") << "ESM" << 9 << "?";
    QTest::newRow("esm id is a car id") << "ESM" << 4101 << "?";
}

void tst_dataset::lookups()
{
    QFETCH(QString, array);
    QFETCH(int, id);
    QFETCH(QString, label);

    const QJsonObject list = parse(
        R"({"CARS":[{"ID":65534,"Label":"-- Bitte Fahrzeug wählen --","Map":""},)"
        R"({"ID":4101,"Label":"Audi A6 4G","Map":"DS_AUDI"},{"ID":4102,"Label":"Audi A7 4G","Map":"DS_AUDI"},)"
        R"({"ID":4101,"Label":"Audi A6 duplicate","Map":""},{"ID":"4103","Label":"Text ID","Map":""}],)"
        R"("ESM":[{"ID":1,"Label":"ESM Single"},{"ID":2,"Label":"ESM Dual"}]})");
    QVERIFY(!list.isEmpty());
    QCOMPARE(array == QLatin1String("CARS") ? carLabel(list, id) : esmLabel(list, id), label);
    // An empty list must give the "?" fallback for any id, also for those found above.
    QCOMPARE(carLabel(QJsonObject(), id), QStringLiteral("?"));
}

void tst_dataset::selectorModes_data()
{
    QTest::addColumn<int>("carId");
    QTest::addColumn<QString>("labels");

    QTest::newRow("named array") << 4101 << "Comfort,Auto";
    // The first entry for 4201 names DS_VW, which gives Comfort and Normal. Taking the second
    // entry would lead to DS_AUDI and Comfort,Auto.
    QTest::newRow("duplicate id: first entry's map") << 4201 << "Comfort,Normal";
    QTest::newRow("empty map") << 4301 << "";
    QTest::newRow("map names a text") << 4302 << "";
    QTest::newRow("map names nothing") << 4303 << "";
    QTest::newRow("unknown car") << 4999 << "";
}

void tst_dataset::selectorModes()
{
    QFETCH(int, carId);
    QFETCH(QString, labels);

    const QJsonObject list = parse(
        R"({"CARS":[{"ID":4101,"Label":"Audi A6 4G","Map":"DS_AUDI"},{"ID":4201,"Label":"VW","Map":"DS_VW"},)"
        R"({"ID":4201,"Label":"VW again","Map":"DS_AUDI"},{"ID":4301,"Label":"Porsche","Map":""},)"
        R"({"ID":4302,"Label":"X","Map":"NOTE"},{"ID":4303,"Label":"Y","Map":"DS_NONE"}],)"
        R"("NOTE":"text","DS_AUDI":[{"ID":1,"Label":"Comfort"},{"ID":2,"Label":"Auto"}],)"
        R"("DS_VW":[{"ID":1,"Label":"Comfort"},{"ID":2,"Label":"Normal"}]})");
    QVERIFY(!list.isEmpty());

    QStringList found;
    // The :: is needed: inside the class the plain name means the test slot, which hides the free
    // function under test.
    for (const QJsonValue &mode : ::selectorModes(list, carId))
        found << mode.toObject().value(QStringLiteral("Label")).toString();
    QCOMPARE(found.join(QLatin1Char(',')), labels);
}

void tst_dataset::builtinList()
{
    QFile resource(QString::fromLatin1(kBuiltinList));
    QVERIFY2(resource.open(QIODevice::ReadOnly), "built-in car list resource missing");
    const QByteArray container = resource.readAll();
    QCOMPARE(quint8(container.at(0)), quint8(3));
    QCOMPARE(quint8(container.at(1)) & 0x06, 0x04);

    WarningCapture capture;
    listOfCarsDataset dataset;
    const QJsonObject list = decodeDatasetFile(dataset, QString::fromLatin1(kBuiltinList));
    QCOMPARE(dataset.errorCode, 0);
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(dataset.DatasetVersion, quint16(174));
    // Qt holds JSON numbers as doubles, so isDouble is the test for a number of any kind.
    QVERIFY(list.value(QStringLiteral("CRC")).isDouble());

    QVERIFY(carLabel(list, 65534) != QLatin1String("?"));
    QCOMPARE(carLabel(list, 4101), QStringLiteral("Audi A6 4G"));
    QCOMPARE(carLabel(list, 4102), QStringLiteral("Audi A7 4G"));
    QCOMPARE(carLabel(list, 4201), QStringLiteral("VW Touareg 7P"));
    QCOMPARE(carLabel(list, 4301), QStringLiteral("Porsche Macan 95B"));
    QVERIFY(isUsableCarList(list));
    for (int id = 1; id <= 3; ++id)
        QVERIFY(esmLabel(list, id) != QLatin1String("?"));

    struct Selector { int car; QList<int> ids; QString first; };
    const Selector selectors[] = {
        // each selector list starts with the unassigned entry 0
        {4101, {0, 1, 2, 3, 4, 5}, QStringLiteral("---")},
        {4102, {0, 1, 2, 3, 4, 5}, QStringLiteral("---")},
        {4201, {0, 1, 2, 3, 4}, QStringLiteral("---")},
        {4301, {}, QString()},
    };
    // The ids are compared in order, not just as a set. Car 4301 has no selector list; its empty
    // array must not reach first(), which requires at least one element.
    for (const Selector &s : selectors) {
        const QJsonArray modes = ::selectorModes(list, s.car);
        QList<int> ids;
        for (const QJsonValue &mode : modes)
            ids << mode.toObject().value(QStringLiteral("ID")).toInt();
        QCOMPARE(ids, s.ids);
        if (!modes.isEmpty())
            QCOMPARE(modes.first().toObject().value(QStringLiteral("Label")).toString(), s.first);
    }
}

ZVO_TEST_MAIN(tst_dataset)
#include "tst_dataset.moc"

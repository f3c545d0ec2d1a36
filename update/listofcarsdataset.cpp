/*
 * Turns a car list between its JSON form and a scrambled binary container, or that container as
 * Base64 text, and answers lookups in the decoded list. Encoding stamps a CRC into the JSON, then
 * compresses, adds an integrity field and scrambles; decoding undoes the container steps in
 * reverse. The dataset object supplies the key and receives the error code and the version found,
 * while the list itself is returned to the caller. Lookups work on that returned object alone, so
 * isUsableCarList can vet a list before its entries are relied on.
 */
#include "listofcarsdataset.h"

#include "zvoregularfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QtDebug>
#include <QtEndian>

#include <zlib.h>

// The key is set by the build (ZVO_DATASET_KEY) as two 32-bit halves.
#if !defined(ZVO_DATASET_KEY_HI) || !defined(ZVO_DATASET_KEY_LO)
#error "The dataset key halves ZVO_DATASET_KEY_HI and ZVO_DATASET_KEY_LO must be defined by the build."
#endif

namespace {

// Length of the random lead byte of the body. Scrambling chains each byte to the one before, so
// this byte alters all that follow and equal payloads can give different containers.
const int kRandomBytes = 1;
const int kChecksumBytes = 2;
const int kHashBytes = 20;
// A car list file is read up to this size: far more than any list holds
// (the payload is at most datasetScrambler::MaxPayloadSize).
const qint64 kMaxDatasetFileBytes = 64 * 1024 * 1024;

quint16 crc16x25(const QByteArray &bytes)
{
    return qChecksum(bytes.constData(), uint(bytes.size()), Qt::ChecksumIso3309);
}

// The text must come out the same for equal objects, because encodeDatasetText computes a CRC over
// it.
QByteArray compactJson(const QJsonObject &object)
{
    // QJsonObject keeps its members ordered by name, and compact output
    // writes whole numbers without a fraction.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Inflates the qCompress form (announced size, most significant byte first,
// then a zlib stream). The output buffer holds the announced size plus one
// byte, so a stream that would produce more stops as soon as it has
// overrun by that byte: a small container cannot make us allocate more
// than it announces, and nothing above MaxPayloadSize is announced.
bool inflatePayload(const QByteArray &stored, QByteArray *payload)
{
    if (stored.size() < 4)
        return false;
    // For example, the bytes 00 00 01 00 announce 256 bytes of payload.
    const quint32 announced = qFromBigEndian<quint32>(stored.constData());
    // Must come before the allocation below, which trusts the announced size.
    if (announced > datasetScrambler::MaxPayloadSize)
        return false;
    if (announced == 0 && stored.size() == 4) {
        // qCompress writes only the four zero bytes for an empty payload.
        payload->clear();
        return true;
    }

    QByteArray out(int(announced) + 1, Qt::Uninitialized);
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    // The stream starts after the four size bytes. The const_cast is there for zlib's non-const
    // pointer; inflate only reads its input.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stored.constData()) + 4);
    stream.avail_in = uInt(stored.size() - 4);
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    // Input and output are both complete, so one call has to finish the stream. With 10 bytes
    // announced the buffer holds 11: a longer stream either fills it without reaching Z_STREAM_END
    // or ends with 11 produced, and both are refused below.
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);

    // Bytes after the end of the stream are ignored, as qUncompress does.
    if (result != Z_STREAM_END || produced != announced)
        return false;
    out.truncate(int(announced));
    *payload = out;
    return true;
}

// First entry of the named array whose "ID" equals id; an empty object
// when there is none.
QJsonObject findEntry(const QJsonObject &list, const QString &arrayName, int id)
{
    // A missing or non-array member converts to an empty array, so the loop is skipped and the
    // empty object is returned.
    const QJsonArray entries = list.value(arrayName).toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        if (object.value(QLatin1String("ID")).toInt(0) == id)
            return object;
    }
    return QJsonObject();
}

// Label of the first entry with this ID, or "?" when no entry matches; a matching entry without a
// text label gives an empty string instead.
QString labelOf(const QJsonObject &list, const QString &arrayName, int id)
{
    const QJsonArray entries = list.value(arrayName).toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        if (object.value(QLatin1String("ID")).toInt(0) == id)
            return object.value(QLatin1String("Label")).toString();
    }
    return QStringLiteral("?");
}

} // namespace

// Each half is narrowed to 32 unsigned bits before widening, so a low half with its top bit set
// cannot sign-extend over the high half.
listOfCarsDataset::listOfCarsDataset()
    : key((quint64(quint32(ZVO_DATASET_KEY_HI)) << 32) | quint64(quint32(ZVO_DATASET_KEY_LO)))
{
}

datasetScrambler::datasetScrambler(quint64 key)
{
    // Least significant byte first, whatever the host's byte order: key 0x0102030405060708 gives
    // 0x08 at index 0 and 0x01 at index 7.
    for (int i = 0; i < 8; ++i)
        m_keyBytes[i] = quint8(key >> (8 * i));
}

QByteArray datasetScrambler::scramble(const QByteArray &payload)
{
    QByteArray stored = payload;
    quint8 flags = 0;

    if (m_compressionMode != CompressionNever) {
        const QByteArray compressed = qCompress(payload, 9);
        // The compressed size includes qCompress's four size bytes, so in automatic mode a short
        // payload that would grow is stored as it is.
        if (m_compressionMode == CompressionAlways || compressed.size() < payload.size()) {
            stored = compressed;
            flags |= FlagCompressed;
        }
    }

    QByteArray integrity;
    if (m_integrityMode == IntegrityChecksum) {
        // Taken over the stored, possibly compressed bytes, so that unscramble can check them
        // before inflating.
        const quint16 crc = crc16x25(stored);
        integrity.append(char(crc >> 8));
        integrity.append(char(crc & 0xff));
        flags |= FlagChecksum;
    } else if (m_integrityMode == IntegrityHash) {
        integrity = QCryptographicHash::hash(stored, QCryptographicHash::Sha1);
        flags |= FlagHash;
    }

    QByteArray body;
    body.reserve(kRandomBytes + integrity.size() + stored.size());
    body.append(char(QRandomGenerator::global()->bounded(256)));
    body.append(integrity);
    body.append(stored);

    QByteArray container;
    container.reserve(2 + body.size());
    // Version and flags stay unscrambled, since unscramble needs them before it can interpret the
    // body.
    container.append(char(FormatVersion));
    container.append(char(flags));
    quint8 previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        // With key bytes 0x10 and 0x20, the body 0x41 0x42 becomes 0x51, then 0x42 ^ 0x20 ^ 0x51 =
        // 0x33.
        const quint8 out = quint8(body.at(i)) ^ m_keyBytes[i % 8] ^ previous;
        container.append(char(out));
        previous = out;
    }

    m_lastError = ErrorNone;
    return container;
}

QByteArray datasetScrambler::unscramble(const QByteArray &container)
{
    if (container.size() < 3)
        return QByteArray();

    if (quint8(container.at(0)) != FormatVersion) {
        m_lastError = ErrorUnknownVersion;
        return QByteArray();
    }
    const quint8 flags = quint8(container.at(1));

    const int bodySize = container.size() - 2;
    QByteArray body(bodySize, Qt::Uninitialized);
    quint8 previous = 0;
    for (int i = 0; i < bodySize; ++i) {
        const quint8 in = quint8(container.at(2 + i));
        body[i] = char(in ^ m_keyBytes[i % 8] ^ previous);
        // The chain runs on the scrambled byte, as in scramble; carrying the decoded byte instead
        // would garble what follows.
        previous = in;
    }
    // Dropped only after the loop, because the random byte takes part in the chain and occupies
    // key index 0.
    body.remove(0, kRandomBytes);

    QByteArray stored;
    // scramble sets at most one integrity flag; if both are present, the checksum decides and the
    // hash flag is ignored.
    if (flags & FlagChecksum) {
        if (body.size() < kChecksumBytes) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        // High byte first, as scramble wrote it: 0x12 0x34 reads as 0x1234.
        const quint16 expected = quint16((quint8(body.at(0)) << 8) | quint8(body.at(1)));
        stored = body.mid(kChecksumBytes);
        if (crc16x25(stored) != expected) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    } else if (flags & FlagHash) {
        if (body.size() < kHashBytes) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const QByteArray expected = body.left(kHashBytes);
        stored = body.mid(kHashBytes);
        if (QCryptographicHash::hash(stored, QCryptographicHash::Sha1) != expected) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    } else {
        stored = body;
    }

    if (flags & FlagCompressed) {
        QByteArray inflated;
        if (!inflatePayload(stored, &inflated)) {
            m_lastError = ErrorBadPayload;
            return QByteArray();
        }
        stored = inflated;
    }

    m_lastError = ErrorNone;
    return stored;
}

QJsonObject decodeDatasetBytes(listOfCarsDataset &dataset, const QByteArray &container)
{
    datasetScrambler scrambler(dataset.key);
    const QByteArray payload = scrambler.unscramble(container);
    dataset.errorCode = scrambler.lastError();
    if (dataset.errorCode != datasetScrambler::ErrorNone)
        qWarning() << "decompress-error" << dataset.errorCode;

    // A failed decode leaves an empty payload, which parses to no object; the caller then gets an
    // empty list and DatasetVersion becomes 0.
    const QJsonDocument document = QJsonDocument::fromJson(payload);
    const QJsonObject list = document.isObject() ? document.object() : QJsonObject();
    dataset.DatasetVersion = quint16(list.value(QLatin1String("DatasetVersion")).toInt(0));
    return list;
}

QJsonObject decodeDatasetText(listOfCarsDataset &dataset, const QString &text)
{
    return decodeDatasetBytes(dataset, QByteArray::fromBase64(text.toLatin1()));
}

QJsonObject decodeDatasetFile(listOfCarsDataset &dataset, const QString &path)
{
    // Only a regular file (a FIFO would never end the read); a file that
    // cannot be read decodes as nothing, as a damaged one does.
    QByteArray bytes;
    QFile file;
    if (zvoFiles::openRegularFile(file, path, nullptr) == zvoFiles::OpenResult::Opened)
        bytes = file.read(kMaxDatasetFileBytes);
    return decodeDatasetBytes(dataset, bytes);
}

QString encodeDatasetText(listOfCarsDataset &dataset, const QJsonObject &list)
{
    QJsonObject copy = list;
    copy.insert(QLatin1String("CRC"), QString(QLatin1String("")));
    // The CRC covers the JSON with the placeholder text under "CRC", so recomputing it requires
    // putting that same text back first.
    const quint16 crc = crc16x25(compactJson(copy));
    copy.insert(QLatin1String("CRC"), int(crc));
    const QByteArray payload = compactJson(copy);

    datasetScrambler scrambler(dataset.key);
    scrambler.setCompressionMode(datasetScrambler::CompressionAuto);
    scrambler.setIntegrityMode(datasetScrambler::IntegrityHash);
    const QByteArray container = scrambler.scramble(payload);
    return QString::fromLatin1(container.toBase64());
}

bool isUsableCarList(const QJsonObject &list, QString *reason)
{
    QString fault;
    const QJsonValue version = list.value(QLatin1String("DatasetVersion"));
    const double number = version.toDouble(-1);
    const QJsonValue cars = list.value(QLatin1String("CARS"));
    const QJsonValue esm = list.value(QLatin1String("ESM"));
    // The range is tested before the conversion to int, which keeps that conversion defined; 3.5
    // then fails because int gives 3. The upper bound is what the quint16 DatasetVersion can hold.
    if (!version.isDouble() || number < 1 || number > 65535 || number != double(int(number)))
        fault = QStringLiteral("\"DatasetVersion\" is not a whole number 1..65535");
    else if (!cars.isArray())
        fault = QStringLiteral("\"CARS\" is not an array");
    else if (!findEntry(list, QStringLiteral("CARS"), 0xFFFE).value(QLatin1String("ID")).isDouble())
        fault = QStringLiteral("\"CARS\" has no entry with \"ID\" 65534");
    else if (!esm.isArray() || esm.toArray().isEmpty())
        fault = QStringLiteral("\"ESM\" is not an array with at least one entry");
    // Written on success too, so an earlier text in the caller's string is cleared.
    if (reason)
        *reason = fault;
    return fault.isEmpty();
}

QString carLabel(const QJsonObject &list, int id)
{
    return labelOf(list, QStringLiteral("CARS"), id);
}

QString esmLabel(const QJsonObject &list, int id)
{
    return labelOf(list, QStringLiteral("ESM"), id);
}

// Resolved in two steps: the car's "Map" text names a top-level member of the list, and that
// member holds the modes. A car with "Map" set to "M1" yields the array under "M1". An unknown
// car, an empty "Map" or a non-array member yields an empty array.
QJsonArray selectorModes(const QJsonObject &list, int carId)
{
    const QJsonObject car = findEntry(list, QStringLiteral("CARS"), carId);
    if (car.isEmpty())
        return QJsonArray();
    const QString map = car.value(QLatin1String("Map")).toString();
    if (map.isEmpty())
        return QJsonArray();
    const QJsonValue selector = list.value(map);
    return selector.isArray() ? selector.toArray() : QJsonArray();
}

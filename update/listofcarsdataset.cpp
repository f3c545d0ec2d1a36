#include "listofcarsdataset.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QtDebug>
#include <QtEndian>

// The key is set by the build (ZVO_DATASET_KEY) as two 32-bit halves.
#if !defined(ZVO_DATASET_KEY_HI) || !defined(ZVO_DATASET_KEY_LO)
#error "The dataset key halves ZVO_DATASET_KEY_HI and ZVO_DATASET_KEY_LO must be defined by the build."
#endif

namespace {

const int kRandomBytes = 1;
const int kChecksumBytes = 2;
const int kHashBytes = 20;
// A car list is a few kilobytes. A compressed payload announcing more than
// this is treated as undecodable rather than allocated.
const quint32 kMaxUncompressedSize = 16u * 1024u * 1024u;

quint16 crc16x25(const QByteArray &bytes)
{
    return qChecksum(bytes.constData(), uint(bytes.size()), Qt::ChecksumIso3309);
}

QByteArray compactJson(const QJsonObject &object)
{
    // QJsonObject keeps its members ordered by name, and compact output
    // writes whole numbers without a fraction.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray uncompressPayload(const QByteArray &stored)
{
    if (stored.size() < 4)
        return QByteArray();
    const quint32 announced = qFromBigEndian<quint32>(stored.constData());
    if (announced > kMaxUncompressedSize)
        return QByteArray();
    return qUncompress(stored);
}

// First entry of the named array whose "ID" equals id; an empty object
// when there is none.
QJsonObject findEntry(const QJsonObject &list, const QString &arrayName, int id)
{
    const QJsonArray entries = list.value(arrayName).toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        if (object.value(QLatin1String("ID")).toInt(0) == id)
            return object;
    }
    return QJsonObject();
}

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

listOfCarsDataset::listOfCarsDataset()
    : key((quint64(quint32(ZVO_DATASET_KEY_HI)) << 32) | quint64(quint32(ZVO_DATASET_KEY_LO)))
{
}

datasetScrambler::datasetScrambler(quint64 key)
{
    for (int i = 0; i < 8; ++i)
        m_keyBytes[i] = quint8(key >> (8 * i));
}

QByteArray datasetScrambler::scramble(const QByteArray &payload)
{
    QByteArray stored = payload;
    quint8 flags = 0;

    if (m_compressionMode != CompressionNever) {
        const QByteArray compressed = qCompress(payload, 9);
        if (m_compressionMode == CompressionAlways || compressed.size() < payload.size()) {
            stored = compressed;
            flags |= FlagCompressed;
        }
    }

    QByteArray integrity;
    if (m_integrityMode == IntegrityChecksum) {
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
    container.append(char(FormatVersion));
    container.append(char(flags));
    quint8 previous = 0;
    for (int i = 0; i < body.size(); ++i) {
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
        previous = in;
    }
    body.remove(0, kRandomBytes);

    QByteArray stored;
    if (flags & FlagChecksum) {
        if (body.size() < kChecksumBytes) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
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

    if (flags & FlagCompressed)
        stored = uncompressPayload(stored);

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
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    return decodeDatasetBytes(dataset, bytes);
}

QString encodeDatasetText(listOfCarsDataset &dataset, const QJsonObject &list)
{
    QJsonObject copy = list;
    copy.insert(QLatin1String("CRC"), QString(QLatin1String("")));
    const quint16 crc = crc16x25(compactJson(copy));
    copy.insert(QLatin1String("CRC"), int(crc));
    const QByteArray payload = compactJson(copy);

    datasetScrambler scrambler(dataset.key);
    scrambler.setCompressionMode(datasetScrambler::CompressionAuto);
    scrambler.setIntegrityMode(datasetScrambler::IntegrityHash);
    const QByteArray container = scrambler.scramble(payload);
    return QString::fromLatin1(container.toBase64());
}

QString carLabel(const QJsonObject &list, int id)
{
    return labelOf(list, QStringLiteral("CARS"), id);
}

QString esmLabel(const QJsonObject &list, int id)
{
    return labelOf(list, QStringLiteral("ESM"), id);
}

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

bool isUsableCarList(const QJsonObject &list, QString *reason)
{
    auto refuse = [reason](const char *why) {
        if (reason)
            *reason = QString::fromLatin1(why);
        return false;
    };
    if (!list.value(QStringLiteral("DatasetVersion")).isDouble())
        return refuse("no DatasetVersion");
    const QJsonValue cars = list.value(QStringLiteral("CARS"));
    if (!cars.isArray())
        return refuse("no CARS list");
    bool hasFirst = false;
    for (const QJsonValue &car : cars.toArray())
        hasFirst = hasFirst || car.toObject().value(QStringLiteral("ID")).toDouble() == 65534.0;
    if (!hasFirst)
        return refuse("no CARS entry 65534");
    const QJsonValue esm = list.value(QStringLiteral("ESM"));
    if (!esm.isArray() || esm.toArray().isEmpty())
        return refuse("no ESM list");
    return true;
}

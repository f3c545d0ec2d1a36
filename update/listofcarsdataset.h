#ifndef LISTOFCARSDATASET_H
#define LISTOFCARSDATASET_H

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The car list: one JSON object ("DatasetVersion", "CRC", "CARS", "ESM" and
// the selector arrays) carried in a scrambled container.
//
// Container bytes: format version (3), flags, scrambled body. The body, once
// unscrambled, is one random byte, the integrity value (CRC-16/X-25 with flag
// 0x02, SHA-1 with flag 0x04, most significant byte first) and the payload,
// which is the UTF-8 JSON text or, with flag 0x01, its qCompress form.

// The object a decode or an encode works through; use a fresh one for each.
class listOfCarsDataset
{
public:
    listOfCarsDataset();

    // "DatasetVersion" of the last decoded list, truncated to 16 bits.
    quint16 DatasetVersion = 0;
    // The dataset key, the same in every instance. Never log or show it.
    quint64 key = 0;
    // datasetScrambler error code of the last decode (0 none, 2 unknown
    // format version, 3 integrity check failed, 4 compressed payload does
    // not inflate to its announced size).
    int errorCode = 0;
};

class datasetScrambler
{
public:
    enum Error {
        ErrorNone = 0,
        ErrorUnknownVersion = 2,
        ErrorIntegrityFailed = 3,
        // The compressed payload is broken, announces more than
        // MaxPayloadSize, or inflates to more or fewer bytes than it announces.
        ErrorBadPayload = 4
    };
    enum CompressionMode {
        CompressionAuto,   // compress when that makes the payload shorter
        CompressionAlways,
        CompressionNever
    };
    enum IntegrityMode {
        IntegrityNone,
        IntegrityChecksum, // CRC-16/X-25, flag 0x02
        IntegrityHash      // SHA-1, flag 0x04
    };
    enum Flag : quint8 {
        FlagCompressed = 0x01,
        FlagChecksum = 0x02,
        FlagHash = 0x04
    };
    static constexpr quint8 FormatVersion = 3;
    // Largest payload a compressed container may inflate to. A real list is
    // a few kilobytes.
    static constexpr quint32 MaxPayloadSize = 4u * 1024u * 1024u;

    explicit datasetScrambler(quint64 key);

    void setCompressionMode(CompressionMode mode) { m_compressionMode = mode; }
    CompressionMode compressionMode() const { return m_compressionMode; }
    void setIntegrityMode(IntegrityMode mode) { m_integrityMode = mode; }
    IntegrityMode integrityMode() const { return m_integrityMode; }

    // Payload bytes to container bytes.
    QByteArray scramble(const QByteArray &payload);
    // Container bytes to payload bytes; empty on any error.
    QByteArray unscramble(const QByteArray &container);
    // Error code of the last scramble or unscramble (enum Error).
    int lastError() const { return m_lastError; }

private:
    quint8 m_keyBytes[8];
    CompressionMode m_compressionMode = CompressionAuto;
    IntegrityMode m_integrityMode = IntegrityHash;
    int m_lastError = ErrorNone;
};

// Decode a container; sets dataset.DatasetVersion and dataset.errorCode.
// A container that fails its checks yields an empty object and a warning
// "decompress-error" with the error code.
QJsonObject decodeDatasetBytes(listOfCarsDataset &dataset, const QByteArray &container);
// The same for the Base64 text form of a container.
QJsonObject decodeDatasetText(listOfCarsDataset &dataset, const QString &text);
// The same for a file holding container bytes (a file that cannot be opened
// reads as empty).
QJsonObject decodeDatasetFile(listOfCarsDataset &dataset, const QString &path);
// Encode a list as the Base64 text of a container; fills "CRC".
QString encodeDatasetText(listOfCarsDataset &dataset, const QJsonObject &list);

// True when a decoded list can stand in for the one in use: a whole-number
// "DatasetVersion" 1..65535, a "CARS" array with the entry "ID" 65534 that
// heads the vehicle choice, and an "ESM" array with at least one entry.
// Otherwise false, with the first fault found in *reason (if given).
bool isUsableCarList(const QJsonObject &list, QString *reason = nullptr);

// Lookups on a decoded list; the first entry with an equal "ID" counts.
// "Label" of the "CARS" entry, "?" when there is none.
QString carLabel(const QJsonObject &list, int id);
// "Label" of the "ESM" entry, "?" when there is none.
QString esmLabel(const QJsonObject &list, int id);
// The selector array named by the "Map" of the "CARS" entry; empty when
// there is none.
QJsonArray selectorModes(const QJsonObject &list, int carId);

#endif // LISTOFCARSDATASET_H

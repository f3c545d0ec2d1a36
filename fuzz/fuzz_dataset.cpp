// Fuzz entry for the car-list decoder: the input is the bytes of a
// container. It goes through decodeDatasetBytes, and through
// decodeDatasetText as Base64; both must agree. A list that decodes is
// looked up entry by entry, judged with isUsableCarList and written again
// with the scrambler's modes (chosen by the input's length); reading that
// back must give the same payload. A broken rule ends the run with a trap;
// the sanitizers catch reads and writes past a buffer.
#include "fuzz_link.h"

#include "listofcarsdataset.h"

#include <QByteArray>
#include <QTemporaryFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <stdlib.h>

namespace {

#define FUZZ_CHECK(c) do { if (!(c)) abort(); } while (0)

// The decoder's warnings would fill the fuzzer's output.
void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void lookUp(const QJsonObject &list)
{
    const QJsonArray cars = list.value(QLatin1String("CARS")).toArray();
    for (const QJsonValue &car : cars) {
        const int id = car.toObject().value(QLatin1String("ID")).toInt(-1);
        // An entry without "Label" gives an empty label, an unknown id "?".
        (void)carLabel(list, id);
        (void)selectorModes(list, id);
    }
    // An id that no entry has.
    FUZZ_CHECK(carLabel(list, -2) == QLatin1String("?"));
    FUZZ_CHECK(esmLabel(list, -2) == QLatin1String("?"));
    FUZZ_CHECK(selectorModes(list, -2).isEmpty());
    const QJsonArray esm = list.value(QLatin1String("ESM")).toArray();
    for (const QJsonValue &entry : esm)
        (void)esmLabel(list, entry.toObject().value(QLatin1String("ID")).toInt(-1));
    QString reason;
    const bool usable = isUsableCarList(list, &reason);
    FUZZ_CHECK(usable == reason.isEmpty());
    if (usable)
        FUZZ_CHECK(carLabel(list, 0xFFFE) != QLatin1String("?"));
}

void writeAgain(const listOfCarsDataset &dataset, const QByteArray &payload, size_t size)
{
    static const datasetScrambler::CompressionMode compression[] = {
        datasetScrambler::CompressionAuto, datasetScrambler::CompressionAlways, datasetScrambler::CompressionNever};
    static const datasetScrambler::IntegrityMode integrity[] = {
        datasetScrambler::IntegrityHash, datasetScrambler::IntegrityChecksum, datasetScrambler::IntegrityNone};
    datasetScrambler writer(dataset.key);
    writer.setCompressionMode(compression[size % 3]);
    writer.setIntegrityMode(integrity[(size / 3) % 3]);
    const QByteArray container = writer.scramble(payload);
    datasetScrambler reader(dataset.key);
    FUZZ_CHECK(reader.unscramble(container) == payload);
    FUZZ_CHECK(reader.lastError() == datasetScrambler::ErrorNone);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QtMessageHandler previous = qInstallMessageHandler(quiet);
    (void)previous;
    if (size > (1u << 20))
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));

    listOfCarsDataset dataset;
    const QJsonObject list = decodeDatasetBytes(dataset, bytes);
    FUZZ_CHECK(dataset.errorCode >= 0 && dataset.errorCode <= 4);
    FUZZ_CHECK(dataset.errorCode == 0 || list.isEmpty());
    FUZZ_CHECK(dataset.DatasetVersion == 0 || !list.isEmpty());

    listOfCarsDataset fromText;
    const QJsonObject same = decodeDatasetText(fromText, QString::fromLatin1(bytes.toBase64()));
    FUZZ_CHECK(same == list);
    FUZZ_CHECK(fromText.errorCode == dataset.errorCode);
    FUZZ_CHECK(fromText.DatasetVersion == dataset.DatasetVersion);

    // The first input also goes through a file (the others would only
    // measure the file system).
    static bool throughFile = true;
    if (throughFile) {
        throughFile = false;
        QTemporaryFile file;
        if (file.open() && file.write(bytes) == bytes.size() && file.flush()) {
            listOfCarsDataset fromFile;
            FUZZ_CHECK(decodeDatasetFile(fromFile, file.fileName()) == list);
            FUZZ_CHECK(fromFile.errorCode == dataset.errorCode);
        }
        listOfCarsDataset missing;
        FUZZ_CHECK(decodeDatasetFile(missing, file.fileName() + QLatin1String(".missing")).isEmpty());
    }

    if (!list.isEmpty()) {
        lookUp(list);
        datasetScrambler scrambler(dataset.key);
        const QByteArray payload = scrambler.unscramble(bytes);
        FUZZ_CHECK(QJsonDocument::fromJson(payload).object() == list);
        writeAgain(dataset, payload, size);

        // Written with the tool's own encoder, the list reads back with a
        // fresh "CRC" and nothing else changed.
        listOfCarsDataset encoder;
        listOfCarsDataset decoder;
        QJsonObject again = decodeDatasetText(decoder, encodeDatasetText(encoder, list));
        FUZZ_CHECK(decoder.errorCode == 0);
        FUZZ_CHECK(again.value(QLatin1String("CRC")).isDouble());
        QJsonObject expected = list;
        expected.remove(QLatin1String("CRC"));
        again.remove(QLatin1String("CRC"));
        FUZZ_CHECK(again == expected);
    }
    return 0;
}

// Fuzz entry for the object codec: the input is the data of one module
// message. Every decoder reads it; none may read past it (the sanitizers
// watch), a list never holds more entries than the data carries, and where
// the data held the whole layout, writing the decoded value again gives the
// bytes it came from. A broken rule ends the run with a trap.
#include "fuzz_link.h"

#include "zvoobjectcodec.h"

#include <QByteArray>

#include <stdlib.h>

namespace {

#define FUZZ_CHECK(c) do { if (!(c)) abort(); } while (0)

// The first `n` bytes of the data, when there are that many.
bool startsWith(const QByteArray &data, const QByteArray &bytes)
{
    return data.left(bytes.size()) == bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size > 4096)
        return 0;
    // A view without a terminating zero byte or anything behind it.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), int(size));
    const int n = data.size();

    const zvoArticleNumber article = zvoDecodeArticleNumber(data);
    FUZZ_CHECK(article.text.size() <= n);

    const zvoSoftwareVersion version = zvoDecodeSoftwareVersion(data);
    FUZZ_CHECK(version.ok() == (n >= 5));
    if (version.ok())
        FUZZ_CHECK(startsWith(data, zvoEncodeSoftwareVersion(version)));

    const zvoRequiredAppVersion required = zvoDecodeRequiredAppVersion(data);
    FUZZ_CHECK(required.ok() == (n >= 6));
    if (required.ok())
        FUZZ_CHECK(startsWith(data, zvoEncodeRequiredAppVersion(required)));

    const zvoObjectList list = zvoDecodeObjectList(data);
    FUZZ_CHECK(list.ids.size() == n / 2);
    FUZZ_CHECK(startsWith(data, zvoEncodeObjectList(list.ids)));

    const zvoCapabilityRecord caps = zvoDecodeCapabilities(data);
    FUZZ_CHECK(caps.ok() == (n >= 14));
    if (caps.ok())
        FUZZ_CHECK(startsWith(data, zvoEncodeCapabilities(caps.caps)));

    const zvoStatusRecord status = zvoDecodeStatus(data);
    if (status.ok())
        FUZZ_CHECK(startsWith(data, zvoEncodeStatus(status)));

    const zvoTransferResult result = zvoDecodeTransferResult(data);
    if (result.ok())
        FUZZ_CHECK(startsWith(data, zvoEncodeTransferResult(result.code, result.detail1, result.detail2)));

    const zvoSupportedCars cars = zvoDecodeSupportedCars(data);
    FUZZ_CHECK(cars.carIds.size() <= qMax(0, (n - 4) / 2));

    const zvoDriveSelectTable table = zvoDecodeDriveSelectTable(data);
    FUZZ_CHECK(table.rows.size() <= qMax(0, n - 4));
    if (table.ok() && table.rows.size() <= kMaxDriveSelectRows) {
        QVector<int> rows;
        for (quint8 r : table.rows)
            rows << r;
        FUZZ_CHECK(startsWith(data, zvoEncodeDriveSelectTable(rows)));
    }

    const zvoEsmTypes esm = zvoDecodeEsmTypes(data);
    FUZZ_CHECK(esm.types.size() <= qMax(0, n - 5));

    const zvoOption option = zvoDecodeOption(data);
    if (option.ok() && bytes[4] <= 1)
        FUZZ_CHECK(startsWith(data, zvoEncodeOption(option.on)));

    (void)zvoDecodeActiveProfile(data);
    (void)zvoDecodeCarSelection(data);
    (void)zvoDecodeEsmSelection(data);
    (void)zvoDecodeTestSpeed(data);
    (void)zvoDecodeProfile(data);
    return 0;
}

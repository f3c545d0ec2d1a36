// Writes the seed corpus of fuzz_dataset into the given folder: containers
// as the tool and the maker write them (compressed or not, with the hash,
// the checksum or neither) and broken ones (unknown format version, damaged
// integrity value, cut short, a compressed payload that inflates to more or
// less than it announces, a payload that is no JSON object).
#include "listofcarsdataset.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstdio>

namespace {

// One usable list with one car per map case: 4101 points to DS_AUDI, an array in this object;
// 65534 and 4301 have an empty map; 4302 names NOTE, which is a string instead of an array; 4303
// names DS_NONE, a key that does not occur.
const char *const kList =
    R"({"CARS":[{"ID":65534,"Label":"-- Bitte Fahrzeug wählen --","Map":""},)"
    R"({"ID":4101,"Label":"Audi A6 4G","Map":"DS_AUDI"},{"ID":4301,"Label":"Porsche","Map":""},)"
    R"({"ID":4302,"Label":"X","Map":"NOTE"},{"ID":4303,"Label":"Y","Map":"DS_NONE"}],)"
    R"("CRC":1234,"DS_AUDI":[{"ID":0,"Label":"---"},{"ID":1,"Label":"Comfort"},{"ID":2,"Label":"Auto"}],)"
    R"("DatasetVersion":175,"ESM":[{"ID":1,"Label":"ESM Single"},{"ID":2,"Label":"ESM Dual"}],"NOTE":"text"})";

// A new scrambler is made for each call, so the modes of one seed never carry over to the next.
QByteArray pack(const QByteArray &payload, datasetScrambler::CompressionMode compression,
                datasetScrambler::IntegrityMode integrity)
{
    datasetScrambler scrambler(listOfCarsDataset().key);
    scrambler.setCompressionMode(compression);
    scrambler.setIntegrityMode(integrity);
    return scrambler.scramble(payload);
}

// Stored bytes as they are, the compressed flag set.
QByteArray packCompressed(const QByteArray &stored, datasetScrambler::IntegrityMode integrity)
{
    // CompressionNever keeps the scrambler from compressing bytes that are already a (possibly
    // broken) compressed stream. The flag is set after scramble() has finished, so an integrity
    // value would have been computed without it; the callers here all pass IntegrityNone.
    QByteArray container = pack(stored, datasetScrambler::CompressionNever, integrity);
    // OR leaves the other flag bits of byte 1 as scramble() set them.
    container[1] = char(quint8(container.at(1)) | datasetScrambler::FlagCompressed);
    return container;
}

// qCompress puts the inflated size in front of the zlib stream as four big-endian bytes; only
// these are replaced, so the stream itself stays valid. The input needs at least four bytes. It is
// a copy, and data() detaches it, so the caller's array keeps its true size.
QByteArray announcing(QByteArray compressed, quint32 size)
{
    qToBigEndian<quint32>(size, compressed.data());
    return compressed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus-dir>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }

    using S = datasetScrambler;
    const QByteArray list(kList);
    const QByteArray unusable(R"({"DatasetVersion":9999})");
    // Shared by the announced-* seeds and stream-cut, which differ only in the size field or the
    // length.
    const QByteArray compressed = qCompress(list, 9);
    // Each name becomes a file name, so names must be unique or a later seed replaces an earlier
    // one. "bomb" inflates to 65536 bytes but announces 16; "announced-too-much" claims 1 GiB for
    // a short list. "size-field-cut" holds two of the four size bytes, and its explicit length is
    // needed because a C string would end at the first zero byte.
    const struct {
        const char *name;
        QByteArray bytes;
    } seeds[] = {
        {"hash-compressed", pack(list, S::CompressionAlways, S::IntegrityHash)},
        {"hash-plain", pack(list, S::CompressionNever, S::IntegrityHash)},
        {"checksum-compressed", pack(list, S::CompressionAlways, S::IntegrityChecksum)},
        {"checksum-plain", pack(list, S::CompressionNever, S::IntegrityChecksum)},
        {"no-integrity", pack(list, S::CompressionNever, S::IntegrityNone)},
        {"unusable-list", pack(unusable, S::CompressionNever, S::IntegrityChecksum)},
        {"list-without-version", pack(R"({"CARS":[{"ID":65534}],"ESM":[{"ID":1}]})", S::CompressionNever,
                                      S::IntegrityNone)},
        {"list-without-65534", pack(R"({"CARS":[{"ID":4101}],"DatasetVersion":3,"ESM":[{"ID":1}]})",
                                    S::CompressionNever, S::IntegrityNone)},
        {"list-with-empty-esm", pack(R"({"CARS":[{"ID":65534}],"DatasetVersion":3,"ESM":[]})",
                                     S::CompressionNever, S::IntegrityNone)},
        {"empty-compressed", pack(QByteArray(), S::CompressionAlways, S::IntegrityNone)},
        {"json-array", pack("[1,2]", S::CompressionNever, S::IntegrityNone)},
        {"not-json", pack("DatasetVersion=175", S::CompressionNever, S::IntegrityChecksum)},
        {"bomb", packCompressed(announcing(qCompress(QByteArray(65536, '\0'), 9), 16), S::IntegrityNone)},
        {"announced-more", packCompressed(announcing(compressed, quint32(list.size()) + 1), S::IntegrityNone)},
        {"announced-less", packCompressed(announcing(compressed, quint32(list.size()) - 1), S::IntegrityNone)},
        {"announced-too-much", packCompressed(announcing(compressed, 0x40000000u), S::IntegrityNone)},
        {"stream-cut", packCompressed(compressed.left(compressed.size() / 2), S::IntegrityNone)},
        {"size-field-cut", packCompressed(QByteArray("\0\0", 2), S::IntegrityNone)},
        {"hash-cut", pack(list, S::CompressionNever, S::IntegrityHash).left(12)},
        {"checksum-cut", pack(QByteArray(), S::CompressionNever, S::IntegrityChecksum).left(3)},
        {"version-2", QByteArray(1, '\x02') + pack(list, S::CompressionNever, S::IntegrityHash).mid(1)},
        {"short", QByteArray("\x03\x04", 2)},
    };
    QByteArray damaged = pack(list, S::CompressionNever, S::IntegrityHash);
    // XOR with 0x20 flips exactly one bit, so the byte surely changes while the length stays the
    // same. The uncompressed list is hundreds of bytes long, which keeps index 40 in range.
    damaged[40] = char(damaged.at(40) ^ 0x20);
    QByteArray damagedChecksum = pack(list, S::CompressionNever, S::IntegrityChecksum);
    damagedChecksum[40] = char(damagedChecksum.at(40) ^ 0x20);

    int written = 0;
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        // WriteOnly truncates an existing file, so a second run replaces the seeds. A short write
        // counts as a failure too.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        ++written;
        return true;
    };
    // The first failure ends the run with 1; seeds written before it stay in the folder.
    for (const auto &seed : seeds)
        if (!write(seed.name, seed.bytes))
            return 1;
    if (!write("hash-damaged", damaged) || !write("checksum-damaged", damagedChecksum))
        return 1;
    // A full run reports 24: 22 from the table and the two damaged ones.
    std::printf("%d seeds written to %s\n", written, argv[1]);
    return 0;
}

// Profile files: the exact bytes written (the chain and its big-endian
// CRC-32 from 0x30082013), round trips profile -> file -> profile up to the
// largest file, files refused for their content (too short, too long,
// damaged anywhere, a right checksum over bytes that are no chain), special
// files never waited for, file system failures, and that a write failing half-way
// leaves an existing file whole.
#include "fifo.h"
#include "zvoprofilefile.h"
#include "zvotestmain.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// Test data columns carry values through Qt's meta-type system, so the types used with addColumn
// and QFETCH are declared here, outside any namespace as the macro requires.
Q_DECLARE_METATYPE(zvoProfile)
Q_DECLARE_METATYPE(zvoProfileFileStatus::Code)

namespace {

using Map = QMap<double, double>;

// The 13-byte chain of a volume map {600: 50, 7200: 100} with the profile
// active, and its 17-byte file.
const char kVolumeChainHex[] = "01ff0100000006025832" "1c2064";
// The four bytes behind the chain are its checksum. In the chain the record length 00000006 covers
// two entries of three bytes: 025832 is 600 and 50, 1c2064 is 7200 and 100.
const char kVolumeFileHex[] = "01ff0100000006025832" "1c2064" "5087b8d5";
const char kEmptyFileHex[] = "30082013";

// A profile of the maps given, the others empty.
zvoProfile profileOf(quint8 options, std::initializer_list<std::pair<int, Map>> maps)
{
    zvoProfile p;
    p.optionBits = options;
    for (const auto &m : maps)
        p.maps[m.first] = m.second;
    return p;
}

// The profile as a read gives it back: empty maps hold their defaults.
zvoProfile withDefaults(zvoProfile p)
{
    // Works on a copy, so the caller's profile keeps its empty maps. Only a map without a single
    // point is filled; one with some points is left as it is.
    for (int t = zvoMapTypeFirst; t <= zvoMapTypeLast; ++t)
        if (p.maps[t].isEmpty())
            p.maps[t] = zvoProfileDefaultMap(t);
    return p;
}

// `count` points from (x0, y0) on, in steps of (dx, dy).
Map line(int count, double x0, double dx, double y0, double dy)
{
    Map m;
    // Both ends follow from the count: line(15, 0, 100, 3000, -200) runs from (0, 3000) to (1400,
    // 200). A dx of 0 would leave a single point, since QMap keeps one value per key.
    for (int i = 0; i < count; ++i)
        m.insert(x0 + i * dx, y0 + i * dy);
    return m;
}

// A profile whose chain is exactly the largest one (8192 bytes): an rpm
// translation of 2040 entries (7 + 8160 bytes) and a throttle map of 9 (7 + 18).
zvoProfile largestProfile()
{
    // The sum is 8167 + 25 = 8192, with no byte to spare. One more throttle point takes two bytes
    // and gives 8194, which failedWriteKeepsOldFile uses to go over the limit.
    return profileOf(zvoOptionProfileActive | zvoOptionIrregularIdle,
                     { { zvoMapRpmTranslation, line(2040, 1, 1, 3, 3) },
                       { zvoMapThrottleVolume, line(9, 1, 10, 5, 10) } });
}

QByteArray readAll(const QString &path)
{
    // An unreadable file gives a marker instead of an empty array, so that it can't pass for a
    // file that is there but holds nothing.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed open ends the expression before the write and gives false; the probe for a
    // read-only folder relies on that. The file is closed on return, so a read that follows finds
    // the bytes.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString describe(const zvoProfileFileStatus &s)
{
    // The error text goes in last: a percent sign with a digit in a path would otherwise be taken
    // for a placeholder by a later arg().
    return QStringLiteral("code %1: %2").arg(int(s.code)).arg(s.errorString);
}

// A file size limit for this process while it lives: writes beyond it fail
// with EFBIG (for root as well), as a full disk makes them fail half-way.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limit is saved first because the destructor puts it back and the new limit is
        // derived from it.
        m_ok = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        // By default SIGXFSZ ends the process when a write crosses the limit. With the signal
        // ignored, the write returns an error that the code under test can report.
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without special rights.
        limit.rlim_cur = bytes;
        // The limit is set only if both earlier steps worked; ok() then tells whether all three
        // did.
        m_ok = m_ok && m_oldSignal != SIG_ERR && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the signal handler comes back. The other way round, a write
        // in between could still cross the limit and end the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old {};
    void (*m_oldSignal)(int) = SIG_DFL;
    bool m_ok = false;
};

} // namespace

// Qt Test runs the private slots in the order declared and takes the rows of each from the slot of
// the same name with _data. The class is defined in a .cpp file, so the moc output has to be
// included at the end.
class TestProfileFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exampleFiles_data();
    void exampleFiles();
    void roundTrip_data();
    void roundTrip();
    void contentRefused_data();
    void contentRefused();
    void anyChangedByteIsRefused_data();
    void anyChangedByteIsRefused();
    void readFailsOnTheFileSystem_data();
    void readFailsOnTheFileSystem();
    void specialFileIsNeverWaitedFor_data();
    void specialFileIsNeverWaitedFor();
    void writeIntoUnusablePlace_data();
    void writeIntoUnusablePlace();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void fileName_data();
    void fileName();

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestProfileFile::init()
{
    // Qt Test calls init() before every data row, so each row starts in an empty folder of its
    // own. Replacing the old object also removes the previous folder with its contents.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestProfileFile::exampleFiles_data()
{
    QTest::addColumn<zvoProfile>("profile");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<zvoProfile>("readBack");

    // Empty maps: the chain is empty, the file is the CRC of no bytes, which
    // is its start value; reading it gives the default maps, no option bits.
    zvoProfile empty;
    // The option bits travel in the record headers. Without a point there is no record to carry
    // them, so the active bit set here is expected to be gone after the read.
    empty.optionBits = zvoOptionProfileActive;
    QTest::newRow("no points: 4 bytes") << empty << QByteArray::fromHex(kEmptyFileHex) << withDefaults(zvoProfile());

    zvoProfile volume;
    volume.optionBits = zvoOptionProfileActive;
    // Volumes are stored as whole bytes and cut, not rounded: 50.9 becomes 0x32, which reads back
    // as 50.
    volume.maps[zvoMapVolume] = Map { { 600, 50.9 }, { 7200, 100 } };
    QTest::newRow("volume map, profile active: 17 bytes")
        << volume << QByteArray::fromHex(kVolumeFileHex)
        << withDefaults(profileOf(zvoOptionProfileActive, { { zvoMapVolume, Map { { 600, 50 }, { 7200, 100 } } } }));
}

void TestProfileFile::exampleFiles()
{
    QFETCH(zvoProfile, profile);
    QFETCH(QByteArray, file);
    QFETCH(zvoProfile, readBack);

    QByteArray chain;
    QVERIFY(zvoBuildProfileChain(profile, chain));
    // The bytes are checked in memory first, so a wrong layout shows up apart from a fault in
    // writing the file. Hex text makes a difference readable in the report.
    QCOMPARE(zvoProfileFileBytes(chain).toHex(' '), file.toHex(' '));

    // Written over a longer file: nothing of the old content is left behind.
    const QString target = path(QStringLiteral("profile.zvp"));
    QVERIFY(writeAll(target, QByteArray(300, 'x')));
    const zvoProfileFileStatus written = zvoWriteProfileFile(target, profile);
    QVERIFY2(written.ok(), qPrintable(describe(written)));
    QVERIFY(written.errorString.isEmpty());
    QCOMPARE(readAll(target).toHex(' '), file.toHex(' '));
    // Hidden files are listed too, so a temporary file left behind by the write would be seen even
    // if its name starts with a dot.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList { "profile.zvp" });

    zvoProfile read;
    // A value none of the rows expects: a read that fails to set the option bits is caught, also
    // where the result should have none.
    read.optionBits = 0xAA;
    const zvoProfileFileStatus status = zvoReadProfileFile(target, &read);
    QVERIFY2(status.ok(), qPrintable(describe(status)));
    QCOMPARE(read, readBack);
}

void TestProfileFile::roundTrip_data()
{
    QTest::addColumn<zvoProfile>("profile");
    QTest::addColumn<int>("fileSize");

    // Each of the seven records costs 7 header bytes plus its entries, at 2, 3 or 4 bytes each
    // depending on the map type. That is 49 + 58 + 4 for the checksum, 111 bytes in all. A change
    // to an entry format must change this sum.
    QTest::newRow("every map, every option")
        << profileOf(0x0F, { { zvoMapVolume, Map { { 800, 20 }, { 3000, 75 }, { 7200, 100 } } },
                               { zvoMapRpmTranslation, Map { { 800, 1000 }, { 7200, 7200 } } },
                               { zvoMapIrregularRun, Map { { 600, 500 }, { 900, 0 } } },
                               { zvoMapSpeedVolume, Map { { 0, 40 }, { 120, 90 }, { 340, 100 } } },
                               { zvoMapEngineRoar, Map { { 0, 900 }, { 150, 65535 }, { 60000, 0 } } },
                               { zvoMapLoadFluctuation, Map { { 600, 12 }, { 7200, 0 } } },
                               { zvoMapThrottleVolume, Map { { 0, 0 }, { 50, 60 }, { 100, 100 } } } })
        << 7 * 7 + 3 * 3 + 2 * 4 + 2 * 4 + 3 * 3 + 3 * 4 + 2 * 3 + 3 * 2 + 4;
    // One record gives 7 + 60 + 4 = 71 bytes. The six maps left empty add nothing to the file, yet
    // come back with their default points.
    QTest::newRow("engine roar of 15 entries only")
        << profileOf(zvoOptionPowerStart1 | zvoOptionPowerStart2,
                     { { zvoMapEngineRoar, line(15, 0, 100, 3000, -200) } })
        << 7 + 15 * 4 + 4;
    QTest::newRow("largest file: 8196 bytes") << largestProfile() << kMaxProfileFileSize;
}

void TestProfileFile::roundTrip()
{
    QFETCH(zvoProfile, profile);
    QFETCH(int, fileSize);

    const QString target = path(QStringLiteral("round.zvp"));
    const zvoProfileFileStatus written = zvoWriteProfileFile(target, profile);
    QVERIFY2(written.ok(), qPrintable(describe(written)));
    QCOMPARE(QFileInfo(target).size(), qint64(fileSize));

    zvoProfile read;
    const zvoProfileFileStatus status = zvoReadProfileFile(target, &read);
    QVERIFY2(status.ok(), qPrintable(describe(status)));
    // The comparison is with the filled-up profile, because reading into a profile puts defaults
    // where the file has no record.
    QCOMPARE(read, withDefaults(profile));

    // The chain level gives back the chain the profile was written as.
    QByteArray expected;
    // No defaults come in at this level: the chain holds records only for the maps that had
    // points, and must come back byte for byte.
    QVERIFY(zvoBuildProfileChain(profile, expected));
    QByteArray chain;
    QVERIFY(zvoReadProfileFile(target, &chain).ok());
    QCOMPARE(chain, expected);
}

void TestProfileFile::contentRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<zvoProfileFileStatus::Code>("code");

    const QByteArray volume = QByteArray::fromHex(kVolumeFileHex);
    QByteArray largestChain;
    QVERIFY(zvoBuildProfileChain(largestProfile(), largestChain));
    const QByteArray largest = zvoProfileFileBytes(largestChain);
    // Checks the fixture itself. If it were shorter than the limit, the rows for 8196 and 8197
    // bytes would no longer sit on either side of the border.
    QCOMPARE(largest.size(), kMaxProfileFileSize);
    // A right checksum over bytes that are no chain proves nothing.
    const QByteArray noise = zvoProfileFileBytes(QByteArray(kMaxProfileChain, char(0xA5)));
    QByteArray random(600, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(15);
    for (char &c : random)
        c = char(generator.bounded(256));
    // Adds the matching checksum, so that the rows built with it get past the checksum test and
    // are judged by their records alone.
    const auto withCrc = [](const char *chainHex) { return zvoProfileFileBytes(QByteArray::fromHex(chainHex)); };

    QTest::newRow("empty") << QByteArray() << zvoProfileFileStatus::TooShort;
    QTest::newRow("3 bytes") << QByteArray::fromHex("300820") << zvoProfileFileStatus::TooShort;
    // Four bytes are enough for a checksum over an empty chain, so the length is accepted and the
    // value decides.
    QTest::newRow("4 bytes, not the CRC of nothing") << QByteArray::fromHex("00000000")
                                                      << zvoProfileFileStatus::ChecksumMismatch;
    // The last four bytes are taken as the checksum wherever the file ends. With a zero appended
    // these are 87b8d500, and the 50 before them counts as part of the chain.
    QTest::newRow("a byte appended") << volume + '\0' << zvoProfileFileStatus::ChecksumMismatch;
    QTest::newRow("last byte cut") << volume.left(16) << zvoProfileFileStatus::ChecksumMismatch;
    // What is left is a valid chain, but its own last bytes 321c2064 are now read as the checksum.
    QTest::newRow("checksum cut off") << volume.left(13) << zvoProfileFileStatus::ChecksumMismatch;
    QTest::newRow("first 4 bytes only") << volume.left(4) << zvoProfileFileStatus::ChecksumMismatch;
    QTest::newRow("two files in one") << volume + volume << zvoProfileFileStatus::ChecksumMismatch;
    QTest::newRow("largest cut at 8000 bytes") << largest.left(8000) << zvoProfileFileStatus::ChecksumMismatch;
    QTest::newRow("largest, 8196 bytes") << largest << zvoProfileFileStatus::Ok;
    QTest::newRow("8196 bytes of one value, checksum right") << noise << zvoProfileFileStatus::InvalidChain;
    QTest::newRow("random bytes, checksum right") << zvoProfileFileBytes(random) << zvoProfileFileStatus::InvalidChain;
    QTest::newRow("unknown record type 9") << withCrc("09ff0100000003025832") << zvoProfileFileStatus::InvalidChain;
    QTest::newRow("record type 0") << withCrc("00ff0100000003025832") << zvoProfileFileStatus::InvalidChain;
    // In 32-bit arithmetic this length plus the 7 header bytes wraps round to 6, which is less
    // than the 10 bytes present. A bounds check made on such a sum would let the record through.
    QTest::newRow("record length ffffffff") << withCrc("01ff01ffffffff025832") << zvoProfileFileStatus::InvalidChain;
    // The header promises 6 bytes of entries and only 3 follow.
    QTest::newRow("record length beyond the data")
        << withCrc("01ff0100000006025832") << zvoProfileFileStatus::InvalidChain;
    // All 4 promised bytes are there, but a volume entry takes 3, so one byte would be left over
    // inside the record.
    QTest::newRow("record length not whole entries")
        << withCrc("01ff010000000402583200") << zvoProfileFileStatus::InvalidChain;
    QTest::newRow("header cut short") << withCrc("01ff01000000") << zvoProfileFileStatus::InvalidChain;
    QTest::newRow("bytes after the last record")
        << withCrc("01ff0100000003025832" "00") << zvoProfileFileStatus::InvalidChain;
    // The second header byte names the type of the next record, with ff for none. Here it
    // announces type 2 and the data ends.
    QTest::newRow("next record named but missing")
        << withCrc("01020100000003025832") << zvoProfileFileStatus::InvalidChain;
    // Both records are well formed by themselves; only the link is wrong, as the first names type
    // 2 and type 3 follows.
    QTest::newRow("next record of another type")
        << withCrc("01020100000003025832" "03ff010000000402580000") << zvoProfileFileStatus::InvalidChain;
    // The link is right here, but a second record of type 1 would have to replace or extend the
    // first, so the chain is refused.
    QTest::newRow("one type twice")
        << withCrc("01010100000003025832" "01ff01000000031c2064") << zvoProfileFileStatus::InvalidChain;
    // The writer leaves out an empty map altogether, yet the reader accepts a record of length 0.
    QTest::newRow("a record without entries") << withCrc("01ff0100000000") << zvoProfileFileStatus::Ok;
    // The checksum is wrong here as well. The expected code shows that the length is judged before
    // it.
    QTest::newRow("8197 bytes, a byte appended") << largest + '\0' << zvoProfileFileStatus::TooLong;
    // Even a right checksum does not make an over-long file one a write could give.
    QTest::newRow("8197 bytes, checksum right")
        << zvoProfileFileBytes(largestChain + 'x') << zvoProfileFileStatus::TooLong;
    QTest::newRow("100000 bytes") << QByteArray(100000, '\x30') << zvoProfileFileStatus::TooLong;
}

void TestProfileFile::contentRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(zvoProfileFileStatus::Code, code);

    const QString target = path(QStringLiteral("in.zvp"));
    QVERIFY(writeAll(target, file));

    // The marker shows that a refused read neither clears nor partly fills the caller's chain.
    QByteArray chain("untouched");
    const zvoProfileFileStatus status = zvoReadProfileFile(target, &chain);
    QVERIFY2(status.code == code, qPrintable(describe(status)));
    QVERIFY(!status.isFileSystemError());
    // Accepted rows end here, with the chain being the file without its last four bytes. The
    // checks below hold for refusals only.
    if (code == zvoProfileFileStatus::Ok) {
        QCOMPARE(chain, file.left(file.size() - 4));
        return;
    }
    QVERIFY(status.isInvalidFile());
    QVERIFY(!status.errorString.isEmpty());
    QCOMPARE(chain, QByteArray("untouched"));

    // The bytes alone are judged the same way; a refused file leaves the
    // profile as it was.
    QCOMPARE(zvoCheckProfileFileBytes(file, nullptr).code, code);
    // Set to contents that are neither empty nor default, so that a reset would be noticed as well
    // as a partial read.
    zvoProfile profile;
    profile.optionBits = 0x55;
    profile.maps[zvoMapVolume] = Map { { 1, 2 } };
    const zvoProfile before = profile;
    QCOMPARE(zvoReadProfileFile(target, &profile).code, code);
    QCOMPARE(profile, before);
}

void TestProfileFile::anyChangedByteIsRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("mask");

    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        { "volume", QByteArray::fromHex(kVolumeFileHex) },
        { "empty", QByteArray::fromHex(kEmptyFileHex) },
    };
    // The masks flip the lowest bit, the highest bit and the whole byte. None is zero, so every
    // row really changes the file. With 17 and 4 positions this makes 63 rows, the checksum's own
    // bytes included.
    for (const auto &f : files)
        for (int pos = 0; pos < f.bytes.size(); ++pos)
            for (int mask : { 0x01, 0x80, 0xFF })
                QTest::addRow("%s byte %d ^ %02x", f.name, pos, mask) << f.bytes << pos << mask;
}

void TestProfileFile::anyChangedByteIsRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(int, position);
    QFETCH(int, mask);

    // The file must be accepted before the change, or the refusal below would prove nothing.
    QVERIFY(zvoCheckProfileFileBytes(file, nullptr).ok());
    file[position] = char(file.at(position) ^ mask);
    const QString target = path(QStringLiteral("changed.zvp"));
    QVERIFY(writeAll(target, file));
    QByteArray chain;
    const zvoProfileFileStatus status = zvoReadProfileFile(target, &chain);
    // A CRC-32 detects every error confined to a single byte. The code is the same even if the
    // byte was a record type or length, since the checksum is judged before the chain.
    QVERIFY2(status.code == zvoProfileFileStatus::ChecksumMismatch, qPrintable(describe(status)));
    QVERIFY(chain.isEmpty());
}

void TestProfileFile::readFailsOnTheFileSystem_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("missing file") << QStringLiteral("missing.zvp");
    QTest::newRow("a folder") << QStringLiteral("folder.zvp");
    QTest::newRow("below a file") << QStringLiteral("plain/profile.zvp");
}

void TestProfileFile::readFailsOnTheFileSystem()
{
    QFETCH(QString, name);

    // All rows share this setup; the row for the missing file simply names something not made
    // here.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.zvp")));
    QVERIFY(writeAll(path(QStringLiteral("plain")), QByteArray::fromHex(kEmptyFileHex)));

    QByteArray chain("untouched");
    const zvoProfileFileStatus status = zvoReadProfileFile(path(name), &chain);
    // A folder counts as a file system error, unlike the FIFO and devices in
    // specialFileIsNeverWaitedFor, which are reported as invalid files.
    QVERIFY2(status.isFileSystemError(), qPrintable(describe(status)));
    QVERIFY(!status.ok() && !status.isInvalidFile());
    QVERIFY(!status.errorString.isEmpty());
    QCOMPARE(chain, QByteArray("untouched"));
}

void TestProfileFile::specialFileIsNeverWaitedFor_data()
{
    QTest::addColumn<QString>("device");   // empty: a FIFO in the test's folder

    QTest::newRow("FIFO without a writer") << QString();
    QTest::newRow("endless device") << QStringLiteral("/dev/zero");
    QTest::newRow("empty device") << QStringLiteral("/dev/null");
}

// A FIFO would hold the open (and the read) until some writer comes, a
// device gives bytes for ever: anything but a regular file is refused as
// not a profile file, at once, and nothing of it is used.
void TestProfileFile::specialFileIsNeverWaitedFor()
{
    QFETCH(QString, device);
    // Declared at function level so that the FIFO outlives the read and can still be asked about
    // it afterwards.
    QScopedPointer<zvoTest::Fifo> fifo;
    QString target = device;
    if (device.isEmpty()) {
        target = path(QStringLiteral("pipe.zvp"));
        fifo.reset(new zvoTest::Fifo(target));
        QVERIFY(fifo->made());
    } else if (!QFileInfo::exists(device)) {
        QSKIP("no such device here");
    }

    QByteArray chain("untouched");
    const zvoProfileFileStatus status = zvoReadProfileFile(target, &chain);
    if (fifo)
        QVERIFY2(!fifo->tripped(), "the read waited on the FIFO");
    // The code shows that the kind of file decides, not its contents: /dev/null read as a file
    // would be too short, and /dev/zero too long.
    QVERIFY2(status.code == zvoProfileFileStatus::NotRegularFile, qPrintable(describe(status)));
    QVERIFY(status.isInvalidFile() && !status.isFileSystemError());
    QVERIFY(!status.errorString.isEmpty());
    QCOMPARE(chain, QByteArray("untouched"));
}

void TestProfileFile::writeIntoUnusablePlace_data()
{
    QTest::addColumn<QString>("name");

    // Places no file can be made in, for root as well.
    QTest::newRow("folder is a file") << QStringLiteral("plain/profile.zvp");
    QTest::newRow("folder missing") << QStringLiteral("missing/profile.zvp");
    QTest::newRow("name of a folder") << QStringLiteral("folder.zvp");
}

void TestProfileFile::writeIntoUnusablePlace()
{
    QFETCH(QString, name);

    const QDir dir(m_dir->path());
    QVERIFY(dir.mkdir(QStringLiteral("folder.zvp")));
    const QByteArray plain = QByteArray::fromHex(kVolumeFileHex);
    QVERIFY(writeAll(path(QStringLiteral("plain")), plain));
    // Taken after the setup and with hidden entries, so any file the failed write adds or removes
    // changes the list.
    const QStringList before = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const zvoProfileFileStatus status = zvoWriteProfileFile(path(name), QByteArray::fromHex(kVolumeChainHex));
    QVERIFY2(status.code == zvoProfileFileStatus::OpenFailed, qPrintable(describe(status)));
    QVERIFY(status.isFileSystemError());
    QVERIFY(!status.errorString.isEmpty());

    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QCOMPARE(readAll(path(QStringLiteral("plain"))), plain);
    QVERIFY(QFileInfo(path(QStringLiteral("folder.zvp"))).isDir());
    // The listing above does not look into subfolders, so a leftover inside the folder has to be
    // checked for separately.
    QVERIFY(QDir(path(QStringLiteral("folder.zvp"))).isEmpty());
}

void TestProfileFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<zvoProfileFileStatus::Code>("code");

    QTest::newRow("disk full half-way") << QStringLiteral("limit") << zvoProfileFileStatus::WriteFailed;
    // A read-only folder does not stop an existing file from being overwritten in place, but it
    // does stop a new one from being made. The expected code therefore rests on the write going
    // through a new file in that folder.
    QTest::newRow("read-only folder") << QStringLiteral("readonly") << zvoProfileFileStatus::OpenFailed;
    QTest::newRow("chain above the limit") << QStringLiteral("chain") << zvoProfileFileStatus::ChainTooLong;
    QTest::newRow("profile above the limit") << QStringLiteral("profile") << zvoProfileFileStatus::ChainTooLong;
}

void TestProfileFile::failedWriteKeepsOldFile()
{
    QFETCH(QString, how);
    QFETCH(zvoProfileFileStatus::Code, code);

    const QDir dir(m_dir->path());
    const QString target = path(QStringLiteral("kept.zvp"));
    const QByteArray old = QByteArray::fromHex(kVolumeFileHex);
    QVERIFY(writeAll(target, old));

    // A new content far longer than the old one and than the size limit.
    QByteArray chain;
    QVERIFY(zvoBuildProfileChain(largestProfile(), chain));

    zvoProfileFileStatus status;
    if (how == QLatin1String("limit")) {
        // The result is carried out of the block and checked only once the limit is gone. The
        // limit binds the whole process, so a test log written to a file could fail under it too.
        bool limited;
        {
            // 64 bytes lie above the 17 of the old file and far below the 8196 of the new one, so
            // the write fails part of the way through.
            FileSizeLimit limit(64);
            limited = limit.ok();
            if (limited)
                status = zvoWriteProfileFile(target, chain);
        }
        QVERIFY(limited);
    } else if (how == QLatin1String("readonly")) {
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        // Root may write regardless of the permissions. The probe finds out by trying, and the
        // write under test runs only if the folder really refuses.
        const bool stillWritable = writeAll(path(QStringLiteral("probe")), "x");
        if (!stillWritable)
            status = zvoWriteProfileFile(target, chain);
        // The permissions come back before any check on the result or the skip can leave the
        // function; otherwise the temporary folder could not be cleared.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (stillWritable)
            QSKIP("folder permissions do not bind this user (root); the size limit row covers the failure");
    } else if (how == QLatin1String("chain")) {
        // One byte over the limit, 8193 in all, is refused for its length.
        status = zvoWriteProfileFile(target, chain + 'x');
    } else {
        zvoProfile tooBig = largestProfile();
        // The throttle points sit at 1, 11 and so on up to 81, so 99 is a new key and adds an
        // entry instead of replacing one. The chain grows to 8194 bytes.
        tooBig.maps[zvoMapThrottleVolume].insert(99, 99);
        status = zvoWriteProfileFile(target, tooBig);
    }

    QVERIFY2(status.code == code, qPrintable(describe(status)));
    QVERIFY(!status.errorString.isEmpty());
    QCOMPARE(readAll(target).toHex(' '), old.toHex(' '));
    // No temporary file is left beside it.
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { "kept.zvp" });

    // The same place takes the file once the cause is gone.
    if (code != zvoProfileFileStatus::ChainTooLong) {
        // Rows with too long a chain are left out, as there the cause is the content and not the
        // place. The chain used here is exactly at the limit and fits.
        QVERIFY(zvoWriteProfileFile(target, chain).ok());
        QCOMPARE(readAll(target), zvoProfileFileBytes(chain));
    }
}

void TestProfileFile::fileName_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("name");

    // Only the part after the last dot is replaced; earlier dots belong to the name.
    QTest::newRow("two dots") << "profile.backup.dat" << "profile.backup.zvp";
    QTest::newRow("no extension") << "profile" << "profile.zvp";
    QTest::newRow("already .zvp") << "/home/u/profile.zvp" << "/home/u/profile.zvp";
    // The dot in u.v is part of a folder name. Cutting at the last dot of the whole path would
    // give /home/u.zvp.
    QTest::newRow("dot in a folder only") << "/home/u.v/profile" << "/home/u.v/profile.zvp";
    QTest::newRow("dots in folder and name") << "/home/u.v/p.txt" << "/home/u.v/p.zvp";
    // A dot at the end counts as an empty extension, so the result has one dot and not two.
    QTest::newRow("trailing dot") << "profile." << "profile.zvp";
}

void TestProfileFile::fileName()
{
    QFETCH(QString, answer);
    QFETCH(QString, name);
    QCOMPARE(zvoProfileFileName(answer), name);
}

ZVO_TEST_MAIN(TestProfileFile)
#include "tst_profilefile.moc"

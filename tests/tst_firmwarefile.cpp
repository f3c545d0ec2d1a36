// The firmware file's header: what the tool makes of a file (valid, another
// maker's, damaged in each way the header can be), the layout the builder
// writes, and that reading a file never waits on a FIFO or reads past the
// size of the update drive.
#include "fifo.h"
#include "zvofirmwarefile.h"
#include "zvotestmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

#include <memory>

using namespace zvoFirmwareFile;

// Builds firmware images in memory, damages them in chosen ways and checks what the inspector
// reports, what the builder writes and what it refuses. The helpers start from one known-good
// image, so a row differs from it in a chosen spot. inspect() writes a row's bytes to disk and
// reads them back through the inspector, while layout() compares the builder's output with fixed
// bytes and a separately computed CRC. unreadable() puts something other than a regular file, or
// nothing, at the path. The _data slots fill the tables that Qt Test feeds row by row to the slots
// of the same name.
class tst_firmwarefile : public QObject
{
    Q_OBJECT

private slots:
    void inspect_data();
    void inspect();
    void layout();
    void builderRefuses_data();
    void builderRefuses();
    void unreadable_data();
    void unreadable();

private:
    QTemporaryDir m_dir;
};

namespace {

// inspect() and the literal bytes in layout() repeat these values, so a change here has to be made
// there too.
zvoFirmwareFileInfo sample()
{
    zvoFirmwareFileInfo info;
    info.article = QStringLiteral("64358");
    info.major = 4;
    info.minor = 61;
    info.date = QDate(2017, 1, 10);
    return info;
}

QByteArray body(int size)
{
    QByteArray b(size, '\0');
    // The bytes run 3, 10, 17 and so on, wrapping at 256; as 7 is odd they repeat only after 256
    // bytes, so shifted or lost data shows.
    for (int i = 0; i < size; ++i)
        b[i] = char(i * 7 + 3);
    return b;
}

QByteArray good(int bodySize = 1000)
{
    return zvoBuildFirmwareFile(sample(), body(bodySize));
}

quint32 zlibCrc(const QByteArray &bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

void put32(QByteArray &a, int at, quint32 v)
{
    // Most significant byte first, with shifts of 24, 16, 8 and 0: 300 is stored as 00 00 01 2c.
    for (int i = 0; i < 4; ++i)
        a[at + i] = char(v >> (24 - 8 * i));
}

// A header changed on purpose, its check made right again: only the change
// itself is wrong.
QByteArray resealed(QByteArray file)
{
    // The check covers bytes 0 to 51, which include the body's length and CRC, and is itself
    // stored in bytes 52 to 55. The array is taken by value, so the caller's image stays intact.
    put32(file, 52, zlibCrc(file.left(52)));
    return file;
}

// Leaves the header check as it was; wrap the result in resealed() when a later test in the parser
// is the target.
QByteArray with(QByteArray file, int at, char value)
{
    file[at] = value;
    return file;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    // WriteOnly truncates, so a short row keeps no tail of a longer one written before under the
    // same name. The file is flushed and closed on return, before the caller inspects it.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

void tst_firmwarefile::inspect_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("problem");   // a part of it; empty: none at all

    const QByteArray g = good();
    QByteArray article = g;
    // Fills the whole article field, bytes 12 to 43, leaving no terminating zero.
    for (int i = 12; i < 44; ++i)
        article[i] = 'A';
    QByteArray longer = g;
    // The header now claims 1001 body bytes while 1000 follow.
    put32(longer, 44, quint32(g.size() - kHeaderSize + 1));

    QTest::newRow("valid") << g << true << true << QString();
    QTest::newRow("valid, empty body") << good(0) << true << true << QString();
    QTest::newRow("valid, fills the drive") << good(kMaxFileSize - kHeaderSize) << true << true << QString();
    // another maker's file: not read, still usable
    QTest::newRow("no header") << QByteArray(4000, 'x') << false << true << "cannot be read from it";
    // Not resealed: the header check is wrong here too, yet the magic must decide first and leave
    // the file usable.
    QTest::newRow("bad magic") << with(g, 3, 'X') << false << true << "cannot be read from it";
    QTest::newRow("too short for a header") << QByteArray("hello, world") << false << true
                                             << "cannot be read from it";
    // not to be installed
    QTest::newRow("empty") << QByteArray() << false << false << "empty";
    QTest::newRow("larger than the drive") << good(kMaxFileSize - kHeaderSize).append('x') << false << false
                                           << "larger than";
    // The magic is still there, so this counts as a damaged file of our own, unlike the short text
    // above.
    QTest::newRow("header cut short") << g.left(30) << false << false << "shorter than its 56-byte header";
    QTest::newRow("unknown format version") << resealed(with(g, 4, 2)) << false << false << "format version 2";
    // Byte 5 is the major version; without resealing, the stored check no longer fits.
    QTest::newRow("header check") << with(g, 5, 9) << false << false << "header check failed";
    QTest::newRow("body cut short") << g.left(g.size() - 1) << false << false << "does not match";
    QTest::newRow("body length") << resealed(longer) << false << false << "does not match";
    // Flips one bit of the body. The header check doesn't cover the body, so it still passes and
    // the body's own check has to catch this.
    QTest::newRow("body check") << with(g, g.size() - 1, char(g[g.size() - 1] ^ 1)) << false << false
                                << "body check failed";
    QTest::newRow("month 13") << resealed(with(g, 8, 13)) << false << false << "2017-13-10 is not a real date";
    QTest::newRow("30 February") << resealed(with(with(g, 8, 2), 9, 30)) << false << false << "not a real date";
    QTest::newRow("article not terminated") << resealed(article) << false << false << "not terminated";
}

void tst_firmwarefile::inspect()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, recognised);
    QFETCH(bool, usable);
    QFETCH(QString, problem);

    const QString path = writeFile(m_dir, QStringLiteral("inspect.zvo"), file);
    QVERIFY(!path.isEmpty());
    const zvoFirmwareFileInfo info = zvoInspectFirmwareFile(path);
    QCOMPARE(info.recognised, recognised);
    QCOMPARE(info.usable, usable);
    // Every string contains the empty string, so contains() alone would accept any problem for a
    // valid file.
    if (problem.isEmpty())
        QVERIFY2(info.problem.isEmpty(), qPrintable(info.problem));
    else
        QVERIFY2(info.problem.contains(problem), qPrintable(info.problem));
    if (recognised) {
        QCOMPARE(info.article, sample().article);
        QCOMPARE(info.major, 4);
        QCOMPARE(info.minor, 61);
        QCOMPARE(info.date, QDate(2017, 1, 10));
    } else {
        // Holds even where the article bytes are intact, as with a failed body check: a rejected
        // file hands out no details.
        QVERIFY(info.article.isEmpty());
        QCOMPARE(info.major, 0);
        QVERIFY(info.date.isNull());
    }
}

// The bytes the module reads, field by field: a mistake here would still
// read back through our own parser.
void tst_firmwarefile::layout()
{
    const QByteArray f = good(300);
    QCOMPARE(f.size(), kHeaderSize + 300);
    // In order: magic, format version, major, minor, year less 2000, month, day and two zero
    // bytes. 2017 becomes 0x11.
    QCOMPARE(f.left(12).toHex(), QByteArray("5a564657" "01" "04" "3d" "11010a" "0000"));
    QCOMPARE(f.mid(12, 32), QByteArray("64358").append(QByteArray(27, '\0')));
    QCOMPARE(f.mid(44, 4).toHex(), QByteArray("0000012c"));
    // number() drops leading zeros, so the text is padded to eight digits to match toHex().
    QCOMPARE(f.mid(48, 4).toHex(), QByteArray::number(zlibCrc(f.mid(kHeaderSize)), 16).rightJustified(8, '0'));
    QCOMPARE(f.mid(52, 4).toHex(), QByteArray::number(zlibCrc(f.left(52)), 16).rightJustified(8, '0'));
    QCOMPARE(f.mid(kHeaderSize), body(300));

    // the longest article that fits keeps its terminating zero
    zvoFirmwareFileInfo info = sample();
    info.article = QString(kArticleSize - 1, QLatin1Char('9'));
    const QByteArray longest = zvoBuildFirmwareFile(info, body(1));
    QCOMPARE(longest.at(12 + kArticleSize - 1), '\0');
    QCOMPARE(zvoParseFirmwareFile(longest).article, info.article);
}

void tst_firmwarefile::builderRefuses_data()
{
    QTest::addColumn<QString>("article");
    QTest::addColumn<int>("major");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("bodySize");

    QTest::newRow("article of 32 bytes") << QString(32, QLatin1Char('1')) << 4 << QDate(2017, 1, 10) << 10;
    QTest::newRow("article not Latin-1") << QStringLiteral("64358\u20ac") << 4 << QDate(2017, 1, 10) << 10;
    // The major version has one byte, so 255 is the largest that fits.
    QTest::newRow("major 256") << QStringLiteral("64358") << 256 << QDate(2017, 1, 10) << 10;
    // The year is one byte counted from 2000, giving 2000 to 2255; 1999 would be -1 and 2256 would
    // be 256.
    QTest::newRow("year 1999") << QStringLiteral("64358") << 4 << QDate(1999, 12, 31) << 10;
    QTest::newRow("year 2256") << QStringLiteral("64358") << 4 << QDate(2256, 1, 1) << 10;
    QTest::newRow("no date") << QStringLiteral("64358") << 4 << QDate() << 10;
    QTest::newRow("larger than the drive") << QStringLiteral("64358") << 4 << QDate(2017, 1, 10)
                                           << kMaxFileSize - kHeaderSize + 1;
}

void tst_firmwarefile::builderRefuses()
{
    QFETCH(QString, article);
    QFETCH(int, major);
    QFETCH(QDate, date);
    QFETCH(int, bodySize);
    zvoFirmwareFileInfo info = sample();
    info.article = article;
    info.major = major;
    info.date = date;
    QVERIFY(zvoBuildFirmwareFile(info, body(bodySize)).isEmpty());
}

void tst_firmwarefile::unreadable_data()
{
    QTest::addColumn<QString>("kind");
    // Has no branch in unreadable(): nothing is created at the path.
    QTest::newRow("missing") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("FIFO") << "FIFO";
    QTest::newRow("device") << "device";
}

void tst_firmwarefile::unreadable()
{
    QFETCH(QString, kind);
    // A fresh folder per row, because a row may leave a directory, FIFO or link under the same
    // name.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("firmware.zvo"));
    // Declared after dir, so it is destroyed before the folder that holds it is removed.
    std::unique_ptr<zvoTest::Fifo> fifo;
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("FIFO")) {
        if (!zvoTest::Fifo::available())
            QSKIP("no FIFOs here");
        fifo.reset(new zvoTest::Fifo(path));
        QVERIFY(fifo->made());
    } else if (kind == QLatin1String("device")) {
        if (!QFileInfo::exists(QStringLiteral("/dev/zero")))
            QSKIP("no /dev/zero here");
        // Reading /dev/zero never reaches an end, so the inspector must turn it down rather than
        // read it through.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    }

    const zvoFirmwareFileInfo info = zvoInspectFirmwareFile(path);
    if (fifo)
        QVERIFY2(!fifo->tripped(), "the FIFO was opened and waited on");
    QVERIFY(!info.recognised);
    QVERIFY(!info.usable);
    QVERIFY2(info.problem.startsWith(QLatin1String("the file cannot be read: ")), qPrintable(info.problem));
    // A reason has to follow the prefix.
    QVERIFY2(info.problem.size() > int(qstrlen("the file cannot be read: ")), qPrintable(info.problem));
}

ZVO_TEST_MAIN(tst_firmwarefile)
#include "tst_firmwarefile.moc"

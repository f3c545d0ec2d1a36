// zvo_datasettool: turns a readable car list (JSON) into the scrambled
// container the tool embeds and stores, and back.
//
//   zvo_datasettool encode <list.json> <list.zvo> [--expect-version N]
//   zvo_datasettool decode <list.zvo>
//
// encode checks the list, writes the container and reads it back to make
// sure it decodes to the same list. decode prints the list as JSON.

#include "listofcarsdataset.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include <cstdio>

namespace {

// Converts a car list between JSON and its container file. main() picks the direction; encode()
// parses the source, has checkList() validate it before anything is written, then writes the
// container and compares what a second decoder reads back. decode() prints to standard output only
// a list that decoded without error. Errors go through fail(), which prints to standard error and
// returns 1, so callers can return its result as the exit code; wrong arguments give 2.
int fail(const QString &message)
{
    std::fprintf(stderr, "zvo_datasettool: %s\n", message.toLocal8Bit().constData());
    return 1;
}

bool isWholeNumberIn(const QJsonValue &value, int low, int high)
{
    // A missing key yields an undefined value, which also fails here, so callers need no separate
    // check for presence.
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The range test comes first because converting a double outside the range of int is
    // undefined. 7.0 passes; 7.5 becomes 7 and is refused.
    return d >= low && d <= high && d == double(int(d));
}

// Checks an entry array; returns an error text or an empty text.
QString checkEntries(const QJsonObject &list, const QString &name, int maxId, bool withMap)
{
    const QJsonValue value = list.value(name);
    if (!value.isArray())
        return QStringLiteral("\"%1\" must be an array").arg(name);
    // IDs must be unique within one array only; the same ID may occur again in another, since each
    // call starts with an empty set.
    QSet<int> seen;
    const QJsonArray entries = value.toArray();
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        const QString where = QStringLiteral("\"%1\" entry %2").arg(name).arg(i);
        if (!entries.at(i).isObject())
            return where + QStringLiteral(" is not an object");
        if (!isWholeNumberIn(entry.value(QLatin1String("ID")), 0, maxId))
            return where + QStringLiteral(": \"ID\" must be a whole number 0..%1").arg(maxId);
        const int id = entry.value(QLatin1String("ID")).toInt();
        if (seen.contains(id))
            return where + QStringLiteral(": \"ID\" %1 occurs twice").arg(id);
        seen.insert(id);
        if (!entry.value(QLatin1String("Label")).isString())
            return where + QStringLiteral(": \"Label\" must be a text");
        if (withMap) {
            const QJsonValue map = entry.value(QLatin1String("Map"));
            if (!map.isString())
                return where + QStringLiteral(": \"Map\" must be a text");
            const QString mapName = map.toString();
            // An empty Map is allowed and refers to no array. Any other text must be the key of an
            // array in the same list; its entries are checked by checkList().
            if (!mapName.isEmpty() && !list.value(mapName).isArray())
                return where + QStringLiteral(": \"Map\" names no array \"%1\"").arg(mapName);
        }
    }
    return QString();
}

QString checkList(const QJsonObject &list, int expectVersion)
{
    const QJsonValue version = list.value(QLatin1String("DatasetVersion"));
    // The upper limit matches the quint16 that encode() compares the decoded version with.
    if (!isWholeNumberIn(version, 1, 65535))
        return QStringLiteral("\"DatasetVersion\" must be a whole number 1..65535");
    // A negative expectVersion means that any version will do; main() passes -1 when the option is
    // absent.
    if (expectVersion >= 0 && version.toInt() != expectVersion)
        return QStringLiteral("\"DatasetVersion\" is %1, expected %2").arg(version.toInt()).arg(expectVersion);

    // Only car entries carry a Map. ESM IDs stop at 255, the others at 65535.
    QString error = checkEntries(list, QStringLiteral("CARS"), 65535, true);
    if (error.isEmpty())
        error = checkEntries(list, QStringLiteral("ESM"), 255, false);
    if (!error.isEmpty())
        return error;
    if (carLabel(list, 0xFFFE) == QLatin1String("?"))
        return QStringLiteral("\"CARS\" needs the entry with \"ID\" 65534 that heads the vehicle list");

    // Every key not named below must be an entry array, so a stray number or text at the top level
    // is refused, and so is a faulty array that no car refers to.
    for (auto it = list.constBegin(); it != list.constEnd(); ++it) {
        const QString name = it.key();
        if (name == QLatin1String("DatasetVersion") || name == QLatin1String("CRC")
            || name == QLatin1String("CARS") || name == QLatin1String("ESM"))
            continue;
        error = checkEntries(list, name, 65535, false);
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

int encode(const QString &sourcePath, const QString &targetPath, int expectVersion)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(sourcePath, source.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(source.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("%1: at offset %2: %3")
                        .arg(sourcePath).arg(parseError.offset).arg(parseError.errorString()));
    if (!document.isObject())
        return fail(QStringLiteral("%1: the list must be a JSON object").arg(sourcePath));
    const QJsonObject list = document.object();
    const QString error = checkList(list, expectVersion);
    if (!error.isEmpty())
        return fail(QStringLiteral("%1: %2").arg(sourcePath, error));

    listOfCarsDataset encoder;
    // The encoder returns Base64 text, while the file holds the raw bytes, so the text is decoded
    // before writing.
    const QByteArray container = QByteArray::fromBase64(encodeDatasetText(encoder, list).toLatin1());

    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an existing target as it was.
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly) || target.write(container) != container.size()
        || !target.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(targetPath, target.errorString()));

    // Read it back as the program will.
    listOfCarsDataset decoder;
    // A fresh object does the decoding, so nothing left over from encoding can make the comparison
    // succeed. CRC is taken out on both sides and so plays no part in it.
    QJsonObject decoded = decodeDatasetFile(decoder, targetPath);
    decoded.remove(QLatin1String("CRC"));
    QJsonObject expected = list;
    expected.remove(QLatin1String("CRC"));
    if (decoder.errorCode != 0 || decoded != expected
        || decoder.DatasetVersion != quint16(list.value(QLatin1String("DatasetVersion")).toInt())) {
        // The commit has already replaced any earlier file, so a container that failed the
        // comparison is removed rather than left for use.
        QFile::remove(targetPath);
        return fail(QStringLiteral("%1 does not decode to the source list").arg(targetPath));
    }
    return 0;
}

int decode(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    listOfCarsDataset decoder;
    const QJsonObject list = decodeDatasetBytes(decoder, file.readAll());
    // The error code is tested before the list, so that a decoding error is not reported as an
    // empty container.
    if (decoder.errorCode != 0)
        return fail(QStringLiteral("%1: not a car-list container of this build (error %2)")
                        .arg(path).arg(decoder.errorCode));
    if (list.isEmpty())
        return fail(QStringLiteral("%1: the container holds no list").arg(path));
    const QByteArray text = QJsonDocument(list).toJson(QJsonDocument::Indented);
    // Writes the bytes with their length, as UTF-8 from toJson(), without conversion to the local
    // encoding.
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: zvo_datasettool encode <list.json> <list.zvo> [--expect-version N]\n"
                 "       zvo_datasettool decode <list.zvo>\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    if (args.size() >= 3 && args.at(0) == QLatin1String("encode")) {
        int expectVersion = -1;
        // Only three or exactly five arguments are valid for encode; four, or an N that is not a
        // whole number, lead to the usage text.
        if (args.size() == 5 && args.at(3) == QLatin1String("--expect-version")) {
            bool ok = false;
            expectVersion = args.at(4).toInt(&ok);
            if (!ok)
                return usage();
        } else if (args.size() != 3) {
            return usage();
        }
        return encode(args.at(1), args.at(2), expectVersion);
    }
    if (args.size() == 2 && args.at(0) == QLatin1String("decode"))
        return decode(args.at(1));
    return usage();
}

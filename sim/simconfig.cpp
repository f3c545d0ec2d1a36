/*
 * Turns the emulator's command line into a checked SimConfig and works out the defaults that
 * depend on other values. parseCommandLine passes values through small range-checking helpers and
 * stops at the first bad one, leaving a message for the caller. The brand functions join a short
 * list of names with the tool's own label table, so firmware file names are looked up there, not
 * written here. Once the settings are final, stateFileOf picks the state file and identityOf
 * hashes its absolute path into a serial number and location, so a changed path gives a new
 * identity unless both were set explicitly.
 */
#include "simconfig.h"

#include "firmwareimage.h"
#include "manufacturerdetails.h"
#include "zvo_protocol.h"
#include "zvodevices.h"

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>

namespace zvoSim {

namespace {

// Brand names and the labels of their update drives, in the tool's order.
// The firmware file of each comes from the tool's table.
struct BrandName {
    const char *name;
    // Key into the tool's table. An entry whose label the tool does not know is left out of
    // brands().
    const char *label;
};
// Order matters: the first entry that the tool's table also knows becomes the default brand.
constexpr BrandName kBrandNames[] = {
    {"Zelvano", "ZELVANOFLSH"},
    {"Quillon", "QUILLONXDRV"},
    {"Mirsavo", "MIRSAVOLTRA"},
};

// The tool's firmware file for a drive label ("/firmware.zvo" -> "firmware.zvo");
// empty when the tool does not know the label.
QString toolFirmwareFile(const QString &label)
{
    // A fresh table object for each lookup, so no selection carries over from one label to the
    // next. The label has to be matched before the file name is asked for.
    manufacturerDetails table;
    if (!table.matchLabel(label))
        return {};
    QString file = table.firmwareFileName();
    // Strips every leading slash, not just one, because Brand::firmwareFile is a name in the
    // drive's root and not an absolute path.
    while (file.startsWith(QLatin1Char('/')))
        file.remove(0, 1);
    return file;
}

} // namespace

const QVector<Brand> &brands()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. SimConfig's default brand already calls this, so the table has to build itself
    // on demand without any set-up call.
    static const QVector<Brand> table = [] {
        QVector<Brand> t;
        for (const BrandName &b : kBrandNames) {
            const QString label = QLatin1String(b.label);
            const QString file = toolFirmwareFile(label);
            // An empty file name means the tool would not recognise the drive, so the brand is
            // dropped. The list may therefore be shorter than kBrandNames, or even empty.
            if (!file.isEmpty())
                t.append(Brand{QLatin1String(b.name), label, file});
        }
        return t;
    }();
    return table;
}

// value(0) gives a Brand with empty strings when the list is empty, where an index would be out of
// range. parseCommandLine recognises that case by the empty label.
Brand defaultBrand() { return brands().value(0); }

// Searches the named brands first, then asks the tool's table directly. `out` is written only on
// success, so a caller's earlier brand survives a failed search.
bool findBrand(const QString &nameOrLabel, Brand *out)
{
    for (const Brand &b : brands()) {
        // Labels compare exactly but names ignore case: "quillon" finds the brand, while its label
        // in lower case does not match here.
        if (b.label == nameOrLabel || b.name.compare(nameOrLabel, Qt::CaseInsensitive) == 0) {
            *out = b;
            return true;
        }
    }
    // A label of the tool's table that has no name here: the label is the name.
    const QString file = toolFirmwareFile(nameOrLabel);
    if (file.isEmpty())
        return false;
    *out = Brand{nameOrLabel, nameOrLabel, file};
    return true;
}

QString defaultStateFile(const QString &article)
{
    QString safe = article;
    // Each character outside the set becomes one underscore, so "A/1" gives module-A_1.json and a
    // slash in the article cannot add a directory level. The mapping is not unique: "A 1" leads to
    // the same file.
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return zvoDevices::simulatedDeviceDirectory() + QStringLiteral("/state/module-") + safe
        + QStringLiteral(".json");
}

QString stateFileOf(const SimConfig &config)
{
    return config.stateFile.isEmpty() ? defaultStateFile(config.article) : config.stateFile;
}

// The article counts only through the default state file's name: with an explicit state file,
// changing the article leaves the identity alone.
zvoDeviceIdentity identityOf(const SimConfig &config)
{
    // Made absolute so that a relative and a full spelling of one location hash alike. A relative
    // path is resolved against the current directory, so starting elsewhere gives another
    // identity.
    const QByteArray path = QFileInfo(stateFileOf(config)).absoluteFilePath().toUtf8();
    // Four bytes of the hash make eight hex digits. The hash only spreads paths over short
    // identifiers, so two paths could in principle share one.
    const QByteArray digits = QCryptographicHash::hash(path, QCryptographicHash::Sha1).left(4).toHex();
    zvoDeviceIdentity id;
    // value_or falls back only when the option was not set at all. An explicitly empty text is
    // kept, which is how a module without a serial number is asked for. The serial takes the
    // digits in upper case, the location in lower case.
    id.serialNumber = config.serialNumber.value_or(QStringLiteral("SIM") + QString::fromLatin1(digits.toUpper()));
    id.location = config.location.value_or(QStringLiteral("sim:") + QString::fromLatin1(digits));
    return id;
}

QVector<quint16> defaultObjectList()
{
    QVector<quint16> ids = {ZVO_OBJ_ARTICLE,        ZVO_OBJ_SW_VERSION,    ZVO_OBJ_OBJECT_LIST,
                            ZVO_OBJ_UPDATE_MODE,    ZVO_OBJ_REQUIRED_APP,  ZVO_OBJ_CONSOLE,
                            ZVO_OBJ_TEST_SPEED,     ZVO_OBJ_CAPABILITIES,  ZVO_OBJ_ACTIVE_PROFILE,
                            ZVO_OBJ_CARS,           ZVO_OBJ_SYSTEM_STATUS, ZVO_OBJ_FACTORY_DEFAULTS,
                            ZVO_OBJ_DRIVE_SELECT,   ZVO_OBJ_CC_LEVER,      ZVO_OBJ_ESM,
                            ZVO_OBJ_IGNORE_DS};
    // Profile objects have consecutive ids, so the range is appended after the fixed ones.
    for (quint16 id = ZVO_OBJ_PROFILE_FIRST; id <= ZVO_OBJ_PROFILE_LAST; ++id)
        ids << id;
    return ids;
}

namespace {

// Reads a whole number in min..max, both included. `out` keeps its old value on failure. Callers
// choose bounds that fit the target type, which is what makes their narrowing casts lossless.
bool parseNumber(const QString &text, qint64 min, qint64 max, qint64 &out)
{
    bool ok = false;
    // Base 0 follows the C convention: "0x104" is 260, and a leading zero means octal, so "010" is
    // 8. Text that is empty after trimming fails through `ok`.
    const qint64 v = text.trimmed().toLongLong(&ok, 0);   // 0x.. hex, else decimal
    if (!ok || v < min || v > max)
        return false;
    out = v;
    return true;
}

bool parseFraction(const QString &text, double &out)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Written as a negated range test so that NaN is refused too: both comparisons are false for
    // it, and the negation turns that into a failure. The tests v < 0 and v > 1 would let it
    // through.
    if (!ok || !(v >= 0.0 && v <= 1.0))
        return false;
    out = v;
    return true;
}

} // namespace

// Checks run in a fixed order: syntax, help, stray arguments, brand table, then the single
// options. Values go into `config` as they are accepted, so after Error it may be partly changed
// and should not be used.
ParseResult parseCommandLine(const QStringList &arguments, SimConfig &config, QString &out)
{
    // The first element of `arguments` is taken as the program name and skipped, as
    // QCommandLineParser expects.
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Emulates a Tonwerk module: a serial port (pseudo-terminal) that speaks the module's "
        "side of the link, and its update drive. Devices are announced in the simulated-device "
        "directory under the runtime directory (XDG_RUNTIME_DIR); the tool lists them when it is "
        "started with ZVO_SIMULATED_DEVICES=1. Faults on the link are drawn from one random "
        "generator (--seed)."));
    const QCommandLineOption help = p.addHelpOption();
    // The defaults in these texts are only descriptions; none is given to the parser. The real
    // ones are SimConfig's initialisers, so a changed default has to be changed in both places. It
    // is also why the code below asks isSet() before reading most values.
    const QCommandLineOption article({QStringLiteral("article")},
        QStringLiteral("Article number (object 1). Default 64358."), QStringLiteral("text"));
    const QCommandLineOption swVersion({QStringLiteral("sw-version")},
        QStringLiteral("Software version major.minor (object 2). Default 4.60."), QStringLiteral("x.y"));
    const QCommandLineOption swDate({QStringLiteral("sw-date")},
        QStringLiteral("Software date, e.g. 2016-04-08 (default), 08-04-2016 or 16-4-8."),
        QStringLiteral("date"));
    const QCommandLineOption reqVersion({QStringLiteral("required-app-version")},
        QStringLiteral("Application version the module requires (object 5). Default: the tool's "
                       "version, %1.").arg(QStringLiteral(ZVO_VERSION_STRING)),
        QStringLiteral("x.y.z"));
    const QCommandLineOption reqDate({QStringLiteral("required-app-date")},
        QStringLiteral("Release date of that application. Default: the tool's release date, %1.")
            .arg(QDate(ZVO_RELEASE_YEAR, ZVO_RELEASE_MONTH, ZVO_RELEASE_DAY).toString(Qt::ISODate)),
        QStringLiteral("date"));
    const QCommandLineOption objects({QStringLiteral("objects")},
        QStringLiteral("Object list (object 3), comma-separated ids, e.g. 1,2,3,5,0x104,0x201. "
                       "Default: every object."), QStringLiteral("ids"));
    const QCommandLineOption carId({QStringLiteral("car-id")},
        QStringLiteral("Factory car selection. Default 4101."), QStringLiteral("id"));
    const QCommandLineOption connections({QStringLiteral("connections")},
        QStringLiteral("Connection bits of the status: 1 ESM, 2 CAN 1, 4 CAN 2. Default 7."),
        QStringLiteral("bits"));
    const QCommandLineOption signalBits({QStringLiteral("signals")},
        QStringLiteral("Detected-signal bits of the status: 1 throttle, 2 engine speed, 4 drive "
                       "select, 8 cruise-control lever, 16 vehicle speed. Default 0x1F."),
        QStringLiteral("bits"));
    const QCommandLineOption state({QStringLiteral("state")},
        QStringLiteral("State file (JSON) for stored settings. Default: "
                       "<runtime dir>/zvoTonwerk/state/module-<article>.json."), QStringLiteral("file"));
    const QCommandLineOption serial({QStringLiteral("serial")},
        QStringLiteral("USB serial number announced for the port and the update drive; an empty "
                       "text announces none. Default: \"SIM\" and 8 hex digits derived from the "
                       "state file's absolute path."), QStringLiteral("text"));
    const QCommandLineOption location({QStringLiteral("location")},
        QStringLiteral("Physical place (where it is plugged in) announced for the port and the "
                       "update drive; an empty text announces none. Default: \"sim:\" and 8 hex "
                       "digits derived from the state file's absolute path."), QStringLiteral("text"));
    const QCommandLineOption latency({QStringLiteral("latency")},
        QStringLiteral("Delay before the module answers a message, ms. Default 0."), QStringLiteral("ms"));
    // The help text lists the brands actually found in the tool's table, so it stays in step with
    // what findBrand accepts by name.
    QStringList brandNames;
    for (const Brand &b : brands())
        brandNames << QStringLiteral("%1 (%2, %3)").arg(b.name, b.label, b.firmwareFile);
    const QCommandLineOption brand({QStringLiteral("brand")},
        QStringLiteral("Brand of the update drive, by name or volume label: %1. Default %2. "
                       "Labels and file names are those of the tool's brand table.")
            .arg(brandNames.join(QStringLiteral(", ")), defaultBrand().name),
        QStringLiteral("name"));
    const QCommandLineOption seed({QStringLiteral("seed")},
        QStringLiteral("Seed of the fault injection: one random generator decides every fault, so "
                       "the same seed and the same traffic give the same faults. Default 1."),
        QStringLiteral("n"));
    const QCommandLineOption badCheck({QStringLiteral("fault-bad-check")},
        QStringLiteral("Probability (0..1) that a data frame the module sends (first send or "
                       "repeat) goes out with a spoiled check; the tool answers it with NAK."),
        QStringLiteral("p"));
    const QCommandLineOption dropAck({QStringLiteral("fault-drop-ack")},
        QStringLiteral("Probability (0..1) that an ACK the module would send is not sent; the "
                       "tool repeats its frame after its time-out."), QStringLiteral("p"));
    const QCommandLineOption ignoreFrame({QStringLiteral("fault-ignore-frame")},
        QStringLiteral("Probability (0..1) that a received frame is ignored altogether, ACK and "
                       "NAK frames included: no answer, no effect."), QStringLiteral("p"));
    const QCommandLineOption spoilReceived({QStringLiteral("fault-spoil-received")},
        QStringLiteral("Probability (0..1) that a received frame is damaged before the module's "
                       "receiver sees it, as by a line error: it fails its check and gets a NAK."),
        QStringLiteral("p"));
    const QCommandLineOption nakGood({QStringLiteral("fault-nak-good")},
        QStringLiteral("Probability (0..1) that a good received data frame is taken but answered "
                       "with NAK instead of ACK: the tool repeats it, and a repeated later "
                       "fragment no longer fits the message, so the tool must send the message "
                       "again from its first frame."), QStringLiteral("p"));
    const QCommandLineOption ackDelay({QStringLiteral("ack-delay")},
        QStringLiteral("Write every ACK this many ms late (in order; data frames and NAKs are not "
                       "delayed), as a module behind a slow USB serial link. Default 0."),
        QStringLiteral("ms"));
    const QCommandLineOption busyAfterStore({QStringLiteral("busy-after-store")},
        QStringLiteral("After the module takes a store, a profile's factory defaults or the "
                       "module's factory defaults, it serves the line only after this many ms "
                       "(writing its flash): nothing is read or written meanwhile. Default 0."),
        QStringLiteral("ms"));
    const QCommandLineOption unplugAfter({QStringLiteral("unplug-after")},
        QStringLiteral("Unplug once, this many ms after the start (as the console command "
                       "\"unplug\")."), QStringLiteral("ms"));
    // Without a value name the parser treats this option as a plain switch that takes no argument.
    const QCommandLineOption updateMode({QStringLiteral("update-mode")},
        QStringLiteral("Start in update mode (as the update drive)."));
    const QCommandLineOption trace({QStringLiteral("trace")},
        QStringLiteral("Write every message received from the tool to stderr as "
                       "\"zvo-module-sim: request <object> <command> <data>\" (hex)."));
    const QCommandLineOption makeFirmware({QStringLiteral("make-firmware")},
        QStringLiteral("Only write a valid firmware file for --article, --fw-version and "
                       "--fw-date to <file> and exit."), QStringLiteral("file"));
    const QCommandLineOption fwVersion({QStringLiteral("fw-version")},
        QStringLiteral("Version for --make-firmware. Default 4.61."), QStringLiteral("x.y"));
    const QCommandLineOption fwDate({QStringLiteral("fw-date")},
        QStringLiteral("Date for --make-firmware. Default 2017-01-10."), QStringLiteral("date"));
    const QCommandLineOption fwSize({QStringLiteral("fw-size")},
        QStringLiteral("Body size in bytes for --make-firmware. Default 16384."), QStringLiteral("bytes"));
    // An option declared above but missing from this list is unknown to the parser, and using it
    // on the command line would be an error.
    p.addOptions({article, swVersion, swDate, reqVersion, reqDate, objects, carId, connections,
                  signalBits, state, serial, location, latency, brand, seed, badCheck, dropAck, ignoreFrame,
                  spoilReceived, nakGood, ackDelay, busyAfterStore, unplugAfter, updateMode, trace, makeFirmware, fwVersion, fwDate, fwSize});

    // parse() reports a problem through its result, whereas process() would print and end the
    // program itself. The caller thus decides where the text goes.
    if (!p.parse(arguments)) {
        out = p.errorText();
        return ParseResult::Error;
    }
    // addHelpOption() also registers "help-all", which the returned option does not cover, hence
    // the query by name. Help comes before the value checks, so it is shown even beside an invalid
    // value, though not beside an unknown option.
    if (p.isSet(help) || p.isSet(QStringLiteral("help-all"))) {
        out = p.helpText();
        return ParseResult::Exit;
    }
    if (!p.positionalArguments().isEmpty()) {
        out = QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first());
        return ParseResult::Error;
    }
    // Returns Error as well as filling `out`, so that a check can report and leave in one
    // statement.
    auto fail = [&out](const QCommandLineOption &o, const QString &value) {
        out = QStringLiteral("invalid value for --%1: %2").arg(o.names().first(), value);
        return ParseResult::Error;
    };

    // Happens when defaultBrand() found nothing. It comes after the help branch, so the help text
    // can still be read in that case.
    if (config.brand.label.isEmpty()) {
        out = QStringLiteral("the tool's brand table names none of the emulator's brands");
        return ParseResult::Error;
    }
    if (p.isSet(article)) {
        config.article = p.value(article);
        // Accepts 1 to 31 characters without a NUL. Latin-1 uses one byte for each character, so
        // 31 pass and 32 are refused.
        if (config.article.isEmpty() || config.article.toLatin1().size() >= 32
            || config.article.toLatin1().contains('\0'))
            return fail(article, config.article);
    }
    if (p.isSet(swVersion)) {
        if (!parseVersion2(p.value(swVersion), config.swMajor, config.swMinor))
            return fail(swVersion, p.value(swVersion));
        // Either the version or the date sets this flag; the one not given keeps its default.
        config.swGiven = true;
    }
    if (p.isSet(swDate)) {
        config.swDate = parseDate(p.value(swDate));
        if (!config.swDate.isValid())
            return fail(swDate, p.value(swDate));
        config.swGiven = true;
    }
    if (p.isSet(reqVersion)
        && !parseVersion3(p.value(reqVersion), config.reqMajor, config.reqMinor, config.reqPatch))
        return fail(reqVersion, p.value(reqVersion));
    if (p.isSet(reqDate)) {
        config.reqDate = parseDate(p.value(reqDate));
        if (!config.reqDate.isValid())
            return fail(reqDate, p.value(reqDate));
    }
    // Set again here so that the result does not depend on what the caller had in the list.
    config.objects = defaultObjectList();
    if (p.isSet(objects)) {
        config.objects.clear();
        // Empty parts are skipped, so "1,,2" gives 1 and 2, and an empty text gives an empty list.
        // A part holding only a space is not empty and fails in parseNumber. Order and duplicates
        // are kept as typed.
        const QStringList parts = p.value(objects).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            qint64 id = 0;
            if (!parseNumber(part, 1, 0xFFD, id))
                return fail(objects, part);
            config.objects << quint16(id);
        }
    }
    // Shared by the numeric options below. Each one reads it only after its own parseNumber has
    // succeeded, so no value leaks from one option to the next.
    qint64 n = 0;
    if (p.isSet(carId)) {
        if (!parseNumber(p.value(carId), 0, 0xFFFF, n))
            return fail(carId, p.value(carId));
        config.carId = quint16(n);
    }
    if (p.isSet(connections)) {
        if (!parseNumber(p.value(connections), 0, 0xFF, n))
            return fail(connections, p.value(connections));
        config.connections = quint8(n);
    }
    if (p.isSet(signalBits)) {
        if (!parseNumber(p.value(signalBits), 0, 0xFF, n))
            return fail(signalBits, p.value(signalBits));
        config.signalBits = quint8(n);
    }
    // Without the option this is an empty string, which stateFileOf() replaces with the default
    // path.
    config.stateFile = p.value(state);
    // The isSet() test keeps "not given" apart from "given as empty": the first leaves the
    // optional unset and the identity derived, the second announces none.
    if (p.isSet(serial))
        config.serialNumber = p.value(serial);
    if (p.isSet(location))
        config.location = p.value(location);
    if (p.isSet(latency)) {
        if (!parseNumber(p.value(latency), 0, 60000, n))
            return fail(latency, p.value(latency));
        config.latencyMs = int(n);
    }
    if (p.isSet(brand)) {
        if (!findBrand(p.value(brand), &config.brand))
            return fail(brand, p.value(brand));
    }
    if (p.isSet(seed)) {
        // The upper bound is the largest 32-bit value, parsed as 64-bit so that it does not
        // overflow before the cast.
        if (!parseNumber(p.value(seed), 0, 0xFFFFFFFFLL, n))
            return fail(seed, p.value(seed));
        config.seed = quint32(n);
    }
    // When the option is absent the && stops before parsing, and the probability stays at its
    // default of 0.
    if (p.isSet(badCheck) && !parseFraction(p.value(badCheck), config.faultBadCheck))
        return fail(badCheck, p.value(badCheck));
    if (p.isSet(dropAck) && !parseFraction(p.value(dropAck), config.faultDropAck))
        return fail(dropAck, p.value(dropAck));
    if (p.isSet(ignoreFrame) && !parseFraction(p.value(ignoreFrame), config.faultIgnoreFrame))
        return fail(ignoreFrame, p.value(ignoreFrame));
    if (p.isSet(spoilReceived) && !parseFraction(p.value(spoilReceived), config.faultSpoilReceived))
        return fail(spoilReceived, p.value(spoilReceived));
    if (p.isSet(nakGood) && !parseFraction(p.value(nakGood), config.faultNakGood))
        return fail(nakGood, p.value(nakGood));
    if (p.isSet(ackDelay)) {
        if (!parseNumber(p.value(ackDelay), 0, 60000, n))
            return fail(ackDelay, p.value(ackDelay));
        config.ackDelayMs = int(n);
    }
    if (p.isSet(busyAfterStore)) {
        if (!parseNumber(p.value(busyAfterStore), 0, 60000, n))
            return fail(busyAfterStore, p.value(busyAfterStore));
        config.busyAfterStoreMs = int(n);
    }
    if (p.isSet(unplugAfter)) {
        // At most one day, 86,400,000 ms, which fits an int. Zero is a valid delay, so the default
        // of -1 is what marks the option as not given.
        if (!parseNumber(p.value(unplugAfter), 0, 24 * 3600 * 1000LL, n))
            return fail(unplugAfter, p.value(unplugAfter));
        config.unplugAfterMs = int(n);
    }
    config.startInUpdateMode = p.isSet(updateMode);
    config.trace = p.isSet(trace);
    // Empty when not asked for. The firmware options below are checked either way, so a bad date
    // stops a normal start too.
    config.makeFirmware = p.value(makeFirmware);
    if (p.isSet(fwVersion) && !parseVersion2(p.value(fwVersion), config.fwMajor, config.fwMinor))
        return fail(fwVersion, p.value(fwVersion));
    if (p.isSet(fwDate)) {
        config.fwDate = parseDate(p.value(fwDate));
        if (!config.fwDate.isValid())
            return fail(fwDate, p.value(fwDate));
    }
    if (p.isSet(fwSize)) {
        // The bound leaves room for the header, so header and body together stay within the
        // largest file size. Zero is accepted and means the default size.
        if (!parseNumber(p.value(fwSize), 0, kFirmwareMaxFileSize - kFirmwareHeaderSize, n))
            return fail(fwSize, p.value(fwSize));
        config.fwBodySize = int(n);
    }
    return ParseResult::Run;
}

} // namespace zvoSim

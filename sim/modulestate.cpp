/*
 * Answers the object requests sent to the emulated module and keeps the settings behind them in
 * memory and in a JSON state file. Settings exist twice: the stored copy, which goes into the
 * file, and the working copy, which read requests report. handle() decodes and checks a request;
 * most settings then pass through applySetting(), which changes the working copy alone for a
 * write, or saves first and changes both for a store. restart() copies stored over working, so a
 * value that was written but not stored lasts until then. Restarts and update mode are not carried
 * out here: the returned Outcome asks the caller for them.
 */
#include "modulestate.h"

#include "serial_object.h"
#include "zvo_protocol.h"
#include "zvoobjectcodec.h"
#include "zvoprofilecodec.h"
#include "zvoregularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <initializer_list>

namespace zvoSim {

namespace {

// One list serves both the check of a selected id and the list reported for ZVO_OBJ_ESM, so an id
// added here is accepted and announced together. Id 1 has to stay, as factorySettings() uses it.
constexpr quint8 kEsmIds[] = {1, 2, 3};
constexpr int kStateFormat = 1;
constexpr qint64 kMaxStateFileSize = 1024 * 1024;

bool isProfile(quint16 object)
{
    return zvoIsProfileObject(object);
}

// Takes an int so that values from the state file are compared before they are narrowed: load()
// passes -1 for a missing or non-integer id, and 257 would turn into 1 as a quint8.
bool knownEsm(int id)
{
    return std::find(std::begin(kEsmIds), std::end(kEsmIds), id) != std::end(kEsmIds);
}

// Drive-select table check: row count, range, uniqueness.
bool checkDriveSelect(quint16 carId, const QByteArray &rows, quint8 &d1, quint8 &d2)
{
    // A car without a mode selector has no valid table here, not even an empty one. load() handles
    // the empty table itself before it calls this.
    const int modes = ModuleState::selectorModeCount(carId);
    if (modes == 0) {
        d1 = ZVO_DETAIL_UNAVAILABLE;
        d2 = 0;
        return false;
    }
    // One row per profile plus row 0, the passive row. The received count goes back in d2, capped
    // at 255 to fit the byte.
    if (rows.size() != kProfileCount + 1) {
        d1 = ZVO_DETAIL_MALFORMED;
        d2 = quint8(std::min(rows.size(), 255));
        return false;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const int v = quint8(rows[i]);
        // Mode 0 means unassigned and passes for every car. With the 4 modes of car 4201, a 5 in
        // row 3 is refused with d2 = 3, the first offending row.
        if (v > modes) {
            d1 = ZVO_DETAIL_RANGE;
            d2 = quint8(i);
            return false;
        }
        // Only real modes must be unique; unassigned rows may repeat. In 0 1 2 1 the last row is
        // refused with d2 = 3, because the rows before it already hold mode 1.
        if (v != 0 && rows.left(i).contains(char(v))) {
            d1 = ZVO_DETAIL_DUPLICATE;
            d2 = quint8(i);
            return false;
        }
    }
    return true;
}

} // namespace

// Sets everything from the configuration, so the object is usable with factory settings at once.
// The state file is not read until load().
ModuleState::ModuleState(const SimConfig &config)
    : m_config(config),
      m_stateFile(stateFileOf(config)),
      m_connections(config.connections),
      m_signals(config.signalBits)
{
    m_firmware.article = config.article;
    m_firmware.major = config.swMajor;
    m_firmware.minor = config.swMinor;
    m_firmware.date = config.swDate;
    m_stored = factorySettings();
    m_working = m_stored;
}

// The configured car may lie outside this list. load(), handle() and value() each add it as a
// special case, so a change to how cars are accepted has to be made in all three.
QVector<quint16> ModuleState::supportedCars() { return {4101, 4102, 4201, 4301}; }

// Zero means the car has no selector, as for 4301: its default table is empty and drive-select
// writes are refused as unavailable.
int ModuleState::selectorModeCount(quint16 carId)
{
    switch (carId) {
    case 4101: case 4102: return 5;   // Comfort, Auto, Dynamic, Individual, Efficiency
    case 4201: return 4;              // Comfort, Normal, Sport, Offroad
    default: return 0;
    }
}

QByteArray ModuleState::defaultDriveSelect(quint16 carId)
{
    const int modes = selectorModeCount(carId);
    if (modes == 0)
        return {};
    // Passive row unassigned, then one mode per profile while modes last.
    QByteArray rows(kProfileCount + 1, '\0');
    // Both bounds are needed: the first keeps to modes the car has, the second keeps the index
    // inside the table. Car 4201 gets 0 1 2 3 4 and zeros for the profiles after the fourth. No
    // mode appears twice, so the result passes checkDriveSelect().
    for (int m = 1; m <= modes && m <= kProfileCount; ++m)
        rows[m] = char(m);
    return rows;
}

// Builds the factory curves by formula from the 1-based profile number, so the same n gives the
// same bytes in factorySettings() and in a reset of a single profile. An n outside the range is
// clamped, which keeps the options index valid.
QByteArray ModuleState::defaultProfile(int n)
{
    static const quint8 options[kProfileCount] = {0x01, 0x01, 0x03, 0x07, 0x09, 0x0B};
    n = std::clamp(n, 1, kProfileCount);
    // Volume in percent at the lowest speed point: 18 for profile 1, 58 for profile 6. The upper
    // points need the cap at 100, since 58 + 45 would give 103 at 7200.
    const int base = 10 + 8 * n;
    zvoProfile p;
    p.optionBits = options[n - 1];
    const auto set = [&p](int type, std::initializer_list<QPair<int, int>> points) {
        for (const auto &pt : points)
            p.maps[type].insert(pt.first, pt.second);
    };
    set(zvoMapVolume, {{800, base}, {2000, base + 15}, {4000, base + 30},
                       {6000, std::min(100, base + 40)}, {7200, std::min(100, base + 45)}});
    set(zvoMapRpmTranslation, {{800, 800}, {4000, 4000 + 100 * (n - 1)}, {7200, 7200}});
    set(zvoMapIrregularRun, {{600, 40 + 20 * n}, {1500, 10 * n}, {2500, 0}});
    set(zvoMapSpeedVolume, {{0, 100}, {60, 95 - n}, {130, 85 - 2 * n}, {340, 70}});
    set(zvoMapLoadFluctuation, {{600, 0}, {2500, 3 * n}, {5000, 2 * n}, {7200, 0}});
    set(zvoMapThrottleVolume, {{0, 50 + 5 * n}, {50, 75 + 3 * n}, {100, 100}});
    set(zvoMapEngineRoar, {{100, 50}, {250, 2000 + 150 * n}, {1500, 1200}, {3000, 0}});
    QByteArray chain;
    zvoBuildProfileChain(p, chain);   // a few dozen points: far below the limit
    return chain;
}

QByteArray ModuleState::capabilities() const
{
    ProfileCapabilities caps;
    caps.bytes[0] = 1;                     // valid record
    caps.bytes[1] = kProfileCount;         // not read by the tool: profile count
    caps.bytes[2] = 1;                     // volume map
    caps.bytes[3] = 1;                     // irregular-run map
    caps.bytes[4] = 1;                     // rpm translation map
    // The limit is split high byte first; 300 would be sent as 1 and 44. It is the same kPointMax
    // that checkProfile() enforces, so the announced and the accepted size agree.
    caps.bytes[7] = quint8(kPointMax >> 8);   // points per map
    caps.bytes[8] = quint8(kPointMax);
    caps.bytes[9] = zvoOptionProfileActive | zvoOptionPowerStart1 | zvoOptionPowerStart2
        | zvoOptionIrregularIdle;          // all four option switches
    caps.bytes[10] = 1;                    // speed-dependent volume
    caps.bytes[11] = 1;                    // engine roar
    caps.bytes[12] = 1;                    // load fluctuation
    caps.bytes[13] = 1;                    // throttle-dependent volume
    // the maps left out
    const struct {
        int type;
        int byte;
    } mapBytes[] = { { zvoMapVolume, 2 },      { zvoMapIrregularRun, 3 }, { zvoMapRpmTranslation, 4 },
                     { zvoMapSpeedVolume, 10 }, { zvoMapEngineRoar, 11 },  { zvoMapLoadFluctuation, 12 },
                     { zvoMapThrottleVolume, 13 } };
    // mapsOffered holds one bit per map type, and a cleared bit withdraws that map from the
    // announcement. Only this record changes: the factory profiles still carry all seven maps.
    for (const auto &m : mapBytes)
        if (!(m_config.mapsOffered & (1u << m.type)))
            caps.bytes[m.byte] = 0;
    return zvoEncodeCapabilities(caps);
}

// Fills d1 and d2 only on failure; callers preset them or ignore them on success. Too many points
// count as a range fault, every other fault as malformed. d2 is the index of the faulty record,
// and index 300 would be reported as 255.
bool ModuleState::checkProfile(const QByteArray &chain, quint8 &d1, quint8 &d2)
{
    const zvoProfileChainCheck check = zvoCheckProfileChain(chain, kPointMax);
    if (check.ok())
        return true;
    d1 = check.fault == zvoProfileChainCheck::TooManyPoints ? ZVO_DETAIL_RANGE : ZVO_DETAIL_MALFORMED;
    d2 = quint8(std::min(check.record, 255));
    return false;
}

// The car is the configured one, not one selected later, so a factory reset also undoes a car
// selection. carId must be set before driveSelect, whose default depends on it.
Settings ModuleState::factorySettings() const
{
    Settings s;
    s.carId = m_config.carId;
    s.esmId = 1;
    s.driveSelect = defaultDriveSelect(s.carId);
    s.cruiseControlLever = true;
    s.ignoreDriveSelect = false;
    for (int i = 0; i < kProfileCount; ++i)
        s.profiles[i] = defaultProfile(i + 1);
    return s;
}

// Drops values that were written but not stored. The active profile and the test speed are not
// part of the settings, so they fall back to 1 and 0. m_stored has to be up to date before the
// call.
void ModuleState::restart()
{
    m_working = m_stored;
    m_activeProfile = 1;
    m_testSpeed = 0;
    m_testSpeedProfile = 0;
}

// Does not fail: each problem becomes a message, and a missing or invalid field keeps its factory
// value while the other fields are still used. Every way out passes through restart(), so the
// working copy follows the stored one.
void ModuleState::load(QStringList &messages)
{
    m_stored = factorySettings();
    QFile file(m_stateFile);
    if (!file.exists()) {
        restart();
        return;
    }
    // Keeps unusable content for inspection instead of letting the next save() replace it. An
    // older .corrupt file is removed first because QFile::rename() does not overwrite, so one such
    // file is kept at most.
    auto setAside = [&](const QString &why) {
        const QString aside = m_stateFile + QStringLiteral(".corrupt");
        QFile::remove(aside);
        const bool moved = QFile::rename(m_stateFile, aside);
        messages << QStringLiteral("state file %1 unusable (%2); %3; starting from factory settings")
                        .arg(m_stateFile, why,
                             moved ? QStringLiteral("kept as ") + aside
                                   : QStringLiteral("left in place"));
    };
    // Tested before the file is opened, so that an oversized file is not read into memory.
    if (file.size() > kMaxStateFileSize) {
        setAside(QStringLiteral("larger than 1 MiB"));
        restart();
        return;
    }
    // Only a regular file: a FIFO given as the state file would never end
    // the read (and never be written either).
    QString why;
    // A file that cannot be opened is left where it is, without setAside(), since nothing is known
    // about its content.
    if (zvoFiles::openRegularFile(file, m_stateFile, &why) != zvoFiles::OpenResult::Opened) {
        messages << QStringLiteral("state file %1 not readable: %2; starting from factory settings")
                        .arg(m_stateFile, why);
        restart();
        return;
    }
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &perr);
    // Closed before a possible setAside(), because some platforms refuse to rename an open file.
    file.close();
    if (perr.error != QJsonParseError::NoError || !doc.isObject()) {
        setAside(perr.error != QJsonParseError::NoError ? perr.errorString()
                                                        : QStringLiteral("not a JSON object"));
        restart();
        return;
    }
    const QJsonObject o = doc.object();
    auto bad = [&](const QString &field) {
        messages << QStringLiteral("state file %1: \"%2\" invalid, factory value used")
                        .arg(m_stateFile, field);
    };

    // Fields are collected in a local copy on top of the factory values. Their order matters: the
    // car comes first because the drive-select table is checked against its modes.
    Settings s = m_stored;
    if (o.contains(QLatin1String("carId"))) {
        const int car = o.value(QLatin1String("carId")).toInt(-1);
        // The configured car is accepted too, even when it is 0, because save() writes a 0 in that
        // case and the file has to load again.
        if (supportedCars().contains(quint16(car)) || (car == m_config.carId && car >= 0)) {
            s.carId = quint16(car);
            // The factory table belongs to the configured car and may not fit this one. The new
            // default stands unless the file holds a valid table of its own.
            s.driveSelect = defaultDriveSelect(s.carId);
        } else {
            bad(QStringLiteral("carId"));
        }
    }
    if (o.contains(QLatin1String("esmId"))) {
        const int esm = o.value(QLatin1String("esmId")).toInt(-1);
        if (knownEsm(esm))
            s.esmId = quint8(esm);
        else
            bad(QStringLiteral("esmId"));
    }
    if (o.contains(QLatin1String("driveSelect"))) {
        const QJsonArray a = o.value(QLatin1String("driveSelect")).toArray();
        QByteArray rows;
        // toArray() turns a value of another type into an empty array, which would pass as the
        // empty table of a car without a selector. Hence the explicit type test.
        bool ok = o.value(QLatin1String("driveSelect")).isArray();
        for (const QJsonValue &v : a) {
            const int m = v.toInt(-1);
            // Tested before the narrowing to char below, where 300 would become 44. The -1 default
            // catches entries that are not whole numbers.
            ok = ok && m >= 0 && m <= 255;
            rows.append(char(m));
        }
        quint8 d1 = 0, d2 = 0;
        if (ok && (rows.isEmpty() ? selectorModeCount(s.carId) == 0
                                  : checkDriveSelect(s.carId, rows, d1, d2)))
            s.driveSelect = rows;
        else
            bad(QStringLiteral("driveSelect"));
    }
    for (const char *key : {"cruiseControlLever", "ignoreDriveSelect"}) {
        if (!o.contains(QLatin1String(key)))
            continue;
        const QJsonValue v = o.value(QLatin1String(key));
        // toBool() would quietly turn a number or a string into false, so anything but a real
        // boolean is reported and the factory value stays.
        if (!v.isBool()) {
            bad(QLatin1String(key));
            continue;
        }
        (qstrcmp(key, "cruiseControlLever") == 0 ? s.cruiseControlLever : s.ignoreDriveSelect) =
            v.toBool();
    }
    // A missing or wrongly typed entry gives an empty object here, which leaves all profiles at
    // their factory values. Keys are the 1-based profile numbers as text, as save() writes them.
    const QJsonObject profiles = o.value(QLatin1String("profiles")).toObject();
    for (int i = 0; i < kProfileCount; ++i) {
        const QString key = QString::number(i + 1);
        if (!profiles.contains(key))
            continue;
        const QJsonValue v = profiles.value(key);
        // Strict decoding is asked for because the default skips invalid characters and would
        // return different bytes for a damaged text.
        const auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        quint8 d1 = 0, d2 = 0;
        if (v.isString() && decoded && checkProfile(*decoded, d1, d2))
            s.profiles[i] = *decoded;
        else
            bad(QStringLiteral("profiles/") + key);
    }
    const QJsonObject fw = o.value(QLatin1String("firmware")).toObject();
    if (!fw.isEmpty()) {
        FirmwareInfo info;
        info.article = fw.value(QLatin1String("article")).toString();
        info.date = parseDate(fw.value(QLatin1String("date")).toString());
        quint8 major = 0, minor = 0;
        // A firmware record made for another article number is rejected, so changing the
        // configured article also drops the remembered version.
        if (info.article == m_config.article && info.date.isValid()
            && parseVersion2(fw.value(QLatin1String("version")).toString(), major, minor)) {
            info.major = major;
            info.minor = minor;
            m_firmwareInstalled = true;
            // A version given in the configuration wins over the recorded one. The installed flag
            // is set in both cases, so save() goes on writing a firmware entry.
            if (!m_config.swGiven)
                m_firmware = info;
        } else {
            bad(QStringLiteral("firmware"));
        }
    }
    m_stored = s;
    restart();
}

// Writes the settings passed in rather than m_stored, so callers can save a changed copy first and
// adopt it only on success. The firmware entry is the exception and comes from the members.
bool ModuleState::save(const Settings &s, QString *error)
{
    QJsonObject o;
    o.insert(QStringLiteral("format"), kStateFormat);
    o.insert(QStringLiteral("carId"), int(s.carId));
    o.insert(QStringLiteral("esmId"), int(s.esmId));
    QJsonArray rows;
    for (char c : s.driveSelect)
        rows.append(int(quint8(c)));
    o.insert(QStringLiteral("driveSelect"), rows);
    o.insert(QStringLiteral("cruiseControlLever"), s.cruiseControlLever);
    o.insert(QStringLiteral("ignoreDriveSelect"), s.ignoreDriveSelect);
    QJsonObject profiles;
    for (int i = 0; i < kProfileCount; ++i)
        profiles.insert(QString::number(i + 1), QString::fromLatin1(s.profiles[i].toBase64()));
    o.insert(QStringLiteral("profiles"), profiles);
    // Left out until a firmware has been installed, so that until then the version follows the
    // configuration at each start.
    if (m_firmwareInstalled) {
        QJsonObject fw;
        fw.insert(QStringLiteral("article"), m_firmware.article);
        fw.insert(QStringLiteral("version"), versionText(m_firmware.major, m_firmware.minor));
        fw.insert(QStringLiteral("date"), m_firmware.date.toString(Qt::ISODate));
        o.insert(QStringLiteral("firmware"), fw);
    }

    // QSaveFile does not create directories. The result is not tested here, as a missing directory
    // makes the open below fail.
    QDir().mkpath(QFileInfo(m_stateFile).absolutePath());
    // The data goes to a temporary file that replaces the old one in commit(), so a failed save
    // leaves the previous state intact. commit() also reports errors from write(), which is why
    // that call is not tested.
    QSaveFile file(m_stateFile);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(QJsonDocument(o).toJson());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// The new version counts in memory even if saving fails; the caller learns of that through error.
// The flag must be set before save(), which would otherwise omit the entry. Saving m_stored keeps
// unstored working values out of the file.
void ModuleState::installFirmware(const FirmwareInfo &info, QString *error)
{
    m_firmware = info;
    m_firmwareInstalled = true;
    save(m_stored, error);
}

Reply ModuleState::confirm(quint16 object, quint8 result, quint8 d1, quint8 d2) const
{
    Reply r;
    r.object = object;
    r.command = SERIAL_CMD_CONFIRM;
    r.data = zvoEncodeTransferResult(result, d1, d2);
    return r;
}

// Bit n stands for command number n, so a command is allowed when mask & (1u << command) is not
// zero; 0 means the object takes no messages. handle() does not consult the mask itself.
quint16 ModuleState::commandMask(quint16 object)
{
    constexpr quint16 R = 1u << SERIAL_CMD_READ, W = 1u << SERIAL_CMD_WRITE,
                      S = 1u << SERIAL_CMD_STORE, D = 1u << SERIAL_CMD_DEFAULTS,
                      SUB = (1u << SERIAL_CMD_SUBSCRIBE) | (1u << SERIAL_CMD_UNSUBSCRIBE);
    switch (object) {
    case ZVO_OBJ_ARTICLE: case ZVO_OBJ_SW_VERSION: case ZVO_OBJ_OBJECT_LIST:
    case ZVO_OBJ_REQUIRED_APP: case ZVO_OBJ_CAPABILITIES:
        return R;
    case ZVO_OBJ_UPDATE_MODE: return W;
    case ZVO_OBJ_TEST_SPEED: return W;
    case ZVO_OBJ_ACTIVE_PROFILE: return R | W | SUB;
    case ZVO_OBJ_CARS: return R | S;
    case ZVO_OBJ_SYSTEM_STATUS: return R | SUB;
    case ZVO_OBJ_FACTORY_DEFAULTS: return W | D;
    case ZVO_OBJ_DRIVE_SELECT: case ZVO_OBJ_CC_LEVER: case ZVO_OBJ_ESM: case ZVO_OBJ_IGNORE_DS:
        return R | W | S;
    default:
        // The console (ZVO_OBJ_CONSOLE) takes no messages.
        return isProfile(object) ? R | W | S | D : 0;
    }
}

// Settings are reported from the working copy, so written values show at once. A null array means
// there is nothing to report, and handle() then sends no reply.
QByteArray ModuleState::value(quint16 object) const
{
    switch (object) {
    case ZVO_OBJ_ARTICLE:
        return zvoEncodeArticleNumber(m_firmware.article);
    case ZVO_OBJ_SW_VERSION: {
        zvoSoftwareVersion v;
        v.major = quint8(m_firmware.major);
        v.minor = quint8(m_firmware.minor);
        // Years travel as an offset from 2000 to fit one byte: 2024 is sent as 24.
        v.year = quint8(m_firmware.date.year() - 2000);
        v.month = quint8(m_firmware.date.month());
        v.day = quint8(m_firmware.date.day());
        return zvoEncodeSoftwareVersion(v);
    }
    case ZVO_OBJ_OBJECT_LIST:
        return zvoEncodeObjectList(m_config.objects);
    case ZVO_OBJ_REQUIRED_APP: {
        zvoRequiredAppVersion v;
        v.major = m_config.reqMajor;
        v.minor = m_config.reqMinor;
        v.patch = m_config.reqPatch;
        v.year = quint8(m_config.reqDate.year() - 2000);
        v.month = quint8(m_config.reqDate.month());
        v.day = quint8(m_config.reqDate.day());
        return zvoEncodeRequiredAppVersion(v);
    }
    case ZVO_OBJ_CAPABILITIES:
        return capabilities();
    case ZVO_OBJ_ACTIVE_PROFILE:
        return zvoEncodeActiveProfile(m_activeProfile);
    case ZVO_OBJ_CARS: {
        QVector<quint16> cars = supportedCars();
        // A configured car outside the built-in list is added, so the reported list includes each
        // car that handle() accepts. Zero is not a selectable car and stays out.
        if (m_config.carId != 0 && !cars.contains(m_config.carId))
            cars << m_config.carId;
        return zvoEncodeSupportedCars(cars);
    }
    case ZVO_OBJ_SYSTEM_STATUS: {
        zvoStatusRecord s;
        // Taken from the working copy, so a newly selected car shows here only after restart().
        s.carId = m_working.carId;
        s.connections = m_connections;
        s.signalBits = m_signals;
        return zvoEncodeStatus(s);
    }
    case ZVO_OBJ_DRIVE_SELECT: {
        QVector<int> rows;
        for (char c : m_working.driveSelect)
            rows << quint8(c);
        return zvoEncodeDriveSelectTable(rows);
    }
    case ZVO_OBJ_CC_LEVER:
        return zvoEncodeOption(m_working.cruiseControlLever);
    case ZVO_OBJ_ESM:
        return zvoEncodeEsmTypes(m_working.esmId, QVector<quint8>(std::begin(kEsmIds), std::end(kEsmIds)));
    case ZVO_OBJ_IGNORE_DS:
        return zvoEncodeOption(m_working.ignoreDriveSelect);
    default:
        if (isProfile(object))
            return m_working.profiles[zvoProfileNumber(object) - 1];
        return {};
    }
}

// For a store, the change is made to a copy of m_stored and then separately to m_working. Example:
// profile 2 is written, then the lever option is stored; the file gets only the lever, while the
// working copy keeps both. `change` may therefore run twice and should set nothing but its own
// field. Any command other than store is treated as a write.
Outcome ModuleState::applySetting(quint16 object, quint8 command,
                                  const std::function<void(Settings &)> &change)
{
    Outcome out;
    if (command == SERIAL_CMD_STORE) {
        Settings s = m_stored;
        change(s);
        QString error;
        // On failure neither copy has been touched, so the module keeps running with the old value
        // and the refusal is accurate.
        if (!save(s, &error)) {
            out.replies << confirm(object, ZVO_RESULT_STORE_FAILED, ZVO_DETAIL_NOT_STORED, 0);
            out.note = QStringLiteral("store of object 0x%1 failed: %2")
                           .arg(object, 3, 16, QLatin1Char('0'))
                           .arg(error);
            return out;
        }
        m_stored = s;
        change(m_working);
        out.replies << confirm(object, ZVO_RESULT_STORED);
    } else {
        change(m_working);
        out.replies << confirm(object, ZVO_RESULT_APPLIED);
    }
    return out;
}

// Reads are answered first, whatever the object; the switch then deals with the commands that
// change something. A case that breaks out of the switch ends in the note at the bottom, without a
// reply.
Outcome ModuleState::handle(quint16 object, quint8 command, const QByteArray &data)
{
    Outcome out;
    // Fills the shared Outcome and returns it, so a failed check can leave with a single return
    // statement. Nothing has been changed at the points where it is used.
    const auto refuse = [&](quint8 d1, quint8 d2) {
        out.replies << confirm(object, ZVO_RESULT_FAILED, d1, d2);
        out.note = QStringLiteral("object 0x%1 command %2 refused (%3, %4)")
                       .arg(object, 3, 16, QLatin1Char('0'))
                       .arg(command)
                       .arg(d1)
                       .arg(d2);
        return out;
    };

    if (command == SERIAL_CMD_READ || command == SERIAL_CMD_REPORT) {
        const QByteArray v = value(object);
        if (!v.isNull()) {
            Reply r;
            r.object = object;
            r.command = SERIAL_CMD_RESPONSE;
            r.data = v;
            out.replies << r;
        }
        return out;
    }

    const bool write = command == SERIAL_CMD_WRITE || command == SERIAL_CMD_STORE;
    switch (object) {
    case ZVO_OBJ_UPDATE_MODE:
        // No reply is queued; the caller reacts to the follow-up and makes the switch.
        out.followUp = FollowUp::UpdateMode;
        out.note = QStringLiteral("update mode requested");
        return out;
    case ZVO_OBJ_TEST_SPEED: {
        // Virtual engine speed; sent without acknowledgement, nothing answers it.
        const zvoTestSpeed speed = zvoDecodeTestSpeed(data);
        // Data that does not decode leaves the last speed and profile in force.
        if (speed.ok()) {
            m_testSpeedProfile = speed.profileIndex;
            m_testSpeed = speed.rpm;
        }
        return out;
    }
    case ZVO_OBJ_ACTIVE_PROFILE: {
        const zvoActiveProfile selected = zvoDecodeActiveProfile(data);
        if (selected.ok() && selected.profile <= kProfileCount)
            m_activeProfile = selected.profile;
        // The answer carries the profile now active, not the one asked for. With profile 2 active,
        // a number above kProfileCount is answered with 2, which shows the sender that nothing
        // changed. The selection is not saved.
        Reply r;
        r.object = object;
        r.command = SERIAL_CMD_RESPONSE;
        r.data = zvoEncodeActiveProfile(m_activeProfile);
        out.replies << r;
        return out;
    }
    case ZVO_OBJ_CARS: {
        const zvoCarSelection selection = zvoDecodeCarSelection(data);
        if (!selection.ok())
            return refuse(ZVO_DETAIL_MALFORMED, 0);
        const quint16 car = selection.carId;
        if (!supportedCars().contains(car) && !(car == m_config.carId && car != 0))
            return refuse(ZVO_DETAIL_RANGE, 0);
        // Builds on the stored settings, so unstored working values do not slip into the file. The
        // table is replaced because the old one may not fit: mode 5 of car 4101 does not exist on
        // car 4201.
        Settings s = m_stored;
        s.carId = car;
        s.driveSelect = defaultDriveSelect(car);
        QString error;
        if (!save(s, &error)) {
            out.replies << confirm(object, ZVO_RESULT_STORE_FAILED, ZVO_DETAIL_NOT_STORED, 0);
            out.note = QStringLiteral("car selection not stored: %1").arg(error);
            return out;
        }
        // m_working is left alone, so the new car takes effect with the restart. Success gets no
        // confirmation, only the follow-up; a reply is sent just for failures.
        m_stored = s;
        out.followUp = FollowUp::Restart;
        out.note = QStringLiteral("car %1 stored, restarting").arg(car);
        return out;
    }
    case ZVO_OBJ_FACTORY_DEFAULTS: {
        // Installed firmware survives the reset, as save() takes it from the members and not from
        // these settings.
        const Settings s = factorySettings();
        QString error;
        if (!save(s, &error)) {
            out.replies << confirm(object, ZVO_RESULT_STORE_FAILED, ZVO_DETAIL_NOT_STORED, 0);
            out.note = QStringLiteral("factory defaults not stored: %1").arg(error);
            return out;
        }
        m_stored = s;
        m_working = s;
        out.replies << confirm(object, ZVO_RESULT_APPLIED);
        // Unlike a car selection, this one is confirmed, so the restart has to wait until the
        // reply has gone out.
        out.followUp = FollowUp::RestartWhenSent;
        out.note = QStringLiteral("factory defaults restored, restarting");
        return out;
    }
    case ZVO_OBJ_DRIVE_SELECT: {
        if (!write)
            break;
        const zvoDriveSelectTable table = zvoDecodeDriveSelectTable(data);
        if (table.error == zvoDecodeError::Short)
            return refuse(ZVO_DETAIL_MALFORMED, 0);
        // The row count announced in the message goes back as d2, capped at 255; data too short to
        // decode reported 0 above.
        if (!table.ok())
            return refuse(ZVO_DETAIL_MALFORMED, quint8(std::min<quint32>(table.announced, 255)));
        QByteArray rows;
        for (quint8 mode : table.rows)
            rows.append(char(mode));
        quint8 d1 = 0, d2 = 0;
        // Checked against the car the module is running as, whose modes set the valid range.
        if (!checkDriveSelect(m_working.carId, rows, d1, d2))
            return refuse(d1, d2);
        return applySetting(object, command, [&rows](Settings &s) { s.driveSelect = rows; });
    }
    case ZVO_OBJ_CC_LEVER:
    case ZVO_OBJ_IGNORE_DS: {
        if (!write)
            break;
        const zvoOption option = zvoDecodeOption(data);
        if (!option.ok())
            return refuse(ZVO_DETAIL_MALFORMED, 0);
        const bool on = option.on;
        return applySetting(object, command, [object, on](Settings &s) {
            (object == ZVO_OBJ_CC_LEVER ? s.cruiseControlLever : s.ignoreDriveSelect) = on;
        });
    }
    case ZVO_OBJ_ESM: {
        if (!write)
            break;
        // Byte 4 is the tool's marker byte; any value is taken.
        const zvoEsmSelection selection = zvoDecodeEsmSelection(data);
        if (!selection.ok())
            return refuse(ZVO_DETAIL_MALFORMED, 0);
        if (!knownEsm(selection.esmId))
            return refuse(ZVO_DETAIL_RANGE, 0);
        const quint8 esm = selection.esmId;
        return applySetting(object, command, [esm](Settings &s) { s.esmId = esm; });
    }
    default: {
        if (!isProfile(object))
            break;
        const int i = zvoProfileNumber(object) - 1;
        // A reset is passed on as a store, so the factory curves also reach the file and survive a
        // restart.
        if (command == SERIAL_CMD_DEFAULTS) {
            const QByteArray defaults = defaultProfile(i + 1);
            Outcome o = applySetting(object, SERIAL_CMD_STORE,
                                     [i, &defaults](Settings &s) { s.profiles[i] = defaults; });
            // A note that is already there describes a failed store and must not be replaced by
            // the success text.
            if (o.note.isEmpty())
                o.note = QStringLiteral("profile %1 reset to factory values").arg(i + 1);
            return o;
        }
        if (!write)
            break;
        quint8 d1 = 0, d2 = 0;
        if (!checkProfile(data, d1, d2))
            return refuse(d1, d2);
        // The chain is kept byte for byte as received, so a later read returns exactly what was
        // sent.
        return applySetting(object, command, [i, &data](Settings &s) { s.profiles[i] = data; });
    }
    }
    // Reached by unknown objects and by known ones whose command does not fit, such as a subscribe
    // to the drive-select table. Only the log note tells of it.
    out.note = QStringLiteral("object 0x%1 command %2 not handled")
                   .arg(object, 3, 16, QLatin1Char('0'))
                   .arg(command);
    return out;
}

} // namespace zvoSim

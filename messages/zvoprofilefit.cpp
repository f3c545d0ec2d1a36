/*
 * Compares a profile with what a module offers and with each map's rules, and turns every mismatch
 * into a line of text. A stored chain is first parsed into a profile and then takes the same path
 * as one in memory: map by map through the rules, then the switches, then the size as a message.
 * The checks only append to a list and change neither the profile nor the chain, and an empty list
 * means that it fits. A problem's kind decides which of its number fields are filled, and the text
 * for that kind reads just those.
 */
#include "zvoprofilefit.h"

#include "zvomaprules.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <iterator>

namespace {

// The texts belong to the editing layer's context, where the window has
// always shown them; the command line loads the same catalogue.
QString tx(const char *source)
{
    // The source arrives here in a variable, which lupdate cannot see, so callers mark each
    // literal with QT_TRANSLATE_NOOP under this same context.
    return QCoreApplication::translate("zvoEditing", source);
}

// The option switches, named as the profile pages' check boxes.
struct Switch {
    quint8 bit;
    const char *text;
};
// The order here is the order of the names in the message. A switch bit without a row would be
// reported as lacking but not named.
const Switch kSwitches[] = {
    { zvoOptionProfileActive, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Aktiv") },
    { zvoOptionPowerStart1, QT_TRANSLATE_NOOP("zvoRemoteMessage", "PowerStart-1") },
    { zvoOptionPowerStart2, QT_TRANSLATE_NOOP("zvoRemoteMessage", "PowerStart-2") },
    { zvoOptionIrregularIdle, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Unrunder Leerlauf") },
};

QString number(double v)
{
    // Up to 12 significant digits without trailing zeros: 2500.0 becomes "2500", 0.25 stays
    // "0.25".
    return QString::number(v, 'g', 12);
}

zvoFitProblem problem(zvoFitProblem::Kind kind, int mapType)
{
    zvoFitProblem p;
    p.kind = kind;
    p.mapType = mapType;
    return p;
}

// The rules of one offered map: the first point outside, the first pair too
// close, an end away from where the map keeps it.
void checkMapRules(const zvoMapRules &rules, const QMap<double, double> &map, QList<zvoFitProblem> &problems)
{
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const double x = it.key();
        const double y = it.value();
        // Written as a negated "inside" test so that a NaN, which fails every comparison, counts
        // as outside.
        if (!(x >= rules.xMin && x <= rules.xMax && y >= rules.yMin && y <= rules.yMax)) {
            zvoFitProblem p = problem(zvoFitProblem::OutsidePoint, rules.mapType);
            p.x = x;
            p.y = y;
            problems << p;
            break;
        }
    }
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const auto next = std::next(it);
        if (next == map.constEnd())
            break;
        // QMap iterates in ascending x, so the difference is positive and comparing neighbours is
        // enough. A gap equal to the minimum passes.
        if (next.key() - it.key() < rules.minSpacingX) {
            zvoFitProblem p = problem(zvoFitProblem::PointsTooClose, rules.mapType);
            p.x = it.key();
            p.x2 = next.key();
            problems << p;
            break;
        }
    }
    if (rules.fixedEnds && rules.endsAtLimits && !map.isEmpty()) {
        const double first = map.firstKey();
        const double last = map.lastKey();
        if (first != rules.xMin || last != rules.xMax) {
            zvoFitProblem p = problem(zvoFitProblem::EndMoved, rules.mapType);
            // One problem is reported even when both ends moved, and the lower end wins. With a
            // range of 500 to 8000 and ends at 600 and 7000, x is 600 and x2 is 500.
            p.x = first != rules.xMin ? first : last;
            p.x2 = first != rules.xMin ? rules.xMin : rules.xMax;
            problems << p;
        }
    }
}

} // namespace

bool zvoOffersMap(const ProfileCapabilities &caps, int type)
{
    return zvoMapRulesOf(type).offeredBy(caps);
}

QString zvoFitProblem::text() const
{
    // Looked up for every kind, so zvoMapRulesOf must also return rules for map type 0, which the
    // kinds without a map carry.
    const zvoMapRules &rules = zvoMapRulesOf(mapType);
    const QString map = rules.shownTitle();
    switch (kind) {
    case MapMissing:
        return tx(QT_TRANSLATE_NOOP("zvoEditing", "%1: the module has no such map.")).arg(map);
    case TooManyPoints:
        return tx(QT_TRANSLATE_NOOP("zvoEditing", "%1: %2 points, the module takes at most %3."))
            .arg(map)
            .arg(points)
            .arg(maxPoints);
    case OptionsMissing: {
        QStringList names;
        for (const Switch &s : kSwitches)
            if (options & s.bit)
                names << QCoreApplication::translate("zvoRemoteMessage", s.text);
        return tx(QT_TRANSLATE_NOOP("zvoEditing", "Switches the module does not have: %1."))
            .arg(names.join(QStringLiteral(", ")));
    }
    case OutsidePoint:
        // The arguments go in with one call, which replaces all markers in a single pass, so text
        // from an argument is not taken for a marker.
        return tx(QT_TRANSLATE_NOOP("zvoEditing",
                                    "%1: the point at x %2 lies outside the map's limits (x %3 to %4, y %5 to %6)."))
            .arg(map, number(std::trunc(x)), number(rules.xMin), number(rules.xMax), number(rules.yMin),
                 number(rules.yMax));
    case PointsTooClose:
        return tx(QT_TRANSLATE_NOOP("zvoEditing", "%1: the point at x %2 and the next lie closer than %3 apart."))
            .arg(map, number(std::trunc(x)), number(rules.minSpacingX));
    case EndMoved:
        return tx(QT_TRANSLATE_NOOP("zvoEditing", "%1: an end point lies at x %2; the map keeps it at x %3."))
            .arg(map, number(std::trunc(x)), number(x2));
    case NoPoints:
        return tx(QT_TRANSLATE_NOOP("zvoEditing", "The profile holds no points."));
    case TooLong:
        return tx(QT_TRANSLATE_NOOP("zvoEditing", "The profile has more points than a profile message can carry."));
    }
    return QString();
}

QString zvoFitProblemLines(const QList<zvoFitProblem> &problems, const QString &separator)
{
    QStringList lines;
    for (const zvoFitProblem &p : problems)
        lines << p.text();
    return lines.join(separator);
}

QList<zvoFitProblem> zvoProfileFit(const zvoProfile &profile, const ProfileCapabilities &caps)
{
    QList<zvoFitProblem> problems;
    // Collects the offered maps only, so that the size check at the end does not count points the
    // module would not be sent.
    zvoProfile scoped;
    for (const zvoMapRules &rules : zvoAllMapRules()) {
        const int type = rules.mapType;
        const QMap<double, double> &map = profile.maps[type];
        if (map.isEmpty())
            continue;
        if (!rules.offeredBy(caps)) {
            // Points equal to the default are no loss, since reading a chain without this map
            // gives the same ones.
            if (map != rules.defaultMap)
                problems << problem(zvoFitProblem::MapMissing, type);
            continue;
        }
        scoped.maps[type] = map;
        const int max = rules.maxPoints(caps);
        // A maximum of 0 or less means that the number of points is not checked.
        if (max > 0 && map.size() > max) {
            zvoFitProblem p = problem(zvoFitProblem::TooManyPoints, type);
            p.points = map.size();
            p.maxPoints = max;
            problems << p;
        }
        checkMapRules(rules, map, problems);
    }
    // Set in the profile, not offered, and within the low four bits: 0x0B against an offer of 0x03
    // leaves 0x08. The last mask also clears the high bits that ~ sets.
    const quint8 lacking = profile.optionBits & ~caps.optionBoxes() & 0x0F;
    if (lacking) {
        zvoFitProblem p;
        p.kind = zvoFitProblem::OptionsMissing;
        p.options = lacking;
        problems << p;
    }
    bool anyPoint = false;
    // Looks at the whole profile, not at the scoped one: points held only in maps the module lacks
    // are not reported as an empty profile.
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        anyPoint = anyPoint || !profile.maps[type].isEmpty();
    QByteArray chain;
    if (!anyPoint)
        problems << problem(zvoFitProblem::NoPoints, 0);
    else if (!zvoBuildProfileChain(scoped, chain))
        problems << problem(zvoFitProblem::TooLong, 0);
    return problems;
}

QList<zvoFitProblem> zvoProfileChainFit(const QByteArray &chain, const ProfileCapabilities &caps)
{
    // The maps as stored, so that a value the reading would change or a
    // record it would drop is named as it is; a map the chain does not hold
    // is what the reading makes of it (its default).
    QList<QPair<int, double>> repeated;
    zvoProfile stored = zvoParseProfileChainAsStored(chain, &repeated);
    const zvoProfile read = zvoParseProfileChain(chain);
    // Without this fill, a map absent from the chain would stay empty and be skipped by the
    // checks, although reading the file gives it points.
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if (stored.maps[type].isEmpty())
            stored.maps[type] = read.maps[type];
    stored.optionBits = read.optionBits;
    QList<zvoFitProblem> problems = zvoProfileFit(stored, caps);
    // An x stored twice: two points no distance apart, one of them lost.
    for (const auto &r : repeated) {
        if (!zvoMapRulesOf(r.first).offeredBy(caps))
            continue;
        // The stored map keeps one entry per x, so the neighbour check cannot see a repeat and it
        // is added from the list the parser filled.
        zvoFitProblem p = problem(zvoFitProblem::PointsTooClose, r.first);
        p.x = r.second;
        p.x2 = r.second;
        problems << p;
    }
    return problems;
}

ProfileCapabilities zvoFileCapabilities()
{
    // Record header 7 bytes; the engine-roar map holds at most
    // kMaxEngineRoarEntries entries, the others share what is left.
    const int header = 7;
    int perPoint = 0;
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if (type != zvoMapEngineRoar)
            perPoint += zvoProfileEntrySize(type);
    // What remains for points once seven record headers and a full engine-roar map are set aside.
    const int left = kMaxProfileChain - 7 * header - kMaxEngineRoarEntries * zvoProfileEntrySize(zvoMapEngineRoar);
    // Rounds down so that all the other maps can be full at once: 1000 bytes left at 24 bytes for
    // one point in each map would give 41.
    const int max = perPoint > 0 ? left / perPoint : 0;
    ProfileCapabilities caps;
    caps.bytes[0] = 1;
    caps.bytes[1] = 6;
    for (const zvoMapRules &rules : zvoAllMapRules())
        caps.bytes[rules.capsByte] = 1;
    // The limit is split high byte first: 300 is stored as 1 and 44. Two bytes carry at most
    // 65535.
    caps.bytes[7] = quint8(max >> 8);
    caps.bytes[8] = quint8(max);
    caps.bytes[9] = zvoOptionProfileActive | zvoOptionPowerStart1 | zvoOptionPowerStart2 | zvoOptionIrregularIdle;
    return caps;
}

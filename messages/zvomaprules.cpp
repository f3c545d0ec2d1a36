/*
 * Builds one table of map limits, indexed by map type, and answers lookups from it. The table is
 * filled on first use and then stays constant, so the references handed out remain valid while the
 * program runs. Titles are stored as untranslated source text and looked up at each call, which
 * lets them follow a language change.
 */
#include "zvomaprules.h"

#include <QCoreApplication>

namespace {

// Spacing and fixed ends are not parameters: they keep the defaults of zvoMapRules.
zvoMapRules rules(int type, int capsByte, const char *title, double xMin, double xMax, double yMin, double yMax,
                  bool endsAtLimits, int mapMaxPoints = 0)
{
    zvoMapRules r;
    r.mapType = type;
    r.capsByte = capsByte;
    r.title = title;
    r.xMin = xMin;
    r.xMax = xMax;
    r.yMin = yMin;
    r.yMax = yMax;
    r.endsAtLimits = endsAtLimits;
    r.mapMaxPoints = mapMaxPoints;
    r.defaultMap = zvoProfileDefaultMap(type);
    return r;
}

QVector<zvoMapRules> makeTable()
{
    // One slot more than the highest type, so that a type is its own index; slots below
    // zvoMapTypeFirst keep mapType 0.
    QVector<zvoMapRules> t(zvoMapTypeLast + 1);
    t[zvoMapVolume] = rules(zvoMapVolume, 2, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Volume"), 600, 7200, 0, 100,
                            false);
    t[zvoMapRpmTranslation] = rules(zvoMapRpmTranslation, 4, QT_TRANSLATE_NOOP("zvoRemoteMessage", "U/min Translation"),
                                    600, 7200, 600, 7200, false);
    t[zvoMapIrregularRun] = rules(zvoMapIrregularRun, 3,
                                  QT_TRANSLATE_NOOP("zvoRemoteMessage", "Spreizung (unrunder Leerlauf)"), 600, 7200, 0,
                                  350, false);
    t[zvoMapSpeedVolume] = rules(zvoMapSpeedVolume, 10, QT_TRANSLATE_NOOP("zvoRemoteMessage", "GALA"), 0, 340, 0, 100,
                                 false);
    t[zvoMapEngineRoar] = rules(zvoMapEngineRoar, 11, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Powerstart"), 0, 10000, 0,
                                7200, false, kMaxEngineRoarEntries);
    t[zvoMapLoadFluctuation] = rules(zvoMapLoadFluctuation, 12, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Lastschwankungen"),
                                     600, 7200, 0, 100, false);
    t[zvoMapThrottleVolume] = rules(zvoMapThrottleVolume, 13, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Throttle"), 0,
                                    100, 0, 100, false);
    return t;
}

const QVector<zvoMapRules> &table()
{
    static const QVector<zvoMapRules> t = makeTable();
    return t;
}

} // namespace

int zvoMapRules::maxPoints(const ProfileCapabilities &caps) const
{
    const int module = caps.maxPoints() > 0 ? int(caps.maxPoints()) : 0;
    // The smaller limit wins, and 0 means unlimited on either side: map 10 and module 16 give 10,
    // map 10 and module 0 give 10, map 0 and module 16 give 16.
    if (mapMaxPoints > 0 && (module == 0 || mapMaxPoints < module))
        return mapMaxPoints;
    return module;
}

QString zvoMapRules::shownTitle() const
{
    // Rules without a title, such as those for an unknown type, show their number instead.
    return title ? QCoreApplication::translate("zvoRemoteMessage", title) : QString::number(mapType);
}

const zvoMapRules &zvoMapRulesOf(int mapType)
{
    static const zvoMapRules none;
    // Checked before indexing, since the table has no slot beyond zvoMapTypeLast.
    if (mapType < zvoMapTypeFirst || mapType > zvoMapTypeLast)
        return none;
    return table()[mapType];
}

const QVector<zvoMapRules> &zvoAllMapRules()
{
    // Without the filler slots, a position here is the type minus zvoMapTypeFirst, not the type
    // itself.
    static const QVector<zvoMapRules> all = table().mid(zvoMapTypeFirst);
    return all;
}

// The rules of each map of a profile, without widgets: which capabilities
// byte offers it, the rectangle its points must lie in, the least x distance
// between neighbours, whether its end points keep their x (and where, for
// maps whose ends are the ends of their x range), the most points the map
// itself holds and the map a read fills in when a chain has none. The
// editor's plots, the file pages, the fit check and the command line all
// take them from here.
#ifndef ZVO_MAPRULES_H
#define ZVO_MAPRULES_H

#include "profilecapabilities.h"
#include "zvoprofilecodec.h"

#include <QMap>
#include <QString>
#include <QVector>

struct zvoMapRules {
    int mapType = 0;
    int capsByte = 0;              // the capabilities byte that offers the map
    const char *title = nullptr;   // the map's shown name (context "zvoRemoteMessage")
    double xMin = 0, xMax = 0;     // every point lies within these limits
    double yMin = 0, yMax = 0;
    double minSpacingX = 1;        // least x distance between neighbouring points
    bool fixedEnds = true;         // the first and the last point keep their x (the editor moves them only in y)
    // Maps whose ends are the ends of their x range: the first point lies at
    // xMin, the last at xMax, whatever the profile.
    bool endsAtLimits = false;
    // The most points the map holds whatever the module says (0: the
    // module's limit only): a longer engine-roar record is ignored when read.
    int mapMaxPoints = 0;
    QMap<double, double> defaultMap;   // what a read gives the map when the chain has none

    // Whether the module of `caps` offers the map.
    bool offeredBy(const ProfileCapabilities &caps) const { return capsByte > 0 && caps.bytes[capsByte] != 0; }
    // The most points the map may have on the module of `caps` (0: no limit).
    int maxPoints(const ProfileCapabilities &caps) const;
    // The map's title in the language loaded.
    QString shownTitle() const;
};

// The rules of map `mapType`; for a type outside 1..7, rules with mapType 0
// that offer nothing.
const zvoMapRules &zvoMapRulesOf(int mapType);
// The rules of every map, in type order.
const QVector<zvoMapRules> &zvoAllMapRules();

#endif

// Whether a profile fits what a module offers, without widgets: the maps
// and option switches it has and its point limit per map. A profile from a
// file goes to a module only when nothing of it would be lost on the way;
// what would be is listed, never cut.
#ifndef ZVO_PROFILEFIT_H
#define ZVO_PROFILEFIT_H

#include "profilecapabilities.h"
#include "zvoprofilecodec.h"

#include <QList>

struct zvoFitProblem {
    enum Kind { MapMissing, TooManyPoints, OptionsMissing };
    Kind kind = MapMissing;
    int mapType = 0;      // MapMissing, TooManyPoints
    int points = 0;       // TooManyPoints: the map's points
    int maxPoints = 0;    // TooManyPoints: the module's limit
    quint8 options = 0;   // OptionsMissing: the switches set that the module lacks
};

// What of `profile` the module of `caps` cannot take: a map it does not
// offer (unless the map is empty or the default a file without it reads
// as), a map with more points than its limit, switches set that it does
// not offer. Empty: the profile fits.
QList<zvoFitProblem> zvoProfileFit(const zvoProfile &profile, const ProfileCapabilities &caps);

// The capabilities of a page bound to no module: every map and switch, and
// as many points per map as a profile can carry with all its maps that full
// (so that every profile within the limit fits a message).
ProfileCapabilities zvoFileCapabilities();

// Whether `caps` offers map `type`.
bool zvoOffersMap(const ProfileCapabilities &caps, int type);

#endif

// Whether a profile fits what a module offers and each map's rules, without
// widgets: the maps and option switches the module has, its point limit per
// map, and the rules of zvoMapRulesOf (limits, spacing, fixed ends, the
// points a map holds). A profile goes to a module only when nothing of it
// would be lost or changed on the way; what would be is listed, never cut.
// The window's Send and the command line's write decide with this one check
// and name the problems with the same texts (zvoFitProblem::text()).
#ifndef ZVO_PROFILEFIT_H
#define ZVO_PROFILEFIT_H

#include "profilecapabilities.h"
#include "zvoprofilecodec.h"

#include <QList>
#include <QString>

struct zvoFitProblem {
    enum Kind {
        MapMissing,       // points in a map the module does not offer
        TooManyPoints,    // more points than the map holds on the module
        OptionsMissing,   // switches set that the module does not have
        OutsidePoint,     // a point outside the map's limits
        PointsTooClose,   // two neighbours closer in x than the map's spacing
        EndMoved,         // an end point away from where the map keeps it
        NoPoints,         // no map holds a point
        TooLong,          // more bytes than a profile message carries
    };
    Kind kind = MapMissing;
    int mapType = 0;      // every kind but OptionsMissing, NoPoints and TooLong
    int points = 0;       // TooManyPoints: the map's points
    int maxPoints = 0;    // TooManyPoints: the most the map holds there
    quint8 options = 0;   // OptionsMissing: the switches set that the module lacks
    double x = 0, y = 0;  // OutsidePoint: the point; PointsTooClose: x of the first; EndMoved: x of the end
    // (the texts name x as a chain stores it, whole: the same words for a
    // profile in memory and for the file made of it)
    double x2 = 0;        // PointsTooClose: x of the second; EndMoved: where the end belongs

    // One line naming the problem with its values, in the language loaded
    // (the same words in the window and on the command line).
    QString text() const;
};

// What of `profile` the module of `caps` cannot take: a map it does not
// offer (unless the map is empty or the default a file without it reads
// as); in a map it offers, more points than the map holds there, a point
// outside the map's limits, two points closer than its spacing, an end
// point not at the end of the map's x range where the map keeps it there;
// switches set that it does not offer; a profile without any point, or
// whose maps for the module need more than a profile message carries. Empty: the profile fits.
QList<zvoFitProblem> zvoProfileFit(const zvoProfile &profile, const ProfileCapabilities &caps);

// The same for a chain as a file holds it, checked as the module reads it:
// the maps as stored (zvoParseProfileChainAsStored), so that what the
// reading would change or drop (a value beyond its map, an engine-roar
// record of more than kMaxEngineRoarEntries entries) is refused and named;
// maps the chain lacks as the reading fills them in; an x a record stores
// twice is two points closer than the spacing.
QList<zvoFitProblem> zvoProfileChainFit(const QByteArray &chain, const ProfileCapabilities &caps);

// Every problem's text, one per line.
QString zvoFitProblemLines(const QList<zvoFitProblem> &problems, const QString &separator = QStringLiteral("\n"));

// The capabilities of a page bound to no module: every map and switch, and
// as many points per map as a profile can carry with all its maps that full
// (so that every profile within the limit fits a message).
ProfileCapabilities zvoFileCapabilities();

// Whether `caps` offers map `type`.
bool zvoOffersMap(const ProfileCapabilities &caps, int type);

#endif

// Two versions of one profile side by side: which points of which map and
// which option switches differ between the page (here) and another version
// (there: the module's stored profile or a profile file). Plain data, no
// widgets; the page shows the result as a list, one line per map.
#ifndef ZVO_EDITOR_ZVOPROFILECOMPARE_H
#define ZVO_EDITOR_ZVOPROFILECOMPARE_H

#include "zvoprofilecodec.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

struct zvoMapDifference {
    int type = 0;          // map type 1..7
    int changed = 0;       // the same x on both sides, another y
    int onlyHere = 0;      // an x only the page has
    int onlyThere = 0;     // an x only the other version has
    QList<double> xs;      // every x that differs, ascending
};

struct zvoProfileDifference {
    quint8 optionBitsDiffering = 0;   // option bits set on one side only
    QVector<zvoMapDifference> maps;   // the maps that differ, in type order

    bool isEmpty() const { return optionBitsDiffering == 0 && maps.isEmpty(); }
};

// Compares the maps whose bit (1 << type) is set in `mapMask` and the
// option bits in `optionMask`. Maps outside the mask (those the page does
// not show) never count as different.
zvoProfileDifference zvoCompareProfiles(const zvoProfile &here, const zvoProfile &there, quint32 mapMask,
                                        quint8 optionMask);

// The differences in words, one line per map ("<map name>: 2 changed, 1
// added, 0 removed at x 600, 2500, 7200"), then one for the option switches;
// `mapName` gives the shown name of a map type, `optionName` of an option
// bit. "No differences." when there are none.
QStringList zvoDifferenceLines(const zvoProfileDifference &difference, QString (*mapName)(int type),
                               QString (*optionName)(quint8 bit));

#endif

// Operations on many points of one map at once, without widgets: the points
// in, the selected indices, the operation and the map's rules; the points
// out, the selection afterwards and how many points a rule held back.
//
// The map's rules are those of a drag: coordinates are whole numbers
// (halves upward), every point stays inside the limits, x keeps a distance
// of at least 1 from the neighbours, and with fixed end points the first and
// the last point keep their x and are not removed. An operation never
// refuses: a value that would break a rule is held at the nearest allowed
// value and counted in `clamped`.
//
// Clipboard text: one point per line, "x<TAB>y" (what spreadsheets copy);
// blanks or a semicolon also separate, numbers as written in C or in the
// locale in use. A paste checks every line first: with one bad line nothing
// is pasted and each bad line is named.
#ifndef ZVO_EDITOR_ZVOPOINTOPERATIONS_H
#define ZVO_EDITOR_ZVOPOINTOPERATIONS_H

#include "profilecapabilities.h"

#include <QMap>
#include <QMetaType>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

struct zvoPointRules {
    bool limited = false;   // the rectangle below applies
    double xMin = 0;
    double xMax = 0;
    double yMin = 0;
    double yMax = 0;
    bool endPointsFixed = false;
    int maxPoints = 0;      // 0 or less: no limit
};

// The rules of map `mapType` on the module of `caps`, from the map rules
// table (zvoMapRulesOf): its limits, fixed ends and most points.
zvoPointRules zvoPointRulesOf(int mapType, const ProfileCapabilities &caps);

struct zvoPointOperation {
    enum Kind {
        SetY,          // y = value
        AddY,          // y = y + value
        ScaleY,        // y = y * value / 100
        Smooth,        // the selected points between the first and the last selected one:
                       // the average of the point and its two neighbours
        Interpolate,   // the selected points between the first and the last selected one:
                       // on the straight line between these two
        Delete,        // removes the selected points (not the fixed end points)
        Move,          // x + value, y + dy
    };
    Kind kind = SetY;
    double value = 0;
    double dy = 0;

    static zvoPointOperation setY(double y) { return { SetY, y, 0 }; }
    static zvoPointOperation addY(double d) { return { AddY, d, 0 }; }
    static zvoPointOperation scaleY(double percent) { return { ScaleY, percent, 0 }; }
    static zvoPointOperation smooth() { return { Smooth, 0, 0 }; }
    static zvoPointOperation interpolate() { return { Interpolate, 0, 0 }; }
    static zvoPointOperation remove() { return { Delete, 0, 0 }; }
    static zvoPointOperation move(double dx, double dy) { return { Move, dx, dy }; }
};
Q_DECLARE_METATYPE(zvoPointOperation)

struct zvoPointResult {
    QVector<QPointF> points;
    QVector<int> selection;   // indices into `points`, ascending
    int clamped = 0;          // points a rule held back (or kept, for a removal)
    int changed = 0;          // points that differ from before (removed ones included)
};

// The selection as ascending, distinct indices within 0..count-1.
QVector<int> zvoNormalizedSelection(const QVector<int> &selection, int count);

zvoPointResult zvoApplyPointOperation(const QVector<QPointF> &points, const QVector<int> &selection,
                                      const zvoPointOperation &op, const zvoPointRules &rules);

// How many selected points an operation needs to do anything (Smooth and
// Interpolate: 3, the others 1).
int zvoPointsNeeded(zvoPointOperation::Kind kind);

// One point edited by hand (a drag, a typed value, a click), under the
// rules of a drag. Where point `index` goes when asked to (x, y): rounded,
// inside the limits, at least 1 in x from its neighbours; a fixed end point
// keeps its x. A null point for an index outside the points.
QPointF zvoMovedPoint(const QVector<QPointF> &points, int index, double x, double y, const zvoPointRules &rules);
// Where a point asked for at (x, y) goes in (rounded): its index, or -1
// when it lies outside the limits, the map holds its most points already,
// a point has this x already, or a coordinate is not finite.
int zvoInsertedPointIndex(const QVector<QPointF> &points, double x, double y, const zvoPointRules &rules);
// Whether point `index` may be removed (it exists and is no fixed end point).
bool zvoMayRemovePoint(int count, int index, const zvoPointRules &rules);

// A map (x to y, ordered by x) as the plot's points, and back.
QVector<QPointF> zvoPointsOfMap(const QMap<double, double> &map);
QMap<double, double> zvoMapOfPoints(const QVector<QPointF> &points);

// Clipboard text. A map holds at most a few hundred points ("x<Tab>y", some
// ten characters a line), so a paste of points is read from at most 1 MiB of
// text (1,048,576 characters); a longer text is refused at once, unread, and
// its size named. Of the bad lines, at most zvoMostPasteErrors are listed,
// then "… and K more lines." (so a message box never lays out thousands).
constexpr int zvoMostPasteCharacters = 1 << 20;
constexpr int zvoMostPasteErrors = 10;
struct zvoPointText {
    QVector<QPointF> points;   // ascending x
    QStringList errors;        // one per bad line, naming it (at most zvoMostPasteErrors + 1)
    bool tooLarge = false;     // longer than zvoMostPasteCharacters: `errors` holds only the reason
    bool ok() const { return errors.isEmpty() && !points.isEmpty(); }
};
zvoPointText zvoParsePointText(const QString &text);
// The points (all of them when `selection` is empty), one "x<TAB>y" line each.
QString zvoFormatPointText(const QVector<QPointF> &points, const QVector<int> &selection = QVector<int>());

// Pasted points replace the points of the map between the smallest and the
// largest pasted x; each is held to the rules like a moved point (with fixed
// end points, x also stays between the first and the last point's x). Two
// pasted points held to the same x: the nearer one stays, the other counts
// as clamped. The selection afterwards is the pasted points. More points
// than the map may hold: nothing changes and `error` says so.
zvoPointResult zvoPastePoints(const QVector<QPointF> &points, const QVector<QPointF> &pasted,
                              const zvoPointRules &rules, QString *error = nullptr);

#endif

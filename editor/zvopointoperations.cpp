/*
 * Edits the points of one map, given as a list in ascending x, and turns them into clipboard text
 * and back. The functions work on lists handed in by const reference and return a new list with a
 * count of what changed and what the limits held back, so the caller can record or drop the
 * result. An edit first normalises the selection, then applies one operation through applyY or
 * applyMove, with Box holding the values to the limits. A paste runs in two steps:
 * zvoParsePointText gives ascending points, and zvoPastePoints relies on that order when it merges
 * them.
 */
#include "zvopointoperations.h"

#include "zvomaprules.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The context must be the same "zvoEditing" that the QT_TRANSLATE_NOOP marks name, or the lookup
// finds no translation and returns the source text.
QString tx(const char *source)
{
    return QCoreApplication::translate("zvoEditing", source);
}

// Halves go up for negative values too: 2.5 becomes 3 and -2.5 becomes -2, where std::round would
// give -3. Comparisons of x rely on the same rounding everywhere.
double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

// The limits as whole numbers, as a drag holds points to them.
struct Box {
    // An empty range (a minimum above its maximum) counts as no limits, so x() and y() then pass
    // values through.
    bool limited = false;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    // Truncated limits keep a held value whole: with xMax 12.7, a point rounded to 13 stops at 12.
    explicit Box(const zvoPointRules &r)
        : limited(r.limited && r.xMin <= r.xMax && r.yMin <= r.yMax)
        , xMin(std::trunc(r.xMin))
        , xMax(std::trunc(r.xMax))
        , yMin(std::trunc(r.yMin))
        , yMax(std::trunc(r.yMax))
    {
    }
    double x(double v) const { return limited ? std::min(std::max(v, xMin), xMax) : v; }
    double y(double v) const { return limited ? std::min(std::max(v, yMin), yMax) : v; }
};

// Equal neighbours fail as well, since x is the key of the map and two points with one x would
// merge in zvoMapOfPoints.
bool strictlyIncreasing(const QVector<QPointF> &points)
{
    for (int i = 1; i < points.size(); ++i)
        if (!(points.at(i).x() > points.at(i - 1).x()))
            return false;
    return true;
}

// Compares position by position, so it only means something while the indices still match; lists
// of different length give -1.
int countChanged(const QVector<QPointF> &before, const QVector<QPointF> &after)
{
    if (before.size() != after.size())
        return -1;
    int n = 0;
    for (int i = 0; i < before.size(); ++i)
        n += before.at(i) != after.at(i);
    return n;
}

// y of the selected points from `intended` (not yet rounded), held to the limits.
zvoPointResult applyY(const QVector<QPointF> &points, const QVector<int> &selection, const Box &box,
                      const std::function<double(int)> &intended)
{
    zvoPointResult r;
    r.points = points;
    r.selection = selection;
    QVector<double> ys(selection.size());
    // All new values are computed before the first is written. Smooth reads neighbours that may be
    // selected themselves and must not see them already changed.
    for (int k = 0; k < selection.size(); ++k)
        ys[k] = intended(k);   // all from the points before
    for (int k = 0; k < selection.size(); ++k) {
        const double want = roundHalfUp(ys.at(k));
        // An overflow or a division by zero leaves this point as it was, while the others still
        // change.
        if (!std::isfinite(want))
            continue;
        const double y = box.y(want);
        if (y != want)
            ++r.clamped;
        r.points[selection.at(k)].setY(y);
    }
    r.changed = countChanged(points, r.points);
    return r;
}

// Moves the selected points in stages: shift and round, hold to the limits, keep clear of the
// neighbours, then write back. `want` keeps the position asked for, so the end can count each
// point that landed elsewhere.
zvoPointResult applyMove(const QVector<QPointF> &points, const QVector<int> &selection, double dx, double dy,
                         const zvoPointRules &rules, const Box &box)
{
    zvoPointResult r;
    r.points = points;
    r.selection = selection;
    const int n = points.size();
    QVector<bool> selected(n, false);
    for (int i : selection)
        selected[i] = true;
    QVector<QPointF> want(n);
    for (int i = 0; i < n; ++i) {
        const QPointF p = points.at(i);
        want[i] = selected.at(i) ? QPointF(roundHalfUp(p.x() + dx), roundHalfUp(p.y() + dy)) : p;
    }
    QVector<double> xs(n);
    for (int i = 0; i < n; ++i) {
        double x = want.at(i).x();
        if (selected.at(i)) {
            x = box.x(x);
            // A fixed end keeps its exact x, not even rounded, but its y still follows the move.
            if (rules.endPointsFixed && (i == 0 || i == n - 1))
                x = points.at(i).x();
        }
        xs[i] = x;
    }
    // A point does not pass or touch its neighbours: against the direction
    // of the move, each selected point stops 1 before the next.
    if (dx > 0) {
        // Runs from the right so that each point meets a neighbour already in its final place.
        // With x 10, 20, 30 and the first two moved by 25, the wanted 35 and 45 become 28 and 29.
        for (int i = n - 2; i >= 0; --i)
            if (selected.at(i) && xs.at(i) >= xs.at(i + 1))
                xs[i] = xs.at(i + 1) - 1;
    } else {
        // The mirror case, run from the left; it also serves a move in y only, where rounding x
        // could make points touch.
        for (int i = 1; i < n; ++i)
            if (selected.at(i) && xs.at(i) <= xs.at(i - 1))
                xs[i] = xs.at(i - 1) + 1;
    }
    for (int i = 0; i < n; ++i)
        if (selected.at(i))
            r.points[i] = QPointF(xs.at(i), box.y(want.at(i).y()));
    // With x 10, 10.5, 11 and the middle one moved by 1, the point is pushed back from 12 to 10
    // and touches its left neighbour. Every x is then restored, while the moves in y stay.
    if (!strictlyIncreasing(r.points)) {
        // Points loaded outside the rules leave no room: x stays.
        for (int i = 0; i < n; ++i)
            r.points[i].setX(points.at(i).x());
    }
    for (int i : selection)
        if (r.points.at(i) != want.at(i))
            ++r.clamped;
    r.changed = countChanged(points, r.points);
    return r;
}

QString shortLine(const QString &line)
{
    const int most = 40;
    return line.size() > most ? line.left(most) + QStringLiteral("…") : line;
}

// The user's locale goes first, so where the comma is the decimal sign "1,5" reads as 1.5; the C
// locale then takes what the first could not read. The finite check refuses texts such as "inf"
// and "nan".
bool parseNumber(const QString &field, double *v)
{
    bool ok = false;
    const QString t = field.trimmed();
    *v = QLocale().toDouble(t, &ok);
    if (!ok)
        *v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(*v);
}

} // namespace

zvoPointRules zvoPointRulesOf(int mapType, const ProfileCapabilities &caps)
{
    const zvoMapRules &map = zvoMapRulesOf(mapType);
    zvoPointRules r;
    // A rule entry with map type 0 stands for no limits; its ranges are copied but not applied.
    r.limited = map.mapType != 0;
    r.xMin = map.xMin;
    r.xMax = map.xMax;
    r.yMin = map.yMin;
    r.yMax = map.yMax;
    r.endPointsFixed = map.fixedEnds;
    r.maxPoints = map.maxPoints(caps);
    return r;
}

// Gives the ascending, unique, in-range indices the operations index with unchecked: {4, 2, 2, -1,
// 9} with count 5 becomes {2, 4}. Sorting must come first, as std::unique only drops equal values
// that are adjacent.
QVector<int> zvoNormalizedSelection(const QVector<int> &selection, int count)
{
    QVector<int> s;
    s.reserve(selection.size());
    for (int i : selection)
        if (i >= 0 && i < count)
            s.append(i);
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    return s;
}

// The place one dragged point may take. The steps run from weakest to strongest: limits, then
// neighbours, then fixed ends, so a later rule overrides an earlier one. Between neighbours at 10
// and 20, a drag to x 25 ends at 19. An index out of range gives (0, 0), which can also be a real
// position, so callers should check the index themselves.
QPointF zvoMovedPoint(const QVector<QPointF> &points, int i, double x, double y, const zvoPointRules &rules)
{
    const int count = points.size();
    if (i < 0 || i >= count)
        return QPointF();
    x = roundHalfUp(x);
    y = roundHalfUp(y);
    if (rules.limited) {
        const double lxMin = std::trunc(rules.xMin), lxMax = std::trunc(rules.xMax);
        const double lyMin = std::trunc(rules.yMin), lyMax = std::trunc(rules.yMax);
        if (x < lxMin)
            x = lxMin;
        else if (x > lxMax)
            x = lxMax;
        if (y < lyMin)
            y = lyMin;
        else if (y > lyMax)
            y = lyMax;
    }
    if (i > 0 && x <= points.at(i - 1).x())
        x = points.at(i - 1).x() + 1;
    if (i < count - 1 && x >= points.at(i + 1).x())
        x = points.at(i + 1).x() - 1;
    if (rules.endPointsFixed && (i == 0 || i == count - 1))
        x = points.at(i).x();
    return QPointF(x, y);
}

// Unlike a move, an insert outside the limits is refused with -1, not held. The points must be
// ascending for the binary search: into x 10, 20, 30 a new 24.6 is rounded to 25 and gets index 2.
// An index equal to the size means append.
int zvoInsertedPointIndex(const QVector<QPointF> &points, double x, double y, const zvoPointRules &rules)
{
    x = roundHalfUp(x);
    y = roundHalfUp(y);
    if (!std::isfinite(x) || !std::isfinite(y))
        return -1;
    // A maximum of 0 or less means the number of points is not limited.
    if (rules.maxPoints > 0 && points.size() >= rules.maxPoints)
        return -1;
    if (rules.limited && (x < rules.xMin || y < rules.yMin || x > rules.xMax || y > rules.yMax))
        return -1;
    const auto at = std::lower_bound(points.cbegin(), points.cend(), x,
                                     [](const QPointF &p, double v) { return p.x() < v; });
    if (at != points.cend() && at->x() == x)
        return -1;   // a point with this x exists
    return int(at - points.cbegin());
}

// With fixed ends a map of a single point keeps it, since that point is both first and last.
bool zvoMayRemovePoint(int count, int index, const zvoPointRules &rules)
{
    if (index < 0 || index >= count)
        return false;
    return !rules.endPointsFixed || (index != 0 && index != count - 1);
}

// Smooth and Interpolate keep the first and last selected point as anchors, so they need at least
// one more between them to have anything to change.
int zvoPointsNeeded(zvoPointOperation::Kind kind)
{
    return kind == zvoPointOperation::Smooth || kind == zvoPointOperation::Interpolate ? 3 : 1;
}

zvoPointResult zvoApplyPointOperation(const QVector<QPointF> &points, const QVector<int> &selectionIn,
                                      const zvoPointOperation &op, const zvoPointRules &rules)
{
    const QVector<int> selection = zvoNormalizedSelection(selectionIn, points.size());
    zvoPointResult unchanged;
    unchanged.points = points;
    unchanged.selection = selection;
    // Both numbers must be finite whatever the operation, even for kinds that use neither.
    if (selection.size() < zvoPointsNeeded(op.kind) || !std::isfinite(op.value) || !std::isfinite(op.dy))
        return unchanged;
    const Box box(rules);

    switch (op.kind) {
    case zvoPointOperation::SetY:
        return applyY(points, selection, box, [&](int) { return op.value; });
    case zvoPointOperation::AddY:
        return applyY(points, selection, box, [&](int k) { return points.at(selection.at(k)).y() + op.value; });
    case zvoPointOperation::ScaleY:
        // The value is a percentage: 110 turns a y of 200 into 220.
        return applyY(points, selection, box,
                      [&](int k) { return points.at(selection.at(k)).y() * op.value / 100.0; });
    case zvoPointOperation::Smooth: {
        // The first and the last selected point stay; the neighbours are
        // taken as they were before.
        const QVector<int> inner = selection.mid(1, selection.size() - 2);
        zvoPointResult r = applyY(points, inner, box, [&](int k) {
            const int i = inner.at(k);
            return (points.at(i - 1).y() + points.at(i).y() + points.at(i + 1).y()) / 3.0;
        });
        // applyY returned only the inner points as selection; the whole one is put back so the
        // anchors stay selected.
        r.selection = selection;
        return r;
    }
    case zvoPointOperation::Interpolate: {
        const QPointF a = points.at(selection.first());
        const QPointF b = points.at(selection.last());
        const QVector<int> inner = selection.mid(1, selection.size() - 2);
        zvoPointResult r = applyY(points, inner, box, [&](int k) {
            const double x = points.at(inner.at(k)).x();
            // A straight line by x, not by index: from (0, 10) to (100, 60), a point at x 30 gets
            // y 25.
            return a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
        });
        r.selection = selection;
        return r;
    }
    // The result has no selection, because the old indices no longer fit the shortened list. Fixed
    // ends are kept and counted as held back.
    case zvoPointOperation::Delete: {
        zvoPointResult r;
        const int n = points.size();
        QVector<bool> gone(n, false);
        for (int i : selection) {
            if (rules.endPointsFixed && (i == 0 || i == n - 1)) {
                ++r.clamped;
                continue;
            }
            gone[i] = true;
        }
        for (int i = 0; i < n; ++i) {
            if (gone.at(i))
                ++r.changed;
            else
                r.points.append(points.at(i));
        }
        return r;
    }
    case zvoPointOperation::Move:
        // Without this, a move by nothing would still round the selected points and so change
        // them.
        if (op.value == 0 && op.dy == 0)
            return unchanged;
        return applyMove(points, selection, op.value, op.dy, rules, box);
    }
    return unchanged;
}

// Reads what it can and reports the rest: a bad line does not stop the parse, so `points` and
// `errors` can both be filled and the caller decides whether to go on. The size is checked before
// any splitting, to keep a huge clipboard cheap.
zvoPointText zvoParsePointText(const QString &text)
{
    zvoPointText out;
    if (text.size() > zvoMostPasteCharacters) {
        out.tooLarge = true;
        out.errors << tx(QT_TRANSLATE_NOOP("zvoEditing", "Nothing was pasted: the clipboard holds %1 characters of "
                                                         "text, points are pasted from at most %2."))
                          .arg(QLocale().toString(qlonglong(text.size())),
                               QLocale().toString(zvoMostPasteCharacters));
        return out;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    QVector<int> lineOf;
    // Every bad line is counted, only the first ones are kept as texts.
    int errorCount = 0;
    // Takes a function instead of a text, so messages beyond the limit are never built.
    const auto fail = [&](const std::function<QString()> &message) {
        if (++errorCount <= zvoMostPasteErrors)
            out.errors << message();
    };
    for (int l = 0; l < lines.size(); ++l) {
        QString line = lines.at(l).toString();
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QStringList fields;
        // The first separator found decides for the whole line, tab before semicolon before
        // blanks. A comma is not one, as it may be a decimal sign. An empty cell between tabs
        // counts as a field and makes the line bad.
        if (line.contains(QLatin1Char('\t')))
            fields = line.split(QLatin1Char('\t'));
        else if (line.contains(QLatin1Char(';')))
            fields = line.split(QLatin1Char(';'));
        else
            fields = line.trimmed().split(blanks);
        double x = 0, y = 0;
        if (fields.size() != 2 || !parseNumber(fields.at(0), &x) || !parseNumber(fields.at(1), &y)) {
            fail([&] {
                return tx(QT_TRANSLATE_NOOP("zvoEditing", "Line %1: \"%2\" is not two numbers x and y."))
                    .arg(l + 1)
                    .arg(shortLine(line.trimmed()));
            });
            continue;
        }
        out.points.append(QPointF(x, y));
        // Kept in step with `points`, one entry for each. Blank lines are counted too, so the
        // number matches the line in the text.
        lineOf.append(l + 1);
    }

    // Ascending x, each x once (as whole numbers, the way they are pasted).
    QVector<int> order(out.points.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return out.points.at(a).x() < out.points.at(b).x(); });
    QVector<QPointF> sorted;
    sorted.reserve(order.size());
    for (int k = 0; k < order.size(); ++k) {
        const int i = order.at(k);
        if (k > 0) {
            const int prev = order.at(k - 1);
            if (roundHalfUp(out.points.at(i).x()) == roundHalfUp(out.points.at(prev).x())) {
                fail([&] {
                    return tx(QT_TRANSLATE_NOOP("zvoEditing", "Line %1: x %2 was already given in line %3."))
                        .arg(std::max(lineOf.at(i), lineOf.at(prev)))
                        .arg(roundHalfUp(out.points.at(i).x()))
                        .arg(std::min(lineOf.at(i), lineOf.at(prev)));
                });
                continue;
            }
        }
        sorted.append(out.points.at(i));
    }
    out.points = sorted;
    // Added only after the search for repeats, whose errors count as well.
    if (errorCount > zvoMostPasteErrors)
        out.errors << tx(QT_TRANSLATE_NOOP("zvoEditing", "… and %1 more lines.")).arg(errorCount - zvoMostPasteErrors);
    return out;
}

// An empty selection means all points. QString::number ignores the locale and writes a decimal
// point, which parseNumber reads through its C fallback when the user's locale does not accept it.
// With 15 digits, 0.1 stays "0.1".
QString zvoFormatPointText(const QVector<QPointF> &points, const QVector<int> &selection)
{
    QString text;
    const auto line = [&](const QPointF &p) {
        text += QString::number(p.x(), 'g', 15) + QLatin1Char('\t') + QString::number(p.y(), 'g', 15)
                + QLatin1Char('\n');
    };
    if (selection.isEmpty()) {
        for (const QPointF &p : points)
            line(p);
    } else {
        for (int i : zvoNormalizedSelection(selection, points.size()))
            line(points.at(i));
    }
    return text;
}

// Replaces the stretch of the map that the pasted points span and keeps what lies outside it.
// Pasting x 12 and 25 into 0, 10, 20, 30, 40 gives 0, 10, 12, 25, 30, 40: the 20 is gone. `pasted`
// must be ascending.
zvoPointResult zvoPastePoints(const QVector<QPointF> &points, const QVector<QPointF> &pasted,
                              const zvoPointRules &rules, QString *error)
{
    zvoPointResult unchanged;
    unchanged.points = points;
    if (pasted.isEmpty()) {
        if (error)
            *error = tx(QT_TRANSLATE_NOOP("zvoEditing", "The clipboard holds no points."));
        return unchanged;
    }
    const Box box(rules);
    const bool ends = rules.endPointsFixed && !points.isEmpty();
    struct Held {
        QPointF p;
        double off;   // how far x was moved to hold it
        bool clamped;
    };
    QVector<Held> held;
    zvoPointResult r;
    for (const QPointF &in : pasted) {
        const QPointF want(roundHalfUp(in.x()), roundHalfUp(in.y()));
        QPointF p(box.x(want.x()), box.y(want.y()));
        // No pasted point may lie beyond the ends, so an end either stays or is replaced by a
        // point with the same x.
        if (ends)
            p.setX(std::min(std::max(p.x(), points.first().x()), points.last().x()));
        const Held h{ p, std::abs(p.x() - want.x()), p != want };
        // Holding can push several points onto one x; the one moved least wins, and the earlier
        // one on a tie. With xMin 0, pasted x of -20, -5 and 0 all land on 0 and the last is kept.
        if (!held.isEmpty() && held.last().p.x() == p.x()) {
            ++r.clamped;   // one of the two goes
            if (h.off < held.last().off)
                held.last() = h;
            continue;
        }
        held.append(h);
    }
    // `pasted` is ascending: so is `held`.
    const double from = held.first().p.x();
    const double to = held.last().p.x();
    for (const QPointF &p : points)
        if (p.x() < from)
            r.points.append(p);
    for (const Held &h : held) {
        r.points.append(h.p);
        r.selection.append(r.points.size() - 1);
    }
    for (const QPointF &p : points)
        if (p.x() > to)
            r.points.append(p);
    // Dropped points were counted in the loop above, so this adds only the survivors that were
    // altered and none counts twice.
    for (const Held &h : held)
        r.clamped += h.clamped;
    // Checked on the merged list, since replaced points make room for new ones.
    if (rules.maxPoints > 0 && r.points.size() > rules.maxPoints) {
        if (error)
            *error = tx(QT_TRANSLATE_NOOP("zvoEditing",
                                          "Nothing was pasted: the map would have %1 points, it holds at most %2."))
                         .arg(r.points.size())
                         .arg(rules.maxPoints);
        return unchanged;
    }
    // Counts the points put in, even those equal to what was there before.
    r.changed = held.size();
    if (error)
        error->clear();
    return r;
}

// QMap iterates in ascending key order, which gives the sorted list the other functions expect.
QVector<QPointF> zvoPointsOfMap(const QMap<double, double> &map)
{
    QVector<QPointF> points;
    points.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        points.append(QPointF(it.key(), it.value()));
    return points;
}

// Points sharing an x collapse into one entry, and the last of them wins.
QMap<double, double> zvoMapOfPoints(const QVector<QPointF> &points)
{
    QMap<double, double> map;
    for (const QPointF &p : points)
        map.insert(p.x(), p.y());
    return map;
}

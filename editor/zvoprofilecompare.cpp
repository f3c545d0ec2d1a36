/*
 * Compares two profiles map by map and turns the result into translated text lines.
 * zvoCompareProfiles() collects counts and x values for maps that differ, plus a mask of differing
 * option bits; zvoDifferenceLines() needs only that result and two callbacks for the names.
 */
#include "zvoprofilecompare.h"

#include <QCoreApplication>

namespace {

QString tx(const char *source)
{
    // The text arrives as a variable, so callers wrap their literals in QT_TRANSLATE_NOOP for the
    // translation tools to find them.
    return QCoreApplication::translate("zvoEditing", source);
}

// At most this many x values are named in one line.
constexpr int kNamedXs = 8;

} // namespace

zvoProfileDifference zvoCompareProfiles(const zvoProfile &here, const zvoProfile &there, quint32 mapMask,
                                        quint8 optionMask)
{
    zvoProfileDifference d;
    // XOR leaves the bits set on one side only: 0101 against 0011 gives 0110, then the mask drops
    // bits that are not compared.
    d.optionBitsDiffering = quint8((here.optionBits ^ there.optionBits) & optionMask);
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type) {
        if (!(mapMask & (1u << type)))
            continue;
        const QMap<double, double> &a = here.maps[type];
        const QMap<double, double> &b = there.maps[type];
        if (a == b)
            continue;
        zvoMapDifference m;
        m.type = type;
        // One merge over both maps, ascending x.
        auto ia = a.cbegin();
        auto ib = b.cbegin();
        while (ia != a.cend() || ib != b.cend()) {
            // The end checks come first so that key() is not read from an end iterator; the last
            // branch is left with equal keys. With x 600, 2500 here and 600, 7200 there, 600 is
            // matched, 2500 counts as onlyHere and 7200 as onlyThere.
            if (ib == b.cend() || (ia != a.cend() && ia.key() < ib.key())) {
                ++m.onlyHere;
                m.xs.append(ia.key());
                ++ia;
            } else if (ia == a.cend() || ib.key() < ia.key()) {
                ++m.onlyThere;
                m.xs.append(ib.key());
                ++ib;
            } else {
                if (ia.value() != ib.value()) {
                    ++m.changed;
                    m.xs.append(ia.key());
                }
                ++ia;
                ++ib;
            }
        }
        d.maps.append(m);
    }
    return d;
}

QStringList zvoDifferenceLines(const zvoProfileDifference &difference, QString (*mapName)(int type),
                               QString (*optionName)(quint8 bit))
{
    QStringList lines;
    if (difference.isEmpty()) {
        lines << tx(QT_TRANSLATE_NOOP("zvoEditing", "No differences."));
        return lines;
    }
    for (const zvoMapDifference &m : difference.maps) {
        QStringList xs;
        for (int i = 0; i < m.xs.size() && i < kNamedXs; ++i)
            xs << QString::number(qint64(m.xs.at(i)));
        if (m.xs.size() > kNamedXs)
            xs << QStringLiteral("…");
        // The page counts as the newer side: a point only here is "added", one only there is
        // "removed".
        lines << tx(QT_TRANSLATE_NOOP("zvoEditing", "%1: %2 changed, %3 added, %4 removed at x %5"))
                     .arg(mapName(m.type))
                     .arg(m.changed)
                     .arg(m.onlyHere)
                     .arg(m.onlyThere)
                     .arg(xs.join(QStringLiteral(", ")));
    }
    if (difference.optionBitsDiffering) {
        QStringList names;
        // Shifting 0x80 left wraps to 0 in a quint8, and the test for 0 is what ends the loop
        // after the eighth bit.
        for (quint8 bit = 1; bit != 0 && bit <= 0x80; bit = quint8(bit << 1))
            if (difference.optionBitsDiffering & bit)
                names << optionName(bit);
        lines << tx(QT_TRANSLATE_NOOP("zvoEditing", "Options: %1")).arg(names.join(QStringLiteral(", ")));
    }
    return lines;
}

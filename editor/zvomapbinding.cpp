/*
 * Turns requests to change one map into writes to the document and groups those writes into edits.
 * Plot signals and the public edit calls run through the same request functions, which check the
 * input and pass the new map to write(). The plot is redrawn only when the document reports the
 * change, so a refused request leaves it untouched. finishEdit() closes the group and reports it.
 */
#include "zvomapbinding.h"

#include "qinteractiveplot.h"
#include "zvoprofiledocument.h"

#include <cmath>


zvoMapBinding::zvoMapBinding(Interactive::QInteractivePlot *plot, int mapType, const zvoPointRules &rules,
                             QObject *parent)
    : QObject(parent)
    , m_plot(plot)
    , m_type(mapType)
    , m_rules(rules)
{
    if (!plot)
        return;
    Interactive::PlotEdits *edits = plot->edits();
    connect(edits, &Interactive::PlotEdits::pointMoveRequested, this, &zvoMapBinding::requestMove);
    connect(edits, &Interactive::PlotEdits::pointAddRequested, this, &zvoMapBinding::requestAdd);
    connect(edits, &Interactive::PlotEdits::pointRemoveRequested, this, &zvoMapBinding::requestRemove);
    connect(edits, &Interactive::PlotEdits::editFinished, this, &zvoMapBinding::finishEdit);
}

void zvoMapBinding::setDocument(zvoProfileDocument *document)
{
    if (m_document == document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    // An edit still open is dropped without `edited`; what it wrote stays in the previous
    // document.
    m_open = false;
    if (document)
        connect(document, &zvoProfileDocument::profileChanged, this,
                [this](quint32 mapTypes) { documentChanged(mapTypes); });
    show();
    emit mapChanged();
}

zvoProfileDocument *zvoMapBinding::document() const
{
    return m_document;
}

Interactive::QInteractivePlot *zvoMapBinding::plot() const
{
    return m_plot;
}

QMap<double, double> zvoMapBinding::map() const
{
    return m_document ? m_document->profile().maps[m_type] : QMap<double, double>();
}

QVector<QPointF> zvoMapBinding::points() const
{
    return zvoPointsOfMap(map());
}

int zvoMapBinding::pointCount() const
{
    return m_document ? m_document->profile().maps[m_type].size() : 0;
}

QPointF zvoMapBinding::pointAt(int index) const
{
    if (!m_document || index < 0)
        return QPointF();
    const QMap<double, double> &m = m_document->profile().maps[m_type];
    if (index >= m.size())
        return QPointF();
    // The index counts points in ascending key order, because QMap iterates by key.
    const auto it = m.cbegin() + index;
    return QPointF(it.key(), it.value());
}

bool zvoMapBinding::movePoint(int index, double x, double y)
{
    const QMap<double, double> before = map();
    requestMove(index, x, y);
    finishEdit();
    return map() != before;
}

int zvoMapBinding::insertPoint(double x, double y)
{
    // The index is taken before the request, from the same points requestAdd() will see;
    // afterwards the new point would be among them.
    const int index = m_document ? zvoInsertedPointIndex(points(), x, y, m_rules) : -1;
    requestAdd(x, y);
    finishEdit();
    return index;
}

bool zvoMapBinding::removePoint(int index)
{
    const int count = pointCount();
    requestRemove(index);
    finishEdit();
    return pointCount() != count;
}

void zvoMapBinding::setMap(const QMap<double, double> &map)
{
    // write() uses m_document unchecked, so each caller has to rule out null first.
    if (!m_document)
        return;
    write(map);
    finishEdit();
}

void zvoMapBinding::requestMove(int index, double x, double y)
{
    const QVector<QPointF> points = this->points();
    if (!m_document || index < 0 || index >= points.size() || !std::isfinite(x) || !std::isfinite(y))
        return;
    const QPointF moved = zvoMovedPoint(points, index, x, y, m_rules);
    // A move that ends on the same point writes nothing and so opens no edit.
    if (moved == points.at(index))
        return;
    QVector<QPointF> after = points;
    after[index] = moved;
    write(zvoMapOfPoints(after));
}

void zvoMapBinding::requestAdd(double x, double y)
{
    if (!m_document || !std::isfinite(x) || !std::isfinite(y))
        return;
    QVector<QPointF> points = this->points();
    const int index = zvoInsertedPointIndex(points, x, y, m_rules);
    if (index < 0)
        return;
    // Rounds to whole numbers with halves going up: 2.5 becomes 3 and -2.5 becomes -2.
    points.insert(index, QPointF(std::floor(x + 0.5), std::floor(y + 0.5)));
    write(zvoMapOfPoints(points));
}

void zvoMapBinding::requestRemove(int index)
{
    QVector<QPointF> points = this->points();
    if (!m_document || !zvoMayRemovePoint(points.size(), index, m_rules))
        return;
    points.remove(index);
    write(zvoMapOfPoints(points));
}

void zvoMapBinding::write(const QMap<double, double> &map)
{
    // Only the first write of an edit stores the old map, and it must do so before setMap()
    // changes the document. A drag of twenty moves thus keeps the map from before the first one.
    if (!m_open) {
        m_open = true;
        m_before = this->map();
    }
    m_document->setMap(m_type, map);
}

void zvoMapBinding::finishEdit()
{
    if (!m_open)
        return;
    // The state is reset before the signal goes out, so a slot that edits the map again starts a
    // new edit. A drag that ends where it began emits nothing.
    m_open = false;
    const QMap<double, double> before = m_before;
    m_before.clear();
    const QMap<double, double> after = map();
    if (after != before)
        emit edited(m_type, before, after);
}

void zvoMapBinding::documentChanged(quint32 mapTypes)
{
    // Bit n stands for map type n: with type 3 the test is against 8, so a mask of 10 passes and 6
    // does not.
    if (!(mapTypes & (1u << m_type)))
        return;
    show();
    emit mapChanged();
}

void zvoMapBinding::show()
{
    if (m_plot && m_document)
        m_plot->setPoints(map());
}

// The points selected on one map, shared by the views of that map (the plot
// and its point table): both show it and both change it. It belongs to the
// page's editor, one per map. Indices into the map's points, ascending.
//
// When the map changes by other means, the selection follows: with the same
// number of points the indices stay (a dragged or an undone point stays
// selected); otherwise the points whose x is still there stay selected.
#ifndef ZVO_EDITOR_ZVOPOINTSELECTION_H
#define ZVO_EDITOR_ZVOPOINTSELECTION_H

#include <QObject>
#include <QPointF>
#include <QVector>

class zvoPointSelection : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QVector<int> indices() const { return m_indices; }
    bool isEmpty() const { return m_indices.isEmpty(); }
    int count() const { return m_indices.size(); }
    bool contains(int index) const;
    // Where a Shift+click range starts: the point last clicked alone.
    int anchor() const { return m_anchor; }

    // The points of the map now (the selection is kept within them).
    void setPoints(const QVector<QPointF> &points);
    int pointCount() const { return m_x.size(); }

    void select(const QVector<int> &indices);
    void selectAll();
    void clear() { select(QVector<int>()); }
    void toggle(int index);
    // Only `index`; it becomes the anchor.
    void selectOne(int index);
    // From the anchor to `index` (only `index` when there is no anchor).
    void selectRange(int index);
    void add(const QVector<int> &indices);

signals:
    void changed();

private:
    QVector<double> m_x;         // x of every point of the map
    QVector<int> m_indices;
    QVector<double> m_selectedX; // x of the selected points, to follow the map
    int m_anchor = -1;
};

#endif

/*
 * Keeps a set of selected point indices valid while the map's points change. Every change ends in
 * select(), which normalizes the indices, stores the x of each selected point and emits changed()
 * only if the indices differ. Indices are cut to the points last given to setPoints(), so that
 * call has to come before any selecting.
 */
#include "zvopointselection.h"

#include "zvopointoperations.h"

#include <algorithm>

bool zvoPointSelection::contains(int index) const
{
    return std::binary_search(m_indices.cbegin(), m_indices.cend(), index);
}

void zvoPointSelection::setPoints(const QVector<QPointF> &points)
{
    const int before = m_x.size();
    m_x.resize(points.size());
    for (int i = 0; i < points.size(); ++i)
        m_x[i] = points.at(i).x();
    QVector<int> kept;
    if (points.size() == before) {
        kept = m_indices;
    } else {
        // Finds each remembered x again by exact match; the search needs ascending x. With 10, 20,
        // 30 and 20 selected, removing 10 turns index 1 into 0.
        for (double x : m_selectedX) {
            const auto it = std::lower_bound(m_x.cbegin(), m_x.cend(), x);
            if (it != m_x.cend() && *it == x)
                kept.append(int(it - m_x.cbegin()));
        }
        if (m_anchor >= m_x.size())
            m_anchor = -1;
    }
    select(kept);
}

void zvoPointSelection::select(const QVector<int> &indices)
{
    const QVector<int> s = zvoNormalizedSelection(indices, m_x.size());
    QVector<double> xs;
    xs.reserve(s.size());
    for (int i : s)
        xs.append(m_x.at(i));
    // Stored before the early return: a dragged point keeps its index but has a new x.
    m_selectedX = xs;
    if (s == m_indices)
        return;
    m_indices = s;
    emit changed();
}

void zvoPointSelection::selectAll()
{
    QVector<int> all(m_x.size());
    for (int i = 0; i < all.size(); ++i)
        all[i] = i;
    select(all);
}

void zvoPointSelection::toggle(int index)
{
    QVector<int> s = m_indices;
    if (contains(index))
        s.removeOne(index);
    else
        s.append(index);
    m_anchor = index;
    select(s);
}

void zvoPointSelection::selectOne(int index)
{
    m_anchor = index;
    select({ index });
}

void zvoPointSelection::selectRange(int index)
{
    if (m_anchor < 0 || m_anchor >= m_x.size()) {
        selectOne(index);
        return;
    }
    QVector<int> s;
    for (int i = std::min(m_anchor, index); i <= std::max(m_anchor, index); ++i)
        s.append(i);
    select(s);
}

void zvoPointSelection::add(const QVector<int> &indices)
{
    select(m_indices + indices);
}

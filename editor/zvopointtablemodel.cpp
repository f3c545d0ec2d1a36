/*
 * Presents a map's points as table rows and hands edits to the map's binding, keeping no copy of
 * the points. Only the row count is cached: pointsChanged(), run on the binding's mapChanged,
 * compares it with the current count to choose between a model reset and a refresh of the cells.
 */
#include "zvopointtablemodel.h"

#include "zvomapbinding.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

zvoPointTableModel::zvoPointTableModel(zvoMapBinding *map, QObject *parent)
    : QAbstractTableModel(parent)
    , m_map(map)
{
    m_rows = map ? map->pointCount() : 0;
    if (map)
        connect(map, &zvoMapBinding::mapChanged, this, &zvoPointTableModel::pointsChanged);
}

int zvoPointTableModel::rowCount(const QModelIndex &parent) const
{
    // The cached count, not the binding's: views must not meet a new count before
    // beginResetModel() has announced it.
    return parent.isValid() ? 0 : m_rows;
}

int zvoPointTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant zvoPointTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_map || !index.isValid() || index.row() >= m_map->pointCount())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    const QPointF p = m_map->pointAt(index.row());
    const double v = index.column() == ColumnX ? p.x() : p.y();
    // Points are whole numbers; a loaded map may hold others, shown as they are.
    if (v == std::trunc(v) && std::abs(v) < 1e15)
        return qint64(v);
    return v;
}

QVariant zvoPointTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == ColumnX ? QStringLiteral("x") : QStringLiteral("y");
}

Qt::ItemFlags zvoPointTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool zvoPointTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_map || role != Qt::EditRole || !index.isValid() || index.row() >= m_map->pointCount())
        return false;
    bool ok = false;
    double v = 0;
    // The locale's reading wins, so under a German locale "1.500" means 1500; the plain C form is
    // tried only when that fails.
    if (value.type() == QVariant::String) {
        const QString text = value.toString().trimmed();
        v = QLocale().toDouble(text, &ok);
        if (!ok)
            v = text.toDouble(&ok);
    } else {
        v = value.toDouble(&ok);
    }
    if (!ok || !std::isfinite(v))
        return false;
    const QPointF p = m_map->pointAt(index.row());
    if (index.column() == ColumnX)
        m_map->movePoint(index.row(), v, p.y());
    else
        m_map->movePoint(index.row(), p.x(), v);
    return true;
}

int zvoPointTableModel::insertAfter(int row)
{
    if (!m_map)
        return -1;
    const int count = m_map->pointCount();
    if (count < 2 || row < 0 || row >= count)
        return -1;
    // The last point has no next one, so the interval before it is used: with 5 points, row 4
    // gives a = 3.
    const int a = row + 1 < count ? row : row - 1;
    const QPointF p = m_map->pointAt(a);
    const QPointF q = m_map->pointAt(a + 1);
    // Rounded down to a whole x: 10 and 13 give 11, while 10 and 11 give 10, which is refused
    // below. Passing that check also means q.x() is greater than p.x(), so the division for y
    // cannot be by zero.
    const double x = std::floor((p.x() + q.x()) / 2);
    if (x <= p.x())
        return -1;   // no whole x between the two
    // Taken at the rounded x, not at the midpoint, to stay on the line: between (10, 0) and (13,
    // 30), x 11 gives y 10.
    const double y = p.y() + (q.y() - p.y()) * (x - p.x()) / (q.x() - p.x());
    return m_map->insertPoint(x, y);
}

bool zvoPointTableModel::removePoint(int row)
{
    return m_map && m_map->removePoint(row);
}

void zvoPointTableModel::pointsChanged()
{
    const int rows = m_map ? m_map->pointCount() : 0;
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else if (rows > 0) {
        // A reset would make views drop their selection and current cell, so with an equal row
        // count only the values are announced.
        emit dataChanged(index(0, 0), index(rows - 1, 1), { Qt::DisplayRole, Qt::EditRole });
    }
}

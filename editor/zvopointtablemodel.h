// The points of one map as a table of two columns, x and y, one row per
// point. The profile's document holds the points: the model reads them
// through the map's binding and asks it for every edit, so the map's rules
// (limits, spacing, fixed end points) apply to typed values as to dragged
// ones, each edit shows at once in the table and on the plot, and is one
// step of the page's history (the binding's `edited`).
#ifndef ZVO_EDITOR_ZVOPOINTTABLEMODEL_H
#define ZVO_EDITOR_ZVOPOINTTABLEMODEL_H

#include <QAbstractTableModel>
#include <QPointer>

class zvoMapBinding;

class zvoPointTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColumnX, ColumnY };

    explicit zvoPointTableModel(zvoMapBinding *map, QObject *parent = nullptr);

    zvoMapBinding *map() const { return m_map; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A number (whole or not, as the locale or plainly written): the point
    // moves there as far as the map's rules allow. Anything else is refused.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // A new point halfway between point `row` and the next one (the one
    // before, for the last point), on the line between them; the row of the
    // new point, or -1 when the map's rules refuse it.
    int insertAfter(int row);
    // Removes point `row` unless the map keeps it (fixed end points).
    bool removePoint(int row);

private:
    void pointsChanged();

    QPointer<zvoMapBinding> m_map;
    int m_rows = 0;
};

#endif

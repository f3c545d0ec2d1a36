// The points of one map plot as a table of two columns, x and y, one row per
// point. The plot holds the points; the model reads them from it and writes
// edits through it, so the plot's rules (limits, spacing, fixed end points)
// apply to typed values as to dragged ones, and each edit shows at once in
// both and is one step of the page's history (the plot's curveEdited).
#ifndef ZVO_EDITOR_ZVOPOINTTABLEMODEL_H
#define ZVO_EDITOR_ZVOPOINTTABLEMODEL_H

#include <QAbstractTableModel>
#include <QPointer>

namespace Interactive {
class QInteractivePlot;
}

class zvoPointTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColumnX, ColumnY };

    // The model lives as long as the plot (its parent).
    explicit zvoPointTableModel(Interactive::QInteractivePlot *plot);

    Interactive::QInteractivePlot *plot() const { return m_plot; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A number (whole or not, as the locale or plainly written): the point
    // moves there as far as the plot allows. Anything else is refused.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // A new point halfway between point `row` and the next one (the one
    // before, for the last point), on the line between them; the row of the
    // new point, or -1 when the plot refuses it.
    int insertAfter(int row);
    // Removes point `row` unless the plot keeps it (fixed end points).
    bool removePoint(int row);

private:
    void pointsChanged();

    QPointer<Interactive::QInteractivePlot> m_plot;
    int m_rows = 0;
};

#endif

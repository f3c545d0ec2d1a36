/*
 * Measures the widest entry text of a combo box, adds the room its style takes around the text,
 * and sets the sum as the box's minimum width. A helper object does this once when created, then
 * again on model signals and on font, style and polish events.
 */
#include "wholeentries.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

class WholeEntries : public QObject
{
public:
    explicit WholeEntries(QComboBox *box)
        : QObject(box)
        , m_box(box)
    {
        box->installEventFilter(this);
        // The model is taken once, so the box must already have the one it will keep.
        QAbstractItemModel *model = box->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &WholeEntries::fit);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &WholeEntries::fit);
        connect(model, &QAbstractItemModel::dataChanged, this, &WholeEntries::fit);
        connect(model, &QAbstractItemModel::modelReset, this, &WholeEntries::fit);
        fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box
            && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
                || event->type() == QEvent::Polish))
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    // The room the style leaves for the text (padding, frame, the arrow) is
    // what it takes from a wide box; style sheets report it only this way.
    void fit()
    {
        QStyleOptionComboBox option;
        option.initFrom(m_box);
        option.editable = m_box->isEditable();
        const int probe = 1000;
        option.rect = QRect(0, 0, probe, m_box->sizeHint().height());
        const QRect field =
            m_box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, m_box);
        // If the style leaves 960 of the 1000 for text, the overhead is 40, and a widest entry of
        // 120 gives a minimum of 160.
        const int overhead = probe - field.width();
        int widest = 0;
        for (int i = 0; i < m_box->count(); ++i)
            widest = qMax(widest, m_box->fontMetrics().horizontalAdvance(m_box->itemText(i)));
        // Without any text the minimum returns to 0.
        m_box->setMinimumWidth(widest > 0 ? widest + overhead : 0);
    }

    QComboBox *m_box;
};

} // namespace

void keepEntriesWhole(QComboBox *box)
{
    // The box is the parent and deletes the helper with itself.
    new WholeEntries(box);
}

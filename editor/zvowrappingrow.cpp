/*
 * Lays out items from left to right and starts a new line when the next one does not fit. One
 * routine, arrange, does both the measuring for heightForWidth and the placing for setGeometry, so
 * the height asked for matches the lines later drawn. Empty items, such as hidden widgets, take no
 * space or gap.
 */
#include "zvowrappingrow.h"

#include <QStyle>
#include <QVector>
#include <QWidget>

// A negative spacing means none was set, so the parent's style decides; without a parent it is 6.
int zvoWrappingRow::gap() const
{
    const int s = spacing();
    if (s >= 0)
        return s;
    const QWidget *w = parentWidget();
    return w ? w->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, w) : 6;
}

int zvoWrappingRow::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize zvoWrappingRow::minimumSize() const
{
    // The widest item: narrower than that no line can be.
    QSize size;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        // The size hint counts, but capped by the maximum: minimum 60, hint 100 and maximum 80
        // give 80.
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint().boundedTo(item->maximumSize())));
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize zvoWrappingRow::sizeHint() const
{
    // All in one line.
    int width = 0, height = 0, shown = 0;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
        ++shown;
    }
    if (shown > 1)
        width += (shown - 1) * gap();
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void zvoWrappingRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Returns the height with margins. For three items of 90 by 25, gap 6 and width 200, two fit (186)
// and the third wraps (282), giving 25 + 6 + 25 = 56 plus margins.
int zvoWrappingRow::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int space = gap();
    QVector<QLayoutItem *> line;
    int y = area.top();
    int usedHeight = 0;

    const auto finishLine = [&](bool last) {
        Q_UNUSED(last)
        if (line.isEmpty())
            return;
        int width = 0, height = 0, growing = 0;
        for (QLayoutItem *item : line) {
            width += item->sizeHint().width();
            height = qMax(height, item->sizeHint().height());
            if (item->expandingDirections() & Qt::Horizontal)
                ++growing;
        }
        width += (line.size() - 1) * space;
        const int spare = qMax(0, area.width() - width);
        if (place) {
            int x = area.left();
            // Whole pixels only: 11 spare over two growing items gives 5 each.
            int extra = growing ? spare / growing : 0;
            for (QLayoutItem *item : line) {
                int w = qMin(item->sizeHint().width(), area.width());
                if (growing && (item->expandingDirections() & Qt::Horizontal))
                    w += extra;
                item->setGeometry(QRect(x, y, w, height));
                x += w + space;
            }
        }
        y += height + space;
        // Takes off the gap after the last line.
        usedHeight = y - space - area.top();
        line.clear();
    };

    int lineWidth = 0;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        if (item->isEmpty())
            continue;
        const int w = item->sizeHint().width();
        // A line's first item is accepted at any width, so an oversized one cannot leave an empty
        // line.
        if (!line.isEmpty() && lineWidth + space + w > area.width()) {
            finishLine(false);
            lineWidth = 0;
        }
        lineWidth += (line.isEmpty() ? 0 : space) + w;
        line << item;
    }
    finishLine(true);
    const QMargins m = contentsMargins();
    return usedHeight + m.top() + m.bottom();
}

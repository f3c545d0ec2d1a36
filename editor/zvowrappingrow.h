// A row of widgets that wraps: the items stand side by side at their
// preferred widths as long as they fit, and go on in a new line below when
// the row is narrower. Items that may grow share a line's spare width. No
// text is ever cut for want of width; the row grows in height instead.
#ifndef ZVO_EDITOR_ZVOWRAPPINGROW_H
#define ZVO_EDITOR_ZVOWRAPPINGROW_H

#include <QHBoxLayout>

class zvoWrappingRow : public QHBoxLayout
{
public:
    zvoWrappingRow() = default;
    explicit zvoWrappingRow(QWidget *parent) : QHBoxLayout(parent) {}

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override { return heightForWidth(width); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (or only measures): the height used.
    int arrange(const QRect &rect, bool place) const;
    int gap() const;
};

#endif

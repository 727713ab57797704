// SPDX-License-Identifier: MIT
#include "markedScrollBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace textview {

void MarkedScrollBar::setMarks(Rows rows)
{
    source_ = std::move(rows);
    marksChanged();
}

// No groove is -1 high, so the next paint asks source_ again. Without a source paintEvent returns
// before it touches rows_, so they are cleared here.
void MarkedScrollBar::marksChanged()
{
    rowsHeight_ = -1;
    if (!source_)
        rows_.clear();
    update();
}

void MarkedScrollBar::paintEvent(QPaintEvent *event)
{
    // The bar is painted first, so that the ticks lie over it.
    QScrollBar::paintEvent(event);
    if (!source_)
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    if (groove.height() <= 0)
        return;
    // Repaints at an unchanged height, such as those while scrolling, reuse the rows.
    if (rowsHeight_ != groove.height()) {
        rows_ = source_(groove.height());
        rowsHeight_ = groove.height();
    }
    QPainter painter(this);
    const QColor tick = palette().color(QPalette::Highlight);
    // Two pixels high, so that a lone match still shows; a narrow inset keeps the groove's edge.
    const int inset = groove.width() > 6 ? 2 : 0;
    // The last row is moved up to leave room for both pixels: in a groove 100 high, row 99 is
    // drawn at 98.
    for (const int row : rows_)
        painter.fillRect(groove.left() + inset, groove.top() + std::min(row, groove.height() - 2),
                         groove.width() - 2 * inset, 2, tick);
}

} // namespace textview

// SPDX-License-Identifier: MIT
// The text view's vertical scroll bar, with a tick across its groove at the place of each match
// the search marks: at most one a pixel row, however many matches the text holds.
#pragma once

#include <QScrollBar>
#include <functional>
#include <vector>

namespace textview {

class MarkedScrollBar : public QScrollBar {
public:
    // The pixel rows of a groove that many pixels high that stand for a match.
    using Rows = std::function<std::vector<int>(int height)>;

    explicit MarkedScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent) {}

    // An empty function takes the ticks away.
    void setMarks(Rows rows);
    // The matches changed: the ticks are asked for again at the next paint.
    void marksChanged();
    // The ticks as last painted.
    const std::vector<int> &markedRows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Rows source_;
    std::vector<int> rows_;
    int rowsHeight_ = -1; // the groove's height rows_ was asked for; -1: to be asked again
};

} // namespace textview

// SPDX-License-Identifier: MIT
// What assistive tools read of the text control: its text, lines, caret and selection through
// Qt's accessibility interfaces, and the text-inserted, text-removed, caret and selection events.
// Offsets there count UTF-16 units of the text as shown: a stray byte is one Latin-1 character,
// a control character the two or four characters it is painted as ("^G", "<85>").
#pragma once

#include <QString>

#include "textModel.h"

namespace textview {

class MleView;

// Lets QAccessible find the control's interface; idempotent.
void installAccessibleFactory();

// What assistive tools are told of one view. Text put in is gathered while it lands inside or at
// the edge of what is still untold, and told when the view catches up with its changes (tell,
// once a frame at most), in one event or, when it is large, in consecutive events of some
// kilobytes of whole lines each: a flood of lines costs an event per some kilobytes, not one a line.
// A removal first tells what was gathered, so that the tool sees the changes in their order.
// Nothing is spent while no tool listens.
class AccessibleNews {
public:
    using Offset = TextModel::Offset;

    explicit AccessibleNews(MleView *view) : view_(view) {}

    void inserted(Offset at, Offset count);
    // The text about to be removed, as the remove event carries it: empty when none listens.
    QString aboutToRemove(Offset at, Offset count);
    void removed(Offset at, const QString &text);
    // Tells the gathered text, then how caret and selection moved since they were last told.
    void tell();

private:
    // unitsAhead: units of text put in before the gathered text that the tool is not told of yet.
    void tellInserted(Offset unitsAhead = 0);

    MleView *view_;
    Offset untoldStart_ = 0;
    Offset untoldEnd_ = 0;
    Offset toldAnchor_ = 0;
    Offset toldCursor_ = 0;
};

} // namespace textview

// SPDX-License-Identifier: MIT
// What assistive tools read of the text control: its text, lines, caret and selection through
// Qt's accessibility interfaces, and the text-inserted, text-removed and caret events. Offsets
// there count UTF-16 units of the text as shown (a stray byte is one Latin-1 character).
#pragma once

#include <QString>
#include <string_view>

#include "textModel.h"

namespace textview {

class MleView;

// Lets QAccessible find the control's interface; idempotent.
void installAccessibleFactory();

// Announce a change of the view to assistive tools; nothing to do (and nothing spent) when none
// listens. Call after the change.
void announceInsert(MleView *view, TextModel::Offset at, std::string_view bytes);
// The text about to be removed, as the remove event carries it: empty when none listens.
QString textForRemoveEvent(const MleView *view, TextModel::Offset at, TextModel::Offset count);
void announceRemove(MleView *view, TextModel::Offset at, const QString &removed);
void announceCaret(MleView *view);

} // namespace textview

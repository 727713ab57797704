// SPDX-License-Identifier: MIT
// The controls a dialog template can hold: static text, entry field, check box and push
// buttons, each a window of its WC_* class whose class procedure answers the class's messages.
#pragma once

#include <QRect>
#include <vector>

#include "pmwin.h"
#include "resourceTypes.h"

class QWidget;

namespace windowing {

constexpr int ENTRYFIELD_DEFAULT_LIMIT = 32;

// Builds the control as a child widget of `dialog` at `geometry` (pixels, top-left origin) and
// registers it with the dialog as parent and owner. NULLHANDLE for a class it does not know.
HWND createDialogControl(const DLGITEM_TEMPLATE &item, QWidget *dialog, HWND hwndDialog, QRect geometry);

// A static text labels the control that follows it in the template, as a label names its buddy:
// assistive tools name the control by the label's text and the label as labelling it.
void giveLabelsTheirControls(const std::vector<QWidget *> &controlsInTemplateOrder);

} // namespace windowing

// SPDX-License-Identifier: MIT
// Creation of the text control (class WC_MLE), for the frame that makes it its client.
#pragma once

#include "pmwin.h"

class QWidget;

namespace windowing {

// Creates a text control as a child widget of parentWidget, registered as a window of class
// WC_MLE with the class procedure as its procedure. style: MLS_* bits.
HWND createMleWindow(QWidget *parentWidget, HWND parent, HWND owner, ULONG id, ULONG style);

} // namespace windowing

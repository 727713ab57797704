// SPDX-License-Identifier: MIT
// What assistive tools read of a menu item that shows its shortcut after a tab ("&Search\tCtrl-S"):
// its name without the shortcut, and the shortcut as its key binding, as Qt gives them for an
// item whose action holds a shortcut. The actions hold none, so that the program's accelerators
// keep the keys and the menu shows the shortcut as it is written.
#pragma once

namespace windowing {

// Lets QAccessible find the interfaces of such items; once is enough.
void installMenuItemAccessibleFactory();

} // namespace windowing

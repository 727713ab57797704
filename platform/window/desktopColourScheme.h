// SPDX-License-Identifier: MIT
// The desktop's colour-scheme preference, as its settings portal tells it.
#pragma once

namespace windowing {

// Asks the portal on the session bus, on a thread of its own and for a second at most, and
// hands answer whether the desktop prefers dark, once, on the main thread. Without a session
// bus, a portal or an answer in time that is false, and nothing is said.
void askWhetherDesktopPrefersDark(void (*answer)(bool prefersDark));

} // namespace windowing

// SPDX-License-Identifier: MIT
// The texts of menu and dialog templates as Qt shows them: "~" marks the mnemonic (Qt's "&",
// so a real "&" is doubled), and 0x08 separates a menu label from its shortcut text.
#pragma once

#include <QString>

#include "os2def.h"

namespace windowing {

QString templateText(PCSZ text);

} // namespace windowing

// SPDX-License-Identifier: MIT
// Keyboard accelerators of frame windows: keys are translated into WM_COMMAND before the
// focused control sees them.
#pragma once

#include <Qt>

#include "pmwin.h"
#include "resourceTypes.h"

namespace windowing {

// The first entry of the table that this key with exactly these modifiers selects, or null.
const ACCEL *findAccelerator(const ACCEL_TABLE &table, int qtKey, Qt::KeyboardModifiers modifiers);

// Installs, once, the application-wide translation for every frame with an accelerator table.
void installAcceleratorTranslation();

} // namespace windowing

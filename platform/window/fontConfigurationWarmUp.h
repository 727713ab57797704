// SPDX-License-Identifier: MIT
// fontconfig reads its configuration and font caches on a thread of its own, from before Qt
// connects to the display until a widget is first polished: the connection and the building of
// the first windows, which need no font, go on beside it.
#pragma once

namespace windowing {

// Starts the reading. Without a thread the configuration is simply read where Qt first needs it.
void startFontConfigurationWarmUp();
// Makes the first polish of a widget wait for the reading: from then on Qt measures fonts.
void awaitFontConfigurationAtFirstPolish();

} // namespace windowing

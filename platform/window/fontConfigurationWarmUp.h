// SPDX-License-Identifier: MIT
// Reads fontconfig's configuration and font caches on a thread of its own while the caller
// connects to the display, so that the first window's fonts do not wait for it.
#pragma once

#include <thread>

namespace windowing {

class FontConfigurationWarmUp {
public:
    FontConfigurationWarmUp();
    // Waits for the reading to end, so that fontconfig is never loaded twice at once.
    ~FontConfigurationWarmUp();
    FontConfigurationWarmUp(const FontConfigurationWarmUp &) = delete;
    FontConfigurationWarmUp &operator=(const FontConfigurationWarmUp &) = delete;

private:
    std::thread reader_;
};

} // namespace windowing

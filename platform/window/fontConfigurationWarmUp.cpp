// SPDX-License-Identifier: MIT
#include "fontConfigurationWarmUp.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace windowing {

// Without a thread the configuration is simply read later, where Qt first needs it.
FontConfigurationWarmUp::FontConfigurationWarmUp()
{
    try {
        reader_ = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
    }
}

FontConfigurationWarmUp::~FontConfigurationWarmUp()
{
    if (reader_.joinable())
        reader_.join();
}

} // namespace windowing

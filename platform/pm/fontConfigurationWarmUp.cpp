// SPDX-License-Identifier: MIT
#include "platform/pm/fontConfigurationWarmUp.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace pm {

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

} // namespace pm

// SPDX-License-Identifier: MIT
// Fonts named as presentation parameters: "points.face", with optional trailing style words.
#pragma once

#include <QFont>
#include <optional>
#include <string_view>

namespace windowing {

// "System VIO" is the system's fixed-pitch font; so is any face that fontconfig does not know.
// Null when the text does not begin with a point size and a full stop.
std::optional<QFont> fontFromNameSize(std::string_view nameSize);

} // namespace windowing

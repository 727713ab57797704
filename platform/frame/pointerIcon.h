// SPDX-License-Identifier: MIT
// Decoding of the icon resource (bitmap-array form) into images and a window icon.
#pragma once

#include <QIcon>
#include <QImage>
#include <cstddef>
#include <vector>

#include "resourceTypes.h"

namespace windowing {

// One image per colour icon of the array, transparent where the AND mask lets the background
// through. Empty when the data is malformed.
std::vector<QImage> decodeBitmapArray(const unsigned char *bytes, std::size_t size);

QIcon iconFromPointerResource(const POINTER_RESOURCE &resource);

} // namespace windowing

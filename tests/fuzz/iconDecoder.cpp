// SPDX-License-Identifier: MIT
// The icon decoder: any bytes as the bitmap-array resource are either decoded or refused,
// never read beyond their end. Every decoded image is a real, non-empty image.
#include <cstdint>
#include <cstring>
#include <memory>

#include "pointerIcon.h"
#include "tests/fuzz/support/require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A copy of exactly the input's size, so that any read behind it is caught.
    const auto bytes = std::make_unique<unsigned char[]>(size);
    if (size > 0)
        std::memcpy(bytes.get(), data, size);
    for (const QImage &image : windowing::decodeBitmapArray(bytes.get(), size))
        require(!image.isNull() && image.width() > 0 && image.height() > 0, "a decoded image is not empty");
    return 0;
}

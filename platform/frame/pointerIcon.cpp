// SPDX-License-Identifier: MIT
#include "pointerIcon.h"

#include <QPixmap>
#include <cstdint>
#include <optional>

namespace windowing {

namespace {

constexpr std::size_t arrayHeaderSize = 14; // type, size, next, display width and height
constexpr std::size_t fileHeaderSize = 14;  // type, size, hot spot, bits offset
constexpr std::size_t infoHeaderSize = 12;  // size, width, height, planes, bits per pixel
constexpr std::size_t rgbSize = 3;

struct Bytes {
    const unsigned char *data;
    std::size_t size;

    bool has(std::size_t offset, std::size_t count) const { return offset <= size && count <= size - offset; }
    unsigned u16(std::size_t at) const { return data[at] | (unsigned{data[at + 1]} << 8); }
    unsigned u32(std::size_t at) const { return u16(at) | (u16(at + 2) << 16); }
    bool tag(std::size_t at, char a, char b) const { return data[at] == a && data[at + 1] == b; }
};

struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::size_t paletteAt = 0;
    std::size_t bitsAt = 0;
    std::size_t end = 0; // just behind the header and its colour table

    // In size_t: a row of the widest image times the greatest height does not fit an int.
    std::size_t stride() const
    {
        return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
    }
    // The palette index of a pixel, rows counted from the bottom.
    unsigned index(const Bytes &b, int x, int row) const
    {
        const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bitsPerPixel);
        const unsigned byte = b.data[bitsAt + static_cast<std::size_t>(row) * stride() + bit / 8];
        return (byte >> (8 - bitsPerPixel - static_cast<int>(bit % 8))) & ((1u << bitsPerPixel) - 1);
    }
};

std::optional<Bitmap> readBitmap(const Bytes &b, std::size_t at)
{
    if (!b.has(at, fileHeaderSize + infoHeaderSize) || !b.tag(at, 'C', 'I'))
        return std::nullopt;
    const std::size_t info = at + fileHeaderSize;
    if (b.u32(info) != infoHeaderSize)
        return std::nullopt;
    Bitmap bm;
    bm.bitsAt = b.u32(at + 10);
    bm.width = static_cast<int>(b.u16(info + 4));
    bm.height = static_cast<int>(b.u16(info + 6));
    bm.bitsPerPixel = static_cast<int>(b.u16(info + 10));
    if (bm.width == 0 || bm.height == 0 || (bm.bitsPerPixel != 1 && bm.bitsPerPixel != 4 && bm.bitsPerPixel != 8))
        return std::nullopt;
    bm.paletteAt = info + infoHeaderSize;
    bm.end = bm.paletteAt + (std::size_t{1} << bm.bitsPerPixel) * rgbSize;
    if (!b.has(bm.paletteAt, bm.end - bm.paletteAt) ||
        !b.has(bm.bitsAt, bm.stride() * static_cast<std::size_t>(bm.height)))
        return std::nullopt;
    return bm;
}

// The mask holds the XOR rows first (the lower half), then the AND rows. Where AND is set
// the background shows through; inverting it cannot be expressed in an image, so that case
// is left transparent too.
std::optional<QImage> readIcon(const Bytes &b, std::size_t at)
{
    const auto mask = readBitmap(b, at);
    if (!mask || mask->bitsPerPixel != 1 || mask->height % 2)
        return std::nullopt;
    const auto colour = readBitmap(b, mask->end);
    const int size = mask->width;
    if (!colour || colour->width != size || colour->height != mask->height / 2)
        return std::nullopt;
    QImage image(size, colour->height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const int row = image.height() - 1 - y;
        for (int x = 0; x < size; ++x) {
            if (mask->index(b, x, image.height() + row)) {
                image.setPixel(x, y, 0);
                continue;
            }
            const std::size_t rgb = colour->paletteAt + colour->index(b, x, row) * rgbSize;
            image.setPixel(x, y, qRgb(b.data[rgb + 2], b.data[rgb + 1], b.data[rgb]));
        }
    }
    return image;
}

} // namespace

std::vector<QImage> decodeBitmapArray(const unsigned char *bytes, std::size_t size)
{
    const Bytes b{bytes, size};
    std::vector<QImage> images;
    std::size_t at = 0;
    do {
        if (!b.has(at, arrayHeaderSize) || !b.tag(at, 'B', 'A'))
            return {};
        auto image = readIcon(b, at + arrayHeaderSize);
        if (!image)
            return {};
        images.push_back(*image);
        const std::size_t next = b.u32(at + 6);
        if (next != 0 && next <= at) // a chain that points back would never end
            return {};
        at = next;
    } while (at != 0);
    return images;
}

QIcon iconFromPointerResource(const POINTER_RESOURCE &resource)
{
    QIcon icon;
    for (const QImage &image : decodeBitmapArray(resource.bytes, resource.size))
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

} // namespace windowing

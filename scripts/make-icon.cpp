// SPDX-License-Identifier: MIT
// Draws the program's icon and writes it as resources/mainIcon.cpp, in the bitmap-array form
// the window layer decodes: two colour icons (32x32 for any display, 40x40 for 1024x768
// displays), each a 1-bit AND/XOR mask of double height followed by a 16-colour image, both
// with the 12-byte bitmap information header. Needs nothing but a C++ compiler:
//
//   g++ -std=c++20 -o /tmp/make-icon scripts/make-icon.cpp && /tmp/make-icon > resources/mainIcon.cpp
//
// The picture: a small window with a title bar, lines of text and a scroll bar whose thumb
// sits at the bottom, as when the newest output is being followed.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

enum Colour : std::uint8_t {
    black = 0,
    darkBlue = 1,
    darkGreen = 2,
    darkCyan = 3,
    darkRed = 4,
    darkMagenta = 5,
    brown = 6,
    lightGrey = 7,
    darkGrey = 8,
    blue = 9,
    green = 10,
    cyan = 11,
    red = 12,
    magenta = 13,
    yellow = 14,
    white = 15,
    transparent = 0xFF,
};

// Blue, green, red: the order of the colour table's entries.
const std::uint8_t palette[16][3] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};

// Rows from the top, as drawn; the bitmaps store them from the bottom.
struct Picture {
    int size;
    std::vector<std::uint8_t> pixels;
    Picture(int n) : size(n), pixels(static_cast<std::size_t>(n * n), transparent) {}
    void fill(int left, int top, int right, int bottom, Colour c) // inclusive edges
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (x >= 0 && y >= 0 && x < size && y < size)
                    pixels[static_cast<std::size_t>(y * size + x)] = c;
    }
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }
};

Picture draw(int n)
{
    Picture p(n);
    const int last = n - 2;            // the outline sits one pixel inside the square
    const int title = n >= 40 ? 7 : 5; // title bar height
    const int scrollWidth = n >= 40 ? 6 : 5;
    const int lineHeight = n >= 40 ? 2 : 1;
    const int lineStep = lineHeight + 2;

    p.fill(1, 1, last, last, black);
    p.fill(2, 2, last - 1, 1 + title, darkBlue);
    const int box = title - 2; // system menu and one title-bar button
    p.fill(3, 3, 2 + box, 2 + box, lightGrey);
    p.fill(last - 1 - box, 3, last - 2, 2 + box, lightGrey);
    p.fill(2, 2 + title, last - 1, last - 1, white);

    const int scrollLeft = last - scrollWidth;
    p.fill(scrollLeft, 2 + title, scrollLeft, last - 1, darkGrey);
    p.fill(scrollLeft + 1, 2 + title, last - 1, last - 1, lightGrey);
    const int thumbHeight = (last - title) / 4;
    p.fill(scrollLeft + 2, last - 2 - thumbHeight, last - 2, last - 3, darkGrey);

    // Lines of text, the last one still being written, with the cursor behind it.
    const int textLeft = 4;
    const int textRight = scrollLeft - 3;
    const int lengths[] = {80, 55, 92, 40, 70, 63, 88, 35, 76, 50};
    int row = 0;
    for (int y = title + 5; y + lineHeight <= last - 2; y += lineStep, ++row) {
        const int width = (textRight - textLeft) * lengths[row % 10] / 100;
        const Colour ink = row % 4 == 3 ? darkGreen : darkGrey;
        p.fill(textLeft, y, textLeft + width, y + lineHeight - 1, ink);
        if (y + lineHeight + lineStep > last - 2)
            p.fill(textLeft + width + 2, y - 1, textLeft + width + 2 + lineHeight, y + lineHeight - 1, red);
    }
    return p;
}

void put16(std::vector<std::uint8_t> &out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t> &out, unsigned v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void patch32(std::vector<std::uint8_t> &out, std::size_t at, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

int rowBytes(int width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

// Bitmap file header and 12-byte information header; returns where its bits offset goes.
std::size_t putBitmapHeader(std::vector<std::uint8_t> &out, int size, int height, int bitCount)
{
    put16(out, 0x4943); // "CI": colour icon
    put32(out, 14 + 12);
    put16(out, static_cast<unsigned>(size / 2)); // hot spot at the centre
    put16(out, static_cast<unsigned>(size / 2));
    const std::size_t bitsOffsetAt = out.size();
    put32(out, 0);
    put32(out, 12);
    put16(out, static_cast<unsigned>(size));
    put16(out, static_cast<unsigned>(height));
    put16(out, 1);
    put16(out, static_cast<unsigned>(bitCount));
    return bitsOffsetAt;
}

// Mask rows from the bottom: first the XOR half, then the AND half. AND 1 lets the background
// through; AND 0 shows the colour image.
std::vector<std::uint8_t> maskBits(const Picture &p)
{
    const int stride = rowBytes(p.size, 1);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride * p.size * 2), 0);
    for (int row = 0; row < p.size; ++row) {
        const int y = p.size - 1 - row;
        for (int x = 0; x < p.size; ++x)
            if (p.at(x, y) == transparent)
                bits[static_cast<std::size_t>((p.size + row) * stride + x / 8)] |= static_cast<std::uint8_t>(0x80 >>
                                                                                                             (x % 8));
    }
    return bits;
}

std::vector<std::uint8_t> colourBits(const Picture &p)
{
    const int stride = rowBytes(p.size, 4);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride * p.size), 0);
    for (int row = 0; row < p.size; ++row) {
        const int y = p.size - 1 - row;
        for (int x = 0; x < p.size; ++x) {
            std::uint8_t c = p.at(x, y);
            if (c == transparent)
                c = black;
            bits[static_cast<std::size_t>(row * stride + x / 2)] |= static_cast<std::uint8_t>(x % 2 ? c : c << 4);
        }
    }
    return bits;
}

struct Icon {
    int size;
    unsigned cxDisplay;
    unsigned cyDisplay;
};

std::vector<std::uint8_t> bitmapArray(const std::vector<Icon> &icons)
{
    std::vector<std::uint8_t> out;
    std::vector<std::size_t> maskOffsetAt;
    std::vector<std::size_t> colourOffsetAt;
    std::size_t previousNextAt = 0;
    for (const Icon &icon : icons) {
        if (previousNextAt)
            patch32(out, previousNextAt, static_cast<unsigned>(out.size()));
        put16(out, 0x4142); // "BA": bitmap array
        put32(out, 14 + 14 + 12);
        previousNextAt = out.size();
        put32(out, 0);
        put16(out, icon.cxDisplay);
        put16(out, icon.cyDisplay);
        maskOffsetAt.push_back(putBitmapHeader(out, icon.size, icon.size * 2, 1));
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < 3; ++c)
                out.push_back(i ? 0xFF : 0x00);
        colourOffsetAt.push_back(putBitmapHeader(out, icon.size, icon.size, 4));
        for (const auto &entry : palette)
            out.insert(out.end(), entry, entry + 3);
    }
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const Picture p = draw(icons[i].size);
        patch32(out, maskOffsetAt[i], static_cast<unsigned>(out.size()));
        const auto mask = maskBits(p);
        out.insert(out.end(), mask.begin(), mask.end());
        patch32(out, colourOffsetAt[i], static_cast<unsigned>(out.size()));
        const auto colour = colourBits(p);
        out.insert(out.end(), colour.begin(), colour.end());
    }
    return out;
}

} // namespace

int main()
{
    const auto bytes = bitmapArray({{32, 0, 0}, {40, 1024, 768}});
    std::printf(
        "// Generated by scripts/make-icon.cpp; edit that program and run it again instead.\n"
        "#include \"resources/resources.h\"\n\n"
        "namespace {\n\n"
        "const unsigned char bytes[] = {");
    for (std::size_t i = 0; i < bytes.size(); ++i)
        std::printf("%s0x%02X,", i % 16 ? " " : "\n    ", bytes[i]);
    std::printf(
        "\n};\n\n"
        "} // namespace\n\n"
        "const POINTER_RESOURCE mainIcon = {bytes, sizeof bytes};\n");
    return 0;
}

// SPDX-License-Identifier: MIT
#include "colourPalette.h"

#include <array>

namespace textview {

namespace {

// Black, red, green, yellow, blue, magenta, cyan, white, then their bright forms. "Black" and
// "white" are greys: true black vanishes on a dark palette and true white on a light one.
constexpr std::array<QRgb, 16> basic = {
    0x666666, 0xd22f24, 0x2e8b22, 0x957800, 0x3d6ce0, 0xa844c0, 0x13878f, 0x8a8a8a,
    0x7a7a7a, 0xe8483d, 0x38a02b, 0xad8c00, 0x5b86f0, 0xc45bd9, 0x18a0a8, 0x9c9c9c,
};

// As text on a dark background, lighter forms of the sixteen, as terminals draw them there.
constexpr std::array<QRgb, 16> basicOnDark = {
    0x8c8c8c, 0xff6e67, 0x5fd35a, 0xe0c040, 0x7aa2ff, 0xe281f5, 0x3fcdd5, 0xc8c8c8,
    0xa6a6a6, 0xff9690, 0x86e681, 0xffe070, 0x9dbcff, 0xf0a6ff, 0x76e4ea, 0xf0f0f0,
};

// The usual 6x6x6 cube and 24 greys behind the sixteen.
QColor indexedColour(std::uint32_t index, bool textOnDark)
{
    if (index < 16)
        return QColor::fromRgb(textOnDark ? basicOnDark[index] : basic[index]);
    if (index < 232) {
        const auto level = [](std::uint32_t step) { return step == 0 ? 0 : static_cast<int>(55 + 40 * step); };
        const std::uint32_t cube = index - 16;
        return QColor(level(cube / 36), level(cube / 6 % 6), level(cube % 6));
    }
    const int grey = static_cast<int>(8 + 10 * (index - 232));
    return QColor(grey, grey, grey);
}

} // namespace

QColor colourOf(const Colour &colour, bool textOnDark)
{
    switch (colour.kind) {
    case Colour::indexed:
        return indexedColour(colour.value & 0xff, textOnDark);
    case Colour::rgb:
        return QColor::fromRgb(colour.value);
    default:
        return {};
    }
}

} // namespace textview

// SPDX-License-Identifier: MIT
// The case folding of the control's searches and filter: ASCII letters and the Latin-1 letters of
// UTF-8 (C3 80..9E but not 97, against C3 A0..BE), byte by byte, so that a folded search needs
// no decoding.
#pragma once

#include <string>
#include <string_view>

namespace textview {

// The byte as the lower case of its letter; previous is the byte before it (0 at the start).
inline unsigned char foldByte(unsigned char previous, unsigned char byte)
{
    if (byte >= 'A' && byte <= 'Z')
        return static_cast<unsigned char>(byte + 32);
    if (previous == 0xC3 && byte >= 0x80 && byte <= 0x9E && byte != 0x97)
        return static_cast<unsigned char>(byte + 0x20);
    return byte;
}

// The raw byte besides `folded` itself that can fold to it, or -1.
inline int otherCaseOf(unsigned char folded)
{
    if (folded >= 'a' && folded <= 'z')
        return folded - 32;
    if (folded >= 0xA0 && folded <= 0xBE && folded != 0xB7)
        return folded - 0x20;
    return -1;
}

inline std::string foldText(std::string_view text)
{
    std::string folded(text.size(), '\0');
    for (std::size_t k = 0; k < text.size(); ++k)
        folded[k] = static_cast<char>(
            foldByte(k ? static_cast<unsigned char>(text[k - 1]) : 0, static_cast<unsigned char>(text[k])));
    return folded;
}

} // namespace textview

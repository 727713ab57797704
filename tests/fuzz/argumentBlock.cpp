// SPDX-License-Identifier: MIT
// The argument block: words made from the input (NUL bytes separate them), encoded and joined
// as the block is built, must be decoded into the same words, blanks, quotes, backslashes and
// empty words included. The input itself, read as argument text, must decode without fault.
#include <cstdint>
#include <string>
#include <vector>

#include "arguments.h"
#include "doscalls.h"
#include "tests/fuzz/support/require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    sys::decodeArguments(input.c_str());

    std::vector<std::string> words;
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\0', start);
        if (end == std::string::npos)
            end = input.size();
        words.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::string text;
    for (const std::string &word : words) {
        std::string encoded(dosEncodeArgument(word.c_str(), nullptr), '\0');
        const ULONG written = dosEncodeArgument(word.c_str(), encoded.data());
        require(written == encoded.size(), "the measured length is the written length");
        text += (text.empty() ? "" : " ") + encoded;
    }
    require(sys::decodeArguments(text.c_str()) == words, "decoding gives back every word");
    return 0;
}

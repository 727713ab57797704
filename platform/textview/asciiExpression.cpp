// SPDX-License-Identifier: MIT
#define PCRE2_CODE_UNIT_WIDTH 8
#include "asciiExpression.h"

#include <pcre2.h>

#include <cstring>

namespace textview {

// Compiles a pattern with PCRE2 and finds its matches as byte offsets. find needs a successful
// compile first, as it uses both objects held here, and a line known to be ASCII, which isAscii
// can tell. Copies of an AsciiExpression share both objects.
struct AsciiExpression::Code {
    pcre2_code *code;
    ~Code() { pcre2_code_free(code); }
};

struct AsciiExpression::MatchData {
    pcre2_match_data *data;
    ~MatchData() { pcre2_match_data_free(data); }
};

bool AsciiExpression::compile(std::string_view pattern, bool caseSensitive)
{
    // Dropped first, so that after a failed compile compiled() is false.
    code_.reset();
    matchData_.reset();
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    const std::uint32_t options = PCRE2_UTF | PCRE2_UCP | (caseSensitive ? 0 : PCRE2_CASELESS);
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                                     &errorOffset, nullptr);
    if (code == nullptr)
        return false;
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // without it (no JIT here) the interpreter runs
    code_.reset(new Code{code});
    matchData_.reset(new MatchData{pcre2_match_data_create_from_pattern(code, nullptr)});
    return true;
}

AsciiExpression::Match AsciiExpression::find(std::string_view line, std::size_t from, bool nonEmpty) const
{
    // The match data is overwritten by each call, so calls sharing it must not overlap. Passing
    // from as an offset lets lookbehinds see the bytes before it.
    const int found = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), from,
                                  PCRE2_NO_UTF_CHECK | (nonEmpty ? PCRE2_NOTEMPTY : 0), matchData_->data, nullptr);
    if (found < 0)
        return {};
    const PCRE2_SIZE *bounds = pcre2_get_ovector_pointer(matchData_->data);
    return {static_cast<std::ptrdiff_t>(bounds[0]), static_cast<std::ptrdiff_t>(bounds[1] - bounds[0])};
}

bool isAscii(std::string_view bytes)
{
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        high |= word;
    }
    // The last 0 to 7 bytes land in the lowest byte of high: 61 C3 A9 gives EB, whose top bit
    // makes the result false. Empty input gives true.
    for (; i < bytes.size(); ++i)
        high |= static_cast<unsigned char>(bytes[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

} // namespace textview

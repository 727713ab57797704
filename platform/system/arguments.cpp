// SPDX-License-Identifier: MIT
#include "arguments.h"

#include "doscalls.h"

// With a null out only the length is counted, to size a buffer. No NUL is written: a"b gives 6
// characters, "a\"b".
ULONG dosEncodeArgument(PCSZ word, PCHAR out)
{
    ULONG length = 0;
    auto put = [&](char c) {
        if (out)
            out[length] = c;
        ++length;
    };
    put('"');
    for (PCSZ p = word; *p; ++p) {
        if (*p == '"' || *p == '\\')
            put('\\');
        put(*p);
    }
    put('"');
    return length;
}

namespace sys {

std::vector<std::string> decodeArguments(PCSZ text)
{
    std::vector<std::string> words;
    PCSZ p = text;
    for (;;) {
        while (*p == ' ')
            ++p;
        if (!*p)
            return words;
        std::string word;
        if (*p == '"') {
            for (++p; *p && *p != '"'; ++p) {
                // A backslash just before the NUL has nothing to escape and stands for itself.
                if (*p == '\\' && p[1])
                    ++p;
                word += *p;
            }
            // An unclosed quote leaves p on the NUL, which must not be passed.
            if (*p)
                ++p;
        } else {
            for (; *p && *p != ' '; ++p)
                word += *p;
        }
        words.push_back(std::move(word));
    }
}

} // namespace sys

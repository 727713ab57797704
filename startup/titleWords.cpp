// SPDX-License-Identifier: MIT
// The words of a title that names a command line, written as a shell takes them back: the title
// of `sh -c 'ls -l /; echo done'` reads as the command that runs.
#include <cstring>

#include "startup/postParseSteps.h"

// Characters that a shell takes as part of a plain word wherever they stand in it.
constexpr char plainCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@%+=:,./_-";

static bool needsQuoting(PCSZ word) { return *word == '\0' || word[std::strspn(word, plainCharacters)] != '\0'; }

PSZ newShellWord(PCSZ before, PCSZ word)
{
    const bool quoted = needsQuoting(word);
    const size_t beforeLength = std::strlen(before);
    size_t size = beforeLength + std::strlen(word) + 3;
    for (PCSZ c = word; *c != '\0'; ++c) {
        size += *c == '\'' ? 3 : 0;
    }
    PSZ result = new char[size];
    std::memcpy(result, before, beforeLength);
    PSZ end = result + beforeLength;
    if (quoted) {
        *end++ = '\'';
    }
    for (PCSZ c = word; *c != '\0'; ++c) {
        // A quote cannot stand inside quotes: close them, an escaped quote, open them again.
        if (quoted && *c == '\'') {
            std::memcpy(end, "'\\''", 4);
            end += 4;
        } else {
            *end++ = *c;
        }
    }
    if (quoted) {
        *end++ = '\'';
    }
    *end = '\0';
    return result;
}

// SPDX-License-Identifier: MIT
// A table of patterns, each a plain function that finds where the path of a location ends and
// what follows it; where the path starts is often open (paths hold spaces and colons), so the
// longest candidate that names an existing file wins.
#include "view/links.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "doscalls.h"

namespace {

constexpr std::size_t unknown = std::string_view::npos;

// What a pattern found: the path's end (and start, when the form quotes it), the link's end,
// line and column.
struct anchor {
    std::size_t pathStart;
    std::size_t pathEnd;
    std::size_t end;
    ULONG line;
    ULONG column;
};

using pattern = bool (*)(std::string_view text, std::size_t from, anchor &found);

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isAlnum(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The decimal number at `at`; a number too long for a line is none.
bool numberAt(std::string_view text, std::size_t &at, ULONG &value)
{
    std::size_t digits = 0;
    value = 0;
    while (at < text.size() && isDigit(text[at]) && digits < 10) {
        value = value * 10 + static_cast<ULONG>(text[at] - '0');
        ++at;
        ++digits;
    }
    return digits != 0 && digits < 10;
}

// The line at `at` and, behind separator, the column (1 when none follows); at moves past them.
bool lineAndColumn(std::string_view text, std::size_t &at, char separator, anchor &found)
{
    if (!numberAt(text, at, found.line)) {
        return false;
    }
    found.column = 1;
    std::size_t afterColumn = at + 1;
    ULONG column = 0;
    if (at < text.size() && text[at] == separator && numberAt(text, afterColumn, column)) {
        at = afterColumn;
        found.column = column;
    }
    return true;
}

// path:line:col and path:line, followed by anything but more of a word: gcc, clang, Go,
// grep -n, pytest, shellcheck's gcc format, rustc's "--> path:line:col" and the frames of
// JavaScript stacks, "at f (path:line:col)" and "at path:line:col".
bool colonForm(std::string_view text, std::size_t from, anchor &found)
{
    for (std::size_t colon = text.find(':', from); colon != unknown; colon = text.find(':', colon + 1)) {
        std::size_t at = colon + 1;
        if (colon == 0 || !lineAndColumn(text, at, ':', found) ||
            (at < text.size() && (isAlnum(text[at]) || text[at] == '.'))) {
            continue;
        }
        found.pathStart = unknown;
        found.pathEnd = colon;
        found.end = at;
        return true;
    }
    return false;
}

// path(line,col) and path(line): TypeScript and the compilers that write as MSBuild does.
bool parenthesisForm(std::string_view text, std::size_t from, anchor &found)
{
    for (std::size_t open = text.find('(', from); open != unknown; open = text.find('(', open + 1)) {
        std::size_t at = open + 1;
        if (open == 0 || !lineAndColumn(text, at, ',', found) || at >= text.size() || text[at] != ')') {
            continue;
        }
        found.pathStart = unknown;
        found.pathEnd = open;
        found.end = at + 1;
        return true;
    }
    return false;
}

// Python's tracebacks: File "path", line N
bool pythonForm(std::string_view text, std::size_t from, anchor &found)
{
    constexpr std::string_view opening = "File \"";
    constexpr std::string_view middle = "\", line ";
    for (std::size_t start = text.find(opening, from); start != unknown; start = text.find(opening, start + 1)) {
        const std::size_t pathStart = start + opening.size();
        const std::size_t quote = text.find(middle, pathStart);
        std::size_t at = quote + middle.size();
        if (quote == unknown || !numberAt(text, at, found.line)) {
            continue;
        }
        found.pathStart = pathStart;
        found.pathEnd = quote;
        found.end = at;
        found.column = 1;
        return true;
    }
    return false;
}

const std::array<pattern, 3> patterns = {colonForm, parenthesisForm, pythonForm};

// A path as Windows writes it (C:\src, C:/src) names nothing here, even where a file of that
// one letter exists.
bool isDrivePath(std::string_view path)
{
    return path.size() >= 3 && isAlnum(path[0]) && !isDigit(path[0]) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

std::string absolutePath(std::string_view path, std::string_view directory)
{
    std::string joined = path.front() == '/' ? std::string(path) : std::string(directory) + "/" + std::string(path);
    std::string full(joined.size() + 2, '\0');
    if (DosQueryFullName(joined.c_str(), full.data(), static_cast<ULONG>(full.size())) != NO_ERROR) {
        return {};
    }
    full.resize(std::strlen(full.c_str()));
    return full;
}

// Times, dates and counts ("12:30:45", "2024-01-01 12:30") are no paths: a name without a
// letter is not looked for, so that a log full of them costs no look at the disk.
bool hasLetter(std::string_view path)
{
    return std::any_of(path.begin(), path.end(), [](char c) { return isAlnum(c) && !isDigit(c); });
}

bool nameOfFile(std::string_view path, std::string_view directory, std::string &full)
{
    if (path.empty() || isDrivePath(path) || !hasLetter(path)) {
        return false;
    }
    full = absolutePath(path, directory);
    return !full.empty() && dosIsRegularFile(full.c_str());
}

// Where a path may begin: at the start of the line or behind a blank, a bracket or a quote.
bool mayStartPath(std::string_view text, std::size_t at)
{
    return at == 0 || std::strchr(" \t([{<\"'`=,;", text[at - 1]) != nullptr;
}

// The longest path that ends at the anchor and names a file. Only the few places nearest to the
// anchor where a path may start are tried, within a path's greatest length: a long line full
// of anchors costs a bounded number of looks at the disk for each.
bool resolve(std::string_view text, std::size_t lineStart, const anchor &found, std::string_view directory,
             outputLink &resolved)
{
    if (found.pathStart != unknown) {
        resolved.start = found.pathStart;
        return nameOfFile(text.substr(found.pathStart, found.pathEnd - found.pathStart), directory, resolved.target);
    }
    constexpr std::size_t longestPath = 4096;
    constexpr std::size_t startsTried = 8;
    const std::size_t earliest = std::max(lineStart, found.pathEnd > longestPath ? found.pathEnd - longestPath : 0);
    std::array<std::size_t, startsTried> starts{};
    std::size_t count = 0;
    for (std::size_t start = found.pathEnd; start-- > earliest && count < startsTried;) {
        if (mayStartPath(text, start)) {
            starts[count++] = start;
        }
    }
    while (count > 0) {
        const std::size_t start = starts[--count];
        if (nameOfFile(text.substr(start, found.pathEnd - start), directory, resolved.target)) {
            resolved.start = start;
            return true;
        }
    }
    return false;
}

// The first location of one pattern whose path starts at or after from.
bool nextLocation(pattern find, std::string_view text, std::size_t from, std::string_view directory,
                  outputLink &resolved)
{
    anchor found{};
    for (std::size_t at = from; find(text, at, found); at = found.pathEnd + 1) {
        if (resolve(text, from, found, directory, resolved)) {
            resolved.end = found.end;
            resolved.line = std::max<ULONG>(found.line, 1);
            resolved.column = std::max<ULONG>(found.column, 1);
            return true;
        }
    }
    return false;
}

bool isUrlByte(char c) { return static_cast<unsigned char>(c) > ' ' && std::strchr("\"'<>`", c) == nullptr; }

// http, https and file URLs; punctuation that ends a sentence is not taken with them.
bool nextUrl(std::string_view text, std::size_t from, outputLink &resolved)
{
    constexpr std::array<std::string_view, 3> schemes = {"https://", "http://", "file://"};
    std::size_t best = unknown;
    for (std::string_view scheme : schemes) {
        for (std::size_t at = text.find(scheme, from); at != unknown; at = text.find(scheme, at + 1)) {
            if (at == 0 || !isAlnum(text[at - 1])) {
                best = std::min(best, at);
                break;
            }
        }
    }
    if (best == unknown) {
        return false;
    }
    std::size_t end = best;
    while (end < text.size() && isUrlByte(text[end])) {
        ++end;
    }
    while (end > best && std::strchr(".,;:!?)]}", text[end - 1]) != nullptr) {
        --end;
    }
    resolved = {best, end, std::string(text.substr(best, end - best)), 0, 0};
    return true;
}

} // namespace

std::vector<outputLink> linksIn(std::string_view text, std::string_view directory)
{
    std::vector<outputLink> links;
    std::size_t from = 0;
    while (from < text.size()) {
        outputLink first{unknown, unknown, {}, 0, 0};
        outputLink candidate{};
        if (nextUrl(text, from, candidate)) {
            first = candidate;
        }
        for (pattern find : patterns) {
            if (nextLocation(find, text, from, directory, candidate) && candidate.start < first.start) {
                first = candidate;
            }
        }
        if (first.start == unknown) {
            break;
        }
        from = first.end;
        links.push_back(std::move(first));
    }
    return links;
}

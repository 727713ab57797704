// SPDX-License-Identifier: MIT
#include "view/buildDirectories.h"

#include "view/viewLines.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The trailing space belongs to both texts, so that what follows them starts right at the opening
// quote.
constexpr std::string_view entering = "Entering directory ";
constexpr std::string_view leaving = "Leaving directory ";

// make, gmake, /usr/bin/make, make[2] and ninja, before ": ".
bool isBuildTool(std::string_view word)
{
    if (word == "ninja") {
        return true;
    }
    // For "make[2]" the bracket is found at 4 and "make" remains. Since a bracket was found, the
    // word is not empty and back() is allowed.
    const std::size_t bracket = word.find('[');
    if (bracket != std::string_view::npos && word.back() == ']') {
        word = word.substr(0, bracket);
    }
    // Only the ending counts, which lets a path or a prefix such as "g" stand before it. The size
    // is checked first, because the subtraction would wrap for a shorter word.
    return word.size() >= 4 && word.substr(word.size() - 4) == "make";
}

// The directory between the quotes: 'dir' as make writes it now, `dir' as it and ninja did.
bool quotedDirectory(std::string_view rest, std::string_view &directory)
{
    // A lone quote would count as both opening and closing one, hence the minimum of two
    // characters. The result is a view into the line and lasts only as long as the line's text.
    if (rest.size() < 2 || (rest.front() != '\'' && rest.front() != '`') || rest.back() != '\'') {
        return false;
    }
    directory = rest.substr(1, rest.size() - 2);
    return !directory.empty();
}

std::string joined(std::string_view base, std::string_view directory)
{
    // front() needs a directory that is not empty, which quotedDirectory makes sure of.
    if (directory.front() == '/') {
        return std::string(directory);
    }
    std::string path = std::string(base) + "/" + std::string(directory);
    std::string full(path.size() + 2, '\0');
    // If the full name cannot be had, the plain joined path is still returned, so a change of
    // directory is never lost.
    if (DosQueryFullName(path.c_str(), full.data(), static_cast<ULONG>(full.size())) != NO_ERROR) {
        return path;
    }
    full.resize(std::strlen(full.c_str()));
    return full;
}

std::string startDirectory()
{
    std::array<char, 4096> full{};
    return DosQueryFullName(".", full.data(), static_cast<ULONG>(full.size())) == NO_ERROR ? full.data() : "/";
}

} // namespace

// The first entry is the start directory and is never removed, so back() always works. The caller
// must pass a stack that has at least that entry.
void followDirectoryChange(directoryStack &stack, std::string_view line)
{
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos || colon == 0 || !isBuildTool(line.substr(0, colon))) {
        return;
    }
    std::string_view rest = line.substr(colon + 2);
    // Output with CR LF line ends leaves a carriage return here, which would hide the closing
    // quote.
    if (!rest.empty() && rest.back() == '\r') {
        rest.remove_suffix(1);
    }
    std::string_view directory;
    if (rest.substr(0, entering.size()) == entering && quotedDirectory(rest.substr(entering.size()), directory)) {
        // ninja says it only once per run, and never that it left: each run's build folder
        // stands on the start's directory by itself.
        if (line.substr(0, colon) == "ninja") {
            stack.resize(1);
        }
        stack.push_back(joined(stack.back(), directory));
    } else if (rest.substr(0, leaving.size()) == leaving && quotedDirectory(rest.substr(leaving.size()), directory) &&
               stack.size() > 1) {
        // The directory named in the line is not compared with the top; one level is dropped
        // whatever it says. A surplus "Leaving" at the bottom changes nothing.
        stack.pop_back();
    }
}

std::vector<directoryChange> directoryChangesBefore(HWND hwnd, IPT offset)
{
    directoryStack stack{startDirectory()};
    // The entry at offset 0 means that every later lookup finds a directory, even before the first
    // message of a build tool.
    std::vector<directoryChange> changes{{0, stack.back()}};
    // This is the part that "Entering directory " and "Leaving directory " share, so a single
    // search finds both kinds of line.
    constexpr std::string_view mark = "ing directory ";
    std::string pattern(mark);
    MLE_SEARCHDATA search{};
    search.cb = sizeof search;
    search.pchFind = pattern.data();
    search.cchFind = static_cast<SHORT>(pattern.size());
    search.iptStop = offset;
    IPT from = 0;
    while (from < offset) {
        // iptStart works both ways: it gives the place to search from and holds the place of the
        // match afterwards, so it is set anew each round.
        search.iptStart = from;
        if (!WinSendMsg(hwnd, MLM_SEARCH, MPFROMLONG(MLFSEARCH_CASESENSITIVE), MPFROMP(&search))) {
            break;
        }
        const IPT found = search.iptStart;
        const viewLine line = lineOfView(hwnd,
                                         LONGFROMMR(WinSendMsg(hwnd, MLM_LINEFROMCHAR, MPFROMLONG(found), MPVOID())));
        const std::size_t depth = stack.size();
        const std::string top = stack.back();
        followDirectoryChange(stack, line.text);
        // The depth alone is not enough: a second ninja run replaces the top and leaves the depth
        // at two.
        if (stack.size() != depth || stack.back() != top) {
            // The new directory holds from the line after the message. The search only moves
            // forward, so the entries come out in ascending order, as directoryAt needs.
            changes.push_back({line.next, stack.back()});
        }
        from = line.next;
    }
    return changes;
}

const std::string &directoryAt(const std::vector<directoryChange> &changes, IPT offset)
{
    // The list must not be empty. With changes after 0, 120 and 300, offset 119 gives the first
    // entry and 120 the second. Starting behind the first entry means there is always one to step
    // back to.
    const auto after = std::upper_bound(changes.begin() + 1, changes.end(), offset,
                                        [](IPT at, const directoryChange &change) { return at < change.after; });
    // The reference points into `changes` and is valid only as long as that list is kept
    // unchanged.
    return std::prev(after)->directory;
}

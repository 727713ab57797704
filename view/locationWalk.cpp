// SPDX-License-Identifier: MIT
#include "view/locationWalk.h"

#include <string>

#include "view/buildDirectories.h"
#include "view/links.h"
#include "view/openLink.h"
#include "view/viewLines.h"

namespace {

// The links of the line last asked about. The pointer moves along a line a character at a time:
// its links are found once, and kept while the line and the length of the text stay the same.
struct recognisedLine {
    IPT start;
    IPT textLength;
    std::string text;
    std::vector<outputLink> links;
};

const std::vector<outputLink> &linksOfLine(HWND hwnd, const viewLine &line)
{
    static recognisedLine last{-1, -1, {}, {}};
    const IPT length = sendForLong(hwnd, MLM_QUERYTEXTLENGTH);
    if (line.start != last.start || length != last.textLength || line.text != last.text) {
        const std::vector<directoryChange> changes = directoryChangesBefore(hwnd, line.start);
        last = {line.start, length, line.text, linksIn(line.text, directoryAt(changes, line.start))};
    }
    return last.links;
}

// The recognised link that covers offset.
bool recognisedLinkAt(HWND hwnd, IPT offset, outputLink &found, IPT &lineStart)
{
    const viewLine line = lineOfView(hwnd, sendForLong(hwnd, MLM_LINEFROMCHAR, MPFROMLONG(offset)));
    for (const outputLink &link : linksOfLine(hwnd, line)) {
        if (line.start + static_cast<IPT>(link.start) <= offset && offset < line.start + static_cast<IPT>(link.end)) {
            found = link;
            lineStart = line.start;
            return true;
        }
    }
    return false;
}

// A hyperlink the control holds, else a recognised link: opened when there is one.
bool openAt(HWND hwnd, IPT offset)
{
    MLE_LINK held{};
    if (mleWindowProc(hwnd, MLM_QUERYLINK, MPFROMLONG(offset), MPFROMP(&held)) && held.pszTarget != nullptr) {
        openLink(hwnd, {0, 0, held.pszTarget, 0, 0});
        delete[] held.pszTarget;
        return true;
    }
    outputLink found{};
    IPT lineStart = 0;
    if (!recognisedLinkAt(hwnd, offset, found, lineStart)) {
        return false;
    }
    openLink(hwnd, found);
    return true;
}

// The location of the line to take in a walk: forward the first at or after from, backward
// the last before it; any, where from is -1.
const outputLink *locationIn(const std::vector<outputLink> &links, IPT lineStart, IPT from, bool forward)
{
    const outputLink *taken = nullptr;
    for (const outputLink &link : links) {
        const IPT start = lineStart + static_cast<IPT>(link.start);
        if (link.line == 0) {
            continue; // a URL is no location
        }
        if (forward && (from < 0 || start >= from)) {
            return &link;
        }
        if (!forward && (from < 0 || start < from)) {
            taken = &link;
        }
    }
    return taken;
}

} // namespace

MRESULT queryLink(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    if (mleWindowProc(hwnd, MLM_QUERYLINK, mp1, mp2)) {
        return MRFROMLONG(TRUE);
    }
    auto *link = static_cast<PMLE_LINK>(PVOIDFROMMP(mp2));
    outputLink found{};
    IPT lineStart = 0;
    if (link == nullptr || !recognisedLinkAt(hwnd, LONGFROMMP(mp1), found, lineStart)) {
        return MRFROMLONG(FALSE);
    }
    *link = {lineStart + static_cast<IPT>(found.start), lineStart + static_cast<IPT>(found.end), nullptr};
    return MRFROMLONG(TRUE);
}

MRESULT openLinkAt(HWND hwnd, MPARAM mp1) { return MRFROMLONG(openAt(hwnd, LONGFROMMP(mp1)) ? TRUE : FALSE); }

// The current line first (from the selection on), then each line in the walk's direction,
// round the end of the text and back to the current line (before the selection).
void walkLocations(HWND hwnd, bool forward)
{
    const IPT from = sendForLong(hwnd, MLM_QUERYSEL, MPFROMSHORT(forward ? MLFQS_MAXSEL : MLFQS_MINSEL));
    const LONG lines = sendForLong(hwnd, MLM_QUERYLINECOUNT);
    const LONG current = sendForLong(hwnd, MLM_LINEFROMCHAR, MPFROMLONG(from));
    const std::vector<directoryChange> changes = directoryChangesBefore(hwnd, sendForLong(hwnd, MLM_QUERYTEXTLENGTH));
    for (LONG step = 0; step <= lines; ++step) {
        const LONG line = forward ? (current + step) % lines : (current - step % lines + lines) % lines;
        const viewLine text = lineOfView(hwnd, line);
        const std::vector<outputLink> links = linksIn(text.text, directoryAt(changes, text.start));
        const outputLink *location = locationIn(links, text.start, step == 0 ? from : -1, forward);
        if (location == nullptr) {
            continue;
        }
        const bool wrapped = forward ? current + step >= lines : step > current;
        WinSendMsg(hwnd, MLM_SHOWSEL, MPFROMLONG(text.start + static_cast<IPT>(location->start)),
                   MPFROMLONG(text.start + static_cast<IPT>(location->end)));
        if (wrapped) {
            WinAlarm(HWND_DESKTOP, WA_NOTE);
        }
        return;
    }
    WinAlarm(HWND_DESKTOP, WA_NOTE);
}

void openSelectedLink(HWND hwnd)
{
    if (!openAt(hwnd, sendForLong(hwnd, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL)))) {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
    }
}

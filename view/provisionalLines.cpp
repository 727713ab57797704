// SPDX-License-Identifier: MIT
// The provisional lines are always the end of the text, so they are kept as their lengths
// there: text put in before them (the usage text at the top) does not move them.
#include "view/provisionalLines.h"

#include <string>
#include <vector>

#include "textBlocks.h"

namespace {

struct provisionalLine {
    ULONG stream;
    std::string text; // with its colours and line end
    LONG length;      // in the text control, while put in
};

struct provisional {
    HWND hwnd = NULLHANDLE; // the view they were shown in
    std::vector<provisionalLine> lines;
    bool anchorInside = false;
    bool cursorInside = false;
};

provisional shown;

LONG send(HWND hwnd, ULONG msg, MPARAM mp1 = MPVOID(), MPARAM mp2 = MPVOID())
{
    return LONGFROMMR(WinSendMsg(hwnd, msg, mp1, mp2));
}

LONG lengthInText()
{
    LONG total = 0;
    for (const provisionalLine &line : shown.lines) {
        total += line.length;
    }
    return total;
}

} // namespace

void forgetProvisionalLines() { shown.lines.clear(); }

void liftProvisionalLines(HWND hwnd)
{
    if (shown.hwnd != hwnd) {
        forgetProvisionalLines();
        shown.hwnd = hwnd;
    }
    shown.anchorInside = shown.cursorInside = false;
    if (shown.lines.empty()) {
        return; // the batch of every source but a pseudo-terminal's
    }
    const LONG length = lengthInText();
    const LONG end = send(hwnd, MLM_QUERYTEXTLENGTH);
    if (length > 0 && length <= end) {
        const LONG start = end - length;
        shown.anchorInside = send(hwnd, MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL)) >= start;
        shown.cursorInside = send(hwnd, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL)) >= start;
        send(hwnd, MLM_DELETE, MPFROMLONG(start), MPFROMLONG(length));
    }
    for (provisionalLine &line : shown.lines) {
        line.length = 0;
    }
}

bool takeProvisionalLine(MPARAM text, MPARAM stream)
{
    const ULONG number = ULONGFROMMP(stream);
    if (number == 0) {
        return false;
    }
    // Kept as a copy: the pool's text would outlive the record at the program's end.
    PSZ taken = static_cast<PSZ>(PVOIDFROMMP(text));
    std::string newest = taken;
    releaseText(taken);
    for (auto line = shown.lines.begin(); line != shown.lines.end(); ++line) {
        if (line->stream == number) {
            if (newest.empty()) {
                shown.lines.erase(line);
            } else {
                line->text = std::move(newest);
            }
            return true;
        }
    }
    if (!newest.empty()) {
        shown.lines.push_back({number, std::move(newest), 0});
    }
    return true;
}

void putBackProvisionalLines(HWND hwnd)
{
    for (provisionalLine &line : shown.lines) {
        const LONG before = send(hwnd, MLM_QUERYTEXTLENGTH);
        send(hwnd, MLM_INSERT, MPFROMP(line.text.c_str()));
        line.length = send(hwnd, MLM_QUERYTEXTLENGTH) - before;
    }
    if (shown.anchorInside || shown.cursorInside) {
        const LONG end = send(hwnd, MLM_QUERYTEXTLENGTH);
        const LONG anchor = shown.anchorInside ? end : send(hwnd, MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL));
        const LONG cursor = shown.cursorInside ? end : send(hwnd, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL));
        send(hwnd, MLM_SETSEL, MPFROMLONG(anchor), MPFROMLONG(cursor));
    }
}

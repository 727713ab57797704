// SPDX-License-Identifier: MIT
// The geometry scan: the input is a run of -geometry values, separated by NUL bytes, applied
// one after the other to the same record as repeated options are, each placing a frame the
// way the program places its own. A position counted from the desktop's far edge must come
// out as the exact sum when it fits and as the nearest representable position when it does not.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources/resourceIds.h"
#include "resources/resources.h"
#include "startup/postParseSteps.h"
#include "tests/fuzz/support/collectingView.h"

namespace {

LONG fromFarEdge(LONG position, LONG desktopSize, LONG size)
{
    const long long exact = static_cast<long long>(position) + desktopSize - size;
    return static_cast<LONG>(exact < INT32_MIN ? INT32_MIN : exact > INT32_MAX ? INT32_MAX : exact);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const SWP desktop = [] {
        collectingView(); // the window system, for the desktop's size
        SWP swp{};
        WinQueryWindowPos(HWND_DESKTOP, &swp);
        return swp;
    }();
    static const HWND frame = [] {
        useProgramResources(programResources);
        ULONG flags = FCF_STANDARD;
        HWND client = NULLHANDLE;
        return WinCreateStdWindow(HWND_DESKTOP, 0, &flags, WC_MLE, "fuzz", MLS_VSCROLL | MLS_HSCROLL | MLS_READONLY, 0,
                                  ID_MAINFRAME, &client);
    }();
    const std::string input(reinterpret_cast<const char *>(data), size);
    winInfo record{};
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\0', start);
        if (end == std::string::npos)
            end = input.size();
        const std::string value = input.substr(start, end - start);
        // What the scan itself reads, so that the placement can be checked against it.
        winInfo scanned = record;
        std::sscanf(value.c_str(), "%ix%i%i%i", &scanned.cx, &scanned.cy, &scanned.x, &scanned.y);
        setGeometry(value.c_str(), &record);
        require(record.cx == scanned.cx && record.cy == scanned.cy, "the size is taken as scanned");
        require(record.x == (scanned.x < 0 ? fromFarEdge(scanned.x, desktop.cx, scanned.cx) : scanned.x),
                "a left edge from the right lands exactly, or as near as it can");
        require(record.y == (scanned.y < 0 ? fromFarEdge(scanned.y, desktop.cy, scanned.cy) : scanned.y),
                "a bottom edge from the top lands exactly, or as near as it can");
        WinSetWindowPos(frame, HWND_TOP, record.x, record.y, record.cx, record.cy, SWP_SIZE | SWP_MOVE);
        start = end + 1;
    }
    return 0;
}

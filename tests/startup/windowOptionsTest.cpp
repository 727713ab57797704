// SPDX-License-Identifier: MIT
// The window options of both passes: scroll bars, z-order, geometry, font, frame controls.
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "startup/texts.h"
#include "tests/startup/commandLineFixture.h"

namespace {

// The desktop of the geometry examples: the offscreen platform gets one 1024x768 screen.
// Set before the window system comes up in this test program.
const bool desktopConfigured = [] {
    // Static, so that the exit handler, which captures nothing, can still name the file. The
    // string is complete before the handler is registered, so it is destroyed only after the
    // handler has run. The process id keeps test programs running side by side from sharing one
    // file.
    static const std::string path = "/tmp/strimble-test-desktop-" + std::to_string(getpid()) + ".json";
    // The unnamed stream closes at the end of this statement, so the whole file is on disk before
    // the variable below points Qt to it.
    std::ofstream(path) << R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
    std::atexit([] { std::remove(path.c_str()); });
    return true;
}();

using WindowOptionsTest = CommandLineTest;

// The arguments and the state they must leave behind; a row without options pins the defaults.
struct FirstPassCase : LabelledRow {
    std::vector<std::string> args;
    ULONG scrollFlags;
    ULONG zorder;
    HWND behind;
};

using FirstPassForms = RowsTest<FirstPassCase>;

TEST_P(FirstPassForms, SetScrollBarsAndZOrder)
{
    run(GetParam().args);
    EXPECT_EQ(wi.mleScrollFlags, GetParam().scrollFlags);
    EXPECT_EQ(wi.zorder, GetParam().zorder);
    EXPECT_EQ(wi.hwndBehind, GetParam().behind);
}

const ULONG both = MLS_VSCROLL | MLS_HSCROLL;
const ULONG top = SWP_ZORDER | SWP_ACTIVATE;
const ULONG bottom = SWP_ZORDER | SWP_DEACTIVATE;

// Each scroll option clears its own flag and does not toggle it: "-noh" twice still leaves
// MLS_VSCROLL alone, and "-nov" with "-noh" leaves 0. In the last row "-nov" stands where the
// value of "-f" belongs, yet the vertical bar goes.
INSTANTIATE_TEST_SUITE_P(
    Rows, FirstPassForms,
    testing::Values(FirstPassCase{"None", {}, both, top, HWND_TOP},
                    FirstPassCase{"NoHScroll", {"-nohscroll"}, MLS_VSCROLL, top, HWND_TOP},
                    FirstPassCase{"NoHTwice", {"-noh", "-noh"}, MLS_VSCROLL, top, HWND_TOP},
                    FirstPassCase{"NoVScroll", {"-novscroll"}, MLS_HSCROLL, top, HWND_TOP},
                    FirstPassCase{"NoVAndNoH", {"-nov", "-noh"}, 0, top, HWND_TOP},
                    FirstPassCase{"Behind", {"-behind"}, both, bottom, HWND_BOTTOM},
                    FirstPassCase{"BehindShort", {"-be"}, both, bottom, HWND_BOTTOM},
                    FirstPassCase{"NearFormsIgnored", {"-NOH", "-noh=1", "-nohs"}, both, top, HWND_TOP},
                    // The first pass consumes no values and reads the child's words too.
                    FirstPassCase{"ChildWordsRead", {"-exec", "prog", "-noh", "-be"}, MLS_VSCROLL, bottom, HWND_BOTTOM},
                    FirstPassCase{"NoValueConsumed", {"-f", "-nov"}, MLS_HSCROLL, top, HWND_TOP}),
    rowLabel<FirstPassCase>);

struct GeometryCase : LabelledRow {
    std::vector<std::string> args;
    LONG x, y, cx, cy;
};

using Geometry = RowsTest<GeometryCase>;

TEST_P(Geometry, IsScannedAndNegativePositionsCountFromTheFarEdges)
{
    // The expected positions are worked out for a 1024x768 desktop, so another size stops the test
    // here instead of failing row by row.
    SWP desktop{};
    ASSERT_TRUE(WinQueryWindowPos(HWND_DESKTOP, &desktop));
    ASSERT_EQ(desktop.cx, 1024);
    ASSERT_EQ(desktop.cy, 768);

    run(GetParam().args);
    EXPECT_EQ(wi.x, GetParam().x);
    EXPECT_EQ(wi.y, GetParam().y);
    EXPECT_EQ(wi.cx, GetParam().cx);
    EXPECT_EQ(wi.cy, GetParam().cy);
}

// "400x300-10-20" gives x = 1024 - 400 - 10 = 614 and y = 768 - 300 - 20 = 448. "-0" scans as
// plain 0, which is not negative, so x stays 0 and does not become 384. In "0x100+5+5" the "0x" is
// taken as a hexadecimal prefix: the width becomes 256, the scan stops at the "+" where an "x"
// should stand, and the other fields stay 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, Geometry,
    testing::Values(GeometryCase{"FromTheTopLeft", {"-g", "640x480+0+50"}, 0, 50, 640, 480},
                    GeometryCase{"MinusZero", {"-geometry", "640x480-0+50"}, 0, 50, 640, 480},
                    GeometryCase{"FromTheBottomRight", {"-g", "400x300-10-20"}, 614, 448, 400, 300},
                    GeometryCase{"FromTheBottomLeft", {"-g", "400x300+10-20"}, 10, 448, 400, 300},
                    GeometryCase{"SizeOnly", {"-g", "640x480"}, 0, 0, 640, 480},
                    GeometryCase{"LeadingZeroIsOctal", {"-g", "700x200+010+1"}, 8, 1, 700, 200},
                    GeometryCase{"ZeroWidth", {"-g", "0x100+5+5"}, 0, 0, 256, 0},
                    GeometryCase{"Garbage", {"-g", "garbage"}, 0, 0, 0, 0},
                    GeometryCase{"BottomLeftPreset", {"-bl"}, 1, 1, 700, 200},
                    // Repeated: every field keeps its last setting, a short scan leaves the rest alone.
                    GeometryCase{"SizeAfterThePreset", {"-bl", "-g", "640x480"}, 1, 1, 640, 480},
                    GeometryCase{"PresetAfterAGeometry", {"-g", "10x20+30+40", "-bl"}, 1, 1, 700, 200}),
    rowLabel<GeometryCase>);

TEST_F(WindowOptionsTest, FontIsTheArgumentItselfAndTheLastOneWins)
{
    run({"-f", "9.WarpSans Bold", "-font", "14.Courier"});
    // This compares pointers, not text: the field must point at the argument. With the program's
    // name at index 0, the second font is argv[4].
    EXPECT_EQ(wi.fontnamesize, argv[4]);
    EXPECT_EQ(viewText(), bannerText);
}

TEST_F(WindowOptionsTest, FontTakesTheNextWordEvenWhenItLooksLikeAnOption)
{
    // The two passes read "-noh" differently: one takes it as the font's name, the other still
    // removes the horizontal bar, so only MLS_VSCROLL is left.
    run({"-f", "-noh"});
    EXPECT_STREQ(wi.fontnamesize, "-noh");
    EXPECT_EQ(wi.mleScrollFlags, MLS_VSCROLL);
}

TEST_F(WindowOptionsTest, DarkIsReadByTheFirstPassAndIsNoFileName)
{
    run({"-dark"});
    EXPECT_EQ(wi.colourScheme, SCHEME_DARK);
    EXPECT_EQ(viewText(), bannerText) << "nothing opened as a file";
}

TEST_F(WindowOptionsTest, DarkMatchesOnlyExactly)
{
    // Another case or an appended value makes a different word, so the scheme keeps its default.
    run({"-Dark", "-dark=1"});
    EXPECT_EQ(wi.colourScheme, SCHEME_DESKTOP);
}

TEST_F(WindowOptionsTest, MenuAndTitleBarControlsAreThereByDefault)
{
    run({});
    for (ULONG id : {FID_MENU, FID_MINMAX, FID_SYSMENU, FID_TITLEBAR}) {
        EXPECT_NE(WinWindowFromID(wi.hwndFrame, id), NULLHANDLE) << id;
    }
}

TEST_F(WindowOptionsTest, MenuAndTitleBarControlsAreDetached)
{
    // The short forms repeat what the long ones asked for, so detaching controls that are already
    // gone must do no harm.
    run({"-nomenu", "-notitle", "-nom", "-not"});
    for (ULONG id : {FID_MENU, FID_MINMAX, FID_SYSMENU, FID_TITLEBAR}) {
        EXPECT_EQ(WinWindowFromID(wi.hwndFrame, id), NULLHANDLE) << id;
    }
    // The banner alone shows that none of the four words was taken for a file or reported as
    // unknown.
    EXPECT_EQ(viewText(), bannerText);
}

} // namespace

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
    static const std::string path = "/tmp/strimble-test-desktop-" + std::to_string(getpid()) + ".json";
    std::ofstream(path) << R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
    std::atexit([] { std::remove(path.c_str()); });
    return true;
}();

using WindowOptionsTest = CommandLineTest;

TEST_F(WindowOptionsTest, FirstPassFormsSetScrollBarsAndZOrder)
{
    struct Case {
        std::initializer_list<std::string> args;
        ULONG scrollFlags;
        ULONG zorder;
        HWND behind;
    };
    const ULONG both = MLS_VSCROLL | MLS_HSCROLL;
    const ULONG top = SWP_ZORDER | SWP_ACTIVATE;
    const ULONG bottom = SWP_ZORDER | SWP_DEACTIVATE;
    const Case cases[] = {
        {{}, both, top, HWND_TOP},
        {{"-nohscroll"}, MLS_VSCROLL, top, HWND_TOP},
        {{"-noh", "-noh"}, MLS_VSCROLL, top, HWND_TOP},
        {{"-novscroll"}, MLS_HSCROLL, top, HWND_TOP},
        {{"-nov", "-noh"}, 0, top, HWND_TOP},
        {{"-behind"}, both, bottom, HWND_BOTTOM},
        {{"-be"}, both, bottom, HWND_BOTTOM},
        {{"-NOH", "-noh=1", "-nohs"}, both, top, HWND_TOP},
        // The first pass consumes no values and reads the child's words too.
        {{"-exec", "prog", "-noh", "-be"}, MLS_VSCROLL, bottom, HWND_BOTTOM},
        {{"-f", "-nov"}, MLS_HSCROLL, top, HWND_TOP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args)));
        run(c.args);
        EXPECT_EQ(wi.mleScrollFlags, c.scrollFlags);
        EXPECT_EQ(wi.zorder, c.zorder);
        EXPECT_EQ(wi.hwndBehind, c.behind);
        TearDown();
        SetUp();
    }
}

TEST_F(WindowOptionsTest, GeometryIsScannedAndNegativePositionsCountFromTheFarEdges)
{
    SWP desktop{};
    ASSERT_TRUE(WinQueryWindowPos(HWND_DESKTOP, &desktop));
    ASSERT_EQ(desktop.cx, 1024);
    ASSERT_EQ(desktop.cy, 768);

    struct Case {
        std::initializer_list<std::string> args;
        LONG x, y, cx, cy;
    };
    const Case cases[] = {
        {{"-g", "640x480+0+50"}, 0, 50, 640, 480},
        {{"-geometry", "640x480-0+50"}, 0, 50, 640, 480},
        {{"-g", "400x300-10-20"}, 614, 448, 400, 300},
        {{"-g", "400x300+10-20"}, 10, 448, 400, 300},
        {{"-g", "640x480"}, 0, 0, 640, 480},
        {{"-g", "700x200+010+1"}, 8, 1, 700, 200},
        {{"-g", "0x100+5+5"}, 0, 0, 256, 0},
        {{"-g", "garbage"}, 0, 0, 0, 0},
        {{"-bl"}, 1, 1, 700, 200},
        // Repeated: every field keeps its last setting, a short scan leaves the rest alone.
        {{"-bl", "-g", "640x480"}, 1, 1, 640, 480},
        {{"-g", "10x20+30+40", "-bl"}, 1, 1, 700, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args)));
        run(c.args);
        EXPECT_EQ(wi.x, c.x);
        EXPECT_EQ(wi.y, c.y);
        EXPECT_EQ(wi.cx, c.cx);
        EXPECT_EQ(wi.cy, c.cy);
        TearDown();
        SetUp();
    }
}

TEST_F(WindowOptionsTest, FontIsTheArgumentItselfAndTheLastOneWins)
{
    run({"-f", "9.WarpSans Bold", "-font", "14.Courier"});
    EXPECT_EQ(wi.fontnamesize, argv[4]);
    EXPECT_EQ(viewText(), bannerText);

    TearDown();
    SetUp();
    run({"-f", "-noh"});
    EXPECT_STREQ(wi.fontnamesize, "-noh");
    EXPECT_EQ(wi.mleScrollFlags, MLS_VSCROLL);
}

TEST_F(WindowOptionsTest, DarkIsReadByTheFirstPassAndIsNoFileName)
{
    run({"-dark"});
    EXPECT_EQ(wi.colourScheme, SCHEME_DARK);
    EXPECT_EQ(viewText(), bannerText) << "nothing opened as a file";
    TearDown();
    SetUp();
    run({"-Dark", "-dark=1"});
    EXPECT_EQ(wi.colourScheme, SCHEME_DESKTOP);
}

TEST_F(WindowOptionsTest, MenuAndTitleBarControlsAreDetached)
{
    run({});
    for (ULONG id : {FID_MENU, FID_MINMAX, FID_SYSMENU, FID_TITLEBAR}) {
        ASSERT_NE(WinWindowFromID(wi.hwndFrame, id), NULLHANDLE) << id;
    }
    TearDown();
    SetUp();
    run({"-nomenu", "-notitle", "-nom", "-not"});
    for (ULONG id : {FID_MENU, FID_MINMAX, FID_SYSMENU, FID_TITLEBAR}) {
        EXPECT_EQ(WinWindowFromID(wi.hwndFrame, id), NULLHANDLE) << id;
    }
    EXPECT_EQ(viewText(), bannerText);
}

} // namespace

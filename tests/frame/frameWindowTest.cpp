// SPDX-License-Identifier: MIT
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include "tests/frame/frameFixture.h"

namespace {

// Checks a standard frame window against the Qt window behind it: its parts, decorations,
// placement and the way messages travel to the client. The fixture creates the frame hidden and
// puts a recording procedure in front of the client, so tests act on the frame and read what the
// client received. Placement is given with the origin at the lower left and compared with Qt's
// geometry, which counts from the top. Tests that need a visible window show it themselves.
TEST_F(FrameTest, IsCreatedHiddenWithTitleShellSizeAndClient)
{
    EXPECT_FALSE(frameWidget()->isVisible());
    EXPECT_EQ(frameWidget()->windowTitle(), "Strimble");
    EXPECT_EQ(frameWidget()->size(), QSize(800, 560));
    EXPECT_EQ(frameWidget()->centralWidget(), clientWidget());
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    for (const ULONG id : {FID_TITLEBAR, FID_SYSMENU, FID_MINMAX, FID_MENU})
        EXPECT_NE(WinWindowFromID(frame, id), NULLHANDLE) << std::hex << id;
}

TEST_F(FrameTest, UpdateFrameFollowsTheDetachedControls)
{
    // Changing the parent and sending WM_UPDATEFRAME belong together: the first takes the control
    // off the frame, and the second makes the frame adapt its layout and window flags.
    const auto detach = [this](ULONG id) {
        ASSERT_TRUE(WinSetParent(WinWindowFromID(frame, id), HWND_OBJECT, TRUE));
        WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_STANDARD), MPVOID());
    };
    frameWidget()->show();
    // Fetched before the menu is detached, because the frame no longer gives it out afterwards.
    // The widget itself has to outlive the detaching, as its visibility is read then.
    QWidget *bar = frameWidget()->menuWidget();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());

    detach(FID_MENU);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(frameWidget()->menuWidget(), nullptr) << "the layout keeps no room for it";
    EXPECT_EQ(WinWindowFromID(frame, FID_MENU), NULLHANDLE);
    EXPECT_FALSE(frameWidget()->windowFlags() & Qt::FramelessWindowHint);

    // The controls go one at a time, and the following checks show that each removal takes its own
    // hint while the next one is still set.
    detach(FID_MINMAX);
    EXPECT_FALSE(frameWidget()->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_TRUE(frameWidget()->windowFlags() & Qt::WindowSystemMenuHint);
    detach(FID_SYSMENU);
    EXPECT_FALSE(frameWidget()->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(frameWidget()->windowFlags() & Qt::WindowTitleHint);
    detach(FID_TITLEBAR);
    EXPECT_TRUE(frameWidget()->windowFlags() & Qt::FramelessWindowHint);
    // Qt hides a window when its flags are changed, so the frame has to show it again after each
    // update.
    EXPECT_TRUE(frameWidget()->isVisible()) << "new decorations do not hide a shown window";
}

TEST_F(FrameTest, PlacementCountsFromTheLowerLeftOfTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    SWP desktop{};
    ASSERT_TRUE(WinQueryWindowPos(HWND_DESKTOP, &desktop));
    EXPECT_EQ(desktop.cx, screen.width());
    EXPECT_EQ(desktop.cy, screen.height());
    EXPECT_EQ(desktop.x, 0);
    EXPECT_EQ(desktop.y, 0);

    ASSERT_TRUE(
        WinSetWindowPos(frame, HWND_TOP, 10, 20, 300, 200, SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW));
    pumpFor(20);
    // The outer rectangle with its decorations is what the position and size refer to.
    const QRect placed = frameWidget()->frameGeometry();
    EXPECT_TRUE(frameWidget()->isVisible());
    EXPECT_EQ(placed.left(), screen.left() + 10);
    // The y of 20 is the gap below the window. On a screen 1080 high that starts at 0, the top is
    // at 1080 - 20 - 200 = 860, and top plus height gives 1060.
    EXPECT_EQ(placed.top() + placed.height(), screen.top() + screen.height() - 20);
    EXPECT_EQ(placed.size(), QSize(300, 200));

    SWP swp{};
    ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
    EXPECT_EQ(swp.x, 10);
    EXPECT_EQ(swp.y, 20);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);

    // A window's own rectangle starts at zero wherever the window stands, so only the right and
    // top values carry its size.
    RECTL rect{};
    ASSERT_TRUE(WinQueryWindowRect(client, &rect));
    EXPECT_EQ(rect.xLeft, 0);
    EXPECT_EQ(rect.yBottom, 0);
    EXPECT_EQ(rect.xRight, clientWidget()->width());
    EXPECT_EQ(rect.yTop, clientWidget()->height());
    EXPECT_LT(rect.yTop, 200) << "the menu bar takes its share of the frame";
}

TEST_F(FrameTest, WithoutMoveAndSizeTheShellPlacementStays)
{
    // Position and size are passed but their flags are left out, so the four numbers must have no
    // effect.
    ASSERT_TRUE(WinSetWindowPos(frame, HWND_BOTTOM, 10, 20, 300, 200, SWP_ZORDER | SWP_DEACTIVATE | SWP_SHOW));
    pumpFor(20);
    EXPECT_TRUE(frameWidget()->isVisible());
    EXPECT_TRUE(frameWidget()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(frameWidget()->size(), QSize(800, 560));
}

TEST_F(FrameTest, UnknownWindowsCannotBePlaced)
{
    SWP swp{};
    RECTL rect{};
    // A handle that belongs to no window makes the calls return false.
    EXPECT_FALSE(WinSetWindowPos(0x7FFFFFF0, HWND_TOP, 0, 0, 1, 1, SWP_SIZE));
    EXPECT_FALSE(WinQueryWindowPos(0x7FFFFFF0, &swp));
    // The title bar does have a handle, as the first test shows, yet there is no rectangle to
    // report for it.
    EXPECT_FALSE(WinQueryWindowRect(WinWindowFromID(frame, FID_TITLEBAR), &rect)) << "a decoration has no widget";
}

TEST_F(FrameTest, TheWindowManagersCloseBecomesWmCloseAtTheClient)
{
    frameWidget()->show();
    frameWidget()->close();
    // The recording procedure keeps WM_CLOSE from the default handling, so the frame must stay
    // open until the program acts on the message.
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].msg, WM_CLOSE);
    EXPECT_TRUE(frameWidget()->isVisible()) << "closing is the program's decision";
}

TEST_F(FrameTest, TheFrameHandsCommandsToItsClient)
{
    // Posted to the frame but recorded at the client. Posting only queues the message, hence the
    // wait before the record is read.
    WinPostMsg(frame, WM_COMMAND, MPFROMSHORT(IDM_INFO), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    ASSERT_TRUE(pumpUntil([] { return !received().empty(); }, 2000));
    EXPECT_EQ(received()[0].msg, WM_COMMAND);
    EXPECT_EQ(received()[0].mp1, IDM_INFO);
}

} // namespace

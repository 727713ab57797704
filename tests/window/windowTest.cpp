// SPDX-License-Identifier: MIT
// Windows behind their handles: the table, procedures, relatives, visibility and text.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/windowTestSupport.h"
#include "window.h"

namespace {

constexpr ULONG UM_TEST = WM_USER + 11;

// The two procedures differ only in their answer, so a result of 1 or 2 tells which of them ran.
MRESULT firstProc(HWND, ULONG, MPARAM, MPARAM) { return MRFROMLONG(1); }
MRESULT secondProc(HWND, ULONG, MPARAM, MPARAM) { return MRFROMLONG(2); }

class Windows : public testing::Test {
protected:
    void SetUp() override { ensureMainQueue(); }
};

TEST_F(Windows, HandlesAreFreshAndClearOfTheSpecialWindows)
{
    const HWND first = createTestWindow(firstProc);
    // The first window is destroyed before the second is made, so a table that reused the freed
    // handle at once would be caught.
    WinDestroyWindow(first);
    const HWND second = createTestWindow(firstProc);
    EXPECT_GT(first, HWND_BOTTOM);
    EXPECT_NE(second, first);
    EXPECT_EQ(windowing::findWindow(first), nullptr);
    WinDestroyWindow(second);
}

TEST_F(Windows, SubclassingSwapsTheProcedureAndReturnsTheOldOne)
{
    const HWND hwnd = createTestWindow(firstProc);
    EXPECT_EQ(WinSubclassWindow(hwnd, secondProc), &firstProc);
    // The new procedure must be used on both routes, for a direct send here and for a posted
    // message dispatched below.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, UM_TEST, nullptr, nullptr)), 2);
    ASSERT_TRUE(WinPostMsg(hwnd, UM_TEST, nullptr, nullptr));
    QMSG msg{};
    ASSERT_TRUE(WinPeekMsg(testHab(), &msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(LONGFROMMR(WinDispatchMsg(testHab(), &msg)), 2);
    WinDestroyWindow(hwnd);

    EXPECT_EQ(WinSubclassWindow(hwnd, firstProc), nullptr);
    PERRINFO info = WinGetErrorInfo(testHab());
    ASSERT_NE(info, nullptr);
    // The error block is read by offsets from its own start: offaoffszMsg leads to an array of
    // USHORT offsets, and the first of these leads to the text. The text lies inside the block, so
    // it must be read before WinFreeErrorInfo.
    const char *base = reinterpret_cast<const char *>(info);
    EXPECT_STREQ(base + *reinterpret_cast<const USHORT *>(base + info->offaoffszMsg), "invalid window handle: ");
    WinFreeErrorInfo(info);
}

TEST_F(Windows, RelativesAndChildrenById)
{
    auto *frameWidget = new QWidget;
    const HWND frame = windowing::createWindow(WC_FRAME, WinDefWindowProc, frameWidget, HWND_DESKTOP, NULLHANDLE, 0, 0);
    auto *menuWidget = new QWidget(frameWidget);
    const HWND menu = windowing::createWindow("menu", WinDefWindowProc, menuWidget, frame, frame, FID_MENU, 0);
    // The client has no widget, so its parent, id and place among the children come from its
    // record alone.
    const HWND client = windowing::createWindow("client", WinDefWindowProc, nullptr, frame, frame, FID_CLIENT, 0);

    EXPECT_EQ(WinQueryWindow(menu, QW_PARENT), frame);
    EXPECT_EQ(WinQueryWindow(menu, QW_OWNER), frame);
    EXPECT_EQ(WinQueryWindow(frame, QW_PARENT), HWND_DESKTOP);
    EXPECT_EQ(windowing::childWindows(frame), (std::vector<HWND>{menu, client}));
    EXPECT_EQ(windowing::windowFromWidget(menuWidget), menu);
    EXPECT_EQ(WinWindowFromID(frame, FID_MENU), menu);

    // A detached menu is no longer the frame's.
    ASSERT_TRUE(WinSetParent(menu, HWND_OBJECT, FALSE));
    // The search by id follows the current parent, so moving the menu to HWND_OBJECT hides it from
    // the frame while its handle stays valid.
    EXPECT_EQ(WinWindowFromID(frame, FID_MENU), NULLHANDLE);
    EXPECT_EQ(WinQueryWindow(menu, QW_PARENT), HWND_OBJECT);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);

    // Destroying the frame takes every record below it along, and the widgets.
    ASSERT_TRUE(WinSetParent(menu, frame, FALSE));
    QPointer<QWidget> watched(frameWidget);
    QPointer<QWidget> loose(new QWidget); // a child window whose widget is no Qt child
    // This window is a grandchild of the frame by its records, but its widget has no Qt parent.
    // Deleting the frame's widget would not reach it, so the destruction has to walk the records.
    const HWND looseChild = windowing::createWindow("loose", WinDefWindowProc, loose, client, frame, 9, 0);
    ASSERT_TRUE(WinDestroyWindow(frame));
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(loose.isNull());
    for (const HWND gone : {frame, menu, client, looseChild})
        EXPECT_EQ(windowing::findWindow(gone), nullptr) << gone;
    EXPECT_FALSE(WinDestroyWindow(frame));
}

TEST_F(Windows, RecordGoesWithAWidgetThatQtDeletes)
{
    auto *widget = new QWidget;
    const HWND hwnd = windowing::createWindow("plain", WinDefWindowProc, widget, HWND_DESKTOP, NULLHANDLE, 0, 0);
    delete widget;
    EXPECT_EQ(windowing::findWindow(hwnd), nullptr);
    // The lookup by widget must be cleared too, because a later widget can be allocated at the
    // same address and would then find the old handle.
    EXPECT_EQ(windowing::windowFromWidget(widget), NULLHANDLE);
}

TEST_F(Windows, VisibilityAndFocus)
{
    QWidget top;
    auto *edit = new QLineEdit(&top);
    const HWND frame = windowing::createWindow(WC_FRAME, WinDefWindowProc, &top, HWND_DESKTOP, NULLHANDLE, 0, 0);
    const HWND field = windowing::createWindow(WC_ENTRYFIELD, WinDefWindowProc, edit, frame, frame, 7, 0);
    // A window counts as visible only when those above it are shown as well, so the field follows
    // the frame both ways.
    EXPECT_FALSE(WinIsWindowVisible(field));
    ASSERT_TRUE(WinShowWindow(frame, TRUE));
    EXPECT_TRUE(WinIsWindowVisible(frame));
    EXPECT_TRUE(WinIsWindowVisible(field));
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, field));
    // The focus may arrive later through Qt's events, so the test pumps until it is there.
    EXPECT_TRUE(pumpUntil([&] { return WinQueryFocus(HWND_DESKTOP) == field; }, 5000));
    ASSERT_TRUE(WinShowWindow(frame, FALSE));
    EXPECT_FALSE(WinIsWindowVisible(field));
    // Only the records are removed here, the child's before its parent's. WinDestroyWindow would
    // also delete the widgets, and `top` lives on the stack.
    windowing::destroyWindowRecord(field);
    windowing::destroyWindowRecord(frame);
}

TEST_F(Windows, TextOfTitlesFieldsButtonsAndLabels)
{
    QWidget top;
    // These widgets belong to `top`, which deletes them at the end of the test.
    QWidget *inner[] = {new QLineEdit(&top), new QPushButton(&top), new QLabel(&top)};
    std::vector<HWND> windows{windowing::createWindow(WC_FRAME, nullptr, &top, HWND_DESKTOP, NULLHANDLE, 0, 0)};
    for (QWidget *widget : inner)
        windows.push_back(windowing::createWindow("control", nullptr, widget, windows[0], NULLHANDLE, 0, 0));

    const std::string text = "Strimble: caf\xC3\xA9 \xE2\x82\xAC"; // UTF-8, 19 bytes
    for (const HWND hwnd : windows) {
        ASSERT_TRUE(WinSetWindowText(hwnd, text.c_str())) << hwnd;
        // Lengths are counted in bytes, not characters: the text has 16 characters but 19 bytes,
        // since two of them take more than one byte.
        EXPECT_EQ(WinQueryWindowTextLength(hwnd), static_cast<LONG>(text.size()));
        char buffer[64];
        EXPECT_EQ(WinQueryWindowText(hwnd, sizeof buffer, buffer), static_cast<LONG>(text.size()));
        EXPECT_EQ(std::string(buffer), text);
    }
    EXPECT_EQ(top.windowTitle(), QString::fromUtf8(text.c_str()));

    // A short buffer cuts before a character, never inside one.
    char shortBuffer[18];
    // The buffer has room for 17 bytes and the terminator. Byte 17 would be the first of the
    // three-byte euro sign, so the text ends after the space, at 16.
    EXPECT_EQ(WinQueryWindowText(windows[0], sizeof shortBuffer, shortBuffer), 16);
    EXPECT_EQ(std::string(shortBuffer), "Strimble: caf\xC3\xA9 ");
    for (const HWND hwnd : windows)
        windowing::destroyWindowRecord(hwnd);
}

} // namespace

// SPDX-License-Identifier: MIT
// The program's own window set up as main does it (frame, read-only view, subclassed), with
// the shared state back at its start values, and helpers to read what the view shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resourceIds.h"
#include "startup/mainWindow.h"
#include "startup/winInfo.h"
#include "tests/support/windowTestSupport.h"
#include "textBlocks.h"

inline const winInfo pristineWindowState = wi;

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureMainQueue();
        hab = testHab();
        wi = pristineWindowState;
        threadListTop = 0;
        childName = nullptr;
        childArgs = nullptr;
    }

    void TearDown() override
    {
        if (wi.hwndFind != NULLHANDLE) {
            WinDestroyWindow(wi.hwndFind);
        }
        if (wi.hwndFrame != NULLHANDLE) {
            WinDestroyWindow(wi.hwndFrame);
        }
        QMSG qmsg;
        while (WinPeekMsg(hab, &qmsg, wi.hwndEdit, 0, 0, PM_REMOVE)) {
            if (qmsg.msg == UM_APPENDTEXT) {
                releaseText(static_cast<char *>(qmsg.mp1));
            }
        }
        wi = pristineWindowState;
    }

    // What main does before its second command-line pass.
    static void createMainWindow()
    {
        ASSERT_NE(::createMainWindow(&wi), NULLHANDLE);
        ASSERT_NE(mleWindowProc, nullptr);
    }

    static LONG send(ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr)
    {
        return LONGFROMMR(WinSendMsg(wi.hwndEdit, msg, mp1, mp2));
    }

    static std::string viewText()
    {
        auto *text = static_cast<char *>(WinSendMsg(wi.hwndEdit, MLM_QUERYTEXT, MPFROMLONG(0), MPFROMLONG(-1)));
        std::string copy(text);
        delete[] text;
        return copy;
    }

    static std::string frameTitle()
    {
        char title[4096] = {};
        WinQueryWindowText(wi.hwndFrame, sizeof title, title);
        return title;
    }

    static ULONG menuItemAttr(USHORT id, USHORT mask)
    {
        return ULONGFROMMR(WinSendMsg(WinWindowFromID(wi.hwndFrame, FID_MENU), MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE),
                                      MPFROMSHORT(mask)));
    }

    // Takes every message of one kind for the view off the queue; returns how many there were.
    static int takeQueued(ULONG msg)
    {
        int count = 0;
        QMSG qmsg;
        while (WinPeekMsg(hab, &qmsg, wi.hwndEdit, msg, msg, PM_REMOVE)) {
            ++count;
        }
        return count;
    }
};

// SPDX-License-Identifier: MIT
// A text control made the way the frame makes it, driven through its messages.
#pragma once

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <utility>

#include "mleView.h"
#include "mleWindow.h"
#include "tests/support/windowTestSupport.h"
#include "window.h"

// Builds a read-only control with both scroll bars before a test and destroys it after. hwnd and
// view stand for the same control: messages go to the first, key, mouse and resize calls to the
// second. SetUp shows and resizes the widget and lets its events run before it counts visible
// lines, as the tests scroll by that count.
class MleTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureMainQueue();
        hwnd = windowing::createMleWindow(nullptr, HWND_DESKTOP, HWND_DESKTOP, 7,
                                          MLS_VSCROLL | MLS_HSCROLL | MLS_READONLY);
        ASSERT_NE(hwnd, NULLHANDLE);
        view = windowing::widgetOf<textview::MleView>(hwnd);
        ASSERT_NE(view, nullptr);
        view->show();
        view->resize(400, 300);
        QApplication::processEvents();
        ASSERT_GE(view->wholeVisibleLines(), 5);
    }
    void TearDown() override { WinDestroyWindow(hwnd); }

    LONG send(ULONG msg, long mp1 = 0, long mp2 = 0)
    {
        return LONGFROMMR(WinSendMsg(hwnd, msg, MPFROMLONG(mp1), MPFROMLONG(mp2)));
    }
    LONG insert(const char *text) { return LONGFROMMR(WinSendMsg(hwnd, MLM_INSERT, MPFROMP(text), nullptr)); }
    std::string text(long start = 0, long count = -1)
    {
        char *copy = static_cast<char *>(
            PVOIDFROMMP(WinSendMsg(hwnd, MLM_QUERYTEXT, MPFROMLONG(start), MPFROMLONG(count))));
        // The reply is an array the caller has to free, so it is copied into the string before the
        // delete[].
        std::string out(copy);
        delete[] copy;
        return out;
    }
    std::pair<LONG, LONG> selection()
    {
        return {send(MLM_QUERYSEL, MLFQS_ANCHORSEL), send(MLM_QUERYSEL, MLFQS_CURSORSEL)};
    }
    LONG firstChar() { return send(MLM_QUERYFIRSTCHAR); }
    LONG lineStart(long line) { return send(MLM_CHARFROMLINE, line); }
    // "line 00\n" .. : 8 bytes a line, so line n starts at 8 * n.
    void insertNumberedLines(int count)
    {
        for (int i = 0; i < count; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "line %02d\n", i);
            insert(line);
        }
    }

    HWND hwnd = NULLHANDLE;
    textview::MleView *view = nullptr;
};

// SPDX-License-Identifier: MIT
// A real standard frame, as the program creates it, whose client records what reaches it.
#pragma once

#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

#include "frameWindow.h"
#include "pmwin.h"
#include "resources/resourceIds.h"
#include "resources/resources.h"
#include "tests/support/windowTestSupport.h"
#include "window.h"

struct ClientMessage {
    ULONG msg;
    ULONG mp1;
    ULONG mp2;
};

class FrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureMainQueue();
        useProgramResources(programResources);
        ULONG flags = FCF_STANDARD;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, WC_MLE, "Strimble",
                                   MLS_VSCROLL | MLS_HSCROLL | MLS_READONLY, 0, ID_MAINFRAME, &client);
        ASSERT_NE(frame, NULLHANDLE);
        ASSERT_NE(client, NULLHANDLE);
        received().clear();
        clientProc() = WinSubclassWindow(client, recordingProc);
    }

    void TearDown() override
    {
        if (frame)
            WinDestroyWindow(frame);
    }

    windowing::FrameWindow *frameWidget() const { return windowing::widgetOf<windowing::FrameWindow>(frame); }
    QWidget *clientWidget() const { return windowing::widgetOf(client); }

    // What the client saw of the messages it records, in order.
    static std::vector<ClientMessage> &received()
    {
        static std::vector<ClientMessage> messages;
        return messages;
    }

    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;

private:
    static PFNWP &clientProc()
    {
        static PFNWP proc = nullptr;
        return proc;
    }

    // WM_CLOSE is kept from the default handling, which would end the test's message loop.
    static MRESULT recordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
    {
        if (msg == WM_COMMAND || msg == WM_CLOSE || msg == WM_PRESPARAMCHANGED)
            received().push_back({msg, ULONGFROMMP(mp1), ULONGFROMMP(mp2)});
        if (msg == WM_COMMAND || msg == WM_CLOSE)
            return nullptr;
        return clientProc()(hwnd, msg, mp1, mp2);
    }
};

// SPDX-License-Identifier: MIT
// A window that stands in for the text view: it keeps every text handed to it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sources/sources.h"

class ViewDouble {
public:
    // Kept among the texts where the view was told that a child run begins.
    static constexpr const char *runBegins = "<run begins>";

    ViewDouble(); // on the main thread, with its queue
    ~ViewDouble();

    winInfo *pwi() { return &record; }
    const std::vector<std::string> &texts() const { return received; }
    // How each run ended, in order.
    const std::vector<runEnd> &ends() const { return endings; }
    bool contains(const std::string &text) const;
    // Pumps the main queue until done() holds; false after the (generous) time-out.
    bool pumpUntil(const std::function<bool()> &done, int timeoutMs = 60000);
    // Called for every text on the main thread instead of keeping it (or the ends), when set.
    std::function<void(const char *)> onText;

private:
    static MRESULT procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    winInfo record{};
    std::vector<std::string> received;
    std::vector<runEnd> endings;
};

// Runs start(arg) on a thread of the runtime and pumps until it has ended.
bool runThreadPumping(ViewDouble &view, void (*start)(void *), ULONG stackSize, void *arg);

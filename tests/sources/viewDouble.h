// SPDX-License-Identifier: MIT
// A window that stands in for the text view: it keeps every text handed to it, and the
// unfinished lines of children on pseudo-terminals apart from them.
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
    // The texts taken apart into their lines, each with its line feed, and in front of it the
    // colours that the lines before it in its text left set: as the line would have come alone.
    const std::vector<std::string> &lines() const { return receivedLines; }
    bool contains(const std::string &line) const;
    // Pumps the main queue until done() holds; false after the (generous) time-out.
    bool pumpUntil(const std::function<bool()> &done, int timeoutMs = 60000);
    // Called for every line on the main thread instead of keeping it (or the ends), when set.
    std::function<void(const std::string &)> onLine;

    // A stream's unfinished line as the view got it (an empty text takes it away), with the
    // number of lines kept before it.
    struct Unfinished {
        ULONG stream;
        std::string text;
        size_t after;
    };
    const std::vector<Unfinished> &unfinished() const { return unfinishedLines; }
    // How each run ended, in order.
    const std::vector<runEnd> &ends() const { return endings; }

private:
    static MRESULT procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    winInfo record{};
    std::vector<std::string> received;
    std::vector<std::string> receivedLines;
    std::vector<Unfinished> unfinishedLines;
    std::vector<runEnd> endings;
};

// Runs start(arg) on a thread of the runtime and pumps until it has ended.
bool runThreadPumping(ViewDouble &view, void (*start)(void *), ULONG stackSize, void *arg);

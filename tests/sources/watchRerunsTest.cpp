// SPDX-License-Identifier: MIT
// The settling of changes and the rules of what counts, through the real watcher.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "sources/sources.h"

namespace {

namespace fs = std::filesystem;
using clock = std::chrono::steady_clock;

constexpr ULONG settleMs = 300;

void write(const fs::path &file, const std::string &text = "x\n") { std::ofstream(file, std::ios::app) << text; }

class WatchReruns : public testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/strimble-watch-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root = folder;
        fs::create_directories(root / ".git" / "refs");
        fs::create_directories(root / "src" / "deep");
        write(root / "marker");
        ASSERT_EQ(DosOpenWatch(&watch), NO_ERROR);
    }
    void TearDown() override
    {
        DosCloseWatch(watch);
        fs::remove_all(root);
    }

    // The changes taken into the next rerun, and the path of the last of them.
    ULONG nextRerun(std::string &last)
    {
        char path[4096] = "";
        const ULONG counted = awaitRerun(watch, settleMs, NULLHANDLE, path, sizeof path);
        last = path;
        return counted;
    }

    // The case's changes, then one to a marker (its time set: a single change): the rerun that
    // takes the marker tells whether the case's changes counted, since the watcher hands
    // changes over in order.
    ULONG countedBeforeMarker(const std::function<void()> &changes)
    {
        changes();
        fs::last_write_time(root / "marker", fs::file_time_type::clock::now());
        std::string last;
        const ULONG counted = nextRerun(last);
        EXPECT_EQ(last, (root / "marker").string());
        return counted - 1;
    }

    fs::path root;
    HWATCH watch = 0;
};

struct CountCase {
    const char *label;
    std::function<void(const fs::path &)> changes;
    bool counts;
};

void PrintTo(const CountCase &value, std::ostream *out) { *out << value.label; }

class WhatCounts : public WatchReruns, public testing::WithParamInterface<CountCase> {};

TEST_P(WhatCounts, OnlyChangesThatCountTakePartInTheRerun)
{
    char shown[4096];
    ASSERT_EQ(DosQueryFullName((root / "shown.log").c_str(), shown, sizeof shown), NO_ERROR);
    noteShownFile(shown);
    ASSERT_EQ(DosAddWatch(watch, root.c_str()), NO_ERROR);
    const ULONG counted = countedBeforeMarker([&] { GetParam().changes(root); });
    if (GetParam().counts)
        EXPECT_GT(counted, 0u);
    else
        EXPECT_EQ(counted, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WhatCounts,
    testing::Values(CountCase{"FileWritten", [](const fs::path &r) { write(r / "a.c"); }, true},
                    CountCase{"DeepFileWritten", [](const fs::path &r) { write(r / "src" / "deep" / "b.c"); }, true},
                    CountCase{"FileRemoved", [](const fs::path &r) { fs::remove(r / "src" / "deep"); }, true},
                    CountCase{"FolderMade", [](const fs::path &r) { fs::create_directory(r / "new"); }, true},
                    CountCase{"RenamedIntoPlace",
                              [](const fs::path &r) {
                                  write(r / ".a.c.swp");
                                  fs::rename(r / ".a.c.swp", r / "a.c");
                              },
                              true},
                    CountCase{"InsideGit",
                              [](const fs::path &r) {
                                  write(r / ".git" / "index");
                                  write(r / ".git" / "refs" / "main");
                              },
                              false},
                    CountCase{"GitFolderMade", [](const fs::path &r) { fs::create_directory(r / "src" / ".git"); },
                              false},
                    CountCase{"ShownFileWritten", [](const fs::path &r) { write(r / "shown.log"); }, false},
                    CountCase{"GitInAName", [](const fs::path &r) { write(r / "my.git"); }, true}),
    [](const testing::TestParamInfo<CountCase> &param) { return param.param.label; });

// Fifty changes in quick succession give one rerun, settleMs after the last of them; nothing of
// the burst is left for the next one.
TEST_F(WatchReruns, ABurstSettlesIntoOneRerunAfterItsLastChange)
{
    ASSERT_EQ(DosAddWatch(watch, root.c_str()), NO_ERROR);
    // Taken before each write: the watcher may see the change before the write returns.
    auto lastChange = clock::now();
    for (int i = 0; i < 50; ++i) {
        lastChange = clock::now();
        write(root / "src" / ("f" + std::to_string(i % 7)), std::to_string(i));
    }
    std::string last;
    EXPECT_GE(nextRerun(last), 50u);
    EXPECT_GE(clock::now() - lastChange, std::chrono::milliseconds(settleMs));
    EXPECT_EQ(countedBeforeMarker([] {}), 0u);
}

// A folder made after the start is watched from the rerun that saw it made.
TEST_F(WatchReruns, AFolderMadeLaterIsWatchedToo)
{
    ASSERT_EQ(DosAddWatch(watch, root.c_str()), NO_ERROR);
    fs::create_directories(root / "later");
    std::string last;
    ASSERT_GT(nextRerun(last), 0u);
    EXPECT_EQ(last, (root / "later").string());
    EXPECT_GT(countedBeforeMarker([&] { write(root / "later" / "c.c"); }), 0u);
}

// A file is watched by its name: its neighbours do not count, a replacement saved under its name
// does.
TEST_F(WatchReruns, AWatchedFileCountsAloneAndAcrossItsReplacement)
{
    write(root / "config");
    ASSERT_EQ(DosAddWatch(watch, (root / "marker").c_str()), NO_ERROR);
    ASSERT_EQ(DosAddWatch(watch, (root / "config").c_str()), NO_ERROR);
    EXPECT_EQ(countedBeforeMarker([&] { write(root / "neighbour"); }), 0u);
    EXPECT_GT(countedBeforeMarker([&] {
                  write(root / "config.new");
                  fs::rename(root / "config.new", root / "config");
              }),
              0u);
}

TEST_F(WatchReruns, AMissingPathIsRefused)
{
    EXPECT_EQ(DosAddWatch(watch, (root / "missing").c_str()), static_cast<APIRET>(ENOENT));
}

} // namespace

// SPDX-License-Identifier: MIT
// The recogniser of locations and URLs through its one entry, over real files in a folder of
// the test's own, and the directories that make and ninja announce.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "view/buildDirectories.h"
#include "view/links.h"

namespace {

namespace fs = std::filesystem;

// Passes lines of tool output to linksIn over a small tree of real files and checks each link's
// target, covered range, line and column. A location counts only if its file exists under the
// given directory, so the names created in SetUp decide which lines give links. The last test
// needs no files: it feeds the announcements of make and ninja to followDirectoryChange and looks
// at the resulting stack.
class LinksTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder; the removal below clears what an earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("strimble-links-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The file "C" makes the drive letter rows meaningful: the part before the first colon is
        // then an existing file, and the line must still give no location.
        for (const char *name : {"src/a.c", "src/main.rs", "my dir/b c.py", "odd:name.c", "web/app.js", "ui/x.ts", "C",
                                 "build/gen/g.c", "sub/inner/i.c", "tests/test_a.py", "$(touch x)/e.c"}) {
            fs::create_directories((root / name).parent_path());
            std::ofstream(root / name) << "x\n";
        }
        // A directory named like a source file: it exists, but must not count as a location.
        fs::create_directories(root / "folder.c");
    }
    void TearDown() override { fs::remove_all(root); }

    std::string in(const std::string &name) const { return (root / name).string(); }

    fs::path root;
};

struct Row {
    const char *what;
    const char *text;
    const char *path; // relative to the test's folder; null: no location
    // The exact part of the text that the link spans. For Python it runs from the path over the
    // closing quote to the end of the line number, without the opening quote.
    const char *covered;
    ULONG line;
    // 1 where the output names a line but no column.
    ULONG column;
};

TEST_F(LinksTest, EachToolsFormNamesItsFileLineAndColumn)
{
    const Row rows[] = {
        {"gcc", "src/a.c:12:5: error: expected ';'", "src/a.c", "src/a.c:12:5", 12, 5},
        {"gcc include chain", "In file included from src/a.c:3:", "src/a.c", "src/a.c:3", 3, 1},
        {"go ./", "./src/a.c:7:2: undefined: x", "src/a.c", "./src/a.c:7:2", 7, 2},
        {"grep -n", "src/a.c:40:int main(void)", "src/a.c", "src/a.c:40", 40, 1},
        {"pytest", "tests/test_a.py:12: AssertionError", "tests/test_a.py", "tests/test_a.py:12", 12, 1},
        {"shellcheck gcc", "src/a.c:3:1: warning: x [SC2034]", "src/a.c", "src/a.c:3:1", 3, 1},
        {"rustc", "  --> src/main.rs:2:5", "src/main.rs", "src/main.rs:2:5", 2, 5},
        {"typescript", "ui/x.ts(3,14): error TS2322: Type", "ui/x.ts", "ui/x.ts(3,14)", 3, 14},
        {"msbuild line only", "ui/x.ts(8): warning", "ui/x.ts", "ui/x.ts(8)", 8, 1},
        {"python", "  File \"my dir/b c.py\", line 9, in <module>", "my dir/b c.py", "my dir/b c.py\", line 9", 9, 1},
        {"node frame", "    at run (web/app.js:31:7)", "web/app.js", "web/app.js:31:7", 31, 7},
        {"node bare frame", "    at web/app.js:5:10", "web/app.js", "web/app.js:5:10", 5, 10},
        {"spaces in the path", "my dir/b c.py:4:2: E501", "my dir/b c.py", "my dir/b c.py:4:2", 4, 2},
        {"colon in the path", "odd:name.c:6:1: note", "odd:name.c", "odd:name.c:6:1", 6, 1},
        {"line 0 opens at 1", "src/a.c:0: note: here", "src/a.c", "src/a.c:0", 1, 1},
        {"line past the file", "src/a.c:99999:3: error", "src/a.c", "src/a.c:99999:3", 99999, 3},
        {"no such file", "nothere.c:3:4: error", nullptr, nullptr, 0, 0},
        {"a directory", "folder.c:3:4: error", nullptr, nullptr, 0, 0},
        {"drive letter", "C:\\src\\a.c(3,4): error", nullptr, nullptr, 0, 0},
        {"drive letter, slashes", "C:/src/a.c:3:4: error", nullptr, nullptr, 0, 0},
        {"a time", "12:30:45 started", nullptr, nullptr, 0, 0},
        {"path then a word", "src/a.c:12abc", nullptr, nullptr, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<outputLink> links = linksIn(row.text, root.string());
        if (row.path == nullptr) {
            // The message is evaluated only when the check fails, that is when there is a link, so
            // front() is never called on an empty vector.
            EXPECT_TRUE(links.empty()) << links.front().target;
            continue;
        }
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].target, in(row.path));
        // The end is exclusive: in "In file included from src/a.c:3:" the link goes from 22 to 31,
        // and the nine characters between are "src/a.c:3".
        EXPECT_EQ(std::string(row.text).substr(links[0].start, links[0].end - links[0].start), row.covered);
        EXPECT_EQ(links[0].line, row.line);
        EXPECT_EQ(links[0].column, row.column);
    }
}

TEST_F(LinksTest, AbsolutePathsAndSeveralLinksInOneLine)
{
    const std::string text = in("src/a.c") + ":1:2: see https://example.org/docs/x.html, and web/app.js:3:";
    // The absolute path does not need the base directory, so it is found even though that
    // directory does not exist. The comma behind the URL is not part of it.
    const std::vector<outputLink> links = linksIn(text, "/nonexistent");
    ASSERT_EQ(links.size(), 2u); // web/app.js is relative to a folder that does not exist
    EXPECT_EQ(links[0].target, in("src/a.c"));
    EXPECT_EQ(links[1].target, "https://example.org/docs/x.html");
    EXPECT_EQ(links[1].line, 0u);
    EXPECT_EQ(linksIn(text, root.string()).size(), 3u);
}

// A line full of anchors is read in bounded time, and a path far behind many blanks is still found
// when it is among the few nearest starts.
TEST_F(LinksTest, ALongLineOfAnchorsEndsAndFindsItsLocations)
{
    std::string text;
    // 96000 characters with 16000 places that look like a file and a line, though no file "x"
    // exists. Paths may hold blanks, so trying every earlier word as a start for each of them
    // would grow with the square of the length.
    for (int i = 0; i < 16000; ++i) {
        text += "w x:1 ";
    }
    text += "src/a.c:5:6: error";
    const std::vector<outputLink> links = linksIn(text, root.string());
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].target, in("src/a.c"));
    EXPECT_EQ(links[0].column, 6u);
}

TEST_F(LinksTest, UrlsOfTheThreeSchemesOnly)
{
    // The closing bracket and full stop end the file URL, and "https" inside the word "xhttps"
    // does not start one.
    const std::string text = "get http://a.b/c?d=1 or (file:///tmp/x.txt). not ftp://f.g/h nor xhttps://q.r";
    const std::vector<outputLink> links = linksIn(text, root.string());
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].target, "http://a.b/c?d=1");
    EXPECT_EQ(links[1].target, "file:///tmp/x.txt");
}

TEST_F(LinksTest, AShellWordInAPathIsAPathLikeAnyOther)
{
    const std::vector<outputLink> links = linksIn("$(touch x)/e.c:2:1: error", root.string());
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].target, in("$(touch x)/e.c"));
}

TEST(BuildDirectories, MakeNestsTwiceAndLeavesAgainNinjaStandsOnTheStart)
{
    // The bottom entry is the directory the build was started in; the last entry is the current
    // one.
    directoryStack stack{"/start"};
    const char *const lines[] = {
        "make: Entering directory '/work/proj'",
        "make[1]: Entering directory '/work/proj/lib'",
        "make[2]: Entering directory `sub'",
    };
    for (const char *line : lines) {
        followDirectoryChange(stack, line);
    }
    // The relative "sub" was joined to the directory on top, and the older opening backquote was
    // accepted as well as the straight quote.
    EXPECT_EQ(stack.back(), "/work/proj/lib/sub");
    followDirectoryChange(stack, "make[2]: Leaving directory '/work/proj/lib/sub'");
    followDirectoryChange(stack, "make[1]: Leaving directory '/work/proj/lib'");
    EXPECT_EQ(stack.back(), "/work/proj");
    // Neither line may change the stack: the first comes from another program, the second has no
    // closing quote.
    followDirectoryChange(stack, "cc: Entering directory '/elsewhere'");
    followDirectoryChange(stack, "make: Entering directory 'unquoted");
    EXPECT_EQ(stack.back(), "/work/proj");
    followDirectoryChange(stack, "ninja: Entering directory `build'");
    // Ninja's line drops the directories make had entered and takes "build" relative to the start.
    // A repeat must therefore not lead to /start/build/build.
    EXPECT_EQ(stack, (directoryStack{"/start", "/start/build"}));
    followDirectoryChange(stack, "ninja: Entering directory `build'");
    EXPECT_EQ(stack.back(), "/start/build");
    followDirectoryChange(stack, "make: Leaving directory '/x'");
    // The second leave finds only the start directory, which stays, so the stack never becomes
    // empty and back() remains valid.
    followDirectoryChange(stack, "make: Leaving directory '/x'");
    EXPECT_EQ(stack, directoryStack{"/start"});
}

} // namespace

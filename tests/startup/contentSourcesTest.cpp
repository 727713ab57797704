// SPDX-License-Identifier: MIT
// The options that set up sources for later text: -stdin, -tail and -exec.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "startup/texts.h"
#include "tests/startup/commandLineFixture.h"
#include "tests/support/followerState.h"
#include "tests/support/standardInput.h"

namespace {

using ContentSourcesTest = CommandLineTest;

bool viewHolds(const std::string &part)
{
    auto *text = static_cast<char *>(WinSendMsg(wi.hwndEdit, MLM_QUERYTEXT, MPFROMLONG(0), MPFROMLONG(-1)));
    const bool found = std::string(text).find(part) != std::string::npos;
    delete[] text;
    return found;
}

// How many readers of standard input have said that it closed.
int closedNotices()
{
    auto *text = static_cast<char *>(WinSendMsg(wi.hwndEdit, MLM_QUERYTEXT, MPFROMLONG(0), MPFROMLONG(-1)));
    int count = 0;
    for (const char *at = text; (at = std::strstr(at, "--STDIN closed--")) != nullptr; ++at) {
        ++count;
    }
    delete[] text;
    return count;
}

// The readers take this program's standard input: a pipe the test closes, so that each reader
// that started ends with its closing notice: seven of them, and the eighth is refused.
TEST_F(ContentSourcesTest, EightReadersAskedSevenStarted)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const StandardInputFrom input(fds[0]);

    run({"-stdin", "-s", "-stdin", "-s", "-stdin", "-s", "-stdin", "-stdin"});

    EXPECT_EQ(viewText(), "\n--could not start STDIN thread: too may threads--\n") << "and no banner";

    close(fds[1]);
    EXPECT_TRUE(pumpUntil([&] { return closedNotices() == 7; }, 10000)) << closedNotices();
}

TEST_F(ContentSourcesTest, TailOfAMissingFileReportsThenTheBanner)
{
    run({"-tail", "/no/such/log"});
    EXPECT_EQ(viewText(), std::string("--can not tail /no/such/log : 2\n") + bannerText);

    TearDown();
    SetUp();
    const std::string longName = "/no/" + std::string(3000, 'n');
    run({"-tail", longName});
    EXPECT_EQ(viewText(), "--can not tail " + longName + " : 2\n" + bannerText);
}

TEST_F(ContentSourcesTest, TailFollowsWhatIsAppendedAfterTheStart)
{
    const std::string log = makeFile("log", "old line\n");
    run({"-tail", log});
    EXPECT_EQ(viewText(), "") << "a followed file counts as something to display";
    // What the file holds when the listener gets there counts as old.
    ASSERT_TRUE(pumpUntil([&] { return followerHasRead(log); }, 10000));
    std::ofstream(log, std::ios::app) << "new line\n";
    EXPECT_TRUE(pumpUntil([] { return viewHolds("new line\n"); }, 5000));
    EXPECT_FALSE(viewHolds("old line"));
}

TEST_F(ContentSourcesTest, ExecTakesTheRestOfTheLineForTheChild)
{
    struct Case {
        std::initializer_list<std::string> args;
        std::string title;
        std::string block;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {{"-exec", "P"}, "Strimble: P", "P\0\0"s},
        {{"-e", "P", "A", "B"}, "Strimble: P A B", "P\0\"A\" \"B\"\0\0"s},
        {{"-exec", "my prog", "a b", "", "say \"hi\"\\"},
         "Strimble: 'my prog' 'a b' '' 'say \"hi\"\\'",
         "my prog\0\"a b\" \"\" \"say \\\"hi\\\"\\\\\"\0\0"s},
        // Help forms and other options after the program name belong to the child.
        {{"-e", "P", "-?", "-nomenu", "-g", "1x1+1+1"},
         "Strimble: P '-?' -nomenu -g 1x1+1+1",
         "P\0\"-?\" \"-nomenu\" \"-g\" \"1x1+1+1\"\0\0"s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        run(c.args);
        EXPECT_EQ(frameTitle(), c.title);
        EXPECT_EQ(childName, argv[2]);
        ASSERT_NE(childArgs, nullptr);
        EXPECT_EQ(std::string(childArgs, c.block.size()), c.block);
        EXPECT_EQ(takeQueued(UM_RESTARTCHILD), 1);
        EXPECT_EQ(takeQueued(WM_COMMAND), 0);
        EXPECT_EQ(menuItemAttr(IDM_RESTARTCHILD, MIA_DISABLED), 0u);
        EXPECT_EQ(menuItemAttr(IDM_CLEARONRESTART, MIA_DISABLED), 0u);
        EXPECT_NE(menuItemAttr(IDM_CLEARONRESTART, MIA_CHECKED), 0u);
        EXPECT_EQ(wi.x, 0);
        EXPECT_EQ(viewText(), "") << "a child counts as something to display";
        TearDown();
        SetUp();
    }
}

// The title reads as the command line a shell would run: each word that a shell would split,
// expand or take as quoting is quoted.
TEST_F(ContentSourcesTest, ChildTitleQuotesWhatAShellWouldTakeApart)
{
    struct Case {
        std::initializer_list<std::string> args;
        std::string title;
    };
    const Case cases[] = {
        {{"-exec", "sh", "-c", "ls -l /; echo done"}, "Strimble: sh -c 'ls -l /; echo done'"},
        {{"-e", "printf", "%s\\n", "it's", "a;b", "$HOME", "x*", "~", "a\tb"},
         "Strimble: printf '%s\\n' 'it'\\''s' 'a;b' '$HOME' 'x*' '~' 'a\tb'"},
        {{"-e", "env", "A=1", "./run-it_2", "user@host:/a,b", "+5%"},
         "Strimble: env A=1 ./run-it_2 user@host:/a,b +5%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        run(c.args);
        EXPECT_EQ(frameTitle(), c.title);
        EXPECT_EQ(takeQueued(UM_RESTARTCHILD), 1);
        TearDown();
        SetUp();
    }
}

// Followed files and standard input name the window when no file or child does; a file that
// could not be followed is not named.
TEST_F(ContentSourcesTest, TitleNamesWhatIsFollowedWhenNothingElseNamesIt)
{
    struct Case {
        std::vector<std::string> args;
        std::string title;
        int readers;
    };
    constexpr size_t caseCount = 6;
    for (size_t k = 0; k < caseCount; ++k) {
        // The files go with each fresh window's folder.
        const std::string log = makeFile("app.log", "");
        const std::string spaced = makeFile("db's log", "");
        const std::string shown = makeFile("shown.txt", "text\n");
        const Case cases[caseCount] = {
            {{"-tail", log, "-tail", spaced}, "Strimble: -tail " + log + ", -tail '" + dir + "/db'\\''s log'", 0},
            {{"-s", "-tail", log, "-stdin"}, "Strimble: -stdin, -tail " + log + ", -stdin", 2},
            {{"-tail", "/no/such/log", "-stdin"}, "Strimble: -stdin", 1},
            {{"-tail", "/no/such/log"}, "Strimble", 0},
            {{"-tail", log, shown, "-stdin"}, "Strimble: " + shown, 1},
            {{"-stdin", "-exec", "P"}, "Strimble: P", 1},
        };
        const Case &c = cases[k];
        SCOPED_TRACE(c.title);
        // Each reader ends at once, and says so before the window goes.
        const StandardInputFrom input(open("/dev/null", O_RDONLY | O_CLOEXEC));
        run(c.args);
        EXPECT_EQ(frameTitle(), c.title);
        // The followers outlive the window: each shows a line of its file, so that it is done
        // with the window's record before the next case makes a new one.
        for (size_t a = 0; a + 1 < c.args.size(); ++a) {
            const std::string &followed = c.args[a + 1];
            if (c.args[a] == "-tail" && std::filesystem::exists(followed)) {
                // A line written before the follower has skipped what was there counts as old:
                // written again every 100 ms until one shows.
                const std::string seen = "seen " + std::to_string(a) + "\n";
                auto written = std::chrono::steady_clock::time_point{};
                EXPECT_TRUE(pumpUntil(
                    [&] {
                        if (viewHolds(seen)) {
                            return true;
                        }
                        if (std::chrono::steady_clock::now() - written > std::chrono::milliseconds(100)) {
                            std::ofstream(followed, std::ios::app) << seen;
                            written = std::chrono::steady_clock::now();
                        }
                        return false;
                    },
                    10000))
                    << followed;
            }
        }
        takeQueued(UM_RESTARTCHILD);
        EXPECT_TRUE(pumpUntil([&] { return closedNotices() == c.readers; }, 10000)) << closedNotices();
        TearDown();
        SetUp();
    }
}

// -pty only matches exactly and before -exec; it sets up nothing to display by itself.
TEST_F(ContentSourcesTest, PtyBeforeExecOnly)
{
    struct Case {
        std::initializer_list<std::string> args;
        BOOL pty;
        std::string text;
    };
    const std::string banner = bannerText;
    const Case cases[] = {
        {{"-pty", "-exec", "P"}, TRUE, ""},
        {{"-exec", "P", "-pty"}, FALSE, ""},
        {{"-pty"}, TRUE, banner},
        {{"-PTY"}, FALSE, "\n--unknown option:-PTY--\n" + banner},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(*c.args.begin());
        run(c.args);
        EXPECT_EQ(childPty, c.pty);
        EXPECT_EQ(viewText(), c.text);
        childPty = FALSE;
        TearDown();
        SetUp();
    }
}

TEST_F(ContentSourcesTest, WithoutAMenuTheChildStillStarts)
{
    run({"-nomenu", "-exec", "P"});
    EXPECT_EQ(takeQueued(UM_RESTARTCHILD), 1);
    EXPECT_EQ(frameTitle(), "Strimble: P");
}

TEST_F(ContentSourcesTest, ItemsStayDisabledWithoutAChild)
{
    run({});
    EXPECT_NE(menuItemAttr(IDM_RESTARTCHILD, MIA_DISABLED), 0u);
    EXPECT_NE(menuItemAttr(IDM_CLEARONRESTART, MIA_DISABLED), 0u);
}

} // namespace

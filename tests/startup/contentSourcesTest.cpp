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

struct MissingCase : LabelledRow {
    std::string name;
};

using TailOfAMissingFile = RowsTest<MissingCase>;

// The name is reported whole, however long.
TEST_P(TailOfAMissingFile, ReportsThenTheBanner)
{
    run({"-tail", GetParam().name});
    EXPECT_EQ(viewText(), "--can not tail " + GetParam().name + " : 2\n" + bannerText);
}

INSTANTIATE_TEST_SUITE_P(Names, TailOfAMissingFile,
                         testing::Values(MissingCase{"ShortName", "/no/such/log"},
                                         MissingCase{"LongName", "/no/" + std::string(3000, 'n')}),
                         rowLabel<MissingCase>);

TEST_F(ContentSourcesTest, TailFollowsWhatIsAppendedAfterTheStart)
{
    const std::string log = makeFile("log", "old line\n");
    run({"-tail", log});
    EXPECT_EQ(viewText(), "") << "a followed file counts as something to display";
    // What the file holds when it is opened counts as old, whenever the listener's thread runs:
    // a line appended at once is new.
    std::ofstream(log, std::ios::app) << "new line\n";
    EXPECT_TRUE(pumpUntil([] { return viewHolds("new line\n"); }, 5000));
    EXPECT_FALSE(viewHolds("old line"));
}

struct ExecCase : LabelledRow {
    std::vector<std::string> args;
    std::string title;
    std::string block;
};

using ExecOption = RowsTest<ExecCase>;

TEST_P(ExecOption, TakesTheRestOfTheLineForTheChild)
{
    const ExecCase &c = GetParam();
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
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Rows, ExecOption,
    testing::Values(ExecCase{"ProgramAlone", {"-exec", "P"}, "Strimble: P", "P\0\0"s},
                    ExecCase{"ProgramAndWords", {"-e", "P", "A", "B"}, "Strimble: P A B", "P\0\"A\" \"B\"\0\0"s},
                    ExecCase{"BlanksQuotesAndBackslashes",
                             {"-exec", "my prog", "a b", "", "say \"hi\"\\"},
                             "Strimble: 'my prog' 'a b' '' 'say \"hi\"\\'",
                             "my prog\0\"a b\" \"\" \"say \\\"hi\\\"\\\\\"\0\0"s},
                    // Help forms and other options after the program name belong to the child.
                    ExecCase{"OptionsAfterTheProgram",
                             {"-e", "P", "-?", "-nomenu", "-g", "1x1+1+1"},
                             "Strimble: P '-?' -nomenu -g 1x1+1+1",
                             "P\0\"-?\" \"-nomenu\" \"-g\" \"1x1+1+1\"\0\0"s}),
    rowLabel<ExecCase>);

// The title reads as the command line a shell would run: each word that a shell would split,
// expand or take as quoting is quoted.
struct TitleCase : LabelledRow {
    std::vector<std::string> args;
    std::string title;
};

using ChildTitle = RowsTest<TitleCase>;

TEST_P(ChildTitle, QuotesWhatAShellWouldTakeApart)
{
    run(GetParam().args);
    EXPECT_EQ(frameTitle(), GetParam().title);
    EXPECT_EQ(takeQueued(UM_RESTARTCHILD), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChildTitle,
                         testing::Values(TitleCase{"ShellScript",
                                                   {"-exec", "sh", "-c", "ls -l /; echo done"},
                                                   "Strimble: sh -c 'ls -l /; echo done'"},
                                         TitleCase{"ShellSpecials",
                                                   {"-e", "printf", "%s\\n", "it's", "a;b", "$HOME", "x*", "~", "a\tb"},
                                                   "Strimble: printf '%s\\n' 'it'\\''s' 'a;b' '$HOME' 'x*' '~' 'a\tb'"},
                                         TitleCase{"PlainWordsStayBare",
                                                   {"-e", "env", "A=1", "./run-it_2", "user@host:/a,b", "+5%"},
                                                   "Strimble: env A=1 ./run-it_2 user@host:/a,b +5%"}),
                         rowLabel<TitleCase>);

// Followed files and standard input name the window when no file or child does; a file that
// could not be followed is not named.
struct FollowedCase : LabelledRow {
    std::vector<std::string> args; // "@" stands for the test's folder and a slash
    std::string title;
    int readers;
};

using FollowedTitle = RowsTest<FollowedCase>;

std::string inFolder(std::string text, const std::string &folder)
{
    for (size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += folder.size() + 1) {
        text.replace(at, 1, folder + "/");
    }
    return text;
}

TEST_P(FollowedTitle, NamesWhatIsFollowedWhenNothingElseNamesIt)
{
    makeFile("app.log", "");
    makeFile("db's log", "");
    makeFile("shown.txt", "text\n");
    std::vector<std::string> words;
    for (const std::string &arg : GetParam().args) {
        words.push_back(inFolder(arg, dir));
    }
    // Each reader ends at once, and says so before the window goes.
    const StandardInputFrom input(open("/dev/null", O_RDONLY | O_CLOEXEC));
    run(words);
    EXPECT_EQ(frameTitle(), inFolder(GetParam().title, dir));
    // The followers outlive the window: each shows a line of its file, so that it is done with
    // the window's record before the next test makes a new one.
    for (size_t a = 0; a + 1 < words.size(); ++a) {
        const std::string &followed = words[a + 1];
        if (words[a] == "-tail" && std::filesystem::exists(followed)) {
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
    EXPECT_TRUE(pumpUntil([&] { return closedNotices() == GetParam().readers; }, 10000)) << closedNotices();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FollowedTitle,
    testing::Values(
        FollowedCase{"TwoFollowedFiles",
                     {"-tail", "@app.log", "-tail", "@db's log"},
                     "Strimble: -tail @app.log, -tail '@db'\\''s log'",
                     0},
        FollowedCase{
            "StandardInputTwice", {"-s", "-tail", "@app.log", "-stdin"}, "Strimble: -stdin, -tail @app.log, -stdin", 2},
        FollowedCase{"MissingFileNotNamed", {"-tail", "/no/such/log", "-stdin"}, "Strimble: -stdin", 1},
        FollowedCase{"NothingFollowed", {"-tail", "/no/such/log"}, "Strimble", 0},
        FollowedCase{"ShownFileNamesIt", {"-tail", "@app.log", "@shown.txt", "-stdin"}, "Strimble: @shown.txt", 1},
        FollowedCase{"ChildNamesIt", {"-stdin", "-exec", "P"}, "Strimble: P", 1}),
    rowLabel<FollowedCase>);

// -pty only matches exactly and before -exec; it sets up nothing to display by itself.
struct PtyCase : LabelledRow {
    std::vector<std::string> args;
    BOOL pty;
    std::string text;
};

using PtyOption = RowsTest<PtyCase>;

TEST_P(PtyOption, OnlyBeforeExec)
{
    run(GetParam().args);
    EXPECT_EQ(childPty, GetParam().pty);
    EXPECT_EQ(viewText(), GetParam().text);
    childPty = FALSE;
}

INSTANTIATE_TEST_SUITE_P(Rows, PtyOption,
                         testing::Values(PtyCase{"BeforeExec", {"-pty", "-exec", "P"}, TRUE, ""},
                                         PtyCase{"AfterExecIsTheChilds", {"-exec", "P", "-pty"}, FALSE, ""},
                                         PtyCase{"Alone", {"-pty"}, TRUE, bannerText},
                                         PtyCase{"UpperCaseIsUnknown",
                                                 {"-PTY"},
                                                 FALSE,
                                                 std::string("\n--unknown option:-PTY--\n") + bannerText}),
                         rowLabel<PtyCase>);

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

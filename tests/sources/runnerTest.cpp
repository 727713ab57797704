// SPDX-License-Identifier: MIT
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "sources/sources.h"
#include "viewDouble.h"

namespace {

const std::string stdoutClosed = "--child Process <stdout> closed\n";
const std::string stderrClosed = "--child Process <stderr> closed\n";

// childName and childArgs as the command line leaves them for `program words...`.
class ChildCommand {
public:
    explicit ChildCommand(const std::vector<std::string> &words)
    {
        block = words.at(0) + '\0';
        for (size_t i = 1; i < words.size(); ++i) {
            std::string encoded(dosEncodeArgument(words[i].c_str(), nullptr), '\0');
            dosEncodeArgument(words[i].c_str(), encoded.data());
            block += (i > 1 ? " " : "") + encoded;
        }
        block += std::string(2, '\0');
        name = words.at(0);
        childName = name.data();
        childArgs = block.data();
    }
    ~ChildCommand()
    {
        childName = nullptr;
        childArgs = nullptr;
        childId = 0;
    }

private:
    std::string name;
    std::string block;
};

struct RunCase {
    const char *label;
    const char *script;
    std::vector<std::string> shown; // besides the two closing messages, in any order
};

void PrintTo(const RunCase &value, std::ostream *out) { *out << value.label; }

class RunnerRun : public testing::TestWithParam<RunCase> {};

TEST_P(RunnerRun, ShowsOutputReportAndClosingMessages)
{
    ViewDouble view;
    ChildCommand command({"sh", "-c", GetParam().script});
    ASSERT_TRUE(runThreadPumping(view, restartChild, 65536, view.pwi()));
    std::vector<std::string> expected = GetParam().shown;
    expected.push_back(stdoutClosed);
    expected.push_back(stderrClosed);
    std::vector<std::string> shown = view.texts();
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(childId.load(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Children, RunnerRun,
    testing::Values(RunCase{"LineAndExit3", "echo hello; exit 3", {"hello\n", "--ChildProcess returned 3\n"}},
                    RunCase{"StandardError", "echo oops >&2", {"oops\n", "--ChildProcess returned 0\n"}},
                    RunCase{"Segv", "kill -SEGV $$", {"--ChildProcess Exception 11\n"}},
                    RunCase{"GrandchildLastLine", "(sleep 0.2; echo late) & exit 0",
                            {"late\n", "--ChildProcess returned 0\n"}}),
    [](const testing::TestParamInfo<RunCase> &param) { return param.param.label; });

TEST(Runner, MissingProgramReportsTheErrorAndStartsNoListener)
{
    ViewDouble view;
    ChildCommand command({"strimble-no-such-program", "a"});
    childId = 0;
    ASSERT_TRUE(runThreadPumping(view, restartChild, 65536, view.pwi()));
    view.pumpUntil([] { return false; }, 50); // a listener's message would come by now
    EXPECT_EQ(view.texts(), std::vector<std::string>{"Execution error 2: strimble-no-such-program\n"});
    EXPECT_EQ(childId.load(), 0u);
}

TEST(Runner, WordsReachTheChildExactly)
{
    ViewDouble view;
    ChildCommand command({"sh", "-c", "for w in \"$@\"; do echo \"[$w]\"; done", "sh", "a b", "", "\"q\"", "x\\y"});
    ASSERT_TRUE(runThreadPumping(view, restartChild, 65536, view.pwi()));
    for (const char *word : {"[a b]\n", "[]\n", "[\"q\"]\n", "[x\\y]\n"})
        EXPECT_TRUE(view.contains(word)) << word;
}

// A restart kills the running tree; the old run reports that and closes, the new child runs
// and its id is the one kept.
TEST(Runner, RestartWhileRunning)
{
    ViewDouble view;
    ChildCommand command({"sh", "-c", "echo running; exec sleep 100"});
    const auto count = [&](const std::string &text) { return std::count(view.texts().begin(), view.texts().end(), text); };

    TID first = beginThread(restartChild, 65536, view.pwi());
    ASSERT_TRUE(view.pumpUntil([&] { return count("running\n") == 1; }));
    const PID firstChild = childId.load();
    EXPECT_NE(firstChild, 0u);

    TID second = beginThread(restartChild, 65536, view.pwi());
    ASSERT_TRUE(view.pumpUntil([&] {
        return count("running\n") == 2 && count("--ChildProcess killed\n") == 1 && count(stdoutClosed) == 1 &&
               count(stderrClosed) == 1;
    }));
    EXPECT_NE(childId.load(), firstChild);
    EXPECT_NE(childId.load(), 0u);

    EXPECT_EQ(DosKillProcess(DKP_PROCESSTREE, childId.load()), NO_ERROR);
    ASSERT_TRUE(view.pumpUntil([&] { return count("--ChildProcess killed\n") == 2 && count(stdoutClosed) == 2; }));
    DosWaitThread(&first, DCWW_WAIT);
    DosWaitThread(&second, DCWW_WAIT);
}

} // namespace

// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "sources/sources.h"
#include "tests/sources/viewDouble.h"
#include "tests/support/standardInput.h"
#include "tests/support/writingThread.h"

namespace {

const std::string notice = "\n--STDIN closed--\n";

struct ReaderCase {
    const char *label;
    std::string bytes;
    std::vector<std::string> texts; // then the notice
};

void PrintTo(const ReaderCase &value, std::ostream *out) { *out << value.label; }

class ReaderInput : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderInput, PostsTheseTextsThenTheNotice)
{
    ViewDouble view;
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    {
        const StandardInputFrom input(ends[0]);
        const WritingThread writer(ends[1], GetParam().bytes);
        ASSERT_TRUE(runThreadPumping(view, listenStdin, 65536, view.pwi()));
    }
    std::vector<std::string> expected = GetParam().texts;
    expected.push_back(notice);
    EXPECT_EQ(view.texts(), expected);
}

const std::string filled(65534, 'x');

INSTANTIATE_TEST_SUITE_P(Bytes, ReaderInput,
                         testing::Values(ReaderCase{"CrLf", "a\r\nb\n", {"a\n", "b\n", ""}},
                                         ReaderCase{"EmptyLineKept", "a\n\nb", {"a\n", "\n", "b"}},
                                         ReaderCase{"Empty", "", {""}}, ReaderCase{"Byte255", "\xff\n", {"\xff\n", ""}},
                                         ReaderCase{"LongLineCutWithoutNewline",
                                                    filled + std::string(70000 - 65534, 'y') + "\n",
                                                    {filled + "y", std::string(70000 - 65535, 'y') + "\n", ""}},
                                         ReaderCase{
                                             "CrFillingTheLineIsKept", filled + "\r\r\n", {filled + "\r", "\n", ""}},
                                         ReaderCase{"NulShownAsCaretAt", std::string("ab\0cd\n", 6), {"ab^@cd\n", ""}},
                                         ReaderCase{"NulFillingTheLine",
                                                    std::string(65533, 'x') + std::string(2, '\0') + "\n",
                                                    {std::string(65533, 'x') + "^@^@", "\n", ""}}),
                         [](const testing::TestParamInfo<ReaderCase> &param) { return param.param.label; });

} // namespace

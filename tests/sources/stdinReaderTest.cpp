// SPDX-License-Identifier: MIT
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "sources/sources.h"
#include "viewDouble.h"

namespace {

const std::string notice = "\n--STDIN closed--\n";

// For the test's duration standard input is the read end of a pipe that a thread fills
// with the bytes and then closes.
class StandardInputFrom {
public:
    explicit StandardInputFrom(const std::string &bytes)
    {
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        dup2(ends[0], STDIN_FILENO);
        close(ends[0]);
        clearerr(stdin);
        writer = std::thread([bytes, writeEnd = ends[1]] {
            for (size_t done = 0; done < bytes.size();) {
                const ssize_t written = write(writeEnd, bytes.data() + done, bytes.size() - done);
                if (written <= 0)
                    break;
                done += static_cast<size_t>(written);
            }
            close(writeEnd);
        });
    }
    ~StandardInputFrom()
    {
        writer.join();
        dup2(saved, STDIN_FILENO);
        close(saved);
        clearerr(stdin);
    }

private:
    int saved = dup(STDIN_FILENO);
    std::thread writer;
};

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
    {
        StandardInputFrom input(GetParam().bytes);
        ASSERT_TRUE(runThreadPumping(view, listenStdin, 65536, view.pwi()));
    }
    std::vector<std::string> expected = GetParam().texts;
    expected.push_back(notice);
    EXPECT_EQ(view.texts(), expected);
}

const std::string filled(65534, 'x');

INSTANTIATE_TEST_SUITE_P(
    Bytes, ReaderInput,
    testing::Values(ReaderCase{"CrLf", "a\r\nb\n", {"a\n", "b\n", ""}},
                    ReaderCase{"EmptyLineKept", "a\n\nb", {"a\n", "\n", "b"}}, ReaderCase{"Empty", "", {""}},
                    ReaderCase{"Byte255", "\xff\n", {"\xff\n", ""}},
                    ReaderCase{"LongLineCutWithoutNewline",
                               filled + std::string(70000 - 65534, 'y') + "\n",
                               {filled + "y", std::string(70000 - 65535, 'y') + "\n", ""}},
                    ReaderCase{"CrFillingTheLineIsKept", filled + "\r\r\n", {filled + "\r", "\n", ""}},
                    ReaderCase{"NulShownAsCaretAt", std::string("ab\0cd\n", 6), {"ab^@cd\n", ""}},
                    ReaderCase{"NulFillingTheLine", std::string(65533, 'x') + std::string(2, '\0') + "\n",
                               {std::string(65533, 'x') + "^@^@", "\n", ""}}),
    [](const testing::TestParamInfo<ReaderCase> &param) { return param.param.label; });

} // namespace

// SPDX-License-Identifier: MIT
// A million numbered lines reach a view that drains its queue slowly, which keeps the queue
// full: every line must arrive exactly once and in order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "runtime.h"
#include "sources/sources.h"
#include "tests/sources/viewDouble.h"
#include "tests/support/standardInput.h"

namespace {

constexpr long lineCount = 1000000;

void writeNumberedLines(int fd)
{
    std::string chunk;
    for (long n = 1; n <= lineCount; ++n) {
        chunk += std::to_string(n);
        chunk += '\n';
        if (chunk.size() > 60000 || n == lineCount) {
            for (size_t done = 0; done < chunk.size();) {
                const ssize_t written = write(fd, chunk.data() + done, chunk.size() - done);
                ASSERT_GT(written, 0);
                done += static_cast<size_t>(written);
            }
            chunk.clear();
        }
    }
    close(fd);
}

// Checks the numbers as they come, pausing now and then so that the queue fills up.
struct OrderCheck {
    long expected = 1;
    long wrong = 0;
    long others = 0;
    void take(const char *text)
    {
        if (expected % 20000 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (expected <= lineCount && std::to_string(expected) + "\n" == text)
            ++expected;
        else if (text[0] >= '0' && text[0] <= '9')
            ++wrong;
        else
            ++others;
    }
};

TEST(Pressure, ListenerLosesNoLine)
{
    ViewDouble view;
    OrderCheck check;
    view.onLine = [&](const std::string &text) { check.take(text.c_str()); };
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    std::thread writer(writeNumberedLines, ends[1]);
    threadParams params = {view.pwi(), static_cast<HFILE>(ends[0]), FALSE, 0, "numbers"};
    ASSERT_TRUE(runThreadPumping(view, processListener, 262144, &params));
    writer.join();
    close(ends[0]);
    EXPECT_EQ(check.expected, lineCount + 1);
    EXPECT_EQ(check.wrong, 0);
    EXPECT_EQ(check.others, 0); // its closing notice is the child runner's
}

TEST(Pressure, StandardInputReaderLosesNoLine)
{
    ViewDouble view;
    OrderCheck check;
    view.onLine = [&](const std::string &text) { check.take(text.c_str()); };
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    {
        const StandardInputFrom input(ends[0]);
        std::thread writer(writeNumberedLines, ends[1]);
        ASSERT_TRUE(runThreadPumping(view, listenStdin, 65536, view.pwi()));
        writer.join();
    }
    EXPECT_EQ(check.expected, lineCount + 1);
    EXPECT_EQ(check.wrong, 0);
    EXPECT_EQ(check.others, 2); // the notice and the empty line before it
}

} // namespace

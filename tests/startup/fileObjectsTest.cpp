// SPDX-License-Identifier: MIT
// Files named on the command line and followed with -tail that are no ordinary readable file,
// or that change while followed: start-up always comes back, and what is reported or shown
// is what the user should see.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "startup/texts.h"
#include "tests/startup/commandLineFixture.h"
#include "tests/startup/leakCounts.h"
#include "tests/support/followerState.h"
#include "tests/support/threadState.h"

namespace {

class FileObjectsTest : public CommandLineTest {
protected:
    // The objects live in a folder of their own, so that they outlast a fresh window.
    void SetUp() override
    {
        CommandLineTest::SetUp();
        char pattern[] = "/tmp/strimble-objects-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        objects = pattern;
    }

    void TearDown() override
    {
        if (socketFd >= 0) {
            close(socketFd);
        }
        std::filesystem::remove_all(objects);
        CommandLineTest::TearDown();
    }

    // A new window and shared state, with the objects made so far left in place.
    void freshWindow()
    {
        CommandLineTest::TearDown();
        CommandLineTest::SetUp();
    }

    std::string makeFifo()
    {
        const std::string path = objects + "/fifo";
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return path;
    }

    std::string makeDirectory()
    {
        const std::string path = objects + "/directory";
        std::filesystem::create_directory(path);
        return path;
    }

    // A listening socket: not even root can open it as a file.
    std::string makeSocket()
    {
        const std::string path = objects + "/socket";
        socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        EXPECT_EQ(bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(listen(socketFd, 1), 0);
        return path;
    }

    static bool viewEndsWith(const std::string &end)
    {
        const std::string text = viewText();
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }

    std::string objects;
    int socketFd = -1;
};

// Each object is reported, not shown or followed; nothing of it stays open.
TEST_F(FileObjectsTest, ObjectsThatAreNoFileAreReported)
{
    struct Case {
        const char *label;
        std::string path;
        int tailCode; // the code -tail reports
    };
    const Case cases[] = {{"directory", makeDirectory(), 21},
                          {"endless device", "/dev/zero", 19},
                          {"endless random device", "/dev/urandom", 19},
                          {"socket", makeSocket(), 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const LeakCounts before;
        run({c.path});
        EXPECT_EQ(viewText(), "\n--unknown option:" + c.path + "--\n" + bannerText);
        EXPECT_EQ(frameTitle(), "Strimble");
        EXPECT_EQ(LeakCounts{}, before);
        freshWindow();
        run({"-tail", c.path});
        EXPECT_EQ(viewText(), "--can not tail " + c.path + " : " + std::to_string(c.tailCode) + "\n" + bannerText);
        EXPECT_EQ(LeakCounts{}, before);
        freshWindow();
    }
}

TEST_F(FileObjectsTest, UnreadableFileIsReported)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop root from reading; the socket case stands in for it";
    }
    const std::string locked = objects + "/locked";
    std::ofstream(locked) << "secret\n";
    chmod(locked.c_str(), 0);
    run({locked});
    EXPECT_EQ(viewText(), "\n--unknown option:" + locked + "--\n" + bannerText);
    freshWindow();
    run({"-tail", locked});
    EXPECT_EQ(viewText(), "--can not tail " + locked + " : 13\n" + bannerText);
}

// A FIFO is followed like a file: start-up does not wait for a writer, and each writer's
// lines show as they come.
TEST_F(FileObjectsTest, TailOfAFifoShowsEachWritersLines)
{
    const std::string fifo = makeFifo();
    run({"-tail", fifo});
    EXPECT_EQ(viewText(), "");
    // What a FIFO holds when the listener starts counts as old, like a file's: the first writer
    // comes once the listener has skipped it and pauses in its polling.
    ASSERT_TRUE(pumpUntil(someThreadPauses, 10000)) << "the listener never polled";
    for (const std::string line : {"first writer\n", "second writer\n"}) {
        std::ofstream(fifo) << line; // opening waits for the listener's open end: it has one
        EXPECT_TRUE(pumpUntil([&] { return viewEndsWith(line); }, 10000)) << viewText();
    }
    EXPECT_EQ(viewText(), "first writer\nsecond writer\n");
}

class FollowedFileTest : public FileObjectsTest {
protected:
    void SetUp() override
    {
        FileObjectsTest::SetUp();
        log = makeFile("log", std::string(1000, 'o') + "\n");
        run({"-tail", log});
        ASSERT_TRUE(pumpUntil([&] { return followerHasRead(log); }, 10000)) << "what was there is skipped";
    }

    bool shows(const std::string &line)
    {
        return pumpUntil([&] { return viewEndsWith(line); }, 10000);
    }

    std::string log;
};

TEST_F(FollowedFileTest, TruncatedIsFollowedFromItsNewStart)
{
    std::ofstream(log, std::ios::trunc) << "after truncation\n";
    EXPECT_TRUE(shows("after truncation\n")) << viewText();
    std::ofstream(log, std::ios::app) << "and more\n";
    EXPECT_TRUE(shows("after truncation\nand more\n")) << viewText();
    EXPECT_EQ(viewText(), "after truncation\nand more\n");
}

// A log rotated under its followed name: what the old file still gets before the switch is
// shown, then the file that took the name is followed from its start, and the old one is let
// go. A file deleted without a successor is followed through its handle until one comes.
struct Rotation {
    const char *label;
    std::function<void(std::ofstream &old)> rotate;
};

TEST_F(FollowedFileTest, RotatedLogIsFollowedIntoTheFileThatTakesItsName)
{
    const Rotation rotations[] = {
        {"renamed and created",
         [this](std::ofstream &old) {
             std::filesystem::rename(log, log + ".1");
             old << "rest of the old file\n" << std::flush;
             std::ofstream(log) << "first of the new file\n";
         }},
        {"deleted, created later",
         [this](std::ofstream &old) {
             std::filesystem::remove(log);
             old << "rest of the old file\n" << std::flush;
             EXPECT_TRUE(shows("rest of the old file\n")) << "a deleted file is still followed";
             std::ofstream(log) << "first of the new file\n";
         }},
    };
    for (const Rotation &rotation : rotations) {
        SCOPED_TRACE(rotation.label);
        const LeakCounts before;
        std::ofstream old(log, std::ios::app);
        old << "before the rotation\n" << std::flush;
        ASSERT_TRUE(shows("before the rotation\n")) << viewText();
        rotation.rotate(old);
        EXPECT_TRUE(shows("first of the new file\n")) << viewText();
        std::ofstream(log, std::ios::app) << "second of the new file\n";
        old << "into the old file after the switch\n" << std::flush;
        EXPECT_TRUE(shows("second of the new file\n")) << viewText();
        EXPECT_EQ(viewText(),
                  "before the rotation\nrest of the old file\nfirst of the new file\n"
                  "second of the new file\n");
        old.close();
        EXPECT_EQ(LeakCounts{}.descriptors, before.descriptors) << "the old file is let go";
        std::filesystem::remove(log + ".1");
        WinSendMsg(wi.hwndEdit, MLM_DELETE, MPFROMLONG(0), MPFROMLONG(send(MLM_QUERYTEXTLENGTH)));
    }
}

} // namespace

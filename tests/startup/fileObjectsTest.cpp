// SPDX-License-Identifier: MIT
// Files named on the command line and followed with -tail that are no ordinary readable file,
// or that change while followed: start-up always comes back, and what is reported or shown
// is what the user should see.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "startup/texts.h"
#include "tests/startup/commandLineFixture.h"
#include "tests/startup/leakCounts.h"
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

public:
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

protected:
    static bool viewEndsWith(const std::string &end)
    {
        const std::string text = viewText();
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }

    std::string objects;
    int socketFd = -1;
};

// Each object is reported, not shown or followed; nothing of it stays open.
struct NoFileCase : LabelledRow {
    std::function<std::string(FileObjectsTest &)> object;
    int tailCode; // the code -tail reports
};

using ObjectThatIsNoFile = RowsTest<NoFileCase, FileObjectsTest>;

TEST_P(ObjectThatIsNoFile, IsReported)
{
    const std::string path = GetParam().object(*this);
    const LeakCounts before;
    run({path});
    EXPECT_EQ(viewText(), "\n--unknown option:" + path + "--\n" + bannerText);
    EXPECT_EQ(frameTitle(), "Strimble");
    EXPECT_EQ(LeakCounts{}, before);
    freshWindow();
    run({"-tail", path});
    EXPECT_EQ(viewText(), "--can not tail " + path + " : " + std::to_string(GetParam().tailCode) + "\n" + bannerText);
    EXPECT_EQ(LeakCounts{}, before);
}

std::function<std::string(FileObjectsTest &)> device(const char *path)
{
    return [path](FileObjectsTest &) { return std::string(path); };
}

INSTANTIATE_TEST_SUITE_P(Objects, ObjectThatIsNoFile,
                         testing::Values(NoFileCase{"Directory", &FileObjectsTest::makeDirectory, 21},
                                         NoFileCase{"EndlessDevice", device("/dev/zero"), 19},
                                         NoFileCase{"EndlessRandomDevice", device("/dev/urandom"), 19},
                                         NoFileCase{"Socket", &FileObjectsTest::makeSocket, 6}),
                         rowLabel<NoFileCase>);

// Root opens any file whatever its mode. Capabilities belong to a thread, and the files are
// opened on this one: while this lives, the thread reads only what a file's mode lets it.
class ModeBindsThisThread {
public:
    ModeBindsThisThread()
    {
        if (syscall(SYS_capget, &header, saved) != 0) {
            return;
        }
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowering = syscall(SYS_capset, &header, lowered) == 0;
    }

    ~ModeBindsThisThread()
    {
        if (lowering) {
            syscall(SYS_capset, &header, saved);
        }
    }

    ModeBindsThisThread(const ModeBindsThisThread &) = delete;
    ModeBindsThisThread &operator=(const ModeBindsThisThread &) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool lowering = false;
};

TEST_F(FileObjectsTest, UnreadableFileIsReported)
{
    const std::string locked = objects + "/locked";
    std::ofstream(locked) << "secret\n";
    chmod(locked.c_str(), 0);
    const ModeBindsThisThread asAnyUser;
    const int probe = open(locked.c_str(), O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        close(probe);
        GTEST_SKIP() << "this thread reads a file of mode 0: it could not give up the capability to read any "
                        "file, so no file is unreadable to it (a directory and a socket are reported in "
                        "ObjectThatIsNoFile)";
    }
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
    const std::set<pid_t> earlier = currentThreads();
    run({"-tail", fifo});
    EXPECT_EQ(viewText(), "");
    // What a FIFO holds at the start counts as old, like a file's; the first writer comes once
    // the listener pauses in its polling.
    ASSERT_TRUE(pumpUntil([&] { return newThreadPauses(earlier); }, 10000)) << "the listener never polled";
    for (const std::string line : {"first writer\n", "second writer\n"}) {
        std::ofstream(fifo) << line; // opening waits for the listener's open end: it has one
        EXPECT_TRUE(pumpUntil([&] { return viewEndsWith(line); }, 10000)) << viewText();
    }
    EXPECT_EQ(viewText(), "first writer\nsecond writer\n");
}

// A FIFO whose writer never stops: the start skips only what waits in it, and then shows
// what the writer goes on writing.
TEST_F(FileObjectsTest, TailOfAFifoThatIsWrittenWithoutPauseStarts)
{
    const std::string fifo = makeFifo();
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC); // once the follower has it open
        std::string lines;
        while (lines.size() < 65536)
            lines += "written without pause\n";
        while (!stop && write(fd, lines.data(), lines.size()) > 0) {
        }
        close(fd);
    });
    run({"-tail", fifo});
    EXPECT_TRUE(pumpUntil([] { return viewEndsWith("written without pause\n"); }, 10000)) << viewEnd(200);
    stop = true;
    writer.join();
}

class FollowedFileTest : public FileObjectsTest {
protected:
    void SetUp() override
    {
        FileObjectsTest::SetUp();
        log = makeFile("log", std::string(1000, 'o') + "\n");
        const std::set<pid_t> earlier = currentThreads();
        run({"-tail", log});
        // Waiting at the file's end, with the watch it keeps from then on.
        ASSERT_TRUE(pumpUntil([&] { return newThreadPauses(earlier); }, 10000)) << "the listener never waited";
    }

public:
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
struct Rotation : LabelledRow {
    std::function<void(FollowedFileTest &, std::ofstream &old)> rotate;
};

using RotatedLog = RowsTest<Rotation, FollowedFileTest>;

TEST_P(RotatedLog, IsFollowedIntoTheFileThatTakesItsName)
{
    const LeakCounts before;
    std::ofstream old(log, std::ios::app);
    old << "before the rotation\n" << std::flush;
    ASSERT_TRUE(shows("before the rotation\n")) << viewText();
    GetParam().rotate(*this, old);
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
}

INSTANTIATE_TEST_SUITE_P(Rotations, RotatedLog,
                         testing::Values(Rotation{"RenamedAndCreated",
                                                  [](FollowedFileTest &test, std::ofstream &old) {
                                                      std::filesystem::rename(test.log, test.log + ".1");
                                                      old << "rest of the old file\n" << std::flush;
                                                      std::ofstream(test.log) << "first of the new file\n";
                                                  }},
                                         Rotation{"DeletedCreatedLater",
                                                  [](FollowedFileTest &test, std::ofstream &old) {
                                                      std::filesystem::remove(test.log);
                                                      old << "rest of the old file\n" << std::flush;
                                                      EXPECT_TRUE(test.shows("rest of the old file\n"))
                                                          << "a deleted file is still followed";
                                                      std::ofstream(test.log) << "first of the new file\n";
                                                  }}),
                         rowLabel<Rotation>);

} // namespace

// SPDX-License-Identifier: MIT
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <semaphore>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "runtime.h"
#include "tests/support/threadState.h"
#include "tests/support/windowTestSupport.h"
#include "tests/system/childHarness.h"

namespace {

struct GatedWork {
    std::binary_semaphore gate{0};
    std::atomic<bool> done = false;
};

void workWhenLetThrough(void *param)
{
    auto *work = static_cast<GatedWork *>(param);
    work->gate.acquire();
    work->done = true;
}

TEST(Threads, WaitBlocksUntilTheThreadEndedAndIdsAreNeverReused)
{
    GatedWork firstWork, secondWork;
    TID first = beginThread(workWhenLetThrough, 65536, &firstWork);
    TID second = beginThread(workWhenLetThrough, 65536, &secondWork);
    EXPECT_GT(second, first);

    std::atomic<pid_t> waiterId = 0;
    std::atomic<bool> waitReturned = false;
    std::thread waiter([&] {
        waiterId = gettid();
        EXPECT_EQ(DosWaitThread(&first, DCWW_WAIT), NO_ERROR);
        waitReturned = true;
    });
    // A wait that returned at once would end the waiter instead of putting it to sleep.
    ASSERT_TRUE(waitUntil([&] { return waitReturned || (waiterId != 0 && threadIsBlocked(waiterId)); }, 10000));
    EXPECT_FALSE(waitReturned) << "the wait returned while the thread was still running";
    firstWork.gate.release();
    waiter.join();
    EXPECT_TRUE(firstWork.done);

    secondWork.gate.release();
    ASSERT_EQ(DosWaitThread(&second, DCWW_WAIT), NO_ERROR);
    EXPECT_TRUE(secondWork.done);
    EXPECT_EQ(DosWaitThread(&first, DCWW_WAIT), NO_ERROR); // ended: at once
    TID unknown = second + 1000;
    EXPECT_NE(DosWaitThread(&unknown, DCWW_WAIT), NO_ERROR);
}

void exitThread(void *) { DosExit(EXIT_THREAD, 0); }

TEST(Threads, ExitThreadEndsOnlyThatThread)
{
    TID tid = beginThread(exitThread, 65536, nullptr);
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
}

ino_t inodeOf(int fd)
{
    struct stat status {};
    fstat(fd, &status);
    return status.st_ino;
}

int inodeOfHandle(HFILE handle)
{
    HFILE copy = 0xFFFFFFFF;
    EXPECT_EQ(DosDupHandle(handle, &copy), NO_ERROR);
    const ino_t inode = inodeOf(static_cast<int>(copy));
    DosClose(copy);
    return static_cast<int>(inode);
}

// Redirection is the calling thread's: the process's 1 stays where it was, and another thread
// still has the process's own standard output.
TEST(StandardHandles, RedirectionBelongsToTheCallingThread)
{
    const int processOutput = static_cast<int>(inodeOf(STDOUT_FILENO));
    HFILE readEnd = 0, writeEnd = 0, saved = 0xFFFFFFFF;
    ASSERT_EQ(DosCreatePipe(&readEnd, &writeEnd, 8192), NO_ERROR);
    ASSERT_EQ(DosDupHandle(1, &saved), NO_ERROR);
    HFILE standard = 1;
    ASSERT_EQ(DosDupHandle(writeEnd, &standard), NO_ERROR);
    EXPECT_EQ(standard, 1u);
    EXPECT_EQ(static_cast<int>(inodeOf(STDOUT_FILENO)), processOutput);
    EXPECT_EQ(inodeOfHandle(1), static_cast<int>(inodeOf(static_cast<int>(writeEnd))));
    int otherThreadSees = 0;
    std::thread([&] { otherThreadSees = inodeOfHandle(1); }).join();
    EXPECT_EQ(otherThreadSees, processOutput);

    ULONG written = 0;
    ASSERT_EQ(DosWrite(1, "x", 1, &written), NO_ERROR);
    DosClose(writeEnd);
    standard = 1;
    ASSERT_EQ(DosDupHandle(saved, &standard), NO_ERROR);
    DosClose(saved);
    EXPECT_EQ(inodeOfHandle(1), processOutput);
    EXPECT_EQ(readToEnd(readEnd), "x"); // the thread's copy of the write end was closed
    DosClose(readEnd);
}

// What opens is what a reader can take until it runs dry: /dev/null does, /dev/zero and
// /dev/urandom never do, and a directory holds no text.
TEST(Files, OpenGivesErrnoForWhatCannotBeReadToAnEnd)
{
    const struct {
        const char *path;
        APIRET rc;
    } cases[] = {
        {"/nonexistent/strimble", 2u}, {"/dev/null", NO_ERROR}, {"/dev/zero", 19u}, {"/dev/urandom", 19u}, {"/", 21u}};
    for (const auto &c : cases) {
        HFILE hf = 0;
        ULONG action = 0;
        EXPECT_EQ(DosOpen(c.path, &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                          OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
                  c.rc)
            << c.path;
        if (c.rc == NO_ERROR) {
            DosClose(hf);
        }
    }
}

// A FIFO opens without a writer, and reading it transfers nothing instead of blocking.
TEST(Files, FifoNeverBlocks)
{
    const std::string fifo = std::filesystem::temp_directory_path() / ("strimble-fifo-" + std::to_string(getpid()));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    HFILE hf = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen(fifo.c_str(), &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    FILE *writer = fopen(fifo.c_str(), "w"); // a writer with nothing written yet
    char buffer[16];
    ULONG got = 99;
    EXPECT_EQ(DosRead(hf, buffer, sizeof buffer, &got), NO_ERROR);
    EXPECT_EQ(got, 0u);
    fputs("line\n", writer);
    fflush(writer);
    EXPECT_EQ(DosRead(hf, buffer, sizeof buffer, &got), NO_ERROR);
    EXPECT_EQ(std::string(buffer, got), "line\n");
    fclose(writer);
    DosClose(hf);
    unlink(fifo.c_str());
}

// A follower waiting at its file's end wakes for whatever the file goes through while it waits,
// and for growth that came between its last read and its wait; a quiet file lets the time run out.
TEST(Files, WaitForChangeWakesForEveryChangeToTheOpenFile)
{
    const std::string path = std::filesystem::temp_directory_path() / ("strimble-wait-" + std::to_string(getpid()));
    const std::string moved = path + ".1";
    const struct {
        const char *what;
        void (*change)(const std::string &path, const std::string &moved);
    } cases[] = {
        {"appended",
         [](const std::string &p, const std::string &) {
             FILE *f = fopen(p.c_str(), "a");
             fputs("more\n", f);
             fclose(f);
         }},
        {"cut", [](const std::string &p, const std::string &) { ASSERT_EQ(truncate(p.c_str(), 0), 0); }},
        {"renamed", [](const std::string &p, const std::string &m) { ASSERT_EQ(rename(p.c_str(), m.c_str()), 0); }},
        {"deleted", [](const std::string &p, const std::string &) { ASSERT_EQ(unlink(p.c_str()), 0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FILE *f = fopen(path.c_str(), "w");
        fputs("line\n", f);
        fclose(f);
        HFILE hf = 0;
        ULONG action = 0;
        ASSERT_EQ(DosOpen(path.c_str(), &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                          OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
                  NO_ERROR);
        char buffer[16];
        ULONG got = 0;
        ASSERT_EQ(DosRead(hf, buffer, sizeof buffer, &got), NO_ERROR);
        EXPECT_EQ(DosRead(hf, buffer, sizeof buffer, &got), NO_ERROR);
        EXPECT_EQ(got, 0u);
        EXPECT_FALSE(dosWaitForChange(hf, 1)) << "nothing changed";

        std::atomic<pid_t> waiter = 0;
        BOOL changed = FALSE;
        std::thread waiting([&] {
            waiter = gettid();
            changed = dosWaitForChange(hf, 60000); // a missed change shows as FALSE after a minute
        });
        ASSERT_TRUE(waitUntil([&] { return waiter != 0 && threadIsBlocked(waiter); }, 10000));
        c.change(path, moved);
        waiting.join();
        EXPECT_TRUE(changed);
        DosClose(hf);
        std::filesystem::remove(path);
        std::filesystem::remove(moved);
    }
}

TEST(Files, WaitForChangeSeesGrowthBeforeTheWait)
{
    const std::string path = std::filesystem::temp_directory_path() / ("strimble-grown-" + std::to_string(getpid()));
    FILE *f = fopen(path.c_str(), "w");
    HFILE hf = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen(path.c_str(), &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    fputs("written after the last read\n", f);
    fclose(f);
    EXPECT_TRUE(dosWaitForChange(hf, 60000));
    DosClose(hf);
    std::filesystem::remove(path);
}

// A thread keeps its watch from wait to wait: each change wakes it, a change it has read past
// does not wake it again, and once it follows another file (a rotated log's successor, under
// the descriptor number of the file before, perhaps) that file's changes wake it.
TEST(Files, WaitForChangeTellsEachChangeOnceAndFollowsTheFileGiven)
{
    const std::string base = std::filesystem::temp_directory_path() / ("strimble-watched-" + std::to_string(getpid()));
    const auto append = [](const std::string &path) {
        FILE *f = fopen(path.c_str(), "a");
        fputs("more\n", f);
        fclose(f);
    };
    const auto open = [](const std::string &path) {
        HFILE hf = 0;
        ULONG action = 0;
        EXPECT_EQ(DosOpen(path.c_str(), &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                          OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
                  NO_ERROR);
        return hf;
    };
    const auto readToEnd = [](HFILE hf) {
        char buffer[64];
        ULONG got = 0;
        do {
            DosRead(hf, buffer, sizeof buffer, &got);
        } while (got > 0);
    };
    const std::string first = base + ".first", second = base + ".second";
    for (const std::string &path : {first, second})
        fclose(fopen(path.c_str(), "w"));
    std::atomic<pid_t> waiter = 0;
    std::atomic<int> waits = 0; // the long waits begun
    std::thread following([&] {
        waiter = gettid();
        HFILE hf = open(first);
        EXPECT_FALSE(dosWaitForChange(hf, 1)) << "nothing changed yet";
        ++waits;
        EXPECT_TRUE(dosWaitForChange(hf, 60000)) << "an append wakes it"; // a miss: FALSE after a minute
        readToEnd(hf);
        append(first);
        readToEnd(hf);
        EXPECT_FALSE(dosWaitForChange(hf, 1)) << "a change read past is not told again";
        DosClose(hf);
        hf = open(second);
        ++waits;
        EXPECT_TRUE(dosWaitForChange(hf, 60000)) << "the file followed now wakes it";
        DosClose(hf);
    });
    const std::string *changed[] = {&first, &second};
    for (int wait = 1; wait <= 2; ++wait) {
        EXPECT_TRUE(waitUntil([&] { return waits == wait && threadIsBlocked(waiter); }, 10000));
        append(*changed[wait - 1]);
    }
    following.join();
    std::filesystem::remove(first);
    std::filesystem::remove(second);
}

// What -tail's start does to the file it opens: whatever the object, only what is written after
// the skip is read. A file of /proc, which cannot be moved to its end, is read past.
TEST(Files, SkipToEndLeavesOnlyWhatComesAfter)
{
    const std::string path = std::filesystem::temp_directory_path() / ("strimble-skip-" + std::to_string(getpid()));
    const auto waiting = [](int fd) {
        int bytes = 0;
        return ioctl(fd, FIONREAD, &bytes) == 0 && bytes > 0;
    };
    struct Object {
        const char *what;
        std::string name;          // opened with DosOpen, and read after the skip
        int writer;                // writes a line before the skip and one after it; -1: none
        bool arrivesLater = false; // what is written shows in it a moment after the write
    };
    std::vector<Object> objects;

    fclose(fopen(path.c_str(), "w"));
    objects.push_back({"file", path, open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)});
    objects.push_back({"proc", "/proc/self/status", -1});
    const std::string fifo = path + ".fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int fifoReader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // lets the writer open
    objects.push_back({"fifo", fifo, open(fifo.c_str(), O_WRONLY | O_CLOEXEC)});
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    objects.push_back({"terminal", ptsname(master), master, true});

    for (Object &object : objects) {
        SCOPED_TRACE(object.what);
        HFILE hf = 0;
        ULONG action = 0;
        ASSERT_EQ(DosOpen(object.name.c_str(), &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                          OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
                  NO_ERROR);
        const int fd = static_cast<int>(hf);
        const auto writeLine = [&](const std::string &line) {
            if (object.writer < 0)
                return;
            ASSERT_EQ(write(object.writer, line.data(), line.size()), ssize_t(line.size()));
            if (object.arrivesLater) {
                ASSERT_TRUE(waitUntil([&] { return waiting(fd); }, 10000)) << "the line arrives";
            }
        };
        writeLine("before\n");
        dosSkipToEnd(hf);
        writeLine("after\n");
        std::string after;
        char buffer[4096];
        ULONG got = 0;
        while (DosRead(hf, buffer, sizeof buffer, &got) == NO_ERROR && got > 0)
            after.append(buffer, got);
        EXPECT_EQ(after, object.writer >= 0 ? "after\n" : "");
        DosClose(hf);
    }
    for (const Object &object : objects) {
        if (object.writer >= 0)
            close(object.writer);
    }
    close(fifoReader);
    std::filesystem::remove(path);
    std::filesystem::remove(fifo);
}

// A pipe holds at least what is asked, and never less than the system gives a pipe by itself: a
// smaller one would make a fast child wait for the reader every few kilobytes.
TEST(Files, PipeHoldsWhatIsAskedAndNeverLessThanTheSystemsOwn)
{
    int plain[2];
    ASSERT_EQ(pipe(plain), 0);
    const int systemSize = fcntl(plain[1], F_GETPIPE_SZ);
    close(plain[0]);
    close(plain[1]);
    for (const ULONG asked : {ULONG{0}, ULONG{8192}, ULONG{256 * 1024}}) {
        HFILE readEnd = 0, writeEnd = 0;
        ASSERT_EQ(DosCreatePipe(&readEnd, &writeEnd, asked), NO_ERROR);
        const int size = fcntl(static_cast<int>(writeEnd), F_GETPIPE_SZ);
        EXPECT_GE(size, systemSize) << asked;
        EXPECT_GE(static_cast<ULONG>(size), asked);
        DosClose(readEnd);
        DosClose(writeEnd);
    }
}

void readStandardInput(void *readerId)
{
    *static_cast<std::atomic<pid_t> *>(readerId) = gettid();
    getc(stdin);
}

// In a process of its own, since it closes that process's standard input.
TEST(StandardInput, CloseDoesNotWaitForABlockedReader)
{
    const pid_t tester = fork();
    if (tester == 0) {
        HFILE readEnd = 0, writeEnd = 0;
        DosCreatePipe(&readEnd, &writeEnd, 8192);
        dup2(static_cast<int>(readEnd), STDIN_FILENO); // its writer stays open: getc blocks
        std::atomic<pid_t> readerId = 0;
        beginThread(readStandardInput, 65536, &readerId);
        if (!waitUntil([&] { return readerId != 0 && threadIsBlocked(readerId); }, 10000)) {
            DosExit(EXIT_PROCESS, 3); // the reader never blocked: nothing to test
        }
        closeStandardInput();
        DosExit(EXIT_PROCESS, 7);
    }
    int status = 0;
    ASSERT_EQ(waitpid(tester, &status, 0), tester);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

} // namespace

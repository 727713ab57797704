// SPDX-License-Identifier: MIT
// A followed file's end: the reader sleeps until the file changes rather than for a fixed time,
// so that what is written shows at once, and a quiet file costs nothing.
#include <cstdio>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "doscalls.h"
#include "standardHandles.h"

namespace {

// A write between the reader's last read and the watch would never wake it. Only growth counts:
// files of /proc and /sys say they hold nothing (or a page) whatever they give.
bool grownSinceRead(int fd)
{
    struct stat status {};
    const off_t position = lseek(fd, 0, SEEK_CUR);
    return position >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > position;
}

// One watch for each thread that follows a file, kept from wait to wait: closing an inotify
// instance waits for the kernel's grace period (13 ms here), which every wait then added to the
// time a line took to show after it was written.
class ChangeWatch {
public:
    ChangeWatch() : notify_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {}
    ~ChangeWatch()
    {
        if (notify_ >= 0)
            close(notify_);
    }
    ChangeWatch(const ChangeWatch &) = delete;
    ChangeWatch &operator=(const ChangeWatch &) = delete;

    // Watches the file that fd has open, and it alone, with no change already told: the caller
    // has read what came before. False when it cannot be watched.
    bool watch(int fd)
    {
        // The open file itself, not its name: its link in /proc leads to it even once it is
        // renamed or deleted, and so does the watch. The same file gives the same watch.
        char opened[48];
        std::snprintf(opened, sizeof opened, "/proc/self/fd/%d", fd);
        const int watch = notify_ < 0 ? -1
                                      : inotify_add_watch(notify_, opened,
                                                          IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
        if (watch != watched_ && watched_ >= 0)
            inotify_rm_watch(notify_, watched_); // the file followed before; gone already at worst
        watched_ = watch;
        forgetChanges();
        return watch >= 0;
    }

    // True when a change came within msec (a signal too: the caller looks again).
    bool wait(ULONG msec)
    {
        pollfd ready{notify_, POLLIN, 0};
        const bool changed = poll(&ready, 1, static_cast<int>(msec)) != 0;
        forgetChanges();
        return changed;
    }

private:
    void forgetChanges()
    {
        alignas(inotify_event) char events[4096];
        while (read(notify_, events, sizeof events) > 0) {
        }
    }

    int notify_;
    int watched_ = -1;
};

} // namespace

BOOL dosWaitForChange(HFILE hf, ULONG msec)
{
    thread_local ChangeWatch changes;
    const int fd = sys::descriptorOf(hf);
    if (!changes.watch(fd)) {
        DosSleep(msec);
        return FALSE;
    }
    return grownSinceRead(fd) || changes.wait(msec) ? TRUE : FALSE;
}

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

} // namespace

BOOL dosWaitForChange(HFILE hf, ULONG msec)
{
    const int fd = sys::descriptorOf(hf);
    const int notify = inotify_init1(IN_CLOEXEC);
    // The open file itself, not its name: its link in /proc leads to it even once it is renamed
    // or deleted, and so does the watch.
    char opened[48];
    std::snprintf(opened, sizeof opened, "/proc/self/fd/%d", fd);
    if (notify < 0 || inotify_add_watch(notify, opened, IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF) < 0) {
        if (notify >= 0)
            close(notify);
        DosSleep(msec);
        return FALSE;
    }
    bool changed = grownSinceRead(fd);
    if (!changed) {
        pollfd ready{notify, POLLIN, 0};
        changed = poll(&ready, 1, static_cast<int>(msec)) != 0; // a signal too: the caller looks again
    }
    close(notify);
    return changed ? TRUE : FALSE;
}

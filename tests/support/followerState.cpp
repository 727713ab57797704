// SPDX-License-Identifier: MIT
#include "tests/support/followerState.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

// Matches by device and inode, so the name a descriptor was opened under does not matter. One
// descriptor whose offset equals the size is enough; an empty file counts at offset 0.
bool descriptorAtEnd(const struct stat &file)
{
    DIR *fds = opendir("/proc/self/fd");
    if (fds == nullptr) {
        return false;
    }
    bool atEnd = false;
    while (const dirent *entry = readdir(fds)) {
        struct stat open {};
        const std::string name = entry->d_name;
        // A descriptor closed by another thread since readdir fails this stat and is passed over.
        if (name == "." || name == ".." || stat(("/proc/self/fd/" + name).c_str(), &open) != 0 ||
            open.st_dev != file.st_dev || open.st_ino != file.st_ino) {
            continue;
        }
        std::ifstream info("/proc/self/fdinfo/" + name);
        std::string key;
        long long pos = -1;
        if (info >> key >> pos && key == "pos:" && pos == file.st_size) {
            atEnd = true;
        }
    }
    closedir(fds);
    return atEnd;
}

bool terminalDrained(const std::string &path)
{
    // Opens without waiting or gaining a controlling terminal, and only counts the waiting bytes,
    // leaving them for the follower.
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Stays -1 if the open or the ioctl fails, which reads as not drained.
    int waiting = -1;
    if (fd >= 0) {
        ioctl(fd, FIONREAD, &waiting);
        close(fd);
    }
    return waiting == 0;
}

} // namespace

bool followerHasRead(const std::string &path)
{
    struct stat file {};
    if (stat(path.c_str(), &file) != 0) {
        return false;
    }
    return S_ISCHR(file.st_mode) ? terminalDrained(path) : descriptorAtEnd(file);
}

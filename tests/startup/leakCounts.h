// SPDX-License-Identifier: MIT
// What a test leaves behind in this process: open descriptors, threads and child processes,
// read from /proc.
#pragma once

#include <dirent.h>

#include <fstream>
#include <string>

inline int entriesIn(const char *directory)
{
    DIR *dir = opendir(directory);
    if (dir == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent *entry = readdir(dir)) {
        count += entry->d_name[0] != '.';
    }
    closedir(dir);
    return count - (std::string(directory) == "/proc/self/fd"); // the one opendir holds
}

// Children of every thread of this process (a child belongs to the thread that started it).
inline int childProcesses()
{
    DIR *dir = opendir("/proc/self/task");
    int count = 0;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream children(std::string("/proc/self/task/") + entry->d_name + "/children");
        for (std::string pid; children >> pid;) {
            ++count;
        }
    }
    closedir(dir);
    return count;
}

struct LeakCounts {
    int descriptors = entriesIn("/proc/self/fd");
    int threads = entriesIn("/proc/self/task");
    int children = childProcesses();

    bool operator==(const LeakCounts &) const = default;
};

// SPDX-License-Identifier: MIT
#include "tests/support/threadState.h"

#include <dirent.h>
#include <sys/syscall.h>

#include <fstream>
#include <string>

namespace {

// The state letter of /proc/self/task/<id>/stat, after the command name, which may hold blanks
// and parentheses of its own.
char threadStateLetter(const std::string &task)
{
    std::ifstream stat("/proc/self/task/" + task + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto nameEnd = line.rfind(')');
    return nameEnd == std::string::npos || nameEnd + 2 >= line.size() ? '\0' : line[nameEnd + 2];
}

bool inTimedSleep(const std::string &task)
{
    // The system call a blocked thread is in, by number; "running" while it runs.
    std::ifstream call("/proc/self/task/" + task + "/syscall");
    long number = -1;
    if (!(call >> number)) {
        return false;
    }
#ifdef SYS_nanosleep
    if (number == SYS_nanosleep) {
        return true;
    }
#endif
#ifdef SYS_poll
    if (number == SYS_poll) {
        return true;
    }
#endif
    return number == SYS_clock_nanosleep || number == SYS_ppoll;
}

} // namespace

bool threadIsBlocked(pid_t thread)
{
    const char state = threadStateLetter(std::to_string(thread));
    return state == 'S' || state == 'D';
}

std::set<pid_t> currentThreads()
{
    std::set<pid_t> threads;
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return threads;
    }
    while (const dirent *entry = readdir(tasks)) {
        if (entry->d_name[0] != '.') {
            threads.insert(static_cast<pid_t>(std::stol(entry->d_name)));
        }
    }
    closedir(tasks);
    return threads;
}

bool newThreadPauses(const std::set<pid_t> &earlier)
{
    for (const pid_t thread : currentThreads()) {
        if (!earlier.contains(thread) && inTimedSleep(std::to_string(thread))) {
            return true;
        }
    }
    return false;
}

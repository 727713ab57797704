// SPDX-License-Identifier: MIT
// A program started for the user (an editor, a browser) belongs to the desktop, not to this
// process: a double fork leaves it to init, so nothing here has to wait for it and no zombie
// stays behind, and a session of its own keeps it out of every process group that is stopped
// here. Whether it started is told through a pipe that its exec closes.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "doscalls.h"

namespace {

// In the grandchild, between fork and exec: only calls that are safe there.
[[noreturn]] void execDetached(PCSZ const *argv, int report)
{
    sigset_t all;
    sigfillset(&all);
    for (int signal = 1; signal < NSIG; ++signal) {
        std::signal(signal, SIG_DFL);
    }
    sigprocmask(SIG_UNBLOCK, &all, nullptr);
    // Descriptors this process holds open (the child's pipes, the display) are not the program's.
    syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) {
        dup2(nothing, 0);
    }
    execvp(argv[0], const_cast<char *const *>(argv));
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(report, &error, sizeof error);
    _exit(127);
}

} // namespace

APIRET dosStartDetached(PCSZ const *argv)
{
    if (argv == nullptr || argv[0] == nullptr) {
        return EINVAL;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return static_cast<APIRET>(errno);
    }
    const pid_t middle = fork();
    if (middle == 0) {
        setsid();
        const pid_t program = fork();
        if (program == 0) {
            execDetached(argv, report[1]);
        }
        if (program < 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
        }
        _exit(0);
    }
    const int forkError = middle < 0 ? errno : 0;
    close(report[1]);
    if (middle > 0) {
        while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    int error = forkError;
    if (middle > 0) {
        ssize_t got;
        while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        if (got != static_cast<ssize_t>(sizeof error)) {
            error = 0;
        }
    }
    close(report[0]);
    return static_cast<APIRET>(error);
}

// SPDX-License-Identifier: MIT
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "doscalls.h"
#include "pmwin.h"

namespace {

// Runs before main. With 0, 1 or 2 closed, the first file or pipe the program opens would take
// that number and be handed to children or written to as if it were a standard handle.
// SIGPIPE is ignored so that a reader that went away shows as EPIPE instead of ending us.
bool prepareProcess()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", O_RDWR); // takes the lowest free number, which is fd
    }
    signal(SIGPIPE, SIG_IGN);
    return true;
}

[[maybe_unused]] const bool processPrepared = prepareProcess();

} // namespace

APIRET DosSleep(ULONG msec)
{
    timespec left{static_cast<time_t>(msec / 1000), static_cast<long>(msec % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    return NO_ERROR;
}

// The speaker of a desktop session is the display's bell.
APIRET DosBeep(ULONG, ULONG)
{
    WinAlarm(HWND_DESKTOP, WA_NOTE);
    return NO_ERROR;
}

void DosExit(ULONG action, ULONG result)
{
    if (action == EXIT_THREAD)
        pthread_exit(nullptr);
    std::fflush(stdout);
#if defined(__SANITIZE_ADDRESS__)
    // _exit skips the leak check a sanitized build makes at a normal end; a leak fails the exit.
    __lsan_do_leak_check();
#endif
    _exit(static_cast<int>(result));
}

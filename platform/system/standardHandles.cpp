// SPDX-License-Identifier: MIT
#include "standardHandles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "doscalls.h"

namespace {

// STDOUT_FILENO / STDERR_FILENO mean "not redirected"; anything else is a duplicate we own.
thread_local int threadOutput = STDOUT_FILENO;
thread_local int threadError = STDERR_FILENO;

constexpr HFILE newHandle = 0xFFFFFFFF;

void replace(int &slot, int fd)
{
    // 1 and 2 are the process's own descriptors and stay open.
    if (slot > STDERR_FILENO)
        close(slot);
    slot = fd;
}

} // namespace

namespace sys {

int descriptorOf(HFILE handle)
{
    if (handle == STDOUT_FILENO)
        return threadOutput;
    if (handle == STDERR_FILENO)
        return threadError;
    return static_cast<int>(handle);
}

void releaseThreadStandardHandles()
{
    // Back at the initial values, so a repeated call closes nothing.
    replace(threadOutput, STDOUT_FILENO);
    replace(threadError, STDERR_FILENO);
}

} // namespace sys

APIRET DosDupHandle(HFILE hFile, PHFILE phfNew)
{
    // *phfNew is read first: 0xFFFFFFFF asks for a new handle, 1 or 2 redirects that stream for
    // the calling thread.
    if (!phfNew || (*phfNew != newHandle && *phfNew != STDOUT_FILENO && *phfNew != STDERR_FILENO))
        return EINVAL;
    // Copied before replace closes the old duplicate, so a failure keeps the current redirection
    // and hFile may name the stream being replaced.
    const int copy = fcntl(sys::descriptorOf(hFile), F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return static_cast<APIRET>(errno);
    if (*phfNew == newHandle)
        *phfNew = static_cast<HFILE>(copy);
    else
        replace(*phfNew == STDOUT_FILENO ? threadOutput : threadError, copy);
    return NO_ERROR;
}

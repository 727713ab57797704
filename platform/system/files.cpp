// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "doscalls.h"
#include "readableObjects.h"
#include "standardHandles.h"

// Non-blocking, so that a FIFO or a device named on the command line never holds up start-up;
// a read that finds nothing then transfers 0 bytes, which readers treat like a file's end. A
// terminal opened here never becomes the program's controlling terminal.
APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG, ULONG, ULONG, ULONG, PVOID)
{
    const int fd = open(pszFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return static_cast<APIRET>(errno);
    if (const int reason = sys::unreadableReason(fd)) {
        close(fd);
        return static_cast<APIRET>(reason);
    }
    *phf = static_cast<HFILE>(fd);
    if (pulAction)
        *pulAction = FILE_EXISTED;
    return NO_ERROR;
}

APIRET DosRead(HFILE hf, PVOID pBuffer, ULONG cbRead, PULONG pcbActual)
{
    ssize_t got;
    do
        got = read(sys::descriptorOf(hf), pBuffer, cbRead);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        *pcbActual = 0;
        return errno == EAGAIN ? NO_ERROR : static_cast<APIRET>(errno);
    }
    *pcbActual = static_cast<ULONG>(got);
    return NO_ERROR;
}

APIRET DosSetFilePtrL(HFILE hf, LONGLONG ib, ULONG method, PLONGLONG pibActual)
{
    const int whence = method == FILE_END ? SEEK_END : method == FILE_CURRENT ? SEEK_CUR : SEEK_SET;
    const off_t at = lseek(sys::descriptorOf(hf), static_cast<off_t>(ib), whence);
    if (at < 0)
        return static_cast<APIRET>(errno);
    if (pibActual)
        *pibActual = static_cast<LONGLONG>(at);
    return NO_ERROR;
}

void dosSkipToEnd(HFILE hf)
{
    const int fd = sys::descriptorOf(hf);
    if (lseek(fd, 0, SEEK_END) >= 0)
        return;
    // A pipe, FIFO or terminal tells what waits in it; a file that cannot be moved to its end
    // (most of /proc) is read to it.
    struct stat status {};
    int waiting = 0;
    const bool stream = fstat(fd, &status) == 0 && !S_ISREG(status.st_mode) && ioctl(fd, FIONREAD, &waiting) == 0;
    char dropped[16384];
    while (!stream || waiting > 0) {
        const size_t asked = stream ? std::min(sizeof dropped, static_cast<size_t>(waiting)) : sizeof dropped;
        const ssize_t got = read(fd, dropped, asked);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        waiting -= static_cast<int>(got);
    }
}

APIRET DosWrite(HFILE hf, const void *pBuffer, ULONG cbWrite, PULONG pcbActual)
{
    ssize_t put;
    do
        put = write(sys::descriptorOf(hf), pBuffer, cbWrite);
    while (put < 0 && errno == EINTR);
    if (put < 0) {
        *pcbActual = 0;
        return static_cast<APIRET>(errno);
    }
    *pcbActual = static_cast<ULONG>(put);
    return NO_ERROR;
}

APIRET DosClose(HFILE hf) { return close(static_cast<int>(hf)) == 0 ? NO_ERROR : static_cast<APIRET>(errno); }

// Created close-on-exec at once: setting the flag later would race with another thread's
// child start, which could inherit the write end and keep the pipe open for ever.
APIRET DosCreatePipe(PHFILE phfRead, PHFILE phfWrite, ULONG cb)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return static_cast<APIRET>(errno);
    if (cb > static_cast<ULONG>(fcntl(ends[1], F_GETPIPE_SZ)))
        fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(cb)); // the kernel may refuse: keep its size
    *phfRead = static_cast<HFILE>(ends[0]);
    *phfWrite = static_cast<HFILE>(ends[1]);
    return NO_ERROR;
}

BOOL dosNameMovedOn(PCSZ pszFileName, HFILE hf)
{
    struct stat byName;
    struct stat opened;
    if (stat(pszFileName, &byName) != 0 || fstat(sys::descriptorOf(hf), &opened) != 0 || S_ISCHR(opened.st_mode) ||
        S_ISBLK(opened.st_mode))
        return FALSE;
    return byName.st_dev != opened.st_dev || byName.st_ino != opened.st_ino ? TRUE : FALSE;
}

BOOL dosIsRegularFile(PCSZ pszFileName)
{
    struct stat status {};
    return pszFileName != nullptr && stat(pszFileName, &status) == 0 && S_ISREG(status.st_mode);
}

// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "readableObjects.h"
#include "runtime.h"

std::FILE *openTextFile(PCSZ name)
{
    // A FIFO opened without waiting for its writer would read as empty while the writer is
    // still on its way. Everything else is opened without waiting, so that a serial line
    // without carrier is not waited for either, and is read waiting for its data.
    struct stat byName;
    const bool fifo = stat(name, &byName) == 0 && S_ISFIFO(byName.st_mode);
    const int fd = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | (fifo ? 0 : O_NONBLOCK));
    if (fd < 0)
        return nullptr;
    if (const int reason = sys::unreadableReason(fd)) {
        close(fd);
        errno = reason;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE *file = fdopen(fd, "r");
    if (file == nullptr)
        close(fd);
    return file;
}

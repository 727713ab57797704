// SPDX-License-Identifier: MIT
#include "readableObjects.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace sys {

int unreadableReason(int fd)
{
    struct stat status;
    if (fstat(fd, &status) != 0)
        return errno;
    if (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode))
        return 0;
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if (S_ISSOCK(status.st_mode))
        return ENXIO;
    // /dev/null is the one memory device with an end; the others never run dry.
    const bool devNull = S_ISCHR(status.st_mode) && major(status.st_rdev) == 1 && minor(status.st_rdev) == 3;
    if (devNull || isatty(fd))
        return 0;
    return ENODEV;
}

} // namespace sys

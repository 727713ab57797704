// SPDX-License-Identifier: MIT
// Pseudo-terminals for a child's output: the child writes to a terminal, as it would in a
// terminal window, and we read what it shows from the master side.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "doscalls.h"

APIRET DosCreatePty(PHFILE phfMaster, PHFILE phfSlave)
{
    // Both ends close-on-exec from the start, like a pipe's: a child started meanwhile by
    // another thread must not hold the slave open, or its reader would never see the end.
    // O_NOCTTY: the terminal is the child's, never ours.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return static_cast<APIRET>(errno);
    char name[128];
    int slave = -1;
    if (grantpt(master) == 0 && unlockpt(master) == 0 && ptsname_r(master, name, sizeof name) == 0)
        slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        const int error = errno;
        close(master);
        return static_cast<APIRET>(error);
    }
    *phfMaster = static_cast<HFILE>(master);
    *phfSlave = static_cast<HFILE>(slave);
    return NO_ERROR;
}

APIRET DosSetPtySize(HFILE hfMaster, ULONG rows, ULONG columns)
{
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    return ioctl(static_cast<int>(hfMaster), TIOCSWINSZ, &size) == 0 ? NO_ERROR : static_cast<APIRET>(errno);
}

// SPDX-License-Identifier: MIT
// Which objects a reader can take text from until they run dry, and which it must refuse.
#pragma once

namespace sys {

// 0 when what the open descriptor refers to can be read until it runs dry: a regular file, a
// pipe or FIFO, a terminal (a serial line, a pseudo-terminal) or /dev/null. Otherwise why not,
// as an errno value: a directory holds no text (EISDIR), a socket is no file (ENXIO), and a
// block device or any other character device (/dev/zero, /dev/urandom, /dev/kmsg) may never
// run dry, so that a reader would fill the memory or wait for ever (ENODEV).
int unreadableReason(int fd);

} // namespace sys

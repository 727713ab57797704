// SPDX-License-Identifier: MIT
// The language runtime's services that the logic needs beyond the standard library: threads,
// streams read to their end, the standard-input stream. Implemented over POSIX in platform/system/.
#pragma once

#include <cstdio>

#include "os2def.h"

// Starts a thread running start(arg) with a stack of stackSize bytes. Returns its id, a small
// integer never reused during the run, or (TID)-1 when no thread could be started.
TID beginThread(void (*start)(void *), ULONG stackSize, void *arg);

// The runtime's stream open for reading a named file to its end ("r"): a regular file, a pipe
// (/dev/stdin, /dev/fd/N), a FIFO (waiting, as every reader of one does, until a writer has
// it open), a terminal (until its end of input) or /dev/null. Null, with errno set, for what
// does not open and for what can not be read until it runs dry (see DosOpen): a directory, a
// socket, a block device, a device such as /dev/zero.
std::FILE *openTextFile(PCSZ name);

// Closes the buffered standard-input stream (stdin) without waiting for a thread that is
// blocked reading it.
void closeStandardInput();

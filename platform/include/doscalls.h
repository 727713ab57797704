// SPDX-License-Identifier: MIT
// The control program as the program's logic sees it: files, pipes, child processes and
// their trees, threads, sleep, sound and process exit. Implemented on POSIX in platform/system/.
#pragma once

#include "os2def.h"

// Error codes are errno values.
constexpr APIRET NO_ERROR = 0;

// ---- Files -------------------------------------------------------------------------------
constexpr ULONG FILE_NORMAL = 0x0000;
constexpr ULONG OPEN_ACTION_FAIL_IF_EXISTS = 0x0000;
constexpr ULONG OPEN_ACTION_OPEN_IF_EXISTS = 0x0001;
constexpr ULONG OPEN_ACTION_REPLACE_IF_EXISTS = 0x0002;
constexpr ULONG OPEN_ACTION_FAIL_IF_NEW = 0x0000;
constexpr ULONG OPEN_ACTION_CREATE_IF_NEW = 0x0010;
constexpr ULONG OPEN_ACCESS_READONLY = 0x0000;
constexpr ULONG OPEN_SHARE_DENYNONE = 0x0040;
constexpr ULONG FILE_EXISTED = 0x0001; // *pulAction after DosOpen

// Opens read-only and never blocks (a FIFO or device is opened without waiting for a peer;
// reading one that has nothing yet transfers 0 bytes, like a file at its end). Only what can
// run dry opens: a directory fails with EISDIR, a block device or a character device that is
// neither a terminal nor /dev/null (such as /dev/zero) with ENODEV.
APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute, ULONG fsOpenFlags,
               ULONG fsOpenMode, PVOID peaop2);
APIRET DosRead(HFILE hf, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
// Whether the name, once that of the file that hf has open, now leads to another one (a log
// rotated by renaming it and creating a new one): FALSE while it leads to that file or to
// nothing, and always for a device, whose name the next terminal of that number takes over.
BOOL dosNameMovedOn(PCSZ pszFileName, HFILE hf);
// Moves hf to the end of its file, so that only what is written from now on is read. A pipe,
// FIFO or terminal has no end to move to: what waits in it now is read and dropped, and no more,
// so that a writer that never stops cannot hold the caller up. A file that cannot be moved to
// its end (much of /proc) is read to it.
void dosSkipToEnd(HFILE hf);
// Sleeps until the file that hf has open may have more to read (it was written to, cut shorter,
// renamed or deleted), at most msec: TRUE when it changed, FALSE when the time ran out.
BOOL dosWaitForChange(HFILE hf, ULONG msec);
constexpr ULONG FILE_BEGIN = 0;
constexpr ULONG FILE_CURRENT = 1;
constexpr ULONG FILE_END = 2;
// Moves the read position by ib from the start, the position or the end; *pibActual is the
// new position. Fails (ESPIPE) on a pipe, FIFO or terminal, which have no position.
APIRET DosSetFilePtrL(HFILE hf, LONGLONG ib, ULONG method, PLONGLONG pibActual);
APIRET DosWrite(HFILE hf, const void *pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET DosClose(HFILE hf);
// This layer's own: whether the name leads to a regular file (through links).
BOOL dosIsRegularFile(PCSZ pszFileName);

// ---- Pipes and handles -------------------------------------------------------------------
APIRET DosCreatePipe(PHFILE phfRead, PHFILE phfWrite, ULONG cb);
// A pseudo-terminal: what is written to the slave (given to a child as its standard output or
// error, see DosDupHandle) is read from the master. Once every copy of the slave is closed, a
// read of the master gives what was still written, then 0 bytes (EIO): the end of data.
APIRET DosCreatePty(PHFILE phfMaster, PHFILE phfSlave);
// The window size in characters that programs on the terminal see (and that a change of
// announces to its foreground process group with SIGWINCH).
APIRET DosSetPtySize(HFILE hfMaster, ULONG rows, ULONG columns);
// With *phfNew == 0xFFFFFFFF: a new handle for the same object. With *phfNew == 1 or 2: the
// calling thread's standard output or error (what a child started by this thread receives)
// now refers to the object. The process's own handles 1 and 2 are never switched.
APIRET DosDupHandle(HFILE hFile, PHFILE phfNew);

// ---- Processes ---------------------------------------------------------------------------
struct RESULTCODES {
    ULONG codeTerminate;
    ULONG codeResult;
};
using PRESULTCODES = RESULTCODES *;

constexpr ULONG EXEC_SYNC = 0;
constexpr ULONG EXEC_ASYNC = 1;
constexpr ULONG EXEC_ASYNCRESULT = 2;
constexpr ULONG TC_EXIT = 0;
constexpr ULONG TC_HARDERROR = 1;
constexpr ULONG TC_TRAP = 2;
constexpr ULONG TC_KILLPROCESS = 3;
constexpr ULONG TC_EXCEPTION = 4;
constexpr ULONG DCWA_PROCESS = 0;
constexpr ULONG DCWA_PROCESSTREE = 1;
constexpr ULONG DCWW_WAIT = 0;
constexpr ULONG DCWW_NOWAIT = 1;
constexpr ULONG DKP_PROCESSTREE = 0;
constexpr ULONG DKP_PROCESS = 1;

// pszArgs: program name, NUL, the arguments encoded by dosEncodeArgument and joined by
// blanks, NUL, NUL. The child gets standard input, the environment, and the calling
// thread's standard output and error (see DosDupHandle) as its descriptors 0, 1 and 2. When its
// standard output is a terminal (DosCreatePty), the child leads a session of its own with that
// terminal as its controlling terminal, as a shell in a terminal window does.
APIRET DosExecPgm(PCHAR pObjname, LONG cbObjname, ULONG execFlag, PCSZ pszArgs, PCSZ pszEnv, PRESULTCODES pRes,
                  PCSZ pszName);
APIRET DosWaitChild(ULONG action, ULONG option, PRESULTCODES pres, PPID ppid, PID pid);
APIRET DosKillProcess(ULONG action, PID pid);
// Stops a child's whole tree gently: SIGTERM to every process of it at once, SIGKILL to what is
// left after graceMs. The tree's helper finishes the stop even when the program ends meanwhile.
APIRET DosStopProcessTree(PID pid, ULONG graceMs);

// This layer's own: starts a program apart from everything else this process runs, as a
// desktop starts one: in a session of its own, a child of no process here (nothing waits for
// it, nothing stops it with a child's tree, it outlives this process). argv: the program
// (looked for on PATH) and its arguments, each given as it is (no shell), null-terminated.
// Returns NO_ERROR once the program runs, else the error that kept it from starting.
APIRET dosStartDetached(PCSZ const *argv);

// The encoded form of one child word inside the argument block: the word in double quotes,
// with backslash and double quote escaped by a backslash. Returns the number of bytes
// written to out (which may be null to measure), without a terminator.
ULONG dosEncodeArgument(PCSZ word, PCHAR out);

// ---- Watching files for changes ----------------------------------------------------------
using HWATCH = LHANDLE;
constexpr ULONG WATCH_WAIT_FOREVER = 0xFFFFFFFF;

APIRET DosOpenWatch(HWATCH *phw);
// A file is watched by its name (a file that an editor replaces stays watched); a directory with
// everything under it, directories made later included. Fails with ENOENT for a missing path,
// with ENOSPC at the system's limit of watches.
APIRET DosAddWatch(HWATCH hw, PCSZ pszPath);
// Waits up to msec (or WATCH_WAIT_FOREVER) for the next change and gives the absolute path of
// what changed (empty when so much changed at once that the names were lost); ETIMEDOUT when
// nothing changed. A directory under a watched one that could not be watched is returned as
// its error with its path, once.
APIRET DosWaitWatch(HWATCH hw, PCHAR pszPath, ULONG cbPath, ULONG msec);
APIRET DosCloseWatch(HWATCH hw);
// The absolute path of a name, without ".", ".." or repeated slashes (links are not resolved).
APIRET DosQueryFullName(PCSZ pszName, PCHAR pszFull, ULONG cbFull);

// ---- Threads, time, sound, exit ----------------------------------------------------------
APIRET DosWaitThread(PTID ptid, ULONG option);
APIRET DosSleep(ULONG msec);
APIRET DosBeep(ULONG frequency, ULONG duration);
constexpr ULONG EXIT_THREAD = 0;
constexpr ULONG EXIT_PROCESS = 1;
[[noreturn]] void DosExit(ULONG action, ULONG result);

// SPDX-License-Identifier: MIT
// The child runner: one run of the child program, from killing the previous tree to the report
// of how this one ended.
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "runtime.h"
#include "sources/childTerminal.h"
#include "sources/sources.h"
#include "textBlocks.h"

static const ULONG pipeSize = 8192;
static const ULONG listenerStack = 262144;

// Held from reading childId until this run's child is stored there (or its start failed). A
// runner that read childId while an older one was still starting would kill the child before
// that, and the older one's child would run on beside the new one, out of reach of any restart.
static std::mutex startingLock;

// Runs whose child has started and whose report is not yet posted. A new run begins (and the
// view clears for it) only once the run it ended has said its last words: otherwise the old
// run's closing notices and "killed" would stand at the top of the cleared window, as if the
// new run had been killed.
static std::mutex reportingLock;
static std::condition_variable reportPosted;
static int runsReporting = 0;

static void waitForEarlierReports()
{
    std::unique_lock reporting(reportingLock);
    reportPosted.wait(reporting, [] { return runsReporting == 0; });
}

static void countReporting(int change)
{
    std::lock_guard reporting(reportingLock);
    runsReporting += change;
    reportPosted.notify_all();
}

// Points this thread's standard handle (1 or 2) into a new pipe, or pseudo-terminal with -pty;
// returns the end to read. The saved duplicate brings it back later. Only children this thread
// starts see it.
static HFILE redirect(HFILE standard, HFILE *saved, BOOL terminal)
{
    HFILE readEnd = 0;
    HFILE writeEnd = 0;
    *saved = 0xFFFFFFFF;
    DosDupHandle(standard, saved);
    // Without a free pseudo-terminal (the system's limit, a container without /dev/pts) the
    // child still runs, on a pipe.
    if (terminal && DosCreatePty(&readEnd, &writeEnd) == NO_ERROR) {
        followViewSize(readEnd); // before the start: the child sees its size from the first
    } else {
        DosCreatePipe(&readEnd, &writeEnd, pipeSize);
    }
    HFILE target = standard;
    DosDupHandle(writeEnd, &target);
    DosClose(writeEnd);
    return readEnd;
}

static void restore(HFILE standard, HFILE saved)
{
    HFILE target = standard;
    DosDupHandle(saved, &target);
    DosClose(saved);
}

static void closeReadEnd(HFILE readEnd, BOOL terminal)
{
    if (terminal) {
        leaveViewSize(readEnd);
    }
    DosClose(readEnd);
}

// The notice that a listener's stream has closed.
static void postClosing(const threadParams *params)
{
    PSZ closing = allocateText(64);
    std::snprintf(closing, 64, "--%s closed\n", params->name);
    // Waits for room like every line: under a flood the queue is full just when a stream ends.
    postUntilTaken(params->pwi->hwndEdit, closing);
}

static PSZ endReport(const RESULTCODES &resCodes)
{
    PSZ text = allocateText(1024);
    switch (resCodes.codeTerminate) {
    case TC_KILLPROCESS:
        std::snprintf(text, 1024, "--ChildProcess killed\n");
        break;
    case TC_EXIT:
        std::snprintf(text, 1024, "--ChildProcess returned %i\n", static_cast<int>(resCodes.codeResult));
        break;
    case TC_HARDERROR:
        std::snprintf(text, 1024, "--ChildProcess HardError %i\n", static_cast<int>(resCodes.codeResult));
        break;
    case TC_EXCEPTION:
        std::snprintf(text, 1024, "--ChildProcess Exception %i\n", static_cast<int>(resCodes.codeResult));
        break;
    default:
        std::snprintf(text, 1024, "--ChildProcess died unknown term=%i, res=%i\n",
                      static_cast<int>(resCodes.codeTerminate), static_cast<int>(resCodes.codeResult));
        break;
    }
    return text;
}

void restartChild(void *param)
{
    winInfo *pwi = static_cast<winInfo *>(param);

    std::unique_lock starting(startingLock);
    // The old child's own runner sees its end and reports it.
    PID oldChild = childId.load();
    if (oldChild != 0) {
        DosKillProcess(DKP_PROCESSTREE, oldChild);
    }
    waitForEarlierReports();
    postRunBegins(pwi->hwndEdit);

    HFILE hfSaveOut = 0;
    HFILE hfSaveErr = 0;
    const BOOL terminal = childPty;
    HFILE hpOut = redirect(1, &hfSaveOut, terminal);
    HFILE hpErr = redirect(2, &hfSaveErr, terminal);

    char objName[256] = {};
    RESULTCODES resCodes = {};
    APIRET rc = DosExecPgm(objName, sizeof objName, EXEC_ASYNC, childArgs, terminal ? terminalEnvironment() : nullptr,
                           &resCodes, childName);
    if (rc != NO_ERROR) {
        restore(2, hfSaveErr);
        restore(1, hfSaveOut);
        closeReadEnd(hpErr, terminal);
        closeReadEnd(hpOut, terminal);
        starting.unlock();
        PSZ text = allocateText(1024);
        std::snprintf(text, 1024, "Execution error %i: %s\n", static_cast<int>(rc), objName);
        postUntilTaken(pwi->hwndEdit, text);
        return;
    }
    PID myChild = resCodes.codeTerminate;
    childId.store(myChild);
    countReporting(1);
    starting.unlock();
    restore(2, hfSaveErr);
    restore(1, hfSaveOut);

    threadParams listenOut = {pwi, hpOut, FALSE, 0, "child Process <stdout>"};
    threadParams listenErr = {pwi, hpErr, FALSE, 0, "child Process <stderr>"};
    void (*listener)(void *) = terminal ? terminalListener : processListener;
    listenOut.tid = beginThread(listener, listenerStack, &listenOut);
    listenErr.tid = beginThread(listener, listenerStack, &listenErr);

    PID whoDied = 0;
    rc = DosWaitChild(DCWA_PROCESSTREE, DCWW_WAIT, &resCodes, &whoDied, myChild);
    PSZ report;
    if (rc != NO_ERROR) {
        report = allocateText(64);
        std::snprintf(report, 64, "--DosWaitThreadError %i\n", static_cast<int>(rc));
    } else {
        report = endReport(resCodes);
        if (resCodes.codeTerminate != TC_KILLPROCESS) {
            // A newer runner may have stored its own child meanwhile; that id stays.
            childId.compare_exchange_strong(myChild, 0);
        }
    }
    // The closing notices and the report come last, behind every line of both streams: the
    // listeners have posted all of their lines once they have ended. A listener that posted its
    // own notice would put it among the other stream's last lines, and a sent report would be
    // handled ahead of whatever still waits in the view's queue.
    DosWaitThread(&listenErr.tid, DCWW_WAIT);
    DosWaitThread(&listenOut.tid, DCWW_WAIT);
    postClosing(&listenOut);
    postClosing(&listenErr);
    postUntilTaken(pwi->hwndEdit, report);
    countReporting(-1);
    closeReadEnd(hpErr, terminal);
    closeReadEnd(hpOut, terminal);
}

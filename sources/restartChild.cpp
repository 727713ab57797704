// SPDX-License-Identifier: MIT
// The child runner: one run of the child program, from killing the previous tree to the report
// of how this one ended.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "runtime.h"
#include "sources/childTerminal.h"
#include "sources/sources.h"
#include "textBlocks.h"

// A child runs up to a mebibyte ahead of the view before its writes wait: fewer hand-overs
// between it and the reader, and a view busy for a moment does not stall a build. The kernel
// fills a pipe's pages only as they are written, and keeps its own size where it refuses this.
static const ULONG pipeSize = 1048576;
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

// The tree a runner ended last: the run it belonged to did not end by itself. Tree ids are never
// reused, and the next runner to store here waits for that run's report first.
static std::atomic<PID> treeEnded{0};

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

static void closeReadEnd(HFILE readEnd, BOOL terminal)
{
    if (terminal) {
        leaveViewSize(readEnd);
    }
    DosClose(readEnd);
}

// Points this thread's standard handle (1 or 2) into a new pipe, or pseudo-terminal with -pty,
// and gives the end to read. The saved duplicate brings the handle back later. Only children
// this thread starts see it. On a failure (descriptors run out) nothing is left changed or open.
static APIRET redirect(HFILE standard, HFILE *saved, BOOL terminal, HFILE *readEnd)
{
    *saved = 0xFFFFFFFF;
    APIRET rc = DosDupHandle(standard, saved);
    if (rc != NO_ERROR) {
        return rc;
    }
    HFILE writeEnd = 0;
    // Without a free pseudo-terminal (the system's limit, a container without /dev/pts) the
    // child still runs, on a pipe.
    if (terminal && DosCreatePty(readEnd, &writeEnd) == NO_ERROR) {
        followViewSize(*readEnd); // before the start: the child sees its size from the first
    } else if ((rc = DosCreatePipe(readEnd, &writeEnd, pipeSize)) != NO_ERROR) {
        DosClose(*saved);
        return rc;
    }
    HFILE target = standard;
    rc = DosDupHandle(writeEnd, &target);
    DosClose(writeEnd);
    if (rc != NO_ERROR) {
        closeReadEnd(*readEnd, terminal);
        DosClose(*saved);
    }
    return rc;
}

static void restore(HFILE standard, HFILE saved)
{
    HFILE target = standard;
    DosDupHandle(saved, &target);
    DosClose(saved);
}

// The notice that a listener's stream has closed.
static void postClosing(const threadParams *params)
{
    PSZ closing = allocateText(64);
    std::snprintf(closing, 64, "--%s closed\n", params->name);
    // Waits for room like every line: under a flood the queue is full just when a stream ends.
    postUntilTaken(params->pwi->hwndEdit, closing);
}

// Starts the child with its standard output and error on new pipes (or pseudo-terminals) and
// gives their read ends. This thread's own handles are as before afterwards, whatever failed; a
// failure to start the program names it in objName, one before it (descriptors run out) does not.
static APIRET startChild(BOOL terminal, HFILE *hpOut, HFILE *hpErr, RESULTCODES *resCodes, char *objName,
                         ULONG nameSize)
{
    HFILE hfSaveOut = 0;
    HFILE hfSaveErr = 0;
    APIRET rc = redirect(1, &hfSaveOut, terminal, hpOut);
    if (rc != NO_ERROR) {
        return rc;
    }
    rc = redirect(2, &hfSaveErr, terminal, hpErr);
    if (rc == NO_ERROR) {
        rc = DosExecPgm(objName, nameSize, EXEC_ASYNC, childArgs, terminal ? terminalEnvironment() : nullptr, resCodes,
                        childName);
        restore(2, hfSaveErr);
        if (rc != NO_ERROR) {
            closeReadEnd(*hpErr, terminal);
        }
    }
    restore(1, hfSaveOut);
    if (rc != NO_ERROR) {
        closeReadEnd(*hpOut, terminal);
    }
    return rc;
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

void endChildTree(PID child)
{
    if (childGraceMs != 0) {
        DosStopProcessTree(child, childGraceMs);
    } else {
        DosKillProcess(DKP_PROCESSTREE, child);
    }
}

void restartChild(void *param)
{
    winInfo *pwi = static_cast<winInfo *>(param);

    cancelRespawn();
    std::unique_lock starting(startingLock);
    // The old child's own runner sees its end and reports it.
    PID oldChild = childId.load();
    if (oldChild != 0) {
        treeEnded.store(oldChild);
        endChildTree(oldChild);
    }
    waitForEarlierReports();
    postRunBegins(pwi->hwndEdit);
    watchForReruns(pwi->hwndEdit); // its reports come after the clear of the first run

    HFILE hpOut = 0;
    HFILE hpErr = 0;
    const BOOL terminal = childPty;
    char objName[256] = {};
    RESULTCODES resCodes = {};
    // Taken before the start: the child may be well under way by the time its start is confirmed.
    const auto started = std::chrono::steady_clock::now();
    APIRET rc = startChild(terminal, &hpOut, &hpErr, &resCodes, objName, sizeof objName);
    if (rc != NO_ERROR) {
        starting.unlock();
        PSZ text = allocateText(1024);
        std::snprintf(text, 1024, "Execution error %i: %s\n", static_cast<int>(rc),
                      objName[0] != '\0' ? objName : childName);
        postUntilTaken(pwi->hwndEdit, text);
        return;
    }
    PID myChild = resCodes.codeTerminate;
    childId.store(myChild);
    countReporting(1);
    starting.unlock();

    lastLine last{};
    threadParams listenOut = {pwi, hpOut, FALSE, 0, "child Process <stdout>", nullptr, &last};
    threadParams listenErr = {pwi, hpErr, FALSE, 0, "child Process <stderr>", nullptr, &last};
    void (*listener)(void *) = terminal ? terminalListener : processListener;
    listenOut.tid = beginThread(listener, listenerStack, &listenOut);
    listenErr.tid = beginThread(listener, listenerStack, &listenErr);

    // The closing notices come once both streams have ended, behind every line of both: a
    // listener that posted its own notice would put it among the other stream's last lines. A
    // child that closes its output and runs on gets them before its end.
    DosWaitThread(&listenErr.tid, DCWW_WAIT);
    DosWaitThread(&listenOut.tid, DCWW_WAIT);
    postClosing(&listenOut);
    postClosing(&listenErr);

    PID whoDied = 0;
    rc = DosWaitChild(DCWA_PROCESSTREE, DCWW_WAIT, &resCodes, &whoDied, myChild);
    runEnd *end = new runEnd{};
    end->ranMs = static_cast<ULONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    end->byItself = treeEnded.load() != myChild;
    const bool respawn = childRespawn && end->byItself;
    const ULONG ranMs = end->ranMs;
    PSZ report;
    {
        std::lock_guard reading(last.lock);
        std::snprintf(end->lastLine, sizeof end->lastLine, "%s", last.text);
    }
    if (rc != NO_ERROR) {
        report = allocateText(64);
        std::snprintf(report, 64, "--DosWaitThreadError %i\n", static_cast<int>(rc));
        std::snprintf(end->how, sizeof end->how, "ended");
        std::snprintf(end->endedAs, sizeof end->endedAs, "ended");
    } else {
        report = endReport(resCodes);
        describeEnd(resCodes, end->how, sizeof end->how);
        describeEndInFull(resCodes, end->endedAs, sizeof end->endedAs);
        if (resCodes.codeTerminate != TC_KILLPROCESS) {
            // A newer runner may have stored its own child meanwhile; that id stays.
            childId.compare_exchange_strong(myChild, 0);
        }
    }
    // Posted, not sent: a sent report would be handled ahead of whatever still waits in the
    // view's queue.
    postUntilTaken(pwi->hwndEdit, report);
    postRunEnded(pwi->hwndEdit, end);
    countReporting(-1);
    closeReadEnd(hpErr, terminal);
    closeReadEnd(hpOut, terminal);
    if (respawn) {
        respawnAfterPause(pwi->hwndEdit, ranMs);
    }
}

// SPDX-License-Identifier: MIT
// The reader threads that turn byte streams into lines for the text view.
#pragma once

#include <cstring>
#include <mutex>

#include "escapeSequences.h"
#include "startup/winInfo.h"

// A text for the view ends at its first NUL, so a NUL byte of a file or stream travels as the
// two characters the view shows for the other control bytes.
constexpr char nulShownAs[] = "^@";
constexpr LONG nulWidth = sizeof nulShownAs - 1;

// Writes what the view shows for a NUL at `at`, without a terminator; returns nulWidth.
inline LONG storeNul(char *at)
{
    std::memcpy(at, nulShownAs, nulWidth);
    return nulWidth;
}

// The last line with something to read that a child wrote on either stream, for the notice of
// its end: its visible text, without escape sequences, cut short on a character's start.
constexpr ULONG lastLineSize = 256;
struct lastLine {
    std::mutex lock; // the child's two listeners write it
    char text[lastLineSize];
};
// Takes the last line of length bytes of lines (the last one may lack its line feed) that has
// more than blanks to show. Does nothing without a record.
void noteLastLine(lastLine *last, const char *text, LONG length);

// Parameters of one stream listener; its creator owns the record (and the name) until the
// listener has ended.
struct threadParams {
    winInfo *pwi;   // only pwi->hwndEdit is used: every line is posted there
    HFILE readFrom; // never closed but as followedName says; moved only back to the start of a followed file cut short
    BOOL tailmode;  // poll for more for ever; the creator has skipped what was there (dosSkipToEnd)
    TID tid;        // stored by the creator after the start; the listener never reads it
    PCSZ name;      // for the closing notice that the child runner posts, at most 53 characters
    // Tail mode: the followed file's name. When it comes to name another file, the rest of the
    // old one is read, its handle (readFrom included) closed, and the new one followed from
    // its start. Null: only the handle is followed.
    PCSZ followedName = nullptr;
    // A child's stream: where its last line is kept.
    lastLine *last = nullptr;
};

// Thread entry points, started with beginThread.
void processListener(void *param); // param: threadParams *
// A listener for the master side of a child's pseudo-terminal: lines as the terminal shows them.
void terminalListener(void *param); // param: threadParams *, never in tail mode
void listenStdin(void *param);      // param: winInfo *
void restartChild(void *param);     // param: winInfo *
// Ends the child's whole tree, with the -grace before the kill when one is given.
void endChildTree(PID child);

// Hands text (from allocateText) to the view. While the view's queue is full it posts again as soon
// as the view has made room, and at the latest every millisecond: nothing is lost, and a reader
// waiting here reads nothing more, which holds a writer that is faster than the view back. Once
// the view is gone the text is released. A stream's number makes the text that stream's
// unfinished line (see UM_APPENDTEXT).
void postUntilTaken(HWND hwndEdit, PSZ text, ULONG unfinishedOf = 0);
// Tells the view, in the same way and in the same order as the texts, that a child run begins.
void postRunBegins(HWND hwndEdit);

// How one child run ended, for what follows the end beside the report.
struct runEnd {
    char how[48];     // "returned 3", "killed", "exception 11"
    ULONG ranMs;      // from the start to the end of the whole tree
    BOOL byItself;    // not ended by a restart
    char endedAs[48]; // for a notification: "returned 3", "killed by signal 9"
    char lastLine[lastLineSize];
};
// Tells the view, in the same way and order as the texts, that a run has ended.
void postRunEnded(HWND hwndEdit, runEnd *end);
// Asks the view to restart the child, as Ctrl+R does, waiting for room in its queue.
void postRestart(HWND hwndEdit);
// The words of how a run ended, for the title.
void describeEnd(const RESULTCODES &resCodes, char *how, ULONG size);
// The same for a notification, where a signal is named as such: "killed by signal 11".
void describeEndInFull(const RESULTCODES &resCodes, char *endedAs, ULONG size);
// How long a run took, as the title shows it: "4.2 s", "3 min 07 s", "2 h 05 min".
void describeDuration(ULONG ms, char *text, ULONG size);

// A change of the watched files (-watch) reruns the child as Ctrl+R does, once the changes
// have settled: settleMs after the last change of a burst. Changes inside a .git folder, and to
// the files the window shows, do not count.
bool changeCounts(PCSZ fullPath);
// Waits for changes that count and returns once they have settled: how many were taken together,
// with the last one's path in last; 0 when the watch failed. A directory that could not be
// watched is reported to the view.
ULONG awaitRerun(HWATCH watch, ULONG settleMs, HWND hwndReport, PCHAR last, ULONG size);
// Sets the watches of watchPaths once, reporting those that fail, and reruns the child on each
// settled change from then on. Called by every run as it begins.
void watchForReruns(HWND hwndEdit);
// The view will show this file: its changes are never a reason to rerun.
void noteShownFile(PCSZ name);

// -respawn: the pause before the next start after a run that ended by itself begins at a
// second and doubles up to a minute while runs keep ending within ten seconds.
struct backOff {
    ULONG lastPauseMs; // 0: none yet
};
ULONG nextPause(backOff *state, ULONG ranMs);
// Waits out the next pause (unless a new run begins first) and asks for a restart.
void respawnAfterPause(HWND hwndEdit, ULONG ranMs);
// A run begins: a pause under way is over without a restart.
void cancelRespawn();
// A restart that the user or a change asked for: the next pause is the first one again.
void resetRespawn();

// The colour state of one stream of text for the view.
struct streamColours {
    textview::TextStyle style; // in force at the end of what was handed over
    char pending[512];         // an escape sequence begun at the end of the last text (a link's address, say)
    size_t pendingLength;
};

// A copy (from allocateText) of length bytes of text followed by ending, for the view, which starts every text
// in the plain style: behind the sequence that brings back the stream's colours when they are
// not plain. Without an ending, the start of a sequence that the text's end cut off is held
// back for the next text. Plain text is copied as it is.
PSZ newColouredString(streamColours *colours, PCSZ text, size_t length, PCSZ ending);

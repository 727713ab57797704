// SPDX-License-Identifier: MIT
// The branches of the second command-line pass. Those that can set up something to display
// return whether they did.
#pragma once

#include "startup/winInfo.h"

constexpr char titlePrefix[] = "Strimble: ";
// Sets the frame's title to the prefix followed by the words, with between between them.
void setFrameTitle(HWND hwndFrame, LONG count, const PCSZ words[], PCSZ between);
// A new[] string: before, then the word as a shell takes it back (quoted when it must be).
PSZ newShellWord(PCSZ before, PCSZ word);

// Inserts at the view's insertion point, which then stands behind the text.
void insertText(HWND hwndEdit, PCSZ text);

void setGeometry(PCSZ value, winInfo *pwi);
void setBottomLeft(winInfo *pwi);
void removeMenu(winInfo *pwi);
void removeTitleBar(winInfo *pwi);
bool displayFile(PSZ name, winInfo *pwi);
bool startStdinReader(winInfo *pwi);
bool startTail(PSZ name, winInfo *pwi);
// -watch: one more path; argc bounds how many there can be.
void addWatchPath(PSZ path, LONG argc);
// -grace <seconds>; a value that is no number of seconds up to a day is reported and ignored.
void setGrace(PCSZ seconds, winInfo *pwi);
// -highlight "<pattern>=<colour>"; a rule the view refuses is reported in it.
void addHighlight(PCSZ rule, winInfo *pwi);
// The options that shape the child's runs do nothing without -exec: each given says so.
void reportChildOptionsWithoutChild(winInfo *pwi);
// words: the program name and every argument after it.
bool startChild(LONG count, char *words[], winInfo *pwi);

// SPDX-License-Identifier: MIT
// Opening a location in the user's editor and a URL in the desktop's program for it. Text of
// the output never becomes a command: the editor's command is split into words once, from
// -editor or the environment, and the path goes in as one argument, with no shell between.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "startup/winInfo.h"
#include "view/links.h"

// A command split into words as a shell splits it, quotes and backslashes taken out, with
// nothing expanded: no variables, no substitutions, no globs.
std::vector<std::string> commandWords(std::string_view command);

// The program and arguments that open the link: -editor's command (editor, may be null), else
// STRIMBLE_EDITOR's, with %f, %l and %c replaced; else VISUAL's or EDITOR's editor, given the
// line as it takes one; else xdg-open. A URL: xdg-open, for http, https and file only (empty
// for any other).
std::vector<std::string> openingCommand(const outputLink &link, PCSZ editor);

// Starts the command for the link apart from everything Strimble runs; when it cannot start, a
// line at the end of the view names the command and the reason.
void openLink(HWND hwnd, const outputLink &link);

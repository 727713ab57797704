// SPDX-License-Identifier: MIT
// The fixed texts of the command-line interface.
#pragma once

extern char usageText[];              // what the Info command inserts (infoText points here)
extern const char bannerText[];       // inserted when the command line gave nothing to display
extern const char terminalHelpText[]; // "--help" prints it on standard output
extern const char versionText[];      // "--version" prints it on standard output

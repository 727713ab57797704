// SPDX-License-Identifier: MIT
// The second command-line pass: the option table and the loop that dispatches each argument.
#include <cstring>

#include "resources/resourceIds.h"
#include "sources/sources.h"
#include "startup/commandLine.h"
#include "startup/postParseSteps.h"
#include "startup/texts.h"

namespace {

enum class Option {
    stdinReader,
    geometry,
    bottomLeft,
    font,
    noMenu,
    noTitle,
    firstPass,
    tail,
    pty,
    watch,
    grace,
    respawn,
    noNotify,
    highlight,
    editor,
    exec,
    help,
    file
};

struct OptionForms {
    Option option;
    bool takesValue;
    PCSZ forms[11]; // null-terminated
};

// In the order the arguments are tested; anything that matches no form is a file name.
const OptionForms options[] = {
    {Option::stdinReader, false, {"-s", "-stdin"}},
    {Option::geometry, true, {"-g", "-geometry"}},
    {Option::bottomLeft, false, {"-bl"}},
    {Option::font, true, {"-f", "-font"}},
    {Option::noMenu, false, {"-nomenu", "-nom"}},
    {Option::noTitle, false, {"-notitle", "-not"}},
    {Option::firstPass, false, {"-behind", "-be", "-nohscroll", "-noh", "-novscroll", "-nov", "-dark"}},
    {Option::tail, true, {"-tail"}},
    {Option::pty, false, {"-pty"}},
    {Option::watch, true, {"-watch"}},
    {Option::grace, true, {"-grace"}},
    {Option::respawn, false, {"-respawn"}},
    {Option::noNotify, false, {"-nonotify"}},
    {Option::highlight, true, {"-highlight"}},
    {Option::editor, true, {"-editor"}},
    {Option::exec, true, {"-exec", "-e"}},
    {Option::help, false, {"-help", "/help", "-h", "/h", "-H", "/H", "-info", "/info", "-?", "/?"}},
};

const OptionForms fileName = {Option::file, false, {}};

const OptionForms &optionOf(PCSZ arg)
{
    for (const OptionForms &entry : options) {
        for (PCSZ const *form = entry.forms; *form != nullptr; ++form) {
            if (std::strcmp(arg, *form) == 0) {
                return entry;
            }
        }
    }
    return fileName;
}

} // namespace

void dbgPostParseArgs(LONG argc, char *argv[], winInfo *pwi)
{
    bool commandsFound = false;
    // A file or the child names itself in the title; followed files and standard input are
    // named there when nothing else is.
    bool titled = false;
    PSZ *followed = new PSZ[argc];
    LONG followedCount = 0;
    bool execFound = false;

    for (LONG i = 1; i < argc; ++i) {
        const OptionForms &entry = optionOf(argv[i]);
        // An option whose value is missing is dropped silently, and nothing follows it.
        if (entry.takesValue && ++i == argc) {
            break;
        }
        PSZ arg = argv[i];
        switch (entry.option) {
        case Option::stdinReader:
            commandsFound |= startStdinReader(pwi);
            followed[followedCount++] = newShellWord("", "-stdin");
            break;
        case Option::geometry:
            setGeometry(arg, pwi);
            break;
        case Option::bottomLeft:
            setBottomLeft(pwi);
            break;
        case Option::font:
            pwi->fontnamesize = arg;
            break;
        case Option::noMenu:
            removeMenu(pwi);
            break;
        case Option::noTitle:
            removeTitleBar(pwi);
            break;
        case Option::firstPass:
            break;
        case Option::tail:
            noteShownFile(arg);
            if (startTail(arg, pwi)) {
                commandsFound = true;
                followed[followedCount++] = newShellWord("-tail ", arg);
            }
            break;
        case Option::pty:
            // Takes effect with the child's start; without -exec it does nothing.
            childPty = TRUE;
            break;
        case Option::watch:
            addWatchPath(arg, argc);
            break;
        case Option::grace:
            setGrace(arg, pwi);
            break;
        case Option::respawn:
            childRespawn = TRUE;
            break;
        case Option::noNotify:
            // Like -pty, it only shapes the child's runs: without -exec it does nothing.
            childNotify = FALSE;
            break;
        case Option::highlight:
            addHighlight(arg, pwi);
            break;
        case Option::editor:
            editorCommand = arg;
            break;
        case Option::exec:
            // Everything from the program name on belongs to the child.
            commandsFound |= startChild(argc - i, argv + i, pwi);
            titled = true;
            execFound = true;
            i = argc;
            break;
        case Option::help:
            WinPostMsg(pwi->hwndEdit, WM_COMMAND, MPFROMSHORT(IDM_INFO), MPVOID());
            break;
        case Option::file:
            noteShownFile(arg);
            if (displayFile(arg, pwi)) {
                commandsFound = true;
                titled = true;
            }
            break;
        }
    }

    if (!titled && followedCount != 0) {
        setFrameTitle(pwi->hwndFrame, followedCount, followed, ", ");
    }
    for (LONG f = 0; f < followedCount; ++f) {
        delete[] followed[f];
    }
    delete[] followed;

    if (!execFound) {
        reportChildOptionsWithoutChild(pwi);
    }
    if (!commandsFound) {
        insertText(pwi->hwndEdit, bannerText);
    }
    WinSendMsg(pwi->hwndEdit, MLM_SETSEL, MPVOID(), MPVOID());
}

earlyArgs dbgEarlyArgs(LONG argc, char *argv[])
{
    earlyArgs found{};
    for (LONG i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-behind") == 0 || std::strcmp(argv[i], "-be") == 0) {
            found.placement = true;
        }
    }
    for (LONG i = 1; i < argc; ++i) {
        const OptionForms &entry = optionOf(argv[i]);
        if (entry.option == Option::exec) {
            break;
        }
        found.placement |= entry.option == Option::bottomLeft || (entry.option == Option::geometry && i + 1 < argc);
        found.help |= std::strcmp(argv[i], "--help") == 0;
        found.version |= std::strcmp(argv[i], "--version") == 0;
        if (entry.takesValue) {
            ++i;
        }
    }
    return found;
}

// SPDX-License-Identifier: MIT
// The second command-line pass: the option table and the loop that dispatches each argument.
#include <cstring>

#include "resources/resourceIds.h"
#include "sources/sources.h"
#include "startup/commandLine.h"
#include "startup/postParseSteps.h"
#include "startup/texts.h"

namespace {

// Each value but file has a row in the options table, and the switch in dbgPostParseArgs has a
// case for each; a new option needs both.
enum class optionKind {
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

struct optionForms {
    optionKind option;
    bool takesValue;
    // The search in optionOf stops only at a null entry. The help row fills ten of the eleven
    // places, so one more form there needs a larger array.
    PCSZ forms[11]; // null-terminated
};

// In the order the arguments are tested; anything that matches no form is a file name.
const optionForms options[] = {
    {optionKind::stdinReader, false, {"-s", "-stdin"}},
    {optionKind::geometry, true, {"-g", "-geometry"}},
    {optionKind::bottomLeft, false, {"-bl"}},
    {optionKind::font, true, {"-f", "-font"}},
    {optionKind::noMenu, false, {"-nomenu", "-nom"}},
    {optionKind::noTitle, false, {"-notitle", "-not"}},
    {optionKind::firstPass, false, {"-behind", "-be", "-nohscroll", "-noh", "-novscroll", "-nov", "-dark"}},
    {optionKind::tail, true, {"-tail"}},
    {optionKind::pty, false, {"-pty"}},
    {optionKind::watch, true, {"-watch"}},
    {optionKind::grace, true, {"-grace"}},
    {optionKind::respawn, false, {"-respawn"}},
    {optionKind::noNotify, false, {"-nonotify"}},
    {optionKind::highlight, true, {"-highlight"}},
    {optionKind::editor, true, {"-editor"}},
    {optionKind::exec, true, {"-exec", "-e"}},
    {optionKind::help, false, {"-help", "/help", "-h", "/h", "-H", "/H", "-info", "/info", "-?", "/?"}},
};

// Without forms it can never match by itself; optionOf returns it when the table has no match, and
// the argument is then its own value.
const optionForms fileName = {optionKind::file, false, {}};

// The whole argument must match, case included: "-tail" is an option, but "-tail=log" falls
// through to a file name.
const optionForms &optionOf(PCSZ arg)
{
    for (const optionForms &entry : options) {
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
    // One place per argument is enough, since an argument adds at most one entry. The entries are
    // owned here and freed after the title is set.
    PSZ *followed = new PSZ[argc];
    LONG followedCount = 0;
    bool execFound = false;

    for (LONG i = 1; i < argc; ++i) {
        const optionForms &entry = optionOf(argv[i]);
        // An option whose value is missing is dropped silently, and nothing follows it.
        if (entry.takesValue && ++i == argc) {
            break;
        }
        // For an option with a value, i has already moved on to it: with "-tail log", arg is
        // "log".
        PSZ arg = argv[i];
        switch (entry.option) {
        case optionKind::stdinReader:
            commandsFound |= startStdinReader(pwi);
            followed[followedCount++] = newShellWord("", "-stdin");
            break;
        case optionKind::geometry:
            setGeometry(arg, pwi);
            break;
        case optionKind::bottomLeft:
            setBottomLeft(pwi);
            break;
        case optionKind::font:
            pwi->fontnamesize = arg;
            break;
        case optionKind::noMenu:
            removeMenu(pwi);
            break;
        case optionKind::noTitle:
            removeTitleBar(pwi);
            break;
        // Already handled by the first pass; matched here so that they are not opened as files.
        case optionKind::firstPass:
            break;
        case optionKind::tail:
            // Noted before the reader starts, so that writes to a followed file under a watched
            // path do not rerun the child.
            noteShownFile(arg);
            if (startTail(arg, pwi)) {
                commandsFound = true;
                followed[followedCount++] = newShellWord("-tail ", arg);
            }
            break;
        case optionKind::pty:
            // Takes effect with the child's start; without -exec it does nothing.
            childPty = TRUE;
            break;
        case optionKind::watch:
            addWatchPath(arg, argc);
            break;
        case optionKind::grace:
            setGrace(arg, pwi);
            break;
        case optionKind::respawn:
            childRespawn = TRUE;
            break;
        case optionKind::noNotify:
            // Like -pty, it only shapes the child's runs: without -exec it does nothing.
            childNotify = FALSE;
            break;
        case optionKind::highlight:
            addHighlight(arg, pwi);
            break;
        case optionKind::editor:
            editorCommand = arg;
            break;
        case optionKind::exec:
            // Everything from the program name on belongs to the child.
            commandsFound |= startChild(argc - i, argv + i, pwi);
            titled = true;
            execFound = true;
            i = argc;
            break;
        case optionKind::help:
            // Posted rather than sent, so it is handled when the message loop runs, after this
            // pass is over.
            WinPostMsg(pwi->hwndEdit, WM_COMMAND, MPFROMSHORT(IDM_INFO), MPVOID());
            break;
        case optionKind::file:
            noteShownFile(arg);
            if (displayFile(arg, pwi)) {
                commandsFound = true;
                titled = true;
            }
            break;
        }
    }

    // With -stdin and "-tail log" the title reads "-stdin, -tail log" after the prefix.
    if (!titled && followedCount != 0) {
        setFrameTitle(pwi->hwndFrame, followedCount, followed, ", ");
    }
    for (LONG f = 0; f < followedCount; ++f) {
        delete[] followed[f];
    }
    delete[] followed;

    // Known only after the loop, because the child's options stand before -exec.
    if (!execFound) {
        reportChildOptionsWithoutChild(pwi);
    }
    // No content source started; a lone argument that opens as no file also ends here, with the
    // banner added to its report.
    if (!commandsFound) {
        insertText(pwi->hwndEdit, bannerText);
    }
    WinSendMsg(pwi->hwndEdit, MLM_SETSEL, MPVOID(), MPVOID());
}

earlyArgs dbgEarlyArgs(LONG argc, char *argv[])
{
    earlyArgs found{};
    // Goes over every argument, option values and the child's words included, unlike the loop
    // below.
    for (LONG i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-behind") == 0 || std::strcmp(argv[i], "-be") == 0) {
            found.placement = true;
        }
    }
    for (LONG i = 1; i < argc; ++i) {
        const optionForms &entry = optionOf(argv[i]);
        // What follows is the child's: "-exec make --help" must start the child, not print this
        // program's help.
        if (entry.option == optionKind::exec) {
            break;
        }
        // A -geometry at the very end has no value and is dropped by the second pass, so it does
        // not count here either.
        found.placement |= entry.option == optionKind::bottomLeft ||
                           (entry.option == optionKind::geometry && i + 1 < argc);
        found.help |= std::strcmp(argv[i], "--help") == 0;
        found.version |= std::strcmp(argv[i], "--version") == 0;
        // Steps over the value, so "-font --help" names a font and asks for no help.
        if (entry.takesValue) {
            ++i;
        }
    }
    return found;
}

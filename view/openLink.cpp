// SPDX-License-Identifier: MIT
#include "view/openLink.h"

#include <cstdlib>
#include <cstring>

#include "textBlocks.h"

namespace {

// How an editor named by VISUAL or EDITOR takes a line: by the name of its program.
enum class lineForm { pathLineColumn, gotoPathLineColumn, plusLine, lineColumnOptions, plusLineColumn, terminal };

// Matched on the program's name alone, in exact case; the form then decides how fromEditor lays
// out path, line and column.
struct knownEditor {
    std::string_view program;
    lineForm form;
};

// The plusLine and terminal forms pass the line but no column. A program absent from this table
// gets the bare path.
const knownEditor knownEditors[] = {
    {"code", lineForm::gotoPathLineColumn},
    {"codium", lineForm::gotoPathLineColumn},
    {"subl", lineForm::pathLineColumn},
    {"gedit", lineForm::plusLine},
    {"kate", lineForm::lineColumnOptions},
    {"emacsclient", lineForm::plusLineColumn},
    {"vim", lineForm::terminal},
    {"nvim", lineForm::terminal},
    {"vi", lineForm::terminal},
    {"nano", lineForm::terminal},
    {"micro", lineForm::terminal},
};

// "/usr/bin/vim" gives "vim"; a name without a slash is returned whole. The result points into
// path, which must outlive it.
std::string_view programName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A template's word with %f, %l and %c (and %% for a percent sign) filled in.
std::string filledIn(std::string_view word, const outputLink &link)
{
    std::string filled;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char next = i + 1 < word.size() ? word[i + 1] : '\0';
        // strchr also finds the terminating zero of "flc%", so a "%" at the word's end needs the
        // test of next to stay literal. Any other letter after "%" leaves both characters as they
        // are.
        if (word[i] != '%' || std::strchr("flc%", next) == nullptr || next == '\0') {
            filled += word[i];
            continue;
        }
        // Steps over the letter as well, so "%%l" becomes "%l" and its second "%" starts no new
        // replacement.
        ++i;
        filled += next == 'f'   ? link.target
                  : next == 'l' ? std::to_string(link.line)
                  : next == 'c' ? std::to_string(link.column)
                                : std::string("%");
    }
    return filled;
}

std::vector<std::string> fromTemplate(std::string_view command, const outputLink &link)
{
    std::vector<std::string> words;
    bool namesFile = false;
    for (const std::string &word : commandWords(command)) {
        namesFile |= word.find("%f") != std::string::npos;
        words.push_back(filledIn(word, link));
    }
    if (!namesFile) {
        words.push_back(link.target);
    }
    return words;
}

std::vector<std::string> fromEditor(std::string_view command, const outputLink &link)
{
    std::vector<std::string> words = commandWords(command);
    // A command of blanks alone has no words; the return keeps front() below from reading an empty
    // vector, and openLink then starts nothing.
    if (words.empty()) {
        return words;
    }
    const std::string line = std::to_string(link.line);
    const std::string column = std::to_string(link.column);
    const std::string atLine = link.target + ":" + line + ":" + column;
    lineForm form = lineForm::pathLineColumn;
    bool known = false;
    for (const knownEditor &editor : knownEditors) {
        if (programName(words.front()) == editor.program) {
            form = editor.form;
            known = true;
        }
    }
    // An option the editor doesn't understand could be taken for a file name, so the line is
    // dropped here.
    if (!known) {
        words.push_back(link.target);
        return words;
    }
    switch (form) {
    case lineForm::pathLineColumn:
        words.push_back(atLine);
        break;
    case lineForm::gotoPathLineColumn:
        words.insert(words.end(), {"-g", atLine});
        break;
    case lineForm::plusLine:
        words.insert(words.end(), {"+" + line, link.target});
        break;
    case lineForm::lineColumnOptions:
        words.insert(words.end(), {"-l", line, "-c", column, link.target});
        break;
    case lineForm::plusLineColumn:
        words.insert(words.end(), {"-n", "+" + line + ":" + column, link.target});
        break;
    case lineForm::terminal:
        // A terminal editor needs a terminal of its own: the window has none to give it.
        words.insert(words.begin(), {"x-terminal-emulator", "-e"});
        words.insert(words.end(), {"+" + line, link.target});
        break;
    }
    return words;
}

// Treats a variable set to nothing like one that is unset, so the next choice gets its turn.
PCSZ setOrNull(PCSZ value) { return value != nullptr && *value != '\0' ? value : nullptr; }

// Compares in lower case only. substr stops at the end of a short target, so that simply fails to
// match.
bool opensAsUrl(std::string_view target)
{
    for (std::string_view scheme : {"http://", "https://", "file://"}) {
        if (target.substr(0, scheme.size()) == scheme) {
            return true;
        }
    }
    return false;
}

// The text is posted to the view as output. Once posted it belongs to the receiver; only a failed
// post leaves it to be released here.
void tellCouldNotStart(HWND hwnd, const std::string &program, APIRET error)
{
    const std::string notice = "--could not start " + program + ": " + std::strerror(static_cast<int>(error)) + "--\n";
    PSZ text = newString(notice.c_str());
    if (!WinPostMsg(hwnd, UM_APPENDTEXT, MPFROMP(text), MPVOID())) {
        releaseText(text);
    }
}

} // namespace

std::vector<std::string> commandWords(std::string_view command)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word's contents so that a quoted empty argument counts: "a ''" gives "a" and
    // an empty word.
    bool inWord = false;
    char quote = '\0';
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (quote != '\0') {
            if (c == quote) {
                // Inside double quotes a backslash escapes only these four characters and is
                // otherwise kept; inside single quotes it is always plain text.
                quote = '\0';
            } else if (quote == '"' && c == '\\' && i + 1 < command.size() && std::strchr("\"\\$`", command[i + 1])) {
                word += command[++i];
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) {
                words.push_back(word);
                word.clear();
            }
            inWord = false;
            continue;
        } else if (c == '\'' || c == '"') {
            // The quote opens or continues a word without ending it: a"b c"d is the one word "ab
            // cd". An unclosed quote runs to the end of the command.
            quote = c;
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
        } else {
            word += c;
        }
        inWord = true;
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

std::vector<std::string> openingCommand(const outputLink &link, PCSZ editor)
{
    if (link.line == 0) {
        if (!opensAsUrl(link.target)) {
            return {};
        }
        return {"xdg-open", link.target};
    }
    if (PCSZ command = setOrNull(editor) ? editor : setOrNull(std::getenv("STRIMBLE_EDITOR"))) {
        return fromTemplate(command, link);
    }
    // VISUAL wins over EDITOR when both are set.
    for (const char *variable : {"VISUAL", "EDITOR"}) {
        if (PCSZ command = setOrNull(std::getenv(variable))) {
            return fromEditor(command, link);
        }
    }
    return {"xdg-open", link.target};
}

void openLink(HWND hwnd, const outputLink &link)
{
    const std::vector<std::string> words = openingCommand(link, editorCommand);
    if (words.empty()) {
        return;
    }
    // The pointers lead into words, which must stay unchanged until the start call returns; the
    // null ends the list.
    std::vector<PCSZ> argv;
    for (const std::string &word : words) {
        argv.push_back(word.c_str());
    }
    argv.push_back(nullptr);
    if (APIRET error = dosStartDetached(argv.data()); error != NO_ERROR) {
        tellCouldNotStart(hwnd, words.front(), error);
    }
}

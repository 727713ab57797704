// SPDX-License-Identifier: MIT
// The child's pseudo-terminals. The view sets the size from its own thread while runners add
// and remove terminals from theirs, hence the lock; a terminal is left before it is closed, so
// a size never goes to a handle number that was reused meanwhile.
#include "sources/childTerminal.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::mutex terminalsLock;
std::vector<HFILE> followed;
// Until the view has been measured: the size of a terminal window as it opens.
LONG viewRows = 24;
LONG viewColumns = 80;

const char *const terminalSettings[] = {"TERM=xterm-256color", "PAGER=cat", "GIT_PAGER=cat"};

bool isSetHere(const char *entry)
{
    for (const char *setting : terminalSettings) {
        const size_t nameLength = std::strchr(setting, '=') - setting + 1;
        if (std::strncmp(entry, setting, nameLength) == 0) {
            return true;
        }
    }
    return false;
}

void applySize(HFILE master) { DosSetPtySize(master, static_cast<ULONG>(viewRows), static_cast<ULONG>(viewColumns)); }

} // namespace

PCSZ terminalEnvironment()
{
    // Built once: the program never changes its own environment.
    static const std::string block = [] {
        std::string entries;
        for (char **entry = environ; *entry != nullptr; ++entry) {
            if (!isSetHere(*entry)) {
                entries.append(*entry).push_back('\0');
            }
        }
        for (const char *setting : terminalSettings) {
            entries.append(setting).push_back('\0');
        }
        entries.push_back('\0');
        return entries;
    }();
    return block.data();
}

void setTerminalSize(LONG rows, LONG columns)
{
    const std::lock_guard lock(terminalsLock);
    viewRows = std::max<LONG>(rows, 1);
    viewColumns = std::max<LONG>(columns, 1);
    for (HFILE master : followed) {
        applySize(master);
    }
}

LONG terminalColumns()
{
    const std::lock_guard lock(terminalsLock);
    return viewColumns;
}

void followViewSize(HFILE master)
{
    const std::lock_guard lock(terminalsLock);
    followed.push_back(master);
    applySize(master);
}

void leaveViewSize(HFILE master)
{
    const std::lock_guard lock(terminalsLock);
    followed.erase(std::remove(followed.begin(), followed.end(), master), followed.end());
}

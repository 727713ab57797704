// SPDX-License-Identifier: MIT
// Child programs and their whole process trees.
//
// Every child runs under its own keeper, strimble-reaper (platform/reaper/), which this file
// starts with posix_spawn: the thread's standard output and error as its 1 and 2, one end of a
// SOCK_SEQPACKET control socket as its 3, no other descriptor, an empty signal mask, default
// signal dispositions and a session of its own. The keeper is a child subreaper: whatever
// descends from the child is re-parented to it when its parent ends (setsid and double forks
// included), so it sees the whole tree end and reports the child's status only when nothing is
// left. It kills the tree on our request and when our end of the socket closes, which the kernel
// does however we end, SIGKILL included (PR_SET_PDEATHSIG would follow our thread, not us).
//
// We never signal a process by pid and never wait for any pid but a keeper's own. A tree is
// known here by an id of ours that is never reused; it names the tree until DosWaitChild has
// collected its end, so a stale id names nothing and kills nothing. The keeper stays unreaped
// (its pid reserved) until then.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits.h>
#include <map>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "arguments.h"
#include "doscalls.h"
#include "reaperProtocol.h"
#include "standardHandles.h"

extern char **environ;

namespace {

struct Tree {
    pid_t keeper;
    int control;    // our end of the keeper's control socket
    bool waitedFor; // a DosWaitChild is collecting its end
};

std::mutex treesLock;
std::map<PID, Tree> trees;
PID lastTreeId = 0;

// Beside the program in a build folder; where an install puts it, relative to the program, so
// that an install into any prefix finds its own; at the configured place last. When it is in
// none of them, the place an install would have put it is the one named as missing.
const std::string &keeperPath()
{
    static const std::string path = [] {
        const std::string name = "strimble-reaper";
        std::vector<std::string> places;
        char self[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
        if (length > 0) {
            std::string folder(self, static_cast<size_t>(length));
            folder.erase(folder.rfind('/') + 1);
            places.push_back(folder + name);
            const std::filesystem::path installed = folder + STRIMBLE_LIBEXECDIR_FROM_BINDIR "/" + name;
            places.push_back(installed.lexically_normal());
        }
        places.push_back(STRIMBLE_LIBEXECDIR "/" + name);
        for (const std::string &place : places) {
            if (access(place.c_str(), X_OK) == 0)
                return place;
        }
        return places.size() > 1 ? places[1] : places[0];
    }();
    return path;
}

// The block: program name, NUL, the encoded words, NUL, NUL; the child's words follow the name.
std::vector<std::string> keeperWords(PCSZ program, PCSZ block)
{
    std::vector<std::string> words{keeperPath(), program};
    if (block) {
        for (std::string &word : sys::decodeArguments(block + std::strlen(block) + 1))
            words.push_back(std::move(word));
    }
    return words;
}

// An environment block: NAME=value strings, each NUL-terminated, ended by an empty one.
std::vector<char *> environmentOf(PCSZ block)
{
    std::vector<char *> entries;
    if (!block) {
        for (char **entry = environ; *entry; ++entry)
            entries.push_back(*entry);
    } else {
        for (PCSZ entry = block; *entry; entry += std::strlen(entry) + 1)
            entries.push_back(const_cast<char *>(entry));
    }
    entries.push_back(nullptr);
    return entries;
}

std::vector<char *> pointersTo(std::vector<std::string> &words)
{
    std::vector<char *> pointers;
    for (std::string &word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Copies above the numbers they go to, so that no dup2 of the start overwrites a source that a
// later dup2 still needs.
int copyAboveStandard(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, reaper::controlFd + 1); }

int startKeeper(pid_t &keeper, int controlEnd, PCSZ program, PCSZ block, PCSZ environment)
{
    const int sources[] = {copyAboveStandard(sys::descriptorOf(STDOUT_FILENO)),
                           copyAboveStandard(sys::descriptorOf(STDERR_FILENO)), copyAboveStandard(controlEnd)};
    int error = 0;
    if (std::find(std::begin(sources), std::end(sources), -1) != std::end(sources))
        error = errno;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int target = STDOUT_FILENO; target <= reaper::controlFd; ++target)
        posix_spawn_file_actions_adddup2(&actions, sources[target - STDOUT_FILENO], target);
    posix_spawn_file_actions_addclosefrom_np(&actions, reaper::controlFd + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    std::vector<std::string> words = keeperWords(program, block);
    std::vector<char *> argv = pointersTo(words);
    std::vector<char *> envp = environmentOf(environment);
    if (!error)
        error = posix_spawn(&keeper, argv[0], &actions, &attributes, argv.data(), envp.data());

    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : sources) {
        if (fd >= 0)
            close(fd);
    }
    return error;
}

bool receive(int control, reaper::Report &message)
{
    for (;;) {
        const ssize_t got = recv(control, &message, sizeof message, 0);
        if (got == sizeof message)
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
}

void reap(pid_t keeper)
{
    while (waitpid(keeper, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void nameObject(PCHAR buffer, LONG size, PCSZ name)
{
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", name);
}

// The object named when the helper cannot be started: the program asked for, and the helper.
void nameHelperFailure(PCHAR buffer, LONG size, PCSZ program, int error)
{
    const std::string helper = keeperPath();
    const std::string why = error == ENOENT ? "is missing" : "cannot be started";
    nameObject(buffer, size, (std::string(program) + " (not started: its helper " + helper + " " + why + ")").c_str());
}

RESULTCODES resultOf(int code, int status)
{
    if (code == CLD_EXITED)
        return {TC_EXIT, static_cast<ULONG>(status)};
    if (status == SIGKILL)
        return {TC_KILLPROCESS, static_cast<ULONG>(status)};
    return {TC_EXCEPTION, static_cast<ULONG>(status)};
}

} // namespace

APIRET DosExecPgm(PCHAR pObjname, LONG cbObjname, ULONG execFlag, PCSZ pszArgs, PCSZ pszEnv, PRESULTCODES pRes,
                  PCSZ pszName)
{
    if (execFlag != EXEC_ASYNC && execFlag != EXEC_ASYNCRESULT)
        return EINVAL;
    if (!pszName || !*pszName) {
        nameObject(pObjname, cbObjname, "");
        return ENOENT;
    }
    int control[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, control) != 0)
        return static_cast<APIRET>(errno);

    pid_t keeper = 0;
    const int spawnError = startKeeper(keeper, control[1], pszName, pszArgs, pszEnv);
    close(control[1]);
    if (spawnError) {
        close(control[0]);
        nameHelperFailure(pObjname, cbObjname, pszName, spawnError);
        return static_cast<APIRET>(spawnError);
    }

    reaper::Report started{};
    const bool heard = receive(control[0], started) && started.kind == reaper::started;
    if (!heard || started.first != 0) {
        close(control[0]);
        reap(keeper);
        nameObject(pObjname, cbObjname, pszName);
        return heard ? static_cast<APIRET>(started.first) : ECHILD;
    }

    const std::lock_guard lock(treesLock);
    const PID id = ++lastTreeId;
    trees[id] = Tree{keeper, control[0], false};
    pRes->codeTerminate = id;
    pRes->codeResult = 0;
    return NO_ERROR;
}

APIRET DosWaitChild(ULONG action, ULONG option, PRESULTCODES pres, PPID ppid, PID pid)
{
    if (action != DCWA_PROCESSTREE || option != DCWW_WAIT)
        return EINVAL;
    int control;
    pid_t keeper;
    {
        const std::lock_guard lock(treesLock);
        const auto tree = trees.find(pid);
        if (tree == trees.end())
            return ECHILD;
        if (tree->second.waitedFor)
            return EBUSY;
        tree->second.waitedFor = true;
        control = tree->second.control;
        keeper = tree->second.keeper;
    }

    reaper::Report ended{};
    const bool heard = receive(control, ended) && ended.kind == reaper::ended;
    reap(keeper);
    {
        const std::lock_guard lock(treesLock);
        trees.erase(pid);
        close(control); // under the lock: a DosKillProcess never writes to a reused number
    }
    if (!heard)
        return ECHILD; // the keeper itself was killed
    *pres = resultOf(ended.first, ended.second);
    if (ppid)
        *ppid = pid;
    return NO_ERROR;
}

APIRET DosKillProcess(ULONG action, PID pid)
{
    if (action != DKP_PROCESSTREE)
        return EINVAL;
    const std::lock_guard lock(treesLock);
    const auto tree = trees.find(pid);
    if (tree == trees.end())
        return ESRCH;
    if (send(tree->second.control, &reaper::killTree, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1)
        return static_cast<APIRET>(errno);
    return NO_ERROR;
}

APIRET DosStopProcessTree(PID pid, ULONG graceMs)
{
    const std::lock_guard lock(treesLock);
    const auto tree = trees.find(pid);
    if (tree == trees.end())
        return ESRCH;
    const reaper::StopRequest request{reaper::stopTree, graceMs};
    if (send(tree->second.control, &request, sizeof request, MSG_NOSIGNAL | MSG_DONTWAIT) != sizeof request)
        return static_cast<APIRET>(errno);
    return NO_ERROR;
}

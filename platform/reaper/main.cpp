// SPDX-License-Identifier: MIT
// strimble-reaper: the keeper of one child's process tree (see platform/system/processTree.cpp,
// which starts it). Usage: strimble-reaper PROGRAM [WORD...], with the control socket as fd 3.
//
// It makes itself a child subreaper, so that every descendant whose parent ends (setsid'd and
// double-forked ones included) is re-parented to it, starts PROGRAM, and reaps everything that
// ends under it. When nothing is left it reports the direct child's status and exits. A child
// whose standard output is a terminal gets that terminal as its controlling one. It ends
// the tree on a kill request, on SIGTERM/SIGINT/SIGHUP and when the program's end of the
// control socket closes (the program ended, even by SIGKILL). A stop request sends SIGTERM to
// the whole tree first and kills what is left once its grace is over, whatever happens meanwhile.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "reaperProtocol.h"

extern char **environ;

namespace {

void report(reaper::Kind kind, int first, int second)
{
    const reaper::Report message{kind, first, second};
    // Nobody may be listening any more; that is not our concern.
    (void)send(reaper::controlFd, &message, sizeof message, MSG_NOSIGNAL);
}

// Of ourselves, or with a pid of another process of the tree.
std::vector<pid_t> children(pid_t parent = 0)
{
    std::vector<pid_t> pids;
    const std::string folder = parent == 0 ? "/proc/self/task/" : "/proc/" + std::to_string(parent) + "/task/";
    DIR *tasks = opendir(folder.c_str());
    if (!tasks)
        return pids;
    while (const dirent *task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream list(folder + task->d_name + "/children");
        for (pid_t pid; list >> pid;)
            pids.push_back(pid);
    }
    closedir(tasks);
    return pids;
}

// Nothing is reaped while this runs, so every pid read from the children lists still names our
// own (possibly dead) child and cannot have been reused: the SIGKILL never reaches a stranger.
// Waiting without reaping until each killed child is dead guarantees that its own children have
// been re-parented to us before the next pass reads the lists again.
void killTree()
{
    std::unordered_set<pid_t> killed;
    for (;;) {
        std::vector<pid_t> fresh;
        for (pid_t pid : children()) {
            if (killed.insert(pid).second) {
                kill(pid, SIGKILL);
                fresh.push_back(pid);
            }
        }
        if (fresh.empty())
            return;
        for (pid_t pid : fresh) {
            siginfo_t info{};
            while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == -1 && errno == EINTR) {
            }
        }
    }
}

bool hasEnded(int pidfd)
{
    pollfd end{pidfd, POLLIN, 0};
    return poll(&end, 1, 0) != 0;
}

// SIGTERM to every process of the tree, top down. Our own children are unreaped, so their
// pids are safe. A deeper process is signalled through a pidfd, and only when its parent, still
// alive, lists it again after the pidfd was opened: the pidfd then names that process and not a
// stranger that took over its pid.
void terminateTree()
{
    struct Member {
        pid_t pid;
        int pidfd; // -1 for our own children
    };
    std::vector<Member> level;
    for (pid_t pid : children()) {
        kill(pid, SIGTERM);
        level.push_back({pid, -1});
    }
    while (!level.empty()) {
        std::vector<Member> next;
        for (const Member &parent : level) {
            for (pid_t pid : children(parent.pid)) {
                const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
                if (pidfd < 0)
                    continue;
                const std::vector<pid_t> again = children(parent.pid);
                if (std::find(again.begin(), again.end(), pid) != again.end() &&
                    (parent.pidfd < 0 || !hasEnded(parent.pidfd))) {
                    syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0);
                    next.push_back({pid, pidfd});
                } else {
                    close(pidfd);
                }
            }
            if (parent.pidfd >= 0)
                close(parent.pidfd);
        }
        level = std::move(next);
    }
}

// Reaps whatever has ended. Returns false once nothing is left under us.
bool reapEnded(pid_t child, siginfo_t &childEnd)
{
    for (;;) {
        siginfo_t info{};
        if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG) == -1) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (info.si_pid == 0)
            return true;
        if (info.si_pid == child)
            childEnd = info;
    }
}

// On a terminal the child leads a session of its own, and opening the terminal again (without
// O_NOCTTY) once it does makes that terminal its controlling one: /dev/tty, job control and
// SIGWINCH then work as in a terminal window. The session is set up before the file actions run.
// The copy opened for that lands on the control socket's number, which the child must not keep.
void takeTerminal(posix_spawnattr_t &attributes, posix_spawn_file_actions_t &actions, short &flags)
{
    flags = static_cast<short>(flags | POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&actions, reaper::controlFd, "/proc/self/fd/1", O_RDWR, 0);
    posix_spawn_file_actions_addclose(&actions, reaper::controlFd);
    posix_spawnattr_setflags(&attributes, flags);
}

pid_t startChild(char **words, int &error)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGMASK;
    posix_spawnattr_setflags(&attributes, flags);
    if (isatty(STDOUT_FILENO))
        takeTerminal(attributes, actions, flags);
    pid_t child = 0;
    error = posix_spawnp(&child, words[0], &actions, &attributes, words, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return child;
}

void silenceStandardHandles()
{
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0)
        return;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        dup2(devNull, fd);
    close(devNull);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 127;
    close_range(reaper::controlFd + 1, ~0U, 0);
    fcntl(reaper::controlFd, F_SETFD, FD_CLOEXEC);

    sigset_t watched;
    sigemptyset(&watched);
    for (int watchedSignal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&watched, watchedSignal);
    sigprocmask(SIG_BLOCK, &watched, nullptr);
    const int signals = signalfd(-1, &watched, SFD_CLOEXEC);
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    int error = 0;
    const pid_t child = startChild(argv + 1, error);
    if (error) {
        report(reaper::started, error, 0);
        return 127;
    }
    report(reaper::started, 0, child);
    // From here on only the tree holds the write ends of the program's pipes.
    silenceStandardHandles();

    using clock = std::chrono::steady_clock;
    siginfo_t childEnd{};
    bool controlOpen = true;
    bool stopping = false;
    clock::time_point graceEnds{};
    while (reapEnded(child, childEnd)) {
        pollfd watch[2] = {{signals, POLLIN, 0}, {controlOpen ? reaper::controlFd : -1, POLLIN, 0}};
        int timeout = -1;
        if (stopping) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(graceEnds - clock::now()).count();
            timeout = static_cast<int>(std::max<decltype(left)>(left, 0));
        }
        const int ready = poll(watch, 2, timeout);
        if (ready < 0)
            continue;
        if (ready == 0) {
            stopping = false;
            killTree();
        }
        if (watch[0].revents) {
            signalfd_siginfo info{};
            if (read(signals, &info, sizeof info) == sizeof info && info.ssi_signo != SIGCHLD)
                killTree();
        }
        if (watch[1].revents) {
            reaper::StopRequest request{};
            const ssize_t got = recv(reaper::controlFd, &request, sizeof request, 0);
            if (got <= 0)
                controlOpen = false;
            if (got == sizeof request && request.kind == reaper::stopTree && !stopping) {
                stopping = true;
                graceEnds = clock::now() + std::chrono::milliseconds(request.graceMs);
                terminateTree();
            } else if ((got <= 0 && !stopping) || (got > 0 && request.kind == reaper::killTree)) {
                killTree();
            }
        }
    }
    report(reaper::ended, childEnd.si_code, childEnd.si_status);
    return 0;
}

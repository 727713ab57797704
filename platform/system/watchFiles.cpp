// SPDX-License-Identifier: MIT
// Watches for changes to files and directory trees with inotify. A file is watched through its
// directory, so that a replacement written under its name (as editors save) is seen too. A
// watched directory's subdirectories are watched as they appear; what was made in one before its
// watch was set is missed, but its making is itself a change.
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "doscalls.h"

namespace {

// Keeps a table of inotify descriptors, each with the folders it watches and a queue of reports
// not yet handed out. DosAddWatch fills the folder map; DosWaitWatch polls, lets readEvents turn
// kernel events into queued reports, and hands out one report per call. A subfolder that could not
// be watched travels through the same queue as the changes, told apart by its nonzero rc. Handles
// come from DosOpenWatch and serve until DosCloseWatch.
constexpr std::uint32_t changes = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_DELETE_SELF;

struct Watched {
    std::string folder;
    bool whole = false;          // everything in it counts, and its subdirectories are watched
    std::set<std::string> names; // otherwise only these entries
};

struct Change {
    APIRET rc;
    std::string path;
};

struct Watch {
    int fd;
    std::map<int, Watched> folders; // by watch descriptor
    std::deque<Change> pending;
};

std::mutex watchesLock;
std::map<HWATCH, std::shared_ptr<Watch>> watches;

// The lock covers only the lookup; the shared pointer keeps the record alive for the caller even
// if its table entry is erased meanwhile.
std::shared_ptr<Watch> watchOf(HWATCH hw)
{
    const std::lock_guard lock(watchesLock);
    const auto found = watches.find(hw);
    return found == watches.end() ? nullptr : found->second;
}

// Works on the text of the name alone, so the file need not exist. On an error the result is
// empty.
std::string fullName(const char *name)
{
    std::error_code error;
    return std::filesystem::absolute(name, error).lexically_normal().string();
}

int addFolder(Watch &watch, const std::string &folder, std::uint32_t extra)
{
    const int wd = inotify_add_watch(watch.fd, folder.c_str(), changes | IN_ONLYDIR | extra);
    // inotify gives the same descriptor for a folder added twice, so names collected earlier stay:
    // watching /etc/hosts and /etc/fstab makes one entry with two names.
    if (wd >= 0)
        watch.folders[wd].folder = folder;
    return wd;
}

// The folder and every folder below it, links not followed; a folder that cannot be watched is
// left out with a pending report, and so is everything under it.
void addTree(Watch &watch, const std::string &folder, std::uint32_t extra, std::deque<Change> &failures)
{
    const int wd = addFolder(watch, folder, extra);
    if (wd < 0) {
        failures.push_back({static_cast<APIRET>(errno), folder});
        return;
    }
    // Set before the folder is listed, so that a subdirectory made during the listing shows up in
    // the listing or as an event.
    watch.folders[wd].whole = true;
    DIR *entries = opendir(folder.c_str());
    if (!entries)
        return;
    while (const dirent *entry = readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const std::string path = (folder == "/" ? "" : folder) + "/" + entry->d_name;
        struct stat status {};
        // Some file systems leave the type unknown; lstat then decides, without following a link.
        if (entry->d_type == DT_DIR ||
            (entry->d_type == DT_UNKNOWN && lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)))
            addTree(watch, path, IN_DONT_FOLLOW, failures);
    }
    closedir(entries);
}

void readEvents(Watch &watch)
{
    alignas(inotify_event) char buffer[16384];
    const ssize_t got = read(watch.fd, buffer, sizeof buffer);
    // A failed or empty read skips the loop. Each step covers the header plus len, which includes
    // the padding after the name.
    for (ssize_t at = 0; got > 0 && at < got;) {
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        // An overflow event belongs to no folder, so it is handled before the lookup; its empty
        // path says that something changed, but not where.
        if (event->mask & IN_Q_OVERFLOW) {
            watch.pending.push_back({NO_ERROR, ""});
            continue;
        }
        const auto folder = watch.folders.find(event->wd);
        if (folder == watch.folders.end())
            continue;
        // The kernel has dropped this watch, for instance because the folder was deleted, so its
        // descriptor means nothing any more.
        if (event->mask & IN_IGNORED) {
            watch.folders.erase(folder);
            continue;
        }
        const Watched &watched = folder->second;
        // An event about the folder itself carries no name. It is reported for a whole folder and
        // skipped where only names count.
        const std::string name = event->len ? event->name : "";
        if (!watched.whole && watched.names.count(name) == 0)
            continue;
        const std::string path = name.empty() ? watched.folder
                                              : (watched.folder == "/" ? "" : watched.folder) + "/" + name;
        watch.pending.push_back({NO_ERROR, path});
        // A directory made here or moved in gets its own watches, and failures queue up behind the
        // report of its arrival.
        if (watched.whole && (event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)))
            addTree(watch, path, IN_DONT_FOLLOW, watch.pending);
    }
}

} // namespace

APIRET DosOpenWatch(HWATCH *phw)
{
    const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0)
        return static_cast<APIRET>(errno);
    const std::lock_guard lock(watchesLock);
    // The descriptor doubles as the handle, so no two open watches share one.
    watches[static_cast<HWATCH>(fd)] = std::make_shared<Watch>(Watch{fd, {}, {}});
    *phw = static_cast<HWATCH>(fd);
    return NO_ERROR;
}

APIRET DosAddWatch(HWATCH hw, PCSZ pszPath)
{
    const std::shared_ptr<Watch> watch = watchOf(hw);
    if (!watch)
        return EBADF;
    const std::string path = fullName(pszPath);
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return static_cast<APIRET>(errno);
    if (!S_ISDIR(status.st_mode)) {
        const std::filesystem::path file(path);
        // For /etc/hosts this watches /etc and lets only the name hosts through.
        const int wd = addFolder(*watch, file.parent_path().string(), IN_MASK_ADD);
        if (wd < 0)
            return static_cast<APIRET>(errno);
        watch->folders[wd].names.insert(file.filename().string());
        return NO_ERROR;
    }
    std::deque<Change> failures;
    addTree(*watch, path, 0, failures);
    // If the folder itself fails, addTree stops there, so that failure is the first entry and
    // becomes the result. Failures further down become pending reports instead.
    if (!failures.empty() && failures.front().path == path)
        return failures.front().rc;
    watch->pending.insert(watch->pending.end(), failures.begin(), failures.end());
    return NO_ERROR;
}

APIRET DosWaitWatch(HWATCH hw, PCHAR pszPath, ULONG cbPath, ULONG msec)
{
    const std::shared_ptr<Watch> watch = watchOf(hw);
    if (!watch)
        return EBADF;
    // Reports left from an earlier read are handed out before any polling. Events that yield no
    // report lead back to the poll.
    while (watch->pending.empty()) {
        pollfd ready{watch->fd, POLLIN, 0};
        const int timeout = msec == WATCH_WAIT_FOREVER ? -1 : static_cast<int>(msec);
        const int polled = poll(&ready, 1, timeout);
        if (polled == 0)
            return ETIMEDOUT;
        if (polled < 0 && errno != EINTR)
            return static_cast<APIRET>(errno);
        if (polled > 0)
            readEvents(*watch);
    }
    const Change change = watch->pending.front();
    watch->pending.pop_front();
    if (cbPath > 0) {
        // A longer path is cut: with cbPath 4, /tmp/a arrives as /tm.
        std::strncpy(pszPath, change.path.c_str(), cbPath - 1);
        pszPath[cbPath - 1] = '\0';
    }
    return change.rc;
}

APIRET DosCloseWatch(HWATCH hw)
{
    const std::lock_guard lock(watchesLock);
    const auto found = watches.find(hw);
    if (found == watches.end())
        return EBADF;
    // Closed under the lock: a DosOpenWatch given the same number must wait until the old entry is
    // gone, or the erase would hit its new one.
    close(found->second->fd);
    watches.erase(found);
    return NO_ERROR;
}

APIRET DosQueryFullName(PCSZ pszName, PCHAR pszFull, ULONG cbFull)
{
    const std::string full = fullName(pszName);
    // The terminating NUL needs room too: /tmp/a has 6 characters and takes a cbFull of at least
    // 7.
    if (full.empty() || full.size() >= cbFull)
        return ENAMETOOLONG;
    std::memcpy(pszFull, full.c_str(), full.size() + 1);
    return NO_ERROR;
}

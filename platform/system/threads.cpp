// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <limits.h>
#include <mutex>
#include <pthread.h>
#include <unordered_set>

#include "doscalls.h"
#include "runtime.h"
#include "standardHandles.h"

namespace {

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer keeps several hundred KiB of its own per-thread state where glibc carves the
// thread's stack; the sizes the program asks for are what its own frames need.
constexpr size_t sanitizerStackShare = 2 * 1024 * 1024;
#else
constexpr size_t sanitizerStackShare = 0;
#endif

struct ThreadTable {
    std::mutex lock;
    std::condition_variable ended;
    std::unordered_set<TID> running;
    TID lastId = 0;
};

// Never destroyed: a detached thread may still be ending while the process exits.
ThreadTable &threads()
{
    static auto *table = new ThreadTable;
    return *table;
}

struct ThreadStart {
    void (*start)(void *);
    void *arg;
    TID id;
};

// Also runs when the thread leaves through pthread_exit, which unwinds the stack.
struct ThreadEnd {
    TID id;
    ~ThreadEnd()
    {
        sys::releaseThreadStandardHandles();
        const std::lock_guard lock(threads().lock);
        threads().running.erase(id);
        threads().ended.notify_all();
    }
};

void *runThread(void *param)
{
    const ThreadStart start = *static_cast<ThreadStart *>(param);
    delete static_cast<ThreadStart *>(param);
    const ThreadEnd end{start.id};
    start.start(start.arg);
    return nullptr;
}

} // namespace

TID beginThread(void (*start)(void *), ULONG stackSize, void *arg)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    const size_t ownShare = std::max<size_t>(stackSize, PTHREAD_STACK_MIN);
    pthread_attr_setstacksize(&attributes, ownShare + sanitizerStackShare);

    auto *param = new ThreadStart{start, arg, 0};
    {
        const std::lock_guard lock(threads().lock);
        param->id = ++threads().lastId;
        threads().running.insert(param->id);
    }
    const TID id = param->id;
    pthread_t thread;
    const int failed = pthread_create(&thread, &attributes, runThread, param);
    pthread_attr_destroy(&attributes);
    if (failed) {
        delete param;
        const std::lock_guard lock(threads().lock);
        threads().running.erase(id);
        return static_cast<TID>(-1);
    }
    return id;
}

APIRET DosWaitThread(PTID ptid, ULONG option)
{
    if (!ptid || option != DCWW_WAIT)
        return EINVAL;
    std::unique_lock lock(threads().lock);
    if (*ptid == 0 || *ptid > threads().lastId)
        return ESRCH;
    threads().ended.wait(lock, [&] { return !threads().running.contains(*ptid); });
    return NO_ERROR;
}

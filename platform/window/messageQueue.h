// SPDX-License-Identifier: MIT
// A thread's message queue: a ring of messages posted by other threads, the owner's own posts,
// and a list of messages sent from other threads, which the owner handles before the posted ones.
#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "pmwin.h"
#include "spinningMutex.h"

class QAbstractEventDispatcher;

namespace windowing {

struct Window;

struct MessageFilter {
    HWND hwnd = NULLHANDLE; // NULLHANDLE: any window
    ULONG first = 0;        // first == last == 0: any message
    ULONG last = 0;

    bool matches(const QMSG &msg) const
    {
        if (hwnd != NULLHANDLE && msg.hwnd != hwnd)
            return false;
        return (first == 0 && last == 0) || (msg.msg >= first && msg.msg <= last);
    }
};

class MessageQueue {
public:
    MessageQueue(HMQ handle, std::size_t capacity);
    ~MessageQueue();
    MessageQueue(const MessageQueue &) = delete;
    MessageQueue &operator=(const MessageQueue &) = delete;

    HMQ handle() const { return handle_; }
    std::thread::id owner() const { return owner_; }
    bool drivesQt() const { return dispatcher_ != nullptr; }

    // Any thread; never waits for the owner. False when full, or once the queue is closed. The
    // owner's own posts are taken before those of other threads: they come from the user (a menu
    // pick, an accelerator, a close), who must not wait behind a backlog of readers' texts.
    bool post(const QMSG &msg);
    // A thread whose post was refused: sleeps until the owner has taken the queue down to half
    // its capacity (or closed it), at most limit. False when the time ran out first.
    bool waitForRoom(std::chrono::milliseconds limit);
    // How many threads sleep in waitForRoom now.
    std::size_t waitingForRoom() const;
    // How many sent messages wait for the owner now.
    std::size_t waitingSends() const { return waitingSends_.load(std::memory_order_acquire); }
    // True once the owner has found nothing to take and waits for the next post or send, which
    // must then wake it.
    bool ownerArmed() const;
    // A thread other than the owner: blocks until the owner's procedure has returned, and
    // returns its result; 0 when the queue is closed before that.
    MRESULT send(const QMSG &msg);

    // Owner only. Runs the procedures of the messages sent to it so far.
    void handleSent();
    // Owner only. Copies the oldest matching posted message (the owner's own first), taking it
    // off the queue if remove.
    bool take(QMSG &msg, const MessageFilter &filter, bool remove);
    // Owner only. Takes the oldest match, or, with none, arms the wake-up for the next post or send.
    bool takeOrArm(QMSG &msg, const MessageFilter &filter);
    // Owner only, on a thread without Qt: after takeOrArm found nothing, sleeps until a post or send.
    void waitArmed();
    // Owner only. Releases every blocked sender with 0 and refuses all further posts.
    void close();
    bool closed() const;

    // Owner only: when Qt last handled its events from the loop (paces input under a flood).
    std::chrono::steady_clock::time_point lastQtPass;

private:
    struct SendRequest {
        QMSG msg;
        MRESULT result = nullptr;
        bool done = false;
    };

    // Copies the oldest match out, taking it off if remove; false with none. True in wakeWriters
    // when the removal brought the ring down to the mark that wakes writers waiting for room.
    bool findLocked(QMSG &msg, const MessageFilter &filter, bool remove, bool &wakeWriters);
    void pushLocked(const QMSG &msg);
    bool removeAtLocked(std::size_t index);
    std::size_t roomMark() const { return capacity_ / 2; }
    void wakeWriters(bool wake);
    // The ring's size is a power of two: a slot is found by a mask, not a division.
    std::size_t slotLocked(std::size_t index) const { return (head_ + index) & (ring_.size() - 1); }
    const QMSG &atLocked(std::size_t index) const { return ring_[slotLocked(index)]; }
    void wakeOwner(bool wake);

    const HMQ handle_;
    const std::thread::id owner_;
    const std::size_t capacity_;
    QAbstractEventDispatcher *const dispatcher_; // set when the owner runs Qt
    QObject *sendPump_ = nullptr;                // receives a Qt event per message sent to a Qt owner

    mutable SpinningMutex lock_;
    std::condition_variable_any arrived_;  // owner without Qt waits here
    std::condition_variable_any answered_; // senders wait here
    std::condition_variable_any room_;     // posters refused by a full queue wait here
    std::vector<QMSG> ring_;               // other threads' posts: never beyond the capacity
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::deque<QMSG> ownPosts_; // the owner's: never refused
    std::deque<SendRequest *> sent_;
    std::atomic<std::size_t> waitingSends_{0}; // sent_.size(), readable without the lock
    unsigned long arrivals_ = 0;               // posts and sends so far; the owner sleeps until it changes
    unsigned long armedAt_ = 0;
    std::size_t roomWaiters_ = 0;
    bool armed_ = false;
    bool closed_ = false;
};

// The queue of a thread, of the calling thread, or by handle; null when there is none.
std::shared_ptr<MessageQueue> queueOfThread(std::thread::id thread);
std::shared_ptr<MessageQueue> currentQueue();
std::shared_ptr<MessageQueue> queueOfHandle(HMQ hmq);
// Registers a new queue for the calling thread; null (and an error) if it has one already.
std::shared_ptr<MessageQueue> createQueue(std::size_t capacity);
// Closes and unregisters the calling thread's queue; false if hmq is not it.
bool destroyQueue(HMQ hmq);

// Calls the window's current procedure on the calling thread; 0 for an unknown window.
MRESULT callWindowProc(const QMSG &msg);
// The same for a window already looked up, on its own thread.
MRESULT callWindowProc(const Window &window, ULONG msg, MPARAM mp1, MPARAM mp2);
// True while a window procedure runs on the calling thread (called through callWindowProc).
bool insideWindowProc();
// The time stamp of a message: milliseconds of a monotonic clock.
ULONG messageTime();

} // namespace windowing

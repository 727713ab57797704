// SPDX-License-Identifier: MIT
#include "messageQueue.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <bit>
#include <ctime>
#include <shared_mutex>

#include "crossThreadEvents.h"
#include "handles.h"
#include "window.h"

namespace windowing {
namespace {

// Messages sent to the Qt thread are handled from a Qt event, so that they are answered also
// while Qt runs a loop of its own (a menu, a modal box), not only inside WinGetMsg.
class SendPump : public QObject {
public:
    explicit SendPump(MessageQueue *queue) : queue_(queue) {}
    bool event(QEvent *event) override
    {
        takeOverEvent(event);
        if (event->type() != QEvent::User)
            return QObject::event(event);
        queue_->handleSent();
        return true;
    }

private:
    MessageQueue *queue_;
};

struct QueueRegistry {
    std::shared_mutex lock;
    std::vector<std::shared_ptr<MessageQueue>> queues; // one per thread that made one: a few
};

// Never destroyed: a thread that ends while the process exits still takes its queue out.
QueueRegistry &registry()
{
    static auto *instance = new QueueRegistry;
    return *instance;
}

} // namespace

MessageQueue::MessageQueue(HMQ handle, std::size_t capacity)
    : handle_(handle), owner_(std::this_thread::get_id()), capacity_(capacity),
      dispatcher_(isQtThread() ? QAbstractEventDispatcher::instance() : nullptr),
      ring_(std::bit_ceil(std::max<std::size_t>(capacity, 1)))
{
    if (dispatcher_ != nullptr)
        sendPump_ = new SendPump(this);
}

MessageQueue::~MessageQueue() = default;

bool MessageQueue::post(const QMSG &msg)
{
    bool wake = false;
    {
        std::lock_guard guard(lock_);
        if (closed_)
            return false;
        // The owner's own posts are never refused: it cannot drain its queue while it retries,
        // and what it posts to itself (menu picks, accelerators, WM_CLOSE, WM_QUIT) must not be
        // lost while reader threads keep the queue full. Only other threads see the capacity.
        if (std::this_thread::get_id() == owner_) {
            ownPosts_.push_back(msg);
        } else if (count_ < capacity_) {
            pushLocked(msg);
        } else {
            return false;
        }
        ++arrivals_;
        wake = armed_;
        armed_ = false;
    }
    wakeOwner(wake);
    return true;
}

MRESULT MessageQueue::send(const QMSG &msg)
{
    SendRequest request{msg};
    std::unique_lock guard(lock_);
    if (closed_)
        return nullptr;
    sent_.push_back(&request);
    waitingSends_.fetch_add(1, std::memory_order_release);
    ++arrivals_;
    if (sendPump_ != nullptr) {
        // Under the lock: close() deletes the pump only after it has set closed_.
        auto *event = new QEvent(QEvent::User);
        handOverEvent(event);
        QCoreApplication::postEvent(sendPump_, event);
    } else if (armed_) {
        armed_ = false;
        arrived_.notify_one();
    }
    answered_.wait(guard, [&] { return request.done; });
    return request.result;
}

void MessageQueue::handleSent()
{
    // Peeked for on every line the view takes: without a send waiting, not even the lock.
    if (waitingSends_.load(std::memory_order_acquire) == 0)
        return;
    std::unique_lock guard(lock_);
    while (!sent_.empty()) {
        SendRequest *request = sent_.front();
        sent_.pop_front();
        waitingSends_.fetch_sub(1, std::memory_order_release);
        guard.unlock();
        const MRESULT result = callWindowProc(request->msg);
        guard.lock();
        request->result = result;
        request->done = true;
        answered_.notify_all();
    }
}

bool MessageQueue::findLocked(QMSG &msg, const MessageFilter &filter, bool remove, bool &wakeWriters)
{
    wakeWriters = false;
    const auto own = std::find_if(ownPosts_.begin(), ownPosts_.end(), [&](const QMSG &m) { return filter.matches(m); });
    if (own != ownPosts_.end()) {
        msg = *own;
        if (remove)
            ownPosts_.erase(own);
        return true;
    }
    std::size_t index = 0;
    while (index < count_ && !filter.matches(atLocked(index)))
        ++index;
    if (index == count_)
        return false;
    msg = atLocked(index);
    if (remove)
        wakeWriters = removeAtLocked(index);
    return true;
}

bool MessageQueue::take(QMSG &msg, const MessageFilter &filter, bool remove)
{
    bool wake = false;
    {
        std::lock_guard guard(lock_);
        if (!findLocked(msg, filter, remove, wake))
            return false;
    }
    wakeWriters(wake);
    return true;
}

bool MessageQueue::takeOrArm(QMSG &msg, const MessageFilter &filter)
{
    bool wake = false;
    {
        std::lock_guard guard(lock_);
        if (!findLocked(msg, filter, true, wake)) {
            armed_ = !closed_ && sent_.empty();
            armedAt_ = arrivals_;
            return false;
        }
        armed_ = false;
    }
    wakeWriters(wake);
    return true;
}

bool MessageQueue::waitForRoom(std::chrono::milliseconds limit)
{
    std::unique_lock guard(lock_);
    ++roomWaiters_;
    const bool room = room_.wait_for(guard, limit, [&] { return count_ <= roomMark() || closed_; });
    --roomWaiters_;
    return room;
}

bool MessageQueue::ownerArmed() const
{
    std::lock_guard guard(lock_);
    return armed_;
}

std::size_t MessageQueue::waitingForRoom() const
{
    std::lock_guard guard(lock_);
    return roomWaiters_;
}

void MessageQueue::waitArmed()
{
    std::unique_lock guard(lock_);
    arrived_.wait(guard, [&] { return arrivals_ != armedAt_ || closed_ || !sent_.empty(); });
    armed_ = false;
}

void MessageQueue::close()
{
    QObject *pump = nullptr;
    {
        std::lock_guard guard(lock_);
        closed_ = true;
        for (SendRequest *request : sent_)
            request->done = true;
        sent_.clear();
        waitingSends_.store(0, std::memory_order_release);
        count_ = 0;
        ownPosts_.clear();
        pump = std::exchange(sendPump_, nullptr);
        answered_.notify_all();
        arrived_.notify_all();
        room_.notify_all();
    }
    delete pump;
}

bool MessageQueue::closed() const
{
    std::lock_guard guard(lock_);
    return closed_;
}

void MessageQueue::pushLocked(const QMSG &msg)
{
    ring_[slotLocked(count_)] = msg;
    ++count_;
}

bool MessageQueue::removeAtLocked(std::size_t index)
{
    for (std::size_t at = index; at > 0; --at)
        ring_[slotLocked(at)] = ring_[slotLocked(at - 1)];
    head_ = slotLocked(1);
    --count_;
    // Waking a writer for every slot would trade each message for a wake-up; at half the
    // capacity the writer has room for many posts while the owner goes on taking.
    return roomWaiters_ != 0 && count_ == roomMark();
}

void MessageQueue::wakeWriters(bool wake)
{
    if (wake)
        room_.notify_all();
}

void MessageQueue::wakeOwner(bool wake)
{
    if (!wake)
        return;
    if (dispatcher_ != nullptr)
        dispatcher_->wakeUp();
    else
        arrived_.notify_one();
}

std::shared_ptr<MessageQueue> queueOfThread(std::thread::id thread)
{
    std::shared_lock guard(registry().lock);
    for (const auto &queue : registry().queues) {
        if (queue->owner() == thread)
            return queue;
    }
    return nullptr;
}

std::shared_ptr<MessageQueue> currentQueue()
{
    // The view peeks its own queue for every line it takes.
    thread_local std::uint64_t cachedGeneration = 0;
    thread_local std::shared_ptr<MessageQueue> cached;
    const std::uint64_t generation = tableGeneration();
    if (cachedGeneration != generation) {
        cached = queueOfThread(std::this_thread::get_id());
        cachedGeneration = generation;
    }
    return cached;
}

std::shared_ptr<MessageQueue> queueOfHandle(HMQ hmq)
{
    std::shared_lock guard(registry().lock);
    for (const auto &queue : registry().queues) {
        if (queue->handle() == hmq)
            return queue;
    }
    return nullptr;
}

namespace {

// A thread that ends without destroying its queue must not leave it registered: thread ids
// are reused, and a later thread with the same id would find a queue it never made.
struct QueueOwnership {
    HMQ handle = NULLHANDLE;
    ~QueueOwnership()
    {
        if (handle != NULLHANDLE)
            destroyQueue(handle);
    }
};
thread_local QueueOwnership ownedQueue;

} // namespace

std::shared_ptr<MessageQueue> createQueue(std::size_t capacity)
{
    std::unique_lock guard(registry().lock);
    const auto self = std::this_thread::get_id();
    if (std::any_of(registry().queues.begin(), registry().queues.end(),
                    [&](const auto &queue) { return queue->owner() == self; })) {
        setLastError("this thread has a message queue already: ");
        return nullptr;
    }
    auto queue = std::make_shared<MessageQueue>(nextHandle(), capacity);
    registry().queues.push_back(queue);
    invalidateLookups();
    ownedQueue.handle = queue->handle();
    return queue;
}

bool destroyQueue(HMQ hmq)
{
    std::shared_ptr<MessageQueue> queue;
    {
        std::unique_lock guard(registry().lock);
        auto &queues = registry().queues;
        const auto found = std::find_if(queues.begin(), queues.end(), [&](const auto &candidate) {
            return candidate->handle() == hmq && candidate->owner() == std::this_thread::get_id();
        });
        if (found == queues.end())
            return false;
        queue = *found;
        queues.erase(found);
        invalidateLookups();
    }
    if (ownedQueue.handle == hmq)
        ownedQueue.handle = NULLHANDLE;
    queue->close();
    return true;
}

namespace {
thread_local int procedureDepth = 0;
}

MRESULT callWindowProc(const QMSG &msg)
{
    const std::shared_ptr<Window> window = findWindow(msg.hwnd);
    if (!window)
        return nullptr;
    return callWindowProc(*window, msg.msg, msg.mp1, msg.mp2);
}

MRESULT callWindowProc(const Window &window, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    const PFNWP proc = window.proc.load();
    if (proc == nullptr)
        return nullptr;
    ++procedureDepth;
    const MRESULT result = proc(window.hwnd, msg, mp1, mp2);
    --procedureDepth;
    return result;
}

bool insideWindowProc() { return procedureDepth > 0; }

ULONG messageTime()
{
    // Every post is stamped: the coarse clock is read from memory the kernel keeps current, without
    // the time-stamp counter, and its tick (a few milliseconds at most) is fine for a stamp that
    // nothing here compares closer than that.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<ULONG>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

} // namespace windowing

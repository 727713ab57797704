// SPDX-License-Identifier: MIT
// Queues and the message loop.
#include <QCoreApplication>
#include <QEventLoop>

#include "anchorBlock.h"
#include "messageQueue.h"
#include "window.h"

namespace {

constexpr std::size_t DEFAULT_QUEUE_SIZE = 50;
// Under a flood of posts Qt still handles input and paints at display rate.
constexpr std::chrono::milliseconds QT_PASS_INTERVAL{16};

QMSG makeMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    QMSG message{};
    message.hwnd = hwnd;
    message.msg = msg;
    message.mp1 = mp1;
    message.mp2 = mp2;
    message.time = windowing::messageTime();
    return message;
}

std::shared_ptr<windowing::MessageQueue> callersQueue()
{
    auto queue = windowing::currentQueue();
    if (!queue)
        windowing::setLastError("no message queue on this thread: ");
    return queue;
}

// Qt's events, from the loop. A deleteLater() that a window procedure called outside any Qt
// event would wait for a Qt event loop, which never runs here: with no procedure on the stack
// nothing can still use such an object, so it is deleted now.
void runQt(windowing::MessageQueue &queue, QEventLoop::ProcessEventsFlags flags)
{
    if (!windowing::insideWindowProc())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(flags);
    queue.lastQtPass = std::chrono::steady_clock::now();
}

} // namespace

HMQ WinCreateMsgQueue(HAB hab, LONG cmsg)
{
    if (!windowing::isCurrentAnchorBlock(hab)) {
        windowing::setLastError("invalid anchor block handle: ");
        return NULLHANDLE;
    }
    if (cmsg < 0) {
        windowing::setLastError("invalid message queue size: ");
        return NULLHANDLE;
    }
    const auto queue = windowing::createQueue(cmsg == 0 ? DEFAULT_QUEUE_SIZE : static_cast<std::size_t>(cmsg));
    if (!queue)
        return NULLHANDLE;
    queue->lastQtPass = std::chrono::steady_clock::now();
    return queue->handle();
}

BOOL WinDestroyMsgQueue(HMQ hmq)
{
    if (!windowing::destroyQueue(hmq)) {
        windowing::setLastError("invalid message queue handle: ");
        return FALSE;
    }
    return TRUE;
}

namespace {

// A reader posts every line to the same window: its queue is remembered per thread until a
// window or queue goes away, so a post costs the queue's own lock and nothing else.
struct CachedTarget {
    HWND hwnd = NULLHANDLE;
    std::uint64_t generation = 0;
    std::shared_ptr<windowing::MessageQueue> queue;
};
thread_local CachedTarget cachedTarget;

// The queue a post to hwnd goes to, or null with the error set. This thread's cache holds the
// queue, so the pointer stays valid for the post; no reference count is touched that the
// view's thread touches too.
windowing::MessageQueue *queueOfWindow(HWND hwnd)
{
    const std::uint64_t generation = windowing::tableGeneration();
    if (cachedTarget.hwnd != hwnd || cachedTarget.generation != generation) {
        const auto window = windowing::findWindow(hwnd);
        if (!window) {
            windowing::setLastError("invalid window handle: ");
            return nullptr;
        }
        auto queue = windowing::queueOfThread(window->thread);
        if (!queue) {
            windowing::setLastError("the window's thread has no message queue: ");
            return nullptr;
        }
        cachedTarget = {hwnd, generation, std::move(queue)};
    }
    return cachedTarget.queue.get();
}

} // namespace

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    std::shared_ptr<windowing::MessageQueue> ownQueue;
    windowing::MessageQueue *queue = nullptr;
    if (hwnd == NULLHANDLE) {
        ownQueue = callersQueue();
        queue = ownQueue.get();
    } else {
        queue = queueOfWindow(hwnd);
    }
    if (queue == nullptr)
        return FALSE;
    if (!queue->post(makeMessage(hwnd, msg, mp1, mp2))) {
        windowing::setLastError("message queue full: ");
        return FALSE;
    }
    return TRUE;
}

BOOL waitForQueueRoom(HWND hwnd, ULONG msec)
{
    windowing::MessageQueue *queue = queueOfWindow(hwnd);
    if (queue == nullptr)
        return FALSE;
    return queue->waitForRoom(std::chrono::milliseconds(msec)) ? TRUE : FALSE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    const auto window = windowing::findWindow(hwnd);
    if (!window) {
        windowing::setLastError("invalid window handle: ");
        return nullptr;
    }
    if (window->thread == std::this_thread::get_id()) {
        // A send within the thread is a plain call: the view makes several for every line.
        return windowing::callWindowProc(*window, msg, mp1, mp2);
    }
    const QMSG message = makeMessage(hwnd, msg, mp1, mp2);
    const auto queue = windowing::queueOfThread(window->thread);
    if (!queue) {
        windowing::setLastError("the window's thread has no message queue: ");
        return nullptr;
    }
    return queue->send(message);
}

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast)
{
    const auto queue = callersQueue();
    if (!queue)
        return FALSE;
    const windowing::MessageFilter filter{hwndFilter, msgFilterFirst, msgFilterLast};
    for (;;) {
        if (queue->drivesQt() && std::chrono::steady_clock::now() - queue->lastQtPass >= QT_PASS_INTERVAL)
            runQt(*queue, QEventLoop::AllEvents);
        queue->handleSent();
        if (queue->takeOrArm(*pqmsg, filter))
            return pqmsg->msg == WM_QUIT ? FALSE : TRUE;
        if (queue->closed()) {
            *pqmsg = QMSG{};
            return FALSE;
        }
        if (queue->drivesQt()) {
            runQt(*queue, QEventLoop::WaitForMoreEvents);
        } else {
            queue->waitArmed();
        }
    }
}

BOOL WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl)
{
    const auto queue = callersQueue();
    if (!queue)
        return FALSE;
    queue->handleSent();
    const windowing::MessageFilter filter{hwndFilter, msgFilterFirst, msgFilterLast};
    return queue->take(*pqmsg, filter, (fl & PM_REMOVE) != 0) ? TRUE : FALSE;
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg)
{
    // A message for a window destroyed since it was posted finds no record and is dropped.
    return windowing::callWindowProc(*pqmsg);
}

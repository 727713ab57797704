// SPDX-License-Identifier: MIT
// Queues of threads without Qt: waking, sending to them, and their end.
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "messageQueue.h"
#include "tests/support/windowTestSupport.h"
#include "window.h"

using namespace std::chrono_literals;

namespace {

constexpr ULONG UM_TEST = WM_USER + 9;

// Sending 7 must return 21, which no default answer would give; other messages get a null result.
MRESULT tripleProc(HWND, ULONG msg, MPARAM mp1, MPARAM)
{
    return msg == UM_TEST ? MRFROMLONG(LONGFROMMP(mp1) * 3) : nullptr;
}

// A thread with an anchor block, a queue and one window, running `body` after set-up.
class Worker {
public:
    explicit Worker(std::function<void(HAB, HMQ, HWND)> body)
        : thread_([this, body = std::move(body)] {
              // All of this happens on the new thread, because the queue and the window belong to
              // the thread that makes them.
              const HAB hab = WinInitialize(0);
              const HMQ hmq = WinCreateMsgQueue(hab, 0);
              const HWND window = createTestWindow(tripleProc);
              // The handle is passed on only when queue and window are ready, so a test can post
              // as soon as the constructor returns. The body gets the window as an argument, as
              // the member may not be set yet when it starts.
              ready_.set_value(window);
              body(hab, hmq, window);
              // The window goes before its queue and the queue before the anchor block, in reverse
              // order of their making. A body may already have destroyed the queue; the second
              // call then just returns FALSE.
              WinDestroyWindow(window);
              WinDestroyMsgQueue(hmq);
              WinTerminate(hab);
          })
    {
        hwnd = ready_.get_future().get();
    }
    // The join waits for the body, so a test must make its body return before the worker goes out
    // of scope.
    ~Worker() { thread_.join(); }

    HWND hwnd = NULLHANDLE;

private:
    // The promise must stay declared before the thread: members are initialised in this order, and
    // the thread uses the promise as soon as it runs.
    std::promise<HWND> ready_;
    std::thread thread_;
};

TEST(WorkerQueue, PostWakesBlockedGetMsgAndQuitEndsIt)
{
    std::promise<std::vector<ULONG>> seen;
    std::atomic<HMQ> queue{NULLHANDLE};
    bool armedFirst = false;
    {
        Worker worker([&](HAB hab, HMQ hmq, HWND) {
            queue = hmq;
            std::vector<ULONG> messages;
            QMSG msg{};
            while (WinGetMsg(hab, &msg, NULLHANDLE, 0, 0))
                messages.push_back(msg.msg);
            // The loop ends without storing WM_QUIT, so the last message is added here to show
            // what ended it.
            messages.push_back(msg.msg);
            seen.set_value(messages);
        });
        // Each post finds the worker asleep in WinGetMsg.
        const auto asleep = [&] {
            const std::shared_ptr<windowing::MessageQueue> owner = windowing::queueOfHandle(queue);
            return owner && owner->ownerArmed();
        };
        armedFirst = waitUntil(asleep, 10000);
        ASSERT_TRUE(WinPostMsg(worker.hwnd, UM_TEST, nullptr, nullptr));
        // The wait stands first in the condition, so it still runs when the earlier one failed,
        // and && keeps that failure in the result.
        armedFirst = waitUntil(asleep, 10000) && armedFirst;
        ASSERT_TRUE(WinPostMsg(worker.hwnd, WM_QUIT, nullptr, nullptr));
    }
    EXPECT_EQ(seen.get_future().get(), (std::vector<ULONG>{UM_TEST, WM_QUIT}));
    EXPECT_TRUE(armedFirst);
}

TEST(WorkerQueue, SendReturnsTheProcedureResultAndDefaultSizeIsFifty)
{
    std::atomic<bool> quit{false};
    int accepted = 0;
    {
        Worker worker([&](HAB hab, HMQ, HWND) {
            QMSG msg{};
            // The filter matches nothing that is posted here, so the 50 posts stay in the queue.
            // The repeated peeking still gives the worker a chance to answer the send.
            while (!quit)
                WinPeekMsg(hab, &msg, NULLHANDLE, UM_TEST + 1, UM_TEST + 1, PM_NOREMOVE);
        });
        EXPECT_EQ(LONGFROMMR(WinSendMsg(worker.hwnd, UM_TEST, MPFROMLONG(7), nullptr)), 21);
        while (WinPostMsg(worker.hwnd, UM_TEST, nullptr, nullptr))
            ++accepted;
        quit = true;
    }
    EXPECT_EQ(accepted, 50);
}

TEST(WorkerQueue, DestroyingTheQueueReleasesABlockedSender)
{
    std::atomic<bool> sending{false};
    std::atomic<bool> sendWaited{false};
    std::future<MRESULT> result;
    {
        Worker worker([&](HAB, HMQ hmq, HWND) {
            const std::shared_ptr<windowing::MessageQueue> queue = windowing::queueOfHandle(hmq);
            // The worker makes no queue call while it waits here, so the send stays unanswered
            // until the queue is destroyed under it.
            sendWaited = waitUntil([&] { return sending && queue->waitingSends() == 1; }, 10000);
            WinDestroyMsgQueue(hmq);
        });
        result = std::async(std::launch::async, [&] {
            sending = true;
            return WinSendMsg(worker.hwnd, UM_TEST, MPFROMLONG(7), nullptr);
        });
    }
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(sendWaited) << "the sender never got into WinSendMsg";
    // The sender is released with a null result; 21 would mean that the procedure had run after
    // all.
    EXPECT_EQ(result.get(), nullptr);
}

TEST(WorkerQueue, ThreadWithoutQueueNeitherReceivesNorHasTwo)
{
    std::promise<HWND> made;
    std::promise<void> done;
    std::thread owner([&] {
        made.set_value(createTestWindow(tripleProc)); // no queue on this thread
        // The thread is kept alive, so the refusals below come from its missing queue and not from
        // its having ended.
        done.get_future().wait();
    });
    const HWND hwnd = made.get_future().get();
    EXPECT_FALSE(WinPostMsg(hwnd, UM_TEST, nullptr, nullptr));
    EXPECT_EQ(WinSendMsg(hwnd, UM_TEST, MPFROMLONG(1), nullptr), nullptr);
    done.set_value();
    owner.join();
    windowing::destroyWindowRecord(hwnd);

    std::thread([] {
        EXPECT_EQ(WinCreateMsgQueue(NULLHANDLE, 0), NULLHANDLE);
        const HAB hab = WinInitialize(0);
        const HMQ first = WinCreateMsgQueue(hab, 5);
        EXPECT_NE(first, NULLHANDLE);
        // A thread may have only one queue. The second request fails and leaves error information,
        // while the first queue stays usable and can still be destroyed.
        EXPECT_EQ(WinCreateMsgQueue(hab, 5), NULLHANDLE);
        PERRINFO info = WinGetErrorInfo(hab);
        ASSERT_NE(info, nullptr);
        WinFreeErrorInfo(info);
        EXPECT_TRUE(WinDestroyMsgQueue(first));
        EXPECT_FALSE(WinDestroyMsgQueue(first));
        WinTerminate(hab);
    }).join();
}

// Readers of standard input never destroy their queues; a later thread that gets a recycled
// thread id must still be able to make its own.
TEST(WorkerQueue, AThreadsEndTakesItsQueueAlong)
{
    // Each thread ends before the next starts, which makes it likely that a thread id comes round
    // again within the 20 rounds.
    for (int round = 0; round < 20; ++round) {
        std::thread([round] {
            const HAB hab = WinInitialize(0);
            EXPECT_NE(WinCreateMsgQueue(hab, 0), NULLHANDLE) << "round " << round;
        }).join();
    }
}

} // namespace

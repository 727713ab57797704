// SPDX-License-Identifier: MIT
// The message queue: capacity, order, waking, sending, filtering and the end of the loop.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "messageQueue.h"
#include "tests/support/windowTestSupport.h"
#include "window.h"

using namespace std::chrono_literals;

namespace {

// The two numbers differ so that a filter on UM_TEST alone leaves UM_OTHER in the queue, and a
// test can tell which post it got back.
constexpr ULONG UM_TEST = WM_USER + 7;
constexpr ULONG UM_OTHER = WM_USER + 8;

// The parameters are kept as plain numbers, because the tests post only small integers and use
// them to trace order and sender.
struct Received {
    HWND hwnd;
    ULONG msg;
    LONG mp1;
    LONG mp2;
};

// The procedure and receivedCount take this lock. The tests read and clear the vector without it,
// so they may do that only on the main thread, while nothing else runs the procedure.
std::mutex receivedLock;
std::vector<Received> received;

// Answering with twice mp1 lets a sender check that its result came from this call: a send of 21
// must return 42, and one of 4 must return 8.
MRESULT recordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    std::lock_guard guard(receivedLock);
    received.push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
    return MRFROMLONG(LONGFROMMP(mp1) * 2);
}

std::size_t receivedCount()
{
    std::lock_guard guard(receivedLock);
    return received.size();
}

// Posts like the program's reader threads: retry every millisecond while the queue is full.
void postRetrying(HWND hwnd, ULONG msg, LONG mp1, LONG mp2)
{
    // Every refusal is retried, not only that of a full queue. The window must therefore outlive
    // the call, since a post to a destroyed window also returns FALSE and would keep this loop
    // going for good.
    while (!WinPostMsg(hwnd, msg, MPFROMLONG(mp1), MPFROMLONG(mp2)))
        std::this_thread::sleep_for(1ms);
}

class MainQueue : public testing::Test {
protected:
    void SetUp() override
    {
        // The queue is pumped before the record is cleared, so that leftovers of an earlier test
        // do not count in this one. Clearing also drops the WM_DESTROY that the last TearDown gave
        // to recordingProc.
        ensureMainQueue();
        pumpFor(0);
        received.clear();
        hwnd = createTestWindow(recordingProc);
    }
    void TearDown() override
    {
        // Some tests end with posts still queued, so they are drained while their window still
        // exists.
        pumpFor(0);
        WinDestroyWindow(hwnd);
    }
    HWND hwnd = NULLHANDLE;
};

TEST_F(MainQueue, FullQueueRefusesOtherThreadsButNeverItsOwnerWhosePostsGoFirst)
{
    int accepted = 0;
    // The posts come from a thread that does not own the queue, as only such posts are held to the
    // limit. mp1 carries 0 to 999, and the refused post is not counted. The join comes before the
    // read, so the counter need not be atomic.
    std::thread([&] {
        while (WinPostMsg(hwnd, UM_TEST, MPFROMLONG(accepted), nullptr))
            ++accepted;
    }).join();
    EXPECT_EQ(accepted, 1000);

    // The owner's own posts go beyond the capacity and beyond the ring's size (1024), and are
    // taken before the backlog, in their own order: a key or menu pick never waits behind it.
    for (int extra = 0; extra < 30; ++extra)
        EXPECT_TRUE(WinPostMsg(hwnd, UM_OTHER, MPFROMLONG(extra), nullptr));
    BOOL stillFull = TRUE;
    // The queue now holds 1030 messages, and a foreign thread must still be turned away: the
    // owner's extra posts open no room for others.
    std::thread([&] { stillFull = !WinPostMsg(hwnd, UM_TEST, nullptr, nullptr); }).join();
    EXPECT_TRUE(stillFull);

    // 1000 posts from the other thread and 30 from the owner make 1030. Nothing was delivered
    // before this pump, so the record shows the order of taking.
    ASSERT_TRUE(pumpUntil([] { return receivedCount() == 1030; }, 10000));
    for (int index = 0; index < 30; ++index) {
        EXPECT_EQ(received[index].msg, UM_OTHER);
        EXPECT_EQ(received[index].mp1, index);
    }
    // The backlog starts behind the owner's 30 posts, so received[30] must carry 0 and
    // received[1029] must carry 999.
    for (int index = 0; index < 1000; ++index)
        ASSERT_EQ(received[30 + index].mp1, index);
    // Once drained, the queue must take posts from other threads again; being full is no lasting
    // state.
    BOOL acceptedAgain = FALSE;
    std::thread([&] { acceptedAgain = WinPostMsg(hwnd, UM_TEST, nullptr, nullptr); }).join();
    EXPECT_TRUE(acceptedAgain);
}

TEST_F(MainQueue, WriterWaitingForRoomIsWokenByTheOwnerTakingMessages)
{
    const auto queue = windowing::currentQueue();
    ASSERT_TRUE(queue);
    std::promise<BOOL> roomCame;
    auto woken = roomCame.get_future();
    // Its own limit is far beyond the test's guard below: only the owner's wake-up lets it on.
    std::thread writer([&] {
        // The writer fills the queue itself, so that its wait begins with no room left.
        while (WinPostMsg(hwnd, UM_TEST, nullptr, nullptr)) {
        }
        roomCame.set_value(waitForQueueRoom(hwnd, 120000));
    });
    // The main thread takes nothing until the writer counts as waiting; otherwise room could
    // appear before the wait starts and no wake-up would be tested. The second condition ends the
    // loop if waitForQueueRoom returned at once.
    while (queue->waitingForRoom() == 0 && woken.wait_for(0s) != std::future_status::ready)
        std::this_thread::yield();
    ASSERT_EQ(queue->waitingForRoom(), 1U);

    QMSG msg{};
    // Taking 499 of 1000 messages leaves 501, still more than half, so the writer must sleep on.
    // The next take leaves 500 and has to wake it.
    for (int taken = 0; taken < 499; ++taken)
        ASSERT_TRUE(WinPeekMsg(testHab(), &msg, hwnd, UM_TEST, UM_TEST, PM_REMOVE));
    EXPECT_EQ(queue->waitingForRoom(), 1U) << "a writer woken for every slot bounces on a full queue";
    ASSERT_TRUE(WinPeekMsg(testHab(), &msg, hwnd, UM_TEST, UM_TEST, PM_REMOVE)); // half the queue
    // These 60 seconds are shorter than the writer's own limit of 120, so a writer that merely ran
    // out of time is reported as not woken.
    const bool wokenInTime = woken.wait_for(60s) == std::future_status::ready;   // a hang guard only
    writer.join();
    ASSERT_TRUE(wokenInTime) << "the writer slept on after the owner had made room";
    EXPECT_TRUE(woken.get());
}

TEST_F(MainQueue, EachSendersOrderIsKept)
{
    constexpr int senders = 4;
    constexpr int perSender = 1500; // more than the queue holds: the senders meet a full queue
    std::vector<std::thread> threads;
    for (int sender = 0; sender < senders; ++sender) {
        // The sender's number is captured by value, because the loop variable changes while the
        // threads are starting.
        threads.emplace_back([this, sender] {
            for (int seq = 0; seq < perSender; ++seq)
                postRetrying(hwnd, UM_TEST, sender, seq);
        });
    }
    // The main thread has to pump before it joins: 6000 messages do not fit, and senders retrying
    // on a full queue would never finish if nobody took any.
    const bool all = pumpUntil([] { return receivedCount() == senders * perSender; }, 30000);
    for (auto &thread : threads)
        thread.join();
    ASSERT_TRUE(all);
    std::map<LONG, LONG> next;
    // A sender's entry in the map starts at 0, so its first message must carry 0 and each later
    // one exactly one more. A lost, doubled or swapped message fails here, while the senders may
    // interleave freely.
    for (const Received &message : received)
        ASSERT_EQ(message.mp2, next[message.mp1]++) << "sender " << message.mp1;
}

TEST_F(MainQueue, PostFromAnotherThreadWakesBlockedGetMsg)
{
    std::atomic<bool> watchdogFired{false};
    std::atomic<bool> armedFirst{false};
    const std::shared_ptr<windowing::MessageQueue> queue = windowing::currentQueue();
    std::thread poster([&] {
        // The post is held back until the owner is armed for waiting. An earlier post would simply
        // be found in the queue by WinGetMsg, and the wake-up would go untested.
        armedFirst = waitUntil([&] { return queue->ownerArmed(); }, 10000);
        WinPostMsg(hwnd, UM_TEST, MPFROMLONG(5), nullptr);
    });
    // Only stops a hang: a Qt event ends the wait even if the post failed to.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        watchdogFired = true;
        // The post gives WinGetMsg something to return. The test then fails on the flag and on the
        // message number instead of hanging.
        WinPostMsg(hwnd, UM_OTHER, nullptr, nullptr);
    });
    watchdog.start(10000);
    QMSG msg{};
    EXPECT_TRUE(WinGetMsg(testHab(), &msg, NULLHANDLE, 0, 0));
    poster.join();
    EXPECT_TRUE(armedFirst) << "the post came before WinGetMsg waited";
    EXPECT_FALSE(watchdogFired);
    EXPECT_EQ(msg.msg, UM_TEST);
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(LONGFROMMP(msg.mp1), 5);
}

TEST_F(MainQueue, CrossThreadSendIsAnsweredBeforePostedMessages)
{
    std::atomic<bool> posted{false};
    std::promise<LONG> answer;
    std::thread sender([&] {
        WinPostMsg(hwnd, UM_OTHER, MPFROMLONG(1), nullptr);
        // The flag is set after the post and before the send, so once it is seen together with one
        // waiting send, both messages are there and the main thread can test which goes first.
        posted = true;
        answer.set_value(LONGFROMMR(WinSendMsg(hwnd, UM_TEST, MPFROMLONG(21), nullptr)));
    });
    std::future<LONG> answered = answer.get_future();
    const std::shared_ptr<windowing::MessageQueue> queue = windowing::currentQueue();
    const bool sendWaited = waitUntil([&] { return posted && queue->waitingSends() == 1; }, 10000);
    QMSG msg{};
    // This one call must answer the waiting send first and then return the posted message.
    const bool got = WinGetMsg(testHab(), &msg, NULLHANDLE, 0, 0);
    // A sender that came too late is answered here, so that it never blocks the join.
    pumpUntil([&] { return answered.wait_for(0ms) == std::future_status::ready; }, 10000);
    sender.join();
    ASSERT_TRUE(got);
    ASSERT_TRUE(sendWaited) << "the sender never got into WinSendMsg";
    EXPECT_EQ(answered.get(), 42);
    // Only the send reaches the procedure. UM_OTHER is handed back in msg and is not dispatched,
    // so a second record would mean a wrong delivery.
    ASSERT_EQ(received.size(), 1U);
    EXPECT_EQ(received[0].msg, UM_TEST);
    EXPECT_EQ(msg.msg, UM_OTHER);
}

TEST_F(MainQueue, SendFromAThreadHandledWhileOwnerRunsOnlyQt)
{
    // A nested Qt loop (a menu, a modal box) does not call WinGetMsg; sends still get through.
    std::future<MRESULT> result = std::async(std::launch::async,
                                             [this] { return WinSendMsg(hwnd, UM_TEST, MPFROMLONG(4), nullptr); });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Each round waits at most 50 ms for a Qt event, so the result and the deadline are checked
    // again even if nothing arrives.
    while (result.wait_for(0ms) != std::future_status::ready && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(result.wait_for(0ms), std::future_status::ready);
    EXPECT_EQ(LONGFROMMR(result.get()), 8);
}

TEST_F(MainQueue, PeekTakesTheOldestMatchAndKeepsTheRestInOrder)
{
    const HWND other = createTestWindow(recordingProc);
    const struct {
        HWND hwnd;
        ULONG msg;
    } posts[] = {{hwnd, UM_TEST}, {other, UM_TEST}, {hwnd, UM_OTHER}, {hwnd, UM_TEST}, {other, UM_OTHER}};
    // mp1 is the place in the posting order, which makes each message recognisable: 0 and 3 are
    // UM_TEST for hwnd, 1 is UM_TEST for the other window, and 2 and 4 are UM_OTHER.
    for (LONG index = 0; index < 5; ++index)
        ASSERT_TRUE(WinPostMsg(posts[index].hwnd, posts[index].msg, MPFROMLONG(index), nullptr));

    QMSG msg{};
    // PM_NOREMOVE must leave the message where it is, so the next call with the same filter gets
    // number 0 again.
    ASSERT_TRUE(WinPeekMsg(testHab(), &msg, hwnd, UM_TEST, UM_TEST, PM_NOREMOVE));
    EXPECT_EQ(LONGFROMMP(msg.mp1), 0);
    ASSERT_TRUE(WinPeekMsg(testHab(), &msg, hwnd, UM_TEST, UM_TEST, PM_REMOVE));
    EXPECT_EQ(LONGFROMMP(msg.mp1), 0);
    ASSERT_TRUE(WinPeekMsg(testHab(), &msg, hwnd, UM_TEST, UM_TEST, PM_REMOVE));
    // Number 3 is the next match: 1 belongs to the other window and 2 has another message number.
    // Both are passed over and must stay queued.
    EXPECT_EQ(LONGFROMMP(msg.mp1), 3);
    EXPECT_FALSE(WinPeekMsg(testHab(), &msg, hwnd, UM_TEST, UM_TEST, PM_REMOVE));
    // Without a window, the filter goes by message number alone. Both 2 and 4 match, and the older
    // one is taken.
    ASSERT_TRUE(WinPeekMsg(testHab(), &msg, NULLHANDLE, UM_OTHER, UM_OTHER, PM_REMOVE));
    EXPECT_EQ(LONGFROMMP(msg.mp1), 2);

    std::vector<LONG> rest;
    while (WinPeekMsg(testHab(), &msg, NULLHANDLE, 0, 0, PM_REMOVE))
        rest.push_back(LONGFROMMP(msg.mp1));
    EXPECT_EQ(rest, (std::vector<LONG>{1, 4}));
    WinDestroyWindow(other);
}

TEST_F(MainQueue, CloseThroughTheDefaultProcedureEndsTheLoop)
{
    const HWND closing = createTestWindow(WinDefWindowProc);
    ASSERT_TRUE(WinPostMsg(closing, WM_CLOSE, nullptr, nullptr));
    QMSG msg{};
    int dispatched = 0;
    // WM_QUIT makes WinGetMsg return FALSE but still fills msg. Only WM_CLOSE is dispatched, hence
    // the count of one, and the message number can be checked after the loop.
    while (WinGetMsg(testHab(), &msg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(testHab(), &msg);
        ++dispatched;
    }
    EXPECT_EQ(dispatched, 1);
    EXPECT_EQ(msg.msg, WM_QUIT);
    WinDestroyWindow(closing);
}

TEST_F(MainQueue, MessageForADestroyedWindowIsDropped)
{
    const HWND doomed = createTestWindow(recordingProc);
    ASSERT_TRUE(WinPostMsg(doomed, UM_TEST, nullptr, nullptr));
    ASSERT_TRUE(WinDestroyWindow(doomed));
    pumpFor(0);
    // The one record is the WM_DESTROY from WinDestroyWindow itself. The UM_TEST posted before it
    // must not reach the procedure any more.
    ASSERT_EQ(received.size(), 1U);
    EXPECT_EQ(received[0].msg, WM_DESTROY);
    EXPECT_FALSE(WinPostMsg(doomed, UM_TEST, nullptr, nullptr));
}

// Like inserting a line into the view: a little work per message, so the queue stays full.
MRESULT busyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Spinning instead of sleeping keeps the owner's thread busy. At 200 microseconds a message it
    // handles at most 5000 a second.
    const auto until = std::chrono::steady_clock::now() + 200us;
    while (std::chrono::steady_clock::now() < until) {
    }
    return recordingProc(hwnd, msg, mp1, mp2);
}

// The pointer turns null when Qt deletes the object. That is how the test sees the deletion, and
// it keeps deletingProc from touching a dead object.
QPointer<QObject> doomedObject;

MRESULT deletingProc(HWND, ULONG msg, MPARAM, MPARAM)
{
    if (msg == UM_TEST && doomedObject)
        doomedObject->deleteLater();
    return nullptr;
}

TEST_F(MainQueue, DeleteLaterFromAProcedureHappensInTheLoop)
{
    doomedObject = new QObject;
    WinSubclassWindow(hwnd, deletingProc);
    ASSERT_TRUE(WinPostMsg(hwnd, UM_TEST, nullptr, nullptr));
    QMSG msg{};
    ASSERT_TRUE(WinGetMsg(testHab(), &msg, NULLHANDLE, 0, 0));
    // Dispatching only schedules the deletion; the object goes when Qt's events are next handled.
    WinDispatchMsg(testHab(), &msg);
    const std::shared_ptr<windowing::MessageQueue> queue = windowing::currentQueue();
    std::atomic<bool> armedFirst{false};
    std::thread poster([&] {
        armedFirst = waitUntil([&] { return queue->ownerArmed(); }, 10000);
        WinPostMsg(hwnd, UM_OTHER, nullptr, nullptr);
    });
    // The queue is empty here and the poster waits until the owner is armed, so this call has to
    // wait. The deferred deletion must run during that wait.
    const bool got = WinGetMsg(testHab(), &msg, NULLHANDLE, 0, 0);
    poster.join();
    ASSERT_TRUE(got);
    EXPECT_TRUE(armedFirst) << "the post came before WinGetMsg waited";
    EXPECT_TRUE(doomedObject.isNull());
    // Deleting null does nothing, so this frees the object only when the loop did not.
    delete doomedObject.data();
}

class KeyCounter : public QWidget {
public:
    std::atomic<int> keys{0};
    HWND notify = NULLHANDLE; // gets a message per key, so that the loop looks again

protected:
    void keyPressEvent(QKeyEvent *) override
    {
        ++keys;
        WinPostMsg(notify, UM_OTHER, nullptr, nullptr);
    }
};

TEST_F(MainQueue, InputIsHandledWhileAnotherThreadFloodsTheQueue)
{
    KeyCounter widget;
    widget.notify = hwnd;
    WinSubclassWindow(hwnd, busyProc);
    std::atomic<bool> stop{false};
    std::atomic<bool> timerFired{false};
    std::atomic<bool> gaveUp{false};
    std::atomic<bool> full{false};
    const auto flood = [&] {
        const auto giveUp = std::chrono::steady_clock::now() + 10s; // stops a hang only
        while (!stop) {
            if (!WinPostMsg(hwnd, UM_TEST, nullptr, nullptr)) {
                // A refusal proves that the flood outruns the owner. The main loop is not started
                // before this has been seen.
                full = true;
                std::this_thread::sleep_for(1ms);
            }
            // After ten seconds the flood ends by itself, so Qt's events get their turn even if
            // the flood had held them up. The main loop can then finish, and gaveUp reports the
            // failure.
            if (std::chrono::steady_clock::now() > giveUp) {
                gaveUp = true;
                return;
            }
        }
    };
    std::thread flooders[] = {std::thread(flood), std::thread(flood)};
    const bool fullFirst = waitUntil([&] { return full.load(); }, 10000); // before the loop starts
    // Both the timer and the key event it posts need Qt's event handling, so they arrive only if
    // the message loop lets Qt run between messages.
    QTimer::singleShot(30, [&] {
        timerFired = true;
        QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    });
    QMSG msg{};
    // The condition is looked at only after WinGetMsg returns and its message is dispatched, so a
    // key without a following message could leave the loop waiting.
    while (!(timerFired && widget.keys > 0) && WinGetMsg(testHab(), &msg, NULLHANDLE, 0, 0))
        WinDispatchMsg(testHab(), &msg);
    // The flag must be set before the joins, or they would last until the flooders give up.
    stop = true;
    for (auto &flooder : flooders)
        flooder.join();
    EXPECT_TRUE(fullFirst);
    EXPECT_FALSE(gaveUp) << "Qt's events waited for the flood to end";
    EXPECT_TRUE(timerFired);
    EXPECT_EQ(widget.keys, 1);
}

} // namespace

// The recording's frame queue: whole frames in order through reused buffers, drops counted
// when the writer falls behind, what each kind of close leaves the writer, and a real
// producer and writer thread (these run under ThreadSanitizer too).
#include "platform/cameramgr/RecordingQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <thread>

namespace {

// A frame whose every value is its number, so a frame taken half written shows.
struct TestFrame
{
    std::array<int, 256> values {};
};

using Queue = RecordingQueue<TestFrame>;

bool Offer(Queue& queue, int number)
{
    TestFrame* frame = queue.Acquire();
    if (!frame)
        return false;
    frame->values.fill(number);
    queue.Push();
    return true;
}

// Takes one frame and gives back its number (-1: none left to take).
int TakeOne(Queue& queue)
{
    TestFrame* frame = queue.Take();
    if (!frame)
        return -1;
    const int number = frame->values.front();
    for (const int v : frame->values)
        EXPECT_EQ(v, number) << "a frame taken before it was whole";
    queue.Release();
    return number;
}

} // namespace

TEST(RecordingQueue, FramesComeOutInOrderThroughTheSameFewBuffers)
{
    Queue queue(3);
    std::set<const TestFrame*> buffers;
    std::vector<int> taken;
    for (int i = 0; i < 10; ++i) {
        // Two in flight at a time: the writer is always one frame behind.
        TestFrame* frame = queue.Acquire();
        ASSERT_NE(frame, nullptr);
        buffers.insert(frame);
        frame->values.fill(i);
        queue.Push();
        if (i > 0)
            taken.push_back(TakeOne(queue));
    }
    taken.push_back(TakeOne(queue));
    EXPECT_EQ(taken, (std::vector<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(buffers.size(), 3u); // no buffer made per frame
    EXPECT_EQ(queue.Written(), 10u);
    EXPECT_EQ(queue.Dropped(), 0u);
}

TEST(RecordingQueue, AFullQueueDropsAndCountsTheFrameAndAClosedOneRefusesQuietly)
{
    Queue queue(2);
    EXPECT_TRUE(Offer(queue, 0));
    EXPECT_TRUE(Offer(queue, 1));
    EXPECT_FALSE(Offer(queue, 2)); // the writer still holds both: dropped
    EXPECT_EQ(queue.Dropped(), 1u);

    // The frame in the writer's hands keeps its buffer until released.
    TestFrame* inHand = queue.Take();
    ASSERT_NE(inHand, nullptr);
    EXPECT_FALSE(Offer(queue, 3));
    queue.Release();
    EXPECT_TRUE(Offer(queue, 4));
    EXPECT_EQ(queue.Dropped(), 2u);

    queue.Close(Queue::Rest::Keep);
    EXPECT_FALSE(Offer(queue, 5)); // after the end: refused, not a lost frame
    EXPECT_EQ(queue.Dropped(), 2u);
    EXPECT_EQ(TakeOne(queue), 1);
    EXPECT_EQ(TakeOne(queue), 4);
    EXPECT_EQ(TakeOne(queue), -1);
}

TEST(RecordingQueue, WhatEachCloseLeavesTheWriter)
{
    using enum Queue::Rest;
    const struct
    {
        const char* name;
        Queue::Rest first;
        Queue::Rest then; // a second close, later
        bool frameInHand;
        std::vector<int> takenAfterClose;
        std::uint64_t discarded;
    } cases[] = {
        {"keep: every queued frame", Keep, Keep, false, {0, 1, 2}, 0},
        {"keep with one in hand", Keep, Keep, true, {1, 2}, 0},
        {"discard: nothing", Discard, Discard, false, {}, 3},
        {"discard with one in hand: it is finished, the rest not", Discard, Discard, true, {}, 2},
        {"keep, then discard: a drain cut short", Keep, Discard, false, {}, 3},
        {"discard, then keep: nothing comes back", Discard, Keep, false, {}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Queue queue(4);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(Offer(queue, i));
        TestFrame* inHand = c.frameInHand ? queue.Take() : nullptr;
        queue.Close(c.first);
        queue.Close(c.then);
        if (inHand) {
            EXPECT_EQ(inHand->values.front(), 0);
            queue.Release();
        }
        std::vector<int> taken;
        for (int n = TakeOne(queue); n >= 0; n = TakeOne(queue))
            taken.push_back(n);
        EXPECT_EQ(taken, c.takenAfterClose);
        EXPECT_EQ(queue.Discarded(), c.discarded);
        EXPECT_TRUE(queue.Closed());
    }
}

TEST(RecordingQueue, AHeldWriterFillsTheQueueAndCatchesUpOnRelease)
{
    Queue queue(3);
    queue.Hold(true);
    std::vector<int> taken;
    std::thread writer([&] {
        for (int n = TakeOne(queue); n >= 0; n = TakeOne(queue))
            taken.push_back(n);
        queue.Finished();
    });
    for (int i = 0; i < 5; ++i)
        Offer(queue, i);
    queue.WaitIdle(); // held: does not wait for the writer
    EXPECT_EQ(queue.Written(), 0u);
    EXPECT_EQ(queue.Dropped(), 2u);

    queue.Hold(false);
    queue.WaitIdle();
    EXPECT_EQ(queue.Written(), 3u);
    queue.Close(Queue::Rest::Keep);
    queue.WaitIdle(); // closed: until the writer has finished
    writer.join();
    EXPECT_EQ(taken, (std::vector<int> {0, 1, 2}));
}

TEST(RecordingQueue, ADiscardingCloseReachesAHeldWriter)
{
    Queue queue(2);
    queue.Hold(true);
    Offer(queue, 0);
    std::thread writer([&] { EXPECT_EQ(TakeOne(queue), -1); });
    queue.Close(Queue::Rest::Discard);
    writer.join(); // no hang: the teardown of a recording whose writer is stuck behind
}

TEST(RecordingQueue, AProducerAndAWriterThreadNeverShareAFrame)
{
    constexpr int kFrames = 2000;
    Queue queue(4);
    std::vector<int> taken;
    std::thread writer([&] {
        for (int n = TakeOne(queue); n >= 0; n = TakeOne(queue))
            taken.push_back(n);
        queue.Finished();
    });
    int offered = 0;
    for (int i = 0; i < kFrames; ++i)
        offered += Offer(queue, i) ? 1 : 0;
    queue.Close(Queue::Rest::Keep);
    queue.WaitIdle();
    writer.join();

    EXPECT_EQ(int(taken.size()), offered);
    EXPECT_EQ(std::uint64_t(offered) + queue.Dropped(), std::uint64_t(kFrames));
    EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end());
}

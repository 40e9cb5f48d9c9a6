// The queue between threads: order, the end of the stream, abort and flush, the bytes it counts,
// and that nobody stays blocked on either side once the queue is closed or aborted.
#include "engine/media/BoundedQueue.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace kestrel {
namespace {

using namespace std::chrono_literals;

TEST(BoundedQueueTest, ItemsQueuedBeforeCloseAreStillTakenInOrder) {
    TBoundedQueue<int> queue(4);
    ASSERT_TRUE(queue.Push(1));
    ASSERT_TRUE(queue.Push(2));
    queue.Close();
    EXPECT_FALSE(queue.Push(3));
    int item = 0;
    EXPECT_EQ(queue.Pop(item), TQueueResult::Item);
    EXPECT_EQ(item, 1);
    EXPECT_EQ(queue.TryPop(item), TQueueResult::Item);
    EXPECT_EQ(item, 2);
    EXPECT_EQ(queue.Pop(item), TQueueResult::Closed);
    EXPECT_EQ(queue.TryPop(item), TQueueResult::Closed);
}

TEST(BoundedQueueTest, AbortDropsWhatIsQueuedAndRefusesBothSides) {
    TBoundedQueue<int> queue(4);
    ASSERT_TRUE(queue.Push(1));
    queue.Abort();
    int item = 0;
    EXPECT_EQ(queue.Pop(item), TQueueResult::Aborted);
    EXPECT_FALSE(queue.Push(2));
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(BoundedQueueTest, FlushEmptiesAndCountsASerial) {
    TBoundedQueue<int> queue(4);
    ASSERT_TRUE(queue.Push(1));
    const std::uint64_t before = queue.Serial();
    queue.Flush();
    EXPECT_EQ(queue.Serial(), before + 1);
    int item = 0;
    EXPECT_EQ(queue.TryPop(item), TQueueResult::Empty);
    ASSERT_TRUE(queue.Push(2)); // still open
    EXPECT_EQ(queue.Pop(item), TQueueResult::Item);
    EXPECT_EQ(item, 2);
}

// Bytes follows every way an item enters or leaves: push, pop, flush and abort.
TEST(BoundedQueueTest, BytesCountWhatIsQueued) {
    struct TOwnValue {
        std::int64_t operator()(int item) const { return item; }
    };
    TBoundedQueue<int, TOwnValue> queue(8);
    ASSERT_TRUE(queue.Push(10));
    ASSERT_TRUE(queue.Push(5));
    EXPECT_EQ(queue.Bytes(), 15);
    int item = 0;
    ASSERT_EQ(queue.TryPop(item), TQueueResult::Item);
    EXPECT_EQ(queue.Bytes(), 5);
    ASSERT_TRUE(queue.Push(7));
    queue.Flush();
    EXPECT_EQ(queue.Bytes(), 0);
    ASSERT_TRUE(queue.Push(3));
    EXPECT_EQ(queue.Bytes(), 3);
    queue.Abort();
    EXPECT_EQ(queue.Bytes(), 0);
}

// A producer waiting on a full queue and a consumer waiting on an empty one are both released,
// by close or by abort, as a stopping conversion needs.
TEST(BoundedQueueTest, WaitersAreReleasedByCloseAndAbort) {
    enum class TEnd { Close, Abort };
    for (const TEnd end : {TEnd::Close, TEnd::Abort}) {
        TBoundedQueue<int> full(1);
        ASSERT_TRUE(full.Push(1));
        auto producer = std::async(std::launch::async, [&] { return full.Push(2); });
        TBoundedQueue<int> empty(1);
        auto consumer = std::async(std::launch::async, [&] {
            int item = 0;
            return empty.Pop(item);
        });
        // Neither can finish while the queues stay as they are.
        EXPECT_EQ(producer.wait_for(50ms), std::future_status::timeout);
        EXPECT_EQ(consumer.wait_for(0ms), std::future_status::timeout);
        if (end == TEnd::Close) {
            full.Close();
            empty.Close();
        } else {
            full.Abort();
            empty.Abort();
        }
        EXPECT_FALSE(producer.get());
        EXPECT_EQ(consumer.get(),
                  end == TEnd::Close ? TQueueResult::Closed : TQueueResult::Aborted);
    }
}

TEST(BoundedQueueTest, AFullQueueMakesRoomWhenAnItemIsTaken) {
    TBoundedQueue<int> queue(2);
    constexpr int count = 1000;
    auto producer = std::async(std::launch::async, [&] {
        for (int i = 0; i < count; ++i) {
            if (!queue.Push(int{i})) {
                return false;
            }
        }
        queue.Close();
        return true;
    });
    int expected = 0;
    int item = 0;
    while (queue.Pop(item) == TQueueResult::Item) {
        EXPECT_EQ(item, expected++);
        EXPECT_LE(queue.Size(), 2u);
    }
    EXPECT_TRUE(producer.get());
    EXPECT_EQ(expected, count);
}

} // namespace
} // namespace kestrel

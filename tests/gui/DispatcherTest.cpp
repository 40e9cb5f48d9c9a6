// The program's main-thread dispatcher: hand-overs from workers run on the main thread while it
// pumps, and a failure comes back to the worker that handed over.
#include "app/QtDispatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace kestrel {
namespace {

// Pumps until the flag is set; bounded so that a broken hand-over fails instead of hanging.
bool pumpUntil(TQtDispatcher& dispatcher, const std::atomic<bool>& done) {
    for (int round = 0; round < 100000 && !done; ++round) {
        dispatcher.pump();
        std::this_thread::yield();
    }
    return done;
}

TEST(QtDispatcherTest, WorkersHandOverToTheMainThreadInOrder) {
    TQtDispatcher dispatcher;
    EXPECT_TRUE(dispatcher.isMainThread());
    std::vector<int> order;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        EXPECT_FALSE(dispatcher.isMainThread());
        for (int i = 0; i < 50; ++i) {
            dispatcher.runSync([&, i] {
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                order.push_back(i);
            });
        }
        done = true;
    });
    EXPECT_TRUE(pumpUntil(dispatcher, done));
    worker.join();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    }
}

TEST(QtDispatcherTest, AFailureReachesTheWorker) {
    TQtDispatcher dispatcher;
    std::atomic<bool> done{false};
    std::string caught;
    std::thread worker([&] {
        try {
            dispatcher.runSync([] { throw std::runtime_error("handler failed"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        done = true;
    });
    EXPECT_TRUE(pumpUntil(dispatcher, done));
    worker.join();
    EXPECT_EQ(caught, "handler failed");
}

TEST(QtDispatcherTest, OnTheMainThreadTheCallRunsAtOnce) {
    TQtDispatcher dispatcher;
    bool ran = false;
    dispatcher.runSync([&] { ran = true; });
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace kestrel

// Hands work from worker threads to the program's main thread and waits for it.
#include "MainThreadDispatcher.h"

#include <algorithm>
#include <atomic>

namespace kestrel {
namespace {

// Atomic so that a worker thread reading the dispatcher sees the pointer stored at start-up; it
// stays null until SetMainThreadDispatcher runs.
std::atomic<IMainThreadDispatcher*> g_dispatcher{nullptr};

} // namespace

IMainThreadDispatcher* MainThreadDispatcher() {
    return g_dispatcher.load();
}

void SetMainThreadDispatcher(IMainThreadDispatcher* dispatcher) {
    g_dispatcher.store(dispatcher);
}

TQueueDispatcher::TQueueDispatcher() : m_mainThread(std::this_thread::get_id()) {}

bool TQueueDispatcher::isMainThread() const {
    return std::this_thread::get_id() == m_mainThread;
}

void TQueueDispatcher::runSync(const std::function<void()>& function) {
    // On the main thread the function runs inline, because a queued call there would wait for a
    // pump that only this same thread could run.
    if (isMainThread()) {
        function();
        return;
    }
    // Shared so the Call lives until the last of this waiter and pump() lets go of it.
    auto call = std::make_shared<Call>();
    call->function = function;
    std::unique_lock lock(m_mutex);
    m_calls.push_back(call);
    m_queued.notify_all();
    // Waits under m_mutex for this call's own flag; several workers may wait at once, and every
    // finished call wakes each of them to check its own flag.
    m_finished.wait(lock, [&] { return call->done; });
    if (call->error) {
        std::rethrow_exception(call->error);
    }
}

void TQueueDispatcher::pump() {
    std::deque<std::shared_ptr<Call>> calls;
    {
        std::lock_guard lock(m_mutex);
        // The queue is swapped out so the functions run without the lock and may queue further
        // calls; those calls run at the next pump.
        calls.swap(m_calls);
    }
    for (const auto& call : calls) {
        try {
            call->function();
        } catch (...) {
            call->error = std::current_exception();
        }
        // done is set under the same mutex that the waiter's predicate reads, so its wake-up
        // cannot be missed.
        std::lock_guard lock(m_mutex);
        call->done = true;
        m_finished.notify_all();
    }
}

bool TQueueDispatcher::pumpUntil(const std::function<bool()>& done,
                                 std::chrono::milliseconds timeout) {
    // The predicate may turn true without a hand-over, so the wait is sliced.
    constexpr auto kSlice = std::chrono::milliseconds(10);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump();
        if (done()) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        std::unique_lock lock(m_mutex);
        // Sleeps at most one slice and wakes early when runSync queues a call; a 25 ms timeout
        // waits in slices of about 10, 10 and 5 ms.
        m_queued.wait_until(lock, std::min(deadline, now + kSlice),
                            [&] { return !m_calls.empty(); });
    }
}

} // namespace kestrel

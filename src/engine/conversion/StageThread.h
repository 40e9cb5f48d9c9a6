// A stage of a conversion on a thread of its own, fed through a bounded queue, and the end of
// such a thread: joined, with what ended it raised once on the joining thread.
#pragma once

#include "engine/media/BoundedQueue.h"

#include <exception>
#include <functional>
#include <thread>

namespace kestrel {

inline void JoinStage(std::thread& thread, std::exception_ptr& failure) {
    if (thread.joinable()) {
        thread.join();
    }
    if (failure) {
        std::exception_ptr raised = failure;
        failure = nullptr;
        std::rethrow_exception(raised);
    }
}

// Items go in through a queue a few items deep; the work handles them one at a time on the
// stage's thread, and is called once with nullptr when the stream has ended. A failure ends the
// thread: Push refuses from then on and Finish raises it.
template <class TItem> class TStageThread {
public:
    using TWork = std::function<void(TItem* item)>;

    TStageThread(TWork work, std::size_t depth) : m_work(std::move(work)), m_items(depth) {
        m_thread = std::thread([this] { run(); });
    }
    TStageThread(const TStageThread&) = delete;
    TStageThread& operator=(const TStageThread&) = delete;
    // Aborts and joins: nothing of the stream is used after this.
    ~TStageThread() { Abort(); }

    // Waits while the queue is full. False (the item untouched) once the thread has ended by a
    // failure or the stage is aborted.
    bool Push(TItem&& item) { return m_items.Push(std::move(item)); }
    // No more items: returns once they are handled and the thread has ended, raising the
    // failure that ended it, if any. Called by the one thread that pushes.
    void Finish() {
        m_items.Close();
        JoinStage(m_thread, m_failure);
    }
    // Wakes and refuses everyone at once, dropping what is queued, without waiting for the
    // thread: a producer blocked in Push returns.
    void Refuse() { m_items.Abort(); }
    // Refuses and returns when the thread has ended.
    void Abort() {
        Refuse();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    void run() {
        try {
            TItem item;
            for (;;) {
                const TQueueResult result = m_items.Pop(item);
                if (result == TQueueResult::Aborted) {
                    break;
                }
                m_work(result == TQueueResult::Item ? &item : nullptr);
                item = TItem();
                if (result == TQueueResult::Closed) {
                    break;
                }
            }
        } catch (...) {
            m_failure = std::current_exception();
        }
        // The producer may be waiting for room; after a failure it must not wait for ever.
        m_items.Abort();
    }

    TWork m_work;
    TBoundedQueue<TItem> m_items;
    std::exception_ptr m_failure; // set by the thread before it ends
    std::thread m_thread;
};

} // namespace kestrel

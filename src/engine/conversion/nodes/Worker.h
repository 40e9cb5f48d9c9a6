// A thread of a conversion and the queue that feeds the nodes placed on it.
#pragma once

#include "Node.h"
#include "engine/media/BoundedQueue.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace kestrel {

struct TRoutedItem {
    TNode* Target = nullptr; // null for a barrier
    TItem Item;
};

// One queue for every node of the thread, so that what one sender hands over arrives in the
// order sent. Without a thread of its own it is the reading thread's inbox: unbounded, so that
// no worker ever waits for the reader, and drained by the reader at its safe points.
class TWorker {
public:
    // depth 0: the reading thread's inbox.
    TWorker(std::string name, std::size_t depth, const TNodeContext& context, TFailures& failures);
    TWorker(const TWorker&) = delete;
    TWorker& operator=(const TWorker&) = delete;
    // Refuses and joins.
    ~TWorker();

    const std::string& Name() const { return m_name; }
    bool Threaded() const { return m_depth > 0; }
    void Start();
    // Waits while the queue is full; false once the worker is refused.
    bool Push(TNode& target, TItem&& item);
    // Returns once everything pushed before has been handled, or the worker has ended.
    void Sync();
    // The inbox: handles everything waiting, on the calling thread.
    void Drain();
    // No more items: returns once every one is handled and the thread has ended.
    void Finish();
    // Wakes and refuses every sender at once, dropping what is queued, without waiting.
    void Refuse();

private:
    void run();
    void ended();

    std::string m_name;
    std::size_t m_depth;
    const TNodeContext& m_context;
    TFailures& m_failures;
    TBoundedQueue<TRoutedItem> m_queue;
    std::mutex m_mutex; // a leaf: guards the barrier figures
    std::condition_variable m_synced;
    std::uint64_t m_asked = 0;
    std::uint64_t m_done = 0;
    bool m_ended = false;
    std::thread m_thread;
};

} // namespace kestrel

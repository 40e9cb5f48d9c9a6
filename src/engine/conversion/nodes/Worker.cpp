/*
 * Runs a queue of routed items, either on a thread of its own or, with depth 0, as an inbox that
 * the reading thread drains itself. Push queues an item for a target node. run or Drain hands each
 * item to Dispatch in the order pushed. Sync pushes a numbered barrier and waits until the thread
 * has reached it or has ended. Finish closes the queue and joins. Refuse and the destructor abort
 * the queue so that blocked senders and waiters wake.
 */
#include "Worker.h"

#include <limits>

namespace kestrel {

TWorker::TWorker(std::string name, std::size_t depth, const TNodeContext& context,
                 TFailures& failures)
    : m_name(std::move(name)), m_depth(depth), m_context(context), m_failures(failures),
      m_queue(depth > 0 ? depth : std::numeric_limits<std::size_t>::max()) {}

TWorker::~TWorker() {
    // Aborting first wakes a thread blocked in Pop, so the join below can return.
    Refuse();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void TWorker::Start() {
    if (Threaded()) {
        m_thread = std::thread([this] { run(); });
    }
}

bool TWorker::Push(TNode& target, TItem&& item) {
    return m_queue.Push(TRoutedItem{&target, std::move(item)});
}

void TWorker::Sync() {
    // Without a thread no barrier would ever be answered.
    if (!m_thread.joinable()) {
        return;
    }
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        // Tickets rise, and barriers are handled in order, so a later barrier being done also
        // covers this one; hence the >= wait.
        ticket = ++m_asked;
    }
    TItem barrier;
    barrier.Kind = TItemKind::Barrier;
    barrier.Ticket = ticket;
    // A refused push means no barrier will come, so waiting would never end.
    if (!m_queue.Push(TRoutedItem{nullptr, std::move(barrier)})) {
        return;
    }
    std::unique_lock lock(m_mutex);
    m_synced.wait(lock, [&] { return m_done >= ticket || m_ended; });
}

void TWorker::Drain() {
    TRoutedItem routed;
    while (m_queue.TryPop(routed) == TQueueResult::Item) {
        Dispatch(*routed.Target, routed.Item, m_context);
        // Resetting destroys the handled item now, rather than keeping it until the next pop.
        routed = TRoutedItem();
    }
}

void TWorker::Finish() {
    m_queue.Close();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void TWorker::Refuse() {
    m_queue.Abort();
}

void TWorker::run() {
    TRoutedItem routed;
    try {
        // Closed or Aborted ends the loop; after a close every queued item has been handled.
        while (m_queue.Pop(routed) == TQueueResult::Item) {
            if (routed.Target == nullptr) {
                {
                    std::lock_guard lock(m_mutex);
                    m_done = routed.Item.Ticket;
                }
                m_synced.notify_all();
            } else {
                Dispatch(*routed.Target, routed.Item, m_context);
            }
            routed = TRoutedItem();
        }
    } catch (const TRefused&) {
        // The run is being stopped by a failure already recorded.
    } catch (...) {
        // Any other exception is recorded, and ended then aborts the queue so no sender or Sync
        // waits for this thread.
        m_failures.Record(std::current_exception());
    }
    ended();
}

void TWorker::ended() {
    // Senders waiting for room must not wait for ever, nor a barrier that will not come.
    m_queue.Abort();
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_synced.notify_all();
}

} // namespace kestrel

// The queue between two threads: conversion stages running on threads of their own, and the
// player's read thread and its decoders.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace kestrel {

enum class TQueueResult {
    Item,    // an item was taken
    Empty,   // nothing waiting (only from TryPop)
    Closed,  // the producer ended the stream and every item has been taken
    Aborted, // the work is stopping: items still queued are dropped
};

// Counts no bytes: for queues bounded by their number of items alone.
struct TItemsOnly {
    template <class T> std::int64_t operator()(const T&) const { return 0; }
};

// Holds at most Capacity items. Close is the end of the stream (items queued before it are still
// taken); Abort wakes and refuses everyone at once, on both sides. Flush drops what is queued and
// counts a new serial number, so a consumer can tell items of before and after apart. The mutex
// is a leaf: nothing is called and no other lock is taken while it is held. BytesOf tells what
// an item counts in Bytes, for producers that bound the queue by size as well.
template <class T, class BytesOf = TItemsOnly> class TBoundedQueue {
public:
    explicit TBoundedQueue(std::size_t capacity) : m_capacity(capacity > 0 ? capacity : 1) {}
    TBoundedQueue(const TBoundedQueue&) = delete;
    TBoundedQueue& operator=(const TBoundedQueue&) = delete;

    // Waits while the queue is full; false (the item untouched) once closed or aborted.
    bool Push(T&& item) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_aborted || m_closed || m_items.size() < m_capacity; });
        if (m_aborted || m_closed) {
            return false;
        }
        m_bytes += BytesOf{}(item);
        m_items.push_back(std::move(item));
        m_changed.notify_all();
        return true;
    }

    // Waits for an item, the end of the stream or an abort.
    TQueueResult Pop(T& item) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_aborted || m_closed || !m_items.empty(); });
        return take(item);
    }

    TQueueResult TryPop(T& item) {
        std::lock_guard lock(m_mutex);
        return take(item);
    }

    void Close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

    void Abort() {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
        m_items.clear();
        m_bytes = 0;
        m_changed.notify_all();
    }

    void Flush() {
        std::lock_guard lock(m_mutex);
        m_items.clear();
        m_bytes = 0;
        ++m_serial;
        m_changed.notify_all();
    }

    std::uint64_t Serial() const {
        std::lock_guard lock(m_mutex);
        return m_serial;
    }

    std::size_t Size() const {
        std::lock_guard lock(m_mutex);
        return m_items.size();
    }

    std::int64_t Bytes() const {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }

private:
    TQueueResult take(T& item) {
        if (m_aborted) {
            return TQueueResult::Aborted;
        }
        if (m_items.empty()) {
            return m_closed ? TQueueResult::Closed : TQueueResult::Empty;
        }
        m_bytes -= BytesOf{}(m_items.front());
        item = std::move(m_items.front());
        m_items.pop_front();
        m_changed.notify_all();
        return TQueueResult::Item;
    }

    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<T> m_items;
    std::int64_t m_bytes = 0;
    bool m_closed = false;
    bool m_aborted = false;
    std::uint64_t m_serial = 0;
};

} // namespace kestrel

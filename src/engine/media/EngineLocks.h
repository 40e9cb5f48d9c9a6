// The engine's lock discipline: a per-thread count of held engine locks, the guard that keeps
// it, and the one way the engine hands work to the main thread.
#pragma once

#include <functional>
#include <mutex>

namespace kestrel {

// Kept by every engine lock guard; debug builds assert the count is zero wherever the engine
// hands over to the main thread or raises an event.
void EngineLockTaken();
void EngineLockReleased();
void AssertNoEngineLockHeld();

// std::lock_guard that counts itself as a held engine lock.
template <class Mutex> class TEngineLockGuard {
public:
    explicit TEngineLockGuard(Mutex& mutex) : m_mutex(mutex) {
        m_mutex.lock();
        EngineLockTaken();
    }
    TEngineLockGuard(const TEngineLockGuard&) = delete;
    TEngineLockGuard& operator=(const TEngineLockGuard&) = delete;
    ~TEngineLockGuard() {
        EngineLockReleased();
        m_mutex.unlock();
    }

private:
    Mutex& m_mutex;
};

// Runs the call on the main thread through the installed dispatcher, waiting for it, when
// handOver is set and the caller is another thread; otherwise runs it here. The caller must hold
// no engine lock.
void RunOnMainThread(bool handOver, const std::function<void()>& call);

} // namespace kestrel

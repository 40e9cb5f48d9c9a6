// Hands work from worker threads to the program's main thread and waits for it.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kestrel {

// The GUI implements this with blocking queued calls into its event loop; the command-line tool
// and the tests use TQueueDispatcher. Every wait of the main thread on a worker must pump, or a
// worker blocked in runSync never gets its answer.
class IMainThreadDispatcher {
public:
    virtual ~IMainThreadDispatcher() = default;
    virtual bool isMainThread() const = 0;
    // Runs the function on the main thread and returns when it has run; an exception it throws
    // is raised again in the caller. Called on the main thread, it runs at once.
    virtual void runSync(const std::function<void()>& function) = 0;
    // On the main thread: runs every hand-over waiting at this moment.
    virtual void pump() = 0;
};

// The process's dispatcher, or null when none is installed (work then runs on the calling
// thread). Installed once at start-up, before any worker thread exists.
IMainThreadDispatcher* MainThreadDispatcher();
void SetMainThreadDispatcher(IMainThreadDispatcher* dispatcher);

// A plain queue: the thread that creates it is the main thread, and hand-overs run when that
// thread calls pump() or pumpFor().
class TQueueDispatcher : public IMainThreadDispatcher {
public:
    TQueueDispatcher();

    bool isMainThread() const override;
    void runSync(const std::function<void()>& function) override;
    void pump() override;
    // Pumps until the predicate holds or the time is up; true when the predicate held.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

private:
    struct Call {
        std::function<void()> function;
        bool done = false;
        std::exception_ptr error;
    };

    std::thread::id m_mainThread;
    std::mutex m_mutex;
    std::condition_variable m_queued;   // a call was queued
    std::condition_variable m_finished; // a call was run
    std::deque<std::shared_ptr<Call>> m_calls;
};

} // namespace kestrel

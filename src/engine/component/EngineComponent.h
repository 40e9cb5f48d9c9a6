// The conversion engine as the application sees it: library loading, a queue of tasks, their
// outputs, running them one after another (or in parallel), and four events.
#pragma once

#include "EngineTypes.h"
#include "Transcoder.h"
#include "engine/media/MediaComponent.h"
#include "engine/media/MediaProbe.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class TEngine;
using TProgressEvent = std::function<void(TEngine& sender, const TProgressInfo& info)>;
using TTerminateEvent = std::function<void(TEngine& sender, const TTerminateInfo& info)>;
using TCustomHookEvent = std::function<void(TEngine& sender, THookInfo& info)>;
using TPreviewBitmapEvent = std::function<void(TEngine& sender, const TPreviewInfo& info)>;

// Threads: every operation is called on the main thread. In threaded mode each task converts on
// a worker thread of its own; progress events are handed to the main thread (when
// TriggerEventInMainThread is on and a dispatcher is installed) while the worker waits;
// termination reports run on short-lived threads of their own and are never handed over, so a
// handler that touches windows must hand its work to the main thread itself. The end-of-queue
// notice (TaskIndex -1) comes after every task's report has run.
//
// Lock order (a lock may be taken while holding only locks listed before it):
//   1. the event locks m_progressLock, m_previewLock, m_hookLock: outermost, held only around a
//      handler that runs directly on a worker thread (never around a hand-over: the main thread
//      runs handed-over events one at a time itself); the hook event also holds its picture's
//      canvas lock, so hook handlers must not hand over to the main thread;
//   2. m_terminateLock (recursive: a task that cannot start terminates inside startNext);
//   3. leaves, under which nothing else is taken and nothing is called: m_listMutex,
//      m_handlerMutex, m_gateMutex, m_reportMutex, each task's m_previewMutex, m_errorMutex and
//      m_threadMutex, the mutex of each queue between a conversion's stages (BoundedQueue.h),
//      and the process-wide codec lock (CodecLock.h).
// No event is raised, nothing is handed to the main thread (runSync) and no other thread is
// waited for while any of 2 or 3 is held; TEngineLockGuard counts them and debug builds assert
// it at every hand-over. Condition waits release their lock while they wait.
class TEngine : public TMediaComponent {
public:
    TEngine();
    TEngine(const TEngine&) = delete;
    TEngine& operator=(const TEngine&) = delete;
    ~TEngine() override;

    // Looks in the folder first, then through the system's search; false with LastError.
    bool LoadLibraries(const std::string& path);
    bool LibrariesLoaded() const;

    // The index of the new task, or -1 with LastError. Raises "Cannot AddTask while working."
    int AddTask(const std::string& fileName, const TInputOptions* options);
    // False with LastError. Raises "Cannot SetOutputFile while working."
    bool SetOutputFile(int taskIndex, const std::string& fileName, const TOutputOptions* options);
    void RemoveTask(int taskIndex);
    // Allowed while idle and after the end-of-queue notice.
    void ClearTasks();
    int TaskCount() const;
    TMediaProbe* TaskProbe(int taskIndex, int fileIndex) const;

    // maxParallel > 0: that many tasks at once on worker threads, returning at once; 0: every
    // task on the calling thread, returning when the queue has ended.
    void StartTask(int maxParallel);
    // Workers stop at their next packet or frame until Resume.
    void Pause();
    void Resume();
    // No further task starts; running ones are asked to stop (and waited for, with wait);
    // tasks that never ran are reported with Finished false.
    void Stop(bool wait);

    int ProgressInterval() const { return m_progressIntervalMs.load(); }
    // Milliseconds; 100 or less is stored as 100.
    void SetProgressInterval(int milliseconds);
    TThreadPriority ThreadPriority() const { return m_priority; }
    void SetThreadPriority(TThreadPriority priority) { m_priority = priority; }
    bool TriggerEventInMainThread() const { return m_triggerInMainThread.load(); }
    void SetTriggerEventInMainThread(bool value) { m_triggerInMainThread.store(value); }
    void SetOnProgress(TProgressEvent handler);
    void SetOnTerminate(TTerminateEvent handler);
    // Runs on the worker thread, never handed over, with the picture's canvas locked.
    void SetOnCustomHook(TCustomHookEvent handler);
    // Handed to the main thread like progress.
    void SetOnPreviewBitmap(TPreviewBitmapEvent handler);
    bool Preview() const { return m_preview; }
    bool PreviewBitmap() const { return m_previewBitmap; }
    // Both apply to every task at once, running ones included.
    void SetPreview(bool preview);
    void SetPreviewBitmap(bool previewBitmap);
    const std::string& LastError() const { return m_lastError; }
    TMediaProbe& Probe() { return m_probe; }
    static const char* Version() { return "3.3"; }

private:
    struct TTaskEntry {
        std::unique_ptr<TCustomTranscoder> Task;
        // Declared after the task: they borrow its inputs and go first.
        std::array<std::unique_ptr<TMediaProbe>, kMaxFiles> Probes;
        std::array<std::optional<TInputOptions>, kMaxFiles> InputOptions;
        std::array<std::optional<TOutputOptions>, kMaxFiles> OutputOptions;
    };

    void checkIdle(const char* operation) const;
    TTaskEntry& entryAt(int taskIndex) const;
    int indexOf(const TCustomTranscoder* task) const;
    // The tasks as they are now, taken under the list lock and used after its release.
    std::vector<TCustomTranscoder*> taskList() const;
    // Hands the call to the main thread when asked to, else runs it here under the kind's lock.
    void raiseEvent(std::mutex& kindLock, const std::function<void()>& call);
    void startNext();
    void waitAtGate(const TCustomTranscoder& task);
    void taskProgress(TCustomTranscoder& task, const TTaskProgress& progress);
    void taskHook(TCustomTranscoder& task, THookFrame& frame);
    void taskPreview(TCustomTranscoder& task, const TBgrPicture& picture, int frameNumber,
                     std::int64_t ptsUs);
    void applyPreviewFlags();
    void taskTerminated(TCustomTranscoder* task);
    void raiseEndOfQueue();
    // Threaded, on a report thread of its own; the end-of-queue notice first waits for every
    // task report still running.
    void deliverTermination(const TTerminateInfo& info, bool endOfQueue);
    // Waits, pumping on the main thread, until every report thread has run.
    void waitForReports();
    // Applies an output record to a task in the documented order; returns the list of stream
    // keys for re-applying after the output opened.
    std::vector<std::pair<std::string, std::string>> applyOutputOptions(TCustomTranscoder& task,
                                                                        const TOutputOptions& o);
    void reapplyStreamKeys(TCustomTranscoder& task, const TOutputOptions& o,
                           std::vector<std::pair<std::string, std::string>>& keys);

    mutable std::mutex m_listMutex; // guards m_tasks
    std::vector<std::unique_ptr<TTaskEntry>> m_tasks;
    TMediaProbe m_probe;
    std::string m_lastError;

    std::atomic<int> m_progressIntervalMs{500};
    TThreadPriority m_priority = TThreadPriority::tpNormal;
    std::atomic<bool> m_triggerInMainThread{true};

    // Queue state, changed under m_terminateLock once the queue runs.
    std::recursive_mutex m_terminateLock;
    int m_finishedCount = 0;
    int m_nextIndex = -1;
    std::atomic<int> m_remaining{0};
    std::atomic<bool> m_queueEnded{false};
    bool m_threaded = false;
    std::atomic<bool> m_working{false};
    bool m_runningUnthreaded = false;
    bool m_endPending = false;

    std::mutex m_progressLock; // one progress event at a time on worker threads
    std::mutex m_hookLock;     // one hook event at a time
    std::mutex m_previewLock;  // one preview event at a time on worker threads
    std::mutex m_handlerMutex; // guards the four handlers
    TProgressEvent m_onProgress;
    TTerminateEvent m_onTerminate;
    TCustomHookEvent m_onCustomHook;
    TPreviewBitmapEvent m_onPreviewBitmap;
    bool m_preview = false;
    bool m_previewBitmap = false;

    std::mutex m_gateMutex; // guards m_paused
    std::condition_variable m_gate;
    bool m_paused = false;

    std::mutex m_reportMutex; // guards the two counts of report threads still running
    std::condition_variable m_reportDone;
    int m_taskReports = 0;
    int m_endReports = 0;
};

} // namespace kestrel

// The conversion engine as the application sees it: library loading, the task queue, running
// it and its events.
#include "EngineComponent.h"

#include "common/MainThreadDispatcher.h"
#include "common/TextUtil.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLocks.h"
#include "engine/media/LibraryLoader.h"

#include <thread>

namespace kestrel {

TEngine::TEngine() = default;

// Stops every task and waits for the detached report threads before the locks and handlers they
// use go away.
TEngine::~TEngine() {
    Stop(true);
    waitForReports();
    // An event in progress completes before the tasks go.
    { std::lock_guard lock(m_progressLock); }
    { std::lock_guard lock(m_hookLock); }
    { std::lock_guard lock(m_previewLock); }
    { std::lock_guard lock(m_terminateLock); }
    // The entries leave the list under the lock and are destroyed when this vector goes, after the
    // lock is released.
    std::vector<std::unique_ptr<TTaskEntry>> tasks;
    {
        TEngineLockGuard lock(m_listMutex);
        tasks.swap(m_tasks);
    }
}

// The path is set on the shared loader before loading; a failure keeps the loader's message in
// m_lastError.
bool TEngine::LoadLibraries(const std::string& path) {
    LibraryLoader().SetLibraryPath(path);
    if (!LibraryLoader().LoadLibs(kEngineLibraries)) {
        m_lastError = LibraryLoader().LastError();
        return false;
    }
    return true;
}

bool TEngine::LibrariesLoaded() const {
    return LibraryLoader().AreLibsLoaded(kEngineLibraries);
}

// Throws, e.g. "Cannot AddTask while working.", while a batch runs; calls that change the list
// start with it.
void TEngine::checkIdle(const char* operation) const {
    if (m_working) {
        throw EngineException(StrFormat("Cannot %s while working.", operation));
    }
}

TEngine::TTaskEntry& TEngine::entryAt(int taskIndex) const {
    TEngineLockGuard lock(m_listMutex);
    if (taskIndex < 0 || taskIndex >= static_cast<int>(m_tasks.size())) {
        throw EngineException(StrFormat("List index out of bounds (%d)", taskIndex));
    }
    return *m_tasks[static_cast<std::size_t>(taskIndex)];
}

// Linear search by pointer; -1 when the task is no longer in the list, which the event info then
// carries as its task index.
int TEngine::indexOf(const TCustomTranscoder* task) const {
    TEngineLockGuard lock(m_listMutex);
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks[i]->Task.get() == task) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int TEngine::AddTask(const std::string& fileName, const TInputOptions* options) {
    checkIdle("AddTask");
    auto entry = std::make_unique<TTaskEntry>();
    entry->Task = std::make_unique<TCustomTranscoder>();
    TCustomTranscoder& task = *entry->Task;
    try {
        task.Initialize();
        // Read before OpenInput adds the input, so it names the slot the input's options and probe
        // are stored in.
        const int inputIndex = task.InputCount();
        if (options != nullptr) {
            // A copy, with a blank FileName filled in from fileName; its extra options go in with
            // codec keys allowed, before the input is opened.
            TInputOptions copy = *options;
            if (copy.FileName.empty()) {
                copy.FileName = fileName;
            }
            entry->InputOptions[static_cast<std::size_t>(inputIndex)] = copy;
            task.ApplyOptionText(copy.ExtraOptions, true);
            task.ApplyInputRecord(copy);
        }
        // On any failure the new entry is dropped with this scope and -1 returned with the reason
        // in m_lastError; no task is added.
        if (!task.OpenInput(fileName)) {
            m_lastError = task.LastError();
            return -1;
        }
        auto probe = std::make_unique<TMediaProbe>();
        probe->Attach(task.InputContext(inputIndex));
        entry->Probes[static_cast<std::size_t>(inputIndex)] = std::move(probe);
    } catch (const std::exception& error) {
        m_lastError = error.what();
        return -1;
    }
    // Handlers are wired only once the input opened; each routes back through the engine, so
    // events carry the task's current index.
    task.SetOnProgress([this](TCustomTranscoder& source, const TTaskProgress& progress) {
        taskProgress(source, progress);
    });
    task.SetOnTerminate([this](TCustomTranscoder& source) { taskTerminated(&source); });
    task.SetPauseGate([this](const TCustomTranscoder& source) { waitAtGate(source); });
    task.SetOnPreviewBitmap(
        [this](TCustomTranscoder& source, const TBgrPicture& picture, int frameNumber,
               std::int64_t ptsUs) { taskPreview(source, picture, frameNumber, ptsUs); });
    // A new task takes the engine's preview setting as it is now; later changes reach it through
    // applyPreviewFlags.
    task.SetPreviewFlags(m_preview, m_previewBitmap);
    TEngineLockGuard lock(m_listMutex);
    m_tasks.push_back(std::move(entry));
    return static_cast<int>(m_tasks.size()) - 1;
}

bool TEngine::SetOutputFile(int taskIndex, const std::string& fileName,
                            const TOutputOptions* options) {
    checkIdle("SetOutputFile");
    try {
        TTaskEntry& entry = entryAt(taskIndex);
        TCustomTranscoder& task = *entry.Task;
        // At most kMaxFiles outputs per task; the next free slot is the current output count.
        if (task.OutputCount() >= kMaxFiles) {
            m_lastError = StrFormat("max output files %d reached", kMaxFiles);
            return false;
        }
        const auto outputIndex = static_cast<std::size_t>(task.OutputCount());
        std::vector<std::pair<std::string, std::string>> streamKeys;
        // Options are stored before the output is opened and that slot is cleared again if opening
        // fails; without options the slot is cleared.
        if (options != nullptr) {
            TOutputOptions copy = *options;
            if (copy.FileName.empty()) {
                copy.FileName = fileName;
            }
            entry.OutputOptions[outputIndex] = copy;
            streamKeys = applyOutputOptions(task, copy);
        } else {
            entry.OutputOptions[outputIndex].reset();
        }
        if (task.OpenOutput(fileName, options != nullptr && options->Join) < 0) {
            m_lastError = task.LastError();
            entry.OutputOptions[outputIndex].reset();
            return false;
        }
        if (options != nullptr) {
            // The stream keys that applyOutputOptions returned are applied again once the output
            // is open; the custom hook is bound only when these options ask for it, and then for
            // the whole task.
            reapplyStreamKeys(task, *options, streamKeys);
            if (options->CustomHook) {
                task.SetOnCustomHook([this](TCustomTranscoder& source, THookFrame& frame) {
                    taskHook(source, frame);
                });
            }
        }
        return true;
    } catch (const std::exception& error) {
        m_lastError = error.what();
        return false;
    }
}

void TEngine::RemoveTask(int taskIndex) {
    checkIdle("RemoveTask");
    // Declared outside the locked block so the entry is destroyed after the list lock is released.
    std::unique_ptr<TTaskEntry> removed;
    {
        TEngineLockGuard lock(m_listMutex);
        if (taskIndex < 0 || taskIndex >= static_cast<int>(m_tasks.size())) {
            throw EngineException(StrFormat("List index out of bounds (%d)", taskIndex));
        }
        removed = std::move(m_tasks[static_cast<std::size_t>(taskIndex)]);
        m_tasks.erase(m_tasks.begin() + taskIndex);
    }
}

void TEngine::ClearTasks() {
    // Allowed during a batch once its queue has ended; the reset counters leave the engine idle
    // and ready for StartTask.
    if (m_working && !m_queueEnded) {
        throw EngineException("Cannot ClearTasks while working.");
    }
    std::vector<std::unique_ptr<TTaskEntry>> tasks;
    {
        TEngineLockGuard lock(m_listMutex);
        tasks.swap(m_tasks);
    }
    tasks.clear(); // outside the lock: a finishing worker may still look up its index
    m_lastError.clear();
    TEngineLockGuard lock(m_terminateLock);
    m_finishedCount = 0;
    m_nextIndex = -1;
    m_remaining = 0;
    m_queueEnded = false;
    m_threaded = false;
    m_working = false;
}

int TEngine::TaskCount() const {
    TEngineLockGuard lock(m_listMutex);
    return static_cast<int>(m_tasks.size());
}

// Null for any out-of-range index, and for a file slot that holds no probe.
TMediaProbe* TEngine::TaskProbe(int taskIndex, int fileIndex) const {
    TEngineLockGuard lock(m_listMutex);
    if (taskIndex < 0 || taskIndex >= static_cast<int>(m_tasks.size()) || fileIndex < 0 ||
        fileIndex >= kMaxFiles) {
        return nullptr;
    }
    return m_tasks[static_cast<std::size_t>(taskIndex)]
        ->Probes[static_cast<std::size_t>(fileIndex)]
        .get();
}

void TEngine::StartTask(int maxParallel) {
    checkIdle("StartTask");
    {
        // A batch paused and then stopped must not start behind a shut gate.
        TEngineLockGuard lock(m_gateMutex);
        m_paused = false;
    }
    {
        TEngineLockGuard lock(m_terminateLock);
        m_finishedCount = 0;
        m_nextIndex = 0;
        m_remaining = TaskCount();
        m_queueEnded = false;
        // maxParallel 0 or less runs the tasks one after another on the calling thread, which
        // StartTask holds until all have ended.
        m_threaded = maxParallel > 0;
        m_working = true;
        if (m_threaded) {
            // Five tasks with maxParallel 2 start tasks 0 and 1 here, leaving m_remaining at 3;
            // each task that ends starts the next one from taskTerminated.
            for (int started = 0; started < maxParallel && m_remaining > 0; ++started) {
                startNext();
            }
        } else {
            m_runningUnthreaded = true;
        }
    }
    // An empty list gives no task to end, so the end-of-queue notice is raised here.
    if (m_remaining == 0 && TaskCount() == 0) {
        // Nothing could be added: the queue has ended at once, so a waiting batch finishes.
        raiseEndOfQueue();
    }
    if (m_threaded) {
        return;
    }
    // Unthreaded, each Start converts before returning, so this loop runs the queue to its end.
    while (m_remaining > 0) {
        startNext(); // converts on this thread
    }
    // taskTerminated holds the end notice back while tasks run on this thread; it is raised here,
    // after the last task has returned.
    bool endPending;
    {
        TEngineLockGuard lock(m_terminateLock);
        m_runningUnthreaded = false;
        endPending = m_endPending;
        m_endPending = false;
    }
    if (endPending) {
        raiseEndOfQueue();
    }
}

void TEngine::startNext() {
    // Decremented before the bounds check, so an index past the list still uses up a start.
    --m_remaining;
    TCustomTranscoder* task = nullptr;
    {
        TEngineLockGuard lock(m_listMutex);
        if (m_nextIndex < 0 || m_nextIndex >= static_cast<int>(m_tasks.size())) {
            return;
        }
        task = m_tasks[static_cast<std::size_t>(m_nextIndex)]->Task.get();
    }
    ++m_nextIndex;
    // The interval in milliseconds becomes microseconds: 500 gives 500000.
    task->SetProgressInterval(static_cast<std::int64_t>(m_progressIntervalMs.load()) * 1000);
    if (m_threaded) {
        task->StartThreaded(m_priority);
    } else {
        task->Start();
    }
}

void TEngine::Pause() {
    TEngineLockGuard lock(m_gateMutex);
    m_paused = true;
}

void TEngine::Resume() {
    TEngineLockGuard lock(m_gateMutex);
    m_paused = false;
    m_gate.notify_all();
}

// Called by a task's worker; blocks while paused and wakes on Resume or on a stop request, which
// Stop signals through m_gate.
void TEngine::waitAtGate(const TCustomTranscoder& task) {
    std::unique_lock lock(m_gateMutex);
    m_gate.wait(lock, [&] { return !m_paused || task.StopRequested(); });
}

void TEngine::Stop(bool wait) {
    // Zeroed first, so no task that ends from now on starts another.
    m_remaining = 0;
    const std::vector<TCustomTranscoder*> tasks = taskList();
    // Every running task hears the request before any is waited for, so N jobs stop together.
    for (TCustomTranscoder* task : tasks) {
        // Only tasks still working are asked; the gate is then woken so a paused one sees the
        // request.
        if (task->Working()) {
            task->RequestStop();
        }
    }
    {
        TEngineLockGuard lock(m_gateMutex);
        m_gate.notify_all(); // a paused worker must see the request
    }
    // Second pass, after every task has been asked; tasks already ended are skipped.
    for (TCustomTranscoder* task : tasks) {
        if (!task->Terminated()) {
            task->StopTask(wait);
        }
    }
}

void TEngine::SetProgressInterval(int milliseconds) {
    // Floors at 100 ms: 50 becomes 100, 250 stays 250.
    m_progressIntervalMs = milliseconds <= 100 ? 100 : milliseconds;
}

void TEngine::SetOnProgress(TProgressEvent handler) {
    TEngineLockGuard lock(m_handlerMutex);
    m_onProgress = std::move(handler);
}

void TEngine::SetOnTerminate(TTerminateEvent handler) {
    TEngineLockGuard lock(m_handlerMutex);
    m_onTerminate = std::move(handler);
}

void TEngine::taskProgress(TCustomTranscoder& task, const TTaskProgress& progress) {
    // The handler is copied under m_handlerMutex and called without it, so it can be replaced
    // while a call runs.
    TProgressEvent handler;
    {
        TEngineLockGuard lock(m_handlerMutex);
        handler = m_onProgress;
    }
    if (!handler) {
        return;
    }
    TProgressInfo info;
    info.TaskIndex = indexOf(&task);
    info.FileIndex = progress.FileIndex;
    info.FrameNumber = progress.FrameNumber;
    info.FPS = progress.FPS;
    info.Quality = progress.Quality;
    info.BitRate = progress.BitRate;
    info.CurrentSize = progress.CurrentSize;
    info.CurrentDuration = progress.CurrentDuration;
    info.TotalDuration = progress.TotalDuration;
    raiseEvent(m_progressLock, [&] { handler(*this, info); });
}

void TEngine::raiseEvent(std::mutex& kindLock, const std::function<void()>& call) {
    IMainThreadDispatcher* dispatcher = MainThreadDispatcher();
    // From a worker in main-thread mode the call runs on the main thread; otherwise the per-kind
    // lock keeps handlers of one kind from overlapping across workers, and no engine lock may be
    // held while it runs.
    if (m_triggerInMainThread && dispatcher != nullptr && !dispatcher->isMainThread()) {
        RunOnMainThread(true, call); // the main thread runs one handler at a time
        return;
    }
    AssertNoEngineLockHeld();
    std::lock_guard lock(kindLock);
    call();
}

void TEngine::SetOnCustomHook(TCustomHookEvent handler) {
    TEngineLockGuard lock(m_handlerMutex);
    m_onCustomHook = std::move(handler);
}

void TEngine::SetOnPreviewBitmap(TPreviewBitmapEvent handler) {
    TEngineLockGuard lock(m_handlerMutex);
    m_onPreviewBitmap = std::move(handler);
}

void TEngine::SetPreview(bool preview) {
    m_preview = preview;
    applyPreviewFlags();
}

void TEngine::SetPreviewBitmap(bool previewBitmap) {
    m_previewBitmap = previewBitmap;
    applyPreviewFlags();
}

void TEngine::applyPreviewFlags() {
    // A task may close its preview window through the main thread: no lock held then.
    for (TCustomTranscoder* task : taskList()) {
        task->SetPreviewFlags(m_preview, m_previewBitmap);
    }
}

std::vector<TCustomTranscoder*> TEngine::taskList() const {
    std::vector<TCustomTranscoder*> tasks;
    TEngineLockGuard lock(m_listMutex);
    for (const auto& entry : m_tasks) {
        tasks.push_back(entry->Task.get());
    }
    return tasks;
}

void TEngine::taskHook(TCustomTranscoder& task, THookFrame& frame) {
    TCustomHookEvent handler;
    {
        TEngineLockGuard lock(m_handlerMutex);
        handler = m_onCustomHook;
    }
    if (!handler) {
        return;
    }
    // The custom hook never goes through the main thread: it runs on the worker, one call at a
    // time across tasks, with the bitmap's canvas lock held for the call.
    AssertNoEngineLockHeld();
    std::lock_guard lock(m_hookLock);
    THookInfo info;
    info.TaskIndex = indexOf(&task);
    info.Bitmap = frame.Bitmap;
    info.FrameNumber = frame.FrameNumber;
    info.PTS = frame.PTS;
    {
        std::lock_guard canvas(frame.Bitmap->CanvasLock());
        handler(*this, info); // an exception goes back to the task, which logs it
    }
    // The handler's answers go back into the task's frame, which then writes the bitmap back or
    // unbinds the hook.
    frame.Update = info.Update;
    frame.StopHook = info.StopHook;
}

void TEngine::taskPreview(TCustomTranscoder& task, const TBgrPicture& picture, int frameNumber,
                          std::int64_t ptsUs) {
    TPreviewBitmapEvent handler;
    {
        TEngineLockGuard lock(m_handlerMutex);
        handler = m_onPreviewBitmap;
    }
    if (!handler) {
        return;
    }
    TPreviewInfo info;
    info.TaskIndex = indexOf(&task);
    // Points at the task's own picture, not a copy.
    info.Bitmap = &picture;
    info.FrameNumber = frameNumber;
    info.PTS = ptsUs;
    raiseEvent(m_previewLock, [&] { handler(*this, info); });
}

void TEngine::taskTerminated(TCustomTranscoder* task) {
    TTerminateInfo info;
    info.TaskIndex = indexOf(task);
    info.Finished = task->Finished();
    info.Exception = task->ErrorOccurred();
    info.ExceptionMsg = task->ExceptionMsg();
    bool threaded;
    bool endOfQueue = false;
    {
        TEngineLockGuard lock(m_terminateLock);
        // The report, the next start and the end check all happen under one lock, so tasks ending
        // together are counted and followed by starts one at a time.
        threaded = m_threaded;
        if (threaded) {
            // Only hands the report to a thread of its own; under the lock, so reports start in
            // the order the tasks ended and the end-of-queue notice comes after them.
            deliverTermination(info, false);
        }
        ++m_finishedCount;
        if (m_remaining > 0 && threaded) {
            startNext();
        }
        // The queue ends when nothing is left to start and as many tasks have ended as the list
        // holds: with three tasks, the third report makes m_finishedCount 3.
        if (m_remaining <= 0 && TaskCount() <= m_finishedCount) {
            if (m_runningUnthreaded) {
                // The task that just ended is still on this thread's stack; the notice follows
                // as soon as it has returned.
                m_endPending = true;
            } else if (threaded) {
                raiseEndOfQueue();
            } else {
                // Unthreaded and outside StartTask's loop, the notice is raised below, after this
                // task's report and outside the lock.
                endOfQueue = true;
            }
        }
    }
    if (!threaded) {
        // Unthreaded, the handler runs on this thread: after the lock is released.
        deliverTermination(info, false);
        if (endOfQueue) {
            raiseEndOfQueue();
        }
    }
}

void TEngine::raiseEndOfQueue() {
    // Only the first call per batch gets through; StartTask and ClearTasks reset the flag.
    // TaskIndex -1 marks the notice as the queue's end.
    if (m_queueEnded.exchange(true)) {
        return;
    }
    TTerminateInfo info;
    info.TaskIndex = -1;
    info.Finished = true;
    deliverTermination(info, true);
}

void TEngine::deliverTermination(const TTerminateInfo& info, bool endOfQueue) {
    TTerminateEvent handler;
    {
        TEngineLockGuard lock(m_handlerMutex);
        handler = m_onTerminate;
    }
    if (!handler) {
        return;
    }
    // Unthreaded, the handler runs right here on the task's thread.
    if (!m_threaded) {
        AssertNoEngineLockHeld();
        handler(*this, info);
        return;
    }
    {
        std::lock_guard lock(m_reportMutex);
        // Counted before the thread starts, so waitForReports and the end-of-queue thread see the
        // report at once.
        ++(endOfQueue ? m_endReports : m_taskReports);
    }
    std::thread([this, handler, info, endOfQueue] {
        if (endOfQueue) {
            std::unique_lock lock(m_reportMutex);
            // The end-of-queue report waits until every task report counted before it has
            // finished, so it follows them.
            m_reportDone.wait(lock, [&] { return m_taskReports == 0; });
        }
        try {
            handler(*this, info);
        } catch (...) {
            // A report thread has nobody to hand an exception to.
        }
        // The count drops only after the handler returns, and every waiter is woken each time.
        std::lock_guard lock(m_reportMutex);
        --(endOfQueue ? m_endReports : m_taskReports);
        m_reportDone.notify_all();
    }).detach();
}

void TEngine::waitForReports() {
    IMainThreadDispatcher* dispatcher = MainThreadDispatcher();
    // On the main thread its queue is pumped between waits of at most 20 ms, so work sent to it
    // while reports finish is not held up.
    const bool pump = dispatcher != nullptr && dispatcher->isMainThread();
    std::unique_lock lock(m_reportMutex);
    const auto done = [&] { return m_taskReports == 0 && m_endReports == 0; };
    while (!done()) {
        if (pump) {
            lock.unlock();
            dispatcher->pump();
            lock.lock();
        }
        m_reportDone.wait_for(lock, std::chrono::milliseconds(20), done);
    }
}

} // namespace kestrel

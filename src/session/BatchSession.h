// One batch's run, driven alike by the program's batch window and by kestrel-cli: the queue, the
// engine's reports turned into each task's end in task order, pause, stop and the summary.
#pragma once

#include "BatchSummary.h"
#include "EffectHook.h"
#include "FileBatch.h"
#include "ProgressText.h"
#include "TaskEndText.h"
#include "WorkClock.h"
#include "engine/component/EngineComponent.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

// One progress report of a running task, with the figures both front ends show.
struct TSessionProgress {
    int Index = -1; // the task, from 0
    TProgressInfo Info;
    TProgressTexts Texts;      // the progress window's labels
    TTaskFigures Figures;      // percent, pictures per second, speed, seconds left
    double ElapsedSeconds = 0; // working seconds since the task started
    std::string SpeedText;     // the batch's speed and time left
    std::string TimeLeftText;
};

enum class TTaskOutcome { Finished, Failed, Stopped };

// How one task ended; told once per task, in task order.
struct TTaskReport {
    int Index = -1;
    TTaskOutcome Outcome = TTaskOutcome::Stopped;
    double ElapsedSeconds = 0; // working seconds from its start to its end; 0 when it never ran
    std::int64_t Bytes = 0;    // the output's size; 0 when there is none
    TTaskEnd End;              // what an unfinished task is known by
    std::string Text;          // TaskEndText(End) for an unfinished task
};

// The owner's handlers; each runs on the main thread with no lock of the session held, except
// ReportWaiting.
struct TSessionEvents {
    // A task's first sign of life: its first progress, else its end when it converted or failed.
    std::function<void(int index)> Started;
    std::function<void(const TSessionProgress& progress)> Progress;
    std::function<void(const TTaskReport& report)> TaskEnded;
    // Once, after the last task's end, when the batch was not shut down.
    std::function<void(const TBatchSummary& summary)> Ended;
    // On a report thread of the engine, no lock held: DeliverReports has something to tell. The
    // owner hands that call to the main thread; it must not wait for it.
    std::function<void()> ReportWaiting;
};

// The owner hands the engine's progress, termination and hook events to Progress, Terminated
// and ApplyHook. Threads: everything runs on the main thread except Terminated (the engine's
// report threads) and ApplyHook (its workers). m_reportMutex is a leaf guarding m_arrived and
// m_freeSlots: nothing is called under it, ReportWaiting included.
class TBatchSession {
public:
    TBatchSession(TEngine& engine, TSessionEvents events);
    TBatchSession(const TBatchSession&) = delete;
    TBatchSession& operator=(const TBatchSession&) = delete;

    // Takes a built batch (entry k is engine task k); nothing runs before StartQueue.
    void Start(std::vector<TBatchTask> tasks);
    // Runs the engine's queue, that many tasks at once.
    void StartQueue(int jobs);
    void Pause();
    void Resume();
    // A stretch in which the whole process was stopped: no working time.
    void AddPause(std::chrono::steady_clock::duration stretch);
    // Stops the queue and waits for it, pumping; no report is told during the wait, so the owner
    // calls DeliverReports after it. cancel: the user asked, so no after-batch action follows.
    void Stop(bool cancel);
    // The owner goes: the queue stops, progress is ignored and no summary is told any more.
    void Shutdown();

    void Progress(const TProgressInfo& info);
    void Terminated(const TTerminateInfo& info);
    void ApplyHook(THookInfo& info) const { m_hook.Apply(info); }

    // Tells every task's end that is due, in task order, and the summary after the last; does
    // nothing inside Stop's wait, whose pump must not see the tasks change. True once the batch
    // has ended.
    bool DeliverReports();
    // Whether DeliverReports would tell something now.
    bool ReportReady() const;

    bool Running() const { return m_running; }
    const std::vector<TBatchTask>& Tasks() const { return m_tasks; }

private:
    using TClock = std::chrono::steady_clock;
    struct TArrived {
        TTerminateInfo Info;
        TClock::time_point Wall; // when it came, for the task's working time
    };

    // The index DeliverReports waits for: the next task, or -1 for the end of the queue.
    int wanted() const;
    // When the task started in working time, set (and told) at its first event.
    TClock::time_point taskStart(int index);
    double secondsTo(int index, TClock::time_point wall);
    void taskEnded(const TArrived& arrived);
    void batchEnded();

    TEngine& m_engine;
    TSessionEvents m_events;
    TEffectHook m_hook;
    std::vector<TBatchTask> m_tasks;
    TWorkClock m_work;
    TBatchMeter m_meter;
    // Per task: its start in working time, and how far its last progress got.
    std::vector<std::optional<TClock::time_point>> m_started;
    std::vector<std::optional<int>> m_lastPercent;
    std::vector<std::int64_t> m_lastPositionUs;
    TBatchCounts m_counts; // of the tasks told so far
    bool m_running = false;
    bool m_ended = false;
    bool m_stopping = false;
    bool m_cancelled = false;
    bool m_lastFinished = false;
    std::size_t m_told = 0; // task ends told

    mutable std::mutex m_reportMutex;
    std::deque<TArrived> m_arrived;
    // Tasks start in order, each in the slot the oldest ended task freed: that end is its start.
    std::deque<TClock::time_point> m_freeSlots;
};

} // namespace kestrel

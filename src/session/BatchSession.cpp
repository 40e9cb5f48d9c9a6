// One batch's run, driven alike by the program's batch window and by kestrel-cli.
#include "BatchSession.h"

#include <algorithm>
#include <filesystem>

namespace kestrel {

// Both the working clock and the batch meter are handed the steady clock's now() as their time
// source.
TBatchSession::TBatchSession(TEngine& engine, TSessionEvents events)
    : m_engine(engine), m_events(std::move(events)), m_work([] { return TClock::now(); }),
      m_meter([] { return TClock::now(); }) {}

// Every per-task vector is resized to the new batch, so entry k of each belongs to engine task k.
// Resetting m_told to 0 makes DeliverReports wait for task 0's end first.
void TBatchSession::Start(std::vector<TBatchTask> tasks) {
    m_tasks = std::move(tasks);
    m_hook.SetTasks(m_tasks);
    m_started.assign(m_tasks.size(), std::nullopt);
    m_lastPercent.assign(m_tasks.size(), std::nullopt);
    m_lastPositionUs.assign(m_tasks.size(), -1);
    m_counts = {};
    m_running = true;
    m_ended = false;
    m_cancelled = false;
    m_lastFinished = false;
    m_told = 0;
    // The working clock is resumed here, so a session that was paused during an earlier batch
    // counts working time again from this start.
    m_work.Resume();
    std::vector<std::int64_t> planned;
    for (const TBatchTask& task : m_tasks) {
        planned.push_back(task.PlannedUs);
    }
    // The meter gets the planned lengths in task order, one entry per task.
    m_meter.Start(std::move(planned));
    // These two queues are shared with Terminated on the engine's report threads, so they are
    // cleared under the lock.
    std::lock_guard lock(m_reportMutex);
    m_arrived.clear();
    m_freeSlots.clear();
}

void TBatchSession::StartQueue(int jobs) {
    {
        std::lock_guard lock(m_reportMutex);
        // There is one free slot per job, each stamped with the queue's start, so the first `jobs`
        // tasks take this moment as their start. std::max makes a zero or negative job count still
        // give one slot; for example, jobs = 3 gives three slots.
        m_freeSlots.assign(static_cast<std::size_t>(std::max(jobs, 1)), TClock::now());
    }
    m_engine.StartTask(jobs);
}

void TBatchSession::Pause() {
    m_engine.Pause();
    m_work.Pause();
    m_meter.Pause();
}

void TBatchSession::Resume() {
    m_engine.Resume();
    m_work.Resume();
    m_meter.Resume();
}

void TBatchSession::AddPause(std::chrono::steady_clock::duration stretch) {
    m_work.AddPause(stretch);
}

// m_cancelled is only ever set, so a later Stop(false) keeps an earlier cancel. m_stopping is
// raised around the engine's blocking stop, so a DeliverReports call from the wait's pump returns
// at once without changing any task.
void TBatchSession::Stop(bool cancel) {
    if (cancel) {
        m_cancelled = true;
    }
    m_stopping = true;
    m_engine.Stop(true);
    m_stopping = false;
}

void TBatchSession::Shutdown() {
    // This is cleared first, so Progress ignores late reports and batchEnded tells no summary.
    m_running = false;
    Stop(false);
}

// The first call fixes the task's start and tells Started once; later calls return the stored
// value. The wall start is the oldest freed slot, else now. It is moved into working time by
// subtracting the wall time since then: a slot freed at wall 10 s, read at wall 14 s with working
// time at 12 s, gives a start of 8 s.
TBatchSession::TClock::time_point TBatchSession::taskStart(int index) {
    auto& first = m_started[static_cast<std::size_t>(index)];
    if (first) {
        return *first;
    }
    TClock::time_point wall;
    {
        std::lock_guard lock(m_reportMutex);
        wall = m_freeSlots.empty() ? TClock::now() : m_freeSlots.front();
        if (!m_freeSlots.empty()) {
            m_freeSlots.pop_front();
        }
    }
    first = m_work.Now() - (m_work.Wall() - wall);
    if (m_events.Started) {
        m_events.Started(index);
    }
    return *first;
}

double TBatchSession::secondsTo(int index, TClock::time_point wall) {
    const TClock::time_point start = taskStart(index);
    // The end uses the same wall-to-working conversion as the start, so both ends of the interval
    // are measured alike.
    const TClock::time_point end = m_work.Now() - (m_work.Wall() - wall);
    return std::chrono::duration<double>(end - start).count();
}

void TBatchSession::Progress(const TProgressInfo& info) {
    // Reports are dropped after Shutdown, and so are reports whose task index lies outside the
    // batch.
    if (!m_running || info.TaskIndex < 0 || info.TaskIndex >= static_cast<int>(m_tasks.size())) {
        return;
    }
    const auto index = static_cast<std::size_t>(info.TaskIndex);
    const TBatchTask& task = m_tasks[index];
    TSessionProgress progress;
    progress.Index = info.TaskIndex;
    progress.Info = info;
    // Because secondsTo calls taskStart, the first progress of a task is what records its start
    // and tells Started.
    progress.ElapsedSeconds = secondsTo(info.TaskIndex, m_work.Wall());
    progress.Figures = TaskFigures(info, task.PlannedUs, progress.ElapsedSeconds);
    progress.Texts = MakeProgressTexts(info, task.PlannedUs, info.TaskIndex + 1,
                                       static_cast<int>(m_tasks.size()), task.Source);
    // The position and percent are kept for the end report in case the task never finishes.
    m_lastPositionUs[index] = info.CurrentDuration;
    // Only a known percent overwrites the stored one, so a report without a percent keeps the last
    // figure.
    if (progress.Texts.Percent) {
        m_lastPercent[index] = progress.Texts.Percent;
    }
    m_meter.Progress(info);
    progress.SpeedText = m_meter.SpeedText();
    progress.TimeLeftText = m_meter.TimeLeftText();
    if (m_events.Progress) {
        m_events.Progress(progress);
    }
}

void TBatchSession::Terminated(const TTerminateInfo& info) {
    const TClock::time_point now = TClock::now();
    // Copied under the lock: once the report is in, the main thread may tell the batch's end and
    // the owner may delete the session before this thread calls on.
    std::function<void()> waiting;
    {
        std::lock_guard lock(m_reportMutex);
        waiting = m_events.ReportWaiting;
        // A negative task index marks the end of the queue; it frees no slot. Each task end frees
        // one slot, which the next task to start takes as its start.
        m_arrived.push_back({info, now});
        if (info.TaskIndex >= 0) {
            m_freeSlots.push_back(now);
        }
    }
    // The handler is called after the lock is released, which keeps m_reportMutex a leaf lock.
    if (waiting) {
        waiting();
    }
}

int TBatchSession::wanted() const {
    // After every task's end has been told, this returns -1, so the end of the queue is told only
    // last. For 3 tasks the order is 0, 1, 2, then -1.
    return m_told < m_tasks.size() ? static_cast<int>(m_told) : -1;
}

bool TBatchSession::ReportReady() const {
    const int next = wanted();
    std::lock_guard lock(m_reportMutex);
    return std::any_of(m_arrived.begin(), m_arrived.end(),
                       [&](const TArrived& arrived) { return arrived.Info.TaskIndex == next; });
}

// Reports can arrive out of order and wait in m_arrived until their turn. If task 1 ends before
// task 0, nothing is told until task 0's report arrives; then both are told in one call.
bool TBatchSession::DeliverReports() {
    while (!m_stopping && !m_ended) {
        std::optional<TArrived> next;
        {
            // wanted() reads m_told outside the lock; m_told changes only on the main thread, in
            // this loop.
            const int index = wanted();
            std::lock_guard lock(m_reportMutex);
            const auto found =
                std::find_if(m_arrived.begin(), m_arrived.end(), [&](const TArrived& arrived) {
                    return arrived.Info.TaskIndex == index;
                });
            if (found != m_arrived.end()) {
                next = *found;
                m_arrived.erase(found);
            }
        }
        if (!next) {
            break;
        }
        if (next->Info.TaskIndex < 0) {
            // batchEnded sets m_ended, which ends the loop.
            batchEnded();
        } else {
            ++m_told;
            taskEnded(*next);
        }
    }
    return m_ended;
}

void TBatchSession::taskEnded(const TArrived& arrived) {
    const TTerminateInfo& info = arrived.Info;
    const auto index = static_cast<std::size_t>(info.TaskIndex);
    const TBatchTask& task = m_tasks[index];
    // This is read before secondsTo below, so `ran` says whether the task had started before its
    // end arrived.
    const bool ran = m_started[index].has_value();
    const bool failed = info.Exception;
    TTaskReport report;
    report.Index = info.TaskIndex;
    // An exception wins over Finished.
    report.Outcome = failed          ? TTaskOutcome::Failed
                     : info.Finished ? TTaskOutcome::Finished
                                     : TTaskOutcome::Stopped;
    std::error_code sizeError;
    const auto bytes = std::filesystem::file_size(task.Output, sizeError);
    // When the file size cannot be read, for example because there is no output file, the size
    // counts as 0 bytes.
    report.Bytes = sizeError ? 0 : static_cast<std::int64_t>(bytes);
    // A stopped task that never started keeps 0 seconds. A finished or failed task without
    // progress is given its start here, through secondsTo and taskStart, and that also tells
    // Started.
    if (report.Outcome != TTaskOutcome::Stopped || ran) {
        report.ElapsedSeconds = secondsTo(info.TaskIndex, arrived.Wall);
    }
    if (report.Outcome == TTaskOutcome::Finished) {
        ++m_counts.Finished;
        // Task ends are told in order, so the last assignment decides: the flag is true only when
        // the final task finished.
        m_lastFinished = index + 1 == m_tasks.size();
    } else {
        if (failed) {
            ++m_counts.Failed;
        }
        report.End = UnfinishedTaskEnd(task, failed, info.ExceptionMsg);
        report.End.Ran = ran;
        // A task that never ran wrote nothing of its own, whatever has its name.
        report.End.OutputKept = (ran || failed) && report.Bytes > 0;
        report.End.Percent = m_lastPercent[index];
        report.End.PositionUs = m_lastPositionUs[index];
        report.Text = TaskEndText(report.End);
    }
    if (m_events.TaskEnded) {
        m_events.TaskEnded(report);
    }
}

void TBatchSession::batchEnded() {
    // m_ended is set even after Shutdown, so DeliverReports stops; the summary, however, is told
    // only while the session is running.
    m_ended = true;
    if (!m_running) {
        return;
    }
    m_running = false;
    m_engine.ClearTasks();
    TBatchSummary summary;
    summary.Counts = m_counts;
    // Stopped is every task not counted as finished or failed, never-started tasks included. For
    // example, 10 tasks with 6 finished and 1 failed give 3 stopped.
    summary.Counts.Stopped = static_cast<int>(m_tasks.size()) - m_counts.Finished - m_counts.Failed;
    summary.Cancelled = m_cancelled;
    summary.LastFinished = m_lastFinished;
    if (m_events.Ended) {
        m_events.Ended(summary);
    }
}

} // namespace kestrel

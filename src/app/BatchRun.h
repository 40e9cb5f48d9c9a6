// A running batch as the main window sees it: the progress window, the rows' progress texts,
// the order of the engine's reports and what happens after the last task.
#pragma once

#include "DesktopSession.h"
#include "FileBatch.h"
#include "PowerControl.h"
#include "ProgressText.h"
#include "TaskEndText.h"
#include "common/MessageBoxes.h"
#include "engine/component/EngineComponent.h"

#include <QImage>
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class QWidget;

namespace kestrel {

class TSourceList;
class TfrmProgress;

// What the run needs from the main window.
struct TBatchRunHost {
    IMessageBoxes* Messages = nullptr;
    IPowerControl* Power = nullptr;
    IDesktopSession* Desktop = nullptr;
    std::function<void()> OpenFolder;          // the output folder in the file manager
    std::function<void(bool running)> Running; // the window's buttons for a run or idle
    std::function<void(bool paused)> Paused;   // the window's Pause and Resume
    std::function<void()> Ended;               // after the batch, effects done
    std::function<int()> Skin;
};

// UI thread only, except Terminated, which the engine calls on its report threads. Lock order:
// m_reportMutex is a leaf; nothing is called under it.
class TBatchRun : public QObject {
    Q_OBJECT

public:
    TBatchRun(TEngine& engine, TSourceList& list, TBatchRunHost host, QWidget* owner);
    ~TBatchRun() override;

    // Opens the progress window, which starts the queue; the tasks are the engine's, in order.
    void Start(std::vector<TBatchTask> tasks);
    bool Running() const { return m_running; }
    void Pause();
    void Resume();
    // Stops the queue and waits; the end-of-batch effects follow outside the wait.
    void Stop();
    // The main window closes: the engine's handlers are gone, the queue is stopped.
    void Shutdown();

    void Progress(const TProgressInfo& info);
    void Terminated(const TTerminateInfo& info);
    void PreviewBitmap(const TPreviewInfo& info);

    // Row of each task (entry k: engine task k).
    std::vector<int> TaskItems() const;
    TfrmProgress* ProgressWindow() const { return m_progress; }
    const QImage& PreviewFrame() const { return m_previewFrame; }

private:
    TfrmProgress& progressWindow();
    void stopWaiting();
    // Applies the engine's reports in task order, the end-of-batch notice last; never inside
    // a wait of Stop, whose pump would have the tasks freed under it.
    void drainReports();
    void taskEnded(const TTerminateInfo& info);
    // What the row of a task that did not finish tells.
    TTaskEnd unfinished(std::size_t index, const TTerminateInfo& info) const;
    void batchEnded();
    void progressWindowClosing();
    // Saves the live picture as the snapshot settings ask.
    void imgbtnSnapClick();

    TEngine& m_engine;
    TSourceList& m_list;
    TBatchRunHost m_host;
    QWidget* m_owner;
    TfrmProgress* m_progress = nullptr;
    std::vector<TBatchTask> m_tasks;
    // Per task, the last progress shown: for the message of a task that did not finish.
    std::vector<std::optional<int>> m_lastPercent;
    std::vector<std::int64_t> m_lastPositionUs;
    TBatchMeter m_meter;
    QImage m_previewFrame;
    bool m_running = false;
    bool m_stopping = false;  // inside Stop(true)
    bool m_cancelled = false; // the user stopped this batch
    bool m_lastFinished = false;
    TBatchCounts m_counts; // of the tasks that reported their end
    bool m_ending = false; // the end-of-batch notice closes the progress window
    bool m_shutDown = false;
    std::size_t m_nextReport = 0;

    std::mutex m_reportMutex; // guards m_reports
    std::deque<TTerminateInfo> m_reports;
};

} // namespace kestrel

// A running batch as the main window sees it: the progress window, the rows' progress texts and
// what happens after the last task.
#pragma once

#include "DesktopSession.h"
#include "PowerControl.h"
#include "common/MessageBoxes.h"
#include "session/BatchSession.h"

#include <QImage>
#include <QObject>

#include <functional>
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

// The window's side of a batch: the progress window, the rows' texts and the after-batch
// actions over a TBatchSession, which runs the queue and orders the reports. UI thread only,
// except Terminated, which the engine calls on its report threads; the session's reports come
// back to the UI thread as queued calls.
class TBatchRun : public QObject {
    Q_OBJECT

public:
    TBatchRun(TEngine& engine, TSourceList& list, TBatchRunHost host, QWidget* owner);
    ~TBatchRun() override;

    // Opens the progress window, which starts the queue; the tasks are the engine's, in order.
    void Start(std::vector<TBatchTask> tasks);
    bool Running() const { return m_session.Running(); }
    void Pause();
    void Resume();
    // Stops the queue and waits; the end-of-batch effects follow outside the wait.
    void Stop();
    // The main window closes: the engine's handlers are gone, the queue is stopped.
    void Shutdown();

    void Progress(const TProgressInfo& info) { m_session.Progress(info); }
    void Terminated(const TTerminateInfo& info) { m_session.Terminated(info); }
    void PreviewBitmap(const TPreviewInfo& info);
    // Draws the task's effects and watermarks; on the engine's workers.
    void CustomHook(THookInfo& info) const { m_session.ApplyHook(info); }

    // Row of each task (entry k: engine task k).
    std::vector<int> TaskItems() const;
    TfrmProgress* ProgressWindow() const { return m_progress; }
    const QImage& PreviewFrame() const { return m_previewFrame; }

private:
    TfrmProgress& progressWindow();
    TSessionEvents sessionEvents();
    void taskProgress(const TSessionProgress& progress);
    void taskEnded(const TTaskReport& report);
    void batchEnded(const TBatchSummary& summary);
    void progressWindowClosing();
    // Saves the live picture as the snapshot settings ask.
    void imgbtnSnapClick();

    TSourceList& m_list;
    TBatchRunHost m_host;
    QWidget* m_owner;
    TfrmProgress* m_progress = nullptr;
    QImage m_previewFrame;
    bool m_ending = false; // the end-of-batch notice closes the progress window
    TBatchSession m_session;
};

} // namespace kestrel

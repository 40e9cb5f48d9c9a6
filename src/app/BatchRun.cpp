// A running batch as the main window sees it: the progress window, the rows' progress texts,
// the order of the engine's reports and what happens after the last task.
#include "BatchRun.h"

#include "GlobalUnit.h"
#include "WinProgress.h"
#include "common/Picture.h"
#include "dvd/DVDPlugIn.h"
#include "ui/Skins.h"
#include "ui/SnapshotWriter.h"
#include "ui/SourceList.h"

#include <algorithm>
#include <filesystem>

namespace kestrel {

TBatchRun::TBatchRun(TEngine& engine, TSourceList& list, TBatchRunHost host, QWidget* owner)
    : QObject(owner), m_engine(engine), m_list(list), m_host(std::move(host)), m_owner(owner),
      m_meter([] { return std::chrono::steady_clock::now(); }) {}

TBatchRun::~TBatchRun() = default;

TfrmProgress& TBatchRun::progressWindow() {
    if (m_progress == nullptr) {
        TProgressActions actions;
        actions.Start = [this] { m_engine.StartTask(1); };
        actions.Pause = [this] { Pause(); };
        actions.Resume = [this] { Resume(); };
        actions.Closing = [this] { progressWindowClosing(); };
        actions.Snapshot = [this] { imgbtnSnapClick(); };
        actions.Picture = [this]() -> const QImage* {
            return m_previewFrame.isNull() ? nullptr : &m_previewFrame;
        };
        m_progress = new TfrmProgress(std::move(actions), m_owner);
    }
    return *m_progress;
}

std::vector<int> TBatchRun::TaskItems() const {
    std::vector<int> rows;
    for (const TBatchTask& task : m_tasks) {
        rows.push_back(task.Row);
    }
    return rows;
}

void TBatchRun::Start(std::vector<TBatchTask> tasks) {
    m_tasks = std::move(tasks);
    m_lastPercent.assign(m_tasks.size(), std::nullopt);
    m_lastPositionUs.assign(m_tasks.size(), -1);
    m_running = true;
    m_cancelled = false;
    m_lastFinished = false;
    m_counts = {};
    m_nextReport = 0;
    m_previewFrame = QImage();
    std::vector<std::int64_t> planned;
    for (const TBatchTask& task : m_tasks) {
        planned.push_back(task.PlannedUs);
    }
    m_meter.Start(std::move(planned));
    m_host.Running(true);
    if (m_host.Desktop != nullptr) {
        m_host.Desktop->BatchStarted();
    }
    m_host.Paused(false);

    TfrmProgress& window = progressWindow();
    window.setStyleSheet(SkinStyleSheet(m_host.Skin ? m_host.Skin() : 0));
    std::string reason = "Powering off is not available here.";
    const bool canPowerOff = m_host.Power != nullptr && m_host.Power->CanPowerOff(reason);
    window.SetShutDownAvailable(canPowerOff, QString::fromStdString(reason));
    window.open();
}

void TBatchRun::Pause() {
    m_engine.Pause();
    m_meter.Pause();
    m_host.Paused(true);
    if (m_progress != nullptr) {
        m_progress->SetPaused(true);
    }
}

void TBatchRun::Resume() {
    m_engine.Resume();
    m_meter.Resume();
    m_host.Paused(false);
    if (m_progress != nullptr) {
        m_progress->SetPaused(false);
    }
}

void TBatchRun::Stop() {
    if (m_progress != nullptr && m_progress->isVisible()) {
        m_progress->close(); // closing stops the queue
        return;
    }
    m_cancelled = true;
    stopWaiting();
    drainReports();
}

void TBatchRun::Shutdown() {
    m_shutDown = true;
    m_running = false;
    if (m_progress != nullptr && m_progress->isVisible()) {
        m_ending = true;
        m_progress->close();
        m_ending = false;
    }
    stopWaiting();
}

void TBatchRun::stopWaiting() {
    m_stopping = true;
    m_engine.Stop(true);
    m_stopping = false;
}

void TBatchRun::progressWindowClosing() {
    if (!m_ending) {
        m_cancelled = true;
    }
    stopWaiting();
    // Reports that came during the wait are applied once the window has closed.
    QMetaObject::invokeMethod(
        this, [this] { drainReports(); }, Qt::QueuedConnection);
}

void TBatchRun::Progress(const TProgressInfo& info) {
    if (!m_running || info.TaskIndex < 0 || info.TaskIndex >= static_cast<int>(m_tasks.size())) {
        return;
    }
    const TBatchTask& task = m_tasks[static_cast<std::size_t>(info.TaskIndex)];
    const TProgressTexts texts = MakeProgressTexts(info, task.PlannedUs, info.TaskIndex + 1,
                                                   static_cast<int>(m_tasks.size()), task.Source);
    const auto index = static_cast<std::size_t>(info.TaskIndex);
    m_lastPositionUs[index] = info.CurrentDuration;
    if (texts.Percent) {
        m_lastPercent[index] = texts.Percent;
        m_list.SetText(task.Row, m_list.ProgressColumn(), QString::number(*texts.Percent) + "%");
    }
    m_meter.Progress(info);
    if (m_progress != nullptr) {
        m_progress->ShowProgress(texts);
        m_progress->ShowSpeed(QString::fromStdString(m_meter.SpeedText()),
                              QString::fromStdString(m_meter.TimeLeftText()));
    }
}

void TBatchRun::Terminated(const TTerminateInfo& info) {
    {
        std::lock_guard lock(m_reportMutex);
        m_reports.push_back(info);
    }
    QMetaObject::invokeMethod(
        this, [this] { drainReports(); }, Qt::QueuedConnection);
}

void TBatchRun::PreviewBitmap(const TPreviewInfo& info) {
    if (info.Bitmap == nullptr || info.Bitmap->Width() <= 0 || info.Bitmap->Height() <= 0) {
        return;
    }
    const TBgrPicture& picture = *info.Bitmap;
    m_previewFrame = QImage(picture.Data(), picture.Width(), picture.Height(), picture.Stride(),
                            QImage::Format_BGR888)
                         .copy();
}

void TBatchRun::imgbtnSnapClick() {
    if (m_previewFrame.isNull()) {
        return;
    }
    const QImage full = m_previewFrame.copy();
    const QImage small = m_progress->ShownPicture();
    SaveSnapshot(GlobalObject()->SettingsFile(), full, small, *m_host.Messages);
}

void TBatchRun::drainReports() {
    while (!m_stopping) {
        std::optional<TTerminateInfo> next;
        {
            std::lock_guard lock(m_reportMutex);
            const int wanted = m_nextReport < m_tasks.size() ? static_cast<int>(m_nextReport) : -1;
            const auto found =
                std::find_if(m_reports.begin(), m_reports.end(), [&](const TTerminateInfo& report) {
                    return report.TaskIndex == wanted;
                });
            if (found != m_reports.end()) {
                next = *found;
                m_reports.erase(found);
            }
        }
        if (!next) {
            return;
        }
        if (next->TaskIndex < 0) {
            batchEnded();
            return;
        }
        ++m_nextReport;
        taskEnded(*next);
    }
}

void TBatchRun::taskEnded(const TTerminateInfo& info) {
    const std::size_t index = static_cast<std::size_t>(info.TaskIndex);
    const int row = m_tasks[index].Row;
    if (info.Exception) {
        ++m_counts.Failed;
        m_list.SetText(row, m_list.ProgressColumn(), QStringLiteral("Error"),
                       QString::fromStdString(TaskEndText(unfinished(index, info))));
    } else if (!info.Finished) {
        // A task that never started keeps its row as it was.
        const TTaskEnd end = unfinished(index, info);
        if (end.OutputKept) {
            m_list.SetText(row, m_list.ProgressColumn(), QStringLiteral("Cancelled"),
                           QString::fromStdString(TaskEndText(end)));
        }
    } else {
        ++m_counts.Finished;
        m_list.SetText(row, m_list.ProgressColumn(), QStringLiteral("100%"));
        if (m_progress != nullptr) {
            m_progress->SetProgressBar(100);
        }
        m_lastFinished = index + 1 == m_tasks.size();
    }
}

TTaskEnd TBatchRun::unfinished(std::size_t index, const TTerminateInfo& info) const {
    const TBatchTask& task = m_tasks[index];
    TTaskEnd end = UnfinishedTaskEnd(task, info.Exception, info.ExceptionMsg);
    std::error_code error;
    const auto size = std::filesystem::file_size(task.Output, error);
    end.OutputKept = !error && size > 0;
    end.Percent = m_lastPercent[index];
    end.PositionUs = m_lastPositionUs[index];
    return end;
}

void TBatchRun::batchEnded() {
    if (!m_running) {
        return;
    }
    m_running = false;
    if (m_progress != nullptr && m_progress->isVisible()) {
        m_ending = true;
        m_progress->close();
        m_ending = false;
    }
    m_engine.ClearTasks();
    m_host.Running(false);
    if (m_host.Desktop != nullptr) {
        TBatchCounts counts = m_counts;
        counts.Stopped = static_cast<int>(m_tasks.size()) - counts.Finished - counts.Failed;
        m_host.Desktop->BatchEnded(counts, m_host.OpenFolder);
    }
    if (m_lastFinished && !m_cancelled && m_progress != nullptr) {
        if (m_progress->OpenFolderAfter() && m_host.OpenFolder) {
            m_host.OpenFolder();
        }
        std::string error;
        if (m_progress->ShutDownAfter() && m_host.Power != nullptr &&
            !m_host.Power->PowerOff(error)) {
            m_host.Messages->Show("The computer could not be powered off: " + error, "Warning",
                                  TMessageButtons::Ok, TMessageIcon::Warning);
        }
    }
    if (m_host.Ended) {
        m_host.Ended();
    }
}

} // namespace kestrel

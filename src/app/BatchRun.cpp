// A running batch as the main window sees it: the progress window, the rows' progress texts and
// what happens after the last task.
#include "BatchRun.h"

#include "GlobalUnit.h"
#include "WinProgress.h"
#include "common/Picture.h"
#include "ui/CoreTexts.h"
#include "ui/QtMessageBoxes.h"
#include "ui/Skins.h"
#include "ui/SnapshotWriter.h"
#include "ui/SourceList.h"

namespace kestrel {

// The session receives its event handlers at construction; each one captures this and forwards to
// a member of this object.
TBatchRun::TBatchRun(TEngine& engine, TSourceList& list, TBatchRunHost host, QWidget* owner)
    : QObject(owner), m_list(list), m_host(std::move(host)), m_owner(owner),
      m_session(engine, sessionEvents()) {}

TBatchRun::~TBatchRun() = default;

TSessionEvents TBatchRun::sessionEvents() {
    TSessionEvents events;
    events.Progress = [this](const TSessionProgress& progress) { taskProgress(progress); };
    events.TaskEnded = [this](const TTaskReport& report) { taskEnded(report); };
    events.Ended = [this](const TBatchSummary& summary) { batchEnded(summary); };
    // Queued, so that a report is never applied inside a wait of Stop, whose pump would have the
    // tasks freed under it, and a report that comes as the window goes is dropped with it.
    events.ReportWaiting = [this] {
        // QueuedConnection posts the delivery to the event loop, so it runs after the current
        // handler returns rather than here.
        QMetaObject::invokeMethod(
            this, [this] { m_session.DeliverReports(); }, Qt::QueuedConnection);
    };
    return events;
}

// Created on first call and reused afterwards; until then m_progress is null, which is why Pause,
// Resume, taskProgress and the end handlers test it.
TfrmProgress& TBatchRun::progressWindow() {
    if (m_progress == nullptr) {
        TProgressActions actions;
        actions.Start = [this] { m_session.StartQueue(1); };
        actions.Pause = [this] { Pause(); };
        actions.Resume = [this] { Resume(); };
        actions.Closing = [this] { progressWindowClosing(); };
        actions.Snapshot = [this] { imgbtnSnapClick(); };
        // Returns null while no preview frame has arrived; otherwise a pointer into
        // m_previewFrame, good until the next PreviewBitmap replaces it.
        actions.Picture = [this]() -> const QImage* {
            return m_previewFrame.isNull() ? nullptr : &m_previewFrame;
        };
        m_progress = new TfrmProgress(std::move(actions), m_owner);
    }
    return *m_progress;
}

// Rows come out in task order, so entry i belongs to task index i.
std::vector<int> TBatchRun::TaskItems() const {
    std::vector<int> rows;
    for (const TBatchTask& task : m_session.Tasks()) {
        rows.push_back(task.Row);
    }
    return rows;
}

// The session starts first; the old preview is then cleared so the window never shows a frame from
// the previous batch.
void TBatchRun::Start(std::vector<TBatchTask> tasks) {
    m_session.Start(std::move(tasks));
    m_previewFrame = QImage();
    m_host.Running(true);
    if (m_host.Desktop != nullptr) {
        m_host.Desktop->BatchStarted();
    }
    m_host.Paused(false);

    TfrmProgress& window = progressWindow();
    // A host without a Skin callback gets skin 0.
    window.setStyleSheet(SkinStyleSheet(m_host.Skin ? m_host.Skin() : 0));
    // This general text stays when there is no power host; with one, CanPowerOff receives it by
    // reference.
    std::string reason = tr("Powering off is not available here.").toStdString();
    const bool canPowerOff = m_host.Power != nullptr && m_host.Power->CanPowerOff(reason);
    window.SetShutDownAvailable(canPowerOff, QString::fromStdString(reason));
    window.open();
}

void TBatchRun::Pause() {
    m_session.Pause();
    m_host.Paused(true);
    if (m_progress != nullptr) {
        m_progress->SetPaused(true);
    }
}

void TBatchRun::Resume() {
    m_session.Resume();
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
    // With no visible window, the session is stopped here and its waiting reports are applied at
    // once, before Stop returns.
    m_session.Stop(true);
    m_session.DeliverReports();
}

void TBatchRun::Shutdown() {
    m_session.Shutdown();
    if (m_progress != nullptr && m_progress->isVisible()) {
        // m_ending is set only for the close, so progressWindowClosing calls Stop with false; a
        // user's close leaves it false and Stop gets true.
        m_ending = true;
        m_progress->close();
        m_ending = false;
    }
}

void TBatchRun::progressWindowClosing() {
    m_session.Stop(!m_ending);
    // Reports that came during the wait are applied once the window has closed.
    QMetaObject::invokeMethod(
        this, [this] { m_session.DeliverReports(); }, Qt::QueuedConnection);
}

void TBatchRun::taskProgress(const TSessionProgress& progress) {
    // Index indexes Tasks() directly; a report for task 2 updates the row stored in task 2.
    const TBatchTask& task = m_session.Tasks()[static_cast<std::size_t>(progress.Index)];
    // Percent is optional: with 42 the row shows "42%", without it the row keeps its text while
    // the window still updates.
    if (progress.Texts.Percent) {
        m_list.SetText(task.Row, m_list.ProgressColumn(),
                       QString::number(*progress.Texts.Percent) + "%");
    }
    if (m_progress != nullptr) {
        m_progress->ShowProgress(progress.Texts);
        m_progress->ShowSpeed(CoreText(progress.SpeedText), CoreText(progress.TimeLeftText));
    }
}

void TBatchRun::PreviewBitmap(const TPreviewInfo& info) {
    // Null or empty bitmaps are ignored, so the last good frame stays shown.
    if (info.Bitmap == nullptr || info.Bitmap->Width() <= 0 || info.Bitmap->Height() <= 0) {
        return;
    }
    const TBgrPicture& picture = *info.Bitmap;
    // The QImage only wraps the picture's buffer; copy() makes a deep copy so the frame outlives
    // the bitmap.
    m_previewFrame = QImage(picture.Data(), picture.Width(), picture.Height(), picture.Stride(),
                            QImage::Format_BGR888)
                         .copy();
}

void TBatchRun::imgbtnSnapClick() {
    if (m_previewFrame.isNull()) {
        return;
    }
    const QImage full = m_previewFrame.copy();
    // Reached only from the window's Snapshot action, so m_progress exists here.
    const QImage small = m_progress->ShownPicture();
    SaveSnapshot(GlobalObject()->SettingsFile(), full, small, *m_host.Messages);
}

void TBatchRun::taskEnded(const TTaskReport& report) {
    const int row = m_session.Tasks()[static_cast<std::size_t>(report.Index)].Row;
    switch (report.Outcome) {
    case TTaskOutcome::Failed:
        m_list.SetText(row, m_list.ProgressColumn(), tr("Error"), CoreText(report.Text));
        break;
    case TTaskOutcome::Stopped:
        // A task that never started keeps its row as it was.
        if (report.End.OutputKept) {
            m_list.SetText(row, m_list.ProgressColumn(), tr("Cancelled"), CoreText(report.Text));
        }
        break;
    case TTaskOutcome::Finished:
        m_list.SetText(row, m_list.ProgressColumn(), QStringLiteral("100%"));
        if (m_progress != nullptr) {
            m_progress->SetProgressBar(100);
        }
        break;
    }
}

void TBatchRun::batchEnded(const TBatchSummary& summary) {
    if (m_progress != nullptr && m_progress->isVisible()) {
        // Same guard as Shutdown: the close counts as the batch ending, not as a user stopping it.
        m_ending = true;
        m_progress->close();
        m_ending = false;
    }
    m_host.Running(false);
    if (m_host.Desktop != nullptr) {
        m_host.Desktop->BatchEnded(summary.Counts, m_host.OpenFolder);
    }
    // Follow-up actions need the last task finished, no cancel, and the window whose check boxes
    // hold the choices.
    if (summary.LastFinished && !summary.Cancelled && m_progress != nullptr) {
        if (m_progress->OpenFolderAfter() && m_host.OpenFolder) {
            m_host.OpenFolder();
        }
        std::string error;
        if (m_progress->ShutDownAfter() && m_host.Power != nullptr &&
            !m_host.Power->PowerOff(error)) {
            ShowText(*m_host.Messages,
                     tr("The computer could not be powered off: %1").arg(CoreText(error)),
                     tr("Warning"));
        }
    }
    // Called last, after the running state and desktop have been updated.
    if (m_host.Ended) {
        m_host.Ended();
    }
}

} // namespace kestrel

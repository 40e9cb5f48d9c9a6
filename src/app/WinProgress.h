// The window shown while a batch converts: the current task's figures, a live picture, pause,
// resume, cancel, a snapshot button and what to do after the batch.
#pragma once

#include "session/ProgressText.h"

#include <QDialog>
#include <QImage>

#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace kestrel {

// What the window asks of its owner; every call comes on the UI thread.
struct TProgressActions {
    std::function<void()> Start; // start the queue, once per showing
    std::function<void()> Pause;
    std::function<void()> Resume;
    std::function<void()> Closing; // the window closes, by Cancel or the batch's end
    std::function<void()> Snapshot;
    std::function<const QImage*()> Picture; // the latest preview picture, or null
};

// Created once by the main window and reused; shown with open(), application-modal.
class TfrmProgress : public QDialog {
    Q_OBJECT

public:
    TfrmProgress(TProgressActions actions, QWidget* owner);

    void ShowProgress(const TProgressTexts& texts);
    void ShowSpeed(const QString& speed, const QString& timeLeft);
    void SetPaused(bool paused);
    // False disables the box, with the reason as its tooltip.
    void SetShutDownAvailable(bool available, const QString& reason);
    bool OpenFolderAfter() const;
    bool ShutDownAfter() const;
    void SetProgressBar(int percent);
    // The picture as shown, for the small snapshot.
    QImage ShownPicture() const { return m_canvas; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void Timer1Timer();
    void drawPicture(const QImage* picture);

    TProgressActions m_actions;
    QLabel* imgPreview;
    QLabel* lblTime;
    QLabel* lblLength;
    QLabel* lblSize;
    QLabel* lblProgress;
    QLabel* lblOutput;
    QLabel* lblSpeed;
    QLabel* lblTimeLeft;
    QProgressBar* progbarFile;
    QCheckBox* ckShutDown;
    QCheckBox* ckOpen;
    QPushButton* btnPause;
    QPushButton* btnResume;
    QPushButton* btnCancel;
    QToolButton* imgbtnSnap;
    QTimer* Timer1;
    QImage m_canvas;
};

} // namespace kestrel

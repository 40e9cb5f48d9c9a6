// The window shown while a batch converts: the current task's figures, a live picture, pause,
// resume, cancel, a snapshot button and what to do after the batch.
#include "WinProgress.h"

#include "ui/CoreTexts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrel {
namespace {

// Fills the preview wherever the picture does not cover it, and the whole preview when there is no
// picture.
const QColor kBackground(0xA6, 0xCA, 0xF0);

QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Mouse-selectable, so a figure can be copied out of the window.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TfrmProgress::TfrmProgress(TProgressActions actions, QWidget* owner)
    : QDialog(owner), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(tr("Progress"));
    // Application-modal: no other window of the program takes input while a batch runs.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);

    imgPreview = new QLabel(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    // drawPicture builds its canvas at this fixed 320 by 180 size, so every picture is fitted to
    // it.
    imgPreview->setFixedSize(320, 180);
    imgPreview->setAlignment(Qt::AlignCenter);
    layout->addWidget(imgPreview, 0, Qt::AlignHCenter);

    auto* figures = new QFormLayout;
    lblTime = valueLabel(this, "lblTime");
    lblLength = valueLabel(this, "lblLength");
    lblSize = valueLabel(this, "lblSize");
    lblProgress = valueLabel(this, "lblProgress");
    lblOutput = valueLabel(this, "lblOutput");
    lblSpeed = valueLabel(this, "lblSpeed");
    lblTimeLeft = valueLabel(this, "lblTimeLeft");
    figures->addRow(tr("Current Time:"), lblTime);
    figures->addRow(tr("Length:"), lblLength);
    figures->addRow(tr("File Size:"), lblSize);
    figures->addRow(tr("Progress:"), lblProgress);
    figures->addRow(tr("File:"), lblOutput);
    figures->addRow(tr("Speed:"), lblSpeed);
    figures->addRow(tr("Time Left:"), lblTimeLeft);
    layout->addLayout(figures);

    progbarFile = new QProgressBar(this);
    progbarFile->setObjectName(QStringLiteral("progbarFile"));
    // The bar counts in percent, from 0 to 100.
    progbarFile->setRange(0, 100);
    progbarFile->setTextVisible(true);
    layout->addWidget(progbarFile);

    ckShutDown = new QCheckBox(tr("Shut down computer after conversion"), this);
    ckShutDown->setObjectName(QStringLiteral("ckShutDown"));
    ckOpen = new QCheckBox(tr("Open the output folder after conversion"), this);
    ckOpen->setObjectName(QStringLiteral("ckOpen"));
    layout->addWidget(ckShutDown);
    layout->addWidget(ckOpen);

    auto* buttons = new QHBoxLayout;
    imgbtnSnap = new QToolButton(this);
    imgbtnSnap->setObjectName(QStringLiteral("imgbtnSnap"));
    imgbtnSnap->setAccessibleName(tr("Save snapshot picture"));
    imgbtnSnap->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    imgbtnSnap->setToolTip(tr("Save snapshot picture"));
    btnPause = new QPushButton(tr("Pause"), this);
    btnPause->setObjectName(QStringLiteral("btnPause"));
    btnResume = new QPushButton(tr("Resume"), this);
    btnResume->setObjectName(QStringLiteral("btnResume"));
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* button : {btnPause, btnResume, btnCancel}) {
        // With auto-default off, Enter does not press Pause, Resume or Cancel.
        button->setAutoDefault(false);
    }
    buttons->addWidget(imgbtnSnap);
    buttons->addStretch(1);
    buttons->addWidget(btnPause);
    buttons->addWidget(btnResume);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnPause, &QPushButton::clicked, this, [this] { m_actions.Pause(); });
    connect(btnResume, &QPushButton::clicked, this, [this] { m_actions.Resume(); });
    // Cancel only closes the window; closeEvent then stops the timer and calls Closing, so there
    // is no separate cancel action.
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(imgbtnSnap, &QToolButton::clicked, this, [this] {
        // Snapshot may be left empty and is then skipped; Start, Pause, Resume and Closing are
        // called without such a check, so the owner must set them.
        if (m_actions.Snapshot) {
            m_actions.Snapshot();
        }
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The picture is polled every 100 ms while the window is open.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TfrmProgress::Timer1Timer);
}

void TfrmProgress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as the window system restoring the window, does not reset the
    // figures or start the queue again; only a show by the program does.
    if (!event->spontaneous()) {
        FormShow();
    }
}

// The window is reused, so each showing clears what the last batch left: figures, picture, pause
// state and bar.
void TfrmProgress::FormShow() {
    resize(420, 460);
    for (QLabel* label :
         {lblTime, lblLength, lblSize, lblProgress, lblOutput, lblSpeed, lblTimeLeft}) {
        label->clear();
    }
    // Open-folder is checked again at every showing; the shut-down box keeps its state.
    ckOpen->setChecked(true);
    SetPaused(false);
    drawPicture(nullptr);
    Timer1->start();
    progbarFile->setValue(0);
    // Start comes last, so anything it reports at once is not wiped by the reset above.
    m_actions.Start();
}

void TfrmProgress::Timer1Timer() {
    // A missing or empty picture leaves the last one drawn on screen.
    const QImage* picture = m_actions.Picture ? m_actions.Picture() : nullptr;
    if (picture != nullptr && picture->width() > 0 && picture->height() > 0) {
        drawPicture(picture);
    }
}

void TfrmProgress::drawPicture(const QImage* picture) {
    // A new canvas at the preview's size each call, filled with the background before the picture
    // goes on it.
    m_canvas = QImage(imgPreview->size(), QImage::Format_RGB888);
    m_canvas.fill(kBackground);
    if (picture != nullptr) {
        // FitRect gives the place and size of the picture within the canvas; the uncovered parts
        // stay background.
        const TFitRect fit =
            FitRect(picture->width(), picture->height(), m_canvas.width(), m_canvas.height());
        QPainter painter(&m_canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(fit.Left, fit.Top, fit.Width, fit.Height), *picture);
    }
    // The canvas is kept as drawn, so ShownPicture returns exactly what is on screen.
    imgPreview->setPixmap(QPixmap::fromImage(m_canvas));
}

void TfrmProgress::ShowProgress(const TProgressTexts& texts) {
    // Percent is optional; without it the bar keeps its last value.
    if (texts.Percent) {
        progbarFile->setValue(*texts.Percent);
    }
    // Time, length and size go through CoreText; progress and file name are shown as given.
    lblTime->setText(CoreText(texts.Time));
    lblLength->setText(CoreText(texts.Length));
    lblSize->setText(CoreText(texts.Size));
    lblProgress->setText(QString::fromStdString(texts.Progress));
    lblOutput->setText(QString::fromStdString(texts.File));
}

void TfrmProgress::ShowSpeed(const QString& speed, const QString& timeLeft) {
    lblSpeed->setText(speed);
    lblTimeLeft->setText(timeLeft);
}

void TfrmProgress::SetProgressBar(int percent) {
    // QProgressBar ignores a value outside its 0 to 100 range and keeps the old one.
    progbarFile->setValue(percent);
}

void TfrmProgress::SetPaused(bool paused) {
    // Exactly one of Pause and Resume is enabled at any time.
    btnPause->setEnabled(!paused);
    btnResume->setEnabled(paused);
}

void TfrmProgress::SetShutDownAvailable(bool available, const QString& reason) {
    ckShutDown->setEnabled(available);
    ckShutDown->setToolTip(available ? QString() : reason);
    // Unchecking as well means a box that becomes available again starts unchecked; ShutDownAfter
    // also requires it enabled.
    if (!available) {
        ckShutDown->setChecked(false);
    }
}

bool TfrmProgress::OpenFolderAfter() const {
    return ckOpen->isChecked();
}

bool TfrmProgress::ShutDownAfter() const {
    return ckShutDown->isEnabled() && ckShutDown->isChecked();
}

void TfrmProgress::closeEvent(QCloseEvent* event) {
    // The timer stops before Closing, so no poll runs while the owner winds down; the close is
    // always accepted.
    Timer1->stop();
    m_actions.Closing();
    event->accept();
    QDialog::closeEvent(event);
}

void TfrmProgress::keyPressEvent(QKeyEvent* event) {
    // Escape would cancel the whole batch by accident.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kestrel

// The trim dialog: plays the selected row's source and marks the part a batch converts.
#include "WinTrim.h"

#include "RowPlayer.h"
#include "SelectionSlider.h"
#include "common/TextUtil.h"
#include "common/TimeText.h"
#include "ui/FrameStepButtons.h"
#include "ui/Skins.h"
#include "ui/SourceList.h"
#include "ui/VideoWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrel {
namespace {

constexpr int kPreviewWidth = 564;
constexpr int kPreviewHeight = 275;
// After a seek the bar keeps still a moment, so the old position does not pull it back.
constexpr int kSeekSettleMs = 300;

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

QString timeText(std::int64_t microseconds) {
    return QString::fromStdString(FormatPosition(microseconds));
}

} // namespace

TfrmTrim::TfrmTrim(IMessageBoxes& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages) {
    setObjectName(QStringLiteral("frmTrim"));
    setWindowTitle(tr("Trim"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    imgPreview = new TVideoWidget(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
    imgPreview->SetPlayer(&m_player);
    layout->addWidget(imgPreview, 0, Qt::AlignHCenter);

    trcPreview = new TSelectionSlider(this);
    trcPreview->setObjectName(QStringLiteral("trcPreview"));
    trcPreview->setFixedWidth(kPreviewWidth);
    trcPreview->setPageStep(1);
    connect(trcPreview, &QSlider::sliderPressed, this, &TfrmTrim::trcPreviewPressed);
    connect(trcPreview, &QSlider::sliderReleased, this, &TfrmTrim::trcPreviewReleased);
    layout->addWidget(trcPreview, 0, Qt::AlignHCenter);

    auto* times = new QHBoxLayout;
    lblPTS = new QLabel(this);
    lblPTS->setObjectName(QStringLiteral("lblPTS"));
    lblLength = new QLabel(this);
    lblLength->setObjectName(QStringLiteral("lblLength"));
    imgbtnPlay = button(this, "imgbtnPlay", QString());
    imgbtnPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    imgbtnPlay->setToolTip(tr("play"));
    imgbtnpause = button(this, "imgbtnpause", QString());
    imgbtnpause->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    imgbtnpause->setToolTip(tr("pause"));
    connect(imgbtnPlay, &QPushButton::clicked, this, &TfrmTrim::imgbtnPlayClick);
    connect(imgbtnpause, &QPushButton::clicked, this, &TfrmTrim::imgbtnpauseClick);
    times->addWidget(imgbtnPlay);
    times->addWidget(imgbtnpause);
    m_frameStep = new TFrameStepButtons(QStringLiteral("imgbtn"), this);
    connect(m_frameStep, &TFrameStepButtons::stepRequested, this, &TfrmTrim::StepFrame);
    times->addWidget(m_frameStep);
    times->addSpacing(12);
    times->addWidget(lblPTS, 1);
    times->addWidget(lblLength, 1);
    layout->addLayout(times);

    auto* marks = new QHBoxLayout;
    QPushButton* setStart = button(this, "btnSetStart", tr("<- &Set Start"));
    edtStart = readOnlyEdit(this, "edtStart");
    QPushButton* setEnd = button(this, "btnSetEnd", tr("Set &End ->"));
    edtTrimLength = readOnlyEdit(this, "edtTrimLength");
    QPushButton* reset = button(this, "btnDefault", tr("&Reset"));
    connect(setStart, &QPushButton::clicked, this, &TfrmTrim::btnSetStartClick);
    connect(setEnd, &QPushButton::clicked, this, &TfrmTrim::btnSetEndClick);
    connect(reset, &QPushButton::clicked, this, &TfrmTrim::btnDefaultClick);
    marks->addWidget(edtStart);
    marks->addWidget(setStart);
    marks->addStretch(1);
    marks->addWidget(setEnd);
    marks->addWidget(edtTrimLength);
    layout->addLayout(marks);

    auto* closing = new QHBoxLayout;
    QPushButton* ok = button(this, "btnOk", tr("Ok"));
    QPushButton* cancel = button(this, "btnCancel", tr("Cancel"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TfrmTrim::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmTrim::btnCancelClick);
    closing->addWidget(reset);
    closing->addStretch(1);
    closing->addWidget(ok);
    closing->addWidget(cancel);
    layout->addLayout(closing);

    m_player.SetOnFileOpen([this](TMediaPlayer&, std::int64_t duration, int, int, int& width,
                                  int& height) { PlayerFileOpen(duration, width, height); });
    m_player.SetOnPosition(
        [this](TMediaPlayer&, std::int64_t position) { PlayerPosition(position); });
    m_player.SetOnState([this](TMediaPlayer&, TPlayState state) { PlayerState(state); });
}

TfrmTrim::~TfrmTrim() {
    m_player.SetOnFileOpen(nullptr);
    m_player.SetOnPosition(nullptr);
    m_player.SetOnState(nullptr);
    m_player.Stop(true);
}

void TfrmTrim::SetSource(TSourceList* list, std::string dvdRoot, int skin) {
    m_list = list;
    m_dvdRoot = std::move(dvdRoot);
    m_skin = skin;
}

void TfrmTrim::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Deferred: the window shows at once, and a slow open does not hold up its first paint.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) {
            FormShow();
        }
    });
}

void TfrmTrim::FormShow() {
    resize(598, 460);
    setStyleSheet(SkinStyleSheet(m_skin));
    lblPTS->clear();
    lblLength->clear();
    m_open = false;
    m_duration = 0;
    m_marks = {};
    imgPreview->Clear();
    imgbtnPlay->setEnabled(false);
    imgbtnpause->setEnabled(false);
    m_frameStep->SetStepping(false, false);
    trcPreview->setEnabled(false);
    trcPreview->ClearSelection();
    edtStart->clear();
    edtTrimLength->clear();
    m_row = m_list != nullptr ? m_list->SelectedRow() : -1;
    if (m_row < 0) {
        return;
    }
    const TlvFilesRecord& record = m_list->Record(m_row);
    setWindowTitle(QStringLiteral("Trim   ") +
                   QString::fromStdString(ShortenedSourceName(
                       RowSourceName(record, m_list->Caption(m_row).toStdString()), 50, 50)));
    std::string error;
    if (!OpenRowSource(m_player, imgPreview, record, m_dvdRoot, error)) {
        m_messages.Show(error, "Warning", TMessageButtons::Ok, TMessageIcon::Warning);
        return;
    }
    m_open = true;
    m_marks = MarksFromTrim({record.TrimStart, record.TrimLength}, m_duration);
    imgbtnPlay->setEnabled(false);
    imgbtnpause->setEnabled(true);
    m_frameStep->SetStepping(true, m_player.CanStepBack());
    trcPreview->setEnabled(true);
    showMarks();
}

void TfrmTrim::showMarks() {
    edtStart->setText(timeText(m_marks.Start));
    edtTrimLength->setText(timeText(m_marks.End));
    trcPreview->SetSelection(barPosition(m_marks.Start), barPosition(m_marks.End));
}

int TfrmTrim::barPosition(std::int64_t time) const {
    if (m_duration <= 0) {
        return 0;
    }
    return static_cast<int>(static_cast<std::int64_t>(trcPreview->maximum()) * time / m_duration);
}

void TfrmTrim::PlayerFileOpen(std::int64_t duration, int& screenWidth, int& screenHeight) {
    screenWidth = imgPreview->width();
    screenHeight = imgPreview->height();
    m_duration = duration > 0 ? duration : 0;
    m_marks = {};
    edtStart->setText(QStringLiteral("0"));
    edtTrimLength->setText(QStringLiteral("0"));
    lblLength->setText(QStringLiteral("Duration:    ") + timeText(m_duration));
    lblPTS->setText(QStringLiteral("0.0"));
    trcPreview->setMaximum(trcPreview->width());
    trcPreview->ClearSelection();
    trcPreview->setVisible(m_duration > 0);
    m_dragging = true;
    trcPreview->setValue(0);
    m_dragging = false;
}

void TfrmTrim::PlayerPosition(std::int64_t position) {
    lblPTS->setText(QStringLiteral("Time:    ") + timeText(position));
    if (!m_dragging) {
        trcPreview->setValue(barPosition(position));
    }
}

void TfrmTrim::PlayerState(TPlayState state) {
    if (state != TPlayState::psEnd) {
        return;
    }
    trcPreview->setValue(0);
    m_player.Seek(4, false, 0);
    m_player.Pause();
    imgbtnPlay->setEnabled(true);
    imgbtnpause->setEnabled(false);
    trcPreview->ClearSelection();
    trcPreview->setEnabled(false);
    // The length stays: playing again shows the same source.
    lblPTS->setText(QStringLiteral("Time:    ") + timeText(0));
}

void TfrmTrim::trcPreviewPressed() {
    m_dragging = true;
}

void TfrmTrim::trcPreviewReleased() {
    if (m_open && trcPreview->maximum() > 0) {
        const auto target = static_cast<std::int64_t>(static_cast<double>(trcPreview->value()) /
                                                      trcPreview->maximum() * m_duration);
        m_player.Seek(0, false, target);
    }
    QTimer::singleShot(kSeekSettleMs, this, [this] { m_dragging = false; });
}

void TfrmTrim::imgbtnPlayClick() {
    m_player.Resume();
    imgbtnPlay->setEnabled(false);
    imgbtnpause->setEnabled(true);
    trcPreview->setEnabled(true);
}

void TfrmTrim::imgbtnpauseClick() {
    m_player.Pause();
    imgbtnpause->setEnabled(false);
    imgbtnPlay->setEnabled(true);
}

void TfrmTrim::StepFrame(bool forward) {
    if (!m_open) {
        return;
    }
    if (!m_player.IsPaused()) {
        imgbtnpauseClick();
    }
    if (forward) {
        m_player.StepFrame();
    } else {
        m_player.StepFrameBack();
    }
}

void TfrmTrim::btnSetStartClick() {
    const std::int64_t position = m_player.CurrentPosition();
    if (position <= 0) {
        return;
    }
    m_marks.Start = position;
    showMarks();
}

void TfrmTrim::btnSetEndClick() {
    const std::int64_t position = m_player.CurrentPosition();
    if (position <= 0) {
        return;
    }
    m_marks.End = position;
    showMarks();
}

void TfrmTrim::btnDefaultClick() {
    m_marks = {0, m_duration};
    edtStart->setText(QStringLiteral("00:00:00"));
    edtTrimLength->setText(timeText(m_duration));
    trcPreview->SetSelection(0, trcPreview->maximum());
}

void TfrmTrim::btnOkClick() {
    // Without the source there are no real marks: the row keeps what it had.
    if (m_open && m_row >= 0 && m_row < m_list->RowCount()) {
        TlvFilesRecord& record = m_list->Record(m_row);
        const TTrimFields fields = TrimFromMarks(m_marks, m_duration);
        record.TrimStart = fields.TrimStart;
        record.TrimLength = fields.TrimLength;
        // What the batch will convert, whatever the stored form.
        m_list->SetText(m_row, kColTrimmed,
                        QString::fromStdString(TrimmedLengthText(fields, m_duration)));
    }
    accept();
}

void TfrmTrim::btnCancelClick() {
    reject();
}

void TfrmTrim::done(int result) {
    m_player.Stop(false);
    m_open = false;
    m_frameStep->SetStepping(false, false);
    QDialog::done(result);
}

} // namespace kestrel

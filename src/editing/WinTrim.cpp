// The trim dialog: plays the selected row's source and marks the part a batch converts.
#include "WinTrim.h"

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
#include <QTimer>
#include <QVBoxLayout>

namespace kestrel {
namespace {

// The preview and the seek bar below it both take this width, so a bar position lines up with the
// picture above it.
constexpr int kPreviewWidth = 564;
constexpr int kPreviewHeight = 275;
// After a seek the bar keeps still a moment, so the old position does not pull it back.
constexpr int kSeekSettleMs = 300;

// The parent owns the new button, and the object name lets it be found by name like the other
// controls here.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

// The time edits are read-only: only the mark buttons, Reset and the player's open event write
// them.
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
    : QDialog(parent), m_messages(messages),
      m_panel({QStringLiteral("imgPreview"), QStringLiteral("imgbtnPlay"),
               QStringLiteral("imgbtnpause"), QStringLiteral("imgbtn"), new TSelectionSlider},
              this) {
    setObjectName(QStringLiteral("frmTrim"));
    setWindowTitle(tr("Trim"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    m_panel.Video()->setFixedSize(kPreviewWidth, kPreviewHeight);
    layout->addWidget(m_panel.Video(), 0, Qt::AlignHCenter);

    // The cast holds because the panel was given a TSelectionSlider as its seek bar in the
    // initializer list.
    trcPreview = static_cast<TSelectionSlider*>(m_panel.SeekBar());
    trcPreview->setFixedWidth(kPreviewWidth);
    trcPreview->setPageStep(1);
    // Only a drag or a click moves the picture; the bar keeps still a moment after it.
    m_panel.SetKeysSeek(false);
    m_panel.SetSeekSettleMs(kSeekSettleMs);
    layout->addWidget(trcPreview, 0, Qt::AlignHCenter);

    auto* times = new QHBoxLayout;
    lblPTS = new QLabel(this);
    lblPTS->setObjectName(QStringLiteral("lblPTS"));
    lblLength = new QLabel(this);
    lblLength->setObjectName(QStringLiteral("lblLength"));
    times->addWidget(m_panel.PlayButton());
    times->addWidget(m_panel.PauseButton());
    times->addWidget(m_panel.FrameStep());
    times->addSpacing(12);
    times->addWidget(lblPTS, 1);
    times->addWidget(lblLength, 1);
    layout->addLayout(times);

    auto* marks = new QHBoxLayout;
    QPushButton* setStart = button(this, "btnSetStart", tr("<- &Set Start"));
    edtStart = readOnlyEdit(this, "edtStart");
    edtStart->setAccessibleName(tr("Start"));
    QPushButton* setEnd = button(this, "btnSetEnd", tr("Set &End ->"));
    edtTrimLength = readOnlyEdit(this, "edtTrimLength");
    edtTrimLength->setAccessibleName(tr("End"));
    QPushButton* reset = button(this, "btnDefault", tr("&Reset"));
    connect(setStart, &QPushButton::clicked, this, &TfrmTrim::btnSetStartClick);
    connect(setEnd, &QPushButton::clicked, this, &TfrmTrim::btnSetEndClick);
    connect(reset, &QPushButton::clicked, this, &TfrmTrim::btnDefaultClick);
    // Each Set button sits beside the edit its arrow points at: the start edit and its button, a
    // stretch, then the end button and its edit.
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

    // Only the duration matters here; the picture size and the two out parameters are left as the
    // panel passes them.
    m_panel.OnOpen = [this](std::int64_t duration, int, int, int&, int&) {
        PlayerFileOpen(duration);
    };
    m_panel.OnPosition = [this](std::int64_t position) { PlayerPosition(position); };
    m_panel.OnEnd = [this] { PlayerEnd(); };
}

// Only stores what it is given; nothing is read from the list until the next showing.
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

// Every showing starts clean: labels, marks, picture, selection and edits are cleared before the
// selected row is read, so nothing of an earlier row shows through.
void TfrmTrim::FormShow() {
    resize(598, 460);
    setStyleSheet(SkinStyleSheet(m_skin));
    lblPTS->clear();
    lblLength->clear();
    // m_open stays false until the row's source opens, and while it is false OK leaves the row's
    // trim untouched.
    m_open = false;
    m_duration = 0;
    m_marks = {};
    m_panel.Video()->Clear();
    trcPreview->ClearSelection();
    edtStart->clear();
    edtTrimLength->clear();
    // With no list or no selected row the dialog stays empty.
    m_row = m_list != nullptr ? m_list->SelectedRow() : -1;
    if (m_row < 0) {
        return;
    }
    const TlvFilesRecord& record = m_list->Record(m_row);
    setWindowTitle(tr("Trim   %1")
                       .arg(QString::fromStdString(ShortenedSourceName(
                           RowSourceName(record, m_list->Caption(m_row).toStdString()), 50, 50))));
    std::string error;
    if (!m_panel.OpenRow(record, m_dvdRoot, error)) {
        m_messages.Show(error, tr("Warning").toStdString(), TMessageButtons::Ok,
                        TMessageIcon::Warning);
        // After a failed open the dialog stays up with empty marks; OK changes nothing because
        // m_open is still false.
        return;
    }
    m_open = true;
    // The stored trim becomes marks only after OpenRow, against the m_duration that PlayerFileOpen
    // stored, or 0 if no duration was reported.
    m_marks = MarksFromTrim({record.TrimStart, record.TrimLength}, m_duration);
    showMarks();
}

void TfrmTrim::showMarks() {
    edtStart->setText(timeText(m_marks.Start));
    edtTrimLength->setText(timeText(m_marks.End));
    trcPreview->SetSelection(barPosition(m_marks.Start), barPosition(m_marks.End));
}

// Maps a time onto the bar's 0..maximum range. The product is taken in 64 bits before dividing:
// with a maximum of 1000, a duration of 120,000,000 and a time of 30,000,000 it gives 1000 *
// 30,000,000 / 120,000,000 = 250, where dividing first would give 0. A duration of zero or less
// gives 0 and avoids a division by zero.
int TfrmTrim::barPosition(std::int64_t time) const {
    if (m_duration <= 0) {
        return 0;
    }
    return static_cast<int>(static_cast<std::int64_t>(trcPreview->maximum()) * time / m_duration);
}

void TfrmTrim::PlayerFileOpen(std::int64_t duration) {
    // A negative duration is held as 0, so barPosition then puts every mark at the bar's start.
    m_duration = duration > 0 ? duration : 0;
    m_marks = {};
    // A newly opened source starts with no marks and no selection; the edits show a bare 0 until a
    // mark is set.
    edtStart->setText(QStringLiteral("0"));
    edtTrimLength->setText(QStringLiteral("0"));
    lblLength->setText(tr("Duration:    %1").arg(timeText(m_duration)));
    lblPTS->setText(QStringLiteral("0.0"));
    trcPreview->ClearSelection();
}

void TfrmTrim::PlayerPosition(std::int64_t position) {
    lblPTS->setText(tr("Time:    %1").arg(timeText(position)));
}

void TfrmTrim::PlayerEnd() {
    trcPreview->ClearSelection();
    // The length stays: playing again shows the same source.
    lblPTS->setText(tr("Time:    %1").arg(timeText(0)));
}

void TfrmTrim::imgbtnPlayClick() {
    m_panel.PlayClick();
}

void TfrmTrim::imgbtnpauseClick() {
    m_panel.PauseClick();
}

void TfrmTrim::StepFrame(bool forward) {
    m_panel.Step(forward);
}

void TfrmTrim::btnSetStartClick() {
    const std::int64_t position = Player().CurrentPosition();
    // A position of zero or less leaves the start as it was; Reset is how the start goes back to
    // 0.
    if (position <= 0) {
        return;
    }
    m_marks.Start = position;
    showMarks();
}

void TfrmTrim::btnSetEndClick() {
    const std::int64_t position = Player().CurrentPosition();
    // As with the start, a position of zero or less does not move the end.
    if (position <= 0) {
        return;
    }
    m_marks.End = position;
    showMarks();
}

void TfrmTrim::btnDefaultClick() {
    // The whole source: start 0, end at the duration, and the selection over the bar's full range.
    // The start edit shows a fixed 00:00:00 rather than timeText(0).
    m_marks = {0, m_duration};
    edtStart->setText(QStringLiteral("00:00:00"));
    edtTrimLength->setText(timeText(m_duration));
    trcPreview->SetSelection(0, trcPreview->maximum());
}

void TfrmTrim::btnOkClick() {
    // Without the source there are no real marks: the row keeps what it had.
    if (m_open && m_row >= 0 && m_row < m_list->RowCount()) {
        // The record is only written while the dialog's row index still falls inside the list.
        TlvFilesRecord& record = m_list->Record(m_row);
        // TrimFromMarks turns the marks back into the row's start-and-length fields against the
        // same duration they were built from.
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
    // OK, Cancel and closing the window all end here through accept or reject, so the player is
    // closed and m_open cleared each time before a later showing reopens the source.
    m_panel.Close();
    m_open = false;
    QDialog::done(result);
}

} // namespace kestrel

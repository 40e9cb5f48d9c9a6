// The crop dialog: shows the selected row's picture with a rectangle over it and stores the
// margins it leaves, with the zoom mode.
#include "WinCrop.h"

#include "CropPictureArea.h"
#include "RectTracker.h"
#include "common/TextUtil.h"
#include "engine/conversion/SourceAnalysis.h"
#include "session/RowSource.h"
#include "common/TimeText.h"
#include "ui/ChoiceListDelegate.h"
#include "ui/FrameStepButtons.h"
#include "ui/SeekSlider.h"
#include "ui/Skins.h"
#include "ui/SourceList.h"
#include "ui/VideoWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace kestrel {
namespace {

// The margins in preview pixels are kept with the row, so the area keeps one size.
constexpr int kAreaWidth = 370;
constexpr int kAreaHeight = 253;

// The caller puts the button in a layout; the parent given here owns it.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

// The range of 0 to 9999 holds until FormShow narrows each maximum to the drawn picture's height
// or width.
QSpinBox* spin(QWidget* parent, const char* name) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 9999);
    box->setSingleStep(1);
    // Only the arrows change it.
    box->findChild<QLineEdit*>()->setReadOnly(true);
    return box;
}

// The zoom box's item for a stored word; -1 shows no selection.
// The zoom box's items in order, as the words the row stores.
constexpr const char* kZoomWords[] = {"full", "lbox", "pan", "center"};

// Words are matched in kZoomWords order, so "pan" gives 2. "orig" and "cent" leave the box with no
// selection, and any other word falls back to item 0.
int zoomItem(const std::string& zoom) {
    for (int item = 0; item < 4; ++item) {
        if (zoom == kZoomWords[item]) {
            return item;
        }
    }
    if (zoom == "orig" || zoom == "cent") {
        return -1;
    }
    return 0;
}

QRect toQRect(const TPixelRect& rect) {
    return {rect.Left, rect.Top, rect.Width, rect.Height};
}

TPixelRect toPixels(const QRect& rect) {
    return {rect.left(), rect.top(), rect.width(), rect.height()};
}

} // namespace

// The panel gets the names of its widgets; the dialog only lays out the seek bar, buttons and
// video widget the panel returns.
TfrmCrop::TfrmCrop(IMessageBoxes& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages),
      m_panel({QStringLiteral("pan1"), QStringLiteral("imgbtnPlay"), QStringLiteral("imgbtnpause"),
               QStringLiteral("imgbtn")},
              this) {
    setObjectName(QStringLiteral("frmCrop"));
    setWindowTitle(tr("Crop"));
    setModal(true);
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    imgPreview = new TCropPictureArea(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setFixedSize(kAreaWidth, kAreaHeight);
    // The tracker is a child of the picture area, so its geometry, its limits and m_picture all
    // share the area's coordinates.
    RectTracker = new TRectTracker(imgPreview);
    RectTracker->setObjectName(QStringLiteral("RectTracker"));
    // Only moves are hooked: the spins follow the rectangle while it is dragged, and a release
    // needs nothing more.
    RectTracker->OnMouseMove = [this](QMouseEvent*) { RectTrackerMouseMove(); };
    left->addWidget(imgPreview);
    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(tr("Source File:"), this));
    lblSourceName = new QLabel(this);
    lblSourceName->setObjectName(QStringLiteral("lblSourceName"));
    lblSourceName->setFixedWidth(290);
    name->addWidget(lblSourceName, 1);
    left->addLayout(name);
    auto* times = new QHBoxLayout;
    times->addWidget(new QLabel(tr("Time:"), this));
    lblPTS = new QLabel(this);
    lblPTS->setObjectName(QStringLiteral("lblPTS"));
    times->addWidget(lblPTS, 1);
    times->addWidget(new QLabel(tr("Length:"), this));
    lblLength = new QLabel(this);
    lblLength->setObjectName(QStringLiteral("lblLength"));
    times->addWidget(lblLength, 1);
    left->addLayout(times);
    m_panel.SeekBar()->setFixedWidth(kAreaWidth);
    left->addWidget(m_panel.SeekBar());
    auto* transport = new QHBoxLayout;
    transport->addWidget(m_panel.PlayButton());
    transport->addWidget(m_panel.PauseButton());
    transport->addWidget(m_panel.FrameStep());
    transport->addStretch(1);
    left->addLayout(transport);
    // The player draws there too; the user sees the hooked copy in the picture area.
    m_panel.Video()->setFixedSize(33, 41);
    m_panel.Video()->hide();
    left->addStretch(1);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    auto* pageLayout = new QVBoxLayout(page);
    cmbZoom = new QComboBox(page);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->addItems({tr("Full screen"), tr("Letterbox"), tr("Pan and Scan"), tr("Center")});
    UseChoiceListRows(cmbZoom);
    pageLayout->addWidget(cmbZoom);
    auto* size = new QGroupBox(tr("Crop Size"), page);
    auto* grid = new QGridLayout(size);
    spedUp = spin(size, "spedUp");
    spedDown = spin(size, "spedDown");
    spedLeft = spin(size, "spedLeft");
    spedRight = spin(size, "spedRight");
    grid->addWidget(new QLabel(tr("Up"), size), 0, 0);
    grid->addWidget(spedUp, 0, 1);
    grid->addWidget(new QLabel(tr("Down"), size), 1, 0);
    grid->addWidget(spedDown, 1, 1);
    grid->addWidget(new QLabel(tr("Left"), size), 2, 0);
    grid->addWidget(spedLeft, 2, 1);
    grid->addWidget(new QLabel(tr("Right"), size), 3, 0);
    grid->addWidget(spedRight, 3, 1);
    QPushButton* reset = button(size, "btnReset", tr("Reset"));
    connect(reset, &QPushButton::clicked, this, &TfrmCrop::btnResetClick);
    grid->addWidget(reset, 4, 1);
    btnDetect = button(size, "btnDetect", tr("Detect"));
    btnDetect->setToolTip(tr("Find the black bars around the picture"));
    connect(btnDetect, &QPushButton::clicked, this, &TfrmCrop::btnDetectClick);
    grid->addWidget(btnDetect, 5, 1);
    // A value set in code fires valueChanged too; spinChange drops those calls while m_updating is
    // set.
    connect(spedUp, &QSpinBox::valueChanged, this, [this] { spinChange(TSide::Up); });
    connect(spedDown, &QSpinBox::valueChanged, this, [this] { spinChange(TSide::Down); });
    connect(spedLeft, &QSpinBox::valueChanged, this, [this] { spinChange(TSide::Left); });
    connect(spedRight, &QSpinBox::valueChanged, this, [this] { spinChange(TSide::Right); });
    pageLayout->addWidget(size);
    pageLayout->addStretch(1);
    pages->addTab(page, tr("Crop"));
    right->addWidget(pages, 1);
    auto* closing = new QHBoxLayout;
    QPushButton* byDefault = button(this, "btnDefault", tr("&Default"));
    QPushButton* ok = button(this, "btnOk", tr("Ok"));
    QPushButton* cancel = button(this, "btnCancel", tr("Cancel"));
    ok->setDefault(true);
    connect(byDefault, &QPushButton::clicked, this, &TfrmCrop::btnDefaultClick);
    connect(ok, &QPushButton::clicked, this, &TfrmCrop::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmCrop::btnCancelClick);
    closing->addWidget(byDefault);
    closing->addWidget(ok);
    closing->addWidget(cancel);
    right->addLayout(closing);
    layout->addLayout(right, 1);

    // Every 100 ms the timer moves the latest hooked frame into the picture area, so it shows at
    // most about ten pictures a second.
    Timer = new QTimer(this);
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, &TfrmCrop::TimerTimer);

    // PlayerHook and TimerTimer hand frames over through m_latest, which m_pictureMutex guards.
    m_panel.SetHook(
        [this](TMediaPlayer&, TBgrPicture& picture, std::int64_t) { PlayerHook(picture); });
    // The picture-size arguments of OnOpen are not used here; FormShow reads the size from the
    // probe.
    m_panel.OnOpen = [this](std::int64_t duration, int, int, int&, int&) {
        PlayerFileOpen(duration);
    };
    m_panel.OnPosition = [this](std::int64_t position) { PlayerPosition(position); };
    m_panel.OnPauseChange = [this] {
        if (m_panel.IsPaused()) {
            // Decoded ahead of the screen: the paused picture is the player's own.
            std::lock_guard lock(m_pictureMutex);
            // Dropping the pending copy keeps TimerTimer from covering the paused frame that
            // PlayerPosition shows.
            m_latest = QImage();
        }
    };
    // After the end the source is opened again, as the row would be converted.
    m_panel.OnPlayRequest = [this] {
        // A play request reopens the source only when a row is loaded.
        if (m_list != nullptr && m_row >= 0) {
            openSource();
        }
    };
}

// SetSource must be called before the dialog is shown: with no list, FormShow finds no row and
// leaves every control disabled.
void TfrmCrop::SetSource(TSourceList* list, std::string dvdRoot, int skin) {
    m_list = list;
    m_dvdRoot = std::move(dvdRoot);
    m_skin = skin;
}

void TfrmCrop::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Deferred: the window shows at once, and a slow open does not hold up its first paint.
    QTimer::singleShot(0, this, [this] {
        // The dialog may close before the deferred call runs, and then nothing is opened.
        if (isVisible()) {
            FormShow();
        }
    });
}

void TfrmCrop::FormShow() {
    // Every control starts cleared and disabled, so an early return (no row selected or a failed
    // open) leaves the dialog with nothing to edit.
    resize(615, 435);
    setStyleSheet(SkinStyleSheet(m_skin));
    lblSourceName->clear();
    lblPTS->clear();
    lblLength->clear();
    m_open = false;
    RectTracker->setEnabled(false);
    RectTracker->hide();
    for (QSpinBox* box : {spedUp, spedDown, spedLeft, spedRight}) {
        box->setEnabled(false);
    }
    btnDetect->setEnabled(false);
    m_row = m_list != nullptr ? m_list->SelectedRow() : -1;
    if (m_row < 0) {
        return;
    }
    const TlvFilesRecord& record = m_list->Record(m_row);
    // Until the user picks a zoom for the row, the batch converts it with the profile's.
    m_shownZoomItem =
        zoomItem(record.ZoomChosen || m_profileZoom.empty() ? record.Zoom : m_profileZoom);
    // btnOkClick compares the box against m_shownZoomItem to tell whether the user changed the
    // zoom.
    cmbZoom->setCurrentIndex(m_shownZoomItem);
    imgPreview->Clear();
    lblSourceName->setText(QString::fromStdString(
        ShortenedSourceName(RowSourceName(record, m_list->Caption(m_row).toStdString()), 50, 44)));
    if (!openSource()) {
        return;
    }
    m_open = true;

    TMediaProbe& probe = Player().Probe();
    // A source without video gets no picture rectangle: the spins stay at 0, the tracker stays
    // hidden and Detect stays disabled.
    if (probe.VideoStreamCount() == 0) {
        m_picture = {};
        m_sourceWidth = m_sourceHeight = 0;
        m_updating = true;
        setSpins({});
        m_updating = false;
        m_last = {};
    } else {
        TVideoStreamInfo video;
        probe.GetVideoStreamInfo(-1, video);
        m_sourceWidth = video.Width;
        m_sourceHeight = video.Height;
        // Drawn at its display shape, as the preview and the output show it; margins still
        // turn into stored pixels each way.
        const int displayWidth =
            video.DisplayAspect > 0
                ? static_cast<int>(std::lround(video.DisplayAspect * m_sourceHeight))
                : m_sourceWidth;
        const TPixelRect drawn = FitPicture(displayWidth, m_sourceHeight, kAreaWidth, kAreaHeight);
        imgPreview->SetPlace(toQRect(drawn));
        // The drawn picture less one pixel on each side is the base of all margins and the area
        // the tracker may not leave.
        m_picture = Inset(drawn, 1);
        RectTracker->SetLimits(toQRect(m_picture));
        // A single margin may reach the whole height or width; spinChange is what keeps the
        // rectangle at its minimum size.
        spedUp->setMaximum(m_picture.Height);
        spedDown->setMaximum(m_picture.Height);
        spedLeft->setMaximum(m_picture.Width);
        spedRight->setMaximum(m_picture.Width);
        const TMargins stored{record.CropUpValue, record.CropDownValue, record.CropLeftValue,
                              record.CropRightValue};
        // m_updating keeps spinChange from reacting to these values.
        m_updating = true;
        setSpins(stored);
        m_updating = false;
        // The margins are read back from the spins, because setValue clamps stored margins that
        // exceed the new maxima.
        m_last = spinValues();
        placeTracker(m_last);
        RectTracker->show();
        RectTracker->raise();
        RectTracker->setEnabled(true);
        for (QSpinBox* box : {spedUp, spedDown, spedLeft, spedRight}) {
            box->setEnabled(true);
        }
        btnDetect->setEnabled(true);
        // Bars are searched for only when the profile asks and the row has no crop stored; a
        // failed search changes nothing.
        if (m_profileAutoCrop && stored == TMargins{}) {
            showBars(DetectBlackBars(PrepareRowSource(record, m_dvdRoot).FileName));
        }
    }
    TFileStreamInfo file;
    probe.GetFileStreamInfo(file);
    // The duration is in microseconds: 83,456,789 gives 83456 ms and shows as "83.456 Second".
    const std::int64_t milliseconds = file.Duration > 0 ? file.Duration / 1000 : 0;
    lblLength->setText(tr("%1.%2 Second")
                           .arg(milliseconds / 1000)
                           .arg(milliseconds % 1000, 3, 10, QLatin1Char('0')));
    // The timer starts only after a successful open, and done stops it.
    Timer->start();
}

// This needs m_list set and m_row valid; a failure is shown to the user as a warning and returns
// false.
bool TfrmCrop::openSource() {
    std::string error;
    if (!m_panel.OpenRow(m_list->Record(m_row), m_dvdRoot, error)) {
        m_messages.Show(error, tr("Warning").toStdString(), TMessageButtons::Ok,
                        TMessageIcon::Warning);
        return false;
    }
    return true;
}

void TfrmCrop::setSpins(const TMargins& margins) {
    spedUp->setValue(margins.Up);
    spedDown->setValue(margins.Down);
    spedLeft->setValue(margins.Left);
    spedRight->setValue(margins.Right);
}

TMargins TfrmCrop::spinValues() const {
    return {spedUp->value(), spedDown->value(), spedLeft->value(), spedRight->value()};
}

void TfrmCrop::placeTracker(const TMargins& margins) {
    // The margins are measured in from m_picture's edges, which gives the rectangle in
    // picture-area coordinates.
    const TPixelRect crop = CropRectOf(margins, m_picture);
    RectTracker->setGeometry(toQRect(crop));
    RectTracker->update();
}

void TfrmCrop::RectTrackerMouseMove() {
    // m_updating stops spinChange from moving the tracker back while the spins take its margins.
    m_updating = true;
    const TMargins margins = MarginsOf(toPixels(RectTracker->geometry()), m_picture);
    setSpins(margins);
    m_last = margins;
    m_updating = false;
}

void TfrmCrop::spinChange(TSide side) {
    if (m_updating) {
        return;
    }
    // Only the changed side differs from the last accepted margins; the other three come from
    // m_last.
    TMargins next = m_last;
    int* value = nullptr;
    int last = 0;
    QSpinBox* box = nullptr;
    switch (side) {
    case TSide::Up:
        value = &next.Up, last = m_last.Up, box = spedUp;
        break;
    case TSide::Down:
        value = &next.Down, last = m_last.Down, box = spedDown;
        break;
    case TSide::Left:
        value = &next.Left, last = m_last.Left, box = spedLeft;
        break;
    case TSide::Right:
        value = &next.Right, last = m_last.Right, box = spedRight;
        break;
    }
    *value = std::max(box->value(), 0);
    const TPixelRect crop = CropRectOf(next, m_picture);
    const bool vertical = side == TSide::Up || side == TSide::Down;
    const int remaining = vertical ? crop.Height : crop.Width;
    // With a 200-pixel-tall picture, Up at 100 and Down raised to 95 leave 5 pixels. That is under
    // the 10-pixel minimum and growing, so the spin springs back. Lowering a margin always passes
    // this check.
    if (remaining < kMinCropSize && *value >= last) {
        // The rectangle cannot get smaller than its minimum.
        m_updating = true;
        // Restoring the value under m_updating keeps this method from running again for the
        // restored value.
        box->setValue(last);
        m_updating = false;
        return;
    }
    m_last = next;
    placeTracker(next);
}

void TfrmCrop::btnResetClick() {
    m_updating = true;
    setSpins({});
    m_updating = false;
    m_last = {};
    // Without a picture (a source with no video) the tracker is not moved.
    if (m_picture.Width > 0) {
        placeTracker(m_last);
    }
}

void TfrmCrop::btnOkClick() {
    // Without the source the values mean nothing: the row keeps what it had.
    if (m_open && m_row >= 0 && m_row < m_list->RowCount()) {
        TlvFilesRecord& record = m_list->Record(m_row);
        const TMargins values = spinValues();
        record.CropUpValue = values.Up;
        record.CropLeftValue = values.Left;
        record.CropDownValue = values.Down;
        record.CropRightValue = values.Right;
        // The margins are stored twice: once as preview margins as shown, and once through
        // SourceMargin in source pixels. Top and bottom scale with the height, left and right with
        // the width.
        record.CropTop = SourceMargin(values.Up, m_sourceHeight, m_picture.Height);
        record.CropBottom = SourceMargin(values.Down, m_sourceHeight, m_picture.Height);
        record.CropLeft = SourceMargin(values.Left, m_sourceWidth, m_picture.Width);
        record.CropRight = SourceMargin(values.Right, m_sourceWidth, m_picture.Width);
        // Only a zoom the user changed becomes the row's own; the one shown stays the profile's.
        const int item = cmbZoom->currentIndex();
        // An index of -1 means the box shows no item, which leaves the row's zoom as it was.
        if (item >= 0 && item != m_shownZoomItem) {
            record.Zoom = kZoomWords[item];
            record.ZoomChosen = true;
        }
    }
    accept();
}

void TfrmCrop::btnDetectClick() {
    // Detect needs an open source with video.
    if (!m_open || m_row < 0 || m_sourceWidth <= 0) {
        return;
    }
    // The search runs within this call on the row's prepared input file, so the dialog waits for
    // it to finish.
    const auto bars = DetectBlackBars(PrepareRowSource(m_list->Record(m_row), m_dvdRoot).FileName);
    if (!bars) {
        m_messages.Show(tr("The pictures of this source could not be read to find black bars.")
                            .toStdString(),
                        "Warning", TMessageButtons::Ok, TMessageIcon::Warning);
        return;
    }
    showBars(bars);
}

void TfrmCrop::showBars(const std::optional<TBlackBars>& bars) {
    if (!bars) {
        return;
    }
    m_updating = true;
    // The bars come in source pixels and become preview margins: top and bottom are scaled against
    // the height, left and right against the width.
    setSpins({PreviewMargin(bars->Top, m_sourceHeight, m_picture.Height),
              PreviewMargin(bars->Bottom, m_sourceHeight, m_picture.Height),
              PreviewMargin(bars->Left, m_sourceWidth, m_picture.Width),
              PreviewMargin(bars->Right, m_sourceWidth, m_picture.Width)});
    m_updating = false;
    // m_last takes the values after the spins have clamped them.
    m_last = spinValues();
    placeTracker(m_last);
}

void TfrmCrop::btnCancelClick() {
    reject();
}

void TfrmCrop::imgbtnpauseClick() {
    m_panel.PauseClick();
}

void TfrmCrop::StepFrame(bool forward) {
    m_panel.Step(forward);
}

void TfrmCrop::imgbtnPlayClick() {
    m_panel.PlayClick();
}

void TfrmCrop::PlayerFileOpen(std::int64_t duration) {
    lblLength->setText(
        QString::fromStdString(FormatDuration(std::max<std::int64_t>(duration, 0) / 1000000)));
    lblPTS->setText(QStringLiteral("0.0"));
}

void TfrmCrop::PlayerPosition(std::int64_t position) {
    // The position is rounded to the nearest second, so 1,600,000 microseconds shows as 2.
    lblPTS->setText(QString::fromStdString(
        FormatDuration(static_cast<std::int64_t>(std::llround(position / 1e6)))));
    if (m_panel.IsPaused() && !m_panel.IsEnded()) {
        // A step or a seek while paused: the picture area shows what the player shows.
        const TBgrPicture& frame = Player().CurrentFrame();
        // An empty frame leaves the previous picture in place.
        if (frame.Width() > 0 && frame.Height() > 0) {
            // The QImage only wraps the frame's memory; copy() gives the picture area pixels of
            // its own.
            imgPreview->SetPicture(QImage(frame.Data(), frame.Width(), frame.Height(),
                                          frame.Stride(), QImage::Format_BGR888)
                                       .copy());
        }
    }
}

void TfrmCrop::PlayerHook(const TBgrPicture& picture) {
    // While paused, PlayerPosition shows the player's current frame instead.
    if (!m_panel.IsPlaying()) {
        return;
    }
    QImage copy(picture.Data(), picture.Width(), picture.Height(), picture.Stride(),
                QImage::Format_BGR888);
    std::lock_guard lock(m_pictureMutex);
    // The deep copy is made under the lock, so TimerTimer never takes a half-written image.
    m_latest = copy.copy();
}

void TfrmCrop::TimerTimer() {
    QImage latest;
    {
        std::lock_guard lock(m_pictureMutex);
        // The pending image is taken and a null one left behind, so each frame is shown at most
        // once and SetPicture runs outside the lock.
        latest = std::exchange(m_latest, QImage());
    }
    if (!latest.isNull()) {
        imgPreview->SetPicture(std::move(latest));
    }
}

void TfrmCrop::done(int result) {
    // For both Ok and Cancel, the timer stops and the player closes before the dialog finishes.
    Timer->stop();
    m_panel.Close();
    m_open = false;
    QDialog::done(result);
}

} // namespace kestrel

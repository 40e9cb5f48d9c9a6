// The main window's preview panel: playing the selected row, pause, stop, seeking, volume,
// snapshots, and the preference and file information dialogs it opens.
#include "WinMain.h"

#include "Platform.h"
#include "SettingsKeys.h"
#include "common/IniFile.h"
#include "common/TimeText.h"
#include "dialogs/WinFileInfo.h"
#include "dialogs/WinPreference.h"
#include "player/MediaPlayer.h"
#include "ui/CoreTexts.h"
#include "ui/FrameStepButtons.h"
#include "ui/QtMessageBoxes.h"
#include "ui/RowPlayerPanel.h"
#include "ui/SeekSlider.h"
#include "ui/Skins.h"
#include "ui/SnapshotWriter.h"
#include "ui/SourceList.h"
#include "ui/VideoWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdio>

namespace kestrel {
namespace {

// This is the preview's classic size in pixels. It is the video widget's minimum size and the
// snapshot thumbnail's size.
constexpr int kPanelWidth = 243;
constexpr int kPanelHeight = 183;
// Both time labels return to this text whenever the preview stops.
const QString kZeroTime = QStringLiteral("00:00:00");

} // namespace

QWidget* TfrmMain::buildPreviewPanel() {
    m_previewPanel = new QGroupBox(tr("Preview"), this);
    m_previewPanel->setObjectName(QStringLiteral("grpbxPreview"));
    auto* layout = new QVBoxLayout(m_previewPanel);
    // The panel owns the video widget, seek bar, play and pause buttons and frame stepper. This
    // window places them and adds stop, snapshot, volume and mute.
    m_preview = new TRowPlayerPanel({QStringLiteral("pan1"), QStringLiteral("imgbtnPlay"),
                                     QStringLiteral("imgbtnPAuse"), QStringLiteral("imgbtn")},
                                    m_previewPanel);
    m_preview->Video()->setMinimumSize(kPanelWidth, kPanelHeight);
    layout->addWidget(m_preview->Video(), 1);
    TSeekSlider* trcPreview = m_preview->SeekBar();
    // A source of unknown length hides the bar without moving the controls below it.
    QSizePolicy keepPlace = trcPreview->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    trcPreview->setSizePolicy(keepPlace);
    layout->addWidget(trcPreview);
    trcPreview->setAccessibleName(tr("Position"));
    m_preview->PlayButton()->setAccessibleName(tr("Play"));
    m_preview->PauseButton()->setAccessibleName(tr("Pause"));
    auto* times = new QHBoxLayout;
    lblTime = new QLabel(kZeroTime, m_previewPanel);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblPTS = new QLabel(kZeroTime, m_previewPanel);
    lblPTS->setObjectName(QStringLiteral("lblPTS"));
    times->addWidget(lblTime);
    times->addStretch(1);
    times->addWidget(lblPTS);
    layout->addLayout(times);
    auto* transport = new QHBoxLayout;
    const auto transportButton = [&](const char* name, QStyle::StandardPixmap icon,
                                     const QString& hint, void (TfrmMain::*handler)()) {
        auto* result = new QPushButton(m_previewPanel);
        result->setObjectName(QLatin1String(name));
        result->setIcon(style()->standardIcon(icon));
        result->setToolTip(hint);
        // The accessible name is the hint with its first letter capitalised; for example, "capture
        // image" becomes "Capture image".
        result->setAccessibleName(hint.left(1).toUpper() + hint.mid(1));
        connect(result, &QPushButton::clicked, this, handler);
        transport->addWidget(result);
        return result;
    };
    transport->addWidget(m_preview->PlayButton());
    transport->addWidget(m_preview->PauseButton());
    imgbtnStop =
        transportButton("imgbtnStop", QStyle::SP_MediaStop, tr("stop"), &TfrmMain::imgbtnStopClick);
    imgbtnSnap = transportButton("imgbtnSnap", QStyle::SP_DialogSaveButton, tr("capture image"),
                                 &TfrmMain::imgbtnSnapClick);
    transport->addWidget(m_preview->FrameStep());
    layout->addLayout(transport);
    auto* volume = new QHBoxLayout;
    trcVolume = new QSlider(Qt::Horizontal, m_previewPanel);
    trcVolume->setObjectName(QStringLiteral("trcVolume"));
    trcVolume->setAccessibleName(tr("Volume"));
    ckMute = new QCheckBox(tr("Mute"), m_previewPanel);
    ckMute->setObjectName(QStringLiteral("ckMute"));
    volume->addWidget(trcVolume, 1);
    volume->addWidget(ckMute);
    layout->addLayout(volume);
    mmoLog = new QPlainTextEdit(m_previewPanel);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    // The log stays hidden. It collects probe information on each open and library load errors.
    mmoLog->hide();

    m_preview->SetPlayWhenClosed(true);
    // The two int references are left unchanged.
    m_preview->OnOpen = [this](std::int64_t duration, int width, int height, int&, int&) {
        PlayerFileOpen(duration, width, height);
    };
    m_preview->OnPosition = [this](std::int64_t pts) { PlayerPosition(pts); };
    m_preview->OnPauseChange = [this] { showPreviewButtons(); };
    m_preview->OnEnd = [this] { showPreviewStopped(); };
    // A play press from the panel is routed to playSelectedRow, which decides which row to open.
    m_preview->OnPlayRequest = [this] { playSelectedRow(); };

    connect(trcVolume, &QSlider::valueChanged, this, &TfrmMain::trcVolumeChange);
    connect(trcVolume, &QSlider::sliderReleased, this, &TfrmMain::trcVolumeMouseUp);
    connect(trcVolume, &QSlider::actionTriggered, this, [this](int action) {
        // A click on the groove or a key moves the bar without a drag to release.
        if (action != QAbstractSlider::SliderMove) {
            // actionTriggered fires before the new value is applied, so sliderPosition is read.
            // The volume is set and saved at once, since no release will follow.
            trcVolumeChange(trcVolume->sliderPosition());
            trcVolumeMouseUp();
        }
    });
    connect(ckMute, &QCheckBox::clicked, this, &TfrmMain::ckMuteClick);
    return m_previewPanel;
}

void TfrmMain::connectPanelCommands() {
    // Both menu actions are found by object name, so they must already exist when this runs.
    connect(findChild<QAction*>(QStringLiteral("Preference1")), &QAction::triggered, this,
            &TfrmMain::Options1Click);
    connect(findChild<QAction*>(QStringLiteral("Infomation1")), &QAction::triggered, this,
            &TfrmMain::Infomation1Click);
}

TMediaPlayer& TfrmMain::Player() {
    return m_preview->Player();
}

void TfrmMain::shutdownPreview() {
    m_preview->Shutdown(); // stops and waits while the dispatcher and pan1 still exist
}

void TfrmMain::imgbtnPlayClick() {
    m_preview->PlayClick();
}

void TfrmMain::playSelectedRow() {
    // The libraries are loaded on the first play. A failure is written to the hidden log, and
    // nothing opens.
    TMediaPlayer& player = Player();
    if (!player.LibrariesLoaded() && !player.LoadLibraries(LibraryFolder())) {
        mmoLog->appendPlainText(QString::fromStdString(player.LastError()));
        return;
    }
    if (lvFiles->RowCount() == 0) {
        // Play on an empty list opens the Add DVD menu. AddFiles sees m_playAfterAdd and starts
        // playing once a file has been added.
        m_playAfterAdd = true;
        BtnAddDVDClick();
        return;
    }
    // The last selected row wins; for example, with rows 1 and 3 selected, row 3 opens.
    int last = -1;
    for (int row = 0; row < lvFiles->RowCount(); ++row) {
        if (lvFiles->topLevelItem(row)->isSelected()) {
            last = row;
        }
    }
    if (last < 0) {
        lvFiles->SelectRow(0);
        // If row 0 did not become selected, nothing plays.
        if (!lvFiles->topLevelItem(0)->isSelected()) {
            return;
        }
        last = 0;
    }
    // Opening each selected row in turn would only leave the last one playing.
    openPreviewRow(last);
}

void TfrmMain::openPreviewRow(int row) {
    // Stop and Snap stay off while the row opens. On success showPreviewButtons enables them, and
    // on failure showPreviewStopped leaves them off.
    imgbtnStop->setEnabled(false);
    imgbtnSnap->setEnabled(false);
    std::string reason;
    const bool opened = m_preview->OpenRow(lvFiles->Record(row), m_dvdRoot, reason);
    // A persistent index follows the row if rows above it move, and becomes invalid once the row
    // is removed. It is set even when the open fails.
    m_previewRow = QPersistentModelIndex(lvFiles->model()->index(row, 0));
    if (!opened) {
        showPreviewStopped();
        ShowText(messages(), CoreText(reason), tr("Warning"));
        return;
    }
    showPreviewButtons();
}

void TfrmMain::lvFilesDblClick(int row) {
    if (row < 0 || row >= lvFiles->RowCount()) {
        return;
    }
    // The row is selected first, so playSelectedRow opens the double-clicked row.
    if (lvFiles->SelectedRow() != row) {
        lvFiles->SelectRow(row);
    }
    if (m_previewRow != lvFiles->model()->index(row, 0)) {
        playSelectedRow(); // another row: open it rather than resume the paused one
        return;
    }
    // A double-click on the row already open goes to the play button's handler and does not reopen
    // the row.
    imgbtnPlayClick();
}

void TfrmMain::previewRowGone() {
    // This acts only when something is open and its row has since been removed, leaving the
    // persistent index invalid.
    if (!m_preview->IsOpen() || m_previewRow.isValid()) {
        return;
    }
    m_preview->Close();
    showPreviewStopped();
    m_preview->Video()->Clear();
}

void TfrmMain::PlayerFileOpen(std::int64_t durationUs, int frameWidth, int frameHeight) {
    mmoLog->appendPlainText(QString::fromStdString(Player().Probe().GetInfoText()));
    // The buffer holds 96 bytes, and snprintf truncates anything longer. For example, 125500000
    // microseconds at 720 by 576 gives "duration: 125.50, frame size: 720x576".
    char line[96];
    std::snprintf(line, sizeof line, "duration: %.2f, frame size: %dx%d", durationUs / 1000000.0,
                  frameWidth, frameHeight);
    mmoLog->appendPlainText(QString::fromLatin1(line));
    // A negative duration, meaning the length is unknown, is clamped to zero before formatting.
    lblPTS->setText(QString::fromStdString(FormatClock(std::max<std::int64_t>(durationUs, 0))));
}

void TfrmMain::PlayerPosition(std::int64_t ptsUs) {
    if (!m_preview->IsOpen() || m_preview->IsEnded()) {
        return; // the rewind after the end keeps the labels at zero
    }
    lblTime->setText(QString::fromStdString(FormatPosition(std::max<std::int64_t>(ptsUs, 0))));
}

void TfrmMain::showPreviewButtons() {
    // Stop and Snap are active while playing, or while paused before the end. Once the end is
    // reached, both go off.
    const bool shown = m_preview->IsPlaying() || (m_preview->IsPaused() && !m_preview->IsEnded());
    imgbtnStop->setEnabled(shown);
    imgbtnSnap->setEnabled(shown);
}

void TfrmMain::showPreviewStopped() {
    showPreviewButtons();
    lblTime->setText(kZeroTime);
    lblPTS->setText(kZeroTime);
}

void TfrmMain::StepPreviewFrame(bool forward) {
    m_preview->Step(forward);
}

void TfrmMain::imgbtnPauseClick() {
    m_preview->PauseClick();
}

void TfrmMain::imgbtnStopClick() {
    // There is nothing to stop when no file is open or playback has already reached its end.
    if (!m_preview->IsOpen() || m_preview->IsEnded()) {
        return;
    }
    m_preview->Close();
    showPreviewStopped();
    m_preview->Video()->Clear();
}

void TfrmMain::trcVolumeChange(int position) {
    // The volume follows the slider live while it is dragged. It is saved only on release or on a
    // click or key action.
    Player().SetAudioVolume(position);
}

void TfrmMain::trcVolumeMouseUp() {
    IniFile(m_global->SettingsFile())
        .writeInteger(settings::kSection, settings::kVolume, trcVolume->sliderPosition());
}

void TfrmMain::ckMuteClick() {
    Player().SetMute(ckMute->isChecked());
    IniFile(m_global->SettingsFile())
        .writeInteger(settings::kSection, settings::kMute, ckMute->isChecked() ? 1 : 0);
}

void TfrmMain::imgbtnSnapClick() {
    const TBgrPicture& frame = Player().CurrentFrame();
    // Without a decoded frame there is nothing to save.
    if (frame.Width() <= 0 || frame.Height() <= 0) {
        return;
    }
    // A QImage built on an external buffer does not own the pixels. The copy detaches them from
    // the player's frame before that frame can change.
    const QImage full =
        QImage(frame.Data(), frame.Width(), frame.Height(), frame.Stride(), QImage::Format_BGR888)
            .copy();
    // The small picture keeps the panel's classic size whatever the layout made of it.
    QImage small(kPanelWidth, kPanelHeight, QImage::Format_RGB888);
    small.fill(Qt::black);
    {
        // The whole frame is scaled into 243 by 183, whatever its aspect ratio. The painter goes
        // out of scope before small is handed on.
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(small.rect(), full);
    }
    const std::string folder = SaveSnapshot(m_global->SettingsFile(), full, small, messages());
    // The folder that SaveSnapshot returns is opened for the user.
    m_services.OpenFolder(folder);
}

void TfrmMain::Options1Click() {
    // The dialog is created once and reused. Its style sheet is re-applied on each open, so a skin
    // changed since the last open shows.
    if (m_frmPreference == nullptr) {
        m_frmPreference =
            new TfrmPreference(messages(), m_services.ChooseFolder, m_services.OpenFolder, this);
    }
    m_frmPreference->setStyleSheet(SkinStyleSheet(m_skin));
    m_frmPreference->open();
}

void TfrmMain::Infomation1Click() {
    if (m_frmFileInfo == nullptr) {
        m_frmFileInfo = new TfrmFileInfo(messages(), this);
    }
    m_frmFileInfo->setStyleSheet(SkinStyleSheet(m_skin));
    // An empty list yields -1, and ShowSource then gets nullptr in place of a record.
    const int row = lvFiles->RowCount() > 0 ? lvFiles->SelectedRow() : -1;
    m_frmFileInfo->ShowSource(row >= 0 ? &lvFiles->Record(row) : nullptr, m_dvdRoot);
    m_frmFileInfo->open();
}

} // namespace kestrel

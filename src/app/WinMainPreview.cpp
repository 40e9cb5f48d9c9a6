// The main window's preview panel: playing the selected row, pause, stop, seeking, volume,
// snapshots, and the preference and file information dialogs it opens.
#include "WinMain.h"

#include "Platform.h"
#include "RowSource.h"
#include "SettingsKeys.h"
#include "common/IniFile.h"
#include "common/TimeText.h"
#include "dialogs/WinFileInfo.h"
#include "dialogs/WinPreference.h"
#include "player/MediaPlayer.h"
#include "ui/FrameStepButtons.h"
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

constexpr int kPanelWidth = 243;
constexpr int kPanelHeight = 183;
const QString kZeroTime = QStringLiteral("00:00:00");
// Seek flag of the end of playback: land on any frame, not only a key frame.
constexpr std::uint8_t kSeekAnyFrame = 4;

} // namespace

QWidget* TfrmMain::buildPreviewPanel() {
    m_previewPanel = new QGroupBox(tr("Preview"), this);
    m_previewPanel->setObjectName(QStringLiteral("grpbxPreview"));
    auto* layout = new QVBoxLayout(m_previewPanel);
    pan1 = new TVideoWidget(m_previewPanel);
    pan1->setObjectName(QStringLiteral("pan1"));
    pan1->setMinimumSize(kPanelWidth, kPanelHeight);
    layout->addWidget(pan1, 1);
    trcPreview = new TSeekSlider(m_previewPanel);
    trcPreview->setObjectName(QStringLiteral("trcPreview"));
    // A source of unknown length hides the bar without moving the controls below it.
    QSizePolicy keepPlace = trcPreview->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    trcPreview->setSizePolicy(keepPlace);
    layout->addWidget(trcPreview);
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
        connect(result, &QPushButton::clicked, this, handler);
        transport->addWidget(result);
        return result;
    };
    imgbtnPlay =
        transportButton("imgbtnPlay", QStyle::SP_MediaPlay, tr("play"), &TfrmMain::imgbtnPlayClick);
    imgbtnPAuse = transportButton("imgbtnPAuse", QStyle::SP_MediaPause, tr("pause"),
                                  &TfrmMain::imgbtnPauseClick);
    imgbtnStop =
        transportButton("imgbtnStop", QStyle::SP_MediaStop, tr("stop"), &TfrmMain::imgbtnStopClick);
    imgbtnSnap = transportButton("imgbtnSnap", QStyle::SP_DialogSaveButton, tr("capture image"),
                                 &TfrmMain::imgbtnSnapClick);
    m_frameStep = new TFrameStepButtons(QStringLiteral("imgbtn"), m_previewPanel);
    connect(m_frameStep, &TFrameStepButtons::stepRequested, this, &TfrmMain::StepPreviewFrame);
    transport->addWidget(m_frameStep);
    layout->addLayout(transport);
    auto* volume = new QHBoxLayout;
    trcVolume = new QSlider(Qt::Horizontal, m_previewPanel);
    trcVolume->setObjectName(QStringLiteral("trcVolume"));
    ckMute = new QCheckBox(tr("Mute"), m_previewPanel);
    ckMute->setObjectName(QStringLiteral("ckMute"));
    volume->addWidget(trcVolume, 1);
    volume->addWidget(ckMute);
    layout->addLayout(volume);
    mmoLog = new QPlainTextEdit(m_previewPanel);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    mmoLog->hide();

    m_player = std::make_unique<TMediaPlayer>();
    pan1->SetPlayer(m_player.get());
    m_player->SetOnFileOpen([this](TMediaPlayer&, std::int64_t duration, int width, int height,
                                   int& screenWidth, int& screenHeight) {
        PlayerFileOpen(duration, width, height, screenWidth, screenHeight);
    });
    m_player->SetOnPosition([this](TMediaPlayer&, std::int64_t pts) { PlayerPosition(pts); });
    m_player->SetOnState([this](TMediaPlayer&, TPlayState state) { PlayerState(state); });

    connect(trcVolume, &QSlider::valueChanged, this, &TfrmMain::trcVolumeChange);
    connect(trcVolume, &QSlider::sliderReleased, this, &TfrmMain::trcVolumeMouseUp);
    connect(trcVolume, &QSlider::actionTriggered, this, [this](int action) {
        // A click on the groove or a key moves the bar without a drag to release.
        if (action != QAbstractSlider::SliderMove) {
            trcVolumeChange(trcVolume->sliderPosition());
            trcVolumeMouseUp();
        }
    });
    connect(ckMute, &QCheckBox::clicked, this, &TfrmMain::ckMuteClick);
    connect(trcPreview, &QSlider::sliderPressed, this, [this] { m_seekHeld = true; });
    connect(trcPreview, &QSlider::sliderReleased, this, [this] {
        m_seekHeld = false;
        trcPreviewSeek();
    });
    connect(trcPreview, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove) {
            trcPreviewSeek();
        }
    });
    return m_previewPanel;
}

void TfrmMain::connectPanelCommands() {
    connect(findChild<QAction*>(QStringLiteral("Preference1")), &QAction::triggered, this,
            &TfrmMain::Options1Click);
    connect(findChild<QAction*>(QStringLiteral("Infomation1")), &QAction::triggered, this,
            &TfrmMain::Infomation1Click);
}

void TfrmMain::shutdownPreview() {
    if (!m_player) {
        return;
    }
    m_player->SetOnFileOpen(nullptr);
    m_player->SetOnPosition(nullptr);
    m_player->SetOnState(nullptr);
    m_player.reset(); // stops and waits while the dispatcher and pan1 still exist
}

void TfrmMain::imgbtnPlayClick() {
    if (m_previewPaused) {
        m_previewPaused = false;
        m_previewStopped = false;
        imgbtnPAuse->setEnabled(true);
        imgbtnSnap->setEnabled(true);
        imgbtnPlay->setEnabled(false);
        if (m_player->IsPaused()) {
            m_player->Resume();
        }
        return;
    }
    if (!m_player->LibrariesLoaded() && !m_player->LoadLibraries(LibraryFolder())) {
        mmoLog->appendPlainText(QString::fromStdString(m_player->LastError()));
        return;
    }
    if (lvFiles->RowCount() == 0) {
        m_playAfterAdd = true;
        BtnAddDVDClick();
        return;
    }
    int last = -1;
    for (int row = 0; row < lvFiles->RowCount(); ++row) {
        if (lvFiles->topLevelItem(row)->isSelected()) {
            last = row;
        }
    }
    if (last < 0) {
        lvFiles->SelectRow(0);
        if (!lvFiles->topLevelItem(0)->isSelected()) {
            return;
        }
        last = 0;
    }
    // Opening each selected row in turn would only leave the last one playing.
    openPreviewRow(last);
}

void TfrmMain::openPreviewRow(int row) {
    for (QPushButton* button : {imgbtnStop, imgbtnPlay, imgbtnPAuse, imgbtnSnap}) {
        button->setEnabled(false);
    }
    const TlvFilesRecord& record = lvFiles->Record(row);
    const bool opened = m_player->Open(PrepareRowSource(record, m_dvdRoot).FileName, pan1, false);
    m_previewRow = QPersistentModelIndex(lvFiles->model()->index(row, 0));
    m_previewOpen = opened;
    if (!opened) {
        const std::string reason = m_player->LastError();
        m_player->Stop(true);
        showPreviewStopped();
        messages().Show(reason, "Warning", TMessageButtons::Ok, TMessageIcon::Warning);
        return;
    }
    m_previewPaused = false;
    m_previewStopped = false;
    m_frameStep->SetStepping(true, m_player->CanStepBack());
    trcPreview->setEnabled(true);
    imgbtnStop->setEnabled(true);
    imgbtnPAuse->setEnabled(true);
    imgbtnSnap->setEnabled(true);
    imgbtnPlay->setEnabled(false);
}

void TfrmMain::lvFilesDblClick(int row) {
    if (row < 0 || row >= lvFiles->RowCount()) {
        return;
    }
    if (lvFiles->SelectedRow() != row) {
        lvFiles->SelectRow(row);
    }
    if (m_previewRow != lvFiles->model()->index(row, 0)) {
        m_previewPaused = false; // another row: open it rather than resume the paused one
    }
    imgbtnPlayClick();
}

void TfrmMain::previewRowGone() {
    if (!m_previewOpen || m_previewRow.isValid()) {
        return;
    }
    m_previewOpen = false;
    m_player->Stop(true);
    showPreviewStopped();
    pan1->Clear();
}

void TfrmMain::PlayerFileOpen(std::int64_t durationUs, int frameWidth, int frameHeight,
                              int& screenWidth, int& screenHeight) {
    mmoLog->appendPlainText(QString::fromStdString(m_player->Probe().GetInfoText()));
    char line[96];
    std::snprintf(line, sizeof line, "duration: %.2f, frame size: %dx%d", durationUs / 1000000.0,
                  frameWidth, frameHeight);
    mmoLog->appendPlainText(QString::fromLatin1(line));
    screenWidth = pan1->width();
    screenHeight = pan1->height();
    m_previewDurationUs = durationUs;
    lblPTS->setText(QString::fromStdString(FormatClock(std::max<std::int64_t>(durationUs, 0))));
    trcPreview->setSingleStep(1);
    trcPreview->setRange(0, std::max(trcPreview->width(), 1));
    trcPreview->setVisible(durationUs > 0);
    trcPreview->setValue(0);
}

void TfrmMain::PlayerPosition(std::int64_t ptsUs) {
    if (m_previewStopped) {
        return; // the rewind after the end keeps the labels at zero
    }
    lblTime->setText(QString::fromStdString(FormatPosition(std::max<std::int64_t>(ptsUs, 0))));
    if (!m_seekHeld && m_previewDurationUs > 0) {
        const QSignalBlocker quiet(trcPreview);
        trcPreview->setValue(static_cast<int>(static_cast<double>(ptsUs) / m_previewDurationUs *
                                              trcPreview->maximum()));
    }
}

void TfrmMain::trcPreviewSeek() {
    if (m_previewStopped || m_previewDurationUs <= 0 || trcPreview->maximum() <= 0) {
        return;
    }
    const double fraction =
        static_cast<double>(trcPreview->sliderPosition()) / trcPreview->maximum();
    m_player->Seek(0, false, static_cast<std::int64_t>(fraction * m_previewDurationUs));
}

void TfrmMain::PlayerState(TPlayState state) {
    if (state != TPlayState::psEnd) {
        return;
    }
    trcPreview->setValue(0);
    m_player->Seek(kSeekAnyFrame, false, 0);
    m_player->Pause();
    showPreviewStopped();
}

void TfrmMain::showPreviewStopped() {
    m_previewPaused = false;
    m_previewStopped = true;
    imgbtnPlay->setEnabled(true);
    imgbtnPAuse->setEnabled(false);
    imgbtnStop->setEnabled(false);
    imgbtnSnap->setEnabled(false);
    m_frameStep->SetStepping(false, false);
    trcPreview->setValue(0);
    trcPreview->setEnabled(false);
    lblTime->setText(kZeroTime);
    lblPTS->setText(kZeroTime);
}

void TfrmMain::StepPreviewFrame(bool forward) {
    if (m_previewStopped || !m_previewOpen) {
        return;
    }
    // A step shows one picture of a paused source.
    imgbtnPauseClick();
    if (forward) {
        m_player->StepFrame();
    } else {
        m_player->StepFrameBack();
    }
}

void TfrmMain::imgbtnPauseClick() {
    if (m_previewPaused) {
        return;
    }
    m_player->Pause();
    m_previewPaused = true;
    m_previewStopped = false;
    imgbtnPlay->setEnabled(true);
    imgbtnStop->setEnabled(true);
    imgbtnSnap->setEnabled(true);
    imgbtnPAuse->setEnabled(false);
}

void TfrmMain::imgbtnStopClick() {
    if (m_previewStopped) {
        return;
    }
    m_player->Stop(true);
    showPreviewStopped();
    pan1->Clear();
}

void TfrmMain::trcVolumeChange(int position) {
    m_player->SetAudioVolume(position);
}

void TfrmMain::trcVolumeMouseUp() {
    IniFile(m_global->SettingsFile())
        .writeInteger(settings::kSection, settings::kVolume, trcVolume->sliderPosition());
}

void TfrmMain::ckMuteClick() {
    m_player->SetMute(ckMute->isChecked());
    IniFile(m_global->SettingsFile())
        .writeInteger(settings::kSection, settings::kMute, ckMute->isChecked() ? 1 : 0);
}

void TfrmMain::imgbtnSnapClick() {
    const TBgrPicture& frame = m_player->CurrentFrame();
    if (frame.Width() <= 0 || frame.Height() <= 0) {
        return;
    }
    const QImage full =
        QImage(frame.Data(), frame.Width(), frame.Height(), frame.Stride(), QImage::Format_BGR888)
            .copy();
    // The small picture keeps the panel's classic size whatever the layout made of it.
    QImage small(kPanelWidth, kPanelHeight, QImage::Format_RGB888);
    small.fill(Qt::black);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(small.rect(), full);
    }
    const std::string folder = SaveSnapshot(m_global->SettingsFile(), full, small, messages());
    m_services.OpenFolder(folder);
}

void TfrmMain::Options1Click() {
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
    const int row = lvFiles->RowCount() > 0 ? lvFiles->SelectedRow() : -1;
    m_frmFileInfo->ShowSource(row >= 0 ? &lvFiles->Record(row) : nullptr, m_dvdRoot);
    m_frmFileInfo->open();
}

} // namespace kestrel

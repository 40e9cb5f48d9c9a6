// The watermark dialog's preview: the row's source played through the dialog's player, each
// picture drawn with the plan the controls describe, as the conversion will draw it.
#include "WinWaterMark.h"

#include "LayerView.h"
#include "common/TimeText.h"
#include "ui/SourceList.h"
#include "ui/TrackBar2.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <algorithm>

namespace kestrel {
namespace {

// More than the pictures the player decodes ahead of its screen.
constexpr std::size_t kRecentPictures = 8;

QImage toImage(const TBgrPicture& picture) {
    return QImage(picture.Data(), picture.Width(), picture.Height(), picture.Stride(),
                  QImage::Format_BGR888)
        .copy();
}

// The layers' windows are whole seconds of the source, which the dialog plays untrimmed.
std::int64_t sourceSecond(std::int64_t ptsUs) {
    return std::max<std::int64_t>(ptsUs, 0) / 1000000;
}

} // namespace

bool TfrmWaterMark::openSource() {
    std::string error;
    if (!m_panel.OpenRow(m_list->Record(m_row), m_dvdRoot, error)) {
        m_open = false;
        m_messages.Show(error, tr("Warning").toStdString(), TMessageButtons::Ok,
                        TMessageIcon::Warning);
        return false;
    }
    return true;
}

void TfrmWaterMark::PlayerFileOpen(std::int64_t duration, int frameWidth, int frameHeight) {
    m_open = true;
    m_shownPts = -1;
    m_duration = std::max<std::int64_t>(duration, 0);
    m_frameWidth = frameWidth;
    m_frameHeight = frameHeight;
    lblLength->setText(tr("Duration:    ") + QString::fromStdString(FormatPosition(m_duration)));
    lblPTS->setText(QStringLiteral("0.0"));
    m_updating = true;
    trcRange->SetMaximum(static_cast<int>(m_duration / 1000000));
    trcRange->SetLower(0);
    trcRange->SetUpper(trcRange->Maximum());
    trcTextHoriz->setMaximum(frameWidth);
    trcTextVert->setMaximum(frameHeight);
    m_updating = false;
    ImgView->SetPictureSize(frameWidth, frameHeight);
    rowSelect(static_cast<int>(m_rows.size()) - 1);
    publishPlan();
}

void TfrmWaterMark::PlayerPosition(std::int64_t position) {
    m_shownPts = position;
    if (!m_panel.IsPlaying()) {
        showShownPicture();
    }
    lblPTS->setText(tr("Time:    ") + QString::fromStdString(FormatPosition(position)));
}

void TfrmWaterMark::spdBtnPlayClick() {
    m_panel.PlayClick();
}

void TfrmWaterMark::spdBtnPauseClick() {
    m_panel.PauseClick();
}

void TfrmWaterMark::StepFrame(bool forward) {
    m_panel.Step(forward);
}

void TfrmWaterMark::PlayerHook(TBgrPicture& picture, std::int64_t pts) {
    std::shared_ptr<const TEffectPlan> plan;
    {
        std::lock_guard lock(m_planMutex);
        plan = m_plan;
    }
    TPreviewFrame frame;
    frame.Source = std::make_shared<const TBgrPicture>(picture);
    if (plan) {
        plan->Draw(picture, sourceSecond(pts));
    }
    // The drawn picture also goes back to the player's own surface.
    frame.Shown = std::make_shared<const TBgrPicture>(picture);
    frame.Plan = plan;
    frame.PtsUs = pts;
    bool post = false;
    {
        std::lock_guard lock(m_pendingMutex);
        post = m_pending.empty();
        m_pending.push_back(std::move(frame));
        if (m_pending.size() > kRecentPictures) {
            m_pending.pop_front();
        }
    }
    // One call waits in the UI thread's queue at a time; it takes every picture waiting.
    if (post) {
        QMetaObject::invokeMethod(this, &TfrmWaterMark::takePicture, Qt::QueuedConnection);
    }
}

void TfrmWaterMark::takePicture() {
    std::deque<TPreviewFrame> taken;
    {
        std::lock_guard lock(m_pendingMutex);
        taken.swap(m_pending);
    }
    if (taken.empty()) {
        return;
    }
    for (TPreviewFrame& frame : taken) {
        m_recent.push_back(std::move(frame));
        if (m_recent.size() > kRecentPictures) {
            m_recent.pop_front();
        }
    }
    if (!m_panel.IsPlaying() && showShownPicture()) {
        return;
    }
    showPicture(m_recent.back());
}

bool TfrmWaterMark::showShownPicture() {
    // The last picture at or before the position the player reported.
    const auto shown = std::find_if(m_recent.rbegin(), m_recent.rend(),
                                    [&](const auto& frame) { return frame.PtsUs <= m_shownPts; });
    if (m_shownPts < 0 || shown == m_recent.rend()) {
        return false;
    }
    if (shown->Source != m_kept.Source) {
        showPicture(*shown);
    }
    return true;
}

void TfrmWaterMark::showPicture(const TPreviewFrame& frame) {
    m_kept = frame;
    std::shared_ptr<const TEffectPlan> current;
    {
        std::lock_guard lock(m_planMutex);
        current = m_plan;
    }
    if (m_kept.Plan != current) {
        // An edit came after the picture was drawn.
        showKept();
    } else {
        ImgView->SetPicture(toImage(*m_kept.Shown));
    }
}

void TfrmWaterMark::showKept() {
    if (m_kept.Source == nullptr) {
        return;
    }
    std::shared_ptr<const TEffectPlan> plan;
    {
        std::lock_guard lock(m_planMutex);
        plan = m_plan;
    }
    auto shown = std::make_shared<TBgrPicture>(*m_kept.Source);
    if (plan) {
        plan->Draw(*shown, sourceSecond(m_kept.PtsUs));
    }
    m_kept.Shown = shown;
    m_kept.Plan = plan;
    ImgView->SetPicture(toImage(*shown));
}

void TfrmWaterMark::publishPlan() {
    TlvFilesRecord drawn;
    drawn.Brightness = trcBrightness->value();
    drawn.Contrast = trcContrast->value();
    drawn.Saturation = trcSaturation->value();
    drawn.Exposure = trcExposure->value();
    for (const TWmRec& row : m_rows) {
        if (row.Kind != 1 || m_unreadable.count(row.ImageFile) == 0) {
            drawn.WaterMarks.push_back(row);
        }
    }
    ImgView->SetLayers(layerRects());
    ImgView->SetSelected(m_selected);
    std::shared_ptr<const TEffectPlan> plan;
    try {
        // The Effect page previews the effects alone.
        plan = BuildEffectPlan(drawn, m_layerSource, suiPageControl1->currentIndex() == 0);
    } catch (const TEffectPlanError&) {
        return; // a box too large to draw: the last plan stays
    }
    {
        std::lock_guard lock(m_planMutex);
        m_plan = plan;
    }
    if (!m_panel.IsPlaying()) {
        showKept();
    }
}

void TfrmWaterMark::suiPageControl1Change(int page) {
    edt1->hide();
    ImgView->SetEditing(page == 0);
    publishPlan();
}

void TfrmWaterMark::effectChange() {
    if (!m_updating) {
        publishPlan();
    }
}

} // namespace kestrel

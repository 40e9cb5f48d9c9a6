// The Qt surface the preview player draws into.
#include "VideoWidget.h"

#include "engine/media/MediaApi.h"
#include "player/MediaPlayer.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kestrel {

TVideoWidget::TVideoWidget(QWidget* parent) : QWidget(parent) {
    // Every paint covers all pixels, either the picture and its bars or plain black, so Qt need
    // not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    // The size is kept in atomics so Size(), called from the player's thread, never touches the
    // widget itself.
    m_width = width();
    m_height = height();
}

TVideoWidget::~TVideoWidget() = default;

// Only the newest picture is kept, so several Presents before one paint show only the last. The
// repaint is queued to the widget's own thread, because update is a widget call.
void TVideoWidget::Present(TVideoPicturePtr picture) {
    {
        std::lock_guard lock(m_mutex);
        m_picture = std::move(picture);
    }
    QMetaObject::invokeMethod(
        this, [this] { update(); }, Qt::QueuedConnection);
}

TSurfaceSize TVideoWidget::Size() const {
    return {m_width.load(), m_height.load()};
}

// Called on the main thread, so update is called directly; the next paint sees no picture and
// fills black.
void TVideoWidget::Clear() {
    {
        std::lock_guard lock(m_mutex);
        m_picture.reset();
    }
    update();
}

// Fits the picture to the widget's height first, rounding the width down to an even number; if
// that is too wide, it fits to the width instead. In a 640x480 area with aspect 16/9, the width
// 853 is too wide, so the result is 640x360 centred at (0, 60).
QRect TVideoWidget::pictureRect(double aspect) const {
    const int areaWidth = width();
    const int areaHeight = height();
    int drawnHeight = areaHeight;
    int drawnWidth = static_cast<int>(std::lround(drawnHeight * aspect)) & ~1;
    if (drawnWidth > areaWidth) {
        drawnWidth = areaWidth;
        drawnHeight = static_cast<int>(std::lround(drawnWidth / aspect)) & ~1;
    }
    return {(areaWidth - drawnWidth) / 2, (areaHeight - drawnHeight) / 2, drawnWidth, drawnHeight};
}

void TVideoWidget::paintEvent(QPaintEvent*) {
    TVideoPicturePtr picture;
    {
        std::lock_guard lock(m_mutex);
        // Only the shared pointer is copied under the lock, so Present is never blocked while this
        // paint scales.
        picture = m_picture;
    }
    QPainter painter(this);
    if (picture == nullptr || picture->Frame == nullptr || picture->DisplayAspect <= 0) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const QRect target = pictureRect(picture->DisplayAspect);
    if (target.width() <= 0 || target.height() <= 0) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Scaling is done only for a new picture or a new drawn size; repaints of the same picture at
    // the same size reuse m_image.
    if (picture != m_converted || m_image.size() != target.size()) {
        const AVFrame* frame = picture->Frame.get();
        // sws_getCachedContext takes back the old context and returns it when the parameters
        // match, or frees it and makes a new one. A null result leaves nothing to draw with, so
        // the widget shows black.
        m_scaler.reset(av().scale.sws_getCachedContext(
            m_scaler.release(), frame->width, frame->height,
            static_cast<AVPixelFormat>(frame->format), target.width(), target.height(),
            AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (m_scaler == nullptr) {
            painter.fillRect(rect(), Qt::black);
            return;
        }
        if (m_image.size() != target.size()) {
            m_image = QImage(target.size(), QImage::Format_RGB32);
        }
        // The target is one packed plane: the image's own bytes, with its row stride.
        std::uint8_t* planes[4] = {m_image.bits(), nullptr, nullptr, nullptr};
        const int strides[4] = {static_cast<int>(m_image.bytesPerLine()), 0, 0, 0};
        av().scale.sws_scale(m_scaler.get(), frame->data, frame->linesize, 0, frame->height, planes,
                             strides);
        m_converted = picture;
    }
    // The bars: above and below, then left and right of the picture.
    painter.fillRect(QRect(0, 0, width(), target.top()), Qt::black);
    painter.fillRect(QRect(0, target.bottom() + 1, width(), height() - target.bottom() - 1),
                     Qt::black);
    painter.fillRect(QRect(0, target.top(), target.left(), target.height()), Qt::black);
    painter.fillRect(
        QRect(target.right() + 1, target.top(), width() - target.right() - 1, target.height()),
        Qt::black);
    painter.drawImage(target.topLeft(), m_image);
}

void TVideoWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Updates the values Size() reports to the player's thread, then passes the new size to the
    // player, if one is set.
    m_width = width();
    m_height = height();
    if (m_player != nullptr) {
        m_player->SetScreenSize(width(), height());
    }
}

void TVideoWidget::mousePressEvent(QMouseEvent* event) {
    // Click focus is given explicitly, with the mouse as its reason.
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

} // namespace kestrel

// The Qt surface the preview player draws into.
#pragma once

#include "engine/media/FFmpegPtr.h"
#include "player/VideoSurface.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <mutex>

namespace kestrel {

class TMediaPlayer;

// Present runs on the player's display thread: it only stores the picture and asks for a
// repaint. Painting (main thread) converts a picture once, at the size it is drawn, with a
// cached scaler; Qt never scales. Bars around the picture are black, and the last picture stays
// until another one comes. m_mutex guards m_picture and is a leaf.
class TVideoWidget : public QWidget, public IVideoSurface {
    Q_OBJECT
public:
    explicit TVideoWidget(QWidget* parent = nullptr);
    ~TVideoWidget() override;

    void Present(TVideoPicturePtr picture) override;
    TSurfaceSize Size() const override;

    // The player whose ScreenWidth and ScreenHeight follow this widget's size; may be null.
    void SetPlayer(TMediaPlayer* player) { m_player = player; }
    // Forgets the picture; the widget shows black.
    void Clear();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect pictureRect(double aspect) const;

    mutable std::mutex m_mutex;
    TVideoPicturePtr m_picture;
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    TMediaPlayer* m_player = nullptr;

    // Main thread only: the converted picture and what it was made from.
    TVideoPicturePtr m_converted;
    QImage m_image;
    SwsPtr m_scaler;
};

} // namespace kestrel

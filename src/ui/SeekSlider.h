// A horizontal seek bar on which a click anywhere on the groove jumps to that point.
#pragma once

#include <QSlider>

namespace kestrel {

// A press on the groove moves the handle under the pointer and starts a drag there, so the
// usual pressed, moved and released signals follow; a page step never happens on a click.
// UI thread only.
class TSeekSlider : public QSlider {
    Q_OBJECT
public:
    explicit TSeekSlider(QWidget* parent = nullptr);

    // The value a point of the widget stands for, as the handle's centre would show it.
    int ValueAt(QPoint point) const;

protected:
    // Where the handle's centre travels: its leftmost point and its length in pixels.
    struct TTrack {
        int Left = 0;
        int Span = 1;
    };
    TTrack track() const;

    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace kestrel

// A horizontal seek bar on which a click anywhere on the groove jumps to that point.
#include "SeekSlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace kestrel {

TSeekSlider::TSeekSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::NoTicks);
}

TSeekSlider::TTrack TSeekSlider::track() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre travels the groove less half a handle at each end.
    return {groove.left() + handle.width() / 2, std::max(groove.width() - handle.width(), 1)};
}

int TSeekSlider::ValueAt(QPoint point) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const TTrack along = track();
    return QStyle::sliderValueFromPosition(minimum(), maximum(), point.x() - along.Left,
                                           along.Span, option.upsideDown);
}

void TSeekSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled() && maximum() > minimum()) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QStyle::SubControl hit = style()->hitTestComplexControl(
            QStyle::CC_Slider, &option, event->position().toPoint(), this);
        if (hit != QStyle::SC_SliderHandle) {
            // With the handle under the pointer, the press below grabs it.
            setSliderPosition(ValueAt(event->position().toPoint()));
        }
    }
    QSlider::mousePressEvent(event);
}

} // namespace kestrel

// A seek bar that also shows a marked part of its range.
#include "SelectionSlider.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace kestrel {

TSelectionSlider::TSelectionSlider(QWidget* parent) : TSeekSlider(parent) {
    setMinimumHeight(sizeHint().height() + 6);
}

void TSelectionSlider::SetSelection(int start, int end) {
    m_selStart = start;
    m_selEnd = end;
    update();
}

void TSelectionSlider::paintEvent(QPaintEvent* event) {
    TSeekSlider::paintEvent(event);
    if (m_selEnd > m_selStart && maximum() > minimum()) {
        // Positions map onto the span the handle's centre travels.
        const TTrack along = track();
        const auto x = [&](int value) {
            return along.Left +
                   QStyle::sliderPositionFromValue(minimum(), maximum(), value, along.Span);
        };
        QPainter painter(this);
        // Under the groove, where the handle does not cover it.
        const QRect band(QPoint(x(m_selStart), height() - 4), QPoint(x(m_selEnd), height() - 1));
        painter.fillRect(band, palette().color(QPalette::Highlight));
    }
}

} // namespace kestrel

// A track bar with two thumbs for a range of whole values, such as a layer's time window.
#include "TrackBar2.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace kestrel {

namespace {
constexpr int kMargin = 8; // half a thumb: the ends of the groove
}

TTrackBar2::TTrackBar2(QWidget* parent) : QWidget(parent) {
    // 24 pixels is the height sizeHint asks for and leaves room for the 16-pixel thumbs.
    setMinimumHeight(24);
}

QSize TTrackBar2::sizeHint() const {
    return {200, 24};
}

// A negative maximum becomes 0, and both thumbs are pulled down into range before SetLower
// restores their order. For example, lower 8 and upper 9 with maximum 5 become 5 and 5, then 4 and
// 5. The clamping here emits no Changed, because SetLower compares against values that are already
// clamped.
void TTrackBar2::SetMaximum(int maximum) {
    m_maximum = std::max(maximum, 0);
    m_lower = std::min(m_lower, m_maximum);
    m_upper = std::min(m_upper, m_maximum);
    SetLower(m_lower);
    update();
}

void TTrackBar2::SetLower(int value) {
    int lower = std::clamp(value, 0, m_maximum);
    if (lower >= m_upper) {
        lower = std::max(m_upper - 1, 0);
    }
    // The upper thumb moves only when the lower one could not get below it, which happens when
    // upper is 0. With maximum 0 both stay at 0, because min(1, 0) is 0.
    const int upper = lower >= m_upper ? std::min(lower + 1, m_maximum) : m_upper;
    if (lower != m_lower || upper != m_upper) {
        m_lower = lower;
        m_upper = upper;
        update();
        emit Changed();
    }
}

void TTrackBar2::SetUpper(int value) {
    int upper = std::clamp(value, 0, m_maximum);
    if (upper <= m_lower) {
        upper = std::min(m_lower + 1, m_maximum);
    }
    // Mirrors SetLower. With lower 5 and maximum 5, SetUpper(5) keeps upper at 5 and moves lower
    // to 4.
    const int lower = upper <= m_lower ? std::max(upper - 1, 0) : m_lower;
    if (lower != m_lower || upper != m_upper) {
        m_lower = lower;
        m_upper = upper;
        update();
        emit Changed();
    }
}

// Maps 0..maximum linearly onto the groove from kMargin to width - kMargin, truncating. With width
// 216 and maximum 100 the span is 200, so value 50 lands at 8 + 100 = 108.
int TTrackBar2::positionOf(int value) const {
    const int span = std::max(width() - 2 * kMargin, 1);
    return kMargin + (m_maximum > 0 ? value * span / m_maximum : 0);
}

int TTrackBar2::valueAt(int x) const {
    const int span = std::max(width() - 2 * kMargin, 1);
    // Rounds to the nearest value: x = 108 gives (100 * 100 + 100) / 200 = 50. Points beyond
    // either end give values outside 0..maximum, which SetLower and SetUpper clamp.
    return m_maximum > 0 ? ((x - kMargin) * m_maximum + span / 2) / span : 0;
}

void TTrackBar2::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int middle = height() / 2;
    painter.fillRect(QRect(kMargin, middle - 2, width() - 2 * kMargin, 4), palette().mid());
    // The highlighted stretch of the groove runs from the lower thumb to the upper one.
    painter.fillRect(
        QRect(positionOf(m_lower), middle - 2, positionOf(m_upper) - positionOf(m_lower), 4),
        palette().highlight());
    painter.setPen(palette().shadow().color());
    painter.setBrush(isEnabled() ? palette().button() : palette().window());
    for (int value : {m_lower, m_upper}) {
        // Each thumb is 8 pixels wide and 16 high, centred on its value's position.
        painter.drawRect(QRect(positionOf(value) - kMargin / 2, middle - 8, kMargin, 16));
    }
}

void TTrackBar2::mousePressEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    // The nearer thumb; on a tie the one the press lies beyond.
    const int toLower = std::abs(x - positionOf(m_lower));
    const int toUpper = std::abs(x - positionOf(m_upper));
    // When the pointer is equally far from both thumbs, a press left of the lower thumb takes the
    // lower one and any other press takes the upper one.
    m_dragged = toLower < toUpper || (toLower == toUpper && x < positionOf(m_lower)) ? 1 : 2;
    // The chosen thumb jumps to the press point at once, before any move.
    mouseMoveEvent(event);
}

void TTrackBar2::mouseMoveEvent(QMouseEvent* event) {
    const int value = valueAt(static_cast<int>(event->position().x()));
    if (m_dragged == 1) {
        SetLower(value);
    } else if (m_dragged == 2) {
        SetUpper(value);
    }
}

void TTrackBar2::mouseReleaseEvent(QMouseEvent*) {
    // Ends the drag, so moves without a press after this change nothing.
    m_dragged = 0;
}

} // namespace kestrel

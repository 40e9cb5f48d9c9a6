// A rubber-band rectangle the user moves by its inside and resizes by its eight grips.
#include "RectTracker.h"

#include "GripCursor.h"

#include <QMouseEvent>
#include <QPainter>

namespace kestrel {
namespace {

TPixelRect toPixels(const QRect& rect) {
    return {rect.left(), rect.top(), rect.width(), rect.height()};
}

} // namespace

// Mouse tracking reports moves without a button, which lets mouseMoveEvent switch the cursor to
// the grip under the pointer.
TRectTracker::TRectTracker(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumSize(kMinCropSize, kMinCropSize);
    resize(65, 65);
    setCursor(Qt::SizeAllCursor);
}

// For a 65 x 65 tracker the grips start at 0, 30 and 60 on each axis, so each 5-pixel grip
// straddles the dotted line at 2 or 62.
QRect TRectTracker::gripRect(TGrip grip) const {
    // Centred on the dotted line: its corners are 2 pixels inside the bounds.
    const int left = 0;
    const int middleX = (width() - kGrip) / 2;
    const int right = width() - kGrip;
    const int top = 0;
    const int middleY = (height() - kGrip) / 2;
    const int bottom = height() - kGrip;
    switch (grip) {
    case TGrip::TopLeft:
        return {left, top, kGrip, kGrip};
    case TGrip::Top:
        return {middleX, top, kGrip, kGrip};
    case TGrip::TopRight:
        return {right, top, kGrip, kGrip};
    case TGrip::Right:
        return {right, middleY, kGrip, kGrip};
    case TGrip::BottomRight:
        return {right, bottom, kGrip, kGrip};
    case TGrip::Bottom:
        return {middleX, bottom, kGrip, kGrip};
    case TGrip::BottomLeft:
        return {left, bottom, kGrip, kGrip};
    case TGrip::Left:
        return {left, middleY, kGrip, kGrip};
    case TGrip::Move:
        break;
    }
    // Move has no square of its own and stands for the whole widget.
    return rect();
}

TGrip TRectTracker::GripAt(const QPoint& point) const {
    // The first grip in kFrameGrips whose widened square holds the point wins, which matters where
    // squares overlap on a small rectangle; any other point is Move.
    for (TGrip grip : kFrameGrips) {
        // A pixel of slack round each grip makes them easier to catch.
        if (gripRect(grip).adjusted(-1, -1, 1, 1).contains(point)) {
            return grip;
        }
    }
    return TGrip::Move;
}

void TRectTracker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The line inverts what lies under it, so it shows on any picture.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    QPen pen(Qt::black, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The inset is 2 on the left and top and 3 on the right and bottom, because a 1-pixel pen also
    // draws on the far edges. At 65 wide the line runs from x 2 to x 62.
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
    // The grips are painted plain black over the inverted line.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (TGrip grip : kFrameGrips) {
        painter.fillRect(gripRect(grip), Qt::black);
    }
}

void TRectTracker::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_grip = GripAt(event->position().toPoint());
        // The press point is kept in the parent's coordinates, since the widget itself moves under
        // the pointer during the drag.
        m_pressAt = mapToParent(event->position().toPoint());
        // Every move is worked out from these bounds plus the total offset since the press, so
        // rounding and clamping do not pile up.
        m_pressBounds = geometry();
    }
    if (OnMouseDown) {
        OnMouseDown(event);
    }
}

void TRectTracker::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        setCursor(GripCursor(GripAt(event->position().toPoint())));
    } else {
        const QPoint delta = mapToParent(event->position().toPoint()) - m_pressAt;
        // With no limits set, drags are held to a box from -2^20 to +2^20 pixels on each axis.
        const TPixelRect limits = m_limits.isEmpty()
                                      ? TPixelRect{-(1 << 20), -(1 << 20), 1 << 21, 1 << 21}
                                      : toPixels(m_limits);
        const TPixelRect moved =
            DragRect(toPixels(m_pressBounds), m_grip, delta.x(), delta.y(), limits, kMinCropSize);
        setGeometry(moved.Left, moved.Top, moved.Width, moved.Height);
        update();
    }
    if (OnMouseMove) {
        OnMouseMove(event);
    }
}

void TRectTracker::mouseReleaseEvent(QMouseEvent* event) {
    // This is read before the drag flag is cleared; only a drag that moved the bounds counts.
    const bool changed = m_dragging && geometry() != m_pressBounds;
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
    }
    if (OnMouseUp) {
        OnMouseUp(event);
    }
    // OnChange comes after OnMouseUp and gets the inner rectangle, not the widget's bounds.
    if (changed && OnChange) {
        OnChange(InnerRect());
    }
}

} // namespace kestrel

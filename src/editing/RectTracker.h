// A rubber-band rectangle the user moves by its inside and resizes by its eight grips.
#pragma once

#include "CropGeometry.h"

#include <QRect>
#include <QWidget>

#include <functional>

namespace kestrel {

// The widget's geometry is the rectangle; the dotted line runs 2 pixels inside it, and 5 x 5
// grips sit on that line's corners and edge middles. A drag keeps the rectangle inside its
// limits (when set) and at least 10 x 10. UI thread only.
class TRectTracker : public QWidget {
    Q_OBJECT
public:
    explicit TRectTracker(QWidget* parent = nullptr);

    // The area, in the parent's coordinates, that drags may not leave; empty: no limit.
    void SetLimits(const QRect& limits) { m_limits = limits; }
    // The bounds inset by 2 pixels: what the dotted line encloses.
    QRect InnerRect() const { return geometry().adjusted(2, 2, -2, -2); }

    std::function<void(QMouseEvent*)> OnMouseDown;
    // After the rectangle followed the pointer.
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseUp;
    // After a release that changed the bounds, with the inner rectangle.
    std::function<void(const QRect&)> OnChange;

    // The grip under a point of the widget.
    TGrip GripAt(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kGrip = 5;
    QRect gripRect(TGrip grip) const;

    QRect m_limits;
    bool m_dragging = false;
    TGrip m_grip = TGrip::Move;
    QPoint m_pressAt; // in the parent's coordinates
    QRect m_pressBounds;
};

} // namespace kestrel

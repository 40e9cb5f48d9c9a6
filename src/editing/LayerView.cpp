// The watermark dialog's picture: the previewed frame fitted on a checkerboard, with a rubber
// band and grips round the selected layer that move and resize it.
#include "LayerView.h"

#include "GripCursor.h"
#include "LayerGeometry.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kestrel {
namespace {

// Side in view pixels of each checkerboard square; the board starts at the widget's corner, not
// the picture's.
constexpr int kSquare = 13;

} // namespace

TLayerView::TLayerView(QWidget* parent) : QWidget(parent) {
    // Tracking sends moves with no button held, so mouseMoveEvent can set the hover cursor.
    setMouseTracking(true);
}

void TLayerView::SetPictureSize(int width, int height) {
    m_width = width;
    m_height = height;
    update();
}

void TLayerView::SetPicture(QImage picture) {
    m_picture = std::move(picture);
    // A null picture keeps the size from SetPictureSize, so the layers still map through
    // PictureArea.
    if (!m_picture.isNull()) {
        m_width = m_picture.width();
        m_height = m_picture.height();
    }
    update();
}

void TLayerView::SetLayers(std::vector<TPixelRect> layers) {
    m_layers = std::move(layers);
    // Drops a selection past the end of a shorter list; OnSelect is not called for it.
    if (m_selected >= static_cast<int>(m_layers.size())) {
        m_selected = -1;
    }
    update();
}

void TLayerView::SetSelected(int index) {
    const int selected = index >= 0 && index < static_cast<int>(m_layers.size()) ? index : -1;
    if (selected != m_selected) {
        m_selected = selected;
        // Ends any drag, so the next move cannot apply the old press to another layer.
        m_dragging = false;
        update();
    }
}

void TLayerView::SetEditing(bool editing) {
    m_editing = editing;
    m_dragging = false;
    update();
}

TPixelRect TLayerView::PictureArea() const {
    return FitPicture(m_width, m_height, width(), height());
}

double TLayerView::scale() const {
    const TPixelRect area = PictureArea();
    // View pixels per picture pixel, taken from the fitted width: a picture 1920 wide fitted to
    // 960 gives 0.5. With no size it is 1.0, so the 1.0 / scale() in mouseMoveEvent never divides
    // by zero.
    return m_width > 0 && area.Width > 0 ? static_cast<double>(area.Width) / m_width : 1.0;
}

QPoint TLayerView::ToView(int x, int y) const {
    const TPixelRect area = PictureArea();
    return {area.Left + static_cast<int>(std::lround(x * scale())),
            area.Top + static_cast<int>(std::lround(y * scale()))};
}

QRect TLayerView::viewRect(const TPixelRect& layer) const {
    // QRect takes the second point as its inclusive bottom-right corner.
    return QRect(ToView(layer.Left, layer.Top), ToView(layer.Right(), layer.Bottom()));
}

QRect TLayerView::gripRect(const QRect& band, TGrip grip) const {
    const int left = band.left();
    const int middleX = band.left() + band.width() / 2;
    // right() + 1 and bottom() + 1 turn QRect's inclusive edges into outer edges, and the right
    // and bottom grips centre on those.
    const int right = band.right() + 1;
    const int top = band.top();
    const int middleY = band.top() + band.height() / 2;
    const int bottom = band.bottom() + 1;
    QPoint at;
    switch (grip) {
    case TGrip::TopLeft:
        at = {left, top};
        break;
    case TGrip::Top:
        at = {middleX, top};
        break;
    case TGrip::TopRight:
        at = {right, top};
        break;
    case TGrip::Right:
        at = {right, middleY};
        break;
    case TGrip::BottomRight:
        at = {right, bottom};
        break;
    case TGrip::Bottom:
        at = {middleX, bottom};
        break;
    case TGrip::BottomLeft:
        at = {left, bottom};
        break;
    case TGrip::Left:
        at = {left, middleY};
        break;
    case TGrip::Move:
        return band;
    }
    // A kGrip square centred on the anchor: with kGrip 7 it spans from the anchor minus 3 to the
    // anchor plus 3.
    return {at.x() - kGrip / 2, at.y() - kGrip / 2, kGrip, kGrip};
}

TGrip TLayerView::gripAt(const QPoint& point) const {
    if (m_selected < 0) {
        return TGrip::Move;
    }
    const QRect band = viewRect(m_layers[m_selected]);
    // Tested in kFrameGrips order, so where the squares overlap on a small band the grip earlier
    // in that order wins.
    for (TGrip grip : kFrameGrips) {
        if (gripRect(band, grip).contains(point)) {
            return grip;
        }
    }
    return TGrip::Move;
}

int TLayerView::layerAt(const QPoint& point) const {
    // The topmost layer is drawn last.
    for (int i = static_cast<int>(m_layers.size()) - 1; i >= 0; --i) {
        if (viewRect(m_layers[i]).contains(point)) {
            return i;
        }
    }
    return -1;
}

void TLayerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int y = 0; y < height(); y += kSquare) {
        for (int x = 0; x < width(); x += kSquare) {
            // Parity of the square's column plus row: x 13, y 0 gives 1 + 0, odd, so grey.
            const bool white = ((x / kSquare) + (y / kSquare)) % 2 == 0;
            painter.fillRect(x, y, kSquare, kSquare,
                             white ? QColor(Qt::white) : QColor(176, 176, 176));
        }
    }
    const TPixelRect area = PictureArea();
    if (!m_picture.isNull() && area.Width > 0) {
        // Nearest neighbour: the pixels the layers are placed on stay visible.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(area.Left, area.Top, area.Width, area.Height), m_picture);
    }
    // The band and grips show only while editing with a layer selected.
    if (!m_editing || m_selected < 0) {
        return;
    }
    const QRect band = viewRect(m_layers[m_selected]);
    painter.setPen(QPen(Qt::white, 1));
    // A solid white line under a dashed black one keeps the band visible on light and dark
    // pictures; adjusted(0, 0, -1, -1) keeps the 1-pixel pen inside the band.
    painter.drawRect(band.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(band.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::white, 1));
    for (TGrip grip : kFrameGrips) {
        const QRect square = gripRect(band, grip);
        painter.fillRect(square, Qt::black);
        painter.drawRect(square.adjusted(0, 0, -1, -1));
    }
}

void TLayerView::mousePressEvent(QMouseEvent* event) {
    if (!m_editing || event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    // The selected layer's grips are tested first, so a grip over another layer still resizes the
    // selected one.
    TGrip grip = gripAt(point);
    int index = m_selected;
    if (grip == TGrip::Move) {
        // Off the grips, the press picks the topmost layer under the point, or -1 on empty space,
        // which deselects.
        index = layerAt(point);
    }
    if (index != m_selected) {
        m_selected = index;
        update();
        // Called only when the selection actually changes.
        if (OnSelect) {
            OnSelect(index);
        }
    }
    if (index < 0) {
        return;
    }
    m_dragging = true;
    m_grip = grip;
    m_pressAt = point;
    // Each move recomputes from the press point and this rectangle, so rounding does not build up
    // over a drag.
    m_pressLayer = m_layers[index];
}

void TLayerView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!m_dragging) {
        const TGrip grip = gripAt(point);
        // A grip or any layer under the point gets its grip cursor, the four-way arrow over a
        // layer's body; elsewhere, or when not editing, the plain arrow.
        const bool onLayer = grip != TGrip::Move || layerAt(point) >= 0;
        setCursor(m_editing && onLayer ? GripCursor(grip) : Qt::ArrowCursor);
        return;
    }
    const double toPicture = 1.0 / scale();
    // The view distance is turned into picture pixels and rounded: at scale 0.5 a 3-pixel drag
    // moves the layer 6 pixels.
    const int dx = static_cast<int>(std::lround((point.x() - m_pressAt.x()) * toPicture));
    const int dy = static_cast<int>(std::lround((point.y() - m_pressAt.y()) * toPicture));
    // Control held makes DragLayer keep the layer's centre.
    const bool centred = (event->modifiers() & Qt::ControlModifier) != 0;
    const TPixelRect moved = DragLayer(m_pressLayer, m_grip, dx, dy, centred);
    // A drag too small to change a pixel skips the repaint and the callback.
    if (moved == m_layers[m_selected]) {
        return;
    }
    m_layers[m_selected] = moved;
    update();
    if (OnLayerChange) {
        OnLayerChange(m_selected, moved);
    }
}

void TLayerView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Only the left button ends a drag, as only it starts one.
        m_dragging = false;
    }
}

} // namespace kestrel

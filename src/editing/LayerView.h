// The watermark dialog's picture: the previewed frame fitted on a checkerboard, with a rubber
// band and grips round the selected layer that move and resize it.
#pragma once

#include "CropGeometry.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

namespace kestrel {

// Shows a picture that already holds the layers; it draws only the checkerboard, the band and
// the grips. Layer rectangles are in picture pixels, in drawing order. UI thread only.
class TLayerView : public QWidget {
    Q_OBJECT
public:
    explicit TLayerView(QWidget* parent = nullptr);

    // The size the layers' pixels refer to, before any picture arrives.
    void SetPictureSize(int width, int height);
    void SetPicture(QImage picture);
    const QImage& Picture() const { return m_picture; }
    void SetLayers(std::vector<TPixelRect> layers);
    // -1: none.
    void SetSelected(int index);
    int Selected() const { return m_selected; }
    // Off: no band, and presses select nothing.
    void SetEditing(bool editing);

    // Where the picture is drawn in the view.
    TPixelRect PictureArea() const;
    // A point of the picture in the view's pixels.
    QPoint ToView(int x, int y) const;

    // A press chose a layer, or empty space (-1).
    std::function<void(int)> OnSelect;
    // While a drag moves or resizes the selected layer.
    std::function<void(int, const TPixelRect&)> OnLayerChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kGrip = 7;
    double scale() const;
    QRect viewRect(const TPixelRect& layer) const;
    QRect gripRect(const QRect& band, TGrip grip) const;
    TGrip gripAt(const QPoint& point) const; // Move when on none
    int layerAt(const QPoint& point) const;

    int m_width = 0;
    int m_height = 0;
    QImage m_picture;
    std::vector<TPixelRect> m_layers;
    int m_selected = -1;
    bool m_editing = true;

    bool m_dragging = false;
    TGrip m_grip = TGrip::Move;
    QPoint m_pressAt;
    TPixelRect m_pressLayer;
};

} // namespace kestrel

// The crop dialog's picture area: sky blue, with the latest picture fitted into a fixed place.
#include "CropPictureArea.h"

#include <QPainter>

namespace kestrel {

TCropPictureArea::TCropPictureArea(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCropPictureArea::SetPlace(const QRect& place) {
    m_place = place;
    update();
}

void TCropPictureArea::SetPicture(QImage picture) {
    m_picture = std::move(picture);
    update();
}

void TCropPictureArea::Clear() {
    m_picture = QImage();
    update();
}

void TCropPictureArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(166, 202, 240));
    if (!m_picture.isNull() && !m_place.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(m_place, m_picture);
    }
}

} // namespace kestrel

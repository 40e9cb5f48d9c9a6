// The crop dialog's picture area: sky blue, with the latest picture fitted into a fixed place.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace kestrel {

// UI thread only. The place is fixed when the dialog shows, so the rectangle over it keeps its
// meaning while pictures come and go.
class TCropPictureArea : public QWidget {
    Q_OBJECT
public:
    explicit TCropPictureArea(QWidget* parent = nullptr);

    void SetPlace(const QRect& place);
    QRect Place() const { return m_place; }
    void SetPicture(QImage picture);
    void Clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_place;
    QImage m_picture;
};

} // namespace kestrel

// The pop-up list of the profile selector: categories with expander and icon, profile rows.
#include "ProfileListBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace kestrel {
namespace {

constexpr int kRow = TProfileListModel::kItemHeight;

} // namespace

TProfileListBox::TProfileListBox(TProfileListModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("lst1"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int TProfileListBox::rowAt(QPoint point) const {
    const int row = point.y() / kRow + m_firstVisible;
    return point.y() >= 0 && row < static_cast<int>(m_model.Rows().size()) ? row : -1;
}

void TProfileListBox::paintCategoryIcon(QPainter& painter, int category, QRect area) const {
    static const QColor kColours[] = {QColor(16, 124, 16), QColor(40, 90, 180),
                                      QColor(190, 100, 20)};
    const QColor colour = kColours[category % 3];
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(130));
    painter.setBrush(colour);
    if (category == 0) { // a console: a round button
        painter.drawEllipse(area.adjusted(2, 2, -2, -2));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(area.left() + 6, area.top() + 6, area.right() - 6, area.bottom() - 6);
        painter.drawLine(area.right() - 6, area.top() + 6, area.left() + 6, area.bottom() - 6);
    } else if (category == 1) { // video: a film frame with a play mark
        painter.drawRoundedRect(area.adjusted(1, 3, -1, -3), 2, 2);
        painter.setBrush(Qt::white);
        const QPointF play[] = {{area.left() + 7.0, area.top() + 6.0},
                                {area.left() + 7.0, area.bottom() - 5.0},
                                {area.right() - 5.0, area.center().y() + 0.5}};
        painter.drawPolygon(play, 3);
    } else { // audio: a note
        painter.drawEllipse(QRect(area.left() + 3, area.bottom() - 7, 7, 6));
        painter.setPen(QPen(colour, 2));
        painter.drawLine(area.left() + 9, area.bottom() - 4, area.left() + 9, area.top() + 2);
        painter.drawLine(area.left() + 9, area.top() + 2, area.right() - 3, area.top() + 5);
    }
    painter.restore();
}

void TProfileListBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(246, 248, 248));
    const auto& rows = m_model.Rows();
    QFont bold = font();
    bold.setBold(true);
    for (int i = m_firstVisible; i < static_cast<int>(rows.size()); ++i) {
        const QRect rowRect(0, (i - m_firstVisible) * kRow, width(), kRow);
        if (rowRect.top() > height()) {
            break;
        }
        const TItemInfo& item = rows[static_cast<std::size_t>(i)];
        if (i == m_model.SelectedRow()) {
            painter.fillRect(rowRect.adjusted(2, 2, -2, -2), QColor(185, 204, 236));
            painter.setPen(QColor(122, 160, 218));
            painter.setBrush(Qt::NoBrush); // an expander glyph above leaves a white brush
            painter.drawRect(rowRect.adjusted(1, 1, -2, -2));
        }
        const QRect inner = rowRect.adjusted(3, 0, -3, 0);
        if (item.IsCategory) {
            // Expander glyph: a box with "+" when collapsed, "-" when expanded.
            const QRect box(inner.left() + 1 + 3, inner.top() + 5, 9, 9);
            painter.setPen(QColor(90, 110, 150));
            painter.setBrush(Qt::white);
            painter.drawRect(box);
            painter.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
            if (item.Collapsed) {
                painter.drawLine(box.center().x(), box.top() + 2, box.center().x(),
                                 box.bottom() - 2);
            }
            paintCategoryIcon(painter, item.Code, QRect(inner.left() + 20, inner.top(), 20, 20));
            painter.setFont(bold);
            painter.setPen(Qt::black);
            painter.drawText(QRect(inner.left() + 45, inner.top(), inner.width() - 45, kRow),
                             Qt::AlignVCenter | Qt::AlignLeft,
                             QString::fromStdString(item.Text));
            painter.setFont(font());
        } else {
            painter.setPen(i == m_model.SelectedRow() ? QColor(Qt::black) : QColor(0, 0, 128));
            painter.drawText(QRect(inner.left() + 25, inner.top(), inner.width() - 25, kRow),
                             Qt::AlignVCenter | Qt::AlignLeft,
                             fontMetrics().elidedText(QString::fromStdString(item.Text),
                                                      Qt::ElideRight, inner.width() - 25));
        }
    }
    painter.setPen(QColor(122, 160, 218));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TProfileListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit rowPressed(rowAt(event->position().toPoint()),
                        static_cast<int>(event->position().x()) - 3);
    }
}

void TProfileListBox::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && row != m_model.SelectedRow()) {
        m_model.SelectRow(row);
        update();
    }
}

void TProfileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    emit rowDoubleClicked(rowAt(event->position().toPoint()));
}

void TProfileListBox::wheelEvent(QWheelEvent* event) {
    const int visible = height() / kRow;
    const int maxFirst = std::max(0, static_cast<int>(m_model.Rows().size()) - visible);
    m_firstVisible = std::clamp(m_firstVisible - event->angleDelta().y() / 120, 0, maxFirst);
    update();
}

} // namespace kestrel

// The pop-up list of the profile selector: categories with expander and icon, profile rows.
#include "ProfileListBox.h"

#include "CoreTexts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace kestrel {
namespace {

// Row height in pixels, used for layout, hit tests and scrolling alike.
constexpr int kRow = TProfileListModel::kItemHeight;

} // namespace

TProfileListBox::TProfileListBox(TProfileListModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    // "lst1" is one of the names the selector event filter treats as part of the selector, so
    // presses in the list do not close it.
    setObjectName(QStringLiteral("lst1"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills every pixel, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setObjectName(QStringLiteral("lst1ScrollBar"));
    // The bar never takes the focus, so the keys stay with the list. It stays hidden until Refresh
    // finds rows that do not fit.
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->hide();
    // Dragging the bar sets the first row directly; scrollTo blocks this signal while it sets the
    // value itself, so the two do not call each other.
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
        m_firstVisible = value;
        update();
    });
}

int TProfileListBox::rowCount() const {
    return static_cast<int>(m_model.Rows().size());
}

int TProfileListBox::visibleRows() const {
    // At least 1, so the scroll and page arithmetic works even on a widget shorter than a row.
    // Example: height 95 gives 4 rows; the partly shown fifth is not counted.
    return std::max(1, height() / kRow);
}

int TProfileListBox::rowsWidth() const {
    return m_bar->isVisible() ? width() - m_bar->width() : width();
}

void TProfileListBox::Refresh() {
    // Example: 12 rows and a height of 100 give 5 visible rows, so maxFirst is 7 and the bar shows
    // with range 0 to 7.
    const int maxFirst = std::max(0, rowCount() - visibleRows());
    const bool scrolls = maxFirst > 0;
    // The bar sits inside the one-pixel border that paintEvent draws around the list.
    m_bar->setGeometry(width() - m_bar->sizeHint().width() - 1, 1, m_bar->sizeHint().width(),
                       height() - 2);
    m_bar->setVisible(scrolls);
    m_bar->setRange(0, maxFirst);
    m_bar->setPageStep(visibleRows());
    // Re-clamps the current scroll into the new range, for example after a category collapsed.
    scrollTo(m_firstVisible);
    ensureVisible(m_model.SelectedRow());
    update();
}

void TProfileListBox::scrollTo(int first) {
    // Example: 12 rows and 5 visible clamp a request for 10 to 7, and one for -3 to 0.
    m_firstVisible = std::clamp(first, 0, std::max(0, rowCount() - visibleRows()));
    const QSignalBlocker quiet(m_bar);
    m_bar->setValue(m_firstVisible);
    update();
}

void TProfileListBox::ensureVisible(int row) {
    if (row < 0) {
        return;
    }
    if (row < m_firstVisible) {
        scrollTo(row);
    } else if (row >= m_firstVisible + visibleRows()) {
        // Scrolls just far enough that the row becomes the last visible one: with 5 visible, row 9
        // makes row 5 the first.
        scrollTo(row - visibleRows() + 1);
    }
}

void TProfileListBox::moveSelection(int row) {
    if (rowCount() == 0) {
        return;
    }
    // Clamping keeps Page Up, Page Down and End in range; an empty list has nothing to select.
    row = std::clamp(row, 0, rowCount() - 1);
    m_model.SelectRow(row);
    ensureVisible(row);
    update();
}

void TProfileListBox::keyPressEvent(QKeyEvent* event) {
    // SelectedRow may be -1 when nothing is selected; the key cases below start from row 0 then.
    const int selected = m_model.SelectedRow();
    const bool category = selected >= 0 && selected < rowCount() &&
                          m_model.Rows()[static_cast<std::size_t>(selected)].IsCategory;
    const bool collapsed = category && m_model.Rows()[static_cast<std::size_t>(selected)].Collapsed;
    switch (event->key()) {
    case Qt::Key_Up:
        if (event->modifiers() & Qt::AltModifier) {
            emit closeRequested();
        } else {
            moveSelection(selected < 0 ? 0 : selected - 1);
        }
        break;
    case Qt::Key_Down:
        moveSelection(selected + 1);
        break;
    case Qt::Key_PageUp:
        // A page moves by one row fewer than fit: from row 10 with 5 visible, Page Up goes to row
        // 6.
        moveSelection(std::max(selected, 0) - visibleRows() + 1);
        break;
    case Qt::Key_PageDown:
        moveSelection(selected + visibleRows() - 1);
        break;
    case Qt::Key_Home:
        moveSelection(0);
        break;
    case Qt::Key_End:
        moveSelection(rowCount() - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (category) {
            emit rowDoubleClicked(selected);
        } else if (selected >= 0) {
            // A profile is reported as a press at the model's expander width in x, as if clicked
            // there.
            emit rowPressed(selected, TProfileListModel::kExpanderWidth);
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_Left:
        // Right acts only on a collapsed category and Left only on an expanded one; both toggle
        // through the same signal as a double click.
        if (category && collapsed == (event->key() == Qt::Key_Right)) {
            emit rowDoubleClicked(selected);
        }
        break;
    case Qt::Key_Escape:
    case Qt::Key_F4:
        emit closeRequested();
        break;
    default:
        // Other keys go to the base class and are not accepted here, so a parent can still handle
        // them.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TProfileListBox::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void TProfileListBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Refresh();
}

int TProfileListBox::rowAt(QPoint point) const {
    // Division truncates toward zero, so y = -5 would give row m_firstVisible; the y >= 0 test
    // rules that out.
    const int row = point.y() / kRow + m_firstVisible;
    return point.y() >= 0 && row < static_cast<int>(m_model.Rows().size()) ? row : -1;
}

void TProfileListBox::SetUnavailable(std::set<int> codes) {
    // Repaints only when the set actually changed.
    if (codes != m_unavailable) {
        m_unavailable = std::move(codes);
        update();
    }
}

void TProfileListBox::paintCategoryIcon(QPainter& painter, int category, QRect area) const {
    static const QColor kColours[] = {QColor(16, 124, 16), QColor(40, 90, 180),
                                      QColor(190, 100, 20), QColor(150, 40, 140)};
    // The colour cycles with the category code modulo 4.
    const QColor colour = kColours[category % 4];
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(130));
    painter.setBrush(colour);
    if (category == 0) { // a console: a round button
        painter.drawEllipse(area.adjusted(2, 2, -2, -2));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(area.left() + 6, area.top() + 6, area.right() - 6, area.bottom() - 6);
        painter.drawLine(area.right() - 6, area.top() + 6, area.left() + 6, area.bottom() - 6);
    } else if (category == 1 || category == 3) { // video: a film frame with a play mark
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
    // The whole area is filled first, as the opaque-paint attribute requires.
    painter.fillRect(rect(), QColor(246, 248, 248));
    const auto& rows = m_model.Rows();
    QFont bold = font();
    bold.setBold(true);
    for (int i = m_firstVisible; i < static_cast<int>(rows.size()); ++i) {
        const QRect rowRect(0, (i - m_firstVisible) * kRow, rowsWidth(), kRow);
        // Stops once a row starts below the widget; the row cut off at the bottom is still drawn.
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
            // The layout left to right: expander box, icon at 20 pixels, bold title at 45.
            paintCategoryIcon(painter, item.Code, QRect(inner.left() + 20, inner.top(), 20, 20));
            painter.setFont(bold);
            painter.setPen(Qt::black);
            painter.drawText(QRect(inner.left() + 45, inner.top(), inner.width() - 45, kRow),
                             Qt::AlignVCenter | Qt::AlignLeft, CoreText(item.Text));
            painter.setFont(font());
        } else {
            // Grey for an unavailable profile takes precedence over the selected row's black.
            const bool unavailable = m_unavailable.count(item.Code) > 0;
            painter.setPen(unavailable                      ? QColor(128, 128, 128)
                           : i == m_model.SelectedRow() ? QColor(Qt::black)
                                                        : QColor(0, 0, 128));
            const QString text = QString::fromStdString(item.Text) +
                                 (unavailable ? tr(" (unavailable)") : QString());
            // The text is elided to the space right of the 25-pixel indent.
            painter.drawText(QRect(inner.left() + 25, inner.top(), inner.width() - 25, kRow),
                             Qt::AlignVCenter | Qt::AlignLeft,
                             fontMetrics().elidedText(text, Qt::ElideRight, inner.width() - 25));
        }
    }
    painter.setPen(QColor(122, 160, 218));
    painter.setBrush(Qt::NoBrush);
    // The border is drawn last, over the rows' ends.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TProfileListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // x is given relative to the rows' 3-pixel inset, the same origin the painting uses; the
        // row is -1 for a press below the last row and is reported anyway.
        emit rowPressed(rowAt(event->position().toPoint()),
                        static_cast<int>(event->position().x()) - 3);
    }
}

void TProfileListBox::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    // Hovering moves the selection without scrolling, so a mouse move never changes
    // m_firstVisible.
    if (row >= 0 && row != m_model.SelectedRow()) {
        m_model.SelectRow(row);
        update();
    }
}

void TProfileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The row may be -1 here as well.
    emit rowDoubleClicked(rowAt(event->position().toPoint()));
}

void TProfileListBox::wheelEvent(QWheelEvent* event) {
    // angleDelta comes in eighths of a degree; each 120 units, one standard wheel notch, scrolls
    // one row, and scrolling up (positive) moves toward the top.
    scrollTo(m_firstVisible - event->angleDelta().y() / 120);
}

} // namespace kestrel

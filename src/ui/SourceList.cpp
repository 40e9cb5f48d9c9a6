// The source list: one row per source, each row owning its record, with check boxes drawn in
// the program's own row style.
#include "SourceList.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>

namespace kestrel {
namespace {

// A row item that holds its TlvFilesRecord by value, so the record lives exactly as long as its
// row and a reference from Record(row) stays valid until that row is removed.
class TSourceItem : public QTreeWidgetItem {
public:
    // Copies the caller's record into the row; later edits go through Record(row), not the
    // caller's object.
    TSourceItem(const TlvFilesRecord& record) : Record(record) {}
    TlvFilesRecord Record;
};

// Rows leave room below the text for the underscores of output names and for the check box.
class TRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the style's height unless it is shorter than the font's line height plus 6 pixels; for
    // example a style height of 16 with a 15-pixel font gives 21.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        return {size.width(), std::max(size.height(), option.fontMetrics.height() + 6)};
    }
};

// Unchecked cast that relies on every top-level row having been made by AddRow; a row index out of
// range gives null here.
TSourceItem* sourceItem(QTreeWidgetItem* item) {
    return static_cast<TSourceItem*>(item);
}

// Keeps only the URLs that name local files, in the drag's order, so a drag of web links alone
// yields an empty list; null data or data without URLs also gives empty.
QStringList localFiles(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths.push_back(url.toLocalFile());
        }
    }
    return paths;
}

} // namespace

// Single whole-row selection, no in-place editing and a header that ignores clicks; right clicks
// reach the owner as customContextMenuRequested, and the delegate is parented to the list so it is
// freed with it.
TSourceList::TSourceList(QWidget* parent) : QTreeWidget(parent) {
    setAccessibleName(tr("Source files"));
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsClickable(false);
    // Drops arrive at the viewport, the widget under the pointer.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Dropped files are handed on as a list rather than inserted at a position, so no insertion
    // line is drawn.
    setDropIndicatorShown(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new TRowDelegate(this));
}

// Column 0 gets the caption and texts[i] goes to column i + 1, e.g. three texts fill columns 1 to
// 3. The flags leave out ItemIsUserCheckable, so Qt never toggles the box itself; only the mouse
// and key handlers here do. A new row starts checked and emits no checksChanged.
void TSourceList::AddRow(const TlvFilesRecord& record, const QString& caption,
                         const QStringList& texts) {
    auto* item = new TSourceItem(record);
    item->setText(0, caption);
    for (int column = 0; column < texts.size(); ++column) {
        item->setText(column + 1, texts[column]);
    }
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(0, Qt::Checked);
    addTopLevelItem(item);
}

// Selection is single, so the first selected item is the only one; -1 means nothing is selected.
int TSourceList::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.front());
}

// An index with no row, such as -1, clears the selection instead. Taking focus makes drawRow use
// the focused selection colours.
void TSourceList::SelectRow(int row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr) {
        clearSelection();
        return;
    }
    setCurrentItem(item);
    item->setSelected(true);
    setFocus();
}

// Returns a reference into the row item; it dangles once RemoveRow deletes that row.
TlvFilesRecord& TSourceList::Record(int row) {
    return sourceItem(topLevelItem(row))->Record;
}

const TlvFilesRecord& TSourceList::Record(int row) const {
    return sourceItem(topLevelItem(row))->Record;
}

QString TSourceList::Caption(int row) const {
    return topLevelItem(row)->text(0);
}

bool TSourceList::Checked(int row) const {
    return topLevelItem(row)->checkState(0) == Qt::Checked;
}

// Does nothing for a row out of range or a state already set, so checksChanged fires only on a
// real change.
void TSourceList::SetChecked(int row, bool checked) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (item != nullptr && Checked(row) != checked) {
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        emit checksChanged();
    }
}

QString TSourceList::Text(int row, int column) const {
    return topLevelItem(row)->text(column);
}

// The tool tip defaults to empty, so a call without one clears any earlier tip on that cell.
void TSourceList::SetText(int row, int column, const QString& text, const QString& toolTip) {
    QTreeWidgetItem* item = topLevelItem(row);
    item->setText(column, text);
    item->setToolTip(column, toolTip);
}

// Detaches and frees the row together with its record; later rows move up by one. Deleting the
// null result for an index out of range does nothing.
void TSourceList::RemoveRow(int row) {
    delete takeTopLevelItem(row);
}

// Repaints at once so odd rows change colour without waiting for another event.
void TSourceList::SetOddRowTint(const QColor& tint) {
    m_tint = tint;
    viewport()->update();
}

// Paints the whole row itself instead of the style: background, check box, cell texts, then a
// selection frame. Even rows are white and odd rows take m_tint, e.g. row 3 is tinted; a selected
// row uses a blue that is darker while the list has focus.
void TSourceList::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const int row = index.row();
    const bool selected = selectionModel()->isSelected(index);
    const bool focused = hasFocus();
    // One pixel is left free at each side of the row.
    QRect rect = option.rect.adjusted(1, 0, -1, 0);
    QColor brush = row % 2 == 0 ? QColor(Qt::white) : m_tint;
    if (selected) {
        brush = focused ? QColor(0xB9, 0xCC, 0xEC) : QColor(0xE5, 0xEC, 0xF8);
    }
    painter->save();
    painter->fillRect(rect, brush);
    painter->setPen(Qt::black);
    const QTreeWidgetItem* item = itemFromIndex(index);
    for (int column = 0; column < columnCount(); ++column) {
        // Each cell's horizontal extent comes from the view, and its height is stretched to the
        // row's so every text is centred on the same line.
        QRect cell = visualRect(model()->index(row, column, index.parent()));
        cell.setTop(rect.top());
        cell.setBottom(rect.bottom());
        if (column == 0) {
            // A square box, centred in rows taller than it.
            const QRect box(cell.left() + 2, rect.top() + (rect.height() - 12) / 2, 12, 12);
            painter->setPen(QPen(Qt::black, 2));
            painter->drawRect(box);
            if (item->checkState(0) == Qt::Checked) {
                // The tick's points are offsets from a point 2 pixels above the box, so they land
                // inside the 12-pixel square.
                const QPoint origin(cell.left(), box.top() - 2);
                painter->drawPolyline(QList<QPoint>{origin + QPoint(4, 6), origin + QPoint(6, 11),
                                                    origin + QPoint(11, 5)});
            }
            painter->setPen(QPen(Qt::black, 1));
            // Column 0's text starts 4 pixels right of the box, then both sides are inset 3 more
            // pixels.
            cell.setLeft(box.right() + 4);
            cell.adjust(3, 0, -3, 0);
        }
        // A cell given a font of its own (a marked row) is drawn in it.
        const QVariant font = item->data(column, Qt::FontRole);
        painter->setFont(font.isValid() ? font.value<QFont>() : option.font);
        const QString text =
            painter->fontMetrics().elidedText(item->text(column), Qt::ElideRight, cell.width());
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    if (selected) {
        painter->setPen(focused ? QColor(0x7A, 0xA0, 0xDA) : QColor(0x98, 0xB5, 0xE2));
        // Drawn after the texts so nothing covers it; the -1 keeps its right and bottom edges
        // inside the row.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// Tests only x: the first 16 pixels of column 0, which cover the box (2 to 14) and a small margin.
// A press at x = 15 in the first cell hits the box and one at x = 20 does not.
bool TSourceList::onCheckBox(const QModelIndex& index, QPointF point) const {
    const QRect cell = visualRect(model()->index(index.row(), 0));
    return point.x() >= cell.left() && point.x() < cell.left() + 16;
}

// The base handler runs first so the pressed row becomes current and selected before its box is
// toggled. Only left presses on a row toggle; other buttons just select.
void TSourceList::mousePressEvent(QMouseEvent* event) {
    QTreeWidget::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        return;
    }
    if (onCheckBox(index, event->position())) {
        SetChecked(index.row(), !Checked(index.row()));
        viewport()->update();
    }
}

// A non-left double click or one off every row goes to the base handler; a left double click on a
// row never does, so Qt's own activation does not also happen.
void TSourceList::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (onCheckBox(index, event->position())) {
        // Two quick clicks on the box are two clicks.
        mousePressEvent(event);
        return;
    }
    emit rowActivated(index.row());
}

void TSourceList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        // Emitted even with no row selected; the receiver decides what to delete.
        emit deletePressed();
        return;
    }
    // Return, Enter and Space with no selection fall through to the base handler, as do all other
    // keys, which keeps arrow-key navigation.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && SelectedRow() >= 0) {
        emit rowActivated(SelectedRow());
        return;
    }
    if (event->key() == Qt::Key_Space && SelectedRow() >= 0) {
        SetChecked(SelectedRow(), !Checked(SelectedRow()));
        viewport()->update();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TSourceList::dragEnterEvent(QDragEnterEvent* event) {
    // The drag is taken only when it carries at least one local file; otherwise it is left
    // unaccepted and the pointer shows no drop.
    if (!localFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TSourceList::dragMoveEvent(QDragMoveEvent* event) {
    // The same test runs on every move, so the view's own move handling does not decide whether
    // the drop is allowed.
    if (!localFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

// The list adds no rows itself; the receiver of filesDropped does. A drop without local files is
// not accepted.
void TSourceList::dropEvent(QDropEvent* event) {
    const QStringList paths = localFiles(event->mimeData());
    if (!paths.isEmpty()) {
        event->acceptProposedAction();
        emit filesDropped(paths);
    }
}

} // namespace kestrel

// The rows of the program's drop-down lists: a framed highlight on the focused row, white
// elsewhere, one line of text cut with an ellipsis.
#pragma once

#include <QStyledItemDelegate>

class QComboBox;

namespace kestrel {

// Shared by every list-only drop-down box (parameter boxes, DVD audio and subtitle lists).
class TChoiceListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Gives a drop-down box's list these rows.
void UseChoiceListRows(QComboBox* box);

} // namespace kestrel

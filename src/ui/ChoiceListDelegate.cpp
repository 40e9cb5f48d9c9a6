// The rows of the program's drop-down lists: a framed highlight on the focused row, white
// elsewhere, one line of text cut with an ellipsis.
#include "ChoiceListDelegate.h"

#include <QComboBox>
#include <QPainter>

namespace kestrel {

void TChoiceListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    painter->save();
    const QRect row = option.rect;
    // A drop-down list marks the row under the pointer or the keyboard as selected.
    const bool focused = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    painter->fillRect(row, Qt::white);
    if (focused) {
        painter->fillRect(row.adjusted(2, 2, -2, -2), QColor(185, 204, 236));
        painter->setPen(QColor(122, 160, 218));
        painter->drawRect(row.adjusted(1, 1, -2, -2));
    }
    const QRect textArea = row.adjusted(3, 0, -3, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->setFont(option.font);
    painter->setPen(option.state & QStyle::State_Enabled
                        ? QColor(Qt::black)
                        : option.palette.color(QPalette::Disabled, QPalette::Text));
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, textArea.width()));
    painter->restore();
}

QSize TChoiceListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    return {option.fontMetrics.horizontalAdvance(text) + 6, option.fontMetrics.height() + 6};
}

void UseChoiceListRows(QComboBox* box) {
    box->setItemDelegate(new TChoiceListDelegate(box));
}

} // namespace kestrel

/*
 * Filter shared by the hosts of a profile selector: it hides the list when the application is
 * deactivated or the left button goes down outside the selector, keeps the drop-down button on the
 * memo's right end, and turns presses and opening keys on the memo into the caller's callbacks.
 * Widgets count as parts of the selector by object name, compared without regard to case.
 */
#include "ProfileSelectorEvents.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace kestrel {

namespace {

bool IsSelectorPart(const QWidget* widget) {
    const QString name = widget->objectName();
    return name.compare(QLatin1String("lst1"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("imgbtn1"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("edt1"), Qt::CaseInsensitive) == 0;
}

bool IsOpeningKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Alt+Down opens the list even with other modifiers held; Space opens it only when no modifier
    // is held.
    return (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) ||
           key->key() == Qt::Key_F4 ||
           (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier);
}

bool IsLeftPress(const QEvent* event) {
    return event->type() == QEvent::MouseButtonPress &&
           static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

} // namespace

bool FilterProfileSelectorEvent(const TProfileSelectorParts& parts, QObject* watched,
                                QEvent* event) {
    // Deactivation hides the list whatever object is watched, then falls through to the memo
    // checks.
    if (event->type() == QEvent::ApplicationDeactivate) {
        parts.HideList();
    } else if (IsLeftPress(event) && parts.List != nullptr && parts.List->isVisible()) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        // The list's own scroll bar is part of it.
        if (widget != nullptr && !IsSelectorPart(widget) && !parts.List->isAncestorOf(widget)) {
            parts.HideList();
        }
    }
    // Events of other widgets are never used up, so a press outside the selector still reaches its
    // own target after closing the list.
    if (watched != parts.Memo) {
        return false;
    }
    // The resize is not used up, so the memo still handles it too.
    if (event->type() == QEvent::Resize) {
        // The drop-down button lies over the memo's right end.
        parts.DropButton->move(parts.Memo->width() - parts.DropButton->width() - 2,
                               (parts.Memo->height() - parts.DropButton->height()) / 2);
    } else if (IsLeftPress(event)) {
        parts.MemoClick();
        return true;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        parts.MemoDoubleClick();
        return true;
    } else if (IsOpeningKey(event) && parts.OpenList) {
        parts.OpenList();
        return true;
    }
    return false;
}

} // namespace kestrel

// Message boxes of the desktop program.
#include "QtMessageBoxes.h"

#include "CoreTexts.h"

#include <QMessageBox>

namespace kestrel {

// The box is modal, and both texts go through CoreText first. YesNo gives Yes and No buttons;
// every other button kind shows OK alone and returns Ok.
TMessageResult TQtMessageBoxes::Show(const std::string& text, const std::string& caption,
                                     TMessageButtons buttons, TMessageIcon icon) {
    QMessageBox box(m_parent);
    box.setWindowTitle(CoreText(caption));
    box.setText(CoreText(text));
    // TMessageIcon::None leaves the box with no icon.
    switch (icon) {
    case TMessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case TMessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case TMessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case TMessageIcon::None:
        break;
    }
    if (buttons == TMessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Any close that does not press Yes, such as Escape, counts as No.
        return box.exec() == QMessageBox::Yes ? TMessageResult::Yes : TMessageResult::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return TMessageResult::Ok;
}

// Converts the Qt strings to UTF-8 std::string and forwards them to the interface's Show.
TMessageResult ShowText(IMessageBoxes& boxes, const QString& text, const QString& caption,
                        TMessageButtons buttons, TMessageIcon icon) {
    return boxes.Show(text.toStdString(), caption.toStdString(), buttons, icon);
}

} // namespace kestrel

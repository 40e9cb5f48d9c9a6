// Message boxes of the desktop program.
#pragma once

#include "common/MessageBoxes.h"

#include <QString>

class QWidget;

namespace kestrel {

// Modal boxes over the given parent window. Texts of the Qt-free layers arrive in English and are
// shown in the user's language (CoreText); texts of the windows arrive translated already.
class TQtMessageBoxes : public IMessageBoxes {
public:
    explicit TQtMessageBoxes(QWidget* parent = nullptr) : m_parent(parent) {}
    TMessageResult Show(const std::string& text, const std::string& caption,
                        TMessageButtons buttons, TMessageIcon icon) override;

private:
    QWidget* m_parent;
};

// The windows' own texts, translated with tr(), through the plain interface.
TMessageResult ShowText(IMessageBoxes& boxes, const QString& text, const QString& caption,
                        TMessageButtons buttons = TMessageButtons::Ok,
                        TMessageIcon icon = TMessageIcon::Warning);

} // namespace kestrel

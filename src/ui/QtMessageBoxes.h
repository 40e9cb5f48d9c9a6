// Message boxes of the desktop program.
#pragma once

#include "common/MessageBoxes.h"

class QWidget;

namespace kestrel {

// Modal boxes over the given parent window.
class TQtMessageBoxes : public IMessageBoxes {
public:
    explicit TQtMessageBoxes(QWidget* parent = nullptr) : m_parent(parent) {}
    TMessageResult Show(const std::string& text, const std::string& caption,
                        TMessageButtons buttons, TMessageIcon icon) override;

private:
    QWidget* m_parent;
};

} // namespace kestrel

// The application object: every exception that reaches the event loop is shown, not fatal.
#pragma once

#include "common/MessageBoxes.h"

#include <QApplication>

#include <exception>
#include <string>

namespace kestrel {

// The text shown for an exception's message: a full stop is added when the message is not
// empty and its last character sorts after ".".
std::string AppExceptionText(const std::string& message);

// Shows an exception with the application title as caption: engine errors with the warning
// icon, every other error with the error icon.
void AppException(const std::exception& error, IMessageBoxes& messages);

class TKestrelApplication : public QApplication {
public:
    TKestrelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    void SetMessages(IMessageBoxes* messages) { m_messages = messages; }

private:
    IMessageBoxes* m_messages = nullptr;
};

} // namespace kestrel

// The application object: every exception that reaches the event loop is shown, not fatal.
#include "KestrelApplication.h"

#include "engine/media/EngineException.h"
#include "ui/QtMessageBoxes.h"

#include <clocale>

namespace kestrel {

std::string AppExceptionText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

void AppException(const std::exception& error, IMessageBoxes& messages) {
    const bool engine = dynamic_cast<const EngineException*>(&error) != nullptr;
    messages.Show(AppExceptionText(error.what()), QApplication::applicationName().toStdString(),
                  TMessageButtons::Ok, engine ? TMessageIcon::Warning : TMessageIcon::Error);
}

TKestrelApplication::TKestrelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Kestrel"));
    // Qt has just taken the whole C locale from the environment. The media libraries read and
    // write numbers ("29.97", "4:3") with the C library, so a decimal comma would break every
    // such option; Qt's own texts keep following the user's locale through QLocale.
    std::setlocale(LC_NUMERIC, "C");
}

bool TKestrelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        TQtMessageBoxes fallback(activeWindow());
        AppException(error, m_messages != nullptr ? *m_messages : fallback);
    }
    return false;
}

} // namespace kestrel

// The main-thread dispatcher of the desktop program, over Qt's event loop.
#include "QtDispatcher.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

namespace kestrel {

bool TQtDispatcher::isMainThread() const {
    return QThread::currentThread() == thread();
}

void TQtDispatcher::runSync(const std::function<void()>& function) {
    if (isMainThread()) {
        function();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        this,
        [&] {
            try {
                function();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error) {
        std::rethrow_exception(error);
    }
}

void TQtDispatcher::pump() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace kestrel

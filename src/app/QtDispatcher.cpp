// The main-thread dispatcher of the desktop program, over Qt's event loop.
#include "QtDispatcher.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace kestrel {

bool TQtDispatcher::isMainThread() const {
    return QThread::currentThread() == thread();
}

void TQtDispatcher::runSync(const std::function<void()>& function) {
    if (isMainThread()) {
        function();
        return;
    }
    // The wait is ours rather than a blocking queued connection's, so that the hand-over is
    // ordered by primitives the sanitizers and the reader can see.
    struct Call {
        std::mutex Mutex; // guards Done and Error
        std::condition_variable Ran;
        bool Done = false;
        std::exception_ptr Error;
    };
    const auto call = std::make_shared<Call>();
    QMetaObject::invokeMethod(
        this,
        [call, &function] {
            std::exception_ptr error;
            try {
                function();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(call->Mutex);
            call->Error = error;
            call->Done = true;
            call->Ran.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(call->Mutex);
    call->Ran.wait(lock, [&] { return call->Done; });
    if (call->Error) {
        std::rethrow_exception(call->Error);
    }
}

void TQtDispatcher::pump() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace kestrel

// The main-thread dispatcher of the desktop program, over Qt's event loop.
#pragma once

#include "common/MainThreadDispatcher.h"

#include <QObject>

namespace kestrel {

// Created on the main thread. runSync posts the call into the main thread's event loop and
// blocks until it ran; pump delivers posted events but never user input, so a wait that pumps
// cannot run a click handler in the middle of the operation that waits. The main thread must
// keep running its event loop or pumping while a worker may hand over.
class TQtDispatcher : public QObject, public IMainThreadDispatcher {
    Q_OBJECT

public:
    bool isMainThread() const override;
    void runSync(const std::function<void()>& function) override;
    void pump() override;
};

} // namespace kestrel

// The per-thread count of held engine locks and the engine's hand-over to the main thread.
#include "EngineLocks.h"

#include "common/MainThreadDispatcher.h"

#include <cassert>

namespace kestrel {
namespace {

thread_local int t_heldEngineLocks = 0;

} // namespace

void EngineLockTaken() {
    ++t_heldEngineLocks;
}

void EngineLockReleased() {
    --t_heldEngineLocks;
}

void AssertNoEngineLockHeld() {
    assert(t_heldEngineLocks == 0 && "an engine lock is held across a hand-over or an event");
}

void RunOnMainThread(bool handOver, const std::function<void()>& call) {
    AssertNoEngineLockHeld();
    IMainThreadDispatcher* dispatcher = MainThreadDispatcher();
    if (handOver && dispatcher != nullptr && !dispatcher->isMainThread()) {
        dispatcher->runSync(call);
    } else {
        call();
    }
}

} // namespace kestrel

// The process-wide codec lock and the work its holders defer until they release it.
#include "CodecLock.h"

#include "EngineLocks.h"

#include <mutex>
#include <stdexcept>
#include <vector>

namespace kestrel {
namespace {

std::mutex g_codecLock;
thread_local bool t_held = false;
thread_local std::vector<std::function<void()>> t_deferred;

} // namespace

TCodecLockGuard::TCodecLockGuard() {
    if (t_held) {
        throw std::logic_error("the codec lock is taken twice on one thread");
    }
    g_codecLock.lock();
    t_held = true;
    EngineLockTaken();
}

TCodecLockGuard::~TCodecLockGuard() {
    EngineLockReleased();
    t_held = false;
    g_codecLock.unlock();
    std::vector<std::function<void()>> deferred;
    deferred.swap(t_deferred);
    for (const std::function<void()>& work : deferred) {
        try {
            work();
        } catch (...) {
            // Deferred work is log delivery; a failing handler must not stop the release.
        }
    }
}

bool CodecLockHeld() {
    return t_held;
}

void DeferUntilCodecLockReleased(std::function<void()> work) {
    if (t_held) {
        t_deferred.push_back(std::move(work));
    } else {
        work();
    }
}

int OpenCodec(AVCodecContext* context, const AVCodec* codec, AVDictionary** options) {
    TCodecLockGuard lock;
    return av().codec.avcodec_open2(context, codec, options);
}

} // namespace kestrel

// The process-wide lock around every codec open and close and around stream probing, which the
// libraries do not make safe to run on several threads at once for the same codec set-up.
#pragma once

#include "MediaApi.h"

#include <functional>

namespace kestrel {

// Holds the codec lock for its lifetime. The lock is a leaf: nothing under it waits for another
// thread or hands over to the main thread, and it is not recursive, so taking it twice on one
// thread throws std::logic_error instead of hanging. Work deferred with
// DeferUntilCodecLockReleased runs on this thread right after the release, in order.
class TCodecLockGuard {
public:
    TCodecLockGuard();
    TCodecLockGuard(const TCodecLockGuard&) = delete;
    TCodecLockGuard& operator=(const TCodecLockGuard&) = delete;
    ~TCodecLockGuard();
};

// True while the calling thread holds the codec lock.
bool CodecLockHeld();

// Runs the work at once when the calling thread does not hold the codec lock, else right after
// the thread releases it.
void DeferUntilCodecLockReleased(std::function<void()> work);

// avcodec_open2 under the codec lock.
int OpenCodec(AVCodecContext* context, const AVCodec* codec, AVDictionary** options);

} // namespace kestrel

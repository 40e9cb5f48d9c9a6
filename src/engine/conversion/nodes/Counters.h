// The figures a running conversion's nodes keep for the scheduler's choices and its progress
// reports: each is written by one node's thread and read by the reading thread.
#pragma once

#include "engine/media/FFmpegHeaders.h"

#include <atomic>
#include <cstdint>
#include <deque>

namespace kestrel {

struct TStreamCounters {
    AVMediaType Kind = AVMEDIA_TYPE_UNKNOWN;
    std::int64_t MaxFrames = INT64_MAX;
    std::atomic<std::int64_t> Frames{0}; // handed to the encoder, or copied
    std::atomic<double> Time{0};         // seconds of output reached
    std::atomic<float> Quality{-1.0f};   // encoded: the last packet's
};

struct TConversionCounters {
    std::deque<TStreamCounters> Streams; // by output stream, in output order
    std::atomic<std::int64_t> VideoBytes{0};
    std::atomic<std::int64_t> AudioBytes{0};
    std::int64_t HeaderBytes = 0;
    std::atomic<int> Duplicated{0};
    std::atomic<int> Dropped{0};
};

} // namespace kestrel

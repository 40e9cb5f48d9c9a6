// How far a packet or a decoded frame moves its stream's time on.
#pragma once

#include "engine/media/FFmpegHeaders.h"

#include <cstdint>

namespace kestrel {

// Microseconds, from the packet's own duration or the stream's rates.
std::int64_t PacketDurationUs(const AVStream* stream, const AVPacket* packet);
// Microseconds, from the frame's samples or duration or the stream's rates.
std::int64_t FrameDurationUs(const AVStream* stream, const AVFrame* frame);

// One stream's time as its packets move it on, in microseconds.
struct TStreamClock {
    std::int64_t Pts = 0;
    std::int64_t NextPts = AV_NOPTS_VALUE;

    // Takes the packet's decoding stamp when it has one.
    void Start(const AVStream* stream, const AVPacket* packet);
    // Start, then moves on by the packet's duration.
    void Pass(const AVStream* stream, const AVPacket* packet);
};

} // namespace kestrel

// The bounded, abortable packet queue between the read thread and one decoder.
#pragma once

#include "engine/media/BoundedQueue.h"
#include "engine/media/FFmpegPtr.h"

#include <cstdint>
#include <limits>

namespace kestrel {

// One queued packet. An empty packet (no data) marks the end of the input; Serial is the
// playback's seek serial when the packet was read, so decoders can drop what a seek made stale.
struct TQueuedPacket {
    PacketPtr Packet;
    int Serial = 0;
};

// A packet counts its data and what its node costs besides, so that many tiny packets still
// count.
struct TQueuedPacketBytes {
    static constexpr std::int64_t kNodeBytes = 72;
    std::int64_t operator()(const TQueuedPacket& queued) const {
        return queued.Packet->size + kNodeBytes;
    }
};

// The reader bounds the queue by looking at Bytes and Size before it reads more, so Push never
// waits.
class TPacketQueue : public TBoundedQueue<TQueuedPacket, TQueuedPacketBytes> {
public:
    TPacketQueue() : TBoundedQueue(std::numeric_limits<std::size_t>::max()) {}
};

} // namespace kestrel

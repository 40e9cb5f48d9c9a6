// The bounded, abortable packet queue between the read thread and one decoder.
#pragma once

#include "engine/media/FFmpegPtr.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace kestrel {

// One queued packet. An empty packet (no data) marks the end of the input; Serial is the
// playback's seek serial when the packet was read, so decoders can drop what a seek made stale.
struct TQueuedPacket {
    PacketPtr Packet;
    int Serial = 0;
};

// Put and Get may run on different threads; every member is guarded by m_mutex (a leaf: nothing
// is called while it is held). The reader bounds the size by looking at Bytes and Count before
// it reads more, so Put never waits.
class TPacketQueue {
public:
    enum class TGet { Aborted, Empty, Got };

    void Put(PacketPtr packet, int serial);
    // With block, waits until a packet arrives or the queue is aborted.
    TGet Get(TQueuedPacket& out, bool block);
    void Flush();
    void Abort();
    std::int64_t Bytes() const;
    int Count() const;
    bool Empty() const { return Count() == 0; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TQueuedPacket> m_packets;
    std::int64_t m_bytes = 0;
    bool m_aborted = false;
};

} // namespace kestrel

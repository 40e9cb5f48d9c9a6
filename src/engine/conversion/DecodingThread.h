// Decoding, filtering, the frame hooks and video sync of one input stream on a thread of its own,
// fed by the thread that reads the input.
#pragma once

#include "engine/media/BoundedQueue.h"
#include "engine/media/FFmpegPtr.h"

#include <exception>
#include <functional>
#include <thread>

namespace kestrel {

// Packets go in through a queue a few packets deep. The work hands its pictures to the encoder
// threads and never writes a muxer, so the reading thread stays the only writer. A failure ends
// the thread: Send refuses from then on and Finish raises it.
class TDecodingThread {
public:
    // Handles one packet, or with nullptr drains the stream at its end.
    using TWork = std::function<void(AVPacket* packet)>;

    TDecodingThread(TWork work, std::size_t depth);
    TDecodingThread(const TDecodingThread&) = delete;
    TDecodingThread& operator=(const TDecodingThread&) = delete;
    // Aborts and joins: nothing of the stream is used after this.
    ~TDecodingThread();

    // Takes over the packet's reference (the packet is left blank); waits while the queue is
    // full. False once the thread has ended by a failure.
    bool Send(AVPacket* packet);
    // No more packets: returns once the stream is drained and the thread has ended, raising
    // the failure that ended it, if any.
    void Finish();
    // Stops at once, dropping what is queued; returns when the thread has ended.
    void Abort();

private:
    void run();

    TWork m_work;
    TBoundedQueue<PacketPtr> m_packets;
    std::exception_ptr m_failure; // set by the thread before it ends
    std::thread m_thread;
};

} // namespace kestrel

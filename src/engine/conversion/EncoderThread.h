// An encoder running on a thread of its own, beside the thread that decodes and filters.
#pragma once

#include "engine/media/BoundedQueue.h"
#include "engine/media/FFmpegPtr.h"

#include <exception>
#include <functional>
#include <thread>

namespace kestrel {

// Frames go in through a queue a few frames deep; the packets come back through a second
// queue that the conversion thread writes from, so one thread writes each muxer. A failure on
// the encoder's thread ends it: Send refuses from then on and TakePackets raises the failure
// once the packets made before it are written.
class TEncoderThread {
public:
    using TEmit = std::function<void(AVPacket* packet)>;
    // Encodes one frame, or with nullptr drains the encoder, handing over every packet made.
    using TEncode = std::function<void(AVFrame* frame, const TEmit& emit)>;

    TEncoderThread(TEncode encode, std::size_t depth);
    TEncoderThread(const TEncoderThread&) = delete;
    TEncoderThread& operator=(const TEncoderThread&) = delete;
    // Aborts and joins: nothing of the encoder is used after this.
    ~TEncoderThread();

    // Queues a new reference to the frame; waits while the queue is full. False once the
    // thread has ended (a failure, an abort).
    bool Send(const AVFrame* frame);
    // No more frames: the encoder is drained and the thread ends.
    void Finish();
    // Hands every packet waiting to write; with untilEnd, waits for the thread to end first.
    void TakePackets(bool untilEnd, const TEmit& write);
    // Stops at once, dropping what is queued; returns when the thread has ended.
    void Abort();

private:
    void run();

    TEncode m_encode;
    TBoundedQueue<FramePtr> m_frames;
    TBoundedQueue<PacketPtr> m_packets;
    std::exception_ptr m_failure; // set by the thread before it closes m_packets
    std::thread m_thread;
};

} // namespace kestrel

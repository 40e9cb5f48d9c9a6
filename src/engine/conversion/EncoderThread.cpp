#include "EncoderThread.h"

#include "StageThread.h"
#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"

#include <cstddef>
#include <limits>

namespace kestrel {

TEncoderThread::TEncoderThread(TEncode encode, std::size_t depth)
    // The packets queue is never the one that makes anyone wait: the conversion thread empties
    // it while it waits to send a frame.
    : m_encode(std::move(encode)), m_frames(depth),
      m_packets(std::numeric_limits<std::size_t>::max()) {
    m_thread = std::thread([this] { run(); });
}

TEncoderThread::~TEncoderThread() {
    Abort();
}

bool TEncoderThread::Send(const AVFrame* frame) {
    FramePtr copy(av().util.av_frame_clone(frame));
    if (!copy) {
        throw EngineException("av_mallocz fail");
    }
    return m_frames.Push(std::move(copy));
}

void TEncoderThread::Finish() {
    m_frames.Close();
}

void TEncoderThread::TakePackets(bool untilEnd, const TEmit& write) {
    PacketPtr packet;
    for (;;) {
        const TQueueResult result = untilEnd ? m_packets.Pop(packet) : m_packets.TryPop(packet);
        if (result == TQueueResult::Item) {
            write(packet.get());
            packet.reset();
            continue;
        }
        if (result == TQueueResult::Empty) {
            return;
        }
        break; // closed: the thread has ended
    }
    JoinStage(m_thread, m_failure);
}

void TEncoderThread::Abort() {
    m_frames.Abort();
    m_packets.Abort();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void TEncoderThread::run() {
    const TEmit emit = [this](AVPacket* packet) {
        PacketPtr owned(av().codec.av_packet_alloc());
        if (!owned) {
            throw EngineException("av_mallocz fail");
        }
        av().codec.av_packet_move_ref(owned.get(), packet);
        m_packets.Push(std::move(owned));
    };
    try {
        FramePtr frame;
        for (;;) {
            const TQueueResult result = m_frames.Pop(frame);
            if (result == TQueueResult::Aborted) {
                break;
            }
            m_encode(result == TQueueResult::Item ? frame.get() : nullptr, emit);
            frame.reset();
            if (result == TQueueResult::Closed) {
                break;
            }
        }
    } catch (...) {
        m_failure = std::current_exception();
    }
    // The sender may be waiting for room; after a failure it must not wait for ever.
    m_frames.Abort();
    m_packets.Close();
}

} // namespace kestrel

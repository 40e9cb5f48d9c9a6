/*
 * Runs one stream's packet work on a worker thread fed through a bounded queue. Send moves each
 * packet into the queue; run pops them one by one and calls the work. Close gives the work one
 * last call with nullptr to drain, while Abort ends the thread without it. A failure thrown by the
 * work is kept in m_failure and raised on the caller's thread by Finish after the join.
 */
#include "DecodingThread.h"

#include "StageThread.h"
#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"

namespace kestrel {

TDecodingThread::TDecodingThread(TWork work, std::size_t depth)
    : m_work(std::move(work)), m_packets(depth) {
    // Started only after the queue exists, since run pops from it at once.
    m_thread = std::thread([this] { run(); });
}

TDecodingThread::~TDecodingThread() {
    Abort();
}

bool TDecodingThread::Send(AVPacket* packet) {
    PacketPtr owned(av().codec.av_packet_alloc());
    if (!owned) {
        throw EngineException("av_mallocz fail");
    }
    av().codec.av_packet_move_ref(owned.get(), packet);
    return m_packets.Push(std::move(owned));
}

void TDecodingThread::Finish() {
    m_packets.Close();
    // Closing lets the packets still queued be handled, then the drain call; the join comes after.
    JoinStage(m_thread, m_failure);
}

void TDecodingThread::Abort() {
    m_packets.Abort();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void TDecodingThread::run() {
    try {
        PacketPtr packet;
        for (;;) {
            const TQueueResult result = m_packets.Pop(packet);
            if (result == TQueueResult::Aborted) {
                break;
            }
            // A closed queue yields exactly one call with nullptr, then the loop ends; an abort
            // ends it with no drain call.
            m_work(result == TQueueResult::Item ? packet.get() : nullptr);
            // Each packet is freed before the next pop.
            packet.reset();
            if (result == TQueueResult::Closed) {
                break;
            }
        }
    } catch (...) {
        m_failure = std::current_exception();
    }
    // The reader may be waiting for room; after a failure it must not wait for ever.
    m_packets.Abort();
}

} // namespace kestrel

// The bounded, abortable packet queue between the read thread and one decoder.
#include "PacketQueue.h"

namespace kestrel {
namespace {

// What a queued packet costs besides its data, so that many tiny packets still count.
constexpr std::int64_t kNodeBytes = 72;

} // namespace

void TPacketQueue::Put(PacketPtr packet, int serial) {
    {
        std::lock_guard lock(m_mutex);
        if (m_aborted) {
            return;
        }
        m_bytes += packet->size + kNodeBytes;
        m_packets.push_back({std::move(packet), serial});
    }
    m_changed.notify_one();
}

TPacketQueue::TGet TPacketQueue::Get(TQueuedPacket& out, bool block) {
    std::unique_lock lock(m_mutex);
    if (block) {
        m_changed.wait(lock, [this] { return m_aborted || !m_packets.empty(); });
    }
    if (m_aborted) {
        return TGet::Aborted;
    }
    if (m_packets.empty()) {
        return TGet::Empty;
    }
    out = std::move(m_packets.front());
    m_packets.pop_front();
    m_bytes -= out.Packet->size + kNodeBytes;
    return TGet::Got;
}

void TPacketQueue::Flush() {
    std::lock_guard lock(m_mutex);
    m_packets.clear();
    m_bytes = 0;
}

void TPacketQueue::Abort() {
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
    }
    m_changed.notify_all();
}

std::int64_t TPacketQueue::Bytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

int TPacketQueue::Count() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_packets.size());
}

} // namespace kestrel

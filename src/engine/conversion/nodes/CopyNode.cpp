/*
 * Passes one input stream's packets to an output without re-encoding. Each packet that is shown at
 * or after the output start gets a reference in one reused packet. Its stamps are rescaled to the
 * output's time base and shifted so the output starts at zero. It then goes to the mux ports. The
 * stream clock tracks the reading time, so packets without a pts can still be placed against the
 * start.
 */
#include "CopyNode.h"

#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"

namespace kestrel {

TCopyNode::TCopyNode(std::string name, const AVStream* input, AVStream* output,
                     std::int64_t firstPts, TStreamCounters& counters, const TNodeContext& nodes)
    : TNode(std::move(name)), m_input(input), m_output(output),
      m_copy(av().codec.av_packet_alloc()), m_counters(counters), m_nodes(nodes) {
    if (!m_copy) {
        throw EngineException("av_mallocz fail");
    }
    // Seeds the clock so that a first packet with no stamp has a time to be judged by.
    m_time.Pts = firstPts;
}

void TCopyNode::receive(TItem& item) {
    if (item.Kind != TItemKind::Packet) {
        return;
    }
    // The clock is passed every packet before the start check, skipped ones included.
    m_time.Pass(m_input, item.Packet);
    // A packet belongs to the output from when it is shown: the first pictures of a stream with
    // reordered frames are decoded a little before the output's start but shown after it.
    const std::int64_t shown =
        item.Packet->pts != AV_NOPTS_VALUE
            ? av().util.av_rescale_q(item.Packet->pts, m_input->time_base, AV_TIME_BASE_Q)
            : m_time.Pts;
    if (shown < m_nodes.StartTime) {
        return;
    }
    // m_copy serves every packet; the guard below drops its reference on each exit, throws from
    // the ports included, so it is empty again for the next packet.
    AVPacket* copy = m_copy.get();
    if (av().codec.av_packet_ref(copy, item.Packet) < 0) {
        throw EngineException("av_mallocz fail");
    }
    struct TUnref {
        AVPacket* packet;
        ~TUnref() { av().codec.av_packet_unref(packet); }
    } unref{copy};
    // Example: a 2 s start with an output base of 1/1000 gives an offset of 2000, so a packet at
    // 2.5 s gets pts 500.
    const std::int64_t offset =
        av().util.av_rescale_q(m_nodes.StartTime, AV_TIME_BASE_Q, m_output->time_base);
    av().codec.av_packet_rescale_ts(copy, m_input->time_base, m_output->time_base);
    if (copy->pts != AV_NOPTS_VALUE) {
        copy->pts -= offset;
    }
    if (copy->dts != AV_NOPTS_VALUE) {
        copy->dts -= offset;
    }
    copy->stream_index = m_output->index;
    ++m_counters.Frames;
    // The reported time falls back to dts when the packet has no pts.
    const std::int64_t stamp = copy->pts != AV_NOPTS_VALUE ? copy->pts : copy->dts;
    if (stamp != AV_NOPTS_VALUE) {
        m_counters.Time = static_cast<double>(stamp) * av_q2d(m_output->time_base);
    }
    TItem packet = TItem::Of(TItemKind::Packet, item.Source, item.SourceFile);
    packet.Packet = copy;
    packet.Codec = "copy";
    SendAll(m_mux, packet);
}

} // namespace kestrel

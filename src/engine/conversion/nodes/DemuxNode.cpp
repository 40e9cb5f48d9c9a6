/*
 * Reads packets from one input's demuxer and sends each, with its stamps adjusted, to the ports of
 * its stream. Each stream's state keeps a clock from the packets sent and whether the recording
 * time was passed. Packets of streams with no ports are read but dropped. End sends an End to
 * every stream's ports.
 */
#include "DemuxNode.h"

#include "engine/media/MediaApi.h"

#include <chrono>
#include <thread>

namespace kestrel {

TDemuxNode::TDemuxNode(std::string name, int fileIndex, std::unique_ptr<TDemuxer> demuxer,
                       AVFormatContext* context, const TNodeContext& nodes)
    : m_name(std::move(name)), m_fileIndex(fileIndex), m_demuxer(std::move(demuxer)),
      m_nodes(nodes), m_streams(context->nb_streams) {
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        m_streams[i].Stream = context->streams[i];
    }
    // The wall clock is taken only when reading at native rate, as the zero for pacing.
    if (nodes.Settings.RateEmulation) {
        m_startClock = av().util.av_gettime_relative();
    }
}

TDemuxNode::TRead TDemuxNode::ReadOne(AVPacket* packet, std::string& readError) {
    const TPendingSettings& p = m_nodes.Settings;
    const int result = m_demuxer->Read(packet);
    // EAGAIN means no packet yet, and the caller may read again.
    if (result == AVERROR(EAGAIN)) {
        return TRead::Again;
    }
    if (result < 0) {
        // Only the first EIO error's text is kept; every error ends this input.
        if (result == AVERROR(EIO) && readError.empty()) {
            readError = m_demuxer->ErrorText(result);
        }
        return TRead::End;
    }
    // Every path after a successful read unreferences the packet, so it is empty for the next
    // read; a queued port keeps data only through the item's own reference.
    struct TUnref {
        AVPacket* packet;
        ~TUnref() { av().codec.av_packet_unref(packet); }
    } unref{packet};
    if (packet->stream_index >= StreamCount()) {
        return TRead::Packet;
    }
    TStreamState& state = Stream(packet->stream_index);
    if (state.Ports.empty()) {
        return TRead::Packet;
    }
    const AVRational timeBase = state.Stream->time_base;
    m_demuxer->Adjust(packet, timeBase);
    m_demuxer->RepairJump(packet, timeBase, state.Clock.NextPts, state.Clock.Pts);
    if (p.RecordingTime != INT64_MAX) {
        // dts is preferred, with pts as the fallback. A packet at or past start plus recording
        // time marks the stream and is not sent.
        const std::int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (stamp != AV_NOPTS_VALUE &&
            av().util.av_compare_ts(stamp, timeBase, p.RecordingTime + m_nodes.StartTime,
                                    AV_TIME_BASE_Q) >= 0) {
            state.PastRecording = true;
            return TRead::Packet;
        }
    }
    // The clock moves only for packets that are sent.
    state.Clock.Pass(state.Stream, packet);
    TItem item = TItem::Of(TItemKind::Packet, state.Stream, m_fileIndex);
    item.Packet = packet;
    // A failure in the receiving nodes is handled like a bad packet, so reading goes on unless the
    // run must end.
    Guarded(item, m_nodes, [&] { SendAll(state.Ports, item); });
    if (p.RateEmulation) {
        const std::int64_t elapsed = av().util.av_gettime_relative() - m_startClock;
        // Reading sleeps only when the packet is more than 1 ms ahead of the wall clock: at 3 s
        // with 2.5 s elapsed it sleeps 0.5 s.
        if (state.Clock.Pts > elapsed + 1000) {
            std::this_thread::sleep_for(std::chrono::microseconds(state.Clock.Pts - elapsed));
        }
    }
    return TRead::Packet;
}

void TDemuxNode::End(bool last) {
    // Every stream gets an End; for streams with no ports SendAll does nothing.
    for (TStreamState& state : m_streams) {
        TItem item = TItem::Of(TItemKind::End, state.Stream, m_fileIndex);
        item.Last = last;
        SendAll(state.Ports, item);
    }
}

} // namespace kestrel

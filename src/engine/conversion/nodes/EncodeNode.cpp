/*
 * Feeds frames to one output stream's encoder and sends each packet it returns to the mux ports,
 * tagged with the codec's name. Each packet updates the quality counter and the running byte
 * total. When a statistics file is named, one line per packet is written to it, the file being
 * opened on the first packet.
 */
#include "EncodeNode.h"

#include "common/TextUtil.h"
#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"

#include <algorithm>

namespace kestrel {

TEncodeNode::TEncodeNode(std::string name, std::unique_ptr<TEncoder> encoder,
                         AVCodecContext* context, std::string statistics, TStreamCounters& counters,
                         const TNodeContext& nodes)
    : TNode(std::move(name)), m_encoder(std::move(encoder)), m_context(context),
      m_statisticsName(std::move(statistics)), m_counters(counters), m_nodes(nodes) {}

void TEncodeNode::receive(TItem& item) {
    if (item.Kind == TItemKind::Frame || item.Kind == TItemKind::End) {
        // An End becomes a null frame, which drains the encoder; the End itself is not passed on,
        // only the packets it yields.
        m_encoder->Encode(item.Kind == TItemKind::Frame ? item.Frame : nullptr,
                          [&](AVPacket* packet) { encoded(packet, item); });
    }
}

void TEncodeNode::encoded(AVPacket* packet, const TItem& from) {
    m_encoder->Count(packet);
    m_counters.Quality = m_encoder->LastQuality();
    m_bytes += packet->size;
    if (!m_statisticsName.empty()) {
        writeStatistics(packet);
    }
    TItem item = TItem::Of(TItemKind::Packet, from.Source, from.SourceFile);
    // The item borrows the encoder's packet; a queued port makes its own reference through Owned.
    item.Packet = packet;
    item.Codec = m_context->codec->name;
    SendAll(m_mux, item);
}

void TEncodeNode::writeStatistics(const AVPacket* packet) {
    if (!m_statistics) {
        m_statistics.reset(std::fopen(m_statisticsName.c_str(), "w"));
        if (!m_statistics) {
            throw EngineException("fopen fail: " + m_statisticsName);
        }
    }
    const double timeBase = av_q2d(m_context->time_base);
    // Seconds are at least 0.01, so the average bit rate never divides by zero before any time is
    // reached.
    const double seconds = std::max(0.01, m_counters.Time.load());
    // Right-aligns text in width columns; longer text is kept whole.
    const auto padded = [](const std::string& text, std::size_t width) {
        return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
    };
    std::size_t size = 0;
    const std::uint8_t* stats =
        av().codec.av_packet_get_side_data(packet, AV_PKT_DATA_QUALITY_STATS, &size);
    // The fifth byte of the quality side data gives the picture type; without it the type is '?'.
    const char type = stats != nullptr && size >= 5
                          ? av().util.av_get_picture_type_char(static_cast<AVPictureType>(stats[4]))
                          : '?';
    // br treats the packet as one time-base tick: a 5000-byte packet with a 1/25 base gives
    // 40000/0.04/1000 = 1000.0 kbits/s.
    const std::string line =
        StrFormat("frame= %5lld q= ", static_cast<long long>(m_counters.Frames.load())) +
        padded(FormatFixed(m_encoder->LastQuality(), 1), 2) +
        StrFormat(" f_size= %6d s_size= ", packet->size) +
        padded(FormatFixed(static_cast<double>(m_bytes) / 1024, 0), 8) +
        "kB time= " + FormatFixed(seconds, 3) +
        " br= " + padded(FormatFixed(packet->size * 8 / timeBase / 1000, 1), 7) +
        "kbits/s avg_br= " +
        padded(FormatFixed(static_cast<double>(m_bytes) * 8 / seconds / 1000, 1), 7) +
        "kbits/s type= " + std::string(1, type) + "\n";
    std::fputs(line.c_str(), m_statistics.get());
}

} // namespace kestrel

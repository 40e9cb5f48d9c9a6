/*
 * Writes each packet it receives to its output's muxer with the codec name and adds its size to
 * the totals, ignoring other items.
 */
#include "MuxNode.h"

namespace kestrel {

TMuxNode::TMuxNode(std::string name, std::unique_ptr<TMuxer> muxer, TConversionCounters& totals)
    : TNode(std::move(name)), m_muxer(std::move(muxer)), m_totals(totals) {}

void TMuxNode::receive(TItem& item) {
    if (item.Kind != TItemKind::Packet) {
        return;
    }
    // Bytes are counted before the write, and every stream that is not video adds to AudioBytes.
    const bool video = m_muxer->StreamKind(item.Packet->stream_index) == AVMEDIA_TYPE_VIDEO;
    (video ? m_totals.VideoBytes : m_totals.AudioBytes) += item.Packet->size;
    m_muxer->Write(item.Packet, item.Codec);
}

} // namespace kestrel

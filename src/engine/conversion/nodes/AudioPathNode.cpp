/*
 * Feeds decoded sound frames through the converter and hands each whole frame it yields to the
 * encoder ports, counting each one. Frames that end at or before the output start are dropped. A
 * last End drains the converter and is then passed on, so the encoder can flush.
 */
#include "AudioPathNode.h"

namespace kestrel {

TAudioPathNode::TAudioPathNode(std::string name, std::unique_ptr<TAudioConverter> converter,
                               int sampleRate, TStreamCounters& counters, const TNodeContext& nodes)
    : TNode(std::move(name)), m_converter(std::move(converter)), m_sampleRate(sampleRate),
      m_counters(counters), m_nodes(nodes) {}

void TAudioPathNode::receive(TItem& item) {
    if (item.Kind == TItemKind::Frame) {
        // A frame that straddles the start still goes in; its time is then negative, e.g. pts 0.9
        // s against a 1 s start is passed as -0.1 s.
        if (item.PtsUs + item.DurationUs <= m_nodes.StartTime) {
            return;
        }
        m_converter->Convert(item.Frame,
                             static_cast<double>(item.PtsUs - m_nodes.StartTime) / AV_TIME_BASE,
                             item.Start);
        take(false, item);
    } else if (item.Kind == TItemKind::End && item.Last) {
        // The drained frames go out before the End, so the encoder receives them first.
        take(true, item);
        SendAll(m_encode, item);
    }
}

void TAudioPathNode::take(bool draining, const TItem& from) {
    m_converter->TakeFrames(draining, [&](AVFrame* frame) {
        TItem item = TItem::Of(TItemKind::Frame, from.Source, from.SourceFile);
        item.Frame = frame;
        SendAll(m_encode, item);
        ++m_counters.Frames;
        // pts is taken in samples of m_sampleRate: pts 44100 plus 1024 samples at 44100 Hz gives
        // about 1.023 s.
        m_counters.Time = static_cast<double>(frame->pts + frame->nb_samples) / m_sampleRate;
    });
}

} // namespace kestrel

/*
 * Passes each decoded picture on to every connected port, drawing burned-in subtitles into it and
 * applying the task's frame hooks on the way. With burning off, a picture goes straight out. With
 * burning on, each picture is cloned and queued, so subtitle items that arrive later can still
 * reach the burner before the picture is drawn. Clock items move the read time on and release the
 * pictures it has passed. An End item releases everything still held.
 */
#include "PictureNode.h"

#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"

#include <algorithm>

namespace kestrel {

TPictureNode::TPictureNode(std::string name, bool burning, const TNodeContext& nodes)
    : TNode(std::move(name)), m_burning(burning), m_nodes(nodes) {}

void TPictureNode::receive(TItem& item) {
    switch (item.Kind) {
    case TItemKind::Frame:
        if (!m_burning) {
            send(item.Frame, item.PtsUs, item.Source, item.SourceFile);
            return;
        }
        {
            // The held picture must outlive this call, so a clone is queued rather than item.Frame
            // itself.
            FramePtr held(av().util.av_frame_clone(item.Frame));
            if (!held) {
                throw EngineException("Out of memory in do_video_out");
            }
            m_held.push_back({std::move(held), item.PtsUs, item.Source, item.SourceFile});
        }
        release(false);
        return;
    case TItemKind::Subtitle:
        m_burner.Add(item.Subtitle->Subtitle, item.Subtitle->StartUs, item.Subtitle->EndUs);
        return;
    case TItemKind::Clock:
        // Taking the maximum keeps a late, smaller clock from moving the read time back.
        m_readClock = std::max(m_readClock, item.PtsUs);
        release(false);
        return;
    case TItemKind::End:
        release(true);
        // Every End flushes the held pictures, but only the last one is forwarded.
        if (item.Last) {
            SendAll(m_out, item);
        }
        return;
    default:
        return;
    }
}

void TPictureNode::release(bool all) {
    // Past this span the muxer cannot have put a subtitle behind the picture it belongs to.
    constexpr std::int64_t maxHeldUs = 2 * AV_TIME_BASE;
    while (!m_held.empty()) {
        THeld& front = m_held.front();
        // A picture waits while the read time has not passed it and the held span is at most two
        // seconds. For example, with the front at 1.0 s, the clock at 0.5 s and the back at 3.5 s,
        // the 2.5 s span forces the front out anyway.
        if (!all && front.Pts > m_readClock && m_held.back().Pts - front.Pts <= maxHeldUs) {
            return;
        }
        send(front.Frame.get(), front.Pts, front.Source, front.SourceFile);
        m_held.pop_front();
    }
}

void TPictureNode::send(AVFrame* frame, std::int64_t ptsUs, const AVStream* source,
                        int sourceFile) {
    // Draw is still tried on every picture; m_burnRefused only keeps the warning to a single line.
    if (m_burning && !m_burner.Empty() && !m_burner.Draw(frame, ptsUs) && !m_burnRefused) {
        m_nodes.Log(TLogLevel::llWarning, "Subtitles can only be drawn into 4:2:0 video");
        m_burnRefused = true;
    }
    if (m_nodes.Task.VideoHooked()) {
        m_nodes.Task.ApplyFrameHooks(frame, ptsUs);
    }
    TItem item = TItem::Of(TItemKind::Frame, source, sourceFile);
    item.Frame = frame;
    item.PtsUs = ptsUs;
    SendAll(m_out, item);
}

} // namespace kestrel

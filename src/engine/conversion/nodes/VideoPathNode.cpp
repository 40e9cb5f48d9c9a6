/*
 * Carries one video output from decoded picture to encoder. Each frame goes through the filter
 * graph, which is rebuilt when the picture no longer fits it. Every filtered frame then goes to
 * out, which skips frames before the start time. There the sync decides how many copies to send,
 * zero meaning a drop. Each copy gets the sync's next time stamp, counts against the stream's
 * frame limit, and is sent to the encoder ports and shown in the preview. An End item drains the
 * filter with a null frame, so buffered pictures still reach out, and is then forwarded to the
 * encoder ports.
 */
#include "VideoPathNode.h"

#include "engine/media/MediaApi.h"

#include <algorithm>

namespace kestrel {

TVideoPathNode::TVideoPathNode(std::string name, std::unique_ptr<TVideoFilter> filter,
                               std::unique_ptr<TVideoSync> sync, AVCodecContext* encoder,
                               TStreamCounters& counters, TConversionCounters& totals,
                               const TNodeContext& nodes)
    : TNode(std::move(name)), m_filter(std::move(filter)), m_sync(std::move(sync)),
      m_encoder(encoder), m_counters(counters), m_totals(totals), m_nodes(nodes) {}

void TVideoPathNode::receive(TItem& item) {
    if (item.Kind == TItemKind::Frame) {
        filter(item);
    } else if (item.Kind == TItemKind::End) {
        // The drained frames carry the End item's PtsUs for the case where the filter gives them
        // no pts.
        m_filter->Filter(nullptr, [&](AVFrame* filtered) { out(filtered, item.PtsUs, item); });
        SendAll(m_encode, item);
    }
}

void TVideoPathNode::filter(TItem& item) {
    AVFrame* frame = item.Frame;
    if (!m_filter->Fits(frame)) {
        const char* format =
            av().util.av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format));
        TEngineLogger::GlobalLogger().LogFmt(m_nodes.Task.LogSender(), TLogLevel::llQuiet,
                                             "Input Stream #%d.%d frame size changed to %dx%d, %s",
                                             item.SourceFile, item.Source->index, frame->width,
                                             frame->height, format != nullptr ? format : "none");
        m_filter->Build(frame->width, frame->height, frame->format, frame->sample_aspect_ratio,
                        item.Source->time_base, true);
    }
    m_filter->Filter(frame, [&](AVFrame* filtered) { out(filtered, item.PtsUs, item); });
}

void TVideoPathNode::out(AVFrame* frame, std::int64_t ptsUs, const TItem& from) {
    const TPendingSettings& p = m_nodes.Settings;
    const AVRational sinkTimeBase = m_filter->OutputTimeBase();
    // The filter output's own pts is preferred; the item's microsecond time is the fallback.
    const double seconds = frame->pts != AV_NOPTS_VALUE
                               ? static_cast<double>(frame->pts) * av_q2d(sinkTimeBase)
                               : static_cast<double>(ptsUs) / AV_TIME_BASE;
    const double startSeconds = static_cast<double>(m_nodes.StartTime) / AV_TIME_BASE;
    if (seconds < startSeconds) {
        return;
    }
    // Position in encoder ticks. For example, 2.0 s with a 0.5 s start and a 1/25 time base gives
    // 1.5 * 25 = 37.5.
    const double position = (seconds - startSeconds) / av_q2d(m_encoder->time_base);
    // Drops and duplicates are counted from the sync's answer, before the frame limit trims it
    // below.
    std::int64_t frames = m_sync->Copies(position);
    if (frames == 0) {
        ++m_totals.Dropped;
        if (p.Verbose > 2) {
            m_nodes.Log(TLogLevel::llVerbose, "*** drop!");
        }
    } else if (frames > 1) {
        m_totals.Duplicated += static_cast<int>(frames - 1);
        if (p.Verbose > 2) {
            TEngineLogger::GlobalLogger().LogFmt(m_nodes.Task.LogSender(), TLogLevel::llVerbose,
                                                 "*** %d dup!", static_cast<int>(frames - 1));
        }
    }
    // This caps the copies at the frames still allowed. Once Frames reaches MaxFrames, nothing
    // more is sent.
    frames = std::min(frames, m_counters.MaxFrames - m_counters.Frames);
    for (std::int64_t i = 0; i < frames; ++i) {
        // The safe point and the stop check come before each copy, so a stop can end a run of
        // duplicates part way through.
        m_nodes.Task.WaitAtSafePoint();
        if (m_nodes.Task.StopRequested()) {
            break;
        }
        frame->pts = m_sync->Next();
        // Clearing the type leaves the choice of picture type to the encoder.
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        if (p.TopFieldFirst != -1) {
            frame->top_field_first = p.TopFieldFirst;
        }
        if ((m_encoder->flags & AV_CODEC_FLAG_QSCALE) != 0) {
            frame->quality = m_encoder->global_quality;
        }
        // The time stamp is spent once the encoder has the picture, even when writing its
        // packet fails: the next picture must never get the same one.
        m_sync->Spend();
        ++m_counters.Frames;
        // Next after Spend is the end of the picture just sent, so Time reports how far the output
        // has got.
        m_counters.Time = static_cast<double>(m_sync->Next()) * av_q2d(m_encoder->time_base);
        TItem item = TItem::Of(TItemKind::Frame, from.Source, from.SourceFile);
        item.Frame = frame;
        SendAll(m_encode, item);
        // The preview gets the picture's time in microseconds, from the encoder time base.
        m_nodes.Task.Preview(frame, static_cast<std::int64_t>(static_cast<double>(frame->pts) *
                                                              av_q2d(m_encoder->time_base) * 1e6));
    }
}

} // namespace kestrel

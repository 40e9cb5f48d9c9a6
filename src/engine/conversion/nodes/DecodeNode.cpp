/*
 * Decodes one input stream's packets and hands on frames or subtitles with their times in
 * microseconds. For sound and video, each packet goes through the decoder. Its frames are stamped,
 * cut at the recording time, volume-scaled if sound and sent to the outputs; then a Clock with the
 * time reached goes to any clock ports. A subtitle packet yields at most one Subtitle item, always
 * followed by a Clock, on the same out ports, so the picture side sees both in reading order. End
 * drains the decoder and passes the end on with the stream's last time.
 */
#include "DecodeNode.h"

#include "common/TextUtil.h"
#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"
#include "engine/media/MediaIO.h"

#include <algorithm>
#include <climits>

namespace kestrel {
namespace {

template <class Sample>
void scaleInteger(std::uint8_t* data, int count, int volume, std::int64_t low, std::int64_t high) {
    auto* samples = reinterpret_cast<Sample*>(data);
    for (int i = 0; i < count; ++i) {
        const std::int64_t scaled = (static_cast<std::int64_t>(samples[i]) * volume + 128) >> 8;
        samples[i] = static_cast<Sample>(std::clamp(scaled, low, high));
    }
}

template <class Sample> void scaleFloat(std::uint8_t* data, int count, int volume) {
    auto* samples = reinterpret_cast<Sample*>(data);
    // The factor is volume/256, so 128 halves each sample; results are clamped to -1..1.
    const Sample factor = static_cast<Sample>(volume) / 256;
    for (int i = 0; i < count; ++i) {
        samples[i] = std::clamp<Sample>(samples[i] * factor, -1, 1);
    }
}

// Volume 256 is unchanged loudness; louder samples are clipped at the format's limits.
void applyVolume(AVFrame* frame, int volume) {
    // A planar format has one plane per channel, each holding nb_samples values. A packed one
    // interleaves all channels in plane 0, e.g. packed stereo with 1024 samples scales 2048 values
    // in one pass.
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av().util.av_sample_fmt_is_planar(format) != 0;
    const int channels = frame->ch_layout.nb_channels;
    const int planes = planar ? channels : 1;
    const int perPlane = frame->nb_samples * (planar ? 1 : channels);
    for (int plane = 0; plane < planes; ++plane) {
        std::uint8_t* data = frame->extended_data[plane];
        // The packed form of the format picks the sample type, so planar and packed variants share
        // a case.
        switch (av().util.av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_S16:
            scaleInteger<std::int16_t>(data, perPlane, volume, -32768, 32767);
            break;
        case AV_SAMPLE_FMT_S32:
            scaleInteger<std::int32_t>(data, perPlane, volume, INT32_MIN, INT32_MAX);
            break;
        case AV_SAMPLE_FMT_FLT:
            scaleFloat<float>(data, perPlane, volume);
            break;
        case AV_SAMPLE_FMT_DBL:
            scaleFloat<double>(data, perPlane, volume);
            break;
        default:
            break; // 8-bit and 64-bit integer samples keep their loudness
        }
    }
}

} // namespace

TDecodeNode::TDecodeNode(std::string name, int fileIndex, const AVStream* stream,
                         std::unique_ptr<TDecoder> decoder, std::int64_t firstPts,
                         const TNodeContext& nodes)
    : TNode(std::move(name)), m_fileIndex(fileIndex), m_stream(stream),
      m_kind(stream->codecpar->codec_type), m_decoder(std::move(decoder)), m_nodes(nodes) {
    // Seeds the clock so that a first frame with no timestamp starts at the stream's first time.
    m_time.Pts = firstPts;
}

void TDecodeNode::receive(TItem& item) {
    switch (item.Kind) {
    case TItemKind::Packet:
        m_time.Start(m_stream, item.Packet);
        if (m_kind == AVMEDIA_TYPE_SUBTITLE) {
            decodeSubtitle(item.Packet);
            return;
        }
        decode(item.Packet);
        // Clock ports are set only for sound while subtitles are drawn; the time sent is the
        // clock's Pts after this packet's frames.
        if (!m_clock.empty()) {
            TItem clock = TItem::Of(TItemKind::Clock, m_stream, m_fileIndex);
            clock.PtsUs = m_time.Pts;
            SendAll(m_clock, clock);
        }
        return;
    case TItemKind::Clock:
        SendAll(m_out, item); // the subtitles' way keeps the sound's time in reading order
        return;
    case TItemKind::End: {
        if (m_kind == AVMEDIA_TYPE_SUBTITLE) {
            return; // the pictures end with their own stream
        }
        // A null packet drains the decoder; its held-back frames come out through deliver before
        // the End is built.
        decode(nullptr);
        TItem end = TItem::Of(TItemKind::End, m_stream, m_fileIndex);
        end.PtsUs = m_time.Pts;
        // Last is copied, so a non-last End from a joined input reaches the paths as such.
        end.Last = item.Last;
        SendAll(m_out, end);
        return;
    }
    default:
        return;
    }
}

void TDecodeNode::decode(const AVPacket* packet) {
    m_decoder->Decode(
        packet, [this](AVFrame* frame) { deliver(frame); }, [this](int error) { failed(error); });
}

void TDecodeNode::deliver(AVFrame* frame) {
    const TPendingSettings& p = m_nodes.Settings;
    // A frame without a best-effort timestamp continues from the previous frame's end: previous at
    // 1000000 µs lasting 23220 µs gives 1023220.
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
        m_time.Pts = av().util.av_rescale_q(frame->best_effort_timestamp, m_stream->time_base,
                                            AV_TIME_BASE_Q);
    } else {
        m_time.Pts = m_time.NextPts;
    }
    const std::int64_t duration = FrameDurationUs(m_stream, frame);
    m_time.NextPts = m_time.Pts + duration;
    // Decoders hold frames back, so the packets' cut alone would let a few frames past it.
    if (p.RecordingTime != INT64_MAX && m_time.Pts >= p.RecordingTime + m_nodes.StartTime) {
        // The dropped frame has still moved the clock.
        return;
    }
    if (m_kind == AVMEDIA_TYPE_VIDEO) {
        // The picture path gets the best-effort stamp, in the stream's time base, as pts.
        frame->pts = frame->best_effort_timestamp;
    } else if (p.AudioVolume != 256) {
        // The frame may share its buffers, so it is made writable before its samples change.
        if (av().util.av_frame_make_writable(frame) < 0) {
            throw EngineException("Out of memory in do_audio_out");
        }
        applyVolume(frame, p.AudioVolume);
    }
    TItem item = TItem::Of(TItemKind::Frame, m_stream, m_fileIndex);
    item.Frame = frame;
    item.PtsUs = m_time.Pts;
    item.DurationUs = duration;
    // Only the first frame delivered is marked Start.
    item.Start = m_isStart;
    SendAll(m_out, item);
    m_isStart = false;
}

void TDecodeNode::failed(int error) {
    const std::string message = StrFormat("Error while decoding stream #%d.%d (%s)", m_fileIndex,
                                          m_stream->index, LibraryErrorText(error).c_str());
    if (m_nodes.Settings.ExitOnError) {
        throw EngineException(message);
    }
    // Damaged data is skipped, as a player would; the rest of the input still converts.
    m_nodes.Log(TLogLevel::llWarning, message);
}

void TDecodeNode::decodeSubtitle(AVPacket* packet) {
    // The item owns the decoded subtitle, and its destructor frees the AVSubtitle.
    auto decoded = std::make_unique<TDecodedSubtitle>();
    if (m_decoder->DecodeSubtitle(decoded->Subtitle, packet)) {
        const AVSubtitle& subtitle = decoded->Subtitle;
        const std::int64_t base = subtitle.pts != AV_NOPTS_VALUE ? subtitle.pts : m_time.Pts;
        // Display times are milliseconds after the base: base 5000000 µs with a 200 ms start gives
        // StartUs 5200000. An end of 0 or UINT32_MAX leaves EndUs at INT64_MAX.
        decoded->StartUs = base + static_cast<std::int64_t>(subtitle.start_display_time) * 1000;
        decoded->EndUs = subtitle.end_display_time > 0 && subtitle.end_display_time != UINT32_MAX
                             ? base + static_cast<std::int64_t>(subtitle.end_display_time) * 1000
                             : INT64_MAX;
        TItem item = TItem::Of(TItemKind::Subtitle, m_stream, m_fileIndex);
        item.Subtitle = std::move(decoded);
        SendAll(m_out, item);
    }
    // The Clock goes out even when nothing was decoded, so the picture side learns the reading
    // time after every subtitle packet.
    TItem clock = TItem::Of(TItemKind::Clock, m_stream, m_fileIndex);
    clock.PtsUs = m_time.Pts;
    SendAll(m_out, clock);
}

} // namespace kestrel

/*
 * Turns packet and frame durations into microseconds, taking the value carried by the packet or
 * frame first and the stream's rates as fallbacks, and 0 when nothing is known. TStreamClock keeps
 * one stream's current time in Pts and the expected time of the next packet in NextPts. Pass calls
 * Start and then adds the packet's duration to the time Start just set.
 */
#include "StreamTime.h"

#include "engine/media/MediaApi.h"

namespace kestrel {

std::int64_t PacketDurationUs(const AVStream* stream, const AVPacket* packet) {
    if (packet->duration > 0) {
        return av().util.av_rescale_q(packet->duration, stream->time_base, AV_TIME_BASE_Q);
    }
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && parameters->sample_rate > 0) {
        // For example, a 1024-sample frame size at 48000 Hz gives 1024 * 1000000 / 48000 = 21333
        // µs.
        return static_cast<std::int64_t>(parameters->frame_size) * AV_TIME_BASE /
               parameters->sample_rate;
    }
    if (stream->avg_frame_rate.num > 0) {
        // av_rescale computes a*b/c, so an average rate of 25/1 gives 1000000 * 1 / 25 = 40000 µs.
        return av().util.av_rescale(AV_TIME_BASE, stream->avg_frame_rate.den,
                                    stream->avg_frame_rate.num);
    }
    return 0;
}

std::int64_t FrameDurationUs(const AVStream* stream, const AVFrame* frame) {
    // For audio, the sample count wins over pkt_duration.
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && frame->sample_rate > 0) {
        return static_cast<std::int64_t>(frame->nb_samples) * AV_TIME_BASE / frame->sample_rate;
    }
    if (frame->pkt_duration > 0) {
        return av().util.av_rescale_q(frame->pkt_duration, stream->time_base, AV_TIME_BASE_Q);
    }
    const AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        return av().util.av_rescale(AV_TIME_BASE, rate.den, rate.num);
    }
    return 0;
}

void TStreamClock::Start(const AVStream* stream, const AVPacket* packet) {
    // The first call, before any stamp has been seen, starts NextPts at the current Pts.
    if (NextPts == AV_NOPTS_VALUE) {
        NextPts = Pts;
    }
    if (packet->dts != AV_NOPTS_VALUE) {
        NextPts = Pts = av().util.av_rescale_q(packet->dts, stream->time_base, AV_TIME_BASE_Q);
    }
}

void TStreamClock::Pass(const AVStream* stream, const AVPacket* packet) {
    Start(stream, packet);
    // This is measured from the Pts that Start has just taken, not from the old NextPts.
    NextPts = Pts + PacketDurationUs(stream, packet);
}

} // namespace kestrel

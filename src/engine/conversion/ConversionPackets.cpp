// What happens to every packet of a running conversion: decoding, time stamps, volume, video
// filtering and frame-rate sync, audio conversion and sync, encoding, stream copy and writing.
#include "Conversion.h"

#include "common/TextUtil.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <thread>

namespace kestrel {
namespace {

// Gain in fixed point with 256 as unity; the +128 rounds to nearest. Example: sample 1000 at
// volume 384 gives (384000 + 128) >> 8 = 1500. The product is taken in 64 bits so 32-bit samples
// cannot overflow before the clamp.
template <class Sample>
void scaleInteger(std::uint8_t* data, int count, int volume, std::int64_t low, std::int64_t high) {
    auto* samples = reinterpret_cast<Sample*>(data);
    for (int i = 0; i < count; ++i) {
        const std::int64_t scaled = (static_cast<std::int64_t>(samples[i]) * volume + 128) >> 8;
        samples[i] = static_cast<Sample>(std::clamp(scaled, low, high));
    }
}

// Float samples are scaled by volume / 256 and clamped to the nominal range [-1, 1]: at volume
// 512, 0.6 becomes 1.2 and is clipped to 1.
template <class Sample> void scaleFloat(std::uint8_t* data, int count, int volume) {
    auto* samples = reinterpret_cast<Sample*>(data);
    const Sample factor = static_cast<Sample>(volume) / 256;
    for (int i = 0; i < count; ++i) {
        samples[i] = std::clamp<Sample>(samples[i] * factor, -1, 1);
    }
}

// Volume 256 is unchanged loudness; louder samples are clipped at the format's limits.
void applyVolume(AVFrame* frame, int volume) {
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av().util.av_sample_fmt_is_planar(format) != 0;
    const int channels = frame->ch_layout.nb_channels;
    // Planar audio has one plane per channel, each nb_samples long; packed audio has a single
    // plane with the channels interleaved. Stereo with 1024 samples: planar is 2 planes of 1024,
    // packed is 1 plane of 2048.
    const int planes = planar ? channels : 1;
    const int perPlane = frame->nb_samples * (planar ? 1 : channels);
    for (int plane = 0; plane < planes; ++plane) {
        std::uint8_t* data = frame->extended_data[plane];
        // The packed form of the format picks the scaler, so planar and packed layouts of one
        // sample type share it.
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

// Audio duration comes from the sample count (1024 samples at 48000 Hz give 21333 µs); otherwise
// from the packet's duration, then from the stream's frame rate (25/1 gives 40000 µs); 0 when none
// is known.
std::int64_t frameDurationUs(const TInputStream& ist, const AVFrame* frame) {
    const AVCodecParameters* parameters = ist.Stream->codecpar;
    if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && frame->sample_rate > 0) {
        return static_cast<std::int64_t>(frame->nb_samples) * AV_TIME_BASE / frame->sample_rate;
    }
    if (frame->pkt_duration > 0) {
        return av().util.av_rescale_q(frame->pkt_duration, ist.Stream->time_base, AV_TIME_BASE_Q);
    }
    const AVRational rate =
        ist.Stream->avg_frame_rate.num > 0 ? ist.Stream->avg_frame_rate : ist.Stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        return av().util.av_rescale(AV_TIME_BASE, rate.den, rate.num);
    }
    return 0;
}

// How far a packet moves its stream's time on, from its own duration or the stream's rates.
std::int64_t packetDurationUs(const TInputStream& ist, const AVPacket* packet) {
    if (packet->duration > 0) {
        return av().util.av_rescale_q(packet->duration, ist.Stream->time_base, AV_TIME_BASE_Q);
    }
    if (ist.Stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
        ist.Stream->codecpar->sample_rate > 0) {
        // Uses the codec's frame size, e.g. 1152 samples at 44100 Hz give 26122 µs.
        return static_cast<std::int64_t>(ist.Stream->codecpar->frame_size) * AV_TIME_BASE /
               ist.Stream->codecpar->sample_rate;
    }
    if (ist.Stream->avg_frame_rate.num > 0) {
        return av().util.av_rescale(AV_TIME_BASE, ist.Stream->avg_frame_rate.den,
                                    ist.Stream->avg_frame_rate.num);
    }
    return 0;
}

} // namespace

// With ExitOnError the failure stops the conversion under a message naming the stream; otherwise
// it is logged only when Verbose is 0 or more, and conversion goes on.
void TConversion::packetFailed(const TInputStream& ist, const EngineException& error) {
    const std::string message = StrFormat("Error while decoding stream #%d.%d (%s)", ist.FileIndex,
                                          ist.Stream->index, error.what());
    if (Settings.ExitOnError) {
        throw EngineException(message);
    }
    if (Settings.Verbose >= 0) {
        TEngineLogger::GlobalLogger().Log(Task.LogSender(), TLogLevel::llVerbose, message);
    }
}

// Keeps the reading side's own stamps, ReadPts and ReadNextPts, apart from Pts and NextPts, which
// the decoding side moves. A packet without a dts keeps the previous ReadPts.
void TConversion::sendToStage(TInputStream& ist, AVPacket* packet) {
    if (ist.ReadNextPts == AV_NOPTS_VALUE) {
        ist.ReadNextPts = ist.ReadPts;
    }
    if (packet->dts != AV_NOPTS_VALUE) {
        ist.ReadPts = av().util.av_rescale_q(packet->dts, ist.Stream->time_base, AV_TIME_BASE_Q);
    }
    ist.ReadNextPts = ist.ReadPts + packetDurationUs(ist, packet);
    if (!ist.Stage->Send(packet)) {
        // The decoding stages have ended by a failure, which this raises.
        av().codec.av_packet_unref(packet);
        ist.Stage->Finish();
    }
}

// A null packet ends the stream: the decoder is flushed and the graphs drained, outside the try,
// so errors there are not downgraded to a logged warning.
void TConversion::decodeStaged(TInputStream& ist, int istIndex, AVPacket* packet) {
    if (packet == nullptr) {
        decodeAndDeliver(ist, istIndex, nullptr, true);
        return;
    }
    try {
        processPacket(ist, istIndex, packet);
    } catch (const EngineException& error) {
        packetFailed(ist, error);
    }
}

// A null frame ends the pictures; the graphs drain at the time of the last picture passed, kept in
// PicturePts.
void TConversion::pictureStaged(TInputStream& ist, int istIndex, AVFrame* frame,
                                std::int64_t ptsUs) {
    if (frame == nullptr) {
        drainGraphs(istIndex, ist.PicturePts);
        return;
    }
    ist.PicturePts = ptsUs;
    try {
        deliverVideo(ist, istIndex, frame, ptsUs);
    } catch (const EngineException& error) {
        packetFailed(ist, error);
    }
}

// A write failure is rethrown unchanged so it stops the conversion; other encoder errors count
// against the output's source stream.
void TConversion::writeStagedPackets() {
    for (TOutputStream& ost : Outputs) {
        if (!ost.Staged) {
            continue;
        }
        try {
            ost.EncoderThread->TakePackets(false,
                                           [&](AVPacket* packet) { packetEncoded(ost, packet); });
        } catch (const OutputWriteError&) {
            throw;
        } catch (const EngineException& error) {
            packetFailed(Inputs[static_cast<std::size_t>(ost.SourceIndex)], error);
        }
    }
}

void TConversion::processPacket(TInputStream& ist, int istIndex, AVPacket* packet) {
    const TPendingSettings& p = Settings;
    // On the first packet the expected next stamp starts from the current one.
    if (ist.NextPts == AV_NOPTS_VALUE) {
        ist.NextPts = ist.Pts;
    }
    if (packet != nullptr && packet->dts != AV_NOPTS_VALUE) {
        // A packet's dts resets both stamps, so the running estimate is only used for packets
        // without one.
        ist.NextPts = ist.Pts =
            av().util.av_rescale_q(packet->dts, ist.Stream->time_base, AV_TIME_BASE_Q);
    }

    if (ist.DecodingNeeded) {
        decodeAndDeliver(ist, istIndex, packet);
        // While subtitles are burned in, each audio or subtitle packet moves the mux clock on,
        // which lets held video frames go.
        if (BurnSource >= 0 && packet != nullptr &&
            ist.Stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
            // Audio and subtitles are muxed close to their play time, video well ahead of it.
            MuxClock = std::max(MuxClock, ist.Pts);
            releaseHeldFrames(false);
        }
    } else if (packet != nullptr) {
        // Not decoded: the time stamp moves on once per packet.
        ist.NextPts = ist.Pts + packetDurationUs(ist, packet);
    }

    if (packet != nullptr) {
        for (TOutputStream& ost : Outputs) {
            if (ost.SourceIndex == istIndex && !ost.Encoding()) {
                copyPacket(ost, ist, packet);
            }
        }
    }

    // Rate emulation sleeps until the wall clock since StartClock catches up with the stream time,
    // allowing 1 ms of slack. Example: Pts 3,000,000 with 2,500,000 µs elapsed sleeps 500 ms.
    if (p.RateEmulation && packet != nullptr) {
        const std::int64_t elapsed = av().util.av_gettime_relative() - ist.StartClock;
        if (ist.Pts > elapsed + 1000) {
            std::this_thread::sleep_for(std::chrono::milliseconds((ist.Pts - elapsed) / 1000));
        }
    }
}

// Unlike packetFailed, this is logged as a warning whatever Verbose is.
void TConversion::decodingFailed(const TInputStream& ist, int error) {
    const std::string message = StrFormat("Error while decoding stream #%d.%d (%s)", ist.FileIndex,
                                          ist.Stream->index, LibraryErrorText(error).c_str());
    if (Settings.ExitOnError) {
        throw EngineException(message);
    }
    // Damaged data is skipped, as a player would; the rest of the input still converts.
    TEngineLogger::GlobalLogger().Log(Task.LogSender(), TLogLevel::llWarning, message);
}

void TConversion::decodeAndDeliver(TInputStream& ist, int istIndex, AVPacket* packet,
                                   bool endGraphs) {
    const AVMediaType kind = ist.Stream->codecpar->codec_type;
    if (kind == AVMEDIA_TYPE_SUBTITLE) {
        // Decoded only to be drawn into the video; otherwise carried over by stream copy.
        AVSubtitle subtitle{};
        if (istIndex == BurnSource && packet != nullptr &&
            ist.Decoder->DecodeSubtitle(subtitle, packet)) {
            // Subtitle display times are in milliseconds from the base. Example: base 10,000,000,
            // start 500, end 2500 shows the subtitle from 10.5 s to 12.5 s; an end of 0 or
            // UINT32_MAX keeps it until INT64_MAX.
            const std::int64_t base = subtitle.pts != AV_NOPTS_VALUE ? subtitle.pts : ist.Pts;
            const std::int64_t end =
                subtitle.end_display_time > 0 && subtitle.end_display_time != UINT32_MAX
                    ? base + static_cast<std::int64_t>(subtitle.end_display_time) * 1000
                    : INT64_MAX;
            Burner.Add(subtitle,
                       base + static_cast<std::int64_t>(subtitle.start_display_time) * 1000, end);
            // The subtitle is freed right after Add, so the burner cannot keep pointers into it.
            av().codec.avsubtitle_free(&subtitle);
        }
        return;
    }
    const auto deliver = [&](AVFrame* frame) {
        // Without a best-effort stamp, the frame takes the time predicted from the previous one.
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
            ist.Pts = av().util.av_rescale_q(frame->best_effort_timestamp, ist.Stream->time_base,
                                             AV_TIME_BASE_Q);
        } else {
            ist.Pts = ist.NextPts;
        }
        ist.NextPts = ist.Pts + frameDurationUs(ist, frame);
        // Decoders hold frames back, so the packets' cut alone would let a few frames past it.
        if (Settings.RecordingTime != INT64_MAX && ist.Pts >= Settings.RecordingTime + StartTime) {
            return;
        }
        if (kind == AVMEDIA_TYPE_VIDEO) {
            // The filters get the decoder's best-effort stamp as the frame's pts.
            frame->pts = frame->best_effort_timestamp;
            if (BurnSource >= 0) {
                // A clone is held because the decoder may reuse the frame after this callback;
                // held frames wait for the mux clock so burned subtitles come in time.
                FramePtr held(av().util.av_frame_clone(frame));
                if (!held) {
                    throw EngineException("Out of memory in do_video_out");
                }
                HeldFrames.push_back({std::move(held), ist.Pts, istIndex});
                releaseHeldFrames(false);
            } else if (ist.Stage && ist.Stage->PassesPictures()) {
                ist.Stage->SendPicture(frame, ist.Pts);
            } else {
                sendVideo(ist, istIndex, frame, ist.Pts);
            }
        } else if (kind == AVMEDIA_TYPE_AUDIO) {
            if (Settings.AudioVolume != 256) {
                if (av().util.av_frame_make_writable(frame) < 0) {
                    throw EngineException("Out of memory in do_audio_out");
                }
                applyVolume(frame, Settings.AudioVolume);
            }
            deliverAudio(ist, istIndex, frame);
        }
        // Cleared only for frames that got past the recording cut, so a dropped frame leaves the
        // stream still at its start.
        ist.IsStart = false;
    };
    // The decoder calls deliver once per decoded frame and reports each error through
    // decodingFailed.
    ist.Decoder->Decode(packet, deliver, [&](int error) { decodingFailed(ist, error); });
    if (packet == nullptr && kind == AVMEDIA_TYPE_VIDEO) {
        // At the end of a video stream every held frame goes out, whatever the mux clock.
        releaseHeldFrames(true);
    }
    // With a picture thread, the graphs drain there, after the last picture.
    if (packet == nullptr && kind == AVMEDIA_TYPE_VIDEO && endGraphs &&
        !(ist.Stage && ist.Stage->PassesPictures())) {
        drainGraphs(istIndex, ist.Pts);
    }
}

// A null frame flushes each video filter fed by this input; what comes out is stamped with ptsUs.
void TConversion::drainGraphs(int istIndex, std::int64_t ptsUs) {
    for (TOutputStream& ost : Outputs) {
        if (ost.SourceIndex == istIndex && ost.Encoding() && ost.Filter) {
            ost.Filter->Filter(nullptr, [&](AVFrame* filtered) { videoOut(ost, filtered, ptsUs); });
        }
    }
}

void TConversion::sendVideo(TInputStream& ist, int istIndex, AVFrame* frame, std::int64_t ptsUs) {
    // Subtitles are drawn before the frame hooks run; BurnRefused makes the warning appear once
    // only.
    if (BurnSource >= 0 && !Burner.Empty() && !Burner.Draw(frame, ptsUs) && !BurnRefused) {
        TEngineLogger::GlobalLogger().Log(Task.LogSender(), TLogLevel::llWarning,
                                          "Subtitles can only be drawn into 4:2:0 video");
        BurnRefused = true;
    }
    if (Task.VideoHooked()) {
        Task.ApplyFrameHooks(frame, ptsUs);
    }
    deliverVideo(ist, istIndex, frame, ptsUs);
}

void TConversion::releaseHeldFrames(bool all) {
    // Past this span the muxer cannot have put a subtitle behind the picture it belongs to.
    constexpr std::int64_t maxHeldUs = 2 * AV_TIME_BASE;
    while (!HeldFrames.empty()) {
        THeldFrame& front = HeldFrames.front();
        // A frame stays held while it is ahead of the mux clock and the queue spans no more than 2
        // s. Example: front at 5.0 s and back at 7.5 s span 2.5 s, so the front is sent even if
        // the mux clock is behind.
        if (!all && front.Pts > MuxClock && HeldFrames.back().Pts - front.Pts <= maxHeldUs) {
            return;
        }
        sendVideo(Inputs[static_cast<std::size_t>(front.IstIndex)], front.IstIndex,
                  front.Frame.get(), front.Pts);
        HeldFrames.pop_front();
    }
}

void TConversion::deliverVideo(TInputStream& ist, int istIndex, AVFrame* frame,
                               std::int64_t ptsUs) {
    for (TOutputStream& ost : Outputs) {
        if (ost.SourceIndex != istIndex || !ost.Encoding() ||
            ost.Spec->Kind != AVMEDIA_TYPE_VIDEO) {
            continue;
        }
        // A frame that no longer fits the built filter (a size or format change) gets the filter
        // rebuilt for it, told whether the encoder is already open.
        if (!ost.Filter->Fits(frame)) {
            const char* format =
                av().util.av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format));
            TEngineLogger::GlobalLogger().LogFmt(
                Task.LogSender(), TLogLevel::llQuiet,
                "Input Stream #%d.%d frame size changed to %dx%d, %s", ist.FileIndex,
                ist.Stream->index, frame->width, frame->height,
                format != nullptr ? format : "none");
            ost.Filter->Build(frame->width, frame->height, frame->format,
                              frame->sample_aspect_ratio, ist.Stream->time_base, ost.EncoderOpen);
        }
        ost.Filter->Filter(frame, [&](AVFrame* filtered) { videoOut(ost, filtered, ptsUs); });
    }
}

void TConversion::videoOut(TOutputStream& ost, AVFrame* frame, std::int64_t ptsUs) {
    const TPendingSettings& p = Settings;
    TEngineLogger& log = TEngineLogger::GlobalLogger();
    AVCodecContext* encoder = ost.Encoder();
    const AVRational sinkTimeBase = ost.Filter->OutputTimeBase();
    const double seconds = frame->pts != AV_NOPTS_VALUE
                               ? static_cast<double>(frame->pts) * av_q2d(sinkTimeBase)
                               : static_cast<double>(ptsUs) / AV_TIME_BASE;
    const double startSeconds = static_cast<double>(StartTime) / AV_TIME_BASE;
    // Pictures before the start time are not encoded.
    if (seconds < startSeconds) {
        return;
    }
    // The position counts encoder time-base units from the start: 12.48 s past the start at 1/25
    // gives 312. Sync turns it into copies: 0 drops the picture, more than 1 duplicates it.
    const double position = (seconds - startSeconds) / av_q2d(encoder->time_base);
    std::int64_t frames = ost.Sync->Copies(position);
    if (frames == 0) {
        ++Dropped;
        if (p.Verbose > 2) {
            log.Log(Task.LogSender(), TLogLevel::llVerbose, "*** drop!");
        }
    } else if (frames > 1) {
        Duplicated += static_cast<int>(frames - 1);
        if (p.Verbose > 2) {
            log.LogFmt(Task.LogSender(), TLogLevel::llVerbose, "*** %d dup!",
                       static_cast<int>(frames - 1));
        }
    }
    // Capped at what MaxFrames still allows; once that is reached the count is 0 or less and the
    // loop does not run.
    frames = std::min(frames, ost.Spec->MaxFrames - ost.FrameNumber);
    for (std::int64_t i = 0; i < frames; ++i) {
        // Each copy waits at the task's safe point, and a stop request ends the copies early.
        Task.WaitAtSafePoint();
        if (Task.StopRequested()) {
            break;
        }
        frame->pts = ost.Sync->Next();
        // Clearing the decoder's picture type leaves the frame type to the encoder.
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        if (p.TopFieldFirst != -1) {
            frame->top_field_first = p.TopFieldFirst;
        }
        if ((encoder->flags & AV_CODEC_FLAG_QSCALE) != 0) {
            frame->quality = encoder->global_quality;
        }
        // The time stamp is spent once the encoder has the picture, even when writing its
        // packet fails: the next picture must never get the same one.
        ost.Sync->Spend();
        ++ost.FrameNumber;
        // The output time is the time of the next frame slot, after this one.
        ost.OutputTime = static_cast<double>(ost.Sync->Next()) * av_q2d(encoder->time_base);
        encodeAndWrite(ost, frame);
        Task.Preview(frame, static_cast<std::int64_t>(static_cast<double>(frame->pts) *
                                                      av_q2d(encoder->time_base) * 1e6));
    }
}

void TConversion::deliverAudio(TInputStream& ist, int istIndex, AVFrame* frame) {
    for (TOutputStream& ost : Outputs) {
        if (ost.SourceIndex == istIndex && ost.Encoding() && ost.Spec->Kind == AVMEDIA_TYPE_AUDIO) {
            audioOut(ost, ist, frame);
        }
    }
}

void TConversion::audioOut(TOutputStream& ost, TInputStream& ist, AVFrame* frame) {
    // A frame is skipped only when it ends at or before the start, so one straddling the start is
    // converted with a slightly negative time.
    if (ist.Pts + frameDurationUs(ist, frame) <= StartTime) {
        return;
    }
    ost.Audio->Convert(frame, static_cast<double>(ist.Pts - StartTime) / AV_TIME_BASE, ist.IsStart);
    encodeAudioFrames(ost, false);
}

void TConversion::encodeAudioFrames(TOutputStream& ost, bool draining) {
    const int rate = ost.Encoder()->sample_rate;
    ost.Audio->TakeFrames(draining, [&](AVFrame* frame) {
        encodeAndWrite(ost, frame);
        ++ost.FrameNumber;
        // Frame stamps are in samples, so this is the frame's end in seconds: pts 48000 with 1024
        // samples at 48000 Hz gives about 1.0213 s.
        ost.OutputTime = static_cast<double>(frame->pts + frame->nb_samples) / rate;
    });
}

void TConversion::copyPacket(TOutputStream& ost, TInputStream& ist, const AVPacket* packet) {
    // Packets before the start time are not copied.
    if (ist.Pts < StartTime) {
        return;
    }
    // The one CopiedPacket is reused; the ref shares the packet's data rather than copying it.
    AVPacket* copy = CopiedPacket.get();
    if (av().codec.av_packet_ref(copy, packet) < 0) {
        throw EngineException("av_mallocz fail");
    }
    // Stamps are moved to the output's time base, then shifted by the start: with StartTime 2 s
    // and base 1/1000 the offset is 2000, so pts 5000 becomes 3000.
    const std::int64_t offset =
        av().util.av_rescale_q(StartTime, AV_TIME_BASE_Q, ost.Stream()->time_base);
    av().codec.av_packet_rescale_ts(copy, ist.Stream->time_base, ost.Stream()->time_base);
    if (copy->pts != AV_NOPTS_VALUE) {
        copy->pts -= offset;
    }
    if (copy->dts != AV_NOPTS_VALUE) {
        copy->dts -= offset;
    }
    copy->stream_index = ost.Stream()->index;
    (ost.Spec->Kind == AVMEDIA_TYPE_VIDEO ? VideoBytes : AudioBytes) += copy->size;
    ++ost.FrameNumber;
    const std::int64_t stamp = copy->pts != AV_NOPTS_VALUE ? copy->pts : copy->dts;
    if (stamp != AV_NOPTS_VALUE) {
        ost.OutputTime = static_cast<double>(stamp) * av_q2d(ost.Stream()->time_base);
    }
    writePacket(ost, copy);
}

void TConversion::encodeAndWrite(TOutputStream& ost, AVFrame* frame) {
    // Without an encoder thread the encoder runs inline and its packets are written at once.
    if (!ost.EncoderThread) {
        ost.EncoderStage->Encode(frame, [&](AVPacket* packet) { packetEncoded(ost, packet); });
        return;
    }
    if (ost.Staged && frame != nullptr) {
        // On the decoding thread: a failure of the encoder's thread reaches the reading thread
        // with its packets.
        ost.EncoderThread->Send(frame);
        return;
    }
    const TEncoderThread::TEmit write = [&](AVPacket* packet) { packetEncoded(ost, packet); };
    // A null frame flushes: the thread is told to finish and every packet it still makes is taken,
    // waiting for them.
    if (frame == nullptr) {
        ost.EncoderThread->Finish();
        ost.EncoderThread->TakePackets(true, write);
        return;
    }
    if (!ost.EncoderThread->Send(frame)) {
        // The encoder's thread has ended by a failure, which this raises.
        ost.EncoderThread->TakePackets(true, write);
    }
    // Packets already done are written without waiting for the rest.
    ost.EncoderThread->TakePackets(false, write);
}

void TConversion::packetEncoded(TOutputStream& ost, AVPacket* packet) {
    const bool video = ost.Spec->Kind == AVMEDIA_TYPE_VIDEO;
    // The packet is counted by the encoder stage before it is written.
    ost.EncoderStage->Count(packet);
    (video ? VideoBytes : AudioBytes) += packet->size;
    if (video && !Settings.VStatsFileName.empty()) {
        writeVideoStatistics(ost, packet);
    }
    writePacket(ost, packet);
}

void TConversion::writeVideoStatistics(TOutputStream& ost, const AVPacket* packet) {
    const std::string& name = Settings.VStatsFileName;
    // The statistics file is opened and truncated on the first video packet and kept for the rest
    // of the conversion.
    if (!VStats) {
        VStats.reset(std::fopen(name.c_str(), "w"));
        if (!VStats) {
            throw EngineException("fopen fail: " + name);
        }
    }
    const AVCodecContext* encoder = ost.Encoder();
    const double timeBase = av_q2d(encoder->time_base);
    // At least 0.01 s, so the average bitrate never divides by zero.
    const double seconds = std::max(0.01, static_cast<double>(ost.Sync->Next()) * timeBase);
    const auto padded = [](const std::string& text, std::size_t width) {
        return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
    };
    std::size_t size = 0;
    const std::uint8_t* stats =
        av().codec.av_packet_get_side_data(packet, AV_PKT_DATA_QUALITY_STATS, &size);
    // The picture type is the fifth byte of the quality side data; '?' when there is none.
    const char type = stats != nullptr && size >= 5
                          ? av().util.av_get_picture_type_char(static_cast<AVPictureType>(stats[4]))
                          : '?';
    const std::string line =
        StrFormat("frame= %5lld q= ", static_cast<long long>(ost.FrameNumber)) +
        padded(FormatFixed(ost.EncoderStage->LastQuality(), 1), 2) +
        StrFormat(" f_size= %6d s_size= ", packet->size) +
        padded(FormatFixed(static_cast<double>(VideoBytes) / 1024, 0), 8) +
        "kB time= " + FormatFixed(seconds, 3) +
        " br= " + padded(FormatFixed(packet->size * 8 / timeBase / 1000, 1), 7) +
        "kbits/s avg_br= " +
        padded(FormatFixed(static_cast<double>(VideoBytes) * 8 / seconds / 1000, 1), 7) +
        "kbits/s type= " + std::string(1, type) + "\n";
    std::fputs(line.c_str(), VStats.get());
}

void TConversion::writePacket(TOutputStream& ost, AVPacket* packet) {
    // The muxer is chosen by the output's file index; the codec name, or "copy", goes with the
    // packet.
    Muxers[static_cast<std::size_t>(ost.FileIndex)].Write(
        packet, ost.Encoding() ? ost.Encoder()->codec->name : "copy");
}

void TConversion::flushEncoders() {
    for (TOutputStream& ost : Outputs) {
        // Copied streams and encoders never opened have nothing to flush.
        if (!ost.Encoding() || !ost.EncoderOpen) {
            continue;
        }
        if (ost.Spec->Kind == AVMEDIA_TYPE_AUDIO) {
            // Audio first hands over the samples left in its FIFO, made up to a whole frame where
            // needed, then flushes the encoder.
            encodeAudioFrames(ost, true);
            encodeAndWrite(ost, nullptr);
        } else if (ost.Spec->Kind == AVMEDIA_TYPE_VIDEO) {
            encodeAndWrite(ost, nullptr);
        }
    }
}

} // namespace kestrel

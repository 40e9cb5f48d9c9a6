// One opened file of the player: the video and subtitle decoding threads and the audio callback.
#include "Playback.h"

#include "engine/media/MediaApi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace kestrel {
namespace {

// Decodes the opened file's streams: the video thread decodes pictures, trims those before a seek
// target, drops some when the display lags, and queues the rest two deep with subtitles burned in.
// The subtitle thread fills the burner that the video thread draws from. SDL's audio callback
// pulls packets itself without blocking, resamples them to signed 16-bit at the device's rate and
// records the audio clock. Each thread flushes its decoder when a packet's serial changes and
// ignores packets whose serial is not m_serial, and per-serial seek targets make both streams
// resume at the target rather than at the key frame before it. The local helper turns a count in a
// time base into seconds.
double seconds(std::int64_t value, AVRational base) {
    return static_cast<double>(value) * base.num / base.den;
}

} // namespace

// Whether decoding ends by abort, by exception or by the queue closing, the drained mark is set
// and the display woken, so nothing goes on waiting for pictures that will not come.
void TPlayback::videoThread() noexcept {
    try {
        decodeVideo();
    } catch (const std::exception& error) {
        m_host.Log(TLogLevel::llError, error.what());
    }
    m_videoDrained = true;
    wake();
}

// Returns only when the packet queue is aborted or when queuePicture reports an abort.
void TPlayback::decodeVideo() {
    FramePtr frame(av().util.av_frame_alloc());
    AVCodecContext* decoder = m_videoDecoder.get();
    int serial = -1;
    for (;;) {
        TQueuedPacket queued;
        if (m_videoQueue.Pop(queued) == TQueueResult::Aborted) {
            return;
        }
        // The flush runs even for a serial that is already stale, so the next current serial
        // starts with an empty decoder.
        if (queued.Serial != serial) {
            av().codec.avcodec_flush_buffers(decoder);
            serial = queued.Serial;
            m_held.reset();
            m_skipCounter = 0;
            m_decodeClock = 0;
            // Stored before the serial changed, so it belongs to this serial.
            m_videoTarget = m_videoTargetSec;
            m_firstOfSerial = true;
        }
        // Packets left over from before a later seek are dropped undecoded.
        if (serial != m_serial) {
            continue;
        }
        // A packet with neither data nor side data marks the end. Sending null makes the decoder
        // drain its remaining frames and then report AVERROR_EOF.
        const bool end = queued.Packet->data == nullptr && queued.Packet->side_data == nullptr;
        av().codec.avcodec_send_packet(decoder, end ? nullptr : queued.Packet.get());
        for (;;) {
            const int result = av().codec.avcodec_receive_frame(decoder, frame.get());
            if (result == AVERROR(EAGAIN)) {
                break;
            }
            if (result == AVERROR_EOF) {
                // A seek past the last picture shows the last picture.
                if (m_held != nullptr && m_videoTarget != HUGE_VAL) {
                    FramePtr last = std::move(m_held);
                    const double pts =
                        seconds(last->best_effort_timestamp, m_videoStream->time_base);
                    m_videoTarget = -1.0;
                    queuePicture(std::move(last), pts, m_lastDelay, serial);
                }
                m_videoDrained = true;
                wake();
                break;
            }
            if (result < 0) {
                break; // a damaged picture: the next packet may decode
            }
            if (!handleVideoFrame(frame.get(), serial)) {
                return;
            }
        }
    }
}

// Timestamps fall back to the end of the previous picture. Durations fall back to the stream's
// frame rate, and then to 0.04 s. For example, 30000/1001 fps gives about 0.0334 s, and
// repeat_pict 1 adds half of that, giving about 0.05 s. Returns false only on abort.
bool TPlayback::handleVideoFrame(AVFrame* frame, int serial) {
    const AVRational base = m_videoStream->time_base;
    double pts = frame->best_effort_timestamp != AV_NOPTS_VALUE
                     ? seconds(frame->best_effort_timestamp, base)
                     : m_decodeClock;
    double duration = frame->pkt_duration > 0 ? seconds(frame->pkt_duration, base) : 0;
    if (duration <= 0) {
        const AVRational rate = m_videoStream->avg_frame_rate.num > 0
                                    ? m_videoStream->avg_frame_rate
                                    : m_videoStream->r_frame_rate;
        duration = rate.num > 0 ? static_cast<double>(rate.den) / rate.num : 0.04;
    }
    duration += frame->repeat_pict * duration * 0.5;
    m_decodeClock = pts + duration;

    const double target = m_videoTarget;
    const bool first = m_firstOfSerial;
    m_firstOfSerial = false;
    // Only the first picture of a serial is checked. With target 10.0 and a duration of 0.04, a
    // first picture at 10.1 is past 10.02 and counts as having landed late.
    if (first && target >= 0 && pts > target + duration / 2 && seekEarlier(serial)) {
        // Landed past the target: everything up to the next seek is dropped.
        m_videoTarget = HUGE_VAL;
        av().util.av_frame_unref(frame);
        return true;
    }
    if (target >= 0) {
        // Pictures that end before the target never show; the last of them is kept in case
        // the stream ends first.
        if (pts + duration <= target + 1e-6) {
            m_held.reset(av().util.av_frame_clone(frame));
            av().util.av_frame_unref(frame);
            return true;
        }
        m_videoTarget = -1.0;
        m_held.reset();
    } else if (!m_paused) {
        // A late display drops pictures; paused, every one is kept for the steps.
        bool accept = true;
        {
            // The counter keeps a fraction of pictures set by m_skipFactor. At 1.5 it goes 1
            // (dropped), 2 (kept, to 0.5), 1.5 (kept, to 0), so 2 of every 3 are kept. At 1 or
            // below, every picture is kept.
            std::lock_guard lock(m_pictMutex);
            m_skipCounter += 1;
            if (m_skipCounter >= m_skipFactor) {
                m_skipCounter -= std::max(1.0, m_skipFactor);
            } else {
                accept = false;
            }
        }
        if (!accept) {
            av().util.av_frame_unref(frame);
            return true;
        }
    }
    // The reference moves to a new frame so the caller's frame can be reused by the receive loop.
    FramePtr owned(av().util.av_frame_alloc());
    av().util.av_frame_move_ref(owned.get(), frame);
    return queuePicture(std::move(owned), pts, duration, serial);
}

// Subtitles are burned in only when the burner holds this serial's subtitles. The host receives
// the time relative to the file's start. The call waits while two pictures are queued. It returns
// false on abort, and returns true without queuing when a seek changed the serial during the wait.
bool TPlayback::queuePicture(FramePtr frame, double pts, double duration, int serial) {
    const auto ptsUs = static_cast<std::int64_t>(std::llround(pts * 1e6));
    {
        std::lock_guard lock(m_subMutex);
        if (m_burnerSerial == serial && !m_burner.Empty()) {
            m_burner.Draw(frame.get(), ptsUs);
        }
    }
    m_host.HookPicture(frame.get(), ptsUs - m_startTimeUs);
    // From here the picture owns the frame, which is freed with av_frame_free when the last
    // reference goes.
    std::shared_ptr<const AVFrame> shared(frame.release(), [](const AVFrame* done) {
        AVFrame* mutableFrame = const_cast<AVFrame*>(done);
        av().util.av_frame_free(&mutableFrame);
    });
    TPicture picture{wrap(std::move(shared), pts), pts, duration, serial};
    {
        std::unique_lock lock(m_pictMutex);
        // Arriving at a full queue means decoding is ahead of the display. The skip factor then
        // decays by 5% per picture, for example from 2.0 to 1.9, and never goes below 0.95.
        if (m_pictures.size() >= 2) {
            // The display is keeping up: drop fewer decoded pictures.
            m_skipFactor = std::max(0.95, m_skipFactor * 0.95);
        }
        m_pictChanged.wait(
            lock, [&] { return m_abort.load() || m_serial != serial || m_pictures.size() < 2; });
        if (m_abort) {
            return false;
        }
        if (m_serial != serial) {
            return true;
        }
        m_pictures.push_back(std::move(picture));
        ++m_wakeCount;
    }
    m_pictChanged.notify_all();
    return true;
}

// On a new serial the burner is replaced with an empty one tagged with that serial, so the video
// thread never draws subtitles from before a seek. End markers (null data) and stale packets are
// skipped.
void TPlayback::subtitleThread() noexcept {
    AVCodecContext* decoder = m_subtitleDecoder.get();
    const AVRational base = m_subtitleStream->time_base;
    int serial = -1;
    for (;;) {
        TQueuedPacket queued;
        if (m_subtitleQueue.Pop(queued) == TQueueResult::Aborted) {
            return;
        }
        if (queued.Serial != serial) {
            av().codec.avcodec_flush_buffers(decoder);
            serial = queued.Serial;
            std::lock_guard lock(m_subMutex);
            m_burner = TSubtitleBurner();
            m_burnerSerial = serial;
        }
        if (serial != m_serial || queued.Packet->data == nullptr) {
            continue;
        }
        AVSubtitle subtitle{};
        int got = 0;
        if (av().codec.avcodec_decode_subtitle2(decoder, &subtitle, &got, queued.Packet.get()) <
                0 ||
            got == 0) {
            continue;
        }
        // Times are in microseconds. The packet's own pts is rescaled as a fallback for a subtitle
        // without one, and 0 is used when neither has a time.
        const std::int64_t packetUs =
            queued.Packet->pts != AV_NOPTS_VALUE
                ? av().util.av_rescale_q(queued.Packet->pts, base, AV_TIME_BASE_Q)
                : 0;
        const std::int64_t startUs = subtitle.pts != AV_NOPTS_VALUE ? subtitle.pts : packetUs;
        // Display times are milliseconds relative to the start. A zero or UINT32_MAX end leaves
        // the subtitle shown with no end. For example, pts 5,000,000 with an end of 2500 ms shows
        // it up to 7,500,000.
        const std::int64_t endUs =
            subtitle.end_display_time > 0 && subtitle.end_display_time != UINT32_MAX
                ? startUs + static_cast<std::int64_t>(subtitle.end_display_time) * 1000
                : INT64_MAX;
        {
            std::lock_guard lock(m_subMutex);
            m_burner.Add(subtitle,
                         startUs + static_cast<std::int64_t>(subtitle.start_display_time) * 1000,
                         endUs);
        }
        av().codec.avsubtitle_free(&subtitle);
    }
}

void TPlayback::logLater(TLogLevel level, std::string text) {
    std::lock_guard lock(m_logMutex);
    m_pendingLogs.emplace_back(level, std::move(text));
}

// The lines are swapped out under the lock and logged after it is released, so no host call is
// made under m_logMutex and the audio callback holds the lock only briefly.
void TPlayback::flushLogs() {
    std::vector<std::pair<TLogLevel, std::string>> lines;
    {
        std::lock_guard lock(m_logMutex);
        lines.swap(m_pendingLogs);
    }
    for (const auto& [level, text] : lines) {
        m_host.Log(level, text);
    }
}

// The buffer is silenced first, so whatever fillAudio does not write plays as silence. On an
// exception it is silenced again, since nothing may propagate into SDL.
void TPlayback::audioCallback(void* opaque, Uint8* stream, int len) noexcept {
    std::memset(stream, 0, static_cast<std::size_t>(len));
    try {
        static_cast<TPlayback*>(opaque)->fillAudio(stream, len);
    } catch (...) {
        std::memset(stream, 0, static_cast<std::size_t>(len));
    }
}

// Fills until len bytes are written, an abort, or a pause, leaving any remainder silent. While
// muted, data is still consumed, so the clock keeps moving.
void TPlayback::fillAudio(Uint8* stream, int len) {
    const double calledAt = now();
    const int volume = std::clamp(m_host.Volume(), 0, SDL_MIX_MAXVOLUME);
    const bool muted = m_host.Muted();
    int written = 0;
    bool haveData = false;
    while (written < len && !m_abort && !m_paused) {
        // Samples decoded for an earlier seek are thrown away.
        if (m_audioBufferSerial != m_serial) {
            m_audioBuffer.clear();
            m_audioIndex = 0;
        }
        if (m_audioIndex >= m_audioBuffer.size()) {
            if (decodeAudio() <= 0) {
                break;
            }
        }
        const std::size_t count =
            std::min(m_audioBuffer.size() - m_audioIndex, static_cast<std::size_t>(len - written));
        if (!muted) {
            av().sdl.SDL_MixAudioFormat(stream + written, m_audioBuffer.data() + m_audioIndex,
                                        AUDIO_S16SYS, static_cast<Uint32>(count), volume);
        }
        m_audioIndex += count;
        written += static_cast<int>(count);
        haveData = true;
    }
    if (haveData) {
        // Example: at 176400 bytes per second, with m_audioPtsEnd at 12.0, 17640 bytes still
        // buffered (0.1 s) and 4096 bytes written (about 0.0232 s), the clock becomes about
        // 11.877.
        const double unplayed =
            static_cast<double>(m_audioBuffer.size() - m_audioIndex) / m_bytesPerSecond;
        const double span = static_cast<double>(written) / m_bytesPerSecond;
        std::lock_guard lock(m_clockMutex);
        // What this call wrote starts playing now and lasts span seconds.
        m_audioClock = m_audioPtsEnd - unplayed - span;
        m_audioClockAt = calledAt;
        m_audioClockSpan = span;
        m_audioClockValid = true;
    }
}

// Never blocks, because it runs in the audio callback: TryPop returns -1 at once when no packet is
// ready. Returns the number of bytes ready in m_audioBuffer. Frames whose conversion yields
// nothing are skipped and the next one is tried.
int TPlayback::decodeAudio() {
    AVCodecContext* decoder = m_audioDecoder.get();
    FramePtr frame(av().util.av_frame_alloc());
    for (;;) {
        if (m_audioDecoderSerial == m_serial) {
            const int result = av().codec.avcodec_receive_frame(decoder, frame.get());
            if (result >= 0) {
                const int bytes = convertAudio(frame.get());
                if (bytes > 0) {
                    return bytes;
                }
                continue;
            }
            // The drained mark is set and the display woken only once per end, although EOF keeps
            // being returned.
            if (result == AVERROR_EOF) {
                if (!m_audioDrained) {
                    m_audioDrained = true;
                    wake();
                }
                return -1;
            }
            if (result != AVERROR(EAGAIN)) {
                logLater(TLogLevel::llInfo, "avcodec_decode_audio2() failed");
            }
        }
        TQueuedPacket queued;
        if (m_audioQueue.TryPop(queued) != TQueueResult::Item) {
            return -1;
        }
        // A new serial also drops the resampler, so it is rebuilt from the first frame after the
        // seek, and loads that serial's target.
        if (queued.Serial != m_audioDecoderSerial) {
            av().codec.avcodec_flush_buffers(decoder);
            m_audioDecoderSerial = queued.Serial;
            m_resampler.reset();
            m_audioTarget = m_audioTargetSec;
        }
        if (queued.Serial != m_serial) {
            continue;
        }
        const bool end = queued.Packet->data == nullptr && queued.Packet->side_data == nullptr;
        if (av().codec.avcodec_send_packet(decoder, end ? nullptr : queued.Packet.get()) < 0 &&
            !end) {
            logLater(TLogLevel::llInfo, "avcodec_decode_audio2() failed");
        }
    }
}

// The resampler is built from the first frame's layout, format and rate. If that fails, it stays
// null, so each later frame tries again and logs again.
int TPlayback::convertAudio(AVFrame* frame) {
    if (m_resampler == nullptr) {
        AVChannelLayout out{};
        av().util.av_channel_layout_default(&out, m_audioSpec.channels);
        SwrContext* context = nullptr;
        const int result = av().resample.swr_alloc_set_opts2(
            &context, &out, AV_SAMPLE_FMT_S16, m_audioSpec.freq, &frame->ch_layout,
            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av().util.av_channel_layout_uninit(&out);
        if (result < 0 || av().resample.swr_init(context) < 0) {
            av().resample.swr_free(&context);
            logLater(TLogLevel::llError, std::string("Cannot convert ") +
                                             av().util.av_get_sample_fmt_name(
                                                 static_cast<AVSampleFormat>(frame->format)) +
                                             " sample format to s16 sample format");
            return 0;
        }
        m_resampler.reset(context);
    }
    // Without a timestamp, the frame is taken to follow on directly from the previous one.
    double pts = frame->best_effort_timestamp != AV_NOPTS_VALUE
                     ? seconds(frame->best_effort_timestamp, m_audioStream->time_base)
                     : m_audioPtsEnd;
    // swr_get_out_samples gives an upper bound, so the buffer is sized to it and then shrunk to
    // the samples actually converted.
    const int capacity = av().resample.swr_get_out_samples(m_resampler.get(), frame->nb_samples);
    m_audioBuffer.resize(static_cast<std::size_t>(std::max(capacity, 0)) * m_frameBytes);
    std::uint8_t* out[1] = {m_audioBuffer.data()};
    const int samples = av().resample.swr_convert(
        m_resampler.get(), out, std::max(capacity, 0),
        const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    av().util.av_frame_unref(frame);
    if (samples < 0) {
        logLater(TLogLevel::llError, "av_audio_convert() failed");
        m_audioBuffer.clear();
        return 0;
    }
    m_audioBuffer.resize(static_cast<std::size_t>(samples) * m_frameBytes);
    m_audioIndex = 0;
    m_audioBufferSerial = m_audioDecoderSerial;
    const double span = static_cast<double>(samples) / m_audioSpec.freq;
    m_audioPtsEnd = pts + span;
    const double target = m_audioTarget;
    if (target >= 0) {
        // Audio resumes at the seek target, not at the key frame before it.
        if (m_audioPtsEnd <= target) {
            m_audioBuffer.clear();
            return 0;
        }
        m_audioTarget = -1.0;
        // Example: at 48000 Hz with 4-byte frames, pts 9.98 and target 10.0 skip 960 frames, or
        // 3840 bytes. The cast truncates, so the skip always falls on a whole frame.
        if (pts < target) {
            const auto skip = static_cast<std::size_t>((target - pts) * m_audioSpec.freq) *
                              static_cast<std::size_t>(m_frameBytes);
            m_audioIndex = std::min(skip, m_audioBuffer.size());
        }
    }
    {
        // Every converted sample, including those skipped at a seek target, goes into the waveform
        // ring, which wraps modulo its size.
        std::lock_guard lock(m_waveMutex);
        const auto* samplesIn = reinterpret_cast<const std::int16_t*>(m_audioBuffer.data());
        const std::size_t count = m_audioBuffer.size() / 2;
        for (std::size_t i = 0; i < count; ++i) {
            m_wave[m_waveIndex] = samplesIn[i];
            m_waveIndex = (m_waveIndex + 1) % m_wave.size();
        }
    }
    return static_cast<int>(m_audioBuffer.size() - m_audioIndex);
}

} // namespace kestrel

/*
 * Converts decoded audio frames to the encoder's sample rate, format and channel layout and cuts
 * them into frames the encoder accepts. Convert resamples each input frame through a resampler
 * that is rebuilt whenever the input's parameters change. It pushes the result into an audio FIFO,
 * first inserting silence or afterwards dropping samples to keep the audio on the input timeline.
 * TakeFrames pulls encoder-sized frames from that FIFO and stamps each with m_samplesOut, the
 * running count of output samples that both methods share. The two methods also share one scratch
 * frame, which each unrefs before use; after the last input, TakeFrames is called with draining
 * set to flush the remainder.
 */
#include "AudioConverter.h"

#include "common/TextUtil.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

// The FIFO starts with room for 1024 samples in the encoder's format and grows on write.
// Allocation failures throw, so a constructed converter always has both a FIFO and a scratch
// frame.
TAudioConverter::TAudioConverter(AVCodecContext* encoder, TAudioSyncSetup setup,
                                 IConversionTask& task)
    : m_encoder(encoder), m_setup(setup), m_task(task),
      m_fifo(
          av().util.av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels, 1024)),
      m_scratch(av().util.av_frame_alloc()) {
    if (!m_fifo) {
        throw EngineException("av_fifo_alloc fail");
    }
    if (!m_scratch) {
        throw EngineException("av_mallocz fail");
    }
}

TAudioConverter::~TAudioConverter() {
    // m_inLayout is a plain layout struct whose allocated map must be released explicitly.
    av().util.av_channel_layout_uninit(&m_inLayout);
}

void TAudioConverter::Convert(AVFrame* frame, double inputTime, bool isStart) {
    TEngineLogger& log = TEngineLogger::GlobalLogger();
    AVCodecContext* encoder = m_encoder;
    // The resampler is built on the first frame and rebuilt whenever the incoming rate, sample
    // format or channel layout differs from the previous frame's, which allows mid-stream format
    // changes.
    const bool inputChanged =
        !m_resampler || frame->sample_rate != m_inRate || frame->format != m_inFormat ||
        av().util.av_channel_layout_compare(&frame->ch_layout, &m_inLayout) != 0;
    if (inputChanged) {
        SwrContext* resampler = nullptr;
        if (av().resample.swr_alloc_set_opts2(&resampler, &encoder->ch_layout, encoder->sample_fmt,
                                              encoder->sample_rate, &frame->ch_layout,
                                              static_cast<AVSampleFormat>(frame->format),
                                              frame->sample_rate, 0, nullptr) < 0 ||
            av().resample.swr_init(resampler) < 0) {
            // Frees a context that was allocated but failed to initialise.
            av().resample.swr_free(&resampler);
            throw EngineException(StrFormat("Can not resample %d channels @ %d Hz to %d "
                                            "channels @ %d Hz",
                                            frame->ch_layout.nb_channels, frame->sample_rate,
                                            encoder->ch_layout.nb_channels, encoder->sample_rate));
        }
        m_resampler.reset(resampler);
        m_inRate = frame->sample_rate;
        m_inFormat = frame->format;
        // The old layout is uninitialised before the copy so its map is not leaked.
        av().util.av_channel_layout_uninit(&m_inLayout);
        av().util.av_channel_layout_copy(&m_inLayout, &frame->ch_layout);
    }

    const int outRate = encoder->sample_rate;
    const std::int64_t waiting = av().util.av_audio_fifo_size(m_fifo.get());
    std::int64_t silence = 0;
    // The first frame seeds the sample counter from its time, clamped at zero. For example, an
    // inputTime of 0.2 s at 48000 Hz gives 9600. Since that is under one second of samples, 9600
    // samples of silence are queued and the counter restarts at 0. A start of one second or more
    // keeps the counter and adds no silence.
    if (!m_started) {
        m_samplesOut = std::max<std::int64_t>(0, std::llround(inputTime * outRate));
        m_started = true;
        // A short gap before the first sample (codec priming, a container's start offset) is
        // filled with silence: formats that store audio as a plain run of samples, such as DV,
        // would otherwise play it early, and DV refuses pictures that run ahead of their sound.
        if (m_samplesOut < outRate) {
            silence = m_samplesOut;
            m_samplesOut = 0;
        }
    }
    std::int64_t discard = 0;
    if (m_setup.SyncMethod != 0) {
        // Delta is where the input says the output should be, minus the samples already emitted,
        // queued in the FIFO and held back by the resampler. For example, inputTime 1.0 s at 48000
        // Hz with 47000 emitted, 500 waiting and a delay of 100 gives 400. Gaps of 50 samples or
        // fewer are ignored.
        const double delta =
            inputTime * outRate - static_cast<double>(m_samplesOut + waiting) -
            static_cast<double>(av().resample.swr_get_delay(m_resampler.get(), outRate));
        if (std::fabs(delta) > 50) {
            // Large gaps, or any gap at the start, are fixed at once by silence or discarding.
            // Smaller drift is resampled away when SyncMethod exceeds 1, at most SyncMethod
            // samples per outRate samples.
            if (isStart || std::fabs(delta) > m_setup.DriftThreshold * outRate) {
                if (delta < 0) {
                    // Discarding happens only after this frame's samples are queued, by draining
                    // from the FIFO's front.
                    discard = static_cast<std::int64_t>(-delta);
                    if (m_setup.Verbose > 2) {
                        log.LogFmt(m_task.LogSender(), TLogLevel::llVerbose,
                                   "discarding %d audio samples", static_cast<int>(discard));
                    }
                } else {
                    silence = static_cast<std::int64_t>(delta);
                    if (m_setup.Verbose > 2) {
                        log.LogFmt(m_task.LogSender(), TLogLevel::llVerbose,
                                   "adding %d audio samples of silence", static_cast<int>(silence));
                    }
                }
            } else if (m_setup.SyncMethod > 1) {
                const int compensation = static_cast<int>(
                    std::clamp<double>(delta, -m_setup.SyncMethod, m_setup.SyncMethod));
                av().resample.swr_set_compensation(m_resampler.get(), compensation, outRate);
                if (m_setup.Verbose > 2) {
                    log.Log(
                        m_task.LogSender(), TLogLevel::llVerbose,
                        "compensating audio timestamp drift:" + FormatFixed(delta, 6) +
                            StrFormat(" compensation:%d in:%d", compensation, frame->nb_samples));
                }
            }
        }
    }

    AVFrame* converted = m_scratch.get();
    av().util.av_frame_unref(converted); // an error may have left it filled
    // The silence is queued before this frame's samples, so it fills the gap that precedes them.
    if (silence > 0) {
        converted->nb_samples = static_cast<int>(silence);
        converted->format = encoder->sample_fmt;
        av().util.av_channel_layout_copy(&converted->ch_layout, &encoder->ch_layout);
        if (av().util.av_frame_get_buffer(converted, 0) < 0) {
            throw EngineException("Out of memory in do_audio_out");
        }
        av().util.av_samples_set_silence(converted->extended_data, 0, converted->nb_samples,
                                         encoder->ch_layout.nb_channels, encoder->sample_fmt);
        av().util.av_audio_fifo_write(m_fifo.get(),
                                      reinterpret_cast<void**>(converted->extended_data),
                                      converted->nb_samples);
        av().util.av_frame_unref(converted);
    }
    // The buffer is sized to the resampler's upper bound for this input, and is at least one
    // sample because a frame buffer cannot be allocated with zero samples.
    const int capacity = av().resample.swr_get_out_samples(m_resampler.get(), frame->nb_samples);
    converted->nb_samples = std::max(capacity, 1);
    converted->format = encoder->sample_fmt;
    av().util.av_channel_layout_copy(&converted->ch_layout, &encoder->ch_layout);
    if (av().util.av_frame_get_buffer(converted, 0) < 0) {
        throw EngineException("Out of memory in do_audio_out");
    }
    const int produced = av().resample.swr_convert(
        m_resampler.get(), converted->extended_data, converted->nb_samples,
        const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (produced < 0) {
        av().util.av_frame_unref(converted);
        throw EngineException("av_audio_convert() failed");
    }
    // The FIFO write returns the number of samples stored, so a shorter count means it could not
    // grow.
    if (av().util.av_audio_fifo_write(m_fifo.get(),
                                      reinterpret_cast<void**>(converted->extended_data),
                                      produced) < produced) {
        av().util.av_frame_unref(converted);
        throw EngineException("av_fifo_realloc2() failed");
    }
    av().util.av_frame_unref(converted);
    if (discard > 0) {
        // The drain is capped at the FIFO's size, so a discard larger than the queued audio
        // empties it without error.
        av().util.av_audio_fifo_drain(m_fifo.get(),
                                      static_cast<int>(std::min<std::int64_t>(
                                          discard, av().util.av_audio_fifo_size(m_fifo.get()))));
    }
}

// Encoders with variable frame sizes get up to 4096 samples per frame; others get exactly
// frame_size. Without draining, a remainder smaller than one frame stays queued for the next call.
// With draining, everything is sent: for example, 1500 samples with a frame_size of 1024 give a
// full frame, then 476 samples either sent short or padded with 548 of silence.
void TAudioConverter::TakeFrames(bool draining, const std::function<void(AVFrame*)>& encode) {
    AVCodecContext* encoder = m_encoder;
    AVAudioFifo* fifo = m_fifo.get();
    const bool variable = encoder->frame_size == 0 ||
                          (encoder->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    for (;;) {
        const int available = av().util.av_audio_fifo_size(fifo);
        int take = variable ? std::min(available, 4096) : encoder->frame_size;
        if (available == 0 || (!draining && available < take)) {
            break;
        }
        AVFrame* frame = m_scratch.get();
        av().util.av_frame_unref(frame); // an error may have left it filled
        frame->nb_samples = take;
        frame->format = encoder->sample_fmt;
        frame->sample_rate = encoder->sample_rate;
        av().util.av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        if (av().util.av_frame_get_buffer(frame, 0) < 0) {
            throw EngineException("Out of memory in do_audio_out");
        }
        const int read = av().util.av_audio_fifo_read(
            fifo, reinterpret_cast<void**>(frame->extended_data), std::min(take, available));
        if (read < take) {
            // The end of the stream: a fixed-size encoder gets the last frame filled up with
            // silence, unless it takes a short last frame.
            if ((encoder->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0) {
                frame->nb_samples = read;
            } else {
                av().util.av_samples_set_silence(frame->extended_data, read, take - read,
                                                 encoder->ch_layout.nb_channels,
                                                 encoder->sample_fmt);
            }
        }
        // The pts is the running output sample count, which then advances by the frame's sample
        // count, including any padding.
        frame->pts = m_samplesOut;
        encode(frame);
        m_samplesOut += frame->nb_samples;
        av().util.av_frame_unref(frame);
    }
}

} // namespace kestrel

// The audio of one output stream on its way to the encoder.
#pragma once

#include "ConversionTask.h"
#include "engine/media/FFmpegPtr.h"

#include <cstdint>
#include <functional>

namespace kestrel {

struct TAudioSyncSetup {
    int SyncMethod = 1;        // 0: none; 1: silence or drop; above 1: also stretch by that much
    double DriftThreshold = 0; // seconds of drift mended by silence or drop after the start
    int Verbose = 0;
};

// Resamples to the encoder's format and rate, keeps the sound in step with its time stamps
// (silence, dropped samples, drift compensation) and gathers whole encoder frames in a FIFO.
// Used by one thread.
class TAudioConverter {
public:
    TAudioConverter(AVCodecContext* encoder, TAudioSyncSetup setup, IConversionTask& task);
    TAudioConverter(const TAudioConverter&) = delete;
    TAudioConverter& operator=(const TAudioConverter&) = delete;
    ~TAudioConverter();

    // The frame plays inputTime seconds after the output's start; isStart for the stream's
    // first frames, where any gap is mended at once.
    void Convert(AVFrame* frame, double inputTime, bool isStart);
    // Hands over every whole encoder frame gathered, stamped in samples; draining also the rest,
    // made up to a whole frame where the encoder needs it.
    void TakeFrames(bool draining, const std::function<void(AVFrame*)>& encode);

private:
    AVCodecContext* m_encoder;
    TAudioSyncSetup m_setup;
    IConversionTask& m_task;
    SwrPtr m_resampler;
    int m_inRate = 0;
    int m_inFormat = -1;
    AVChannelLayout m_inLayout{};
    AudioFifoPtr m_fifo;
    FramePtr m_scratch;
    std::int64_t m_samplesOut = 0; // stamps of the next sample, in the encoder's rate
    bool m_started = false;
};

} // namespace kestrel

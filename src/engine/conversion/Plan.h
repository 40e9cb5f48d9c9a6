// What a conversion's planner decides before anything runs: which input streams are read and
// decoded, where each output stream comes from, and the stages opened for it.
#pragma once

#include "AudioConverter.h"
#include "Decoder.h"
#include "Demuxer.h"
#include "Encoder.h"
#include "Muxer.h"
#include "OutputFile.h"
#include "VideoFilter.h"
#include "VideoSync.h"

#include <memory>
#include <vector>

namespace kestrel {

struct TPlannedFile {
    int FirstStream = 0; // its first stream in TPlan::Inputs
    int StreamCount = 0;
    std::unique_ptr<TDemuxer> Demuxer;
};

struct TPlannedInput {
    int FileIndex = 0;
    AVStream* Stream = nullptr;
    const AVCodec* DecoderCodec = nullptr; // forced, or null
    bool Read = false;                     // some output uses it
    bool Decoded = false;
    std::unique_ptr<TDecoder> Decoder; // once opened
    std::int64_t FirstPts = 0;         // microseconds: before the decoder's delayed pictures
};

struct TPlannedOutput {
    int FileIndex = 0;
    TOutputStreamSpec* Spec = nullptr;
    // The input stream it comes from; joining, one per input in order.
    std::vector<int> Sources;
    bool Encoding() const { return !Spec->Copy; }
    AVMediaType Kind() const { return Spec->Kind; }
    std::unique_ptr<TVideoFilter> Filter;
    std::unique_ptr<TVideoSync> Sync;
    std::unique_ptr<TAudioConverter> Audio;
    std::unique_ptr<TEncoder> Encoder; // once the encoder is open
    bool EncoderOpen = false;
};

struct TPlan {
    std::vector<TPlannedFile> Files;
    std::vector<TPlannedInput> Inputs;
    std::vector<TPlannedOutput> Outputs;
    std::vector<std::unique_ptr<TMuxer>> Muxers; // one per output file
    int BurnSource = -1; // the input subtitle stream drawn into the video, or -1
    std::int64_t HeaderBytes = 0;

    TPlannedInput& Input(int index) { return Inputs[static_cast<std::size_t>(index)]; }
};

} // namespace kestrel

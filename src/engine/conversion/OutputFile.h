// An output a task has opened, with the streams created for it from the pending settings.
#pragma once

#include "engine/media/FFmpegPtr.h"
#include "engine/media/MediaIO.h"

#include <map>
#include <string>
#include <vector>

namespace kestrel {

// One stream of an output as created when the output opened: copied, or encoded with the
// encoder settings gathered then (the encoder itself opens when the conversion starts).
struct TOutputStreamSpec {
    AVStream* Stream = nullptr;
    AVMediaType Kind = AVMEDIA_TYPE_UNKNOWN;
    bool Copy = false;
    CodecContextPtr Encoder; // null when copied
    AVRational CopyAspect{0, 1};
    std::vector<std::string> BitstreamFilters;
    std::int64_t MaxFrames = 0;
    int SourceStream = -1; // the first input's stream it is made for; -1: the planner picks
};

struct TOutputFile {
    OutputFormatPtr Context;
    std::string FileName; // as given: the name the output gets when it is closed
    std::string WorkName; // what is written until then (FileName + ".part" for plain files)
    std::vector<TOutputStreamSpec> Streams;
    std::int64_t PacketsWritten = 0; // an output that got none holds no picture and no sound
    std::vector<bool> StreamWritten; // by stream index: a packet of the stream was written
    bool Finished = false;           // its trailer was written: the container is complete

    // Whether the file may keep its own name: complete, and every picture and sound stream has
    // content (a stop in the first moments can leave a video stream without a single picture).
    // A subtitle stream may rightly stay empty.
    bool Playable() const {
        if (!Finished || !Context || PacketsWritten == 0) {
            return false;
        }
        for (unsigned i = 0; i < Context->nb_streams; ++i) {
            const AVMediaType kind = Context->streams[i]->codecpar->codec_type;
            const bool needed = kind == AVMEDIA_TYPE_VIDEO || kind == AVMEDIA_TYPE_AUDIO;
            if (needed && (i >= StreamWritten.size() || !StreamWritten[i])) {
                return false;
            }
        }
        return true;
    }
};

// An input a task has opened.
struct TInputFile {
    InputFormatPtr Context;
    std::int64_t TsOffset = 0;            // microseconds added to every time stamp
    std::map<int, double> TsScale;        // stream index -> time-stamp scale
    std::vector<const AVCodec*> Decoders; // forced decoder per stream, or null
};

} // namespace kestrel

// Owning pointers for library objects; every deleter calls through the run-time tables.
#pragma once

#include "CodecLock.h"
#include "MediaApi.h"

#include <memory>

namespace kestrel {

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const {
        // Closing a codec is serialised with every other open and close in the process.
        TCodecLockGuard lock;
        av().codec.avcodec_free_context(&context);
    }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

struct FormatContextDeleter {
    void operator()(AVFormatContext* context) const { av().format.avformat_free_context(context); }
};
// A format context that was never opened as an input (option holders, outputs before writing).
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

struct SwsDeleter {
    void operator()(SwsContext* context) const { av().scale.sws_freeContext(context); }
};
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

struct PacketDeleter {
    void operator()(AVPacket* packet) const { av().codec.av_packet_free(&packet); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av().util.av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

struct SwrDeleter {
    void operator()(SwrContext* context) const { av().resample.swr_free(&context); }
};
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;

struct AudioFifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av().util.av_audio_fifo_free(fifo); }
};
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

struct FilterGraphDeleter {
    void operator()(AVFilterGraph* graph) const { av().filter.avfilter_graph_free(&graph); }
};
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;

struct BsfDeleter {
    void operator()(AVBSFContext* context) const { av().codec.av_bsf_free(&context); }
};
using BsfPtr = std::unique_ptr<AVBSFContext, BsfDeleter>;

struct FilterInOutDeleter {
    void operator()(AVFilterInOut* list) const { av().filter.avfilter_inout_free(&list); }
};
using FilterInOutPtr = std::unique_ptr<AVFilterInOut, FilterInOutDeleter>;

// A dictionary of options handed to the libraries by address: they may replace it (keeping what
// they did not use), so it is owned through the address.
class TDictionary {
public:
    TDictionary() = default;
    TDictionary(const TDictionary&) = delete;
    TDictionary& operator=(const TDictionary&) = delete;
    ~TDictionary() { av().util.av_dict_free(&m_dictionary); }
    AVDictionary** address() { return &m_dictionary; }

private:
    AVDictionary* m_dictionary = nullptr;
};

struct OutputFormatDeleter {
    // Closes the file behind the output (our own byte stream or the library's) and frees it.
    void operator()(AVFormatContext* context) const;
};
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatDeleter>;

} // namespace kestrel

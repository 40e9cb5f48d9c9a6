// Owning pointers for library objects; every deleter calls through the run-time tables.
#pragma once

#include "CodecLock.h"
#include "MediaApi.h"

#include <memory>
#include <mutex>

namespace kestrel {

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const {
        // Closing a codec is serialised with every other open and close in the process.
        std::lock_guard lock(CodecLock());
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

} // namespace kestrel

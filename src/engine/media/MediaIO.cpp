// Input and output through custom byte streams registered by name prefix.
#include "MediaIO.h"

#include "CodecLock.h"
#include "EngineException.h"
#include "FFmpegPtr.h"
#include "MediaApi.h"
#include "UnicodeProtocol.h"
#include "common/TextUtil.h"

#include <mutex>
#include <vector>

namespace kestrel {
namespace {

// Size of the buffer each custom AVIOContext reads and writes through; it comes from av_malloc
// because IOContextDeleter frees it with av_freep.
constexpr int kIOBufferSize = 64 * 1024;

struct PrefixEntry {
    std::string prefix;
    TStreamFactory factory;
};

// The registry is guarded by g_prefixMutex and kept in registration order. Lookups take the first
// prefix that matches, so if "a:" was registered before "a:b:", the name "a:b:x" goes to the "a:"
// factory.
std::mutex g_prefixMutex;
std::vector<PrefixEntry> g_prefixes;

TCustomStream* streamOf(void* opaque) {
    return static_cast<TCustomStream*>(opaque);
}

// Exceptions must not cross back into the C library, so each callback is noexcept and turns any
// exception into AVERROR(EIO). A stream's 0 becomes AVERROR_EOF, which is how the library is told
// the data has ended.
int readPacket(void* opaque, std::uint8_t* buffer, int size) noexcept {
    try {
        const int n = streamOf(opaque)->Read(buffer, size);
        return n == 0 ? AVERROR_EOF : n;
    } catch (...) {
        return AVERROR(EIO);
    }
}

int writePacket(void* opaque, std::uint8_t* buffer, int size) noexcept {
    try {
        return streamOf(opaque)->Write(buffer, size);
    } catch (...) {
        return AVERROR(EIO);
    }
}

// AVSEEK_SIZE asks for the total size without moving. AVSEEK_FORCE is a hint bit, so it is
// stripped and Seek sees only SEEK_SET, SEEK_CUR or SEEK_END.
std::int64_t seekStream(void* opaque, std::int64_t offset, int whence) noexcept {
    try {
        TCustomStream* stream = streamOf(opaque);
        if ((whence & AVSEEK_SIZE) != 0) {
            return stream->Size();
        }
        return stream->Seek(offset, whence & ~AVSEEK_FORCE);
    } catch (...) {
        return AVERROR(EIO);
    }
}

} // namespace

// Registering a prefix a second time replaces its factory instead of adding a duplicate entry.
void RegisterStreamPrefix(std::string prefix, TStreamFactory factory) {
    std::lock_guard lock(g_prefixMutex);
    for (PrefixEntry& entry : g_prefixes) {
        if (entry.prefix == prefix) {
            entry.factory = std::move(factory);
            return;
        }
    }
    g_prefixes.push_back({std::move(prefix), std::move(factory)});
}

bool HasStreamPrefix(const std::string& name) {
    std::lock_guard lock(g_prefixMutex);
    for (const PrefixEntry& entry : g_prefixes) {
        // compare(0, n, prefix) is 0 only when the name begins with the prefix; a name shorter
        // than the prefix never matches.
        if (name.compare(0, entry.prefix.size(), entry.prefix) == 0) {
            return true;
        }
    }
    return false;
}

// The factory is copied out and called after the lock is released, so a slow factory does not
// block other lookups. For example, "unicode:utf8:movie.mkv" with prefix "unicode:utf8:" hands
// "movie.mkv" to the factory.
std::unique_ptr<TCustomStream> OpenCustomStream(const std::string& name, bool write) {
    TStreamFactory factory;
    std::string rest;
    {
        std::lock_guard lock(g_prefixMutex);
        for (const PrefixEntry& entry : g_prefixes) {
            if (name.compare(0, entry.prefix.size(), entry.prefix) == 0) {
                factory = entry.factory;
                rest = name.substr(entry.prefix.size());
                break;
            }
        }
    }
    // Null when no prefix matched; an exception thrown by the factory propagates to the caller.
    return factory ? factory(rest, write) : nullptr;
}

void IOContextDeleter::operator()(AVIOContext* context) const {
    if (context == nullptr) {
        return;
    }
    // Pending output is flushed while the stream still exists. Then the stream is deleted, the
    // context's current buffer is freed, and the context itself is freed.
    if (context->write_flag != 0) {
        av().format.avio_flush(context);
    }
    delete streamOf(context->opaque);
    av().util.av_freep(&context->buffer);
    av().format.avio_context_free(&context);
}

IOContextPtr MakeIOContext(std::unique_ptr<TCustomStream> stream, bool write) {
    auto* buffer = static_cast<unsigned char*>(av().util.av_malloc(kIOBufferSize));
    // If allocation fails, the stream is still held by the unique_ptr and is destroyed as the
    // exception leaves.
    if (buffer == nullptr) {
        throw EngineException("Out of memory");
    }
    AVIOContext* context =
        av().format.avio_alloc_context(buffer, kIOBufferSize, write ? 1 : 0, stream.get(),
                                       readPacket, write ? writePacket : nullptr, seekStream);
    if (context == nullptr) {
        av().util.av_free(buffer);
        throw EngineException("Out of memory");
    }
    // Released only after the context exists, so a failed allocation neither leaks the stream nor
    // frees it twice.
    stream.release(); // owned by the context from here on
    return IOContextPtr(context);
}

void InputFormatDeleter::operator()(AVFormatContext* context) const {
    if (context == nullptr) {
        return;
    }
    // A custom byte stream is ours to free; the library closes only its own.
    AVIOContext* custom = (context->flags & AVFMT_FLAG_CUSTOM_IO) != 0 ? context->pb : nullptr;
    // The custom pointer is read before the close, because avformat_close_input frees the format
    // context.
    av().format.avformat_close_input(&context);
    IOContextDeleter()(custom);
}

void OutputFormatDeleter::operator()(AVFormatContext* context) const {
    if (context == nullptr) {
        return;
    }
    // Custom output contexts are freed by our deleter. A file the library opened itself is closed
    // with avio_closep unless the format writes no file. pb is then nulled so
    // avformat_free_context does not touch it.
    if ((context->flags & AVFMT_FLAG_CUSTOM_IO) != 0) {
        IOContextDeleter()(context->pb);
    } else if (context->oformat != nullptr && (context->oformat->flags & AVFMT_NOFILE) == 0) {
        av().format.avio_closep(&context->pb);
    }
    context->pb = nullptr;
    av().format.avformat_free_context(context);
}

InputFormatPtr OpenInput(const std::string& name, const AVInputFormat* format,
                         AVDictionary** options, const AVIOInterruptCB* interrupt) {
    // Ours until the library takes it: opening the byte stream may throw.
    FormatContextPtr owned(av().format.avformat_alloc_context());
    if (!owned) {
        throw EngineException("Out of memory");
    }
    if (interrupt != nullptr) {
        // Set before opening so that another thread can end a blocked open.
        owned->interrupt_callback = *interrupt;
    }
    IOContextPtr io;
    if (auto stream = OpenCustomStream(name, false)) {
        io = MakeIOContext(std::move(stream), false);
        owned->pb = io.get();
        owned->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    // On failure the library frees the context, but never a custom byte stream.
    AVFormatContext* context = owned.release();
    const int result = av().format.avformat_open_input(&context, name.c_str(), format, options);
    if (result < 0) {
        throw EngineException(FromLibraryFileName(name) + ": " + LibraryErrorText(result));
    }
    // From here the context's AVFMT_FLAG_CUSTOM_IO tells InputFormatDeleter to free io.
    io.release(); // freed by InputFormatDeleter from here on
    return InputFormatPtr(context);
}

void FindStreamInfo(AVFormatContext* context, AVDictionary** options) {
    int result;
    {
        TCodecLockGuard lock;
        result = av().format.avformat_find_stream_info(context, options);
    }
    // The error is checked after the lock's scope ends, so the throw happens with the codec lock
    // already released.
    if (result < 0) {
        throw EngineException(FromLibraryFileName(context->url != nullptr ? context->url : "") +
                              ": could not find codec parameters");
    }
    if ((context->flags & AVFMT_FLAG_CUSTOM_IO) != 0 && context->pb != nullptr) {
        // Only custom inputs reach here with pb->opaque being the TCustomStream that MakeIOContext
        // stored.
        streamOf(context->pb->opaque)->Describe(context);
    }
}

std::string LibraryErrorText(int error) {
    switch (error) {
    case AVERROR(ENOENT):
        return "No such file or directory";
    case AVERROR(EIO):
        return "I/O error";
    case AVERROR(ENOMEM):
        return "Not enough memory";
    case AVERROR(EINVAL):
    case AVERROR_INVALIDDATA:
        return "Invalid data found when processing input";
    case AVERROR(EPIPE):
    case AVERROR_EOF:
        return "End of file";
    case AVERROR(EDOM):
        return "Number syntax expected in filename";
    case AVERROR(ENOMSG):
    case AVERROR_DEMUXER_NOT_FOUND:
        return "Unknown format";
    case AVERROR_PROTOCOL_NOT_FOUND:
        return "Unsupported network protocol";
    case AVERROR_PATCHWELCOME:
        return "Not yet implemented in FFmpeg";
    default:
        break;
    }
    // The library knows more codes than the list above ("Permission denied", ...).
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // Codes outside the switch get the library's own text. If av_strerror is not available or
    // fails, a generic text is used instead, for example "Error number -1234 occurred".
    if (av().util.av_strerror == nullptr || av().util.av_strerror(error, text, sizeof text) < 0) {
        return StrFormat("Error number %d occurred", error);
    }
    return text;
}

} // namespace kestrel

// Input and output through custom byte streams: names with a registered prefix (such as
// "unicode:utf8:") are read and written by our own code instead of the libraries' protocols.
#pragma once

#include "FFmpegHeaders.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kestrel {

// A byte stream behind a custom AVIOContext. Called on the thread that uses the context.
class TCustomStream {
public:
    virtual ~TCustomStream() = default;
    // Bytes read, 0 at the end, or a negative AVERROR.
    virtual int Read(std::uint8_t* buffer, int size) = 0;
    // Bytes written, or a negative AVERROR.
    virtual int Write(const std::uint8_t* buffer, int size) = 0;
    // New position for SEEK_SET, SEEK_CUR or SEEK_END, or a negative AVERROR.
    virtual std::int64_t Seek(std::int64_t offset, int whence) = 0;
    // Total size in bytes, or a negative AVERROR when unknown.
    virtual std::int64_t Size() = 0;
    // Adds what the stream knows beyond its bytes to the input read from it, once the library
    // has found its streams: languages, chapters, codec set-up, streams that start late.
    virtual void Describe(AVFormatContext*) {}
};

// Makes the stream for the part of the name after the prefix; throws EngineException with a
// message for the user when it cannot.
using TStreamFactory =
    std::function<std::unique_ptr<TCustomStream>(const std::string& rest, bool write)>;

// Registers a name prefix. Done once at start-up, before any conversion runs.
void RegisterStreamPrefix(std::string prefix, TStreamFactory factory);

// True when the name starts with a registered prefix.
bool HasStreamPrefix(const std::string& name);

// The stream for a name with a registered prefix, or null when no prefix matches.
std::unique_ptr<TCustomStream> OpenCustomStream(const std::string& name, bool write);

struct IOContextDeleter {
    void operator()(AVIOContext* context) const;
};
// An AVIOContext over a TCustomStream it owns.
using IOContextPtr = std::unique_ptr<AVIOContext, IOContextDeleter>;

IOContextPtr MakeIOContext(std::unique_ptr<TCustomStream> stream, bool write);

struct InputFormatDeleter {
    void operator()(AVFormatContext* context) const;
};
// An opened input; a custom AVIOContext behind it is freed with it.
using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatDeleter>;

// Opens an input by name (as ToLibraryFileName gives it): through a custom stream when the name
// has a registered prefix, else through the libraries. Throws EngineException with the file name,
// ": " and LibraryErrorText. The interrupt callback, when given, lets another thread end a
// blocked open or read.
InputFormatPtr OpenInput(const std::string& name, const AVInputFormat* format,
                         AVDictionary** options, const AVIOInterruptCB* interrupt = nullptr);

// Reads the streams' parameters (decoders are opened inside, hence the codec lock), then lets a
// custom stream describe them. Throws EngineException "<file name>: could not find codec
// parameters".
void FindStreamInfo(AVFormatContext* context, AVDictionary** options);

// The text users see for a library error code ("No such file or directory", ...).
std::string LibraryErrorText(int error);

} // namespace kestrel

// The encoding end of one output stream of a conversion.
#pragma once

#include "engine/media/FFmpegPtr.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace kestrel {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The stream's encoder (owned by the output's stream table), its scratch packet, the two-pass
// statistics log and the quality of the last picture.
class TEncoder {
public:
    using TEmit = std::function<void(AVPacket* packet)>;

    TEncoder(AVCodecContext* context, const AVStream* stream, bool video);

    // Two-pass statistics in the file named: pass 1 writes it, pass 2 reads it; nothing when
    // the encoder does neither.
    void PreparePasses(const std::string& logName);
    // Encodes the frame (nullptr drains the encoder) and hands over every packet made, in the
    // stream's time base. Touches only the encoder, the log and the scratch packet, so it may
    // run on the encoder's own thread.
    void Encode(AVFrame* frame, const TEmit& emit);
    // For each packet made, on the encoding thread: notes its quality.
    void Count(const AVPacket* packet);
    float LastQuality() const { return m_lastQuality; }

private:
    AVCodecContext* m_context;
    const AVStream* m_stream;
    bool m_video;
    PacketPtr m_packet;
    std::unique_ptr<std::FILE, FileCloser> m_passLog;
    float m_lastQuality = -1;
};

} // namespace kestrel

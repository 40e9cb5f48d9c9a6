// The decoder of one input stream of a conversion.
#pragma once

#include "engine/media/FFmpegPtr.h"

#include <functional>
#include <string>

namespace kestrel {

// Its codec context and the scratch frame it decodes into; used by one thread at a time.
class TDecoder {
public:
    using TDeliver = std::function<void(AVFrame* frame)>;
    // Told each failure of the decoder; may raise to end the conversion.
    using TFailed = std::function<void(int error)>;

    // Set up for the stream's parameters, not yet open; raises when out of memory.
    TDecoder(const AVStream* stream, const AVCodec* codec);
    // A private option of the codec, before Open (the palette of picture subtitles).
    void SetOption(const char* name, const std::string& value);
    // The library's result.
    int Open();
    // Sends the packet (nullptr drains the decoder) and hands over every frame it gives; the
    // frame is emptied after each hand-over.
    void Decode(const AVPacket* packet, const TDeliver& deliver, const TFailed& failed);
    // Picture subtitles: true with a subtitle the caller frees.
    bool DecodeSubtitle(AVSubtitle& subtitle, AVPacket* packet);
    const AVCodecContext* Context() const { return m_context.get(); }

private:
    CodecContextPtr m_context;
    const AVCodec* m_codec;
    FramePtr m_frame;
};

} // namespace kestrel

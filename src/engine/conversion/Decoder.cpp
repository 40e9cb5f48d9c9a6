/*
 * Drives the library decoder of one input stream. The constructor builds the codec context from
 * the stream's parameters together with one scratch frame reused for every decoded picture;
 * SetOption and Open prepare the decoder before use. Decode follows the send/receive pattern,
 * handing each received frame to the caller's deliver callback and each error code to failed, so
 * apart from allocation in the constructor it does not raise on its own. DecodeSubtitle takes the
 * separate single-call path for subtitles.
 */
#include "Decoder.h"

#include "engine/media/CodecLock.h"
#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"

namespace kestrel {
namespace {

// A decoder that keeps failing while it is drained must not hold the conversion for ever.
constexpr int kMaxDrainFailures = 16;

} // namespace

TDecoder::TDecoder(const AVStream* stream, const AVCodec* codec)
    : m_context(av().codec.avcodec_alloc_context3(codec)), m_codec(codec),
      m_frame(av().util.av_frame_alloc()) {
    if (!m_context || !m_frame ||
        av().codec.avcodec_parameters_to_context(m_context.get(), stream->codecpar) < 0) {
        throw EngineException("av_mallocz fail");
    }
    m_context->pkt_timebase = stream->time_base;
    // 0 leaves the number of decoding threads to the library.
    m_context->thread_count = 0; // as many as the machine has
}

void TDecoder::SetOption(const char* name, const std::string& value) {
    if (m_context->priv_data != nullptr) {
        av().util.av_opt_set(m_context->priv_data, name, value.c_str(), 0);
    }
}

int TDecoder::Open() {
    return OpenCodec(m_context.get(), m_codec, nullptr);
}

void TDecoder::Decode(const AVPacket* packet, const TDeliver& deliver, const TFailed& failed) {
    int result = av().codec.avcodec_send_packet(m_context.get(), packet);
    // EOF and EAGAIN from sending are not passed to failed; the receive loop below runs in every
    // case.
    if (result < 0 && result != AVERROR_EOF && result != AVERROR(EAGAIN)) {
        failed(result); // the packet is lost; frames decoded before it still come
    }
    AVFrame* frame = m_frame.get();
    int failures = 0;
    for (;;) {
        result = av().codec.avcodec_receive_frame(m_context.get(), frame);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return;
        }
        if (result < 0) {
            failed(result);
            // With a real packet one receive failure ends the call; while draining (nullptr) it
            // keeps trying, and the 17th failure ends it.
            if (packet != nullptr || ++failures > kMaxDrainFailures) {
                return;
            }
            continue;
        }
        deliver(frame);
        // Emptied so the next receive starts from a blank frame; deliver must take its own
        // reference to anything it keeps.
        av().util.av_frame_unref(frame);
    }
}

bool TDecoder::DecodeSubtitle(AVSubtitle& subtitle, AVPacket* packet) {
    int got = 0;
    // True only when the call succeeded and actually produced a subtitle.
    return av().codec.avcodec_decode_subtitle2(m_context.get(), &subtitle, &got, packet) >= 0 &&
           got != 0;
}

} // namespace kestrel

/*
 * Drives the encoder of one output stream, whose context it does not own. PreparePasses must run
 * before encoding: it names the statistics file to encoders that take one, loads it into the
 * context for pass 2 and opens it for writing in pass 1. Encode follows the send/receive pattern,
 * appending pass-1 statistics and giving each packet the stream's index and time base before
 * handing it to emit. Count reads the quality each video packet carries for LastQuality.
 */
#include "Encoder.h"

#include "common/FileAccess.h"
#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"

namespace kestrel {

TEncoder::TEncoder(AVCodecContext* context, const AVStream* stream, bool video)
    : m_context(context), m_stream(stream), m_video(video), m_packet(av().codec.av_packet_alloc()) {
    if (!m_packet) {
        throw EngineException("av_mallocz fail");
    }
}

void TEncoder::PreparePasses(const std::string& logName) {
    AVCodecContext* encoder = m_context;
    // With neither pass flag no file is read, written or named.
    if ((encoder->flags & (AV_CODEC_FLAG_PASS1 | AV_CODEC_FLAG_PASS2)) == 0) {
        return;
    }
    // Encoders that keep their own statistics file (libx264) are told its name.
    if (encoder->priv_data != nullptr &&
        av().util.av_opt_find(encoder->priv_data, "stats", nullptr, 0, 0) != nullptr) {
        av().util.av_opt_set(encoder->priv_data, "stats", logName.c_str(), 0);
    }
    if ((encoder->flags & AV_CODEC_FLAG_PASS2) != 0) {
        // Pass 2 reads the whole log at once and gives the encoder a library-allocated copy in
        // stats_in.
        const auto content = ReadWholeFile(logName);
        if (!content) {
            throw EngineException("Cannot read file: Error reading log file \"" + logName +
                                  "\" for pass-2 encoding");
        }
        encoder->stats_in = av().util.av_strdup(content->c_str());
        if (encoder->stats_in == nullptr) {
            throw EngineException("Could not allocate file buffer: Error reading log file \"" +
                                  logName + "\" for pass-2 encoding");
        }
    }
    if ((encoder->flags & AV_CODEC_FLAG_PASS1) != 0) {
        // Pass 1 truncates the log; Encode appends stats_out to it after each packet.
        m_passLog.reset(std::fopen(logName.c_str(), "wb"));
        if (!m_passLog) {
            throw EngineException("Cannot write log file " + logName + " for pass-1 encoding");
        }
    }
}

void TEncoder::Encode(AVFrame* frame, const TEmit& emit) {
    const char* failure = m_video ? "Video encoding failed" : "Audio encoding failed";
    int result = av().codec.avcodec_send_frame(m_context, frame);
    // EOF on sending is accepted, so another drain call is tolerated; any other error raises.
    if (result < 0 && result != AVERROR_EOF) {
        throw EngineException(failure);
    }
    AVPacket* packet = m_packet.get();
    for (;;) {
        result = av().codec.avcodec_receive_packet(m_context, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return;
        }
        if (result < 0) {
            throw EngineException(failure);
        }
        if (m_passLog && m_context->stats_out != nullptr) {
            std::fputs(m_context->stats_out, m_passLog.get());
        }
        packet->stream_index = m_stream->index;
        // From the encoder's base to the stream's: pts 3 in 1/25 becomes 1536 in 1/12800.
        av().codec.av_packet_rescale_ts(packet, m_context->time_base, m_stream->time_base);
        emit(packet);
        // The scratch packet is emptied for reuse, so emit must take the reference it keeps.
        av().codec.av_packet_unref(packet);
    }
}

void TEncoder::Count(const AVPacket* packet) {
    // Audio packets leave the last quality unchanged.
    if (!m_video) {
        return;
    }
    std::size_t size = 0;
    const std::uint8_t* stats =
        av().codec.av_packet_get_side_data(packet, AV_PKT_DATA_QUALITY_STATS, &size);
    if (stats != nullptr && size >= 4) {
        // The first four bytes of the side data as a little-endian integer, divided by
        // FF_QP2LAMBDA to give a quantizer: 2950 gives 25.0.
        const int quality = stats[0] | stats[1] << 8 | stats[2] << 16 | stats[3] << 24;
        m_lastQuality = static_cast<float>(quality) / FF_QP2LAMBDA;
    }
}

} // namespace kestrel

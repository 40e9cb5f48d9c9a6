/*
 * Wraps the reading of one input file. Read pulls the next packet; Adjust moves its stamps by the
 * file's offset, kept in microseconds, and by its stream's scale. RepairJump, where the format
 * allows discontinuities, folds a jump into that same offset so that later packets move too, and
 * Continue adds to it when inputs are joined. TsOffset in the shared TInputFile is the state all
 * of them read or change.
 */
#include "Demuxer.h"

#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

#include <cmath>
#include <cstdlib>

namespace kestrel {

TDemuxer::TDemuxer(TInputFile& input, IConversionTask& task, bool copyTs, double deltaThreshold,
                   int verbose)
    : m_input(input), m_task(task), m_copyTs(copyTs), m_deltaThreshold(deltaThreshold),
      m_verbose(verbose) {}

int TDemuxer::Read(AVPacket* packet) {
    return av().format.av_read_frame(m_input.Context.get(), packet);
}

void TDemuxer::Adjust(AVPacket* packet, AVRational timeBase) const {
    if (m_input.TsOffset != 0) {
        // The offset is rescaled into the stream's base: 2,000,000 µs in 1/90000 become 180,000
        // ticks.
        const std::int64_t offset =
            av().util.av_rescale_q(m_input.TsOffset, AV_TIME_BASE_Q, timeBase);
        if (packet->dts != AV_NOPTS_VALUE) {
            packet->dts += offset;
        }
        if (packet->pts != AV_NOPTS_VALUE) {
            packet->pts += offset;
        }
    }
    if (auto scale = m_input.TsScale.find(packet->stream_index); scale != m_input.TsScale.end()) {
        if (packet->dts != AV_NOPTS_VALUE) {
            // The scale applies after the offset, so it scales the offset too; dts 1000 with a
            // scale of 1.5 gives 1500.
            packet->dts = std::llround(static_cast<double>(packet->dts) * scale->second);
        }
        if (packet->pts != AV_NOPTS_VALUE) {
            packet->pts = std::llround(static_cast<double>(packet->pts) * scale->second);
        }
    }
}

void TDemuxer::RepairJump(AVPacket* packet, AVRational timeBase, std::int64_t expectedUs,
                          std::int64_t lastUs) {
    // Nothing is done when the stamp or the expectation is unknown, when stamps are kept as read,
    // or when the format does not declare discontinuities.
    if (packet->dts == AV_NOPTS_VALUE || expectedUs == AV_NOPTS_VALUE || m_copyTs ||
        (m_input.Context->iformat->flags & AVFMT_TS_DISCONT) == 0) {
        return;
    }
    const std::int64_t packetTime = av().util.av_rescale_q(packet->dts, timeBase, AV_TIME_BASE_Q);
    const std::int64_t delta = packetTime - expectedUs;
    // Kept when within the threshold and not before the last stamp: with 10 s and 5,000,000 µs
    // expected, a packet at 5,400,000 stays, while one at 60,000,000 has a delta of 55,000,000.
    if (std::llabs(delta) <= static_cast<std::int64_t>(m_deltaThreshold * AV_TIME_BASE) &&
        packetTime + 1 >= lastUs) {
        return;
    }
    // The offset moves for the packets still to come, and this packet is shifted by the same delta
    // in its own base.
    m_input.TsOffset -= delta;
    const std::int64_t shift = av().util.av_rescale_q(delta, AV_TIME_BASE_Q, timeBase);
    packet->dts -= shift;
    if (packet->pts != AV_NOPTS_VALUE) {
        packet->pts -= shift;
    }
    if (m_verbose > 2) {
        TEngineLogger::GlobalLogger().LogFmt(m_task.LogSender(), TLogLevel::llVerbose,
                                             "timestamp discontinuity %lld, new offset= %lld",
                                             static_cast<long long>(delta),
                                             static_cast<long long>(m_input.TsOffset));
    }
}

std::string TDemuxer::ErrorText(int error) const {
    // The input's url followed by the library's text for the error.
    return std::string(m_input.Context->url) + ": " + LibraryErrorText(error);
}

} // namespace kestrel

/*
 * Writes one output file. Each stream may pass through a chain of bitstream filters built once its
 * parameters are final, and Write pushes every packet through its stream's chain before the
 * interleaved write. Every written packet updates the file's packet count and per-stream flags,
 * and WriteTrailer sets Finished; together these decide whether the file is playable. Byte-stream
 * failures are checked before the library result, so the output's own error text wins.
 */
#include "Muxer.h"

#include "common/TextUtil.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

#include <algorithm>

namespace kestrel {

TMuxer::TMuxer(TOutputFile& output, IConversionTask& task, bool exitOnError)
    : m_output(output), m_task(task), m_exitOnError(exitOnError) {}

void TMuxer::AddBitstreamFilters(AVStream* stream, const std::vector<std::string>& names) {
    std::vector<BsfPtr>& chain = m_chains[stream->index];
    for (const std::string& name : names) {
        // Only the part before '=' names the filter, so "name=arguments" looks up "name".
        const std::string filterName = name.substr(0, name.find('='));
        const AVBitStreamFilter* filter = av().codec.av_bsf_get_by_name(filterName.c_str());
        AVBSFContext* context = nullptr;
        if (filter == nullptr || av().codec.av_bsf_alloc(filter, &context) < 0) {
            throw EngineException("Unknown bitstream filter " + filterName);
        }
        BsfPtr bsf(context);
        // Each filter's input parameters are the previous filter's output, and the first filter's
        // come from the stream itself.
        const AVCodecParameters* from = chain.empty() ? stream->codecpar : chain.back()->par_out;
        av().codec.avcodec_parameters_copy(context->par_in, from);
        context->time_base_in = stream->time_base;
        const int result = av().codec.av_bsf_init(context);
        if (result < 0) {
            throw EngineException(filterName + ": " + LibraryErrorText(result));
        }
        chain.push_back(std::move(bsf));
    }
    // operator[] made an entry even when no names were given, so it is erased; Write then takes
    // the direct path for this stream.
    if (chain.empty()) {
        m_chains.erase(stream->index);
        return;
    }
    // The stream now describes what the chain puts out, so the file's header matches the filtered
    // packets.
    av().codec.avcodec_parameters_copy(stream->codecpar, chain.back()->par_out);
}

void TMuxer::writeInterleaved(AVPacket* packet) {
    const int index = packet->stream_index; // the write takes the packet and blanks it
    CheckOutputWrite(m_output,
                     av().format.av_interleaved_write_frame(m_output.Context.get(), packet),
                     "av_interleaved_write_frame()");
    ++m_output.PacketsWritten;
    std::vector<bool>& written = m_output.StreamWritten;
    // The flags are resized on every write, and resize keeps earlier flags, so streams added later
    // are still covered.
    written.resize(m_output.Context->nb_streams, false);
    if (index >= 0 && static_cast<std::size_t>(index) < written.size()) {
        written[static_cast<std::size_t>(index)] = true;
    }
}

void TMuxer::Write(AVPacket* packet, const char* codecName) {
    const int streamIndex = packet->stream_index;
    const auto found = m_chains.find(streamIndex);
    if (found == m_chains.end()) {
        writeInterleaved(packet);
        return;
    }
    // Through the chain: every filter may hold packets back or split them. The first round
    // borrows the caller's packet; every later packet is owned here.
    std::vector<AVPacket*> ready{packet};
    std::vector<PacketPtr> owned;
    for (BsfPtr& bsf : found->second) {
        std::vector<PacketPtr> next;
        for (AVPacket* each : ready) {
            int result = av().codec.av_bsf_send_packet(bsf.get(), each);
            if (result < 0) {
                const std::string message = StrFormat("%s failed for stream %d, codec %s",
                                                      bsf->filter->name, streamIndex, codecName) +
                                            ": " + LibraryErrorText(result);
                if (m_exitOnError) {
                    throw EngineException(message);
                }
                TEngineLogger::GlobalLogger().Log(m_task.LogSender(), TLogLevel::llError, message);
                // Only the refused packet is dropped; the other packets of this round still go on.
                continue;
            }
            // Packets are received until the filter returns below 0, meaning it wants more input
            // or has ended. The packet allocated for that last call is freed unused.
            for (;;) {
                PacketPtr out(av().codec.av_packet_alloc());
                if (!out) {
                    throw EngineException("av_mallocz fail");
                }
                if (av().codec.av_bsf_receive_packet(bsf.get(), out.get()) < 0) {
                    break;
                }
                next.push_back(std::move(out));
            }
        }
        // Replacing owned frees the previous round's packets, whose contents the send has already
        // taken.
        owned = std::move(next);
        ready.clear();
        for (const PacketPtr& each : owned) {
            ready.push_back(each.get());
        }
    }
    for (AVPacket* each : ready) {
        // The stream index is set again on every packet, so each one lands on the stream it came
        // from.
        each->stream_index = streamIndex;
        writeInterleaved(each);
    }
}

void TMuxer::WriteTrailer() {
    CheckOutputWrite(m_output, av().format.av_write_trailer(m_output.Context.get()),
                     "av_write_trailer()");
    m_output.Finished = true;
}

// For example, with avio_size giving 1000, pos at 1000 and 200 bytes buffered, the result is 1200.
// When avio_size fails with a negative value, the position wins.
std::int64_t TMuxer::Size() const {
    AVIOContext* io = m_output.Context->pb;
    if (io == nullptr) {
        return 0;
    }
    const std::int64_t size = av().format.avio_size(io);
    // What sits in the write buffer has not reached the file yet but belongs to it.
    const std::int64_t position = io->pos + (io->buf_ptr - io->buffer);
    return std::max(size, position);
}

void CheckOutputIo(const TOutputFile& output) {
    const AVIOContext* io = output.Context ? output.Context->pb : nullptr;
    if (io != nullptr && io->error < 0) {
        throw OutputWriteError(output.FileName + ": " + LibraryErrorText(io->error));
    }
}

void CheckOutputWrite(const TOutputFile& output, int result, const char* what) {
    CheckOutputIo(output);
    if (result < 0) {
        throw EngineException(std::string(what) + ": " + LibraryErrorText(result));
    }
}

} // namespace kestrel

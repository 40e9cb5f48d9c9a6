// The reading end of one input file of a conversion.
#pragma once

#include "ConversionTask.h"
#include "OutputFile.h"
#include "engine/media/FFmpegPtr.h"

#include <cstdint>
#include <string>

namespace kestrel {

// The file's format context, its time-stamp offset and scales, and the repair of time-stamp
// jumps in formats that allow them. Used by the thread that reads the inputs.
class TDemuxer {
public:
    // copyTs keeps the stamps as read; a jump larger than deltaThreshold seconds is repaired.
    TDemuxer(TInputFile& input, IConversionTask& task, bool copyTs, double deltaThreshold,
             int verbose);

    // The library's result: a packet, EAGAIN, the end or an error.
    int Read(AVPacket* packet);
    // Moves the packet's stamps by the file's offset and its stream's scale.
    void Adjust(AVPacket* packet, AVRational timeBase) const;
    // Where the format allows jumps: a packet far from where its stream was expected (next and
    // last, microseconds) moves the file's offset so that the stream runs on without a gap.
    void RepairJump(AVPacket* packet, AVRational timeBase, std::int64_t expectedUs,
                    std::int64_t lastUs);
    // Joining: this input's stamps continue after what the outputs hold already.
    void Continue(std::int64_t offsetUs) { m_input.TsOffset += offsetUs; }
    AVFormatContext* Context() const { return m_input.Context.get(); }
    // "<url>: <library text>".
    std::string ErrorText(int error) const;

private:
    TInputFile& m_input;
    IConversionTask& m_task;
    bool m_copyTs;
    double m_deltaThreshold;
    int m_verbose;
};

} // namespace kestrel

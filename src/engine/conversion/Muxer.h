// The writing end of one output file of a conversion.
#pragma once

#include "ConversionTask.h"
#include "OutputFile.h"
#include "engine/media/FFmpegPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kestrel {

// The bitstream filters of the file's streams, the interleaved write and the size reached. One
// thread writes each muxer: the one that reads the inputs.
class TMuxer {
public:
    TMuxer(TOutputFile& output, IConversionTask& task, bool exitOnError);

    // Builds the stream's chain of bitstream filters ("name" or "name=arguments") once its
    // parameters are final; the stream then carries what the chain puts out.
    void AddBitstreamFilters(AVStream* stream, const std::vector<std::string>& names);
    // Writes the packet of its stream through the stream's chain. A filter that refuses a
    // packet raises with the exit-on-error option, else the packet is logged and dropped.
    void Write(AVPacket* packet, const char* codecName);
    void WriteTrailer();
    AVMediaType StreamKind(int index) const {
        return m_output.Context->streams[index]->codecpar->codec_type;
    }
    // What the file holds so far, the write buffer included.
    std::int64_t Size() const;

private:
    void writeInterleaved(AVPacket* packet);

    TOutputFile& m_output;
    IConversionTask& m_task;
    bool m_exitOnError;
    std::map<int, std::vector<BsfPtr>> m_chains; // by stream index
};

// Raises "<output path>: <reason>" when the output's byte stream has failed (a full disk, a
// removed drive), which the muxer's own result would hide behind a generic text.
void CheckOutputIo(const TOutputFile& output);
// CheckOutputIo, then "<what>: <library text>" for any other failure (result below 0).
void CheckOutputWrite(const TOutputFile& output, int result, const char* what);

} // namespace kestrel

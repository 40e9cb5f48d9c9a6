// The reading end of one input file: reads its packets, keeps each stream's reading time and
// hands every packet to the nodes of its stream.
#pragma once

#include "Node.h"
#include "StreamTime.h"
#include "engine/conversion/Demuxer.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class TDemuxNode {
public:
    enum class TRead { Packet, Again, End };

    struct TStreamState {
        AVStream* Stream = nullptr;
        TStreamClock Clock; // from the packets read
        bool PastRecording = false;
        std::vector<TPort> Ports; // none: the stream is not read
    };

    TDemuxNode(std::string name, int fileIndex, std::unique_ptr<TDemuxer> demuxer,
               AVFormatContext* context, const TNodeContext& nodes);

    const std::string& Name() const { return m_name; }
    int StreamCount() const { return static_cast<int>(m_streams.size()); }
    TStreamState& Stream(int index) { return m_streams[static_cast<std::size_t>(index)]; }
    const TStreamState& Stream(int index) const {
        return m_streams[static_cast<std::size_t>(index)];
    }
    void Connect(int stream, TPort port) { Stream(stream).Ports.push_back(port); }

    // Reads one packet and hands it on. The first read that fails part-way with an I/O error
    // leaves its text in readError: the output keeps what was read, but the task fails.
    TRead ReadOne(AVPacket* packet, std::string& readError);
    // The end of every stream read, for the nodes they feed; last is false when a joined input
    // ends and the next one takes over.
    void End(bool last);
    // Joining: this input's stamps continue after what the outputs hold already.
    void Continue(std::int64_t offsetUs) { m_demuxer->Continue(offsetUs); }

private:
    std::string m_name;
    int m_fileIndex;
    std::unique_ptr<TDemuxer> m_demuxer;
    const TNodeContext& m_nodes;
    std::vector<TStreamState> m_streams;
    std::int64_t m_startClock = 0; // native-rate reading
};

} // namespace kestrel

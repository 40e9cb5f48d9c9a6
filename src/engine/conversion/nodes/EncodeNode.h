// One output stream's encoder, with the video statistics file when one is asked for.
#pragma once

#include "Counters.h"
#include "Node.h"
#include "engine/conversion/Encoder.h"

#include <cstdio>
#include <memory>

namespace kestrel {

class TEncodeNode : public TNode {
public:
    // statistics: the video statistics file's name, or empty.
    TEncodeNode(std::string name, std::unique_ptr<TEncoder> encoder, AVCodecContext* context,
                std::string statistics, TStreamCounters& counters, const TNodeContext& nodes);

    void Connect(TPort port) { m_mux.push_back(port); }

protected:
    void receive(TItem& item) override;

private:
    void encoded(AVPacket* packet, const TItem& from);
    void writeStatistics(const AVPacket* packet);

    std::unique_ptr<TEncoder> m_encoder;
    AVCodecContext* m_context;
    std::string m_statisticsName;
    std::unique_ptr<std::FILE, FileCloser> m_statistics; // opened on first use
    std::int64_t m_bytes = 0;
    TStreamCounters& m_counters;
    const TNodeContext& m_nodes;
    std::vector<TPort> m_mux;
};

} // namespace kestrel

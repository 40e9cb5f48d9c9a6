// One output stream copied from its input: the packets' stamps moved to the output's time.
#pragma once

#include "Counters.h"
#include "Node.h"
#include "StreamTime.h"

namespace kestrel {

class TCopyNode : public TNode {
public:
    TCopyNode(std::string name, const AVStream* input, AVStream* output, std::int64_t firstPts,
              TStreamCounters& counters, const TNodeContext& nodes);

    void Connect(TPort port) { m_mux.push_back(port); }

protected:
    void receive(TItem& item) override;

private:
    const AVStream* m_input;
    AVStream* m_output;
    TStreamClock m_time;
    PacketPtr m_copy;
    TStreamCounters& m_counters;
    const TNodeContext& m_nodes;
    std::vector<TPort> m_mux;
};

} // namespace kestrel

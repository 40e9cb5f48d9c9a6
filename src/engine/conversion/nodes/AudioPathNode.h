// One sound output's way from the decoded sound to its encoder: resampling, sync and whole
// encoder frames.
#pragma once

#include "Counters.h"
#include "Node.h"
#include "engine/conversion/AudioConverter.h"

#include <memory>

namespace kestrel {

class TAudioPathNode : public TNode {
public:
    TAudioPathNode(std::string name, std::unique_ptr<TAudioConverter> converter, int sampleRate,
                   TStreamCounters& counters, const TNodeContext& nodes);

    void Connect(TPort port) { m_encode.push_back(port); }

protected:
    void receive(TItem& item) override;

private:
    void take(bool draining, const TItem& from);

    std::unique_ptr<TAudioConverter> m_converter;
    int m_sampleRate;
    TStreamCounters& m_counters;
    const TNodeContext& m_nodes;
    std::vector<TPort> m_encode;
};

} // namespace kestrel

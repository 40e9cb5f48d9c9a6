// The writing end of one output file: every packet of its streams, encoded or copied.
#pragma once

#include "Counters.h"
#include "Node.h"
#include "engine/conversion/Muxer.h"

#include <memory>

namespace kestrel {

class TMuxNode : public TNode {
public:
    TMuxNode(std::string name, std::unique_ptr<TMuxer> muxer, TConversionCounters& totals);

    TMuxer& Muxer() { return *m_muxer; }

protected:
    void receive(TItem& item) override;

private:
    std::unique_ptr<TMuxer> m_muxer;
    TConversionCounters& m_totals;
};

} // namespace kestrel

// One video output's way from the decoded picture to its encoder: the filter graph, the
// frame-rate sync, the frame count and the preview.
#pragma once

#include "Counters.h"
#include "Node.h"
#include "engine/conversion/VideoFilter.h"
#include "engine/conversion/VideoSync.h"

#include <memory>

namespace kestrel {

class TVideoPathNode : public TNode {
public:
    TVideoPathNode(std::string name, std::unique_ptr<TVideoFilter> filter,
                   std::unique_ptr<TVideoSync> sync, AVCodecContext* encoder,
                   TStreamCounters& counters, TConversionCounters& totals,
                   const TNodeContext& nodes);

    void Connect(TPort port) { m_encode.push_back(port); }

protected:
    void receive(TItem& item) override;

private:
    void filter(TItem& item);
    void out(AVFrame* frame, std::int64_t ptsUs, const TItem& from);

    std::unique_ptr<TVideoFilter> m_filter;
    std::unique_ptr<TVideoSync> m_sync;
    AVCodecContext* m_encoder;
    TStreamCounters& m_counters;
    TConversionCounters& m_totals;
    const TNodeContext& m_nodes;
    std::vector<TPort> m_encode;
};

} // namespace kestrel

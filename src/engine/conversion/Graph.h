// The nodes of one conversion, the edges between them and the thread each runs on, built from
// a plan with the placement table.
#pragma once

#include "Placement.h"
#include "Plan.h"
#include "nodes/Counters.h"
#include "nodes/DemuxNode.h"
#include "nodes/MuxNode.h"
#include "nodes/Worker.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

struct TGraphSetup {
    const TNodeContext& Nodes;
    TFailures& Failures;
    bool InlineAsked = false;
    bool OnMainThread = false;
    bool Hooked = false;
};

class TGraph {
public:
    // Where the scheduler finds an output stream's progress and the input it reads from.
    struct TOutputSource {
        TStreamCounters* Counters = nullptr;
        std::vector<std::pair<int, int>> Sources; // (file, stream in file); one per joined input
    };

    // Takes over the plan's stages.
    TGraph(TPlan& plan, TConversionCounters& counters, const TGraphSetup& setup);
    TGraph(const TGraph&) = delete;
    TGraph& operator=(const TGraph&) = delete;
    ~TGraph();

    // One line per edge: its ends, direct or queued, the thread that runs the receiving node
    // and the placement row's reason.
    std::vector<std::string> Describe() const;

    std::vector<std::unique_ptr<TDemuxNode>>& Demuxers() { return m_demuxers; }
    std::vector<TMuxNode*>& Muxers() { return m_muxers; }
    const std::vector<TOutputSource>& Outputs() const { return m_outputs; }
    TWorker& Inbox() { return *m_inbox; }
    // The threads, each before the ones it feeds.
    std::vector<TWorker*> Threads() const;

private:
    struct TEdge {
        std::string From;
        const TNode* To = nullptr;
        bool Queued = false;
    };
    struct TPlaced {
        TWorker* Worker = nullptr;
        const char* Reason = "";
    };

    template <class TNodeType, class... TArgs> TNodeType& add(TArgs&&... args);
    // Puts the node on the thread the table chooses; feeder for rows that follow the feeder.
    void place(const TNode& node, const TPlacementFacts& facts, int rank,
               const TNode* feeder = nullptr);
    TPort connect(const std::string& fromName, TWorker* fromWorker, TNode& to);
    TPort connect(const TNode& from, TNode& to);
    bool threaded(const TNode& node) const;

    const TGraphSetup m_setup;
    std::vector<std::unique_ptr<TNode>> m_nodes;
    std::vector<std::unique_ptr<TDemuxNode>> m_demuxers;
    std::vector<TMuxNode*> m_muxers;
    std::vector<TOutputSource> m_outputs;
    std::map<const TNode*, TPlaced> m_placed;
    std::vector<TEdge> m_edges;
    // Declared after the nodes: destroyed, and so joined, before them.
    std::unique_ptr<TWorker> m_inbox;
    std::vector<std::pair<int, std::unique_ptr<TWorker>>> m_threads; // with their rank
};

} // namespace kestrel

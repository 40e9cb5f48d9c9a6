// Runs a conversion's graph.
//
// The reading thread is the scheduler's own: it picks the input the outputs need next, reads
// a packet and hands it to the nodes of its stream. A node runs on the thread the placement
// table gave it; a port to a node on the same thread calls it directly, a port to another
// thread queues the item there, and a worker thread only ever waits for threads that come
// after it (decoding, pictures, filters, encoders, and last the reading thread's unbounded
// inbox, which feeds the muxers). The reader drains its inbox at every turn.
//
// Stop and pause are checked by the reader before each packet and by the video paths before
// each picture. At the end the reader sends every stream's end along the graph and finishes
// the threads in order, each after the ones that feed it. The first failure of any thread
// refuses every queue at once; the scheduler joins every thread and raises that failure.
#pragma once

#include "Graph.h"
#include "ProgressReporter.h"

#include <string>

namespace kestrel {

struct TSchedulerSetup {
    const TNodeContext& Nodes;
    TFailures& Failures;
    TProgressReporter& Progress;
    bool Join = false;
    std::int64_t ProgressInterval = 500000;
};

class TScheduler {
public:
    TScheduler(TGraph& graph, TSchedulerSetup setup);
    TScheduler(const TScheduler&) = delete;
    TScheduler& operator=(const TScheduler&) = delete;
    ~TScheduler();

    // Starts the threads, reads to the end (or a stop) and drains every stage; raises the
    // first failure.
    void Run();
    // The first input that failed to read before its end, or empty.
    const std::string& ReadError() const { return m_readError; }

private:
    struct TFileState {
        bool EndOfFile = false;
        bool NoPacket = false;
    };

    void readLoop();
    // Joining: the current input has ended; true when another one follows.
    bool switchInput();
    void finish();
    // Refuses every queue, then joins every thread.
    void abort();

    TGraph& m_graph;
    TSchedulerSetup m_setup;
    std::vector<TFileState> m_files;
    int m_currentFile = 0; // joining: the input being read
    std::string m_readError;
    PacketPtr m_packet;
};

} // namespace kestrel

/*
 * Builds one conversion's graph from a plan: muxers, then encoders, then decoders, picture chains
 * and sound or picture paths, then the burned-in subtitle decoder, demuxers and copies, each
 * placed on a worker as the placement table decides. The order is required, because placing a
 * decoder asks whether the encoders of its outputs are threaded, and placing a picture chain or
 * path asks the same of its feeder. Edges are wired only after every node is placed, since connect
 * compares the workers at both ends. The threads are finally sorted by rank so that Threads lists
 * each thread before the ones it feeds.
 */
#include "Graph.h"

#include "common/TextUtil.h"
#include "nodes/AudioPathNode.h"
#include "nodes/CopyNode.h"
#include "nodes/DecodeNode.h"
#include "nodes/EncodeNode.h"
#include "nodes/PictureNode.h"
#include "nodes/VideoPathNode.h"

#include <algorithm>
#include <set>

namespace kestrel {
namespace {

// For example, streamName("decode", 0, 2) gives "decode #0.2".
std::string streamName(const char* what, int file, int stream) {
    return StrFormat("%s #%d.%d", what, file, stream);
}

// Ranks of the threads: each feeds only higher ones.
constexpr int kDecodeRank = 1;
// Muxers and copies are placed with rank 0. The rank only orders m_threads, so it matters only for
// nodes whose row chooses a thread of their own.
constexpr int kPictureRank = 2;
constexpr int kPathRank = 3;
constexpr int kEncodeRank = 4;

} // namespace

// The graph owns the node through m_nodes. The returned reference stays valid as the vector grows,
// because only the unique_ptr moves.
template <class TNodeType, class... TArgs> TNodeType& TGraph::add(TArgs&&... args) {
    auto node = std::make_unique<TNodeType>(std::forward<TArgs>(args)...);
    TNodeType& added = *node;
    m_nodes.push_back(std::move(node));
    return added;
}

// Nodes start on the reading worker. An Own row creates a worker with the row's depth and records
// it under the given rank. A WithFeeder row takes the feeder's worker, so the feeder must already
// be placed or at() throws; with no feeder the node stays on the reading worker.
void TGraph::place(const TNode& node, const TPlacementFacts& facts, int rank, const TNode* feeder) {
    const TPlacementRow& row = Place(facts);
    TWorker* worker = m_inbox.get();
    if (row.Choice == TThreadChoice::Own) {
        auto created = std::make_unique<TWorker>("thread of " + node.Name(), row.Depth,
                                                 m_setup.Nodes, m_setup.Failures);
        worker = created.get();
        m_threads.emplace_back(rank, std::move(created));
    } else if (row.Choice == TThreadChoice::WithFeeder && feeder != nullptr) {
        worker = m_placed.at(feeder).Worker;
    }
    m_placed[&node] = TPlaced{worker, row.Reason};
}

// The node must already be placed, or at() throws.
bool TGraph::threaded(const TNode& node) const {
    return m_placed.at(&node).Worker->Threaded();
}

// The edge is queued only when the two ends run on different workers, and only then does the port
// carry the receiving worker. Each edge is also recorded for Describe.
TPort TGraph::connect(const std::string& fromName, TWorker* fromWorker, TNode& to) {
    TWorker* target = m_placed.at(&to).Worker;
    const bool queued = target != fromWorker;
    m_edges.push_back(TEdge{fromName, &to, queued});
    return TPort(to, queued ? target : nullptr);
}

TPort TGraph::connect(const TNode& from, TNode& to) {
    return connect(from.Name(), m_placed.at(&from).Worker, to);
}

// The reading worker is built with depth 0, and every node not given a thread of its own runs on
// it.
TGraph::TGraph(TPlan& plan, TConversionCounters& counters, const TGraphSetup& setup)
    : m_setup(setup),
      m_inbox(std::make_unique<TWorker>("reading", 0, setup.Nodes, setup.Failures)) {
    const TNodeContext& nodes = setup.Nodes;
    TPlacementFacts base;
    base.InlineAsked = setup.InlineAsked;
    base.OnMainThread = setup.OnMainThread;
    base.Hooked = setup.Hooked;
    base.VideoStatistics = !nodes.Settings.VStatsFileName.empty();
    const auto facts = [&](TNodeKind kind, AVMediaType media) {
        TPlacementFacts f = base;
        f.Kind = kind;
        f.Media = media;
        return f;
    };
    // Turns a planned input index into its (file index, stream index within that file) pair.
    const auto local = [&](int input) {
        const TPlannedInput& planned = plan.Input(input);
        return std::make_pair(planned.FileIndex, planned.Stream->index);
    };

    // Muxer m goes to m_muxers[m], and outputs later find their muxer by FileIndex, so muxer m
    // must be file m's.
    for (std::size_t m = 0; m < plan.Muxers.size(); ++m) {
        TMuxNode& mux =
            add<TMuxNode>(StrFormat("mux #%zu", m), std::move(plan.Muxers[m]), counters);
        place(mux, facts(TNodeKind::Mux, AVMEDIA_TYPE_UNKNOWN), 0);
        m_muxers.push_back(&mux);
    }

    // The encoders first: whether a decoder gets a thread depends on where its outputs encode.
    std::vector<TNode*> encoders(plan.Outputs.size(), nullptr);
    for (std::size_t o = 0; o < plan.Outputs.size(); ++o) {
        TPlannedOutput& output = plan.Outputs[o];
        // One counters entry is added per output, in output order, so counters.Streams[o] always
        // belongs to output o.
        TStreamCounters& stream = counters.Streams.emplace_back();
        stream.Kind = output.Kind();
        stream.MaxFrames = output.Spec->MaxFrames;
        TOutputSource source{&stream, {}};
        for (int input : output.Sources) {
            source.Sources.push_back(local(input));
        }
        m_outputs.push_back(source);
        // Copied outputs and subtitle outputs get no encoder. Their null entry in encoders later
        // means no path and no decoder are built for them.
        if (!output.Encoding() || output.Kind() == AVMEDIA_TYPE_SUBTITLE) {
            continue;
        }
        const bool video = output.Kind() == AVMEDIA_TYPE_VIDEO;
        TEncodeNode& encode =
            add<TEncodeNode>(streamName("encode", output.FileIndex, output.Spec->Stream->index),
                             std::move(output.Encoder), output.Spec->Encoder.get(),
                             video ? nodes.Settings.VStatsFileName : std::string(), stream, nodes);
        place(encode, facts(TNodeKind::Encode, output.Kind()), kEncodeRank);
        encoders[o] = &encode;
    }

    std::map<int, TDecodeNode*> decoders;  // by input stream
    std::map<int, TPictureNode*> pictures; // by the first input stream of the chain
    TPictureNode* burnTarget = nullptr;    // the first chain's, when subtitles are drawn
    int burnFeeder = -1;
    // True only when the input feeds at least one output and every output it feeds is video with
    // an encoder on its own thread. For example, an input feeding one threaded video encode and
    // one copy gives false, because the copy's entry is null.
    const auto outputsThreaded = [&](int input) {
        bool any = false;
        for (std::size_t o = 0; o < plan.Outputs.size(); ++o) {
            const TPlannedOutput& output = plan.Outputs[o];
            if (std::find(output.Sources.begin(), output.Sources.end(), input) ==
                output.Sources.end()) {
                continue;
            }
            any = true;
            if (encoders[o] == nullptr || output.Kind() != AVMEDIA_TYPE_VIDEO ||
                !threaded(*encoders[o])) {
                return false;
            }
        }
        return any;
    };
    // Each input gets one decoder, however many outputs read it. A joined input after the first is
    // placed with the first input's decoder as its feeder. That decoder exists already, because
    // the loop at 209 starts with Sources.front().
    const auto decoderOf = [&](int input, int first) -> TDecodeNode& {
        TDecodeNode*& decoder = decoders[input];
        if (decoder == nullptr) {
            TPlannedInput& planned = plan.Input(input);
            decoder = &add<TDecodeNode>(
                streamName("decode", planned.FileIndex, planned.Stream->index), planned.FileIndex,
                planned.Stream, std::move(planned.Decoder), planned.FirstPts, nodes);
            TPlacementFacts f = facts(TNodeKind::Decode, planned.Stream->codecpar->codec_type);
            f.OutputsThreaded = outputsThreaded(input);
            f.JoinedFollower = input != first;
            place(*decoder, f, kDecodeRank, input != first ? decoders.at(first) : nullptr);
        }
        return *decoder;
    };

    std::vector<TNode*> paths(plan.Outputs.size(), nullptr);
    for (std::size_t o = 0; o < plan.Outputs.size(); ++o) {
        TPlannedOutput& output = plan.Outputs[o];
        if (encoders[o] == nullptr) {
            continue;
        }
        const int first = output.Sources.front();
        for (int input : output.Sources) {
            decoderOf(input, first);
        }
        const std::string pathName =
            streamName(output.Kind() == AVMEDIA_TYPE_VIDEO ? "video path" : "audio path",
                       output.FileIndex, output.Spec->Stream->index);
        if (output.Kind() == AVMEDIA_TYPE_AUDIO) {
            TAudioPathNode& path =
                add<TAudioPathNode>(pathName, std::move(output.Audio),
                                    output.Spec->Encoder->sample_rate, counters.Streams[o], nodes);
            place(path, facts(TNodeKind::AudioPath, AVMEDIA_TYPE_AUDIO), kPathRank);
            paths[o] = &path;
            continue;
        }
        // Picture chains are keyed by the first input of the chain. Video outputs whose sources
        // start with the same input therefore share one chain.
        TPictureNode*& picture = pictures[first];
        if (picture == nullptr) {
            const TPlannedInput& planned = plan.Input(first);
            // Only the first chain created while the plan has a burn source draws the subtitles.
            const bool burning = plan.BurnSource >= 0 && burnTarget == nullptr;
            picture = &add<TPictureNode>(
                streamName("pictures", planned.FileIndex, planned.Stream->index), burning, nodes);
            if (burning) {
                burnTarget = picture;
                burnFeeder = first;
            }
            TPlacementFacts f = facts(TNodeKind::Picture, AVMEDIA_TYPE_VIDEO);
            f.FeederThreaded = threaded(*decoders.at(first));
            place(*picture, f, kPictureRank, decoders.at(first));
        }
        TVideoPathNode& path =
            add<TVideoPathNode>(pathName, std::move(output.Filter), std::move(output.Sync),
                                output.Spec->Encoder.get(), counters.Streams[o], counters, nodes);
        TPlacementFacts f = facts(TNodeKind::VideoPath, AVMEDIA_TYPE_VIDEO);
        f.FeederThreaded = threaded(*picture);
        place(path, f, kPathRank, picture);
        paths[o] = &path;
    }

    // The subtitles to draw go the way of the first pictures they are drawn into.
    TDecodeNode* burner = nullptr;
    if (burnTarget != nullptr) {
        TPlannedInput& planned = plan.Input(plan.BurnSource);
        burner = &add<TDecodeNode>(streamName("decode", planned.FileIndex, planned.Stream->index),
                                   planned.FileIndex, planned.Stream, std::move(planned.Decoder),
                                   planned.FirstPts, nodes);
        TPlacementFacts f = facts(TNodeKind::Decode, AVMEDIA_TYPE_SUBTITLE);
        f.BurnSource = true;
        place(*burner, f, kDecodeRank, decoders.at(burnFeeder));
    }

    // The context is read before the demuxer is moved into the node. Demuxer f goes to
    // m_demuxers[f], which route indexes by FileIndex.
    for (std::size_t f = 0; f < plan.Files.size(); ++f) {
        AVFormatContext* context = plan.Files[f].Demuxer->Context();
        auto demux = std::make_unique<TDemuxNode>(StrFormat("demux #%zu", f), static_cast<int>(f),
                                                  std::move(plan.Files[f].Demuxer), context, nodes);
        m_demuxers.push_back(std::move(demux));
    }
    // Demuxers run on the reading worker, so an edge is queued exactly when the receiving node has
    // a thread of its own. The demuxed stream's clock starts at the input's first time stamp.
    const auto route = [&](int input, TNode& to) {
        const TPlannedInput& planned = plan.Input(input);
        TDemuxNode& demux = *m_demuxers[static_cast<std::size_t>(planned.FileIndex)];
        demux.Stream(planned.Stream->index).Clock.Pts = planned.FirstPts;
        demux.Connect(planned.Stream->index, connect(demux.Name(), m_inbox.get(), to));
    };

    for (auto& [input, decoder] : decoders) {
        route(input, *decoder);
    }
    if (burner != nullptr) {
        route(plan.BurnSource, *burner);
        burner->Connect(connect(*burner, *burnTarget));
        // Every sound decoder also gets an edge into the subtitle decoder, through ConnectClock
        // rather than Connect.
        for (auto& [input, decoder] : decoders) {
            if (plan.Input(input).Stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                decoder->ConnectClock(connect(*decoder, *burner));
            }
        }
    }
    // A decoder feeding several video outputs that share a chain is connected to that chain only
    // once. The chain itself still gets one edge per video path at 310.
    std::set<std::pair<const TNode*, const TNode*>> linked; // a decoder feeds its pictures once
    for (std::size_t o = 0; o < plan.Outputs.size(); ++o) {
        TPlannedOutput& output = plan.Outputs[o];
        TMuxNode& mux = *m_muxers[static_cast<std::size_t>(output.FileIndex)];
        // A copied output reads only its first source, straight from the demuxer, with no decoder.
        if (!output.Encoding()) {
            const TPlannedInput& planned = plan.Input(output.Sources.front());
            TCopyNode& copy = add<TCopyNode>(
                streamName("copy", output.FileIndex, output.Spec->Stream->index), planned.Stream,
                output.Spec->Stream, planned.FirstPts, counters.Streams[o], nodes);
            place(copy, facts(TNodeKind::Copy, output.Kind()), 0);
            route(output.Sources.front(), copy);
            copy.Connect(connect(copy, mux));
            continue;
        }
        // Subtitle outputs that encode have neither path nor encoder, so they get no edges here.
        if (paths[o] == nullptr) {
            continue;
        }
        const int first = output.Sources.front();
        if (output.Kind() == AVMEDIA_TYPE_VIDEO) {
            auto& path = static_cast<TVideoPathNode&>(*paths[o]);
            TPictureNode& picture = *pictures.at(first);
            for (int input : output.Sources) {
                TDecodeNode& decoder = *decoders.at(input);
                if (linked.insert({&decoder, &picture}).second) {
                    decoder.Connect(connect(decoder, picture));
                }
            }
            picture.Connect(connect(picture, path));
            path.Connect(connect(path, *encoders[o]));
        } else {
            auto& path = static_cast<TAudioPathNode&>(*paths[o]);
            for (int input : output.Sources) {
                TDecodeNode& decoder = *decoders.at(input);
                decoder.Connect(connect(decoder, path));
            }
            path.Connect(connect(path, *encoders[o]));
        }
        static_cast<TEncodeNode&>(*encoders[o]).Connect(connect(*encoders[o], mux));
    }
    // The sort is stable, so threads of equal rank keep their creation order. Decoding threads
    // come first, then picture, path and encoding threads.
    std::stable_sort(m_threads.begin(), m_threads.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Clearing m_threads destroys the workers, and so joins them, before the nodes they run are
// destroyed.
TGraph::~TGraph() {
    // Every thread refuses before any is joined: one may wait for room in another's queue.
    for (auto& [rank, worker] : m_threads) {
        worker->Refuse();
    }
    m_threads.clear();
}

std::vector<TWorker*> TGraph::Threads() const {
    std::vector<TWorker*> threads;
    for (const auto& [rank, worker] : m_threads) {
        threads.push_back(worker.get());
    }
    return threads;
}

// Lines follow the order in which edges were made. For example: "demux #0 -> decode #0.1: queued
// to thread of decode #0.1 (decoding the pictures overlaps reading, sound and encoding)".
std::vector<std::string> TGraph::Describe() const {
    std::vector<std::string> lines;
    for (const TEdge& edge : m_edges) {
        const TPlaced& placed = m_placed.at(edge.To);
        lines.push_back(edge.From + " -> " + edge.To->Name() + ": " +
                        (edge.Queued ? "queued to " : "direct on ") + placed.Worker->Name() + " (" +
                        placed.Reason + ")");
    }
    return lines;
}

} // namespace kestrel

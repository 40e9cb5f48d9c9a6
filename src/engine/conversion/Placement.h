// Which thread runs each node of a conversion's graph, and why: one table, one row per reason,
// the first row that matches a node decides.
#pragma once

#include "engine/media/FFmpegHeaders.h"

#include <cstddef>
#include <vector>

namespace kestrel {

enum class TNodeKind { Demux, Decode, Picture, VideoPath, AudioPath, Encode, Copy, Mux };

// What the rows look at.
struct TPlacementFacts {
    TNodeKind Kind = TNodeKind::Demux;
    AVMediaType Media = AVMEDIA_TYPE_UNKNOWN; // of the stream the node handles
    bool InlineAsked = false;                 // the task asked for one thread
    bool OnMainThread = false;                // the conversion runs on the program's main thread
    bool Hooked = false;                      // frame hooks are bound at the start
    bool VideoStatistics = false;             // a video statistics file is written
    bool OutputsThreaded = false;             // decoding: every output it feeds encodes on a thread
    bool BurnSource = false;                  // decoding: the subtitles drawn into the pictures
    bool JoinedFollower = false;              // decoding: a joined input after the first
    bool FeederThreaded = false; // the node that feeds this one has a thread of its own
};

enum class TThreadChoice {
    Reading,    // the scheduler's reading thread
    Own,        // a thread of its own, fed through a queue Depth items deep
    WithFeeder, // the thread of the node that feeds it
};

struct TPlacementRow {
    const char* Reason;
    bool (*Matches)(const TPlacementFacts& facts);
    TThreadChoice Choice;
    std::size_t Depth = 0;
};

const std::vector<TPlacementRow>& PlacementTable();
// The first row that matches; the table's last rows match every node.
const TPlacementRow& Place(const TPlacementFacts& facts);

} // namespace kestrel

/*
 * Chooses a thread for each graph node by walking one table in order and taking the first row
 * whose test matches the node's facts. Row order is therefore the logic: early rows pin the
 * reading loop, muxers, copies and statistics-bound encoders to the reading thread. Later rows
 * give encoders, threaded picture decoders and hooked picture stages their own queued threads, and
 * send joined followers and burned-in subtitles along with their feeder. The table is built once,
 * on first use.
 */
#include "Placement.h"

namespace kestrel {
namespace {

using K = TNodeKind;
using F = TPlacementFacts;

bool isVideo(const F& f) {
    return f.Media == AVMEDIA_TYPE_VIDEO;
}
bool picturesPath(const F& f) {
    return f.Kind == K::Decode || f.Kind == K::Picture || f.Kind == K::VideoPath;
}

} // namespace

// Depths are 4 for picture stages and picture encoding, and 8 for sound encoding and picture
// decoding. As an example, a video encode with no statistics file and no single-thread request
// misses the first five rows and takes "encoding is the heaviest stage", its own thread 4 deep. A
// sound decoder matches only the last row and reads on the reading thread.
const std::vector<TPlacementRow>& PlacementTable() {
    // A few pictures ahead (or about as long in sound frames, or packets): enough to keep the
    // next stage busy, few enough that a stop or pause is reached at once.
    static const std::vector<TPlacementRow> table = {
        {"one thread was asked for", [](const F& f) { return f.InlineAsked; },
         TThreadChoice::Reading},
        {"the reading loop is the scheduler's own", [](const F& f) { return f.Kind == K::Demux; },
         TThreadChoice::Reading},
        {"one thread writes each file: the reading one",
         [](const F& f) { return f.Kind == K::Mux; }, TThreadChoice::Reading},
        {"a copied packet goes straight on to its file",
         [](const F& f) { return f.Kind == K::Copy; }, TThreadChoice::Reading},
        {"the video statistics follow each packet as it is written",
         [](const F& f) { return f.Kind == K::Encode && isVideo(f) && f.VideoStatistics; },
         TThreadChoice::Reading},
        {"encoding is the heaviest stage",
         [](const F& f) { return f.Kind == K::Encode && isVideo(f); }, TThreadChoice::Own, 4},
        {"sound encodes beside the pictures",
         [](const F& f) { return f.Kind == K::Encode && f.Media == AVMEDIA_TYPE_AUDIO; },
         TThreadChoice::Own, 8},
        {"a preview handed over from another thread would wait for the main thread, which "
         "waits for it",
         [](const F& f) { return f.OnMainThread && picturesPath(f); }, TThreadChoice::Reading},
        {"joined inputs reach their outputs' paths one after another",
         [](const F& f) { return f.Kind == K::Decode && f.JoinedFollower; },
         TThreadChoice::WithFeeder},
        {"subtitles reach the pictures they are drawn into in reading order",
         [](const F& f) { return f.Kind == K::Decode && f.BurnSource; }, TThreadChoice::WithFeeder},
        {"decoding the pictures overlaps reading, sound and encoding",
         [](const F& f) { return f.Kind == K::Decode && isVideo(f) && f.OutputsThreaded; },
         TThreadChoice::Own, 8},
        {"the hooks' conversions and drawing overlap decoding",
         [](const F& f) { return f.Kind == K::Picture && f.Hooked && f.FeederThreaded; },
         TThreadChoice::Own, 4},
        {"filters and sync overlap the hooks",
         [](const F& f) { return f.Kind == K::VideoPath && f.Hooked && f.FeederThreaded; },
         TThreadChoice::Own, 4},
        {"one more hand-over would cost more than it saves",
         [](const F& f) { return f.Kind == K::Picture || f.Kind == K::VideoPath; },
         TThreadChoice::WithFeeder},
        {"pictures encoded on the reading thread are decoded there",
         [](const F& f) { return f.Kind == K::Decode && isVideo(f); }, TThreadChoice::Reading},
        {"sound and subtitles cost little next to the pictures", [](const F&) { return true; },
         TThreadChoice::Reading},
    };
    return table;
}

const TPlacementRow& Place(const TPlacementFacts& facts) {
    for (const TPlacementRow& row : PlacementTable()) {
        if (row.Matches(facts)) {
            return row;
        }
    }
    // Reached only if no row matched, which the catch-all last row rules out.
    return PlacementTable().back();
}

} // namespace kestrel

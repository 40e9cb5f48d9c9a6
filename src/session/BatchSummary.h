// How a batch ended: the counts the desktop's notice tells and what the after-batch actions ask.
#pragma once

namespace kestrel {

struct TBatchCounts {
    int Finished = 0;
    int Failed = 0;
    int Stopped = 0; // stopped by the user, or never started
    bool operator==(const TBatchCounts&) const = default;
};

struct TBatchSummary {
    TBatchCounts Counts;
    bool Cancelled = false;    // the user stopped the batch
    bool LastFinished = false; // the last task converted to its end
};

} // namespace kestrel

// What a batch tells the desktop: keep the computer awake while it runs, and say how it ended.
#pragma once

#include "session/BatchSummary.h"

#include <functional>

namespace kestrel {

// UI thread only.
class IDesktopSession {
public:
    virtual ~IDesktopSession() = default;
    // Keeps the computer from sleeping or going idle until BatchEnded.
    virtual void BatchStarted() = 0;
    // Lets it sleep again and posts a notice with the counts; clicking the notice calls
    // openFolder.
    virtual void BatchEnded(const TBatchCounts& counts, std::function<void()> openFolder) = 0;
};

} // namespace kestrel

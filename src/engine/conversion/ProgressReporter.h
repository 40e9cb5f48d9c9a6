// The progress figures of a running conversion and the report lines of the log.
#pragma once

#include "ConversionTask.h"
#include "engine/options/TranscoderSettings.h"
#include "nodes/Counters.h"
#include "nodes/MuxNode.h"

#include <vector>

namespace kestrel {

class TProgressReporter {
public:
    TProgressReporter(IConversionTask& task, const TPendingSettings& settings,
                      const TConversionCounters& counters, std::int64_t totalDuration);

    // The muxers whose size is reported; the clock starts.
    void Start(const std::vector<TMuxNode*>& muxers);
    // What the first output holds so far.
    std::int64_t OutputSize() const;
    void Report(int fileIndex, bool final);

private:
    IConversionTask& m_task;
    const TPendingSettings& m_settings;
    const TConversionCounters& m_counters;
    std::int64_t m_totalDuration;
    std::vector<TMuxNode*> m_muxers;
    std::int64_t m_startClock = 0;
    int m_reportedDuplicated = 0;
    int m_reportedDropped = 0;
    double m_reportedTime = 0; // seconds, the last current time reported
};

} // namespace kestrel

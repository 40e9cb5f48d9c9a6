// One running conversion: planned, built into a graph, run by the scheduler, its files ended.
// Read Scheduler.h for how the graph runs and Placement.cpp for which thread runs what.
#pragma once

#include "ConversionTask.h"
#include "Plan.h"
#include "engine/options/TranscoderSettings.h"
#include "nodes/Counters.h"
#include "nodes/Node.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class TGraph;
class TProgressReporter;
class TScheduler;

// What a conversion is given at start. The settings are a copy: changing the task's options
// while it converts does not reach the stages.
struct TConversionSetup {
    TPendingSettings Settings;
    std::vector<TInputFile>& InputFiles;
    std::vector<TOutputFile>& OutputFiles;
    bool Join = false;                      // the inputs feed the outputs one after another
    std::optional<std::string> ScalerFlags; // the task's scaler flags, for every scaler
    std::int64_t TotalDuration = -1;
    std::int64_t ProgressInterval = 500000;
    bool InlineStages = false; // every stage on the calling thread
};

struct TConversion {
public:
    TConversion(IConversionTask& task, TConversionSetup setup);
    ~TConversion();

    void Transcode();
    // Joins every thread, then closes the codecs; may be called more than once.
    void CloseCodecs();

private:
    void logMapping() const;

    IConversionTask& m_task;
    TConversionSetup m_setup;
    TNodeContext m_nodes;
    TFailures m_failures;
    TConversionCounters m_counters;
    TPlan m_plan;
    std::unique_ptr<TProgressReporter> m_progress;
    std::unique_ptr<TGraph> m_graph;
    std::unique_ptr<TScheduler> m_scheduler;
};

} // namespace kestrel

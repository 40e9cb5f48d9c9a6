// Turns a task's opened inputs and outputs into a plan: the stream mapping, the subtitles to
// draw, each output stream's stages, the codecs opened. No threads, nothing read or written.
#pragma once

#include "ConversionTask.h"
#include "Plan.h"
#include "engine/options/TranscoderSettings.h"

#include <optional>
#include <string>

namespace kestrel {

struct TPlannerSetup {
    IConversionTask& Task;
    const TPendingSettings& Settings;
    std::vector<TInputFile>& InputFiles;
    std::vector<TOutputFile>& OutputFiles;
    bool Join = false;
    std::optional<std::string> ScalerFlags;
};

class TPlanner {
public:
    explicit TPlanner(TPlannerSetup setup) : m_setup(std::move(setup)) {}
    // Fills the plan step by step, so that a failure leaves what was opened to be closed.
    void Plan(TPlan& plan);

private:
    void buildTables(TPlan& plan);
    void mapStreams(TPlan& plan);
    void chooseBurnSource(TPlan& plan);
    // Languages from the sources, and which of several sound tracks plays first.
    void markTracks(TPlan& plan);
    void prepareStream(TPlan& plan, TPlannedOutput& output);
    void openEncoders(TPlan& plan);
    void openDecoders(TPlan& plan);
    void fail(const std::string& message);

    TPlannerSetup m_setup;
};

// The metadata maps, then every output's header.
void WriteHeaders(const TPendingSettings& settings, IConversionTask& task,
                  std::vector<TInputFile>& inputs, std::vector<TOutputFile>& outputs);

} // namespace kestrel

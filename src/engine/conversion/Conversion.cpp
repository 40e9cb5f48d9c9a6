/*
 * Runs one conversion from start to finish: the planner fills the plan, the headers are written,
 * and the plan is built into a graph of stages. A progress reporter and a scheduler are then made
 * over that graph, and the scheduler's run does the work. Afterwards every muxer writes its
 * trailer, a last progress report goes out and the codecs are closed, and only then is a read
 * error or an empty output raised as an exception. CloseCodecs tears the parts down in the order
 * the threads need and also runs from the destructor.
 */
#include "Conversion.h"

#include "Graph.h"
#include "Planner.h"
#include "ProgressReporter.h"
#include "Scheduler.h"
#include "common/MainThreadDispatcher.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

#include <algorithm>

namespace kestrel {

TConversion::TConversion(IConversionTask& task, TConversionSetup setup)
    : m_task(task),
      m_setup(std::move(setup)), m_nodes{task, m_setup.Settings, m_setup.Settings.StartTime} {}

TConversion::~TConversion() {
    CloseCodecs();
}

void TConversion::Transcode() {
    const TPendingSettings& p = m_setup.Settings;
    TPlanner planner(
        {m_task, p, m_setup.InputFiles, m_setup.OutputFiles, m_setup.Join, m_setup.ScalerFlags});
    planner.Plan(m_plan);
    // The counters get the plan's header bytes before the graph and reporter that share them are
    // made.
    m_counters.HeaderBytes = m_plan.HeaderBytes;
    WriteHeaders(p, m_task, m_setup.InputFiles, m_setup.OutputFiles);
    logMapping();

    // A conversion on the main thread keeps its pictures there: a preview handed over from
    // another thread would wait for the main thread, which waits for the conversion.
    const IMainThreadDispatcher* dispatcher = MainThreadDispatcher();
    const TGraphSetup graphSetup{m_nodes, m_failures, m_setup.InlineStages,
                                 dispatcher != nullptr && dispatcher->isMainThread(),
                                 m_task.VideoHooked()};
    m_graph = std::make_unique<TGraph>(m_plan, m_counters, graphSetup);
    if (p.Verbose >= 0) {
        TEngineLogger& log = TEngineLogger::GlobalLogger();
        log.Log(m_task.LogSender(), TLogLevel::llVerbose, "Graph:");
        for (const std::string& line : m_graph->Describe()) {
            log.Log(m_task.LogSender(), TLogLevel::llVerbose, "  " + line);
        }
    }

    m_progress = std::make_unique<TProgressReporter>(m_task, p, m_counters, m_setup.TotalDuration);
    // The reporter is started on the graph's muxers before the scheduler runs.
    m_progress->Start(m_graph->Muxers());
    m_scheduler = std::make_unique<TScheduler>(
        *m_graph,
        TSchedulerSetup{m_nodes, m_failures, *m_progress, m_setup.Join, m_setup.ProgressInterval});
    m_scheduler->Run();
    for (TMuxNode* mux : m_graph->Muxers()) {
        mux->Muxer().WriteTrailer();
    }
    m_progress->Report(-1, true);
    // Taken before CloseCodecs, which destroys the scheduler that holds it.
    const std::string readError = m_scheduler->ReadError();
    CloseCodecs();
    // Raised only after trailers are written and codecs closed, so the files are ended even on a
    // read failure.
    if (!readError.empty()) {
        throw EngineException(readError);
    }
    const bool nothingWritten =
        std::all_of(m_setup.OutputFiles.begin(), m_setup.OutputFiles.end(),
                    [](const TOutputFile& output) { return output.PacketsWritten == 0; });
    // A requested stop accounts for an empty output, so no error is raised then.
    if (nothingWritten && !m_task.StopRequested()) {
        throw EngineException("nothing could be decoded from the input, so nothing was written");
    }
}

void TConversion::logMapping() const {
    if (m_setup.Settings.Verbose < 0) {
        return;
    }
    TEngineLogger& log = TEngineLogger::GlobalLogger();
    log.Log(m_task.LogSender(), TLogLevel::llVerbose, "Stream mapping:");
    for (const TPlannedOutput& output : m_plan.Outputs) {
        // Only the first source of each output is named in the log.
        const TPlannedInput& input =
            m_plan.Inputs[static_cast<std::size_t>(output.Sources.front())];
        log.LogFmt(m_task.LogSender(), TLogLevel::llVerbose, "  Stream #%d.%d -> #%d.%d (%s)",
                   input.FileIndex, input.Stream->index, output.FileIndex,
                   output.Spec->Stream->index,
                   output.Encoding() ? output.Spec->Encoder->codec->name : "copy");
    }
}

void TConversion::CloseCodecs() {
    // The threads end before the stages they run go; the codec-context deleter holds the
    // codec lock while it closes.
    m_scheduler.reset();
    m_graph.reset();
    m_progress.reset();
    // Each reset leaves a null behind and EncoderOpen false, so a second call finds nothing left
    // to free.
    for (TPlannedOutput& output : m_plan.Outputs) {
        output.Filter.reset();
        if (output.Spec->Encoder) {
            // The statistics given to pass 2 are ours to free.
            av().util.av_freep(&output.Spec->Encoder->stats_in);
        }
        output.Encoder.reset();
        output.Spec->Encoder.reset();
        output.EncoderOpen = false;
    }
    for (TPlannedInput& input : m_plan.Inputs) {
        input.Decoder.reset();
    }
}

} // namespace kestrel

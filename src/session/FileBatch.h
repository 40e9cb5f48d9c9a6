// Turning source records into the engine's tasks of one batch; shared by the program and
// kestrel-cli.
#pragma once

#include "TaskEndText.h"
#include "common/MessageBoxes.h"
#include "common/SourceRecord.h"
#include "editing/EffectPlan.h"
#include "engine/component/EngineComponent.h"
#include "profiles/OptionBuilder.h"
#include "profiles/ProfileStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

// One queued task: entry k is engine task k.
struct TBatchTask {
    int Row = -1; // the source's row in the caller's list
    std::string Source;
    std::string Output;
    std::int64_t PlannedUs = -1;             // the length the task converts; -1 when unknown
    std::shared_ptr<const TEffectPlan> Plan; // what the hook draws; set when it asked for one
    std::string SourceName;         // for messages: the file's path, or the DVD title and its root
    std::string Input;              // the engine's name of the input ("opendvd:" for a title)
    std::int64_t SourceStartUs = 0; // where in the source (file or title) the output begins
};

// What a task that did not finish is known by, as its end is told: its names, the engine's error,
// where its output begins in the source. The caller adds what it saw of the run.
TTaskEnd UnfinishedTaskEnd(const TBatchTask& task, bool failed, const std::string& error);

// The frame hook draws effects and watermarks; a task asks for it only when it has something to
// draw (an effect off its neutral value, or any layer with a text or an image), since hooked
// frames cost a picture conversion each way.
bool NeedsCustomHook(const TlvFilesRecord& source);

// Sets the zoom a batch converts the source with: the profile's "parazoom", unless the zoom was
// chosen for this source in the crop dialog. Every batch start calls it before building options.
void TakeProfileZoom(TlvFilesRecord& source, const TProfileStore& store, int profileCode);

// Why the record's crop leaves less than 10 x 10 pixels of a width x height picture; nothing
// when it leaves enough or the size is unknown.
std::optional<std::string> CropProblem(const TlvFilesRecord& source, int width, int height);

// The length a task converts: the trim length, else what follows the trim start; -1 when the
// source's length is unknown and there is no trim length.
std::int64_t PlannedLength(const TlvFilesRecord& source, std::int64_t sourceDurationUs);

// Why a source cannot be converted by a profile that copies its streams: the edits that would
// need re-encoding; nothing when it has none.
std::optional<std::string> CopyProblem(const TlvFilesRecord& source);

// "<name> - Chapter 07": an output of one chapter of a title split by chapters.
std::string ChapterOutputName(const std::string& name, int chapter);

// Builds one batch on the main thread of an idle engine. Output names are free on disk and
// unique within the batch. A source that fails anywhere is not queued, so the tasks stay in
// step with Tasks().
class TBatchBuilder {
public:
    TBatchBuilder(TEngine& engine, const TProfileStore& store, int profileCode, std::string folder,
                  IMessageBoxes& messages, TBuilderLog log = {});

    // Probes the record's file and queues it; the reason when it was not queued.
    std::optional<std::string> AddFile(int row, const TlvFilesRecord& source);
    // Queues the record's DVD title (its TitleIndex) of the root with the row's streams, tracks
    // and chapters, one task per chapter when it is split; the reason when it was not queued.
    // The plug-in must be loaded.
    std::optional<std::string> AddDVDTitle(int row, const std::string& caption,
                                           const TlvFilesRecord& source, const std::string& root);
    // Where the watermark layers' pictures come from; a source with layers fails without one.
    void SetLayerSource(ILayerSource* source) { m_layers = source; }
    // Queues a prepared input (a file or a DVD title) with the record's trim and hook request,
    // and the effect plan the hook applies (a layer that cannot be made fails the source).
    std::optional<std::string> Queue(int row, const std::string& caption,
                                     const TlvFilesRecord& source, TInputOptions& input,
                                     TOutputOptions& output, std::int64_t sourceDurationUs);
    // A name for the source in the output folder that no file and no queued task has, claimed
    // on disk at once (ClaimOutputNameIn); Queue gives the claim back when it fails.
    std::string OutputName(const std::string& sourceName) const;
    // Replaces OutputName's rule: given the source's name (a path or a caption) and the suffix,
    // the claimed name to write to.
    using TOutputNamer =
        std::function<std::string(const std::string& sourceName, const std::string& suffix)>;
    void SetOutputNamer(TOutputNamer namer) { m_namer = std::move(namer); }

    const std::vector<TBatchTask>& Tasks() const { return m_tasks; }
    int Code() const { return m_code; }
    const TProfileStore& Store() const { return m_store; }

private:
    std::optional<std::string> addTitle(int row, const std::string& caption,
                                        const TlvFilesRecord& source, const std::string& root);

    TEngine& m_engine;
    const TProfileStore& m_store;
    int m_code;
    std::string m_folder;
    IMessageBoxes& m_messages;
    TBuilderLog m_log;
    ILayerSource* m_layers = nullptr;
    TOutputNamer m_namer;
    std::vector<TBatchTask> m_tasks;
};

} // namespace kestrel

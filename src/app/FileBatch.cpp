// Turning source records into the engine's tasks of one batch; shared by the program and
// kestrel-cli.
#include "FileBatch.h"

#include "OutputNaming.h"

#include <algorithm>

namespace kestrel {

namespace {

// For a builder that was given no layer source: layers cannot be made, so the source fails
// rather than convert without them.
ILayerSource& noLayers() {
    // Both overrides fill in the same reason and return false. A builder without a layer source
    // therefore cannot draw any text or image watermark layer.
    class TNoLayers : public ILayerSource {
    public:
        bool RenderText(const TWmRec&, TOverlay&, std::string& reason) override {
            reason = "watermark layers cannot be drawn here";
            return false;
        }
        bool LoadImage(const std::string&, TOverlay&, std::string& reason) override {
            reason = "watermark layers cannot be drawn here";
            return false;
        }
    };
    // This is a function-local static, built on first use and then shared by every builder that
    // has no layer source. The class has no fields, so sharing it carries no state from one
    // builder to another.
    static TNoLayers none;
    return none;
}

} // namespace

// Brightness and saturation at 255, and contrast and exposure at 0, count as untouched. Any other
// value needs the hook, and so does any watermark for which HasLayerContent holds. For example,
// Brightness 250 alone is enough to turn the hook on.
bool NeedsCustomHook(const TlvFilesRecord& source) {
    return source.Brightness != 255 || source.Contrast != 0 || source.Saturation != 255 ||
           source.Exposure != 0 ||
           std::any_of(source.WaterMarks.begin(), source.WaterMarks.end(), HasLayerContent);
}

// A negative TrimStart counts as 0. Example: duration 10000000, TrimStart 3000000 and TrimLength
// 9000000 give rest 7000000, and 7000000 is returned. With TrimLength 0 the rest is returned. With
// a duration of 0 or less, TrimLength is returned, or -1 when there is no trim length either.
std::int64_t PlannedLength(const TlvFilesRecord& source, std::int64_t sourceDurationUs) {
    const std::int64_t start = std::max<std::int64_t>(source.TrimStart, 0);
    const std::int64_t rest =
        sourceDurationUs > 0 ? std::max<std::int64_t>(sourceDurationUs - start, 0) : -1;
    if (source.TrimLength > 0) {
        return rest >= 0 ? std::min(source.TrimLength, rest) : source.TrimLength;
    }
    return rest;
}

TBatchBuilder::TBatchBuilder(TEngine& engine, const TProfileStore& store, int profileCode,
                             std::string folder, IMessageBoxes& messages, TBuilderLog log)
    : m_engine(engine), m_store(store), m_code(profileCode), m_folder(std::move(folder)),
      m_messages(messages), m_log(std::move(log)) {}

// The name gets the profile's extension. The predicate reports a name as in use when a task
// already queued in this batch writes to it.
std::string TBatchBuilder::OutputName(const std::string& sourceName) const {
    return ClaimOutputNameIn(
        m_folder, sourceName, "." + m_store.FileExt(m_code), [this](const std::string& name) {
            return std::any_of(m_tasks.begin(), m_tasks.end(),
                               [&](const TBatchTask& task) { return task.Output == name; });
        });
}

std::optional<std::string> TBatchBuilder::AddFile(int row, const TlvFilesRecord& record) {
    TMediaProbe& probe = m_engine.Probe();
    // The probe's error is read before Close, so the reason returned is the one from the load.
    if (!probe.LoadFile(record.SourceFile)) {
        const std::string reason = probe.LastError();
        probe.Close();
        return reason;
    }
    TSourcePicture picture;
    picture.VideoStreamCount = probe.VideoStreamCount();
    // Width, height and bit rate are filled only when the file has a video stream. A negative bit
    // rate is stored as 0.
    if (picture.VideoStreamCount > 0) {
        TVideoStreamInfo video;
        probe.GetVideoStreamInfo(-1, video);
        picture.Width = video.Width;
        picture.Height = video.Height;
        picture.BitRate = std::max(0, video.BitRate);
    }
    TFileStreamInfo file;
    probe.GetFileStreamInfo(file);
    // Only file.Duration is used after this point; it goes to Queue as the source duration.
    probe.Close();

    // This works on a copy, so the caller's record stays unchanged. Zoom is overwritten from the
    // profile's parazoom choice.
    TlvFilesRecord source = record;
    source.Zoom = m_store.Choice(m_code, "parazoom", "lbox");
    TInputOptions input;
    input.FileName = source.SourceFile;
    TOutputOptions output;
    output.FileName = OutputName(source.SourceFile);
    try {
        // When building the options throws, the name claimed by OutputName is released before the
        // message is returned as the reason.
        BuildOutputOptions(source, m_code, output, picture, input, m_store, m_messages, m_log);
    } catch (const std::exception& failure) {
        ReleaseOutputClaim(output.FileName);
        return std::string(failure.what());
    }
    return Queue(row, source.SourceFile, source, input, output, file.Duration);
}

// Returns nullopt once the task is added and recorded; otherwise it returns the reason. The steps
// run in this order: trims, effect plan, engine task, output file.
std::optional<std::string> TBatchBuilder::Queue(int row, const std::string& caption,
                                                const TlvFilesRecord& source, TInputOptions& input,
                                                TOutputOptions& output,
                                                std::int64_t sourceDurationUs) {
    // Only positive trims are passed on. Zero or a negative value leaves the options' own values
    // as they are.
    if (source.TrimStart > 0) {
        input.StartTime = source.TrimStart;
    }
    if (source.TrimLength > 0) {
        output.Duration = source.TrimLength;
    }
    std::shared_ptr<const TEffectPlan> plan;
    if (NeedsCustomHook(source)) {
        try {
            plan = BuildEffectPlan(source, m_layers != nullptr ? *m_layers : noLayers());
        } catch (const TEffectPlanError& failure) {
            ReleaseOutputClaim(output.FileName);
            return std::string(failure.what());
        }
        // The hook flag is set only after the plan was built without error.
        output.CustomHook = true;
    }
    const int task = m_engine.AddTask(input.FileName, &input);
    // A negative task number means the engine refused the input; the claimed name is released.
    if (task < 0) {
        ReleaseOutputClaim(output.FileName);
        return m_engine.LastError();
    }
    if (!m_engine.SetOutputFile(task, output.FileName, &output)) {
        const std::string reason = m_engine.LastError();
        // A task whose output cannot be set is removed again, so the engine keeps no task that has
        // no record in m_tasks.
        m_engine.RemoveTask(task);
        return reason;
    }
    m_tasks.push_back(
        {row, caption, output.FileName, PlannedLength(source, sourceDurationUs), std::move(plan)});
    return std::nullopt;
}

} // namespace kestrel

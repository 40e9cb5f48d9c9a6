// Turning source records into the engine's tasks of one batch; shared by the program and
// kestrel-cli.
#include "FileBatch.h"

#include "DVDTitles.h"
#include "OutputNaming.h"
#include "ProfileEncoders.h"
#include "RowSource.h"
#include "TaskEndText.h"
#include "common/FileAccess.h"
#include "dvd/DVDPlugIn.h"
#include "engine/conversion/SourceAnalysis.h"
#include "profiles/Catalogue.h"
#include "profiles/TrackCapacity.h"

#include <algorithm>

namespace kestrel {

namespace {

// For a builder that was given no layer source: layers cannot be made, so the source fails
// rather than convert without them.
ILayerSource& noLayers() {
    // Both methods refuse with a reason, so no text or image layer can be made through this
    // source; a builder left without SetLayerSource therefore fails a source that has layers
    // instead of converting it without them.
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
    // A function-local static: one stateless instance, built on first use, serves every builder
    // that has no layer source.
    static TNoLayers none;
    return none;
}

// Looks at the pictures as the profile's automatic crop and deinterlacing need.
TPictureFindings lookAtPictures(const std::string& input, const TProfileStore& store, int code) {
    // PictureLooks says which detections the profile's automatic crop and deinterlacing want. Each
    // wanted detection is given the input path and reads it itself; an unwanted one is not run and
    // leaves its finding at its default.
    const TPictureLooks looks = PictureLooks(store, code);
    TPictureFindings found;
    if (looks.Bars) {
        found.Bars = DetectBlackBars(input);
    }
    if (looks.Cadence) {
        found.Cadence = DetectFieldCadence(input);
    }
    return found;
}

// A title's pixel shape, from the display aspect its tables give for its frame.
TSampleAspect dvdSampleAspect(const TDVDTitleInfo& info) {
    // A zero or negative aspect term or frame size gives a default-constructed aspect, so no ratio
    // is formed from an unknown value.
    if (info.AspectX <= 0 || info.AspectY <= 0 || info.Width <= 0 || info.Height <= 0) {
        return {};
    }
    // The pixel shape is the display aspect divided by the frame's width/height, i.e.
    // AspectX*Height : AspectY*Width, in long. Example: 4:3 at 720x480 gives 1920:2160, which is
    // 8:9; 16:9 at 720x576 gives 9216:6480, which is 64:45.
    return {long{info.AspectX} * info.Height, long{info.AspectY} * info.Width};
}

// Joins option lines with a newline; the first line gets no leading separator.
void appendOption(std::string& text, const std::string& line) {
    text += (text.empty() ? "" : "\n") + line;
}

// Pads single digits: 7 gives "07", 12 gives "12".
std::string twoDigits(int number) {
    return (number < 10 ? "0" : "") + std::to_string(number);
}

} // namespace

std::optional<std::string> CopyProblem(const TlvFilesRecord& source) {
    // Collects one label per edit that a stream copy cannot carry, in a fixed order. The picture
    // effects count as edits when they are off the same neutral values NeedsCustomHook tests:
    // brightness and saturation 255, contrast and exposure 0.
    std::vector<std::string> edits;
    if (source.CropTop != 0 || source.CropBottom != 0 || source.CropLeft != 0 ||
        source.CropRight != 0) {
        edits.emplace_back("crop");
    }
    // A zoom counts only when it was chosen for this source and is not "full". AddFile and
    // addTitle call TakeProfileZoom first, so a zoom taken from the profile (ZoomChosen false)
    // never counts here.
    if (source.ZoomChosen && source.Zoom != "full") {
        edits.emplace_back("zoom");
    }
    if (source.Brightness != 255 || source.Contrast != 0 || source.Saturation != 255 ||
        source.Exposure != 0) {
        edits.emplace_back("picture effects");
    }
    if (std::any_of(source.WaterMarks.begin(), source.WaterMarks.end(), HasLayerContent)) {
        edits.emplace_back("watermarks");
    }
    // A nonzero SubtitleStreamId is a subtitle drawn into the picture; subtitles kept as tracks
    // are not tested here.
    if (source.SubtitleStreamId != 0) {
        edits.emplace_back("subtitle drawn into the picture");
    }
    if (edits.empty()) {
        return std::nullopt;
    }
    std::string list;
    // Joins the labels as a sentence: one label stands alone, two give "crop and zoom", three give
    // "crop, zoom and watermarks".
    for (std::size_t i = 0; i < edits.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == edits.size() ? " and " : ", ") + edits[i];
    }
    return "The profile copies the original streams without re-encoding, so its " + list +
           " cannot be applied; remove them or choose another profile";
}

// Chapter 7 of "Movie" gives "Movie - Chapter 07"; chapter 12 gives "Movie - Chapter 12".
std::string ChapterOutputName(const std::string& name, int chapter) {
    return name + " - Chapter " + twoDigits(chapter);
}

TTaskEnd UnfinishedTaskEnd(const TBatchTask& task, bool failed, const std::string& error) {
    TTaskEnd end;
    // Queue always sets SourceName, to the caption or, for a title, to TitleSourceName; the
    // fallback to Source covers a task whose name is empty.
    end.SourceName = task.SourceName.empty() ? task.Source : task.SourceName;
    end.Input = task.Input;
    // rfind from position 0 matches the prefix only at the start, so a task counts as DVD when its
    // engine input name begins with kOpenDVDPrefix.
    end.IsDVD = task.Input.rfind(kOpenDVDPrefix, 0) == 0;
    end.Output = task.Output;
    end.Failed = failed;
    end.Error = error;
    end.SourceStartUs = task.SourceStartUs;
    return end;
}

bool NeedsCustomHook(const TlvFilesRecord& source) {
    // Crop, zoom and a drawn subtitle do not ask for the hook here; only the effects and layers
    // do.
    return source.Brightness != 255 || source.Contrast != 0 || source.Saturation != 255 ||
           source.Exposure != 0 ||
           std::any_of(source.WaterMarks.begin(), source.WaterMarks.end(), HasLayerContent);
}

void TakeProfileZoom(TlvFilesRecord& source, const TProfileStore& store, int profileCode) {
    // A zoom chosen in the crop dialog is kept; otherwise the profile's "parazoom" choice is
    // taken, with "lbox" passed as the fallback.
    if (!source.ZoomChosen) {
        source.Zoom = store.Choice(profileCode, "parazoom", "lbox");
    }
}

std::optional<std::string> CropProblem(const TlvFilesRecord& source, int width, int height) {
    // A size of zero or less means the picture's size is unknown (for example a file with no video
    // stream), so nothing is checked.
    constexpr int kLeast = 10;
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    // A crop wider or taller than the picture gives a negative kept size, which also fails the
    // test and is printed as it is. Example: 720x480 cropped 360 left and 355 right leaves 5x480,
    // refused.
    const int keptWidth = width - source.CropLeft - source.CropRight;
    const int keptHeight = height - source.CropTop - source.CropBottom;
    if (keptWidth >= kLeast && keptHeight >= kLeast) {
        return std::nullopt;
    }
    return "the crop leaves " + std::to_string(keptWidth) + "x" + std::to_string(keptHeight) +
           " of the " + std::to_string(width) + "x" + std::to_string(height) +
           " picture; at least 10x10 must be left";
}

std::int64_t PlannedLength(const TlvFilesRecord& source, std::int64_t sourceDurationUs) {
    // A negative trim start counts as 0. Example: a 600 s source with trim start 100 s gives 500
    // s; a trim length of 800 s is cut to those 500 s; a start past the end gives 0; an unknown
    // duration with trim length 30 s gives 30 s, without one -1.
    const std::int64_t start = std::max<std::int64_t>(source.TrimStart, 0);
    const std::int64_t rest =
        sourceDurationUs > 0 ? std::max<std::int64_t>(sourceDurationUs - start, 0) : -1;
    if (source.TrimLength > 0) {
        return rest >= 0 ? std::min(source.TrimLength, rest) : source.TrimLength;
    }
    return rest;
}

// The folder becomes a literal path once, so every name OutputName builds starts from it.
TBatchBuilder::TBatchBuilder(TEngine& engine, const TProfileStore& store, int profileCode,
                             std::string folder, IMessageBoxes& messages, TBuilderLog log)
    : m_engine(engine), m_store(store), m_code(profileCode), m_folder(LiteralFilePath(folder)),
      m_messages(messages), m_log(std::move(log)) {}

std::string TBatchBuilder::OutputName(const std::string& sourceName) const {
    // An installed namer replaces the whole rule, including the check against queued tasks and the
    // notice about shortened names.
    if (m_namer) {
        return m_namer(sourceName, "." + m_store.FileExt(m_code));
    }
    // The taken test refuses names already given to a queued task, so two sources with the same
    // stem in one batch get "_(new)" and "_(new_1)". The name is claimed on disk at once, so every
    // later failure of the source releases it.
    std::string name = ClaimOutputNameIn(
        m_folder, sourceName, "." + m_store.FileExt(m_code), [this](const std::string& output) {
            return std::any_of(m_tasks.begin(), m_tasks.end(),
                               [&](const TBatchTask& task) { return task.Output == output; });
        });
    // True when the returned file name no longer begins with the source's whole stem, which
    // happens when the stem was cut to fit the name limit.
    if (m_log && IsShortenedOutputName(sourceName, name)) {
        m_log(sourceName + ": the name is too long for an output file; it is shortened to " +
              name);
    }
    return name;
}

std::optional<std::string> TBatchBuilder::AddFile(int row, const TlvFilesRecord& record) {
    // A missing encoder fails before the probe opens the file, so nothing needs closing or
    // releasing.
    if (auto missing = MissingEncoderMessage(m_store, m_code)) {
        return missing;
    }
    TMediaProbe& probe = m_engine.Probe();
    const std::string path = LiteralFilePath(record.SourceFile);
    // The probe is closed on the failing path as well as after the reads below, leaving the
    // engine's probe free for the next source.
    if (!probe.LoadFile(path)) {
        const std::string reason = probe.LastError();
        probe.Close();
        return reason;
    }
    TSourcePicture picture;
    picture.VideoStreamCount = probe.VideoStreamCount();
    if (picture.VideoStreamCount > 0) {
        TVideoStreamInfo video;
        // Size, bit rate and pixel shape are read only when there is a video stream; an audio-only
        // file keeps a zero size, which CropProblem leaves unchecked. A negative bit rate is taken
        // as 0.
        probe.GetVideoStreamInfo(-1, video);
        picture.Width = video.Width;
        picture.Height = video.Height;
        picture.BitRate = std::max(0, video.BitRate);
        picture.Aspect = {video.SampleAspectNum, video.SampleAspectDen};
    }
    TFileStreamInfo file;
    probe.GetFileStreamInfo(file);
    // Closed before the picture detections, which are given the path rather than the probe.
    probe.Close();
    if (const auto problem = CropProblem(record, picture.Width, picture.Height)) {
        return record.SourceFile + ": " + *problem;
    }

    // Without a video stream there is nothing to look at, so the findings stay at their defaults.
    const TPictureFindings found = picture.VideoStreamCount > 0
                                       ? lookAtPictures(path, m_store, m_code)
                                       : TPictureFindings{};

    // The profile zoom goes into this copy; the caller's record keeps its own zoom.
    TlvFilesRecord source = record;
    TakeProfileZoom(source, m_store, m_code);
    // Checked before any output name is claimed, so this failure has no claim to give back.
    if (CopiesStreams(m_code)) {
        if (const auto problem = CopyProblem(source)) {
            return record.SourceFile + ": " + *problem;
        }
    }
    TInputOptions input;
    input.FileName = path;
    TOutputOptions output;
    // From here on each failure releases this claim: the catch below does, and Queue does on its
    // own failures.
    output.FileName = OutputName(source.SourceFile);
    try {
        BuildOutputOptions(source, m_code, output, picture, input, m_store, m_messages, m_log,
                           found);
    } catch (const std::exception& failure) {
        ReleaseOutputClaim(output.FileName);
        return std::string(failure.what());
    }
    // Profiles that keep all tracks by default get "alltracks=1" only when their container holds
    // more than one audio track.
    if (KeepsAllTracksByDefault(m_code) && TrackCapacity(m_store, m_code).AudioTracks > 1) {
        appendOption(output.ExtraOptions, "alltracks=1");
    }
    // The probe's duration lets PlannedLength in Queue take the trim off the file's length.
    return Queue(row, source.SourceFile, source, input, output, file.Duration);
}

std::optional<std::string> TBatchBuilder::AddDVDTitle(int row, const std::string& caption,
                                                      const TlvFilesRecord& record,
                                                      const std::string& root) {
    if (auto missing = MissingEncoderMessage(m_store, m_code)) {
        return missing;
    }
    // An unsplit row is one task covering its own chapter range.
    if (!record.SplitChapters) {
        return addTitle(row, caption, record, root);
    }
    // One output per chapter, each with the row's tracks.
    const int count = std::max(record.TitleInfo.ChapterCount, 1);
    const int from = std::clamp(record.ChapterFrom > 0 ? record.ChapterFrom : 1, 1, count);
    const int to = std::clamp(record.ChapterTo > 0 ? record.ChapterTo : count, from, count);
    // Each chapter is queued as an unsplit one-chapter record of its own. The first failure stops
    // the loop and is returned; chapters queued before it stay queued.
    for (int chapter = from; chapter <= to; ++chapter) {
        TlvFilesRecord part = record;
        part.SplitChapters = false;
        part.ChapterFrom = chapter;
        part.ChapterTo = chapter;
        if (auto failure = addTitle(row, ChapterOutputName(caption, chapter), part, root)) {
            return failure;
        }
    }
    return std::nullopt;
}

std::optional<std::string> TBatchBuilder::addTitle(int row, const std::string& caption,
                                                   const TlvFilesRecord& record,
                                                   const std::string& root) {
    TDVDTitleInfo info;
    // The title is fetched from the plug-in again rather than taken from the stored TitleInfo.
    // TitleIndex counts from 0, the message from 1.
    if (!DVDGetTitle(record.TitleIndex, info)) {
        const std::string why = DVDLastMessage();
        return "Title #" + std::to_string(record.TitleIndex + 1) + " is invalid" +
               (why.empty() ? std::string() : ": " + why);
    }
    // The crop is checked against the frame size the plug-in gives now, not the listed record's.
    if (const auto problem = CropProblem(record, info.Width, info.Height)) {
        return problem;
    }
    TlvFilesRecord source = record;
    TakeProfileZoom(source, m_store, m_code);
    if (CopiesStreams(m_code)) {
        if (const auto problem = CopyProblem(source)) {
            return *problem;
        }
    }
    // The disc in the drive now must still have the row's tracks.
    TlvFilesRecord onDisc = source;
    // The stored choices are tested against the fresh title. The audio set is the kept tracks plus
    // the single chosen stream when one is set.
    onDisc.TitleInfo = info;
    std::vector<int> audio(source.AudioTracks.begin(), source.AudioTracks.end());
    if (source.AudioStreamId != 0) {
        audio.push_back(source.AudioStreamId);
    }
    if (const std::string missing =
            MissingTracks(onDisc, audio, {source.SubtitleTracks.begin(), source.SubtitleTracks.end()},
                          source.SubtitleStreamId);
        !missing.empty()) {
        return missing;
    }
    // FitTracks trims the kept streams to what the profile's container holds; what it drops is
    // only logged, never a failure.
    const TTrackCapacity capacity = TrackCapacity(m_store, m_code);
    std::string dropped;
    source = FitTracks(source, capacity.AudioTracks, capacity.SubtitleTracks, dropped);
    if (!dropped.empty() && m_log) {
        m_log(caption + ": " + ContainerName(m_store.FormatWord(m_code)) + " keeps " + dropped);
    }
    // One video stream, the title's frame size, bit rate 0 and the pixel shape from the title's
    // display aspect.
    const TSourcePicture picture{1, info.Width, info.Height, 0, dvdSampleAspect(info)};
    // Sets the plug-in to this title right before its task opens it, in Queue.
    const TRowInput prepared = PrepareRowSource(source, root);
    // The detections are given the prepared input name, the same name the engine task opens.
    const TPictureFindings found = lookAtPictures(prepared.FileName, m_store, m_code);
    TInputOptions input;
    input.FileName = prepared.FileName;
    input.ExtraOptions = prepared.ExtraOptions;
    TOutputOptions output;
    output.FileName = OutputName(caption);
    try {
        BuildDVDOutputOptions(source, m_code, output, picture, input, m_store, m_messages, m_log,
                              found);
    } catch (const std::exception& failure) {
        ReleaseOutputClaim(output.FileName);
        return std::string(failure.what());
    }
    // KeepsTracks decides from the fitted record, so "alltracks=1" is set only when tracks survive
    // FitTracks; kept subtitle tracks are copied as they are.
    if (KeepsTracks(source)) {
        appendOption(output.ExtraOptions, "alltracks=1");
    }
    if (!source.SubtitleTracks.empty()) {
        output.SubtitleCodec = "copy";
    }
    // A chapter range plays only its own chapters.
    const TChapterSpan span = ChapterSpan(source);
    // The chapter span's length comes first, then the title's whole length turned into
    // microseconds, else -1. Example: no span and 5400 s give 5 400 000 000.
    const double seconds = info.LengthSeconds;
    const std::int64_t length = span.LengthUs > 0 ? span.LengthUs
                                : seconds > 0     ? static_cast<std::int64_t>(seconds * 1e6)
                                                  : -1;
    // A failing Queue has already released the claim; only the message is rewritten under the
    // title's user-facing name.
    if (auto failure = Queue(row, caption, source, input, output, length)) {
        // The user knows the title by its root, not by the engine's "opendvd:" name.
        TTaskEnd named;
        named.SourceName = TitleSourceName(source.TitleIndex, root);
        named.Input = input.FileName;
        named.Error = *failure;
        return UserErrorText(named);
    }
    // Queue set SourceName to the caption and SourceStartUs to the trim start alone; the title is
    // named by its root, and the start is moved by where the chapter range begins in the title.
    m_tasks.back().SourceName = TitleSourceName(source.TitleIndex, root);
    m_tasks.back().SourceStartUs = span.StartUs + std::max<std::int64_t>(source.TrimStart, 0);
    return std::nullopt;
}

std::optional<std::string> TBatchBuilder::Queue(int row, const std::string& caption,
                                                const TlvFilesRecord& source, TInputOptions& input,
                                                TOutputOptions& output,
                                                std::int64_t sourceDurationUs) {
    // Only positive trims go into the options; zero or negative leaves the engine's defaults.
    if (source.TrimStart > 0) {
        input.StartTime = source.TrimStart;
    }
    if (source.TrimLength > 0) {
        output.Duration = source.TrimLength;
    }
    std::shared_ptr<const TEffectPlan> plan;
    // The plan is built before the engine task exists, so a layer that cannot be made leaves no
    // task to remove.
    if (NeedsCustomHook(source)) {
        try {
            plan = BuildEffectPlan(source, m_layers != nullptr ? *m_layers : noLayers());
        } catch (const TEffectPlanError& failure) {
            ReleaseOutputClaim(output.FileName);
            return std::string(failure.what());
        }
        output.CustomHook = true;
    }
    // A negative index is the engine's refusal; nothing was added, so only the claim is given
    // back.
    const int task = m_engine.AddTask(input.FileName, &input);
    if (task < 0) {
        ReleaseOutputClaim(output.FileName);
        return m_engine.LastError();
    }
    // The task just added is removed when its output cannot be set, so engine task k still matches
    // m_tasks entry k.
    if (!m_engine.SetOutputFile(task, output.FileName, &output)) {
        const std::string reason = m_engine.LastError();
        m_engine.RemoveTask(task);
        ReleaseOutputClaim(output.FileName);
        return reason;
    }
    // Appended only after both engine calls succeed, which keeps entry k equal to engine task k.
    // Source and SourceName both start as the caption.
    m_tasks.push_back({row, caption, output.FileName, PlannedLength(source, sourceDurationUs),
                       std::move(plan), caption, input.FileName,
                       std::max<std::int64_t>(source.TrimStart, 0)});
    return std::nullopt;
}

} // namespace kestrel

// The commands of kestrel-cli: profiles, probe and convert.
#include "ConvertCommand.h"

#include "StopSignals.h"

#include "CliSession.h"
#include "ProbeJson.h"

#include "app/GlobalUnit.h"
#include "app/Leftovers.h"
#include "app/Platform.h"
#include "app/SettingsKeys.h"
#include "common/FileAccess.h"
#include "common/IniFile.h"
#include "common/MainThreadDispatcher.h"
#include "common/MessageBoxes.h"
#include "common/NumberText.h"
#include "common/TextUtil.h"
#include "common/TimeText.h"
#include "dvd/DVDPlugIn.h"
#include "engine/component/EngineComponent.h"
#include "engine/media/EngineLogger.h"
#include "profiles/Catalogue.h"
#include "profiles/ChoiceRanges.h"
#include "profiles/OptionBuilder.h"
#include "session/BatchSession.h"
#include "session/OutputNaming.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

namespace kestrel::cli {
namespace {

// Every message of these commands goes through this, so each one gets the same "kestrel-cli: "
// prefix from PrintError.
void error(const std::string& text) {
    PrintError(text);
}

// Loads the engine's libraries from LibraryFolder() and, on failure, prints the engine's LastError
// text. RunProbe uses it; Prepare loads on its own so that the failure also reaches the progress
// report.
bool loadLibraries(TEngine& engine) {
    if (!engine.LoadLibraries(LibraryFolder())) {
        error(engine.LastError());
        return false;
    }
    return true;
}

} // namespace

void PrintError(const std::string& text) {
    // The newline is added here, so callers pass one line of text without an ending.
    std::fprintf(stderr, "kestrel-cli: %s\n", text.c_str());
}

// Caption and icon are ignored. A YesNo question is printed as a warning and answered Yes; any
// other button set is printed as a warning and answered Ok.
TMessageResult TConsoleMessages::Show(const std::string& text, const std::string&,
                                      TMessageButtons buttons, TMessageIcon) {
    if (buttons == TMessageButtons::YesNo) {
        PrintError("warning: " + text + " Answering yes.");
        return TMessageResult::Yes;
    }
    PrintError("warning: " + text);
    return TMessageResult::Ok;
}

TSettingsOverride::TSettingsOverride(const std::string& settingsFile, int code,
                                     const std::vector<std::pair<std::string, std::string>>& sets) {
    // Composed in a private folder that is gone again at once, then kept only in memory: a run
    // that is killed leaves no copy of the user's settings anywhere.
    const char* temporary = std::getenv("TMPDIR");
    // TMPDIR is used only when it is set and not empty; otherwise /tmp.
    const std::string base = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
    std::string folder = base + "/kestrel-cli-XXXXXX";
    // mkdtemp replaces the XXXXXX in the buffer in place, so folder then holds the real path. A
    // failure throws before any folder exists, with the system's reason.
    if (::mkdtemp(folder.data()) == nullptr) {
        const std::string reason = std::strerror(errno);
        throw std::runtime_error("cannot make a temporary settings folder in " + base + ": " +
                                 reason);
    }
    const std::string draft = folder + "/kestrel.ini";
    // A settings file that cannot be read counts as empty (value_or("")), so the --set choices
    // still end up in a fresh file of their own.
    const auto content = ReadWholeFile(settingsFile);
    std::optional<std::string> composed;
    if (ReplaceFileAtomically(draft, content.value_or(""))) {
        IniFile copy(draft);
        // Each --set pair goes into the section of the chosen profile code, in the order given on
        // the command line.
        for (const auto& [key, value] : sets) {
            copy.writeString(FormatSection(code), key, value);
        }
        composed = ReadWholeFile(draft);
    }
    // The folder is removed before either result is checked, so the throw below also leaves
    // nothing on disk.
    std::filesystem::remove_all(folder);
    // An anonymous memory file; MFD_CLOEXEC keeps its descriptor out of any program this process
    // starts.
    m_memory = ::memfd_create("kestrel-cli-settings", MFD_CLOEXEC);
    // Three failures end the same way: composing failed, memfd_create failed, or the write was
    // short.
    if (!composed || m_memory < 0 ||
        ::write(m_memory, composed->data(), composed->size()) !=
            static_cast<ssize_t>(composed->size())) {
        throw std::runtime_error("cannot keep this run's settings");
    }
    // Readers open the memory file through this /proc name. The name resolves only while m_memory
    // is open, that is, for this object's lifetime.
    m_path = "/proc/self/fd/" + std::to_string(m_memory);
}

TSettingsOverride::~TSettingsOverride() {
    // m_memory stays -1 unless memfd_create succeeded, so only a real descriptor is closed.
    if (m_memory >= 0) {
        ::close(m_memory);
    }
}

int RunProfiles() {
    TGlobalObject global;
    // Runs before the settings file is read, so the current code comes from the installed file.
    global.InstallDefaultSettings();
    const int current = IniFile(global.SettingsFile())
                            .readInteger(settings::kSection, settings::kFormatCode,
                                         StrToInt(settings::kFormatCodeDefault));
    // One line per catalogue code: code, tab, name, and a tab and * for the current one. For
    // example, with current code 5 its line reads "5<TAB>name<TAB>*".
    for (int code : ProfileCodes()) {
        std::printf("%d\t%s%s\n", code, ProfileName(code)->c_str(), code == current ? "\t*" : "");
    }
    return 0;
}

int RunProbe(const TArguments& arguments) {
    TEngine engine;
    if (!loadLibraries(engine)) {
        return 1;
    }
    // Quiet logging keeps the libraries' messages out of the listing; this command's own errors
    // still go to standard error.
    TEngineLogger::GlobalLogger().SetLogLevel(TLogLevel::llQuiet);
    int status = 0;
    bool first = true;
    std::string objects;
    for (const std::string& file : arguments.Files) {
        TMediaProbe probe;
        if (!probe.LoadFile(file)) {
            error(probe.LastError());
            status = 1;
            // A file that cannot be read sets status 1, but the remaining files are still probed.
            continue;
        }
        if (arguments.Json) {
            objects += (first ? "" : ",\n") + ProbeJson(probe);
        } else {
            std::printf("%s%s\n", first ? "" : "\n", probe.GetInfoText().c_str());
        }
        // first changes only after a readable file, so a failed first file leaves no leading comma
        // or blank line.
        first = false;
    }
    if (arguments.Json) {
        // One document, also when a file could not be read: those are told on standard error.
        std::printf("[%s]\n", objects.c_str());
    }
    return status;
}

// m_report already starts as the text report, set where the member is declared.
TCliSession::TCliSession() = default;

TCliSession::~TCliSession() {
    // Ended is called on every destruction, including when Prepare returned early.
    m_report->Ended();
    if (m_engine) {
        m_engine->ClearTasks();
    }
    // The callback, dispatcher and global object are unhooked here, so that nothing global still
    // refers to this session's members once it is gone.
    TEngineLogger::GlobalLogger().SetOnLog(nullptr);
    SetMainThreadDispatcher(nullptr);
    SetGlobalObject(nullptr);
}

std::optional<int> TCliSession::Prepare(const TArguments& arguments) {
    // Of these two, --progress=json wins; -q only makes the text report quiet.
    if (arguments.JsonProgress) {
        m_report = MakeJsonReport(); // first, so a run that fails before any task says so too
    } else if (arguments.Quiet) {
        m_report = MakeTextReport(true);
    }
    // Installed before any settings path below is asked for.
    SetGlobalObject(&m_global);
    // --defaults reads the settings a first start gets (the shipped file) instead of the user's,
    // so a script's result does not follow what was last chosen in the program.
    const std::string settingsFile =
        arguments.Defaults ? m_global.ShippedSettingsFile() : m_global.SettingsFile();
    // The user's settings are installed only when they are the ones to be read.
    if (!arguments.Defaults) {
        m_global.InstallDefaultSettings();
    }
    // Only a warning: an IniFile on an unreadable file gives the defaults.
    if (const auto problem = UnreadableFileReason(settingsFile)) {
        error("warning: " + settingsFile + ": " + *problem +
              "; no settings are read from it, the defaults are used");
    }
    IniFile settingsIni(settingsFile);
    // -p wins, then the stored FormatCode, then the built-in default.
    m_code = arguments.ProfileCode.value_or(settingsIni.readInteger(
        settings::kSection, settings::kFormatCode, StrToInt(settings::kFormatCodeDefault)));
    // Read again as text, because readInteger gives no sign of having fallen back. For example,
    // FormatCode "abc" is warned about, and the warning names the code that is used instead.
    const std::string storedCode =
        settingsIni.readString(settings::kSection, settings::kFormatCode, "");
    if (!arguments.ProfileCode && !storedCode.empty() && !ParseInt32(storedCode, true)) {
        error("warning: " + settingsFile + ": FormatCode \"" + storedCode +
              "\" is not a number; profile " + std::to_string(m_code) + " is used");
    }
    // An unknown code stops the run with status 1 before anything else is set up.
    if (!ProfileName(m_code)) {
        ReportFailure({}, "the current profile code " + std::to_string(m_code) +
                              " is not in the catalogue");
        return 1;
    }
    m_existing = arguments.Existing;
    m_chosenStem = !arguments.NameTemplate.empty();
    // Example for a profile that writes mp4: "out/clip.MP4" passes, since the comparison ignores
    // case, while "out/clip" (no dot) and "out/.mp4" (dot at 0) are refused with status 2.
    if (!arguments.OutputFile.empty()) {
        // The profile makes the container; a name saying another would only mislead.
        const std::string extension = TProfileStore(m_global.FormatFile(), {}).FileExt(m_code);
        const std::size_t slash = arguments.OutputFile.find_last_of('/');
        // With no slash, slash is npos and npos + 1 wraps to 0, so the whole argument is the name.
        const std::string name = arguments.OutputFile.substr(slash + 1);
        const std::size_t dot = name.find_last_of('.');
        const std::string given = dot == std::string::npos ? "" : name.substr(dot + 1);
        if (dot == std::string::npos || dot == 0 ||
            ToLowerAscii(given) != ToLowerAscii(extension)) {
            PrintError("--output " + arguments.OutputFile + ": profile " + std::to_string(m_code) +
                       " writes ." + extension + " files, so the name must end in ." + extension);
            return 2;
        }
        m_outputFile = LiteralFilePath(arguments.OutputFile);
        // The folder is the part up to and including the last slash; "out/clip.mp4" gives "out/",
        // and a bare "clip.mp4" gives ".".
        m_folder = slash == std::string::npos ? "." : arguments.OutputFile.substr(0, slash + 1);
    } else {
        m_folder = arguments.OutputFolder;
    }
    // With neither -o nor --output, --defaults uses the default folder; otherwise the stored
    // OutPutDir is used, with the same default as fallback.
    if (m_folder.empty()) {
        m_folder = arguments.Defaults
                       ? TGlobalObject::DefaultFolder()
                       : settingsIni.readString(settings::kSection, settings::kOutPutDir,
                                                TGlobalObject::DefaultFolder());
    }
    if (TrimBlanks(m_folder).empty()) {
        m_folder = TGlobalObject::DefaultFolder(); // an emptied OutPutDir means the default
    }
    // The folder is created first and then tested for writing; either failure is status 1.
    if (!CreateFolders(m_folder) || !TGlobalObject::CanWriteToFolder(m_folder)) {
        ReportFailure({}, "cannot write to the output folder " + m_folder);
        return 1;
    }
    // Leftovers are removed only from the output folder, and each one is named on standard error.
    for (const std::string& leftover : RemoveDeadRunLeftovers(m_folder)) {
        error("removed what a stopped run left: " + leftover);
    }
    // The dispatcher is installed before the engine exists, so the engine's events have a way back
    // to the main thread.
    SetMainThreadDispatcher(&m_dispatcher);
    m_engine = std::make_unique<TEngine>();
    if (!m_engine->LoadLibraries(LibraryFolder())) {
        ReportFailure({}, m_engine->LastError());
        return 1;
    }
    TEngineLogger& logger = TEngineLogger::GlobalLogger();
    const bool verbose = arguments.Verbose;
    // Without -v, only messages at error level pass.
    logger.SetLogLevel(verbose ? TLogLevel::llVerbose : TLogLevel::llError);
    // The callback keeps a reference to the process-wide logger, and the destructor clears it
    // again. The <= comparison lets through levels up to and including llError.
    logger.SetOnLog([&logger, verbose](TMediaComponent* sender, std::uint32_t, TLogLevel level,
                                       const std::string& line) {
        // The engine's own errors are told with their file below; the libraries' complaints
        // (whose sender is the logger) explain them. Asked for, the whole log goes too.
        if (verbose || (sender == &logger && level <= TLogLevel::llError)) {
            error(line);
        }
    });
    // A failure here throws std::runtime_error; it is not caught in Prepare and leaves it.
    m_choices = std::make_unique<TSettingsOverride>(settingsFile, m_code, arguments.Sets);
    // The store reads the format file together with this run's composed copy and the settings
    // file, so --set choices take effect without the user's file being written.
    m_store =
        std::make_unique<TProfileStore>(m_global.FormatFile(), m_choices->path(), settingsFile);
    // A quality or speed the profile's encoder cannot take is refused before anything runs.
    const std::string encoder =
        StoredOrDefaultChoice(*m_store, m_code, profilekeys::kVideoEncoder);
    // Quality and speed are each checked against the encoder the profile stores or defaults to.
    // The first problem found stops the run with status 2, and its message names the key and the
    // chosen value.
    for (const profilekeys::TParameterKeys* keys : {&profilekeys::kQuality, &profilekeys::kSpeed}) {
        const std::string chosen = StoredOrDefaultChoice(*m_store, m_code, *keys);
        if (const auto problem = EncoderChoiceProblem(encoder, keys->Value, chosen)) {
            ReportFailure({}, std::string(keys->Value) + " \"" + chosen + "\" " + *problem);
            return 2;
        }
    }
    // Kept for Source(), which builds every queued record from these copies.
    m_start = arguments.StartSeconds;
    m_length = arguments.LengthSeconds;
    m_jobs = arguments.Jobs;
    m_crop = arguments.Crop;
    m_effects = arguments.Effects;
    if (!arguments.WatermarkImage.empty()) {
        // Read once here for its size; a file that cannot be read stops the run before any task.
        TOverlay picture;
        std::string reason;
        if (!m_layerSource.LoadImage(arguments.WatermarkImage, picture, reason)) {
            ReportFailure({}, "Cannot read the watermark image " + arguments.WatermarkImage + ": " +
                                  reason);
            return 1;
        }
        // The picture keeps its own size. Its position is 0,0 unless --watermark-image-pos is
        // given, opacity is 255 unless given, and the span runs from second 0 to the largest
        // int32, which covers any video.
        TWmRec layer;
        layer.Kind = 1;
        layer.ImageFile = arguments.WatermarkImage;
        layer.ImageLeft = arguments.WatermarkPos ? (*arguments.WatermarkPos)[0] : 0;
        layer.ImageTop = arguments.WatermarkPos ? (*arguments.WatermarkPos)[1] : 0;
        layer.ImageWidth = picture.Width;
        layer.ImageHeight = picture.Height;
        layer.ImageOpacity = arguments.WatermarkOpacity.value_or(255);
        layer.StartSecond = 0;
        layer.EndSecond = std::numeric_limits<std::int32_t>::max();
        m_watermark = layer;
    }
    // The builder's own warnings reach standard error with a "warning: " prefix.
    m_batch =
        std::make_unique<TBatchBuilder>(*m_engine, *m_store, m_code, m_folder, m_messages,
                                        [](const std::string& line) { error("warning: " + line); });
    m_batch->SetLayerSource(&m_layerSource);
    // Names are planned (and skips decided) before a source is queued, in QueueFile and
    // QueueDVDTitle; the builder takes the planned one.
    m_batch->SetOutputNamer(
        [this](const std::string&, const std::string&) { return m_pendingOutput; });
    return std::nullopt;
}

std::optional<std::string> TCliSession::planOutput(const std::string& input,
                                                   const std::string& sourceName) {
    const std::string suffix = "." + m_store->FileExt(m_code);
    // A name counts as taken when a queued task ends as it. Through finalName, an --overwrite task
    // counts under its target, not under its replacement name.
    const auto planned = [this](const std::string& name) {
        const std::vector<TBatchTask>& tasks = m_batch->Tasks();
        return std::any_of(tasks.begin(), tasks.end(),
                           [&](const TBatchTask& task) { return finalName(task.Output) == name; });
    };
    const std::string folder = LiteralFilePath(m_folder);
    // Only this case picks a fresh name. The other cases, including --output with the NewName
    // setting, go on to test a fixed target.
    if (m_existing == TExisting::NewName && m_outputFile.empty()) {
        return m_chosenStem ? ClaimNamedOutputIn(folder, sourceName, suffix, planned)
                            : ClaimOutputNameIn(folder, sourceName, suffix, planned);
    }
    const std::string target = !m_outputFile.empty() ? m_outputFile
                                                     : PlannedOutputName(folder, sourceName, suffix,
                                                                         m_chosenStem, planned);
    // A partial file is another conversion making the same output right now.
    const bool exists = PathEntryExists(target) || PathEntryExists(target + kPartialOutputSuffix);
    if (!exists) {
        // Creating the partial file claims the name. Only a claim that fails while the partial
        // file is present is told as a clash with another conversion.
        if (!ClaimNewFile(target + kPartialOutputSuffix) &&
            PathEntryExists(target + kPartialOutputSuffix)) {
            ReportFailure(input, target + ": another conversion is writing this file");
            return std::nullopt;
        }
        return target;
    }
    switch (m_existing) {
    case TExisting::Skip:
        // A skip is a report entry, not a failure: Failed stays unchanged, which QueueFile relies
        // on.
        m_report->Skipped(
            TReportTask{-1, -1, input, target}, reason::kExists,
            input + ": skipped: " + target +
                (PathEntryExists(target) ? " exists" : " is being written by another run"));
        return std::nullopt;
    case TExisting::Overwrite: {
        if (PathEntryExists(target + kPartialOutputSuffix)) {
            ReportFailure(input, target + ": another conversion is writing this file");
            return std::nullopt;
        }
        // The new output is written under a separate name. The (replacement, target) pair lets
        // finalName and replaceTarget map it back once the task ends.
        std::string replacement = ClaimReplacementName(target);
        m_replacing.emplace_back(replacement, target);
        return replacement;
    }
    // Reached only with --output, since a NewName plan without it returned above; an existing
    // --output file is therefore refused.
    case TExisting::NewName:
        break;
    }
    ReportFailure(input, target + " exists; --overwrite replaces it, --skip-existing keeps it");
    return std::nullopt;
}

void TCliSession::dropPlan(const std::string& written) {
    // The builder gives the claim back only when it failed after asking for the name.
    ReleaseOutputClaim(written);
    // Removes the replacement pair as well, so finalName no longer maps this name.
    std::erase_if(m_replacing, [&](const auto& entry) { return entry.first == written; });
}

std::string TCliSession::finalName(const std::string& written) const {
    // A linear search; a name with no replacement pair is its own final name.
    for (const auto& [replacement, target] : m_replacing) {
        if (replacement == written) {
            return target;
        }
    }
    return written;
}

std::optional<std::string> TCliSession::replaceTarget(const std::string& written) {
    const std::string target = finalName(written);
    if (target == written) {
        return std::nullopt;
    }
    // POSIX rename puts the finished output in place of the target in one step. On failure, the
    // message says where the new output was kept.
    if (::rename(written.c_str(), target.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        return target + ": cannot be replaced (" + reason + "); the new output is kept as " +
               written;
    }
    return std::nullopt;
}

bool TCliSession::QueueFile(const TlvFilesRecord& source) {
    const std::string& file = source.SourceFile;
    // The failure count is compared before and after planning. A source that was skipped returns
    // true, and one that was told as failed returns false.
    const int failedBefore = m_report->Counts().Failed;
    const auto output = planOutput(file, file);
    if (!output) {
        return m_report->Counts().Failed == failedBefore;
    }
    m_pendingOutput = *output;
    if (const auto failure = m_batch->AddFile(0, source)) {
        dropPlan(*output);
        // The probe's messages name the file already.
        ReportFailure(file,
                      failure->find(file) == std::string::npos ? file + ": " + *failure : *failure);
        return false;
    }
    return true;
}

bool TCliSession::QueueDVDTitle(const std::string& caption, const TlvFilesRecord& source,
                                const std::string& root) {
    const int failedBefore = m_report->Counts().Failed;
    // The DVD root is the input for the report, and the caption is the source of the name.
    const auto output = planOutput(root, caption);
    if (!output) {
        return m_report->Counts().Failed == failedBefore;
    }
    m_pendingOutput = *output;
    if (const auto failure = m_batch->AddDVDTitle(0, caption, source, root)) {
        dropPlan(*output);
        ReportFailure(root, caption + ": " + *failure);
        return false;
    }
    return true;
}

TlvFilesRecord TCliSession::Source() const {
    TlvFilesRecord source;
    if (m_start) {
        // Seconds are turned into microseconds and truncated; for example, --start 1.5 gives
        // 1500000.
        source.TrimStart = static_cast<std::int64_t>(*m_start * 1e6);
    }
    if (m_length) {
        source.TrimLength = static_cast<std::int64_t>(*m_length * 1e6);
    }
    // Fields are set only when the option was given; otherwise the record keeps its own values.
    if (m_crop) {
        source.CropTop = m_crop->Top;
        source.CropBottom = m_crop->Bottom;
        source.CropLeft = m_crop->Left;
        source.CropRight = m_crop->Right;
    }
    if (m_effects) {
        source.Brightness = (*m_effects)[0];
        source.Contrast = (*m_effects)[1];
        source.Saturation = (*m_effects)[2];
        source.Exposure = (*m_effects)[3];
    }
    if (m_watermark) {
        source.WaterMarks.push_back(*m_watermark);
    }
    return source;
}

int RunConvert(const TArguments& arguments) {
    TCliSession session;
    if (const auto status = session.Prepare(arguments)) {
        return *status;
    }
    // The crop is checked against every file that opens and has video, before any file is queued.
    // The first problem found ends the run with status 2.
    if (arguments.Crop) {
        // A crop too large for any file is a usage error: nothing is converted.
        for (const std::string& file : arguments.Files) {
            TMediaProbe probe;
            TVideoStreamInfo video;
            if (probe.LoadFile(file) && probe.VideoStreamCount() > 0) {
                probe.GetVideoStreamInfo(-1, video);
                if (const auto problem = CropProblem(session.Source(), video.Width, video.Height)) {
                    error(file + ": --crop: " + *problem);
                    return 2;
                }
            }
        }
    }
    int status = 0;
    // A file that cannot be queued sets status 1, but the others are still queued and run.
    for (const std::string& file : arguments.Files) {
        TlvFilesRecord source = session.Source();
        source.SourceFile = file;
        if (!session.QueueFile(source)) {
            status = 1;
        }
    }
    return session.Run(status);
}

void TCliSession::ReportFailure(const std::string& input, const std::string& message) {
    // Indexes -1, -1 and an empty output mark an entry that belongs to no task.
    m_report->Failed(TReportTask{-1, -1, input, {}}, message);
    error(message);
}

int TCliSession::Run(int status) {
    const std::vector<TBatchTask>& planned = m_batch->Tasks();
    // Worked cases: nothing queued and nothing skipped with status 0 gives 1; everything skipped
    // with status 0 gives 0; a status of 1 stays 1.
    if (planned.empty()) {
        // Nothing to do is success only when every source was skipped on purpose.
        const bool allSkipped = m_report->Counts().Skipped > 0 && m_report->Counts().Failed == 0;
        return status == 0 && !allSkipped ? 1 : status;
    }
    using Clock = std::chrono::steady_clock;
    TEngine& engine = *m_engine;
    TProgressReport& report = *m_report;
    // The report shows each task's final name, so an --overwrite task appears under the file it
    // replaces.
    const auto reportTask = [&](int index) {
        const TBatchTask& task = planned[static_cast<std::size_t>(index)];
        return TReportTask{index, static_cast<int>(planned.size()), task.Source,
                           finalName(task.Output)};
    };
    TSessionEvents events;
    events.Started = [&](int index) { report.Started(reportTask(index)); };
    events.Progress = [&](const TSessionProgress& progress) {
        TReportProgress line;
        line.Percent = progress.Figures.Percent;
        line.Fps = progress.Figures.Fps;
        line.ElapsedSeconds = progress.ElapsedSeconds;
        line.Speed = progress.Figures.Speed;
        line.LeftSeconds = progress.Figures.LeftSeconds;
        line.Bytes = progress.Info.CurrentSize;
        line.PositionSeconds = static_cast<double>(progress.Info.CurrentDuration) / 1e6;
        const std::int64_t plannedUs = planned[static_cast<std::size_t>(progress.Index)].PlannedUs;
        // The planned length wins when positive, then the engine's total; -1 means the length is
        // unknown. For example, 90000000 microseconds gives 90.0 seconds.
        const std::int64_t lengthUs = plannedUs > 0 ? plannedUs : progress.Info.TotalDuration;
        line.DurationSeconds = lengthUs > 0 ? static_cast<double>(lengthUs) / 1e6 : -1;
        report.Progress(reportTask(progress.Index), line);
    };
    int finished = 0;
    events.TaskEnded = [&](const TTaskReport& ended) {
        // A finished task whose replacement cannot be renamed is reported failed and is not
        // counted in finished.
        if (ended.Outcome == TTaskOutcome::Finished) {
            const std::string& written = planned[static_cast<std::size_t>(ended.Index)].Output;
            if (const auto problem = replaceTarget(written)) {
                report.Failed(reportTask(ended.Index), *problem);
                error(*problem);
                return;
            }
            ++finished;
            report.Finished(reportTask(ended.Index), ended.ElapsedSeconds, ended.Bytes);
            return;
        }
        // Most texts name the source already.
        const std::string message = ended.Text.find(ended.End.SourceName) == std::string::npos
                                        ? ended.End.SourceName + ": " + ended.Text
                                        : ended.Text;
        // Failed tasks are told as failed. A task that ran and was stopped by a signal is told as
        // stopped. One that never started is told only as skipped in the report, with no line on
        // standard error.
        if (ended.Outcome == TTaskOutcome::Failed) {
            report.Failed(reportTask(ended.Index), message);
            error(message);
        } else if (ended.End.Ran) {
            report.Stopped(reportTask(ended.Index), reason::kSignal, message);
            error(message);
        } else {
            report.Skipped(reportTask(ended.Index), reason::kStopped, message);
        }
    };
    events.Ended = [&](const TBatchSummary&) {
        // Any task that did not finish makes the exit status 1.
        if (finished != static_cast<int>(planned.size())) {
            status = 1;
        }
    };
    // The event callbacks refer to this function's locals by reference; the engine hooks are
    // cleared before the return.
    TBatchSession session(engine, std::move(events));
    // Speeds and times left count working time only. A stopped process (Ctrl-Z, SIGSTOP) stops
    // the conversion with it; the continue signal tells so, and the stretch since this thread
    // last ran (it wakes at least every 200 ms) was no working time.
    Clock::time_point lastAwake = Clock::now();
    // For example, if the process wakes at t=0, is stopped for 30 s and is then continued, the
    // next wake takes the continue signal and adds about 30 s as a pause.
    const auto awake = [&] {
        const Clock::time_point now = Clock::now();
        if (TakeContinueSignal()) {
            session.AddPause(now - lastAwake);
        }
        lastAwake = now;
    };
    engine.SetOnProgress([&](TEngine&, const TProgressInfo& info) {
        awake();
        session.Progress(info);
    });
    engine.SetOnCustomHook([&session](TEngine&, THookInfo& info) { session.ApplyHook(info); });
    engine.SetOnTerminate(
        [&session](TEngine&, const TTerminateInfo& info) { session.Terminated(info); });

    session.Start(planned);
    // Tasks are planned first, then started at most m_jobs at a time.
    session.StartQueue(m_jobs);
    bool stopping = false;
    while (!session.DeliverReports()) {
        // Dispatched events run until a report is ready or a first stop signal arrives, waiting at
        // most 200 ms each round.
        m_dispatcher.pumpUntil(
            [&] { return session.ReportReady() || (StopSignalReceived() && !stopping); },
            std::chrono::milliseconds(200));
        awake();
        // Only the first stop signal stops the session; later ones are not acted on here.
        if (StopSignalReceived() && !stopping) {
            stopping = true;
            session.Stop(true);
        }
    }
    // The hooks are cleared because their callbacks refer to session and other locals that end
    // with this function.
    engine.SetOnProgress(nullptr);
    engine.SetOnCustomHook(nullptr);
    engine.SetOnTerminate(nullptr);
    return status;
}

} // namespace kestrel::cli

// The commands of kestrel-cli: profiles, probe and convert.
#include "ConvertCommand.h"

#include "StopSignals.h"

#include "CliSession.h"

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
#include "profiles/OptionBuilder.h"
#include "session/BatchSession.h"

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

void error(const std::string& text) {
    PrintError(text);
}

bool loadLibraries(TEngine& engine) {
    if (!engine.LoadLibraries(LibraryFolder())) {
        error(engine.LastError());
        return false;
    }
    return true;
}

} // namespace

void PrintError(const std::string& text) {
    std::fprintf(stderr, "kestrel-cli: %s\n", text.c_str());
}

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
    const std::string base = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
    std::string folder = base + "/kestrel-cli-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        const std::string reason = std::strerror(errno);
        throw std::runtime_error("cannot make a temporary settings folder in " + base + ": " +
                                 reason);
    }
    const std::string draft = folder + "/kestrel.ini";
    const auto content = ReadWholeFile(settingsFile);
    std::optional<std::string> composed;
    if (ReplaceFileAtomically(draft, content.value_or(""))) {
        IniFile copy(draft);
        for (const auto& [key, value] : sets) {
            copy.writeString(FormatSection(code), key, value);
        }
        composed = ReadWholeFile(draft);
    }
    std::filesystem::remove_all(folder);
    m_memory = ::memfd_create("kestrel-cli-settings", MFD_CLOEXEC);
    if (!composed || m_memory < 0 ||
        ::write(m_memory, composed->data(), composed->size()) !=
            static_cast<ssize_t>(composed->size())) {
        throw std::runtime_error("cannot keep this run's settings");
    }
    m_path = "/proc/self/fd/" + std::to_string(m_memory);
}

TSettingsOverride::~TSettingsOverride() {
    if (m_memory >= 0) {
        ::close(m_memory);
    }
}

int RunProfiles() {
    TGlobalObject global;
    global.InstallDefaultSettings();
    const int current = IniFile(global.SettingsFile())
                            .readInteger(settings::kSection, settings::kFormatCode,
                                         StrToInt(settings::kFormatCodeDefault));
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
    TEngineLogger::GlobalLogger().SetLogLevel(TLogLevel::llQuiet);
    int status = 0;
    bool first = true;
    for (const std::string& file : arguments.Files) {
        TMediaProbe probe;
        if (!probe.LoadFile(file)) {
            error(probe.LastError());
            status = 1;
            continue;
        }
        std::printf("%s%s\n", first ? "" : "\n", probe.GetInfoText().c_str());
        first = false;
    }
    return status;
}

TCliSession::TCliSession() = default;

TCliSession::~TCliSession() {
    if (m_engine) {
        m_engine->ClearTasks();
    }
    TEngineLogger::GlobalLogger().SetOnLog(nullptr);
    SetMainThreadDispatcher(nullptr);
    SetGlobalObject(nullptr);
}

bool TCliSession::Prepare(const TArguments& arguments) {
    if (arguments.JsonProgress) {
        m_report = MakeJsonReport(); // first, so a run that fails before any task says so too
    } else if (arguments.Quiet) {
        m_report = MakeTextReport(true);
    }
    SetGlobalObject(&m_global);
    m_global.InstallDefaultSettings();
    if (const auto problem = UnreadableFileReason(m_global.SettingsFile())) {
        error("warning: " + m_global.SettingsFile() + ": " + *problem +
              "; no settings are read from it, the defaults are used");
    }
    IniFile settingsIni(m_global.SettingsFile());
    m_code = arguments.ProfileCode.value_or(settingsIni.readInteger(
        settings::kSection, settings::kFormatCode, StrToInt(settings::kFormatCodeDefault)));
    const std::string storedCode =
        settingsIni.readString(settings::kSection, settings::kFormatCode, "");
    if (!arguments.ProfileCode && !storedCode.empty() && !ParseInt32(storedCode, true)) {
        error("warning: " + m_global.SettingsFile() + ": FormatCode \"" + storedCode +
              "\" is not a number; profile " + std::to_string(m_code) + " is used");
    }
    if (!ProfileName(m_code)) {
        ReportFailure({}, "the current profile code " + std::to_string(m_code) +
                              " is not in the catalogue");
        return false;
    }
    m_folder = arguments.OutputFolder;
    if (m_folder.empty()) {
        m_folder = settingsIni.readString(settings::kSection, settings::kOutPutDir,
                                          TGlobalObject::DefaultFolder());
    }
    if (TrimBlanks(m_folder).empty()) {
        m_folder = TGlobalObject::DefaultFolder(); // an emptied OutPutDir means the default
    }
    if (!CreateFolders(m_folder) || !TGlobalObject::CanWriteToFolder(m_folder)) {
        ReportFailure({}, "cannot write to the output folder " + m_folder);
        return false;
    }
    for (const std::string& leftover : RemoveDeadRunLeftovers(m_folder)) {
        error("removed what a stopped run left: " + leftover);
    }
    SetMainThreadDispatcher(&m_dispatcher);
    m_engine = std::make_unique<TEngine>();
    if (!m_engine->LoadLibraries(LibraryFolder())) {
        ReportFailure({}, m_engine->LastError());
        return false;
    }
    TEngineLogger& logger = TEngineLogger::GlobalLogger();
    const bool verbose = arguments.Verbose;
    logger.SetLogLevel(verbose ? TLogLevel::llVerbose : TLogLevel::llError);
    logger.SetOnLog([&logger, verbose](TMediaComponent* sender, std::uint32_t, TLogLevel level,
                                       const std::string& line) {
        // The engine's own errors are told with their file below; the libraries' complaints
        // (whose sender is the logger) explain them. Asked for, the whole log goes too.
        if (verbose || (sender == &logger && level <= TLogLevel::llError)) {
            error(line);
        }
    });
    m_choices =
        std::make_unique<TSettingsOverride>(m_global.SettingsFile(), m_code, arguments.Sets);
    m_store = std::make_unique<TProfileStore>(m_global.FormatFile(), m_choices->path(),
                                              m_global.SettingsFile());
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
            return false;
        }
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
    m_batch =
        std::make_unique<TBatchBuilder>(*m_engine, *m_store, m_code, m_folder, m_messages,
                                        [](const std::string& line) { error("warning: " + line); });
    m_batch->SetLayerSource(&m_layerSource);
    return true;
}

TlvFilesRecord TCliSession::Source() const {
    TlvFilesRecord source;
    if (m_start) {
        source.TrimStart = static_cast<std::int64_t>(*m_start * 1e6);
    }
    if (m_length) {
        source.TrimLength = static_cast<std::int64_t>(*m_length * 1e6);
    }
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
    if (!session.Prepare(arguments)) {
        return 1;
    }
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
    for (const std::string& file : arguments.Files) {
        TlvFilesRecord source = session.Source();
        source.SourceFile = file;
        if (const auto failure = session.Batch().AddFile(0, source)) {
            // The probe's messages name the file already.
            session.ReportFailure(
                file, failure->find(file) == std::string::npos ? file + ": " + *failure : *failure);
            status = 1;
        }
    }
    return session.Run(status);
}

void TCliSession::ReportFailure(const std::string& input, const std::string& message) {
    m_report->Failed(TReportTask{-1, -1, input, {}}, message);
    error(message);
}

int TCliSession::Run(int status) {
    const std::vector<TBatchTask>& planned = m_batch->Tasks();
    if (planned.empty()) {
        return status == 0 ? 1 : status;
    }
    using Clock = std::chrono::steady_clock;
    TEngine& engine = *m_engine;
    TProgressReport& report = *m_report;
    const auto reportTask = [&](int index) {
        const TBatchTask& task = planned[static_cast<std::size_t>(index)];
        return TReportTask{index, static_cast<int>(planned.size()), task.Source, task.Output};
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
        report.Progress(reportTask(progress.Index), line);
    };
    events.TaskEnded = [&](const TTaskReport& ended) {
        if (ended.Outcome == TTaskOutcome::Finished) {
            report.Finished(reportTask(ended.Index), ended.ElapsedSeconds, ended.Bytes);
            return;
        }
        // Most texts name the source already.
        const std::string message = ended.Text.find(ended.End.SourceName) == std::string::npos
                                        ? ended.End.SourceName + ": " + ended.Text
                                        : ended.Text;
        report.Failed(reportTask(ended.Index), message);
        error(message);
    };
    events.Ended = [&](const TBatchSummary& summary) {
        if (summary.Counts.Finished != static_cast<int>(planned.size())) {
            status = 1;
        }
    };
    TBatchSession session(engine, std::move(events));
    // Speeds and times left count working time only. A stopped process (Ctrl-Z, SIGSTOP) stops
    // the conversion with it; the continue signal tells so, and the stretch since this thread
    // last ran (it wakes at least every 200 ms) was no working time.
    Clock::time_point lastAwake = Clock::now();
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
    session.StartQueue(m_jobs);
    bool stopping = false;
    while (!session.DeliverReports()) {
        m_dispatcher.pumpUntil(
            [&] { return session.ReportReady() || (StopSignalReceived() && !stopping); },
            std::chrono::milliseconds(200));
        awake();
        if (StopSignalReceived() && !stopping) {
            stopping = true;
            session.Stop(true);
        }
    }
    engine.SetOnProgress(nullptr);
    engine.SetOnCustomHook(nullptr);
    engine.SetOnTerminate(nullptr);
    return status;
}

} // namespace kestrel::cli

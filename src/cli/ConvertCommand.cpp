// The commands of kestrel-cli: profiles, probe and convert.
#include "ConvertCommand.h"

#include "StopSignals.h"

#include "CliSession.h"

#include "app/GlobalUnit.h"
#include "app/OutputNaming.h"
#include "app/Platform.h"
#include "app/SettingsKeys.h"
#include "common/FileAccess.h"
#include "common/IniFile.h"
#include "common/MainThreadDispatcher.h"
#include "common/MessageBoxes.h"
#include "common/NumberText.h"
#include "common/TimeText.h"
#include "engine/EngineComponent.h"
#include "engine/EngineLogger.h"
#include "profiles/Catalogue.h"
#include "profiles/OptionBuilder.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

namespace kestrel::cli {
namespace {

void error(const std::string& text) {
    PrintError(text);
}

std::string shortName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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
    std::string folder =
        std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
        "/kestrel-cli-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary settings folder");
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
    SetGlobalObject(&m_global);
    m_global.InstallDefaultSettings();
    IniFile settingsIni(m_global.SettingsFile());
    m_code = arguments.ProfileCode.value_or(settingsIni.readInteger(
        settings::kSection, settings::kFormatCode, StrToInt(settings::kFormatCodeDefault)));
    if (!ProfileName(m_code)) {
        error("the current profile code " + std::to_string(m_code) + " is not in the catalogue");
        return false;
    }
    m_folder = arguments.OutputFolder;
    if (m_folder.empty()) {
        m_folder = settingsIni.readString(settings::kSection, settings::kOutPutDir,
                                          TGlobalObject::DefaultFolder());
    }
    if (!CreateFolders(m_folder) || !TGlobalObject::CanWriteToFolder(m_folder)) {
        error("cannot write to the output folder " + m_folder);
        return false;
    }
    SetMainThreadDispatcher(&m_dispatcher);
    m_engine = std::make_unique<TEngine>();
    if (!loadLibraries(*m_engine)) {
        return false;
    }
    TEngineLogger& logger = TEngineLogger::GlobalLogger();
    logger.SetLogLevel(TLogLevel::llError);
    logger.SetOnLog([&logger](TMediaComponent* sender, std::uint32_t, TLogLevel level,
                              const std::string& line) {
        // The engine's own errors are told with their file below; the libraries' complaints
        // (whose sender is the logger) explain them.
        if (sender == &logger && level <= TLogLevel::llError) {
            error(line);
        }
    });
    m_choices =
        std::make_unique<TSettingsOverride>(m_global.SettingsFile(), m_code, arguments.Sets);
    m_store = std::make_unique<TProfileStore>(m_global.FormatFile(), m_choices->path());
    m_start = arguments.StartSeconds;
    m_length = arguments.LengthSeconds;
    m_effects = arguments.Effects;
    if (!arguments.WatermarkImage.empty()) {
        // Read once here for its size; a file that cannot be read stops the run before any task.
        TOverlay picture;
        std::string reason;
        if (!m_layerSource.LoadImage(arguments.WatermarkImage, picture, reason)) {
            error("Cannot read the watermark image " + arguments.WatermarkImage + ": " + reason);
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
    int status = 0;
    for (const std::string& file : arguments.Files) {
        TlvFilesRecord source = session.Source();
        source.SourceFile = file;
        if (const auto failure = session.Batch().AddFile(0, source)) {
            // The probe's messages name the file already.
            error(failure->find(file) == std::string::npos ? file + ": " + *failure : *failure);
            status = 1;
        }
    }
    return session.Run(status);
}

int TCliSession::Run(int status) {
    const std::vector<TBatchTask>& planned = m_batch->Tasks();
    if (planned.empty()) {
        return status == 0 ? 1 : status;
    }
    TEngine& engine = *m_engine;
    TQueueDispatcher& dispatcher = m_dispatcher;
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    std::mutex reportMutex;
    std::deque<TTerminateInfo> reports; // handed from the report threads to this one
    const auto taskStart =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    int currentTask = 0;
    engine.SetOnProgress([&](TEngine&, const TProgressInfo& info) {
        if (info.TaskIndex != currentTask) {
            currentTask = info.TaskIndex;
            *taskStart = std::chrono::steady_clock::now();
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - *taskStart).count();
        const double percent =
            info.TotalDuration > 0
                ? std::min(100.0, 100.0 * static_cast<double>(info.CurrentDuration) /
                                      static_cast<double>(info.TotalDuration))
                : 0.0;
        const std::string left =
            percent > 0.5
                ? FormatDuration(static_cast<std::int64_t>(elapsed * (100 - percent) / percent))
                : "?";
        std::string line = "[" + std::to_string(info.TaskIndex + 1) + "/" +
                           std::to_string(planned.size()) + "] " +
                           shortName(planned[static_cast<std::size_t>(info.TaskIndex)].Source) +
                           "  " + std::to_string(static_cast<int>(percent)) + "%";
        if (info.FPS >= 0) {
            line += "  " + std::to_string(info.FPS) + " fps";
        }
        line +=
            "  elapsed " + FormatDuration(static_cast<std::int64_t>(elapsed)) + "  left " + left;
        if (terminal) {
            std::fprintf(stderr, "\r%-78s", line.c_str());
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        std::fflush(stderr);
    });
    m_hook.SetTasks(planned);
    engine.SetOnCustomHook([this](TEngine&, THookInfo& info) { m_hook.Apply(info); });
    engine.SetOnTerminate([&](TEngine&, const TTerminateInfo& info) {
        std::lock_guard lock(reportMutex);
        reports.push_back(info);
    });

    engine.StartTask(1);
    bool ended = false;
    bool stopping = false;
    while (!ended) {
        dispatcher.pumpUntil(
            [&] {
                std::lock_guard lock(reportMutex);
                return !reports.empty() || (StopSignalReceived() && !stopping);
            },
            std::chrono::milliseconds(200));
        if (StopSignalReceived() && !stopping) {
            stopping = true;
            if (terminal) {
                std::fprintf(stderr, "\n");
            }
            engine.Stop(true);
        }
        std::deque<TTerminateInfo> batch;
        {
            std::lock_guard lock(reportMutex);
            batch.swap(reports);
        }
        for (const TTerminateInfo& info : batch) {
            if (info.TaskIndex < 0) {
                ended = true;
                continue;
            }
            if (terminal) {
                std::fprintf(stderr, "\n");
            }
            const TBatchTask& task = planned[static_cast<std::size_t>(info.TaskIndex)];
            if (info.Finished && !info.Exception) {
                std::printf("%s\n", task.Output.c_str());
                std::fflush(stdout);
            } else if (info.Exception) {
                error(task.Source + ": " + info.ExceptionMsg);
                status = 1;
            } else if (info.TaskIndex <= currentTask &&
                       GetFileState(task.Output) != FileState::Missing) {
                error(task.Source + ": stopped; the partial output is kept: " + task.Output);
                status = 1;
            } else {
                error(task.Source + ": skipped");
                status = 1;
            }
        }
    }
    return status;
}

} // namespace kestrel::cli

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
#include <deque>
#include <mutex>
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
    if (!engine.LoadLibraries(ExecutableFolder() + "/LibAV")) {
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
    char pattern[] = "/tmp/kestrel-cli-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) {
        throw std::runtime_error("cannot make a temporary settings file");
    }
    ::close(fd);
    m_path = pattern;
    const auto content = ReadWholeFile(settingsFile);
    if (!content || !ReplaceFileAtomically(m_path, *content)) {
        ReplaceFileAtomically(m_path, "");
    }
    IniFile copy(m_path);
    for (const auto& [key, value] : sets) {
        copy.writeString(FormatSection(code), key, value);
    }
}

TSettingsOverride::~TSettingsOverride() {
    ::unlink(m_path.c_str());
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
    m_choices = std::make_unique<TSettingsOverride>(m_global.SettingsFile(), m_code,
                                                    arguments.Sets);
    m_store = std::make_unique<TProfileStore>(m_global.FormatFile(), m_choices->path());
    m_start = arguments.StartSeconds;
    m_length = arguments.LengthSeconds;
    return true;
}

std::string TCliSession::OutputName(const std::string& sourceName) const {
    // Two sources with one name must not write into one output.
    return ClaimOutputNameIn(m_folder, sourceName, "." + m_store->FileExt(m_code),
                            [this](const std::string& name) {
                                for (const TPlannedTask& task : m_planned) {
                                    if (task.Output == name) {
                                        return true;
                                    }
                                }
                                return false;
                            });
}

bool TCliSession::AddTask(const std::string& source, const std::string& input,
                          TInputOptions& inputOptions, TOutputOptions& output) {
    if (m_start) {
        inputOptions.StartTime = static_cast<std::int64_t>(*m_start * 1e6);
    }
    if (m_length) {
        output.Duration = static_cast<std::int64_t>(*m_length * 1e6);
    }
    const int task = m_engine->AddTask(input, &inputOptions);
    if (task < 0) {
        error(m_engine->LastError());
        ReleaseOutputClaim(output.FileName);
        return false;
    }
    if (!m_engine->SetOutputFile(task, output.FileName, &output)) {
        error(source + ": " + m_engine->LastError());
    }
    m_planned.push_back({source, output.FileName});
    return true;
}

int RunConvert(const TArguments& arguments) {
    TCliSession session;
    if (!session.Prepare(arguments)) {
        return 1;
    }
    const TProfileStore& store = session.Store();
    const int code = session.Code();
    TConsoleMessages messages;
    int status = 0;
    for (const std::string& file : arguments.Files) {
        TMediaProbe& probe = session.Engine().Probe();
        if (!probe.LoadFile(file)) {
            error(probe.LastError());
            status = 1;
            continue;
        }
        TSourcePicture picture;
        picture.VideoStreamCount = probe.VideoStreamCount();
        TVideoStreamInfo video;
        if (picture.VideoStreamCount > 0) {
            probe.GetVideoStreamInfo(-1, video);
            picture.Width = video.Width;
            picture.Height = video.Height;
            picture.BitRate = std::max(0, video.BitRate);
        }
        TlvFilesRecord source;
        source.SourceFile = file;
        source.Zoom = store.Choice(code, "parazoom", "lbox");
        TInputOptions input;
        input.FileName = file;
        TOutputOptions output;
        output.FileName = session.OutputName(probe.GetFileName());
        try {
            BuildOutputOptions(source, code, output, picture, input, store, messages,
                               [](const std::string& line) { error("warning: " + line); });
        } catch (const std::exception& failure) {
            error(file + ": " + failure.what());
            ReleaseOutputClaim(output.FileName);
            status = 1;
            probe.Close();
            continue;
        }
        probe.Close();
        if (!session.AddTask(file, file, input, output)) {
            status = 1;
        }
    }
    return session.Run(status);
}

int TCliSession::Run(int status) {
    if (m_planned.empty()) {
        return status == 0 ? 1 : status;
    }
    TEngine& engine = *m_engine;
    TQueueDispatcher& dispatcher = m_dispatcher;
    const std::vector<TPlannedTask>& planned = m_planned;
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    std::mutex reportMutex;
    std::deque<TTerminateInfo> reports; // handed from the report threads to this one
    const auto taskStart = std::make_shared<std::chrono::steady_clock::time_point>(
        std::chrono::steady_clock::now());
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
            percent > 0.5 ? FormatDuration(static_cast<std::int64_t>(elapsed * (100 - percent) /
                                                                     percent))
                          : "?";
        std::string line = "[" + std::to_string(info.TaskIndex + 1) + "/" +
                           std::to_string(planned.size()) + "] " +
                           shortName(planned[static_cast<std::size_t>(info.TaskIndex)].Source) +
                           "  " + std::to_string(static_cast<int>(percent)) + "%";
        if (info.FPS >= 0) {
            line += "  " + std::to_string(info.FPS) + " fps";
        }
        line += "  elapsed " + FormatDuration(static_cast<std::int64_t>(elapsed)) + "  left " + left;
        if (terminal) {
            std::fprintf(stderr, "\r%-78s", line.c_str());
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        std::fflush(stderr);
    });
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
            const TPlannedTask& task = planned[static_cast<std::size_t>(info.TaskIndex)];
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

// What the converting commands of kestrel-cli share: settings, the profile, the engine, and the
// run of the planned tasks with progress, results and Ctrl-C.
#pragma once

#include "CliArguments.h"
#include "ProgressReport.h"
#include "app/GlobalUnit.h"
#include "common/MainThreadDispatcher.h"
#include "common/MessageBoxes.h"
#include "editing/MediaLayerSource.h"
#include "engine/component/EngineComponent.h"
#include "profiles/ProfileStore.h"
#include "session/FileBatch.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::cli {

// One line "kestrel-cli: <text>" on standard error.
void PrintError(const std::string& text);

// Nobody is there to answer: every question gets Yes, and the user learns what was asked.
class TConsoleMessages : public IMessageBoxes {
public:
    TMessageResult Show(const std::string& text, const std::string& caption,
                        TMessageButtons buttons, TMessageIcon icon) override;
};

// A private copy of the settings file with this run's --set choices in it, so the user's file
// is never written. It lives in memory only (its path names the open file), so nothing of it
// outlives the run.
class TSettingsOverride {
public:
    TSettingsOverride(const std::string& settingsFile, int code,
                      const std::vector<std::pair<std::string, std::string>>& sets);
    TSettingsOverride(const TSettingsOverride&) = delete;
    TSettingsOverride& operator=(const TSettingsOverride&) = delete;
    ~TSettingsOverride();
    const std::string& path() const { return m_path; }

private:
    int m_memory = -1;
    std::string m_path;
};

// Used on the main thread; the engine's events come back to it through the dispatcher.
class TCliSession {
public:
    TCliSession();
    TCliSession(const TCliSession&) = delete;
    TCliSession& operator=(const TCliSession&) = delete;
    ~TCliSession();

    // Settings, profile code, output folder, engine libraries; after telling why, the exit
    // status when the run cannot go on (1, or 2 for a --output the profile cannot write).
    std::optional<int> Prepare(const TArguments& arguments);
    TEngine& Engine() { return *m_engine; }
    const TProfileStore& Store() const { return *m_store; }
    int Code() const { return m_code; }
    TBatchBuilder& Batch() { return *m_batch; }
    // A record with --start and --length as its trim, --effects and the --watermark-image layer.
    TlvFilesRecord Source() const;
    // A source that cannot be converted, before or without a task: the message on standard
    // error and in the report.
    void ReportFailure(const std::string& input, const std::string& message);
    // Queues a file, or a DVD title under its caption (for --name: the expanded name), with the
    // output naming the options asked for; a source whose output exists under --skip-existing
    // is reported skipped instead. False when it failed (told already).
    bool QueueFile(const TlvFilesRecord& source);
    bool QueueDVDTitle(const std::string& caption, const TlvFilesRecord& source,
                       const std::string& root);
    // Runs the planned tasks, --jobs at a time, and returns the exit status (status: what went
    // wrong before).
    int Run(int status);

private:
    // The output a source gets under the options; nothing when it is told skipped or failed.
    std::optional<std::string> planOutput(const std::string& input, const std::string& sourceName);
    // Gives back the name planOutput claimed, for a source that was not queued.
    void dropPlan(const std::string& written);
    // The file a task's output ends as (its replacement target, else its own name).
    std::string finalName(const std::string& written) const;
    // --overwrite: the finished replacement takes the target's name; the reason when it cannot.
    std::optional<std::string> replaceTarget(const std::string& written);

    TGlobalObject m_global;
    TQueueDispatcher m_dispatcher;
    std::unique_ptr<TEngine> m_engine;
    std::unique_ptr<TSettingsOverride> m_choices;
    std::unique_ptr<TProfileStore> m_store;
    int m_code = 0;
    std::string m_folder;
    std::string m_outputFile;  // --output
    bool m_chosenStem = false; // --name: captions are the output names' stems
    TExisting m_existing = TExisting::NewName;
    // --overwrite: the name each replacing task writes to, and the file it then replaces.
    std::vector<std::pair<std::string, std::string>> m_replacing;
    std::string m_pendingOutput; // the name the builder's next task writes to
    std::optional<double> m_start;
    std::optional<double> m_length;
    int m_jobs = 1;
    std::unique_ptr<TProgressReport> m_report = MakeTextReport();
    std::optional<TCropMargins> m_crop;
    std::optional<std::array<int, 4>> m_effects;
    std::optional<TWmRec> m_watermark;
    TMediaLayerSource m_layerSource;
    TConsoleMessages m_messages;
    std::unique_ptr<TBatchBuilder> m_batch;
};

} // namespace kestrel::cli

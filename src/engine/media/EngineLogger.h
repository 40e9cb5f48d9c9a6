// The process-wide logger: the libraries' log output and the engine's own messages, one event
// per line.
#pragma once

#include "MediaComponent.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace kestrel {

enum class TLogLevel { llQuiet, llPanic, llFatal, llError, llWarning, llInfo, llVerbose, llDebug };

// (ordinal - 1) × 8: -8, 0, 8, ... 48, the libraries' own level numbers.
int LibraryLogLevel(TLogLevel level);
// Below -8 quiet, 48 and above debug, else the value / 8 (toward zero) + 1.
TLogLevel LogLevelFromLibrary(int level);

using TLogEvent = std::function<void(TMediaComponent* sender, std::uint32_t threadId,
                                     TLogLevel level, const std::string& message)>;

// One instance per process. Library lines arrive on whatever thread the library logs from; each
// thread's partial line is kept apart until its line feed comes. With TriggerEventInMainThread
// (the default) OnLog runs on the main thread through the main-thread dispatcher while the
// reporting thread waits; every report carries its own copy of the line, so nothing is shared
// between reporting threads.
class TEngineLogger : public TMediaComponent {
public:
    // Throws EngineException "Allow creating only one instance of TEngineLogger." when another
    // logger exists. Starts at the level that matches the libraries' current level.
    TEngineLogger();
    TEngineLogger(const TEngineLogger&) = delete;
    TEngineLogger& operator=(const TEngineLogger&) = delete;
    ~TEngineLogger() override;

    // The single instance; one without owner is created on first use.
    static TEngineLogger& GlobalLogger();

    TLogLevel LogLevel() const { return m_logLevel.load(); }
    // Also sets the libraries' level when libavutil is loaded.
    void SetLogLevel(TLogLevel level);
    bool TriggerEventInMainThread() const { return m_triggerInMainThread.load(); }
    void SetTriggerEventInMainThread(bool value) { m_triggerInMainThread.store(value); }
    void SetOnLog(TLogEvent handler);

    // Dropped without a handler, and when the level is above LogLevel, except that llVerbose
    // lines pass whenever LogLevel is not llQuiet.
    void Log(TMediaComponent* sender, TLogLevel level, const std::string& message);
    void LogFmt(TMediaComponent* sender, TLogLevel level, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // "quiet" ... "debug" in any case, or a library level number; anything else raises
    // ConvertError.
    void SetLevelByName(std::string_view text);

    // Connects the libraries' log output to the logger and applies the level; needs libavutil.
    static void InstallLibraryCallback();

    // One piece of library output from the calling thread, already formatted; whole lines are
    // reported, the rest waits for its line feed.
    void LibraryMessage(const std::string& prefix, const char* text, int libraryLevel);

private:
    void Raise(TMediaComponent* sender, std::uint32_t threadId, TLogLevel level,
               const std::string& message);

    std::atomic<TLogLevel> m_logLevel;
    std::atomic<bool> m_triggerInMainThread{true};
    std::mutex m_handlerMutex; // guards m_onLog
    TLogEvent m_onLog;
};

} // namespace kestrel

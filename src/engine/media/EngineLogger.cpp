// The process-wide logger: the libraries' log output and the engine's own messages, one event
// per line.
#include "EngineLogger.h"

#include "CodecLock.h"
#include "EngineException.h"
#include "EngineLocks.h"
#include "MediaApi.h"
#include "common/NumberText.h"
#include "common/TextUtil.h"
#include "common/ThreadId.h"

#include <array>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace kestrel {
namespace {

// This is the message of the exception thrown when a second logger is constructed.
constexpr char kOneInstance[] = "Allow creating only one instance of TEngineLogger.";

// The libraries' level as last set; library messages above it are dropped.
std::atomic<int> g_libraryLevel{AV_LOG_INFO};

// This is held only while a constructor checks for and registers the instance.
std::mutex g_instanceMutex; // guards registering the instance
std::mutex g_createMutex;   // lets one thread create the global logger
std::atomic<TEngineLogger*> g_instance{nullptr};
// This owns only the logger that GlobalLogger creates itself; a logger constructed elsewhere is
// registered in g_instance without being owned here.
std::unique_ptr<TEngineLogger> g_ownedInstance; // the one GlobalLogger created, if any

// FFmpeg's log callback. The context, when given, begins with a pointer to its AVClass, which
// supplies the name used in the prefix.
void libraryLogCallback(void* context, int level, const char* format, va_list args) noexcept {
    try {
        // This drops a library message more detailed than the level last set, before any
        // formatting is done.
        if (level > g_libraryLevel.load()) {
            return;
        }
        std::string prefix;
        if (context != nullptr) {
            const AVClass* avClass = *static_cast<const AVClass* const*>(context);
            if (avClass != nullptr && avClass->item_name != nullptr) {
                // The address is printed as 2 * sizeof(void*) hex digits, which is 16 on a 64-bit
                // build.
                prefix = StrFormat("[%s @ %0*" PRIXPTR "]", avClass->item_name(context),
                                   static_cast<int>(2 * sizeof(void*)),
                                   reinterpret_cast<std::uintptr_t>(context));
            }
        }
        // Longer messages are cut at the buffer's end.
        std::array<char, 2048> text{};
        std::vsnprintf(text.data(), text.size(), format, args);
        TEngineLogger::GlobalLogger().LibraryMessage(prefix, text.data(), level);
    } catch (...) {
        // Nothing may leave a library callback.
    }
}

} // namespace

int LibraryLogLevel(TLogLevel level) {
    // Maps the engine levels 0 to 7 onto FFmpeg's steps of 8. For example, quiet (0) gives -8 and
    // info (5) gives 32.
    return (static_cast<int>(level) - 1) * 8;
}

TLogLevel LogLevelFromLibrary(int level) {
    if (level < -8) {
        return TLogLevel::llQuiet;
    }
    if (level >= 48) {
        return TLogLevel::llDebug;
    }
    // For example, 24 gives 24 / 8 + 1 = 4, which is warning. Any value below -8 becomes quiet,
    // and 48 or above becomes debug.
    return static_cast<TLogLevel>(level / 8 + 1);
}

TEngineLogger::TEngineLogger() : m_logLevel(LogLevelFromLibrary(g_libraryLevel.load())) {
    std::lock_guard lock(g_instanceMutex);
    // This check and the store below run under one mutex, so two constructors cannot both
    // register.
    if (g_instance.load() != nullptr) {
        throw EngineException(kOneInstance);
    }
    g_instance.store(this);
}

TEngineLogger::~TEngineLogger() {
    TEngineLogger* self = this;
    // The instance is cleared only if it is still this object.
    g_instance.compare_exchange_strong(self, nullptr);
}

TEngineLogger& TEngineLogger::GlobalLogger() {
    // Double-checked: the fast path takes no lock, and the second load under g_createMutex stops
    // two threads from both creating a logger.
    if (TEngineLogger* logger = g_instance.load()) {
        return *logger;
    }
    std::lock_guard lock(g_createMutex);
    if (TEngineLogger* logger = g_instance.load()) {
        return *logger;
    }
    g_ownedInstance = std::make_unique<TEngineLogger>();
    return *g_ownedInstance;
}

void TEngineLogger::SetLogLevel(TLogLevel level) {
    // Setting the same level again returns without touching the libraries.
    if (m_logLevel.exchange(level) == level) {
        return;
    }
    g_libraryLevel.store(LibraryLogLevel(level));
    // The library call is skipped when libavutil is not loaded.
    if (av().util.av_log_set_level != nullptr) {
        av().util.av_log_set_level(LibraryLogLevel(level));
    }
}

void TEngineLogger::SetOnLog(TLogEvent handler) {
    std::lock_guard lock(m_handlerMutex);
    m_onLog = std::move(handler);
}

void TEngineLogger::Log(TMediaComponent* sender, TLogLevel level, const std::string& message) {
    const TLogLevel limit = m_logLevel.load();
    // Verbose lines get through at any level except quiet.
    const bool verbosePasses = level == TLogLevel::llVerbose && limit != TLogLevel::llQuiet;
    if (level > limit && !verbosePasses) {
        return;
    }
    Raise(sender, CurrentThreadId(), level, message);
}

void TEngineLogger::LogFmt(TMediaComponent* sender, TLogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = VStrFormat(format, args);
    va_end(args);
    Log(sender, level, message);
}

void TEngineLogger::SetLevelByName(std::string_view text) {
    // The index of each name is its TLogLevel, from quiet at 0 to debug at 7.
    static constexpr std::array<const char*, 8> kNames{"quiet",   "panic", "fatal",   "error",
                                                       "warning", "info",  "verbose", "debug"};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (EqualsNoCase(text, kNames[i])) {
            SetLogLevel(static_cast<TLogLevel>(i));
            return;
        }
    }
    // Any other text is read as a number on FFmpeg's scale.
    SetLogLevel(LogLevelFromLibrary(StrToInt(text)));
}

void TEngineLogger::InstallLibraryCallback() {
    AvUtilApi& util = av().util;
    if (util.av_log_set_callback == nullptr || util.av_log_set_level == nullptr) {
        throw EngineException("libavutil is not loaded");
    }
    // The level is set before the callback is installed, so messages are filtered from the first
    // one.
    util.av_log_set_level(LibraryLogLevel(GlobalLogger().LogLevel()));
    g_libraryLevel.store(LibraryLogLevel(GlobalLogger().LogLevel()));
    util.av_log_set_callback(libraryLogCallback);
}

void TEngineLogger::LibraryMessage(const std::string& prefix, const char* text, int libraryLevel) {
    thread_local std::string pending; // this thread's incomplete line
    // The prefix is attached only at the start of a line; fragments that continue a line add text
    // alone.
    if (pending.empty()) {
        pending = prefix;
    }
    pending += text;
    std::size_t lineFeed;
    // Each complete line is raised on its own, and any text after the last line feed waits for the
    // next fragment.
    while ((lineFeed = pending.find('\n')) != std::string::npos) {
        const std::string line = pending.substr(0, lineFeed);
        pending.erase(0, lineFeed + 1);
        // A line is raised with the level of the fragment that completed it.
        Raise(this, CurrentThreadId(), LogLevelFromLibrary(libraryLevel), line);
    }
}

void TEngineLogger::Raise(TMediaComponent* sender, std::uint32_t threadId, TLogLevel level,
                          const std::string& message) {
    if (CodecLockHeld()) {
        // The main thread may be waiting for the codec lock; the line goes out after release.
        DeferUntilCodecLockReleased(
            [this, sender, threadId, level, message] { Raise(sender, threadId, level, message); });
        return;
    }
    TLogEvent handler;
    {
        std::lock_guard lock(m_handlerMutex);
        // The handler is copied under the mutex and called outside it, so a handler that calls
        // SetOnLog does not wait on itself.
        handler = m_onLog;
    }
    if (handler) {
        // The line is handed to the main thread only when the trigger flag is set; otherwise the
        // handler runs on the calling thread.
        RunOnMainThread(m_triggerInMainThread.load(),
                        [&] { handler(sender, threadId, level, message); });
    }
}

} // namespace kestrel

// Collects the engine logger's lines while a test runs.
#pragma once

#include "engine/media/EngineLogger.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace kestrel::test {

// Keeps every line the global logger reports while the object lives. The callback holds this, so
// copying is deleted, and the object must outlive any logging it is meant to see.
class LogCapture {
public:
    LogCapture() {
        TEngineLogger::GlobalLogger().SetOnLog(
            [this](TMediaComponent*, std::uint32_t, TLogLevel, const std::string& line) {
                // The callback may run on the conversion's threads, so appends and reads share the
                // mutex.
                std::lock_guard lock(m_mutex);
                m_lines.push_back(line);
            });
    }
    // Removing the callback on destruction stops the logger from calling into a destroyed object.
    ~LogCapture() { TEngineLogger::GlobalLogger().SetOnLog(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // True when a line holding the text was logged.
    bool Logged(const std::string& text) {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_lines.begin(), m_lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    std::vector<std::string> Lines() {
        std::lock_guard lock(m_mutex);
        // Returns a copy, so the caller can walk it while lines keep arriving.
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace kestrel::test

// How kestrel-cli tells the course of a run: readable lines for people, or one JSON object per
// line for job runners and other front ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kestrel::cli {

// One task of the run as the report names it. A source that was never queued has Index and
// Count -1.
struct TReportTask {
    int Index = -1;
    int Count = 0;
    std::string Input;
    std::string Output;
};

struct TReportProgress {
    double Percent = 0;        // 0..100
    int Fps = -1;              // -1: unknown
    double Speed = -1;         // seconds converted per second of wall time; -1: unknown
    double ElapsedSeconds = 0; // working seconds since the task started (stops left out)
    double LeftSeconds = -1;   // -1: unknown
    std::int64_t Bytes = 0;
    double PositionSeconds = 0;  // how far the output has got, in seconds of the source
    double DurationSeconds = -1; // the length the task converts; -1: unknown
};

// How many tasks ended each way; each count is the number of ends told with that state.
struct TReportCounts {
    int Finished = 0;
    int Failed = 0;
    int Stopped = 0;
    int Skipped = 0;
};

// Reason codes of stopped and skipped tasks, for programs; the message says the same in English.
namespace reason {
inline constexpr char kSignal[] = "signal";   // stopped: Ctrl-C, SIGTERM or SIGHUP came
inline constexpr char kStopped[] = "stopped"; // skipped: the run was stopped before its start
inline constexpr char kExists[] = "exists";   // skipped: --skip-existing found its output
} // namespace reason

// Main thread only. Counts every end it is told, for the closing Ended().
class TProgressReport {
public:
    virtual ~TProgressReport() = default;
    virtual void Started(const TReportTask& task) = 0;
    virtual void Progress(const TReportTask& task, const TReportProgress& progress) = 0;
    void Finished(const TReportTask& task, double elapsedSeconds, std::int64_t bytes);
    // The caller tells the messages of failed and stopped tasks on standard error too.
    void Failed(const TReportTask& task, const std::string& message);
    void Stopped(const TReportTask& task, const char* reasonCode, const std::string& message);
    void Skipped(const TReportTask& task, const char* reasonCode, const std::string& message);
    // Once, when the run is over: the counts.
    void Ended();
    const TReportCounts& Counts() const { return m_counts; }

protected:
    virtual void tellFinished(const TReportTask& task, double elapsedSeconds,
                              std::int64_t bytes) = 0;
    virtual void tellFailed(const TReportTask& task, const std::string& message) = 0;
    // state: "stopped" or "skipped"
    virtual void tellUnfinished(const TReportTask& task, const char* state, const char* reasonCode,
                                const std::string& message) = 0;
    virtual void tellEnded(const TReportCounts& counts) = 0;

private:
    TReportCounts m_counts;
    bool m_ended = false;
};

// Progress lines on standard error (rewritten in place on a terminal), each finished output's
// path on standard output; quiet leaves the progress lines out.
std::unique_ptr<TProgressReport> MakeTextReport(bool quiet = false);
// Every event as one JSON object per line on standard output; the first line carries the
// format's version, the last the counts.
std::unique_ptr<TProgressReport> MakeJsonReport();

// The format version the first JSON line carries; raised when a field changes meaning or goes.
inline constexpr int kJsonReportVersion = 1;

// The text as a JSON string, quoted; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);

} // namespace kestrel::cli

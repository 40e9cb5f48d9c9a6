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
};

class TProgressReport {
public:
    virtual ~TProgressReport() = default;
    virtual void Started(const TReportTask& task) = 0;
    virtual void Progress(const TReportTask& task, const TReportProgress& progress) = 0;
    virtual void Finished(const TReportTask& task, double elapsedSeconds, std::int64_t bytes) = 0;
    // The caller tells the message on standard error too, right after.
    virtual void Failed(const TReportTask& task, const std::string& message) = 0;
};

// Progress lines on standard error (rewritten in place on a terminal), each finished output's
// path on standard output; quiet leaves the progress lines out.
std::unique_ptr<TProgressReport> MakeTextReport(bool quiet = false);
// Every event as one JSON object per line on standard output.
std::unique_ptr<TProgressReport> MakeJsonReport();

// The text as a JSON string, quoted; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);

} // namespace kestrel::cli

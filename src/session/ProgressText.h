// The figures of a running batch as texts: percentages, the progress window's labels, speed and
// time left, and where a picture goes when it is fitted into a frame.
#pragma once

#include "WorkClock.h"
#include "engine/component/EngineTypes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

struct TProgressTexts {
    std::optional<int> Percent; // none while the length is unknown
    std::string Time;           // "90 Second"
    std::string Length;         // "240 Second"; empty while unknown
    std::string Size;           // "123 kb"
    std::string Progress;       // "[2/3]"
    std::string File;           // the caption, shortened
};

// plannedUs is the length the task converts when the batch knows it (else the engine's total
// counts); taskNumber counts from 1.
TProgressTexts MakeProgressTexts(const TProgressInfo& info, std::int64_t plannedUs, int taskNumber,
                                 int taskCount, const std::string& caption);

// Captions over 50 characters become their first 44 characters, ".." and their extension.
// Characters, not bytes: a UTF-8 caption is never cut inside a character.
std::string ShortCaption(const std::string& caption);

// Where a picture of the source size goes inside a frame, aspect ratio kept: the whole width or
// the whole height of the frame, the margins rounded halves to even.
struct TFitRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TFitRect&) const = default;
};
TFitRect FitRect(int sourceWidth, int sourceHeight, int frameWidth, int frameHeight);

// One task's figures from its working seconds so far (paused time left out): percent of the
// planned length (else of the engine's total), pictures per second, the multiple of real time
// and the seconds left; -1 where unknown.
struct TTaskFigures {
    double Percent = 0;
    int Fps = -1;
    double Speed = -1;
    double LeftSeconds = -1;
};
TTaskFigures TaskFigures(const TProgressInfo& info, std::int64_t plannedUs, double workSeconds);

// Speed and time left of a batch. Main thread only; the clock is injected so that tests never
// wait.
class TBatchMeter {
public:
    using TClock = TWorkClock::TClock;

    explicit TBatchMeter(TClock clock);
    // Planned lengths of the batch's tasks in order; -1 for an unknown one.
    void Start(std::vector<std::int64_t> plannedUs);
    void Progress(const TProgressInfo& info);
    // The engine is held: the time until Resume is no working time.
    void Pause();
    void Resume();
    // "25 fps, 4.0x real time", or "4.0x real time" without video; empty for a task's first 2
    // seconds and while nothing was converted.
    std::string SpeedText() const;
    // "0:01:30 (batch 0:04:00)"; empty when SpeedText is, or while the task's length is unknown.
    std::string TimeLeftText() const;

private:
    double taskSeconds() const;
    double taskMultiple() const;

    TWorkClock m_clock;
    std::vector<std::int64_t> m_planned;
    int m_task = -1;
    std::chrono::steady_clock::time_point m_taskStart{};
    std::chrono::steady_clock::time_point m_batchStart{};
    std::chrono::steady_clock::time_point m_last{};
    std::int64_t m_doneBefore = 0; // media converted by the tasks before the current one
    TProgressInfo m_info;
};

} // namespace kestrel

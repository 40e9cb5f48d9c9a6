// The figures of a running batch as texts: percentages, the progress window's labels, speed and
// time left, and where a picture goes when it is fitted into a frame.
#include "ProgressText.h"

#include "common/TimeText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrel {
namespace {

// Engine durations and positions are in microseconds; dividing by this gives seconds.
constexpr std::int64_t kMicroseconds = 1000000;
// A task's speed stays hidden until its reports span this long, so the first jumpy figures are not
// shown.
constexpr auto kSettling = std::chrono::seconds(2);

// Byte offsets of the characters of a UTF-8 text (continuation bytes start none).
std::vector<std::size_t> characterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte 10xxxxxx continues a character and every other byte begins one, so the vector's
        // size is the character count.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    return starts;
}

std::string oneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string result = text;
    // The user's locale may print a comma; the label always shows a point.
    std::replace(result.begin(), result.end(), ',', '.');
    return result;
}

} // namespace

std::string ShortCaption(const std::string& caption) {
    const std::vector<std::size_t> starts = characterStarts(caption);
    if (starts.size() <= 50) {
        return caption;
    }
    const std::size_t dot = caption.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : caption.substr(dot);
    // Example: a 60-character caption ending in ".mkv" keeps its bytes up to starts[44], the 45th
    // character's start, so 44 characters, then ".." and ".mkv". Without a dot nothing follows
    // "..".
    return caption.substr(0, starts[44]) + ".." + extension;
}

TProgressTexts MakeProgressTexts(const TProgressInfo& info, std::int64_t plannedUs, int taskNumber,
                                 int taskCount, const std::string& caption) {
    TProgressTexts texts;
    const std::int64_t total = plannedUs > 0 ? plannedUs : info.TotalDuration;
    const std::int64_t current = std::max<std::int64_t>(info.CurrentDuration, 0);
    if (total > 0) {
        // Integer division truncates: 59.9 s of 60 s shows 99, and a position past the total is
        // held at 100.
        texts.Percent = static_cast<int>(std::clamp<std::int64_t>(current * 100 / total, 0, 100));
        texts.Length = std::to_string(total / kMicroseconds) + " Second";
    }
    texts.Time = std::to_string(current / kMicroseconds) + " Second";
    texts.Size = std::to_string(std::max<std::int64_t>(info.CurrentSize, 0) / 1000) + " kb";
    texts.Progress = "[" + std::to_string(taskNumber) + "/" + std::to_string(taskCount) + "]";
    texts.File = ShortCaption(caption);
    return texts;
}

TFitRect FitRect(int sourceWidth, int sourceHeight, int frameWidth, int frameHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) {
        // Any zero or negative side gives the whole frame, with a negative frame side clamped to
        // 0.
        return {0, 0, std::max(frameWidth, 0), std::max(frameHeight, 0)};
    }
    // a and b are how much the source must shrink to fit the frame's width and its height; the
    // larger one binds.
    const double a = static_cast<double>(sourceWidth) / frameWidth;
    const double b = static_cast<double>(sourceHeight) / frameHeight;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    if (a >= b) {
        // Example: source 1920x800 in frame 640x480 gives a = 3 and b ≈ 1.667, so the width binds;
        // the picture is 266.67 high, the margin (480 - 266.67) / 2 ≈ 106.67 rounds to 107, giving
        // {0, 107, 640, 266}.
        const int margin = static_cast<int>(std::nearbyint((frameHeight - sourceHeight / a) / 2));
        return {0, margin, frameWidth, frameHeight - 2 * margin};
    }
    const int margin = static_cast<int>(std::nearbyint((frameWidth - sourceWidth / b) / 2));
    return {margin, 0, frameWidth - 2 * margin, frameHeight};
}

TTaskFigures TaskFigures(const TProgressInfo& info, std::int64_t plannedUs, double workSeconds) {
    TTaskFigures figures;
    const std::int64_t total = plannedUs > 0 ? plannedUs : info.TotalDuration;
    const double current = static_cast<double>(std::max<std::int64_t>(info.CurrentDuration, 0));
    if (total > 0) {
        figures.Percent = std::min(100.0, 100.0 * current / static_cast<double>(total));
    }
    if (workSeconds > 0) {
        if (info.FPS >= 0) {
            // Fps stays -1 when the engine's FPS is negative; otherwise it is the frame count over
            // working seconds, not the engine's rate.
            figures.Fps = static_cast<int>(std::lround(info.FrameNumber / workSeconds));
        }
        // Media seconds per working second: 120 s of media in 30 s gives 4.0.
        figures.Speed = current / kMicroseconds / workSeconds;
    }
    // Below half a percent no estimate is made; otherwise the time so far is scaled: 25 % after 40
    // s leaves 40 × 75 / 25 = 120 s.
    if (figures.Percent > 0.5) {
        figures.LeftSeconds = workSeconds * (100 - figures.Percent) / figures.Percent;
    }
    return figures;
}

TBatchMeter::TBatchMeter(TClock clock) : m_clock(std::move(clock)) {}

void TBatchMeter::Pause() {
    m_clock.Pause();
}

void TBatchMeter::Resume() {
    m_clock.Resume();
}

void TBatchMeter::Start(std::vector<std::int64_t> plannedUs) {
    // Resuming here keeps a pause left from an earlier batch from stopping the new batch's working
    // time.
    m_clock.Resume();
    m_planned = std::move(plannedUs);
    m_task = -1;
    m_doneBefore = 0;
    m_batchStart = m_clock.Now();
    m_taskStart = m_batchStart;
    m_last = m_batchStart;
    m_info = TProgressInfo{};
}

void TBatchMeter::Progress(const TProgressInfo& info) {
    const auto now = m_clock.Now();
    if (info.TaskIndex != m_task) {
        // Each task passed over adds its planned length to m_doneBefore, an unknown one (-1)
        // adding nothing; starting at max(m_task, 0) covers the first change from -1. Moving from
        // task 0 to 2 adds planned[0] and planned[1].
        for (int task = std::max(m_task, 0); task < info.TaskIndex; ++task) {
            if (task < static_cast<int>(m_planned.size()) && m_planned[task] > 0) {
                m_doneBefore += m_planned[task];
            }
        }
        m_task = info.TaskIndex;
        // The task's time starts at its first report, not when the engine truly began it.
        m_taskStart = now;
    }
    m_last = now;
    m_info = info;
}

double TBatchMeter::taskSeconds() const {
    return std::chrono::duration<double>(m_last - m_taskStart).count();
}

double TBatchMeter::taskMultiple() const {
    const double seconds = taskSeconds();
    // Zero, meaning no figure, before the first task, within the settling time, or before any
    // media is converted.
    if (m_task < 0 || m_last - m_taskStart < kSettling || seconds <= 0 ||
        m_info.CurrentDuration <= 0) {
        return 0;
    }
    return static_cast<double>(m_info.CurrentDuration) / kMicroseconds / seconds;
}

std::string TBatchMeter::SpeedText() const {
    const double multiple = taskMultiple();
    if (multiple <= 0) {
        return {};
    }
    const std::string times = oneDecimal(multiple) + "x real time";
    // The engine's own figure counts the seconds it was held; this one only working seconds.
    const int fps = TaskFigures(m_info, -1, taskSeconds()).Fps;
    return fps >= 0 ? std::to_string(fps) + " fps, " + times : times;
}

std::string TBatchMeter::TimeLeftText() const {
    const double multiple = taskMultiple();
    if (multiple <= 0 || m_task >= static_cast<int>(m_planned.size())) {
        return {};
    }
    // An unknown planned length (-1) falls back to the engine's total for this task.
    const std::int64_t planned = m_planned[m_task] > 0 ? m_planned[m_task] : m_info.TotalDuration;
    if (planned <= 0) {
        return {};
    }
    // The current task's remainder goes at its own speed: 90 s of media left at 3.0x takes 30 s.
    const double taskLeft =
        std::max<double>(planned - m_info.CurrentDuration, 0) / kMicroseconds / multiple;
    // The tasks still to run go at the speed of the batch so far.
    const double batchSeconds = std::chrono::duration<double>(m_last - m_batchStart).count();
    const double converted =
        static_cast<double>(m_doneBefore + std::max<std::int64_t>(m_info.CurrentDuration, 0)) /
        kMicroseconds;
    // Media of this and earlier tasks over the batch's working seconds; the task's own multiple
    // stands in while either is zero.
    const double batchMultiple =
        batchSeconds > 0 && converted > 0 ? converted / batchSeconds : multiple;
    double laterMedia = 0;
    // Later tasks of unknown length (-1) add nothing to the media still to convert.
    for (std::size_t task = static_cast<std::size_t>(m_task) + 1; task < m_planned.size(); ++task) {
        laterMedia += std::max<std::int64_t>(m_planned[task], 0);
    }
    const double batchLeft = taskLeft + laterMedia / kMicroseconds / batchMultiple;
    // Both figures round up to whole seconds, so 0.2 s left shows as 1 s.
    return FormatDuration(static_cast<std::int64_t>(std::ceil(taskLeft))) + " (batch " +
           FormatDuration(static_cast<std::int64_t>(std::ceil(batchLeft))) + ")";
}

} // namespace kestrel

// What a running conversion may ask of the task that started it.
#pragma once

#include <cstdint>

struct AVFrame;

namespace kestrel {

class TMediaComponent;

// The figures of one progress report (times in microseconds, -1 where they do not apply).
struct TTaskProgress {
    int FileIndex = -1;
    int FrameNumber = -1;
    int FPS = -1;
    float Quality = -1.0f;
    float BitRate = 0.0f;
    std::int64_t CurrentSize = 0;
    std::int64_t CurrentDuration = 0;
    std::int64_t TotalDuration = -1;
};

// The stages reach their task only through this: the stop and pause requests, progress, the
// frame hooks and the preview. Everything else they need is handed over at start.
class IConversionTask {
public:
    virtual bool StopRequested() const = 0;
    // Holds the calling stage while the engine is paused; called by every stage at its safe
    // points (before each packet read, before each picture encoded).
    virtual void WaitAtSafePoint() const = 0;
    // False when nobody listens, so the conversion logs the line itself.
    virtual bool ReportProgress(const TTaskProgress& progress) = 0;
    virtual bool CustomHookBound() const = 0;
    virtual bool HookLibrariesLoaded() const = 0;
    virtual bool VideoHooked() const = 0;
    virtual bool Previewing() = 0;
    // Called on the one thread that handles the task's pictures.
    virtual void ApplyFrameHooks(AVFrame* frame, std::int64_t ptsUs) = 0;
    virtual void Preview(const AVFrame* frame, std::int64_t ptsUs) = 0;
    // The sender of the conversion's log lines.
    virtual TMediaComponent* LogSender() = 0;

protected:
    ~IConversionTask() = default;
};

} // namespace kestrel

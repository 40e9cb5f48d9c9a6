// Working time of a run: the wall clock with the stretches it was paused left out, so speeds and
// times left count only the seconds that converted.
#pragma once

#include <chrono>
#include <functional>

namespace kestrel {

// Used on one thread; the wall clock is injected so that tests never wait.
class TWorkClock {
public:
    using TTimePoint = std::chrono::steady_clock::time_point;
    using TClock = std::function<TTimePoint()>;

    explicit TWorkClock(TClock clock);

    // The wall time less every pause so far; it stands still while paused.
    TTimePoint Now() const;
    void Pause();
    void Resume();
    bool Paused() const { return m_paused; }
    // A stretch in which nothing ran, learnt after it ended (the process was stopped).
    void AddPause(std::chrono::steady_clock::duration stretch);
    TTimePoint Wall() const { return m_clock(); }

private:
    TClock m_clock;
    std::chrono::steady_clock::duration m_pausedTotal{};
    TTimePoint m_pauseStart{};
    bool m_paused = false;
};

} // namespace kestrel

// Working time of a run: the wall clock with the stretches it was paused left out.
#include "WorkClock.h"

#include <utility>

namespace kestrel {

TWorkClock::TWorkClock(TClock clock) : m_clock(std::move(clock)) {}

TWorkClock::TTimePoint TWorkClock::Now() const {
    return (m_paused ? m_pauseStart : m_clock()) - m_pausedTotal;
}

void TWorkClock::Pause() {
    if (!m_paused) {
        m_pauseStart = m_clock();
        m_paused = true;
    }
}

void TWorkClock::Resume() {
    if (m_paused) {
        m_pausedTotal += m_clock() - m_pauseStart;
        m_paused = false;
    }
}

void TWorkClock::AddPause(std::chrono::steady_clock::duration stretch) {
    if (stretch.count() > 0) {
        m_pausedTotal += stretch;
    }
}

} // namespace kestrel

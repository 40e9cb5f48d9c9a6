// Frame-rate sync of one video output of a conversion.
#pragma once

#include <cstdint>

namespace kestrel {

// Decides how many times each picture goes out so that the pictures keep to their time stamps
// at the encoder's rate: 0 drops it, more than 1 repeats it. Used by one thread.
class TVideoSync {
public:
    // 0: passes every picture with its own stamp; 1: constant rate (drops and repeats);
    // 2: variable rate (drops only).
    explicit TVideoSync(int method) : m_method(method) {}

    // The picture's place in encoder time-base units; the number of copies to send.
    std::int64_t Copies(double position);
    // The stamp of the next picture sent; Spend moves on to the one after.
    std::int64_t Next() const { return m_next; }
    void Spend() { ++m_next; }

private:
    int m_method;
    std::int64_t m_next = 0;
};

} // namespace kestrel

/*
 * Turns each picture's position into a copy count against the stamp due next, which method 0
 * always resets and method 2 resets when ahead.
 */
#include "VideoSync.h"

#include <cmath>

namespace kestrel {

std::int64_t TVideoSync::Copies(double position) {
    const double delta = position - static_cast<double>(m_next);
    if (m_method == 0) {
        m_next = std::llround(position);
        return 1;
    }
    if (delta < -1.1) {
        return 0;
    }
    if (m_method == 2) {
        if (delta <= -0.6) {
            return 0;
        }
        if (delta > 0.6) {
            m_next = std::llround(position);
        }
        return 1;
    }
    // Constant rate: with m_next at 10, a position of 13.4 gives a delta of 3.4 and three copies.
    return delta > 1.1 ? std::llround(delta) : 1;
}

} // namespace kestrel

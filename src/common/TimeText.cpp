// Texts of times: positions ("01:02:03.500") and lengths ("1:02:05").
#include "TimeText.h"

#include "TextUtil.h"

#include <cinttypes>

namespace kestrel {

std::string FormatPosition(std::int64_t microseconds) {
    // Digits below a millisecond are truncated: 3 723 500 999 µs give "01:02:03.500".
    const std::int64_t milliseconds = microseconds / 1000;
    // The "%.2" precision pads an integer with zeros to at least two digits.
    return StrFormat("%.2" PRId64 ":%.2" PRId64 ":%.2" PRId64 ".%.3" PRId64,
                     milliseconds / 3600000, milliseconds / 60000 % 60, milliseconds / 1000 % 60,
                     milliseconds % 1000);
}

std::string FormatDuration(std::int64_t seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    return StrFormat("%" PRId64 ":%.2" PRId64 ":%.2" PRId64, seconds / 3600, seconds / 60 % 60,
                     seconds % 60);
}

std::string FormatClock(std::int64_t microseconds) {
    // Rounds half up, so 2 500 000 µs give "00:00:03"; zero and negative lengths give 0 seconds.
    const std::int64_t seconds = microseconds > 0 ? (microseconds + 500000) / 1000000 : 0;
    return StrFormat("%.2" PRId64 ":%.2" PRId64 ":%.2" PRId64, seconds / 3600, seconds / 60 % 60,
                     seconds % 60);
}

} // namespace kestrel

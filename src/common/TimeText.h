// Texts of times: positions ("01:02:03.500") and lengths ("1:02:05").
#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

// Hours, minutes, seconds and milliseconds, two digits each but three for the milliseconds,
// truncated; the hours do not wrap at 24.
std::string FormatPosition(std::int64_t microseconds);

// Hours without padding or wrapping, then two-digit minutes and seconds; "0:00:00" for a
// negative count. 3725 seconds give "1:02:05".
std::string FormatDuration(std::int64_t seconds);

// A length to the nearest second with two-digit hours, minutes and seconds, the hours not
// wrapping; "00:00:00" for a negative length. 2 040 000 µs give "00:00:02".
std::string FormatClock(std::int64_t microseconds);

} // namespace kestrel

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

} // namespace kestrel

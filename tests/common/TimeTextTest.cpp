// Texts of positions and lengths.
#include "common/TimeText.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// Positions are in microseconds: 3723500000 is 3723.5 s, shown as 01:02:03.500. Hours do not wrap
// at 24.
TEST(TimeTextTest, Positions) {
    EXPECT_EQ(FormatPosition(0), "00:00:00.000");
    EXPECT_EQ(FormatPosition(3723500000LL), "01:02:03.500");
    EXPECT_EQ(FormatPosition(999), "00:00:00.000"); // truncated, not rounded
    EXPECT_EQ(FormatPosition(90000000000LL), "25:00:00.000");
}

// Durations are in whole seconds: 3725 is 1 h 2 min 5 s. A negative duration shows as zero, and
// hours are not padded.
TEST(TimeTextTest, Durations) {
    EXPECT_EQ(FormatDuration(3725), "1:02:05");
    EXPECT_EQ(FormatDuration(0), "0:00:00");
    EXPECT_EQ(FormatDuration(-5), "0:00:00");
    EXPECT_EQ(FormatDuration(100 * 3600 + 59), "100:00:59");
}

// Microseconds are rounded to whole seconds, with half a second rounding up. A negative value
// shows as zero.
TEST(TimeTextTest, ClockLengths) {
    EXPECT_EQ(FormatClock(2040000), "00:00:02");
    EXPECT_EQ(FormatClock(2500000), "00:00:03"); // rounded to the nearest second
    EXPECT_EQ(FormatClock(3725000000LL), "01:02:05");
    EXPECT_EQ(FormatClock(-1), "00:00:00");
    EXPECT_EQ(FormatClock(100 * 3600000000LL), "100:00:00");
}

} // namespace
} // namespace kestrel

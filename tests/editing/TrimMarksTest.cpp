// What the trim dialog's marks store, and the marks a stored trim shows again.
#include "editing/TrimMarks.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// Microseconds, as in the player.
constexpr std::int64_t kSecond = 1000000;

struct MarksCase {
    const char* name;
    std::int64_t start, end, duration;
    std::int64_t trimStart, trimLength;
    // The trimmed-length column shows hours unpadded, then minutes and seconds, after three
    // leading spaces.
    const char* column; // what the trimmed-length column shows
};

class TrimFromMarksTest : public testing::TestWithParam<MarksCase> {};

TEST_P(TrimFromMarksTest, StoredFields) {
    const MarksCase& c = GetParam();
    // The marks are given as {start, end}.
    const TTrimFields fields = TrimFromMarks({c.start, c.end}, c.duration);
    EXPECT_EQ(fields.TrimStart, c.trimStart);
    EXPECT_EQ(fields.TrimLength, c.trimLength);
    EXPECT_EQ(TrimmedLengthText(fields, c.duration), c.column);
}

// The rules traced through the cases are these. Length 0 means the rest of the source from the
// start, and the column then shows duration minus start, for example 10 - 5 = 5 s. An end at or
// before the start, less than a millisecond after it, or past the duration stores length 0. An end
// within a millisecond of the duration counts as the whole source and stores 0, 0. A duration of 0
// or below stores nothing and shows an empty column.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimFromMarksTest,
    testing::Values(MarksCase{"WholeSource", 0, 10 * kSecond, 10 * kSecond, 0, 0, "   0:00:10"},
                    MarksCase{"TwoToFiveOfTen", 2 * kSecond, 5 * kSecond, 10 * kSecond, 2 * kSecond,
                              3 * kSecond, "   0:00:03"},
                    // The rest of the source from the start is converted, and shown.
                    MarksCase{"EndBeforeStart", 5 * kSecond, 2 * kSecond, 10 * kSecond, 5 * kSecond,
                              0, "   0:00:05"},
                    MarksCase{"EndHalfAMillisecondAfterStart", 4 * kSecond, 4 * kSecond + 500,
                              10 * kSecond, 4 * kSecond, 0, "   0:00:06"},
                    MarksCase{"EndWithinAMillisecondOfTheDuration", 0, 10 * kSecond - 999,
                              10 * kSecond, 0, 0, "   0:00:10"},
                    MarksCase{"EndPastTheDuration", 3 * kSecond, 11 * kSecond, 10 * kSecond,
                              3 * kSecond, 0, "   0:00:07"},
                    MarksCase{"LongSource", 0, 3725 * kSecond, 7200 * kSecond, 0, 3725 * kSecond,
                              "   1:02:05"},
                    MarksCase{"UnknownDuration", 2 * kSecond, 5 * kSecond, 0, 0, 0, ""},
                    MarksCase{"NegativeDuration", 2 * kSecond, 5 * kSecond, -1, 0, 0, ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MarksFromTrimTest, AShowingStartsFromTheStoredPart) {
    // The start is shown as stored.
    EXPECT_EQ(MarksFromTrim({2 * kSecond, 3 * kSecond}, 10 * kSecond).Start, 2 * kSecond);
    // The end is start plus length: 2 + 3 = 5 s.
    EXPECT_EQ(MarksFromTrim({2 * kSecond, 3 * kSecond}, 10 * kSecond).End, 5 * kSecond);
    // No length stored: to the end of the source.
    EXPECT_EQ(MarksFromTrim({4 * kSecond, 0}, 10 * kSecond).End, 10 * kSecond);
    // A negative stored start is shown from 0.
    EXPECT_EQ(MarksFromTrim({-5, 0}, 10 * kSecond).Start, 0);
    // Stored, shown and stored again: the same fields.
    const TTrimFields stored{1500000, 2250000};
    // 1.5 s plus 2.25 s shows marks 1.5 to 3.75 s, which store the same two fields again.
    const TTrimFields again = TrimFromMarks(MarksFromTrim(stored, 10 * kSecond), 10 * kSecond);
    EXPECT_EQ(again.TrimStart, stored.TrimStart);
    EXPECT_EQ(again.TrimLength, stored.TrimLength);
}

} // namespace
} // namespace kestrel

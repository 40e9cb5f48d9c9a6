// The two-thumb track bar keeps its thumbs at least 1 apart and within 0..Maximum.
#include "ui/TrackBar2.h"

#include <QDir>
#include <QPixmap>

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// Traced from Maximum 10 and Upper 10: Lower 10 or 12 stops at 9, one below Upper. Upper 9 stays
// at 10, one above Lower 9. Upper 3 with Lower 3 becomes 4, and Upper -5 stays at 4. Lower -1
// clamps to 0, Upper 0 becomes 1, and Upper 99 clamps to 10.
TEST(TrackBar2Test, TheThumbsStayOneApartWithinTheRange) {
    struct Step {
        bool lower; // which thumb is set
        int value;
        int expectedLower, expectedUpper;
    };
    TTrackBar2 bar;
    bar.SetMaximum(10);
    bar.SetUpper(10);
    const Step steps[] = {{true, 4, 4, 10},   {true, 10, 9, 10}, {true, 12, 9, 10},
                          {false, 9, 9, 10},  {true, 3, 3, 10},  {false, 3, 3, 4},
                          {false, -5, 3, 4},  {true, -1, 0, 4},  {false, 0, 0, 1},
                          {false, 99, 0, 10}, {true, 10, 9, 10}};
    for (const Step& step : steps) {
        if (step.lower) {
            bar.SetLower(step.value);
        } else {
            bar.SetUpper(step.value);
        }
        EXPECT_EQ(bar.Lower(), step.expectedLower)
            << (step.lower ? "lower " : "upper ") << step.value;
        EXPECT_EQ(bar.Upper(), step.expectedUpper)
            << (step.lower ? "lower " : "upper ") << step.value;
    }
    bar.resize(240, 24);
    bar.SetLower(3);
    bar.SetUpper(7);
    // The folder is made first, since QPixmap::save does not create missing folders.
    QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
    EXPECT_TRUE(bar.grab().save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/trackbar2.png")));
    // Without a duration both stay at 0.
    bar.SetMaximum(0);
    EXPECT_EQ(bar.Lower(), 0);
    EXPECT_EQ(bar.Upper(), 0);
}

} // namespace
} // namespace kestrel

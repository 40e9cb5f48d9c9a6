// Finding black bars in brightness planes and agreeing on them over samples.
#include "editing/BlackBars.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kestrel {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A picture of mid grey with pixel noise, black (16, with a little coding noise) outside the
// given rectangle.
std::vector<std::uint8_t> picture(int top, int bottom, int left, int right, int grey = 120) {
    std::vector<std::uint8_t> plane(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool bar = y < top || y >= kHeight - bottom || x < left || x >= kWidth - right;
            const int noise = (x * 7 + y * 13) % 5;
            plane[static_cast<std::size_t>(y * kWidth + x)] =
                static_cast<std::uint8_t>(bar ? 16 + noise : grey + 3 * noise);
        }
    }
    return plane;
}

std::optional<TBlackBars> find(const std::vector<std::uint8_t>& plane) {
    return FindBlackBars(plane.data(), kWidth, kWidth, kHeight);
}

TEST(BlackBarsTest, FindsEachSideAndMakesItEven) {
    struct Case {
        const char* name;
        int top, bottom, left, right;
        TBlackBars expected;
    };
    const Case cases[] = {
        {"letterbox", 6, 6, 0, 0, {6, 6, 0, 0}},
        {"pillarbox", 0, 0, 8, 8, {0, 0, 8, 8}},
        {"odd bars lose a line", 5, 7, 3, 0, {4, 6, 2, 0}},
        {"none", 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find(picture(c.top, c.bottom, c.left, c.right)), c.expected) << c.name;
    }
}

TEST(BlackBarsTest, DarkAndBlackPicturesSayNothingAboutBars) {
    EXPECT_EQ(find(picture(0, 0, 0, 0, 16)), std::nullopt); // a black frame
    // A dim scene well above black is a picture, not a bar.
    EXPECT_EQ(find(picture(0, 0, 0, 0, 40)), TBlackBars{});
}

TEST(BlackBarsTest, SamplesMustAgree) {
    const TBlackBars letterbox{6, 6, 0, 0};
    // One dark scene reaching the bottom edge: the bottom is left alone, the top agreed on.
    const std::vector<TBlackBars> darkBottom{letterbox, {6, 20, 0, 0}, letterbox};
    EXPECT_EQ(AgreedBlackBars(darkBottom, kWidth, kHeight), (TBlackBars{6, 0, 0, 0}));
    // A little coding blur at an edge is still agreement, on the smaller bar.
    const std::vector<TBlackBars> blurred{letterbox, {8, 6, 0, 0}};
    EXPECT_EQ(AgreedBlackBars(blurred, kWidth, kHeight), letterbox);
    // More than a third of a side is never a bar.
    const std::vector<TBlackBars> tall{{18, 18, 0, 0}, {18, 18, 0, 0}};
    EXPECT_EQ(AgreedBlackBars(tall, kWidth, kHeight), TBlackBars{});
    EXPECT_EQ(AgreedBlackBars({}, kWidth, kHeight), std::nullopt);
}

} // namespace
} // namespace kestrel

// The crop dialog's geometry: fitting, margins, source pixels and drags that stay inside.
#include "editing/CropGeometry.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TEST(FitPictureTest, ByHeightByWidthAndExactly) {
    // 720 x 576 in the 370 x 253 area: by height, 316 wide from x = 27.
    EXPECT_EQ(FitPicture(720, 576, 370, 253), (TPixelRect{27, 0, 316, 253}));
    // The one-pixel inset takes the 316-wide fit down to 314 and the 253 height down to 251.
    EXPECT_EQ(Inset(FitPicture(720, 576, 370, 253), 1), (TPixelRect{28, 1, 314, 251}));
    // 16:9 by width, centred vertically.
    EXPECT_EQ(FitPicture(1280, 720, 370, 253), (TPixelRect{0, 22, 370, 209}));
    EXPECT_EQ(FitPicture(370, 253, 370, 253), (TPixelRect{0, 0, 370, 253}));
    // A source with zero size gives an empty rectangle.
    EXPECT_EQ(FitPicture(0, 0, 370, 253), TPixelRect{});
}

struct MarginCase {
    const char* name;
    int value, source, picture, stored;
};

class SourceMarginTest : public testing::TestWithParam<MarginCase> {};

TEST_P(SourceMarginTest, ScaledRoundedAndEven) {
    const MarginCase& c = GetParam();
    // The margin is value x source / picture, rounded and then made even downward, as the SameSize
    // case shows with 7 becoming 6.
    EXPECT_EQ(SourceMargin(c.value, c.source, c.picture), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceMarginTest,
    testing::Values(MarginCase{"TenOf251RowsOf576", 10, 576, 251, 22},      // 22.95 -> 23 -> 22
                    MarginCase{"TwentyThreePointFour", 117, 200, 1000, 22}, // 23.4 -> 23 -> 22
                    MarginCase{"HalfRoundsToEven", 5, 9, 2, 22},            // 22.5 -> 22
                    MarginCase{"SameSize", 7, 300, 300, 6}, MarginCase{"Zero", 0, 576, 251, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MarginsTest, RoundTripAndNoNegatives) {
    const TPixelRect picture{28, 1, 314, 251};
    const TMargins margins{10, 20, 30, 40};
    // Left 28 + 30 = 58 and top 1 + 10 = 11. Width is 314 − 30 − 40 = 244 and height 251 − 10 − 20
    // = 221.
    EXPECT_EQ(CropRectOf(margins, picture), (TPixelRect{58, 11, 244, 221}));
    EXPECT_EQ(MarginsOf(CropRectOf(margins, picture), picture), margins);
    // A rectangle larger than the picture clamps every margin to zero instead of going negative.
    EXPECT_EQ(MarginsOf(TPixelRect{20, 0, 400, 300}, picture), TMargins{});
}

struct DragCase {
    const char* name;
    TGrip grip;
    int dx, dy;
    TPixelRect expected;
};

class DragRectTest : public testing::TestWithParam<DragCase> {};

TEST_P(DragRectTest, StaysInsideAndAtLeastTenPixels) {
    const TPixelRect limits{28, 1, 314, 251};
    // The start lies well inside the limits, so each case is a drag that could escape in its
    // direction.
    const TPixelRect start{100, 50, 100, 80};
    const TPixelRect moved =
        DragRect(start, GetParam().grip, GetParam().dx, GetParam().dy, limits, kMinCropSize);
    EXPECT_EQ(moved, GetParam().expected);
    EXPECT_GE(moved.Left, limits.Left);
    EXPECT_GE(moved.Top, limits.Top);
    EXPECT_LE(moved.Right(), limits.Right());
    EXPECT_LE(moved.Bottom(), limits.Bottom());
    EXPECT_GE(moved.Width, kMinCropSize);
    EXPECT_GE(moved.Height, kMinCropSize);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DragRectTest,
    testing::Values(
        DragCase{"MoveInside", TGrip::Move, 10, -5, {110, 45, 100, 80}},
        DragCase{"MovePastLeftAndTop", TGrip::Move, -500, -500, {28, 1, 100, 80}},
        DragCase{"MovePastRightAndBottom", TGrip::Move, 500, 500, {242, 172, 100, 80}},
        DragCase{"TopLeftPastTheCorner", TGrip::TopLeft, -500, -500, {28, 1, 172, 129}},
        DragCase{"BottomRightPastTheCorner", TGrip::BottomRight, 500, 500, {100, 50, 242, 202}},
        DragCase{"LeftPastTheRightEdge", TGrip::Left, 500, 0, {190, 50, 10, 80}},
        DragCase{"TopPastTheBottomEdge", TGrip::Top, 0, 500, {100, 120, 100, 10}},
        DragCase{"RightPastTheLeftEdge", TGrip::Right, -500, 0, {100, 50, 10, 80}},
        DragCase{"BottomPastTheTop", TGrip::Bottom, 0, -500, {100, 50, 100, 10}},
        DragCase{"TopRightOnlyItsEdges", TGrip::TopRight, 20, -20, {100, 30, 120, 100}},
        DragCase{"BottomLeftOnlyItsEdges", TGrip::BottomLeft, -20, 20, {80, 50, 120, 100}}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace kestrel

// The effect and blend pixel routines: values worked by hand, the folded one-pass form against
// the plain routines, and blends that reach past every edge of the frame.
#include "editing/FrameEffects.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <tuple>

namespace kestrel {
namespace {

using Pixel = std::array<int, 3>; // blue, green, red

TBgrPicture onePixel(const Pixel& pixel) {
    TBgrPicture picture;
    picture.Resize(1, 1);
    for (int c = 0; c < 3; ++c) {
        picture.Row(0)[c] = static_cast<std::uint8_t>(pixel[static_cast<std::size_t>(c)]);
    }
    return picture;
}

Pixel pixelAt(const TBgrPicture& picture, int x, int y) {
    const std::uint8_t* p = picture.Row(y) + x * 3;
    return {p[0], p[1], p[2]};
}

// Every byte value appears, in mixed pixels, so the grey value varies.
TBgrPicture ramp() {
    TBgrPicture picture;
    picture.Resize(256, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 256; ++x) {
            std::uint8_t* p = picture.Row(y) + x * 3;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>((x * 7 + y * 50) % 256);
            p[2] = static_cast<std::uint8_t>(255 - x);
        }
    }
    return picture;
}

bool samePixels(const TBgrPicture& a, const TBgrPicture& b) {
    for (int y = 0; y < a.Height(); ++y) {
        for (int i = 0; i < a.Width() * 3; ++i) {
            if (a.Row(y)[i] != b.Row(y)[i]) {
                return false;
            }
        }
    }
    return true;
}

struct ColorCase {
    const char* what;
    int brightness, contrast, saturation;
    Pixel in, out;
};

class ColorAdjustTest : public testing::TestWithParam<ColorCase> {};

TEST_P(ColorAdjustTest, GivesTheValueWorkedByHand) {
    const ColorCase& c = GetParam();
    TBgrPicture picture = onePixel(c.in);
    ApplyColorAdjust(picture, c.brightness, c.contrast, c.saturation);
    EXPECT_EQ(pixelAt(picture, 0, 0), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColorAdjustTest,
    testing::Values(
        // T[j] = (256 - B + B j) / 256; with C = 0 the contrast curve is the identity.
        ColorCase{"brightness128", 128, 0, 255, {0, 101, 255}, {0, 51, 128}},
        // 255 stored as neutral still scales by 255/256: 30 -> 7651 / 256 = 29.
        ColorCase{"brightness255", 255, 0, 255, {30, 60, 255}, {29, 59, 254}},
        // Saturation 0: every channel becomes the grey value 60, then T[60] = 59.
        ColorCase{"saturation0", 255, 0, 0, {30, 60, 90}, {59, 59, 59}},
        // Saturation 512: Q[i] = 2i + 2, base = 60 - 122, channels 2c - 60 -> 0, 60, 120.
        ColorCase{"saturation512", 255, 0, 512, {30, 60, 90}, {0, 59, 119}},
        // cos(-100 x 0.015708) is about -4e-6: every value lands on 170.
        ColorCase{"contrastMinus100", 255, -100, 255, {0, 128, 255}, {170, 170, 170}},
        ColorCase{"contrastMinus100Bright", 512, -100, 0, {3, 90, 250}, {170, 170, 170}}),
    [](const testing::TestParamInfo<ColorCase>& param) { return std::string(param.param.what); });

struct ExposureCase {
    float exposure;
    std::array<std::pair<int, int>, 4> entries; // byte in, byte out
};

class ExposureTest : public testing::TestWithParam<ExposureCase> {};

TEST_P(ExposureTest, TableHoldsTheValuesWorkedByHand) {
    const ExposureCase& c = GetParam();
    const auto table = MakeExposureTable(c.exposure);
    for (const auto& [in, out] : c.entries) {
        EXPECT_EQ(table[static_cast<std::size_t>(in)], out) << "byte " << in;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExposureTest,
    testing::Values(
        // 64: round((1 - e^(-255 x 64 / 16384)) x 256) = 161; 64 + (161 x 191 >> 8) = 184.
        ExposureCase{255, {{{0, 0}, {64, 184}, {128, 237}, {255, 255}}}},
        // 250: v = -12278; 250 - (12278 x 5 >> 8) = 11; lower bytes fall below 0.
        ExposureCase{-255, {{{1, 0}, {128, 0}, {250, 11}, {255, 255}}}}));

TEST(FrameEffectsTest, ExposureZeroIsTheIdentity) {
    const auto table = MakeExposureTable(0);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(table[static_cast<std::size_t>(i)], i);
    }
    TBgrPicture picture = ramp();
    const TBgrPicture before = ramp();
    AdjustExposure(picture, 0);
    EXPECT_TRUE(samePixels(picture, before));
}

TEST(FrameEffectsTest, ContrastHundredCountsAsNinetyNine) {
    TBgrPicture hundred = ramp();
    TBgrPicture ninetyNine = ramp();
    ApplyColorAdjust(hundred, 300, 100, 200);
    ApplyColorAdjust(ninetyNine, 300, 99, 200);
    EXPECT_TRUE(samePixels(hundred, ninetyNine));
}

TEST(FrameEffectsTest, NeutralValuesChangeNothingAndExposureAloneSkipsTheColourRoutine) {
    TBgrPicture picture = ramp();
    TPixelEffects neutral(255, 0, 255, 0);
    EXPECT_TRUE(neutral.Neutral());
    for (int y = 0; y < picture.Height(); ++y) {
        neutral.ApplyRow(picture.Row(y), picture.Width());
    }
    EXPECT_TRUE(samePixels(picture, ramp()));

    // Brightness 255 alone is not the identity, so a skipped colour routine shows.
    TBgrPicture folded = ramp();
    TPixelEffects exposureOnly(255, 0, 255, 40);
    for (int y = 0; y < folded.Height(); ++y) {
        exposureOnly.ApplyRow(folded.Row(y), folded.Width());
    }
    TBgrPicture exposed = ramp();
    AdjustExposure(exposed, 40);
    EXPECT_TRUE(samePixels(folded, exposed));
    TBgrPicture both = ramp();
    ApplyColorAdjust(both, 255, 0, 255);
    AdjustExposure(both, 40);
    EXPECT_FALSE(samePixels(folded, both));
}

// The one-pass form used by plans equals the colour routine followed by the exposure, on the
// per-byte path (saturation only shifting) and on the per-pixel one.
class FoldedEffectsTest : public testing::TestWithParam<std::tuple<int, int, int, int>> {};

TEST_P(FoldedEffectsTest, EqualsTheRoutinesInTurn) {
    const auto [b, c, s, e] = GetParam();
    TBgrPicture folded = ramp();
    const TPixelEffects effects(b, c, s, static_cast<float>(e));
    for (int y = 0; y < folded.Height(); ++y) {
        effects.ApplyRow(folded.Row(y), folded.Width());
    }
    TBgrPicture plain = ramp();
    if (b != 255 || c != 0 || s != 255) {
        ApplyColorAdjust(plain, b, c, s);
    }
    if (e != 0) {
        AdjustExposure(plain, static_cast<float>(e));
    }
    EXPECT_TRUE(samePixels(folded, plain));
}

INSTANTIATE_TEST_SUITE_P(Grid, FoldedEffectsTest,
                         testing::Combine(testing::Values(0, 255, 300, 512),
                                          testing::Values(-100, 0, 20, 100),
                                          testing::Values(0, 255, 256, 300, 512),
                                          testing::Values(-255, 0, 40, 512)));

// The vector loop (where the machine has it) and the plain one give the same pixels, at widths
// around the vector loop's groups, for saturations it computes and one it leaves to the tables.
TEST(FoldedEffectsTest, VectorAndPlainLoopsAgree) {
    std::mt19937 random(11);
    for (const int saturation : {0, 100, 300, 512}) {
        const TPixelEffects effects(300, 20, saturation, 40);
        for (const int width : {1, 9, 10, 11, 18, 720}) {
            std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
            for (std::uint8_t& byte : row) {
                byte = static_cast<std::uint8_t>(random());
            }
            std::vector<std::uint8_t> plain = row;
            effects.ApplyRow(row.data(), width, true);
            effects.ApplyRow(plain.data(), width, false);
            EXPECT_EQ(row, plain) << "saturation " << saturation << ", width " << width;
        }
    }
}

TBgrPicture filled(int width, int height, std::uint8_t value) {
    TBgrPicture picture;
    picture.Resize(width, height);
    for (int y = 0; y < height; ++y) {
        std::fill(picture.Row(y), picture.Row(y) + width * 3, value);
    }
    return picture;
}

TOverlay overlayOf(int width, int height, std::uint8_t value, std::uint8_t coverage) {
    TOverlay overlay;
    overlay.Resize(width, height);
    std::fill(overlay.Bgr.begin(), overlay.Bgr.end(), value);
    std::fill(overlay.Coverage.begin(), overlay.Coverage.end(), coverage);
    return overlay;
}

TEST(BlendTest, WeightsAndCoverage) {
    struct Case {
        int weight;
        std::uint8_t coverage;
        int expected; // dest 100 under source 200
    };
    for (const Case c : {Case{0, 255, 100}, Case{255, 255, (100 + 255 * 200) >> 8},
                         Case{128, 255, (128 * 100 + 128 * 200) >> 8}, Case{255, 0, 100},
                         Case{255, 128, (128 * 100 + 128 * 200) >> 8}}) {
        TBgrPicture viaOverlay = filled(4, 4, 100);
        BlendOverlay(viaOverlay, overlayOf(4, 4, 200, c.coverage), 0, 0, c.weight);
        EXPECT_EQ(pixelAt(viaOverlay, 2, 2), (Pixel{c.expected, c.expected, c.expected}))
            << "weight " << c.weight << " coverage " << int(c.coverage);
        if (c.coverage == 255) {
            TBgrPicture viaBitmap = filled(4, 4, 100);
            BlendBitmap(viaBitmap, filled(4, 4, 200), 0, 0, c.weight);
            EXPECT_TRUE(samePixels(viaBitmap, viaOverlay)) << "weight " << c.weight;
        }
    }
}

// Overlays at negative positions or past the edges change exactly the pixels of the frame that
// they cover and nothing else; ASan sees any write outside.
TEST(BlendTest, ClipsOnEverySide) {
    constexpr int kW = 9;
    constexpr int kH = 7;
    const std::array<std::pair<int, int>, 7> positions = {
        {{-3, -2}, {6, 5}, {-3, 5}, {6, -2}, {-10, 0}, {0, 7}, {2, 2}}};
    for (const auto& [x, y] : positions) {
        TBgrPicture viaBitmap = filled(kW, kH, 10);
        BlendBitmap(viaBitmap, filled(5, 4, 250), x, y, 255);
        TBgrPicture viaOverlay = filled(kW, kH, 10);
        BlendOverlay(viaOverlay, overlayOf(5, 4, 250, 255), x, y, 255);
        for (int py = 0; py < kH; ++py) {
            for (int px = 0; px < kW; ++px) {
                const bool inside = px >= x && px < x + 5 && py >= y && py < y + 4;
                const int expected = inside ? (10 + 255 * 250) >> 8 : 10;
                ASSERT_EQ(pixelAt(viaBitmap, px, py)[1], expected)
                    << "at " << px << "," << py << " for " << x << "," << y;
                ASSERT_EQ(pixelAt(viaOverlay, px, py)[1], expected)
                    << "at " << px << "," << py << " for " << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace kestrel

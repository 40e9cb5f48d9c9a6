// Effect plans: layer windows in source seconds on trimmed rows, layers after a blank one,
// resized images, clamped values and layers that cannot be made.
#include "editing/EffectPlan.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrel {
namespace {

// Pictures of one colour, of the size each file name asks for; missing files fail.
class FakeLayers : public ILayerSource {
public:
    // Ignores the text itself and fills the text box with value 200, fully covered.
    bool RenderText(const TWmRec& layer, TOverlay& picture, std::string&) override {
        picture.Resize(layer.TextWidth, layer.TextHeight);
        std::fill(picture.Bgr.begin(), picture.Bgr.end(), 200);
        std::fill(picture.Coverage.begin(), picture.Coverage.end(), 255);
        return true;
    }
    bool LoadImage(const std::string& file, TOverlay& picture, std::string& reason) override {
        // Counts every call, so tests can tell how often an image file is read.
        ++Loads;
        const auto found = Sizes.find(file);
        if (found == Sizes.end()) {
            reason = "No such file or directory";
            return false;
        }
        picture.Resize(found->second.first, found->second.second);
        std::fill(picture.Bgr.begin(), picture.Bgr.end(), 250);
        std::fill(picture.Coverage.begin(), picture.Coverage.end(), 255);
        return true;
    }
    // Only "four.png" is known, at 4 x 4. Any other name fails.
    std::map<std::string, std::pair<int, int>> Sizes{{"four.png", {4, 4}}};
    int Loads = 0;
};

TBgrPicture grey(int width = 32, int height = 24) {
    TBgrPicture picture;
    picture.Resize(width, height);
    for (int y = 0; y < height; ++y) {
        // Every byte of each row, on all three channels, is set to 100.
        std::fill(picture.Row(y), picture.Row(y) + width * 3, 100);
    }
    return picture;
}

int greenAt(const TBgrPicture& picture, int x, int y) {
    // Green is the middle byte of each blue-green-red triple.
    return picture.Row(y)[x * 3 + 1];
}

TWmRec imageLayer(int left, int top, int width, int height, int start, int end) {
    TWmRec layer;
    layer.Kind = 1;
    layer.ImageFile = "four.png";
    layer.ImageLeft = left;
    layer.ImageTop = top;
    layer.ImageWidth = width;
    layer.ImageHeight = height;
    layer.ImageOpacity = 255;
    layer.StartSecond = start;
    layer.EndSecond = end;
    return layer;
}

// Full coverage of 250 over 100: (100 + 63750) >> 8 = 249.
constexpr int kCovered = (100 + 255 * 250) >> 8;

TEST(EffectPlanTest, AWindowOfFiveToTenDrawsFromFiveToElevenOnTrimmedRowsToo) {
    struct Case {
        std::int64_t trimStartUs;
        std::int64_t hookPtsUs;
        bool drawn;
    };
    // The layer shows from 5.0 s up to, but not including, 11.0 s of source time. With a 3 s trim,
    // the hook's time of 2 s is source second 5, so 2 s to 8 s draws.
    const Case cases[] = {{0, 4'999'999, false},         {0, 5'000'000, true},
                          {0, 10'999'999, true},         {0, 11'000'000, false},
                          {3'000'000, 1'999'999, false}, {3'000'000, 2'000'000, true},
                          {3'000'000, 7'999'999, true},  {3'000'000, 8'000'000, false}};
    FakeLayers layers;
    for (const Case& c : cases) {
        TlvFilesRecord record;
        record.TrimStart = c.trimStartUs;
        record.WaterMarks = {imageLayer(2, 2, 4, 4, 5, 10)};
        const auto plan = BuildEffectPlan(record, layers);
        TBgrPicture picture = grey();
        plan->Apply(picture, c.hookPtsUs);
        EXPECT_EQ(greenAt(picture, 3, 3), c.drawn ? kCovered : 100)
            << "trim " << c.trimStartUs << " pts " << c.hookPtsUs;
    }
}

TEST(EffectPlanTest, ABlankFirstLayerDoesNotHideTheImageAfterIt) {
    TlvFilesRecord record;
    TWmRec blank; // a text layer without a text
    record.WaterMarks = {blank, imageLayer(0, 0, 4, 4, 0, 100)};
    EXPECT_TRUE(HasLayerContent(record.WaterMarks[1]));
    FakeLayers layers;
    const auto plan = BuildEffectPlan(record, layers);
    // The blank text layer is dropped, so the plan holds only the image.
    ASSERT_EQ(plan->Layers().size(), 1u);
    TBgrPicture picture = grey();
    plan->Apply(picture, 0);
    EXPECT_EQ(greenAt(picture, 1, 1), kCovered);
}

TEST(EffectPlanTest, AResizedImageIsDrawnAtItsStoredSizeAndReadOnce) {
    TlvFilesRecord record;
    // A 4 x 4 file is stretched to a 10 x 6 box at (4, 2).
    record.WaterMarks = {imageLayer(4, 2, 10, 6, 0, 100)};
    FakeLayers layers;
    const auto plan = BuildEffectPlan(record, layers);
    EXPECT_EQ(layers.Loads, 1);
    TBgrPicture picture = grey();
    for (std::int64_t second = 0; second < 3; ++second) {
        plan->Apply(picture, second * 1'000'000);
    }
    // Three frames later there is still only one load, so the plan keeps the picture it read.
    EXPECT_EQ(layers.Loads, 1);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 4 && x < 14 && y >= 2 && y < 8;
            EXPECT_EQ(greenAt(picture, x, y) != 100, inside) << x << "," << y;
        }
    }
}

TEST(EffectPlanTest, LayersAreDrawnInRecordOrderOverTheEffects) {
    TlvFilesRecord record;
    // The text layer at (2, 2), 2 x 2, comes after the image and so is drawn over it.
    record.Brightness = 128; // 100 -> 50
    TWmRec text;
    text.Text = "above";
    text.TextLeft = 2;
    text.TextTop = 2;
    text.TextWidth = 2;
    text.TextHeight = 2;
    text.TextOpacity = 255;
    text.EndSecond = 100;
    record.WaterMarks = {imageLayer(0, 0, 4, 4, 0, 100), text};
    FakeLayers layers;
    TBgrPicture picture = grey();
    BuildEffectPlan(record, layers)->Apply(picture, 0);
    EXPECT_EQ(greenAt(picture, 10, 10), 50);
    // (1, 1) has only the image over the darkened 50: (50 + 63750) >> 8 = 249.
    EXPECT_EQ(greenAt(picture, 1, 1), (50 + 255 * 250) >> 8);
    // (3, 3) has the text over that: (249 + 51000) >> 8 = 200.
    EXPECT_EQ(greenAt(picture, 3, 3), (((50 + 255 * 250) >> 8) + 255 * 200) >> 8);
}

TEST(EffectPlanTest, OutOfRangeValuesAreClampedAndEmptyBoxesDrawNothing) {
    TlvFilesRecord wild;
    wild.Brightness = 9000;
    wild.Contrast = -400;
    wild.Saturation = -5;
    wild.Exposure = 10000;
    TWmRec opaque = imageLayer(0, 0, 4, 4, 0, 100);
    // Every wild value above should give the same pixels as the tame limits below. That holds for
    // opacity 900 against 255, the zero-width box, and the layer at (100, 100), which lies outside
    // the 32 x 24 picture.
    opaque.ImageOpacity = 900;
    TWmRec empty = imageLayer(8, 8, 0, 5, 0, 100);
    TWmRec off = imageLayer(100, 100, 4, 4, 0, 100);
    wild.WaterMarks = {opaque, empty, off};
    TlvFilesRecord tame = wild;
    tame.Brightness = 512;
    tame.Contrast = -100;
    tame.Saturation = 0;
    tame.Exposure = 512;
    tame.WaterMarks = {imageLayer(0, 0, 4, 4, 0, 100)};
    FakeLayers layers;
    TBgrPicture a = grey();
    TBgrPicture b = grey();
    BuildEffectPlan(wild, layers)->Apply(a, 0);
    BuildEffectPlan(tame, layers)->Apply(b, 0);
    for (int y = 0; y < a.Height(); ++y) {
        ASSERT_TRUE(std::equal(a.Row(y), a.Row(y) + a.Width() * 3, b.Row(y))) << "row " << y;
    }
}

TEST(EffectPlanTest, AnUnreadableImageNamesItsFile) {
    TlvFilesRecord record;
    TWmRec missing = imageLayer(0, 0, 4, 4, 0, 1);
    missing.ImageFile = "/nowhere/logo.png";
    record.WaterMarks = {missing};
    FakeLayers layers;
    try {
        // A layer that cannot be loaded makes the build throw rather than return a plan.
        BuildEffectPlan(record, layers);
        FAIL() << "built";
    } catch (const TEffectPlanError& error) {
        // The error message names the missing path.
        EXPECT_NE(std::string(error.what()).find("/nowhere/logo.png"), std::string::npos);
    }
}

} // namespace
} // namespace kestrel

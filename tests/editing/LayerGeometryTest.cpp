// Dragging a watermark layer and its grips, and the layer pictures an editor keeps.
#include "editing/LayerGeometry.h"
#include "editing/CachedLayerSource.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrel {
namespace {

// One row of the drag table: the grip pressed, the pointer's offset from the press in picture
// pixels, whether Ctrl keeps the centre, and the rectangle expected after the drag.
struct DragCase {
    const char* name;
    TGrip grip;
    int dx, dy;
    bool centred;
    TPixelRect moved;
};

class DragLayerTest : public testing::TestWithParam<DragCase> {};

TEST_P(DragLayerTest, FromTheRectangleAtThePress) {
    const DragCase& c = GetParam();
    // Every case drags the same rectangle (left 100, top 50, 60 wide, 40 high), so its right edge
    // is 160, its bottom 90 and its centre (130, 70). The expected values are traced from these
    // numbers: the top-left grip moved by (-10, 20) gives left 90, top 70, width 60 + 10 = 70 and
    // height 40 - 20 = 20.
    EXPECT_EQ(DragLayer({100, 50, 60, 40}, c.grip, c.dx, c.dy, c.centred), c.moved);
}

// A grip on a side moves along one axis only: the right grip ignores its dy of 99. A grip pulled
// past the opposite edge leaves that edge where it was and stops at kMinLayerSize. The last
// argument makes each case's name the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DragLayerTest,
    testing::Values(
        // A move keeps the size and may leave the picture on any side.
        DragCase{"MovePastTheLeftAndTop", TGrip::Move, -150, -70, false, {-50, -20, 60, 40}},
        DragCase{"MoveWithCtrlIsAMove", TGrip::Move, 5, 5, true, {105, 55, 60, 40}},
        DragCase{"RightGrip", TGrip::Right, 15, 99, false, {100, 50, 75, 40}},
        DragCase{"TopLeftGrip", TGrip::TopLeft, -10, 20, false, {90, 70, 70, 20}},
        DragCase{"BottomGripPastTheTopStopsAtTheSmallest",
                 TGrip::Bottom,
                 0,
                 -100,
                 false,
                 {100, 50, 60, kMinLayerSize}},
        DragCase{"LeftGripPastTheRightStopsAtTheSmallest",
                 TGrip::Left,
                 100,
                 0,
                 false,
                 {160 - kMinLayerSize, 50, kMinLayerSize, 40}},
        // Centred: both edges move, the centre (130, 70) stays.
        DragCase{"CentredBottomRight", TGrip::BottomRight, 10, 5, true, {90, 45, 80, 50}},
        DragCase{"CentredLeftGrip", TGrip::Left, 10, 0, true, {110, 50, 40, 40}},
        DragCase{
            "CentredShrinksToTwoEachSide", TGrip::Top, 0, 100, true, {100, 68, 60, kMinLayerSize}}),
    [](const auto& param) { return std::string(param.param.name); });

// Counts what it is asked for; every picture is 1 x 1.
class CountingSource : public ILayerSource {
public:
    // Always succeeds. It counts each call, so the test can see whether the cache passed the call
    // on.
    bool RenderText(const TWmRec&, TOverlay& picture, std::string&) override {
        ++Texts;
        picture.Resize(1, 1);
        return true;
    }
    // Counts calls per file name and fails only for "bad.png", setting the reason the cache must
    // hand back.
    bool LoadImage(const std::string& file, TOverlay& picture, std::string& reason) override {
        ++Images[file];
        if (file == "bad.png") {
            reason = "not a picture";
            return false;
        }
        picture.Resize(1, 1);
        return true;
    }
    int Texts = 0;
    std::map<std::string, int> Images;
};

// Good pictures are asked for once, whatever the count of loads. Failures are not kept, so each
// failing load reaches the inner source again.
TEST(CachedLayerSourceTest, ImagesOnceAndTextsOncePerDrawing) {
    CountingSource inner;
    TCachedLayerSource cached(inner);
    TOverlay picture;
    std::string reason;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(cached.LoadImage("a.png", picture, reason));
        EXPECT_FALSE(cached.LoadImage("bad.png", picture, reason));
    }
    EXPECT_EQ(inner.Images["a.png"], 1);
    // Three loops gave three failures, and all three were asked again.
    EXPECT_EQ(inner.Images["bad.png"], 3) << "a failure is asked again";
    EXPECT_EQ(reason, "not a picture");

    TWmRec layer;
    layer.Text = "a";
    layer.TextWidth = 10;
    layer.TextHeight = 10;
    // The same layer drawn twice reaches the inner source once.
    cached.RenderText(layer, picture, reason);
    cached.RenderText(layer, picture, reason);
    EXPECT_EQ(inner.Texts, 1);
    // Any change of what is drawn draws again; a move does not.
    layer.TextLeft = 40;
    cached.RenderText(layer, picture, reason);
    EXPECT_EQ(inner.Texts, 1);
    // Unary plus turns each captureless lambda into a plain function pointer, so the braced list
    // has one element type. Each entry changes one field that alters the drawn text.
    for (auto change :
         {+[](TWmRec& l) { l.Text = "b"; }, +[](TWmRec& l) { l.Font.Size = 30; },
          +[](TWmRec& l) { l.Font.Styles = TWmFont::Bold; }, +[](TWmRec& l) { l.Font.Color = 1; },
          +[](TWmRec& l) { l.HasBackColor = true; }, +[](TWmRec& l) { l.BackColor = 5; },
          +[](TWmRec& l) { l.TextWidth = 11; }, +[](TWmRec& l) { l.Font.Name = "x"; }}) {
        const int before = inner.Texts;
        // The changes pile up on the same layer, so each one is measured against the count just
        // before it.
        change(layer);
        cached.RenderText(layer, picture, reason);
        EXPECT_EQ(inner.Texts, before + 1);
    }
}

} // namespace
} // namespace kestrel

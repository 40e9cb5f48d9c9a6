// Drawing picture subtitles into decoded 4:2:0 pictures: placement, display times, and the
// layouts that are refused.
#include "engine/media/SubtitleBurner.h"
#include "engine/media/FFmpegPtr.h"
#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaApi.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace kestrel {
namespace {

// One bitmap rectangle of a single opaque colour, as a subtitle decoder hands it out.
class TestSubtitle {
public:
    // Every pixel takes palette index 1 and index 0 is fully transparent, so the whole w-by-h
    // rectangle shows the one given colour; data[1] carries the palette, as decoded bitmap
    // subtitles do. The AVSubtitle points into this object's own vectors and arrays, so it is only
    // usable while this object lives where it was built.
    TestSubtitle(int x, int y, int w, int h, std::uint32_t argb) {
        m_pixels.assign(static_cast<std::size_t>(w) * h, 1);
        m_palette = {0x00000000u, argb};
        m_rect.type = SUBTITLE_BITMAP;
        m_rect.x = x;
        m_rect.y = y;
        m_rect.w = w;
        m_rect.h = h;
        m_rect.nb_colors = 2;
        m_rect.data[0] = m_pixels.data();
        m_rect.linesize[0] = w;
        m_rect.data[1] = reinterpret_cast<std::uint8_t*>(m_palette.data());
        m_rects[0] = &m_rect;
        m_subtitle.num_rects = 1;
        m_subtitle.rects = m_rects.data();
    }
    TestSubtitle() { m_subtitle.num_rects = 0; } // an empty one clears the screen
    const AVSubtitle& get() const { return m_subtitle; }

private:
    std::vector<std::uint8_t> m_pixels;
    std::array<std::uint32_t, 2> m_palette{};
    AVSubtitleRect m_rect{};
    std::array<AVSubtitleRect*, 1> m_rects{};
    AVSubtitle m_subtitle{};
};

class SubtitleBurnerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries)) << LibraryLoader().LastError();
    }

    // A mid-grey 16x16 picture.
    FramePtr picture(AVPixelFormat format = AV_PIX_FMT_YUV420P) {
        // Format and size are set before av_frame_get_buffer, which allocates the planes to match
        // them.
        FramePtr frame(av().util.av_frame_alloc());
        frame->format = format;
        frame->width = 16;
        frame->height = 16;
        EXPECT_GE(av().util.av_frame_get_buffer(frame.get(), 0), 0);
        for (int plane = 0; plane < 3; ++plane) {
            // In 4:2:0 the two chroma planes have half the rows, 8 of 16; any other layout is
            // filled with 16 rows on every plane. Whole lines, padding included, are set to 128,
            // so the luma is mid-grey.
            const int rows = plane == 0 || format != AV_PIX_FMT_YUV420P ? 16 : 8;
            std::memset(frame->data[plane], 128,
                        static_cast<std::size_t>(frame->linesize[plane]) * rows);
        }
        return frame;
    }
    // Steps rows by linesize, since a line may be padded past the picture's width.
    static int luma(const AVFrame* frame, int x, int y) {
        return frame->data[0][y * frame->linesize[0] + x];
    }
};

TEST_F(SubtitleBurnerTest, DrawsOnlyInsideTheRectangleAndTheDisplayTime) {
    TSubtitleBurner burner;
    const TestSubtitle white(4, 6, 8, 2, 0xFFFFFFFFu);
    burner.Add(white.get(), 1000, 2000);
    struct Case {
        std::int64_t pts;
        int x;
        int y;
        int expected;
    };
    // The rectangle covers x 4..11 and y 6..7. The cases check that the start time is inclusive
    // (999 untouched, 1000 drawn), that the last covered pixel (11,7) is drawn, and that one step
    // past the right (12,7), bottom (4,8) and left (3,6) edges is not. 235 is the limited-range
    // luma of white over the grey 128.
    for (const Case& c : {Case{999, 5, 6, 128}, Case{1000, 4, 6, 235}, Case{1500, 11, 7, 235},
                          Case{1500, 12, 7, 128}, Case{1500, 4, 8, 128}, Case{1500, 3, 6, 128}}) {
        FramePtr frame = picture();
        // Draw reports success even when no subtitle is due at that time.
        EXPECT_TRUE(burner.Draw(frame.get(), c.pts));
        EXPECT_EQ(luma(frame.get(), c.x, c.y), c.expected) << c.pts << " at " << c.x << "," << c.y;
    }
    // At 2000, the end time, nothing is drawn: the end is exclusive, and once it has passed the
    // burner holds no subtitle.
    FramePtr after = picture();
    EXPECT_TRUE(burner.Draw(after.get(), 2000));
    EXPECT_EQ(luma(after.get(), 5, 6), 128);
    EXPECT_TRUE(burner.Empty());
}

TEST_F(SubtitleBurnerTest, ALaterSubtitleEndsTheOneBefore) {
    TSubtitleBurner burner;
    const TestSubtitle endless(0, 0, 16, 16, 0xFFFFFFFFu);
    // An end of INT64_MAX means this subtitle has no end of its own; only the Add at 500 ends it.
    burner.Add(endless.get(), 0, INT64_MAX);
    const TestSubtitle clear;
    burner.Add(clear.get(), 500, INT64_MAX);
    FramePtr before = picture();
    FramePtr later = picture();
    EXPECT_TRUE(burner.Draw(before.get(), 400));
    EXPECT_TRUE(burner.Draw(later.get(), 600));
    // White covers the picture until 500; after that the empty subtitle has nothing to draw.
    EXPECT_EQ(luma(before.get(), 8, 8), 235);
    EXPECT_EQ(luma(later.get(), 8, 8), 128);
}

TEST_F(SubtitleBurnerTest, HalfTransparentColoursBlendAndOtherLayoutsAreRefused) {
    TSubtitleBurner burner;
    const TestSubtitle half(0, 0, 16, 16, 0x80000000u); // half-transparent black
    burner.Add(half.get(), 0, 100);
    FramePtr frame = picture();
    EXPECT_TRUE(burner.Draw(frame.get(), 0));
    // Alpha 0x80 is 128 of 255 and black is luma 16, so the expected value is (128*127 +
    // 16*128)/255 = 18304/255, about 71; NEAR allows 1 for rounding.
    EXPECT_NEAR(luma(frame.get(), 0, 0), (128 * 127 + 16 * 128) / 255, 1);
    FramePtr packed = picture(AV_PIX_FMT_YUV444P);
    // A 4:4:4 picture is refused: Draw returns false and leaves the picture untouched, as the next
    // line checks.
    EXPECT_FALSE(burner.Draw(packed.get(), 0));
    EXPECT_EQ(luma(packed.get(), 0, 0), 128);
}

} // namespace
} // namespace kestrel

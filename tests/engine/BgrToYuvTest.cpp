// The hook's BGR24 picture written back into 4:2:0 frames: exact BT.601 values, odd sizes, both
// builds of the loops.
#include "engine/media/BgrToYuv.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace kestrel {
namespace {

// A YUV420P frame over buffers of its own, with rows wider than the picture so that a write
// past a row's end shows.
struct TTestFrame {
    // Every byte of every plane starts as this value, so a byte the conversion never wrote still
    // reads 7, which no tested colour produces.
    static constexpr std::uint8_t kUntouched = 7;
    TTestFrame(int width, int height, int format = AV_PIX_FMT_YUV420P) {
        frame.format = format;
        frame.width = width;
        frame.height = height;
        // Chroma sizes round up: a 3x5 picture gets 2x3 colour samples, so an odd last column or
        // row still has a sample of its own.
        const int chromaWidth = (width + 1) / 2;
        const int chromaHeight = (height + 1) / 2;
        // Padding past each row: for width 17 the luma stride is 33 and the chroma stride is 9 + 8
        // = 17.
        const std::array<int, 3> strides = {width + 16, chromaWidth + 8, chromaWidth + 8};
        const std::array<int, 3> rows = {height, chromaHeight, chromaHeight};
        for (int p = 0; p < 3; ++p) {
            planes[p].assign(static_cast<std::size_t>(strides[p]) * rows[p], kUntouched);
            frame.data[p] = planes[p].data();
            frame.linesize[p] = strides[p];
        }
    }
    // Reads through the frame's own pointers and strides, so x may be one past the width to
    // inspect the padding.
    int at(int plane, int x, int y) const {
        return frame.data[plane][y * frame.linesize[plane] + x];
    }

    // The data pointers lead into planes, so the frame is only valid while this object owns those
    // vectors.
    AVFrame frame{};
    std::array<std::vector<std::uint8_t>, 3> planes;
};

// Builds a solid picture, three bytes per pixel in blue, green, red order.
TBgrPicture filled(int width, int height, std::array<std::uint8_t, 3> bgr) {
    TBgrPicture picture;
    picture.Resize(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::copy(bgr.begin(), bgr.end(), picture.Row(y) + 3 * x);
        }
    }
    return picture;
}

// Expected BT.601 studio-range samples for one pixel colour, e.g. white gives 235 and black 16.
struct TColorCase {
    std::array<std::uint8_t, 3> Bgr;
    int Y, U, V;
};

TEST(BgrToYuvTest, PlainColoursGiveTheirBt601ValuesAtEverySize) {
    // Triples are BGR, so {0, 0, 255} is pure red with luma 81; grey 128 gives 16 + 219 * 128 /
    // 255, about 125.9, rounded to 126.
    const TColorCase colours[] = {
        {{255, 255, 255}, 235, 128, 128}, {{0, 0, 0}, 16, 128, 128},
        {{0, 0, 255}, 81, 90, 240},       {{0, 255, 0}, 145, 54, 34},
        {{255, 0, 0}, 41, 240, 110},      {{128, 128, 128}, 126, 128, 128},
    };
    // Odd widths and heights reach a last chroma sample covered by fewer than four pixels.
    const std::array<std::array<int, 2>, 6> sizes = {
        {{1, 1}, {2, 2}, {3, 5}, {17, 9}, {64, 2}, {720, 480}}};
    // The third argument picks the AVX2 build of the loops, so every size and colour is checked in
    // both.
    for (const bool avx2 : {false, true}) {
        for (const auto& size : sizes) {
            for (const TColorCase& colour : colours) {
                SCOPED_TRACE(testing::Message() << "avx2 " << avx2 << ", " << size[0] << "x"
                                                << size[1] << ", Y " << colour.Y);
                TTestFrame out(size[0], size[1]);
                ASSERT_TRUE(BgrToYuv420p(filled(size[0], size[1], colour.Bgr), &out.frame, avx2));
                for (int y = 0; y < size[1]; ++y) {
                    for (int x = 0; x < size[0]; ++x) {
                        ASSERT_EQ(out.at(0, x, y), colour.Y) << x << "," << y;
                    }
                    // The byte just past the picture's last column must keep its fill value.
                    EXPECT_EQ(out.at(0, size[0], y), TTestFrame::kUntouched);
                }
                for (int y = 0; y < (size[1] + 1) / 2; ++y) {
                    for (int x = 0; x < (size[0] + 1) / 2; ++x) {
                        ASSERT_EQ(out.at(1, x, y), colour.U) << x << "," << y;
                        ASSERT_EQ(out.at(2, x, y), colour.V) << x << "," << y;
                    }
                    // The first padding byte of each U row must also stay untouched.
                    EXPECT_EQ(out.at(1, (size[0] + 1) / 2, y), TTestFrame::kUntouched);
                }
            }
        }
    }
}

TEST(BgrToYuvTest, ColourIsTheMeanOfItsFourPixels) {
    // Red, green / blue, white: each pixel keeps its own luma, the four share one colour sample.
    TBgrPicture picture = filled(2, 2, {0, 0, 0});
    const std::array<std::array<std::uint8_t, 3>, 4> pixels = {
        {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}}};
    for (int i = 0; i < 4; ++i) {
        // i / 2 picks the row and i % 2 the column: i = 2 puts pure blue at row 1, column 0.
        std::copy(pixels[i].begin(), pixels[i].end(), picture.Row(i / 2) + 3 * (i % 2));
    }
    TTestFrame out(2, 2);
    ASSERT_TRUE(BgrToYuv420p(picture, &out.frame));
    // Each pixel keeps the luma of its own colour from the table above.
    EXPECT_EQ(out.at(0, 0, 0), 81);
    EXPECT_EQ(out.at(0, 1, 0), 145);
    EXPECT_EQ(out.at(0, 0, 1), 41);
    EXPECT_EQ(out.at(0, 1, 1), 235);
    // Each channel sums to 510 over the four pixels: the mean is a grey, neutral in colour.
    EXPECT_EQ(out.at(1, 0, 0), 128);
    EXPECT_EQ(out.at(2, 0, 0), 128);
}

TEST(BgrToYuvTest, BothBuildsOfTheLoopsAgreeOnAnyPicture) {
    // A fixed seed makes any failing picture reproducible.
    std::mt19937 random(5);
    for (const auto& size : std::array<std::array<int, 2>, 3>{{{720, 480}, {33, 7}, {5, 1}}}) {
        TBgrPicture picture;
        picture.Resize(size[0], size[1]);
        for (int y = 0; y < size[1]; ++y) {
            for (int i = 0; i < size[0] * 3; ++i) {
                picture.Row(y)[i] = static_cast<std::uint8_t>(random());
            }
        }
        TTestFrame plain(size[0], size[1]);
        TTestFrame vector(size[0], size[1]);
        ASSERT_TRUE(BgrToYuv420p(picture, &plain.frame, false));
        ASSERT_TRUE(BgrToYuv420p(picture, &vector.frame, true));
        // Whole buffers are compared, padding included, so both builds must write exactly the same
        // bytes.
        EXPECT_EQ(plain.planes, vector.planes) << size[0] << "x" << size[1];
    }
}

// False means the frame is left to the caller: a format other than YUV420P, a frame size unlike
// the picture's, or an empty picture.
TEST(BgrToYuvTest, OtherFormatsAndSizesAreLeftToTheScaler) {
    const TBgrPicture picture = filled(4, 4, {1, 2, 3});
    TTestFrame otherFormat(4, 4, AV_PIX_FMT_YUV422P);
    TTestFrame otherSize(4, 2);
    TTestFrame empty(0, 0);
    EXPECT_FALSE(BgrToYuv420p(picture, &otherFormat.frame));
    EXPECT_FALSE(BgrToYuv420p(picture, &otherSize.frame));
    EXPECT_FALSE(BgrToYuv420p(TBgrPicture(), &empty.frame));
    // A refused conversion must not write any byte of the frame.
    for (const auto& plane : otherFormat.planes) {
        EXPECT_EQ(plane, std::vector<std::uint8_t>(plane.size(), TTestFrame::kUntouched));
    }
}

} // namespace
} // namespace kestrel

/*
 * Writes a BGR24 picture into a YUV420P frame of the same size using BT.601 fixed-point
 * arithmetic. Rows are taken two at a time. Each pair gives two luma rows and one chroma row,
 * where every U and V sample comes from the sum of a 2x2 block of pixels. An odd last row or
 * column is paired with itself. The same inline loops are built twice, once plain and once for
 * AVX2 on x86-64, and the entry point picks between them at run time. It returns false, touching
 * nothing, when the format or size does not match.
 */
#include "BgrToYuv.h"

#include "common/CpuFeatures.h"

#include <cstdint>

namespace kestrel {

namespace {

// BT.601 in 15 bits (luma) and, on the sum of four pixels, 17 bits (colour), limited range.
constexpr int kYR = 8414, kYG = 16519, kYB = 3208;
constexpr int kUR = -4857, kUG = -9535, kUB = 14392;
constexpr int kVR = 14392, kVG = -12052, kVB = -2341;
// This adds luma offset 16 plus one half for rounding. White (255, 255, 255) gives (28141 * 255 +
// 540672) >> 15 = 235, and black gives 540672 >> 15 = 16.
constexpr int kYAdd = (16 << 15) + (1 << 14);
// The 17-bit shift is 15 bits of scale plus a divide by four for the four-pixel sum. The U weights
// sum to 0, so grey gives (128 << 17 + 65536) >> 17 = 128.
constexpr int kCAdd = (128 << 17) + (1 << 16);

// Written as plain loops over bytes so the compiler vectorises them for each target below.
[[gnu::always_inline]] inline void lumaRow(const std::uint8_t* __restrict bgr, int width,
                                           std::uint8_t* __restrict luma) {
    for (int x = 0; x < width; ++x) {
        luma[x] = static_cast<std::uint8_t>(
            (kYR * bgr[3 * x + 2] + kYG * bgr[3 * x + 1] + kYB * bgr[3 * x] + kYAdd) >> 15);
    }
}

[[gnu::always_inline]] inline void chromaRow(const std::uint8_t* __restrict top,
                                             const std::uint8_t* __restrict bottom, int pairs,
                                             std::uint8_t* __restrict u,
                                             std::uint8_t* __restrict v) {
    for (int x = 0; x < pairs; ++x) {
        // Pixels are stored as B, G, R bytes, so a pair of pixels spans six bytes.
        const int b = top[6 * x] + top[6 * x + 3] + bottom[6 * x] + bottom[6 * x + 3];
        const int g = top[6 * x + 1] + top[6 * x + 4] + bottom[6 * x + 1] + bottom[6 * x + 4];
        const int r = top[6 * x + 2] + top[6 * x + 5] + bottom[6 * x + 2] + bottom[6 * x + 5];
        u[x] = static_cast<std::uint8_t>((kUR * r + kUG * g + kUB * b + kCAdd) >> 17);
        v[x] = static_cast<std::uint8_t>((kVR * r + kVG * g + kVB * b + kCAdd) >> 17);
    }
}

[[gnu::always_inline]] inline void convert(const TBgrPicture& picture, AVFrame* frame) {
    const int width = picture.Width();
    const int height = picture.Height();
    const int pairs = width / 2;
    for (int y = 0; y < height; y += 2) {
        const std::uint8_t* top = picture.Row(y);
        // An odd last row pairs with itself.
        const std::uint8_t* bottom = y + 1 < height ? picture.Row(y + 1) : top;
        lumaRow(top, width, frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0]);
        // Row y + 1 is only written when it exists in the frame.
        if (y + 1 < height) {
            lumaRow(bottom, width,
                    frame->data[0] + static_cast<std::ptrdiff_t>(y + 1) * frame->linesize[0]);
        }
        // One chroma row serves each pair of picture rows.
        std::uint8_t* u = frame->data[1] + static_cast<std::ptrdiff_t>(y / 2) * frame->linesize[1];
        std::uint8_t* v = frame->data[2] + static_cast<std::ptrdiff_t>(y / 2) * frame->linesize[2];
        chromaRow(top, bottom, pairs, u, v);
        if (width % 2 != 0) {
            // An odd last column pairs with itself.
            const std::uint8_t* t = top + 3 * (width - 1);
            const std::uint8_t* d = bottom + 3 * (width - 1);
            // Doubling the one-column sum makes it the same four-sample total as a full 2x2 block,
            // so the same shift applies.
            const int b = 2 * (t[0] + d[0]);
            const int g = 2 * (t[1] + d[1]);
            const int r = 2 * (t[2] + d[2]);
            u[pairs] = static_cast<std::uint8_t>((kUR * r + kUG * g + kUB * b + kCAdd) >> 17);
            v[pairs] = static_cast<std::uint8_t>((kVR * r + kVG * g + kVB * b + kCAdd) >> 17);
        }
    }
}

void convertPlain(const TBgrPicture& picture, AVFrame* frame) {
    convert(picture, frame);
}

#if defined(__x86_64__)
// The same loops, compiled with AVX2 enabled.
[[gnu::target("avx2")]] void convertAvx2(const TBgrPicture& picture, AVFrame* frame) {
    convert(picture, frame);
}
#endif

} // namespace

bool BgrToYuv420p(const TBgrPicture& picture, AVFrame* frame, bool allowAvx2) {
    // A frame of any other format or size, or an empty picture, is refused before anything is
    // written.
    if (frame->format != AV_PIX_FMT_YUV420P || frame->width != picture.Width() ||
        frame->height != picture.Height() || picture.Width() <= 0 || picture.Height() <= 0) {
        return false;
    }
#if defined(__x86_64__)
    if (allowAvx2 && HaveAvx2()) {
        convertAvx2(picture, frame);
        return true;
    }
#else
    (void)allowAvx2;
#endif
    convertPlain(picture, frame);
    return true;
}

} // namespace kestrel

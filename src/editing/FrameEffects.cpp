// The pixel routines of the picture effects and watermark layers, on 24-bit BGR pictures.
#include "FrameEffects.h"

#include "common/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestrel {

namespace {

std::uint8_t clampByte(long long value) {
    // This saturates any out-of-range value to 0 or 255 instead of wrapping it.
    return static_cast<std::uint8_t>(std::clamp<long long>(value, 0, 255));
}

// The part of a span of the given length placed at offset that lies inside [0, limit).
struct TSpan {
    int First = 0; // within the span
    int Last = 0;  // exclusive
};
TSpan clipSpan(int offset, int length, int limit) {
    // With offset -3, length 10 and limit 5, the result is [3, 8). With offset 7 the end would be
    // -2, so it is raised to First and the span is empty.
    TSpan span;
    span.First = std::max(0, -offset);
    span.Last = std::min(length, limit - offset);
    if (span.Last < span.First) {
        span.Last = span.First;
    }
    return span;
}

// (sum of three bytes) / 3 without a division per pixel.
const std::array<std::uint8_t, 766>& thirds() {
    // The table has 766 entries, covering every sum of three bytes from 0 to 765.
    static const std::array<std::uint8_t, 766> table = [] {
        std::array<std::uint8_t, 766> result{};
        for (int sum = 0; sum < 766; ++sum) {
            result[static_cast<std::size_t>(sum)] = static_cast<std::uint8_t>(sum / 3);
        }
        return result;
    }();
    return table;
}

#if defined(__x86_64__)
// Q of every lane: (saturation * (v + 1)) >> 8.
[[gnu::target("avx2")]] inline __m256i qOf(__m256i v, __m256i saturation) {
    // This is the same formula MakeColorTables uses for Q. The vector path is used only when the
    // stored Q matches it, so both paths give the same bytes.
    return _mm256_srli_epi32(
        _mm256_mullo_epi32(saturation, _mm256_add_epi32(v, _mm256_set1_epi32(1))), 8);
}

// One channel of eight pixels, four from each 16-byte load, in 32-bit lanes.
[[gnu::target("avx2")]] inline __m256i channelOf(__m128i first, __m128i second, __m128i take) {
    // A mask of bytes 0, 3, 6 and 9 moves one channel of four pixels into the low byte of four
    // 32-bit lanes, and -1 zeroes the rest. The load at p + 12 supplies pixels four to seven,
    // which go to the upper half.
    return _mm256_set_m128i(_mm_shuffle_epi8(second, take), _mm_shuffle_epi8(first, take));
}

[[gnu::target("avx2")]] inline __m256i lookUp(const std::uint8_t* table, __m256i index) {
    // The gather reads four bytes at table + index, so the mask keeps only the addressed byte; the
    // table is padded so the last index stays in bounds.
    return _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 1),
                            _mm256_set1_epi32(0xFF));
}

// The per-pixel effects eight pixels at a time: the grey value and Q computed, the channel
// table gathered. Returns how many pixels it did; the caller does the rest. Each group reads
// four bytes past its own 24, so a group is taken only while 10 pixels remain.
[[gnu::target("avx2")]] int applyPixelsAvx2(std::uint8_t* bgr, int width, int saturation,
                                            const std::uint8_t* channelTable, int offset) {
    const __m128i takeB = _mm_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1);
    const __m128i takeG =
        _mm_setr_epi8(1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1);
    const __m128i takeR =
        _mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    // Lanes of blue | green << 8 | red << 16 back to packed pixels, 12 bytes of 16.
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i factor = _mm256_set1_epi32(saturation);
    const __m256i third = _mm256_set1_epi32(43691); // (s * 43691) >> 17 == s / 3 for s < 98304
    const __m256i base = _mm256_set1_epi32(offset);
    int x = 0;
    // With width 17, a group runs at x = 0 and stops at x = 8 because 18 > 17. Eight pixels are
    // returned, and the scalar loop does the other nine.
    for (; x + 10 <= width; x += 8) {
        std::uint8_t* p = bgr + 3 * x;
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
        const __m256i b = channelOf(first, second, takeB);
        const __m256i g = channelOf(first, second, takeG);
        const __m256i r = channelOf(first, second, takeR);
        const __m256i grey = _mm256_srli_epi32(
            _mm256_mullo_epi32(_mm256_add_epi32(_mm256_add_epi32(b, g), r), third), 17);
        // grey - Q[grey] is the same base as in the scalar loop. Adding the offset turns a
        // possibly negative index into a position in the channel table, which starts at -kOffset.
        const __m256i shift = _mm256_add_epi32(_mm256_sub_epi32(grey, qOf(grey, factor)), base);
        const __m256i newB = lookUp(channelTable, _mm256_add_epi32(shift, qOf(b, factor)));
        const __m256i newG = lookUp(channelTable, _mm256_add_epi32(shift, qOf(g, factor)));
        const __m256i newR = lookUp(channelTable, _mm256_add_epi32(shift, qOf(r, factor)));
        const __m256i packed = _mm256_or_si256(
            newB, _mm256_or_si256(_mm256_slli_epi32(newG, 8), _mm256_slli_epi32(newR, 16)));
        // The pack mask drops the fourth byte of each lane. The two 12-byte copies write exactly
        // the group's 24 bytes and nothing beyond them.
        alignas(16) std::uint8_t out[32];
        _mm_store_si128(reinterpret_cast<__m128i*>(out),
                        _mm_shuffle_epi8(_mm256_castsi256_si128(packed), pack));
        _mm_store_si128(reinterpret_cast<__m128i*>(out + 16),
                        _mm_shuffle_epi8(_mm256_extracti128_si256(packed, 1), pack));
        std::memcpy(p, out, 12);
        std::memcpy(p + 12, out + 16, 12);
    }
    // The count is a multiple of eight.
    return x;
}
#endif

} // namespace

void TOverlay::Resize(int width, int height) {
    // Any earlier content is discarded: the result is all zero colour with zero coverage. A
    // negative size becomes zero.
    Width = std::max(width, 0);
    Height = std::max(height, 0);
    const std::size_t pixels = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
    Bgr.assign(pixels * 3, 0);
    Coverage.assign(pixels, 0);
}

TColorTables MakeColorTables(int brightness, int contrast, int saturation) {
    if (contrast == 100) {
        contrast = 99; // a right angle: the secant below would be infinite
    }
    // Two precisions of pi/200, one for each side, as the stored values were tuned with them.
    long double k;
    // A positive contrast gives a factor above 1 that stretches values away from 170, and a
    // negative one gives a factor below 1 that pulls them toward it. At contrast 50 the factor is
    // about 1.414, so 255 maps past 255 and is clamped, and 0 maps to about -70, which is clamped
    // to 0.
    if (contrast > 0) {
        k = 1.0L / std::cos(contrast * 0.0157079632679489662L);
    } else {
        k = std::cos(contrast * 0.015708L);
    }
    std::array<std::uint8_t, 256> contrastTable{};
    for (int i = 0; i < 256; ++i) {
        // llrint rounds halves to even in the default rounding mode.
        contrastTable[static_cast<std::size_t>(i)] = clampByte(std::llrint((i - 170) * k + 170));
    }
    TColorTables tables;
    for (int j = 0; j < 256; ++j) {
        // T applies brightness first and contrast second. At brightness 512, d = 2j - 1, so j = 0
        // gives -1, which is clamped to 0, and j = 100 gives 199. Division truncates toward zero.
        const long long d = (256LL - brightness + static_cast<long long>(brightness) * j) / 256;
        tables.T[static_cast<std::size_t>(j)] = contrastTable[clampByte(d)];
        // At saturation 256, Q[j] is j + 1. At 0, every Q is 0, so the base becomes the grey value
        // and every channel turns grey. Negative saturation counts as 0.
        const unsigned moved =
            (static_cast<unsigned>(std::max(saturation, 0)) * static_cast<unsigned>(j + 1)) >> 8;
        tables.Q[static_cast<std::size_t>(j)] = static_cast<int>(moved);
    }
    return tables;
}

std::array<std::uint8_t, 256> MakeExposureTable(float exposure) {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // For each i, v is the curve scaled by 256, and the move is v * (255 - i) / 256, up for
        // positive exposure and down for negative. With exposure 512 and i = 128, v is 251, the
        // move is 124 and the result is 252. i = 0 always gives curve 0 and i = 255 gives a zero
        // rest, so both ends stay fixed.
        const long double curve = 1.0L - std::exp(-static_cast<long double>(exposure) * i / 16384);
        const long long v = std::llrint(curve * 256);
        const auto rest = static_cast<unsigned long long>(255 - i);
        long long value;
        if (exposure >= 0) {
            value = i + static_cast<long long>((static_cast<unsigned long long>(v) * rest) >> 8);
        } else {
            value = i - static_cast<long long>((static_cast<unsigned long long>(-v) * rest) >> 8);
        }
        table[static_cast<std::size_t>(i)] = clampByte(value);
    }
    return table;
}

void ApplyColorAdjust(TBgrPicture& picture, int brightness, int contrast, int saturation) {
    const TColorTables tables = MakeColorTables(brightness, contrast, saturation);
    const auto& third = thirds();
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x, p += 3) {
            // The grey value and the base come from the unmodified pixel before any channel is
            // written. At saturation 256 the base is -1, so each channel indexes T by its own
            // value.
            const int g = third[static_cast<std::size_t>(p[0] + p[1] + p[2])];
            const int base = g - tables.Q[static_cast<std::size_t>(g)];
            for (int c = 0; c < 3; ++c) {
                p[c] = tables.T[clampByte(base + tables.Q[p[c]])];
            }
        }
    }
}

void AdjustExposure(TBgrPicture& picture, float exposure) {
    const std::array<std::uint8_t, 256> table = MakeExposureTable(exposure);
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* p = picture.Row(y);
        // Each byte of the row is mapped on its own, so channel order does not matter.
        for (int i = 0; i < picture.Width() * 3; ++i) {
            p[i] = table[p[i]];
        }
    }
}

void BlendBitmap(TBgrPicture& dest, const TBgrPicture& overlay, int x, int y, int weight) {
    // The overlay gets w/256 of the result. Weight 0 leaves the destination as it was, and even
    // 255 keeps 1/256 of it. At w = 128, destination 100 and overlay 200 give 150.
    const unsigned w = static_cast<unsigned>(std::clamp(weight, 0, 255));
    const TSpan rows = clipSpan(y, overlay.Height(), dest.Height());
    const TSpan columns = clipSpan(x, overlay.Width(), dest.Width());
    for (int r = rows.First; r < rows.Last; ++r) {
        const std::uint8_t* s = overlay.Row(r) + columns.First * 3;
        std::uint8_t* d = dest.Row(y + r) + (x + columns.First) * 3;
        for (int i = 0; i < (columns.Last - columns.First) * 3; ++i) {
            d[i] = static_cast<std::uint8_t>(((256 - w) * d[i] + w * s[i]) >> 8);
        }
    }
}

void BlendOverlay(TBgrPicture& dest, const TOverlay& overlay, int x, int y, int weight) {
    // A prepared copy is built on every call; the effect plan prepares each layer once instead.
    TPreparedOverlay(overlay, weight).Draw(dest, x, y);
}

TPixelEffects::TPixelEffects(int brightness, int contrast, int saturation, float exposure) {
    // Brightness 255, contrast 0 and saturation 255 count as no colour change.
    const bool color = brightness != 255 || contrast != 0 || saturation != 255;
    const bool exposed = exposure != 0;
    m_neutral = !color && !exposed;
    std::array<std::uint8_t, 256> identity{};
    for (int i = 0; i < 256; ++i) {
        identity[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        m_q[static_cast<std::size_t>(i)] = i;
    }
    std::array<std::uint8_t, 256> adjust = identity;
    if (color) {
        const TColorTables tables = MakeColorTables(brightness, contrast, saturation);
        adjust = tables.T;
        m_q = tables.Q;
    }
    std::array<std::uint8_t, 256> expose = identity;
    if (exposed) {
        expose = MakeExposureTable(exposure);
    }
    // Exposure is applied after the colour table, in the same order as ApplyColorAdjust followed
    // by AdjustExposure.
    auto finish = [&](std::uint8_t value) { return expose[adjust[value]]; };
    // When Q only shifts values (Q[i] - i the same for all i) the grey base cancels out and each
    // byte maps alone, which spares the per-pixel grey value.
    m_perByte = true;
    for (int i = 0; i < 256; ++i) {
        // This holds exactly when Q[i] = i + Q[0] for every i. Then base + Q[c] = g - (g + Q[0]) +
        // c + Q[0] = c. With no colour change, Q is the identity; at saturation 256, Q[0] is 1.
        m_perByte = m_perByte && m_q[static_cast<std::size_t>(i)] - i == m_q[0];
    }
    for (int i = 0; i < 256; ++i) {
        m_byteTable[static_cast<std::size_t>(i)] = finish(static_cast<std::uint8_t>(i));
    }
    if (!m_perByte) {
        // Three bytes more: the vector loop gathers four bytes at each index.
        m_channelTable.resize(256 + 2 * kOffset + 3);
        // Indexes are clamped to a byte before finishing, as clampByte does in ApplyColorAdjust,
        // so the table gives the same results without a per-pixel clamp.
        for (int v = -kOffset; v < 256 + kOffset; ++v) {
            m_channelTable[static_cast<std::size_t>(v + kOffset)] = finish(clampByte(v));
        }
        const int factor = std::max(saturation, 0);
        // The vector path is enabled only for factors up to 512 and only when every Q matches the
        // formula it recomputes; -1 turns it off.
        bool computable = factor <= 512;
        for (int i = 0; i < 256 && computable; ++i) {
            computable = m_q[static_cast<std::size_t>(i)] == (factor * (i + 1)) >> 8;
        }
        m_saturation = computable ? factor : -1;
    }
}

void TPixelEffects::ApplyRow(std::uint8_t* bgr, int width, bool allowAvx2) const {
    // There are three paths: a neutral effect does nothing, a per-byte effect is one lookup per
    // byte, and otherwise AVX2 handles whole groups and the scalar loop finishes the row.
    if (m_neutral) {
        return;
    }
    if (m_perByte) {
        for (int i = 0; i < width * 3; ++i) {
            bgr[i] = m_byteTable[bgr[i]];
        }
        return;
    }
    int done = 0;
#if defined(__x86_64__)
    // Passing allowAvx2 false forces the scalar loop over the whole row. After a vector pass, bgr
    // and done both start at the first pixel not yet done.
    if (allowAvx2 && m_saturation >= 0 && HaveAvx2()) {
        done = applyPixelsAvx2(bgr, width, m_saturation, m_channelTable.data(), kOffset);
        bgr += 3 * done;
    }
#else
    (void)allowAvx2;
#endif
    const auto& third = thirds();
    // The pointer is offset by kOffset so that a negative base still indexes inside the table.
    const std::uint8_t* channel = m_channelTable.data() + kOffset;
    for (int x = done; x < width; ++x, bgr += 3) {
        const int g = third[static_cast<std::size_t>(bgr[0] + bgr[1] + bgr[2])];
        const int base = g - m_q[static_cast<std::size_t>(g)];
        bgr[0] = channel[base + m_q[bgr[0]]];
        bgr[1] = channel[base + m_q[bgr[1]]];
        bgr[2] = channel[base + m_q[bgr[2]]];
    }
}

TPreparedOverlay::TPreparedOverlay(const TOverlay& overlay, int weight)
    : m_width(overlay.Width), m_height(overlay.Height) {
    // Precomputing keep = 256 - weight and added = weight * colour makes each blended byte (keep *
    // dest + added) >> 8. Coverage 0 gives keep 256 and added 0, which leaves the destination
    // unchanged. At most 255 * 255 = 65025 is stored, so added fits in 16 bits.
    const unsigned w = static_cast<unsigned>(std::clamp(weight, 0, 255));
    const std::size_t pixels =
        static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    m_keep.resize(pixels);
    m_added.resize(pixels * 3);
    for (std::size_t p = 0; p < pixels; ++p) {
        // Rounded so that full coverage gives exactly w.
        const unsigned pixelWeight = (w * overlay.Coverage[p] + 127) / 255;
        m_keep[p] = static_cast<std::uint16_t>(256 - pixelWeight);
        for (std::size_t c = 0; c < 3; ++c) {
            m_added[p * 3 + c] = static_cast<std::uint16_t>(pixelWeight * overlay.Bgr[p * 3 + c]);
        }
    }
}

// Here r is a row of the overlay, [first, last) are overlay columns that the caller has already
// clipped, and x is the overlay's left edge in the destination. The largest sum is (256 - w) * 255
// + w * 255 = 65280, which shifts to at most 255.
void TPreparedOverlay::BlendRow(std::uint8_t* destRow, int r, int first, int last, int x) const {
    const std::size_t start = static_cast<std::size_t>(r) * static_cast<std::size_t>(m_width);
    const std::uint16_t* keep = m_keep.data() + start;
    const std::uint16_t* added = m_added.data() + start * 3;
    std::uint8_t* d = destRow + static_cast<std::ptrdiff_t>(x) * 3;
    for (int c = first; c < last; ++c) {
        const unsigned k = keep[c];
        const std::uint16_t* a = added + c * 3;
        std::uint8_t* p = d + c * 3;
        p[0] = static_cast<std::uint8_t>((k * p[0] + a[0]) >> 8);
        p[1] = static_cast<std::uint8_t>((k * p[1] + a[1]) >> 8);
        p[2] = static_cast<std::uint8_t>((k * p[2] + a[2]) >> 8);
    }
}

void TPreparedOverlay::Draw(TBgrPicture& dest, int x, int y) const {
    // Both axes are clipped before blending, so an overlay partly or wholly outside the
    // destination writes only its visible part.
    const TSpan rows = clipSpan(y, m_height, dest.Height());
    const TSpan columns = clipSpan(x, m_width, dest.Width());
    for (int r = rows.First; r < rows.Last; ++r) {
        BlendRow(dest.Row(y + r), r, columns.First, columns.Last, x);
    }
}

} // namespace kestrel

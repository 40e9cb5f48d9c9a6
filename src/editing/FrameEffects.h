// The pixel routines of the picture effects and watermark layers, on 24-bit BGR pictures.
#pragma once

#include "common/Picture.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kestrel {

// A layer picture: BGR pixels, tightly packed, and how much of each pixel the layer covers
// (255 full, 0 none: anti-aliased text edges, transparent boxes, picture alpha).
struct TOverlay {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Bgr;      // Width * Height * 3
    std::vector<std::uint8_t> Coverage; // Width * Height

    void Resize(int width, int height);
};

// The per-byte tables of the colour adjustment: Q moves a channel from the pixel's grey value,
// T applies brightness and contrast.
struct TColorTables {
    std::array<int, 256> Q{};
    std::array<std::uint8_t, 256> T{};
};
TColorTables MakeColorTables(int brightness, int contrast, int saturation);
std::array<std::uint8_t, 256> MakeExposureTable(float exposure);

// Brightness 0..512 (255 neutral), contrast -100..100, saturation 0..512 (255 neutral).
void ApplyColorAdjust(TBgrPicture& picture, int brightness, int contrast, int saturation);
// Exposure -255..512, 0 neutral.
void AdjustExposure(TBgrPicture& picture, float exposure);
// Draws the overlay at (x, y) with weight 0..255: ((256 - w) d + w s) >> 8. Only pixels inside
// the destination change, on every side.
void BlendBitmap(TBgrPicture& dest, const TBgrPicture& overlay, int x, int y, int weight);
// The same with the overlay's coverage scaling the weight per pixel; where the coverage is full
// the result is BlendBitmap's.
void BlendOverlay(TBgrPicture& dest, const TOverlay& overlay, int x, int y, int weight);

// All four effects folded into tables, applied in one pass over a row. Immutable once made, so
// any number of threads may apply it.
class TPixelEffects {
public:
    TPixelEffects(int brightness, int contrast, int saturation, float exposure);
    bool Neutral() const { return m_neutral; }
    // With allowAvx2 false the plain loop runs even where the AVX2 one could.
    void ApplyRow(std::uint8_t* bgr, int width, bool allowAvx2 = true) const;

private:
    static constexpr int kOffset = 512; // grey base + moved channel spans -512..767

    bool m_neutral = true;
    bool m_perByte = true; // each byte maps alone: m_byteTable
    std::array<std::uint8_t, 256> m_byteTable{};
    std::array<int, 256> m_q{};
    std::vector<std::uint8_t> m_channelTable; // clamped, adjusted, exposed; index v + kOffset
    // Q[i] = (m_saturation * (i + 1)) >> 8 for every i, so the vector loop may compute Q instead of
    // looking it up; -1 when it may not.
    int m_saturation = -1;
};

// An overlay made ready for one weight: each pixel keeps 256 - w' and w' * s, so a blend is one
// multiply-add per byte.
class TPreparedOverlay {
public:
    TPreparedOverlay(const TOverlay& overlay, int weight);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Blends overlay row r, columns [first, last), into dest starting at its column first + x.
    void BlendRow(std::uint8_t* destRow, int r, int first, int last, int x) const;
    void Draw(TBgrPicture& dest, int x, int y) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint16_t> m_keep;  // 256 - w'
    std::vector<std::uint16_t> m_added; // w' * s, three per pixel
};

} // namespace kestrel

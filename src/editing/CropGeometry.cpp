// The crop dialog's geometry: fitting the picture into its area, the crop rectangle over it, and
// margins in preview and source pixels.
#include "CropGeometry.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

// With a 1920x1080 picture in a 640x480 area, byWidth is 3 and byHeight is 2.25, so the width
// branch runs: the drawn height is 1080 / 3 = 360, the margin is (480 - 360) / 2 = 60, and the
// result is {0, 60, 640, 360}.
TPixelRect FitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) {
        return {};
    }
    const double byWidth = static_cast<double>(pictureWidth) / areaWidth;
    const double byHeight = static_cast<double>(pictureHeight) / areaHeight;
    // Equal ratios take this branch, and then the margin rounds to zero. The height is derived
    // from the rounded margin, so the two margins always match.
    if (byWidth >= byHeight) {
        const int margin =
            static_cast<int>(std::nearbyint((areaHeight - pictureHeight / byWidth) / 2));
        return {0, margin, areaWidth, areaHeight - 2 * margin};
    }
    const int margin = static_cast<int>(std::nearbyint((areaWidth - pictureWidth / byHeight) / 2));
    return {margin, 0, areaWidth - 2 * margin, areaHeight};
}

// Left and Top move by the full amount even when the size is floored at zero, so a large inset can
// place an empty rectangle outside the original.
TPixelRect Inset(const TPixelRect& rect, int by) {
    return {rect.Left + by, rect.Top + by, std::max(rect.Width - 2 * by, 0),
            std::max(rect.Height - 2 * by, 0)};
}

// Right() and Bottom() are one past the end, so a crop equal to the picture gives four zero
// margins. Crop edges outside the picture count as zero.
TMargins MarginsOf(const TPixelRect& crop, const TPixelRect& picture) {
    return {std::max(crop.Top - picture.Top, 0), std::max(picture.Bottom() - crop.Bottom(), 0),
            std::max(crop.Left - picture.Left, 0), std::max(picture.Right() - crop.Right(), 0)};
}

// This inverts MarginsOf for a crop inside the picture. Margins are not clamped, so margins that
// add up to more than the picture give a negative width or height.
TPixelRect CropRectOf(const TMargins& margins, const TPixelRect& picture) {
    return {picture.Left + margins.Left, picture.Top + margins.Up,
            picture.Width - margins.Left - margins.Right,
            picture.Height - margins.Up - margins.Down};
}

// With a preview margin of 33, source 1920 and picture 640, the scaled value is 99 and the result
// is 98. The division truncates toward zero, so -3 becomes -2. A non-positive picture size leaves
// the value unscaled but still makes it even.
int SourceMargin(int previewValue, int sourceSize, int pictureSize) {
    double scaled = previewValue;
    if (pictureSize > 0 && sourceSize != pictureSize) {
        scaled = static_cast<double>(previewValue) * sourceSize / pictureSize;
    }
    return static_cast<int>(std::nearbyint(scaled)) / 2 * 2;
}

// lround sends halves away from zero. Source 98 on 1920 shown at 640 is 32.67, which gives 33, so
// 33 survives a round trip through SourceMargin.
int PreviewMargin(int sourceValue, int sourceSize, int pictureSize) {
    if (sourceSize <= 0 || sourceSize == pictureSize) {
        return sourceValue;
    }
    return static_cast<int>(std::lround(static_cast<double>(sourceValue) * pictureSize / sourceSize));
}

namespace {

// The new low and high ends of one axis.
void dragAxis(int& low, int& high, bool moveLow, bool moveHigh, int delta, int limitLow,
              int limitHigh, int minSize) {
    // The size is capped at the span of the limits, so the clamp's upper bound never falls below
    // its lower one. With low 100, high 300, limits 0..640 and delta 400, low is clamped to 440
    // and high becomes 640.
    if (moveLow && moveHigh) {
        const int size = std::min(high - low, limitHigh - limitLow);
        low = std::clamp(low + delta, limitLow, limitHigh - size);
        high = low + size;
        return;
    }
    if (moveLow) {
        // The max keeps the clamp's bounds ordered when the rectangle is already narrower than
        // minSize next to the low limit.
        low = std::clamp(low + delta, limitLow, std::max(high - minSize, limitLow));
    }
    if (moveHigh) {
        // The min keeps the lower bound at or below limitHigh. Only Move sets both flags, so low
        // here is the unmoved value.
        high = std::clamp(high + delta, std::min(low + minSize, limitHigh), limitHigh);
    }
}

} // namespace

TPixelRect DragRect(const TPixelRect& start, TGrip grip, int dx, int dy, const TPixelRect& limits,
                    int minSize) {
    // Move sets all four flags, a corner sets two, and an edge sets one. Each axis therefore moves
    // both ends, one end or neither.
    const bool move = grip == TGrip::Move;
    const bool left =
        move || grip == TGrip::TopLeft || grip == TGrip::Left || grip == TGrip::BottomLeft;
    const bool right =
        move || grip == TGrip::TopRight || grip == TGrip::Right || grip == TGrip::BottomRight;
    const bool top =
        move || grip == TGrip::TopLeft || grip == TGrip::Top || grip == TGrip::TopRight;
    const bool bottom =
        move || grip == TGrip::BottomLeft || grip == TGrip::Bottom || grip == TGrip::BottomRight;
    int x0 = start.Left;
    int x1 = start.Right();
    int y0 = start.Top;
    int y1 = start.Bottom();
    // Deltas count from the press and start from the rectangle at that moment, so repeated calls
    // during a drag do not accumulate. The axes are clamped independently.
    dragAxis(x0, x1, left, right, dx, limits.Left, limits.Right(), minSize);
    dragAxis(y0, y1, top, bottom, dy, limits.Top, limits.Bottom(), minSize);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace kestrel

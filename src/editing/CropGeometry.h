// The crop dialog's geometry: fitting the picture into its area, the crop rectangle over it, and
// margins in preview and source pixels.
#pragma once

namespace kestrel {

struct TPixelRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Right() const { return Left + Width; } // one past the last column
    int Bottom() const { return Top + Height; }
    bool operator==(const TPixelRect&) const = default;
};

struct TMargins {
    int Up = 0;
    int Down = 0;
    int Left = 0;
    int Right = 0;
    bool operator==(const TMargins&) const = default;
};

// The smallest crop rectangle, in preview pixels, each way.
inline constexpr int kMinCropSize = 10;

// Where a picture is drawn in an area, keeping its shape: across the whole width and centred
// vertically when it is relatively wider than the area, else across the whole height and centred
// horizontally. Relative to the area's top left; empty for an empty picture or area.
TPixelRect FitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);

TPixelRect Inset(const TPixelRect& rect, int by);

// The margins a crop rectangle leaves inside the picture rectangle; none is negative.
TMargins MarginsOf(const TPixelRect& crop, const TPixelRect& picture);
// The crop rectangle the margins leave.
TPixelRect CropRectOf(const TMargins& margins, const TPixelRect& picture);

// A margin in preview pixels as source pixels: scaled by source size / picture size, rounded to
// the nearest (halves to even), then made even by dropping an odd pixel.
int SourceMargin(int previewValue, int sourceSize, int pictureSize);
// A margin in source pixels as preview pixels, rounded to the nearest.
int PreviewMargin(int sourceValue, int sourceSize, int pictureSize);

// What part of the rectangle a drag takes hold of.
enum class TGrip { Move, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

// The rectangle after a drag of (dx, dy) from where it was at the press: a move keeps its size,
// a grip moves its edges; it stays inside the limits and never gets smaller than minSize a side.
TPixelRect DragRect(const TPixelRect& start, TGrip grip, int dx, int dy, const TPixelRect& limits,
                    int minSize);

} // namespace kestrel

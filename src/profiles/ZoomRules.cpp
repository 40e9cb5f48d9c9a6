// How each zoom mode fits the cropped source picture into the output frame, on display shapes.
#include "ZoomRules.h"

#include "common/TextUtil.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kestrel {
namespace {

TSampleAspect reduced(TSampleAspect aspect) {
    if (aspect.Num <= 0 || aspect.Den <= 0) {
        return {1, 1};
    }
    const long divisor = std::gcd(aspect.Num, aspect.Den);
    return {aspect.Num / divisor, aspect.Den / divisor};
}

std::string sizeText(long w, long h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

long evenDown(long value) {
    return (value / 2) * 2;
}

long evenUp(long value) {
    return ((value + 1) / 2) * 2;
}

// The letterbox bars, even and equal on both sides: top and bottom when the picture is relatively
// wider than the frame, left and right when it is relatively taller. `width` is the cropped
// picture's width counted in output pixels, so the quotients compare display shapes.
long barsAboveAndBelow(long frameHeight, long height, double u) {
    return ((frameHeight - 2 * (static_cast<long>(std::trunc(height / u)) / 2)) / 4) * 2;
}

long barsBeside(long frameWidth, double width, double v) {
    return ((frameWidth - 2 * (static_cast<long>(std::trunc(width / v)) / 2)) / 4) * 2;
}

} // namespace

std::string DisplayAspectText(long width, long height, TSampleAspect aspect) {
    aspect = reduced(aspect);
    if (aspect.Num == aspect.Den) {
        return std::to_string(width) + ":" + std::to_string(height);
    }
    const long num = width * aspect.Num;
    const long den = height * aspect.Den;
    const long divisor = std::max(1L, std::gcd(num, den));
    return std::to_string(num / divisor) + ":" + std::to_string(den / divisor);
}

std::string ApplyZoom(const std::string& zoom, const TZoomSource& source, const TZoomFrame& frame,
                      TOutputOptions& output) {
    const TSampleAspect s = reduced(source.Aspect);
    const TSampleAspect o = reduced(frame.Aspect);
    const long w = frame.Width;
    const long h = frame.Height;
    const long cT = source.CropTop;
    const long cB = source.CropBottom;
    const long cL = source.CropLeft;
    const long cR = source.CropRight;
    const long cw = source.Width - cL - cR;
    const long ch = source.Height - cT - cB;
    const bool cropped = cT > 0 || cB > 0 || cL > 0 || cR > 0;
    // The cropped picture's and the frame's display shapes.
    const long double pictureShape =
        static_cast<long double>(cw) * s.Num / (static_cast<long double>(ch) * s.Den);
    const long double frameShape =
        static_cast<long double>(w) * o.Num / (static_cast<long double>(h) * o.Den);
    const auto setCrop = [&](long top, long bottom, long left, long right) {
        output.CropTop = static_cast<std::int32_t>(top);
        output.CropBottom = static_cast<std::int32_t>(bottom);
        output.CropLeft = static_cast<std::int32_t>(left);
        output.CropRight = static_cast<std::int32_t>(right);
    };
    const auto setAspect = [&] {
        if (output.AspectRatio.empty() && w > 0 && h > 0) {
            output.AspectRatio = DisplayAspectText(w, h, o);
        }
    };
    const std::string cropText = StrFormat("crop=%ld:%ld:%ld:%ld", cL, cT, cw, ch);

    if (zoom == "full") {
        if (cropped) {
            setCrop(cT, cB, cL, cR);
        }
        output.FrameSize = sizeText(w, h);
        setAspect();
        return {};
    }
    if (zoom == "lbox") {
        const double widthInOutputPixels = static_cast<double>(cw) * static_cast<double>(s.Num) *
                                           static_cast<double>(o.Den) /
                                           (static_cast<double>(s.Den) * static_cast<double>(o.Num));
        const double u = widthInOutputPixels / static_cast<double>(w);
        const double v = static_cast<double>(ch) / static_cast<double>(h);
        long pt = 0;
        long pl = 0;
        if (u >= v) {
            pt = barsAboveAndBelow(h, ch, u);
        }
        if (u <= v) {
            pl = barsBeside(w, widthInOutputPixels, v);
        }
        // The chain starts from the source's own pixels, so the engine must not scale first.
        output.FrameSize = sizeText(source.Width, source.Height);
        setAspect();
        return cropText + StrFormat(",scale=%ld:%ld,pad=%ld:%ld:%ld:%ld", w - 2 * pl, h - 2 * pt,
                                    w, h, pl, pt);
    }
    if (zoom == "pan") {
        // Cut the sides (or the top and bottom) so that what is left has the frame's shape; the
        // user's own crop stays on every side.
        long top = cT;
        long bottom = cB;
        long left = cL;
        long right = cR;
        if (pictureShape > frameShape) {
            const long double kept = frameShape * ch * s.Den / s.Num;
            const long cut = evenDown(std::min(static_cast<long>((cw - kept) / 2), cw / 2 - 1));
            left += cut;
            right += cut;
        } else if (pictureShape < frameShape) {
            const long double kept = cw * s.Num / (frameShape * s.Den);
            const long cut = evenDown(std::min(static_cast<long>((ch - kept) / 2), ch / 2 - 1));
            top += cut;
            bottom += cut;
        }
        setCrop(top, bottom, left, right);
        output.FrameSize = sizeText(w, h);
        setAspect();
        return {};
    }
    if (zoom == "center") {
        // Black around the whole (cropped) picture up to the frame's shape, then scaled to it.
        long paddedWidth = cw;
        long paddedHeight = ch;
        if (pictureShape > frameShape) {
            paddedHeight = std::max(ch, evenUp(std::lround(cw * s.Num / (frameShape * s.Den))));
        } else if (pictureShape < frameShape) {
            paddedWidth = std::max(cw, evenUp(std::lround(frameShape * ch * s.Den / s.Num)));
        }
        output.FrameSize = sizeText(source.Width, source.Height);
        setAspect();
        return (cropped ? cropText + "," : std::string()) +
               StrFormat("pad=%ld:%ld:%ld:%ld:black,scale=%ld:%ld", paddedWidth, paddedHeight,
                         ((paddedWidth - cw) / 4) * 2, ((paddedHeight - ch) / 4) * 2, w, h);
    }
    return {};
}

} // namespace kestrel

// Picture subtitles (DVD subpictures) drawn into the decoded video at their display times.
#include "SubtitleBurner.h"

#include "MediaApi.h"

#include <algorithm>
#include <climits>

namespace kestrel {
namespace {

// Studio-range luma and chroma of a colour.
struct TYuv {
    int y;
    int u;
    int v;
};

// Fixed-point conversion with coefficients scaled by 256 and rounded by adding 128 before the
// shift; alpha bits are ignored. White gives y 16 + ((220·255 + 128) >> 8) = 16 + 219 = 235, and u
// and v 128 because their coefficients sum to zero.
TYuv toYuv(std::uint32_t argb) {
    const int r = static_cast<int>((argb >> 16) & 0xFF);
    const int g = static_cast<int>((argb >> 8) & 0xFF);
    const int b = static_cast<int>(argb & 0xFF);
    return {16 + ((66 * r + 129 * g + 25 * b + 128) >> 8),
            128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8),
            128 + ((112 * r - 94 * g - 18 * b + 128) >> 8)};
}

// Rounded mean weighted by alpha 0..255: under 0, over 235 and alpha 128 give (235·128 + 127) /
// 255 = 118.
std::uint8_t blend(std::uint8_t under, int over, int alpha) {
    return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

} // namespace

// A new subtitle ends every earlier one at its own start time, so earlier ones are never drawn
// past it; items stay in order of arrival.
void TSubtitleBurner::Add(const AVSubtitle& subtitle, std::int64_t startUs, std::int64_t endUs) {
    for (TItem& item : m_items) {
        item.end = std::min(item.end, startUs);
    }
    TItem item;
    item.start = startUs;
    item.end = endUs;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect* source = subtitle.rects[i];
        // Only picture rectangles with a positive size are kept; an item left with none is not
        // stored, though earlier items were still cut short above.
        if (source->type != SUBTITLE_BITMAP || source->w <= 0 || source->h <= 0) {
            continue;
        }
        TRect rect;
        rect.x = source->x;
        rect.y = source->y;
        rect.width = source->w;
        rect.height = source->h;
        // Each rectangle is turned into ARGB here by looking its indexes up in the palette in
        // data[1]; an index above the last palette entry is clamped to that entry.
        const auto* palette = reinterpret_cast<const std::uint32_t*>(source->data[1]);
        rect.argb.resize(static_cast<std::size_t>(rect.width) * rect.height);
        for (int y = 0; y < rect.height; ++y) {
            const std::uint8_t* row = source->data[0] + y * source->linesize[0];
            for (int x = 0; x < rect.width; ++x) {
                rect.argb[static_cast<std::size_t>(y) * rect.width + x] =
                    palette[std::min(row[x], static_cast<std::uint8_t>(source->nb_colors - 1))];
            }
        }
        item.rects.push_back(std::move(rect));
    }
    if (!item.rects.empty()) {
        m_items.push_back(std::move(item));
    }
}

bool TSubtitleBurner::Draw(AVFrame* frame, std::int64_t ptsUs) {
    // Ended items are dropped only from the front; the search below still tests each remaining
    // item's own time span.
    while (!m_items.empty() && m_items.front().end <= ptsUs) {
        m_items.pop_front();
    }
    bool any = false;
    for (const TItem& item : m_items) {
        any = any || (item.start <= ptsUs && ptsUs < item.end);
    }
    // Nothing showing leaves the frame untouched and counts as success; false means only an
    // unsupported pixel format or a frame that could not be made writable.
    if (!any) {
        return true;
    }
    if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P) {
        return false;
    }
    if (av().util.av_frame_make_writable(frame) < 0) {
        return false;
    }
    for (const TItem& item : m_items) {
        if (item.start > ptsUs || ptsUs >= item.end) {
            continue;
        }
        for (const TRect& rect : item.rects) {
            for (int y = 0; y < rect.height; ++y) {
                const int frameY = rect.y + y;
                if (frameY < 0 || frameY >= frame->height) {
                    continue;
                }
                for (int x = 0; x < rect.width; ++x) {
                    const int frameX = rect.x + x;
                    const std::uint32_t colour =
                        rect.argb[static_cast<std::size_t>(y) * rect.width + x];
                    const int alpha = static_cast<int>(colour >> 24);
                    // Clipping is per pixel, so a rectangle may hang over the frame's edges; fully
                    // transparent pixels are skipped as well.
                    if (frameX < 0 || frameX >= frame->width || alpha == 0) {
                        continue;
                    }
                    const TYuv yuv = toYuv(colour);
                    std::uint8_t& luma = frame->data[0][frameY * frame->linesize[0] + frameX];
                    luma = blend(luma, yuv.y, alpha);
                    // In 4:2:0 one chroma sample covers a 2x2 block and is blended only from its
                    // top-left pixel: pixel (4,2) writes chroma row 1, column 2, while (5,3)
                    // changes luma only.
                    if ((frameX & 1) == 0 && (frameY & 1) == 0) {
                        const int chromaIndex = (frameY / 2) * frame->linesize[1] + frameX / 2;
                        frame->data[1][chromaIndex] =
                            blend(frame->data[1][chromaIndex], yuv.u, alpha);
                        const int crIndex = (frameY / 2) * frame->linesize[2] + frameX / 2;
                        frame->data[2][crIndex] = blend(frame->data[2][crIndex], yuv.v, alpha);
                    }
                }
            }
        }
    }
    return true;
}

} // namespace kestrel

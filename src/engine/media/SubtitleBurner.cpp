// Picture subtitles (DVD subpictures) drawn into the decoded video at their display times.
#include "SubtitleBurner.h"

#include "MediaApi.h"

#include <algorithm>
#include <climits>

namespace kestrel {
namespace {

// Studio-range luma and chroma of a colour, with its opacity.
TSubtitleBurner::TColour toYuv(std::uint32_t argb) {
    // The channels are taken from ARGB bit positions, and the alpha comes from the top byte.
    const int r = static_cast<int>((argb >> 16) & 0xFF);
    const int g = static_cast<int>((argb >> 8) & 0xFF);
    const int b = static_cast<int>(argb & 0xFF);
    // Integer weights in 1/256ths, where +128 before the shift rounds. For example, white
    // (255,255,255) gives luma 16 + (56228 >> 8) = 235 and both chroma values 128.
    return {static_cast<std::uint8_t>(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8)),
            static_cast<std::uint8_t>(128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8)),
            static_cast<std::uint8_t>(128 + ((112 * r - 94 * g - 18 * b + 128) >> 8)),
            static_cast<std::uint8_t>(argb >> 24)};
}

std::uint8_t blend(std::uint8_t under, int over, int alpha) {
    // Mixes in proportion to alpha out of 255, and +127 rounds to nearest. For example, under 16,
    // over 235 and alpha 128 give 32239 / 255 = 126.
    return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

} // namespace

// Each new subtitle cuts every stored one off at its own start, so only one shows at a time. The
// cut happens even when the new subtitle has no usable rectangles and is not stored.
void TSubtitleBurner::Add(const AVSubtitle& subtitle, std::int64_t startUs, std::int64_t endUs) {
    for (TItem& item : m_items) {
        item.end = std::min(item.end, startUs);
    }
    TItem item;
    item.start = startUs;
    item.end = endUs;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect* source = subtitle.rects[i];
        // Only bitmap rectangles with a size, colours and a palette plane are kept. The others are
        // dropped without notice.
        if (source->type != SUBTITLE_BITMAP || source->w <= 0 || source->h <= 0 ||
            source->nb_colors <= 0 || source->data[1] == nullptr) {
            continue;
        }
        TRect rect;
        rect.x = source->x;
        rect.y = source->y;
        rect.width = source->w;
        rect.height = source->h;
        // The few palette colours are converted once, not once per pixel and picture.
        const auto* palette = reinterpret_cast<const std::uint32_t*>(source->data[1]);
        std::vector<TColour> colours;
        for (int c = 0; c < source->nb_colors; ++c) {
            colours.push_back(toYuv(palette[c]));
        }
        // Each palette index is mapped to its converted colour. An index past the palette is
        // clamped to the last colour.
        rect.pixels.resize(static_cast<std::size_t>(rect.width) * rect.height);
        for (int y = 0; y < rect.height; ++y) {
            const std::uint8_t* row = source->data[0] + y * source->linesize[0];
            for (int x = 0; x < rect.width; ++x) {
                rect.pixels[static_cast<std::size_t>(y) * rect.width + x] =
                    colours[std::min<std::size_t>(row[x], colours.size() - 1)];
            }
        }
        item.rects.push_back(std::move(rect));
    }
    if (!item.rects.empty()) {
        m_items.push_back(std::move(item));
    }
}

bool TSubtitleBurner::Draw(AVFrame* frame, std::int64_t ptsUs) {
    // Only expired items at the front are dropped. A later item that has already ended stays, but
    // the time test below skips it.
    while (!m_items.empty() && m_items.front().end <= ptsUs) {
        m_items.pop_front();
    }
    bool any = false;
    for (const TItem& item : m_items) {
        any = any || (item.start <= ptsUs && ptsUs < item.end);
    }
    // With nothing due at this time, the frame is left untouched and counts as success.
    if (!any) {
        return true;
    }
    // Only 4:2:0 YUV frames can be drawn on. Any other format, or buffers that cannot be made
    // writable, return false.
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
                // Rows and columns outside the frame are clipped one by one, so rectangles may
                // hang over the edges. Fully transparent pixels are skipped.
                if (frameY < 0 || frameY >= frame->height) {
                    continue;
                }
                for (int x = 0; x < rect.width; ++x) {
                    const int frameX = rect.x + x;
                    const TColour& yuv = rect.pixels[static_cast<std::size_t>(y) * rect.width + x];
                    const int alpha = yuv.alpha;
                    if (frameX < 0 || frameX >= frame->width || alpha == 0) {
                        continue;
                    }
                    std::uint8_t& luma = frame->data[0][frameY * frame->linesize[0] + frameX];
                    luma = blend(luma, yuv.y, alpha);
                    // With half-size chroma planes, chroma is blended only from the pixel at even
                    // x and y, the top-left of each 2×2 block.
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

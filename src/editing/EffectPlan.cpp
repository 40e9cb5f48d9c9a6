// What a task draws on its frames: the effects folded into tables and every layer's picture,
// made once before the conversion starts.
#include "EffectPlan.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

// The trim start is kept in microseconds and added back to every hook timestamp in Apply.
TEffectPlan::TEffectPlan(TPixelEffects effects, std::vector<TPlanLayer> layers,
                         std::int64_t trimStartUs)
    : m_effects(std::move(effects)), m_layers(std::move(layers)), m_trimStartUs(trimStartUs) {}

void TEffectPlan::Apply(TBgrPicture& picture, std::int64_t hookPtsUs) const {
    // The layers' windows are in seconds of the source; the hook's clock starts at the trim.
    Draw(picture, (hookPtsUs + m_trimStartUs) / 1000000);
}

void TEffectPlan::Draw(TBgrPicture& picture, std::int64_t sourceSecond) const {
    // The first pass keeps the layers whose inclusive second window holds the time and whose box
    // overlaps the picture at all. A layer whose EndSecond is below its StartSecond never shows.
    std::vector<const TPlanLayer*> shown;
    for (const TPlanLayer& layer : m_layers) {
        if (layer.StartSecond <= sourceSecond && sourceSecond <= layer.EndSecond &&
            layer.Left < picture.Width() && layer.Top < picture.Height() &&
            layer.Left + layer.Picture->Width() > 0 && layer.Top + layer.Picture->Height() > 0) {
            shown.push_back(&layer);
        }
    }
    // Returning here leaves the rows untouched when there is nothing to change.
    if (m_effects.Neutral() && shown.empty()) {
        return;
    }
    const int width = picture.Width();
    // Each row gets the effects first and then every shown layer in list order, so later layers
    // cover earlier ones.
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* row = picture.Row(y);
        m_effects.ApplyRow(row, width);
        for (const TPlanLayer* layer : shown) {
            const int r = y - layer->Top;
            if (r < 0 || r >= layer->Picture->Height()) {
                continue;
            }
            // Layer columns are clipped to the picture. With Left -5, picture width 100 and layer
            // width 20, the range is [5, 20). With Left 90 it is [0, 10).
            const int first = std::max(0, -layer->Left);
            const int last = std::min(layer->Picture->Width(), width - layer->Left);
            layer->Picture->BlendRow(row, r, first, last, layer->Left);
        }
    }
}

bool HasLayerContent(const TWmRec& layer) {
    // Kind 1 takes the image branch, as in BuildEffectPlan; every other kind is treated as text.
    return layer.Kind == 1 ? !layer.ImageFile.empty() : !layer.Text.empty();
}

// For an empty source the result is the requested size filled with zero colour and zero coverage.
// Resize turns a negative target size into zero.
TOverlay ScaleOverlay(const TOverlay& overlay, int width, int height) {
    if (width == overlay.Width && height == overlay.Height) {
        return overlay;
    }
    TOverlay scaled;
    scaled.Resize(width, height);
    if (overlay.Width <= 0 || overlay.Height <= 0) {
        return scaled;
    }
    // Pixel centres mapped onto the source; each output pixel mixes its four neighbours.
    auto axis = [](int out, int in, int i, int& low, int& high, float& part) {
        // When out is 4 and in is 2, i = 1 maps to 0.25 (low 0, high 1, part 0.25), and i = 3 maps
        // to 1.25, which is clamped to 1 (low = high = 1, part 0). The clamp keeps edge pixels
        // from reading outside the source.
        const float position =
            std::clamp((i + 0.5f) * static_cast<float>(in) / static_cast<float>(out) - 0.5f, 0.0f,
                       static_cast<float>(in - 1));
        low = static_cast<int>(position);
        high = std::min(low + 1, in - 1);
        part = position - static_cast<float>(low);
    };
    for (int y = 0; y < height; ++y) {
        int y0, y1;
        float fy;
        axis(height, overlay.Height, y, y0, y1, fy);
        for (int x = 0; x < width; ++x) {
            int x0, x1;
            float fx;
            axis(width, overlay.Width, x, x0, x1, fx);
            // The two rows are interpolated across x, and the results are then interpolated across
            // y. The value is a weighted mix of bytes, so the rounded result stays within 0..255.
            auto mix = [&](const std::vector<std::uint8_t>& plane, int channels, int c) {
                auto at = [&](int px, int py) {
                    return static_cast<float>(
                        plane[(static_cast<std::size_t>(py) * overlay.Width + px) * channels + c]);
                };
                const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
                const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
                return static_cast<std::uint8_t>(std::lround(top + (bottom - top) * fy));
            };
            const std::size_t p = static_cast<std::size_t>(y) * width + x;
            for (int c = 0; c < 3; ++c) {
                scaled.Bgr[p * 3 + c] = mix(overlay.Bgr, 3, c);
            }
            // Coverage is resampled with the same weights as the colour but separately from it;
            // the colour is not weighted by coverage.
            scaled.Coverage[p] = mix(overlay.Coverage, 1, 0);
        }
    }
    return scaled;
}

namespace {

TPlanLayer makeLayer(const TOverlay& picture, int left, int top, int opacity, const TWmRec& layer) {
    TPlanLayer made;
    // Opacity is folded into the prepared picture here, so drawing needs no weight. Only
    // StartSecond is clamped; EndSecond is taken as is.
    made.Picture = std::make_shared<const TPreparedOverlay>(picture, std::clamp(opacity, 0, 255));
    made.Left = left;
    made.Top = top;
    made.StartSecond = std::max(layer.StartSecond, 0);
    made.EndSecond = layer.EndSecond;
    return made;
}

} // namespace

std::shared_ptr<const TEffectPlan> BuildEffectPlan(const TlvFilesRecord& record,
                                                   ILayerSource& source, bool withLayers) {
    // These clamps bound the values passed to the tables. Brightness 255, contrast 0, saturation
    // 255 and exposure 0 make the effects neutral, and Draw then skips frames with no layer shown.
    TPixelEffects effects(std::clamp(record.Brightness, 0, 512),
                          std::clamp(record.Contrast, -100, 100),
                          std::clamp(record.Saturation, 0, 512),
                          static_cast<float>(std::clamp(record.Exposure, -255, 512)));
    std::vector<TPlanLayer> layers;
    const std::vector<TWmRec> none;
    // Both operands are lvalues of the same type, so the loop binds to one of them without a copy.
    // Without layers it runs zero times.
    for (const TWmRec& layer : withLayers ? record.WaterMarks : none) {
        if (!HasLayerContent(layer)) {
            continue;
        }
        TOverlay picture;
        std::string reason;
        if (layer.Kind == 1) {
            // The box comes from the record, not from the file. The loaded image is resampled to
            // it, and an empty box is skipped before any file is read.
            if (layer.ImageWidth <= 0 || layer.ImageHeight <= 0) {
                continue;
            }
            // A failing layer throws and aborts the whole plan, so no partial plan is returned.
            if (!source.LoadImage(layer.ImageFile, picture, reason)) {
                throw TEffectPlanError("Cannot read the watermark image " + layer.ImageFile + ": " +
                                       reason);
            }
            layers.push_back(makeLayer(ScaleOverlay(picture, layer.ImageWidth, layer.ImageHeight),
                                       layer.ImageLeft, layer.ImageTop, layer.ImageOpacity, layer));
        } else {
            if (layer.TextWidth <= 0 || layer.TextHeight <= 0) {
                continue;
            }
            // The text is drawn at its box size by the source and is not rescaled.
            if (!source.RenderText(layer, picture, reason)) {
                throw TEffectPlanError("Cannot draw the watermark text \"" + layer.Text +
                                       "\": " + reason);
            }
            layers.push_back(
                makeLayer(picture, layer.TextLeft, layer.TextTop, layer.TextOpacity, layer));
        }
    }
    // A negative trim start counts as zero.
    return std::make_shared<const TEffectPlan>(std::move(effects), std::move(layers),
                                               std::max<std::int64_t>(record.TrimStart, 0));
}

} // namespace kestrel

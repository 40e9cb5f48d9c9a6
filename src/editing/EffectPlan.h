// What a task draws on its frames: the effects folded into tables and every layer's picture,
// made once before the conversion starts.
#pragma once

#include "FrameEffects.h"
#include "common/SourceRecord.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel {

// Makes the layers' pictures: the program draws texts with its toolkit and reads images with
// it; kestrel-cli reads images through the media libraries and has no texts.
class ILayerSource {
public:
    virtual ~ILayerSource() = default;
    // The layer's text at (0, 0) of a TextWidth x TextHeight box in the layer's font, on its
    // background colour or with only the text covering. False with a reason when it cannot.
    virtual bool RenderText(const TWmRec& layer, TOverlay& picture, std::string& reason) = 0;
    // The picture in the file at its own size, its alpha as the coverage.
    virtual bool LoadImage(const std::string& file, TOverlay& picture, std::string& reason) = 0;
};

// A layer that cannot be made; the text names the file.
class TEffectPlanError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TPlanLayer {
    std::shared_ptr<const TPreparedOverlay> Picture;
    int Left = 0;
    int Top = 0;
    std::int64_t StartSecond = 0;
    std::int64_t EndSecond = -1;
};

// Immutable: a worker applies it while the UI thread may build the next one.
class TEffectPlan {
public:
    TEffectPlan(TPixelEffects effects, std::vector<TPlanLayer> layers, std::int64_t trimStartUs);

    // On a hooked frame, whose PTS counts from the start of the converted part.
    void Apply(TBgrPicture& picture, std::int64_t hookPtsUs) const;
    // At a whole second of the source: effects, then the layers whose window holds it, in
    // order, each pass over a row done before the next row.
    void Draw(TBgrPicture& picture, std::int64_t sourceSecond) const;

    const std::vector<TPlanLayer>& Layers() const { return m_layers; }
    const TPixelEffects& Effects() const { return m_effects; }

private:
    TPixelEffects m_effects;
    std::vector<TPlanLayer> m_layers;
    std::int64_t m_trimStartUs;
};

// A layer with something to draw: a text layer with a text, an image layer with a file.
bool HasLayerContent(const TWmRec& layer);

// Values out of their ranges are clamped; a layer with an empty box draws nothing. Throws
// TEffectPlanError for a layer whose picture cannot be made. Without layers, only the effects.
std::shared_ptr<const TEffectPlan> BuildEffectPlan(const TlvFilesRecord& record,
                                                   ILayerSource& source, bool withLayers = true);

// Resamples the overlay to the given size (bilinear); the same overlay when the size is its own.
TOverlay ScaleOverlay(const TOverlay& overlay, int width, int height);

} // namespace kestrel

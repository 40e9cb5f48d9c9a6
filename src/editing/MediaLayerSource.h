// Layer pictures for kestrel-cli: image files read through the media libraries' decoders.
#pragma once

#include "EffectPlan.h"

namespace kestrel {

// Gives the same BGR-plus-coverage form as the program's toolkit loading. Needs the media
// libraries loaded. Has no text rendering.
class TMediaLayerSource : public ILayerSource {
public:
    bool RenderText(const TWmRec& layer, TOverlay& picture, std::string& reason) override;
    bool LoadImage(const std::string& file, TOverlay& picture, std::string& reason) override;
};

} // namespace kestrel

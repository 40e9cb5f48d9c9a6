// Layer pictures kept once made, so an editor can build a plan at every mouse move.
#pragma once

#include "EffectPlan.h"

#include <map>
#include <string>

namespace kestrel {

// Asks the inner source once per image file and once per text drawing (text, font, box and
// background); a text edit makes a new drawing, so the text entries are dropped when they grow
// past a few dozen. Not thread-safe: one thread builds the plans.
class TCachedLayerSource : public ILayerSource {
public:
    explicit TCachedLayerSource(ILayerSource& inner) : m_inner(inner) {}

    bool RenderText(const TWmRec& layer, TOverlay& picture, std::string& reason) override;
    bool LoadImage(const std::string& file, TOverlay& picture, std::string& reason) override;

private:
    static constexpr std::size_t kTextEntries = 64;

    ILayerSource& m_inner;
    std::map<std::string, TOverlay> m_images;
    std::map<std::string, TOverlay> m_texts;
};

} // namespace kestrel

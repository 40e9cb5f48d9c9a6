// Layer pictures kept once made, so an editor can build a plan at every mouse move.
#include "CachedLayerSource.h"

namespace kestrel {
namespace {

std::string textKey(const TWmRec& layer) {
    // Fields joined by a byte no name holds, so no two drawings share a key.
    const char gap = '\x1f';
    std::string key = layer.Text;
    for (const std::string& part :
         {layer.Font.Name, std::to_string(layer.Font.Size), std::to_string(layer.Font.Styles),
          std::to_string(layer.Font.Color), std::to_string(layer.HasBackColor ? 1 : 0),
          std::to_string(layer.BackColor), std::to_string(layer.TextWidth),
          std::to_string(layer.TextHeight)}) {
        key += gap;
        key += part;
    }
    return key;
}

} // namespace

bool TCachedLayerSource::RenderText(const TWmRec& layer, TOverlay& picture, std::string& reason) {
    const std::string key = textKey(layer);
    if (const auto found = m_texts.find(key); found != m_texts.end()) {
        picture = found->second;
        return true;
    }
    if (!m_inner.RenderText(layer, picture, reason)) {
        return false;
    }
    if (m_texts.size() >= kTextEntries) {
        m_texts.clear();
    }
    m_texts.emplace(key, picture);
    return true;
}

bool TCachedLayerSource::LoadImage(const std::string& file, TOverlay& picture,
                                   std::string& reason) {
    if (const auto found = m_images.find(file); found != m_images.end()) {
        picture = found->second;
        return true;
    }
    if (!m_inner.LoadImage(file, picture, reason)) {
        return false;
    }
    m_images.emplace(file, picture);
    return true;
}

} // namespace kestrel

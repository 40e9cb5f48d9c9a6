// Layer pictures for the program: texts drawn with Qt's painter and fonts, images read by Qt.
#pragma once

#include "EffectPlan.h"

#include <QFont>
#include <QSize>
#include <QString>

class QImage;

namespace kestrel {

// The record's font as Qt draws it; sizes are points at 96 dots per inch, as the layer boxes
// were measured.
QFont ToQFont(const TWmFont& font);
// The box a text needs in the font.
QSize TextExtent(const TWmFont& font, const QString& text);
// A picture with alpha as an overlay; the alpha becomes the coverage.
void OverlayFromImage(const QImage& image, TOverlay& picture);

// UI thread only (fonts and painting need the application's font database).
class TQtLayerSource : public ILayerSource {
public:
    bool RenderText(const TWmRec& layer, TOverlay& picture, std::string& reason) override;
    bool LoadImage(const std::string& file, TOverlay& picture, std::string& reason) override;
};

} // namespace kestrel

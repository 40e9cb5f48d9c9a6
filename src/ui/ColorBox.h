// A drop-down list of named colours with swatches; values are 0x00BBGGRR, as records keep them.
#pragma once

#include <QComboBox>

#include <cstdint>

namespace kestrel {

// The sixteen standard colours first (black, maroon, green, olive, navy, purple, teal, gray,
// silver, red, lime, yellow, blue, fuchsia, aqua, white), then four extended ones. A colour not
// in the list is added at its end. UI thread only.
class TColorBox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorBox(QWidget* parent = nullptr);

    std::uint32_t Color() const;
    void SetColor(std::uint32_t value);
};

} // namespace kestrel

// A drop-down list of named colours with swatches; values are 0x00BBGGRR, as records keep them.
#include "ColorBox.h"

#include <QColor>
#include <QPixmap>

namespace kestrel {
namespace {

struct TNamedColor {
    const char* Name;
    std::uint32_t Value; // 0x00BBGGRR
};

constexpr TNamedColor kColors[] = {
    {"Black", 0x000000}, {"Maroon", 0x000080},      {"Green", 0x008000},
    {"Olive", 0x008080}, {"Navy", 0x800000},        {"Purple", 0x800080},
    {"Teal", 0x808000},  {"Gray", 0x808080},        {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},   {"Lime", 0x00FF00},        {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},  {"Fuchsia", 0xFF00FF},     {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF}, {"Money Green", 0xC0DCC0}, {"Sky Blue", 0xF0CAA6},
    {"Cream", 0xF0FBFF}, {"Medium Gray", 0xA4A0A0},
};

QIcon swatch(std::uint32_t value) {
    QPixmap pixmap(16, 12);
    pixmap.fill(QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                       static_cast<int>((value >> 16) & 0xFF)));
    return QIcon(pixmap);
}

} // namespace

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent) {
    for (const TNamedColor& color : kColors) {
        addItem(swatch(color.Value), tr(color.Name), QVariant::fromValue(color.Value));
    }
}

std::uint32_t TColorBox::Color() const {
    return currentIndex() < 0 ? 0 : currentData().value<std::uint32_t>();
}

void TColorBox::SetColor(std::uint32_t value) {
    value &= 0xFFFFFF;
    int index = findData(QVariant::fromValue(value));
    if (index < 0) {
        // Named as people write colours: red first.
        const std::uint32_t rgb = ((value & 0xFF) << 16) | (value & 0xFF00) | (value >> 16);
        addItem(swatch(value), QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')),
                QVariant::fromValue(value));
        index = count() - 1;
    }
    setCurrentIndex(index);
}

} // namespace kestrel

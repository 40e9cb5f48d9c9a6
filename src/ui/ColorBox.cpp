// A drop-down list of named colours with swatches; values are 0x00BBGGRR, as records keep them.
#include "ColorBox.h"

#include <QColor>
#include <QPixmap>

namespace kestrel {
namespace {

// Pairs an untranslated name, marked for translation under the TColorBox context so that tr() in
// the constructor can find it, with its value in the same 0x00BBGGRR layout that SetColor and
// Color use.
struct TNamedColor {
    const char* Name;
    std::uint32_t Value; // 0x00BBGGRR
};

// The order here is the order of the list. SetColor finds an item by its exact value, so if two
// entries shared a value, findData would select the first of them.
constexpr TNamedColor kColors[] = {
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Black"), 0x000000},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Maroon"), 0x000080},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Green"), 0x008000},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Olive"), 0x008080},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Navy"), 0x800000},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Purple"), 0x800080},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Teal"), 0x808000},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Gray"), 0x808080},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Silver"), 0xC0C0C0},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Red"), 0x0000FF},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Lime"), 0x00FF00},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Yellow"), 0x00FFFF},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Blue"), 0xFF0000},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Fuchsia"), 0xFF00FF},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Aqua"), 0xFFFF00},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "White"), 0xFFFFFF},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Money Green"), 0xC0DCC0},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Sky Blue"), 0xF0CAA6},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Cream"), 0xF0FBFF},
    {QT_TRANSLATE_NOOP("kestrel::TColorBox", "Medium Gray"), 0xA4A0A0},
};

// Builds the 16x12 icon shown beside an item. The low byte is red, the next byte green and the
// third blue, so 0x00332211 fills the icon with red 0x11, green 0x22 and blue 0x33.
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

// With no current item this gives 0. Otherwise it gives the value stored as the item's data.
std::uint32_t TColorBox::Color() const {
    return currentIndex() < 0 ? 0 : currentData().value<std::uint32_t>();
}

void TColorBox::SetColor(std::uint32_t value) {
    // Dropping the top byte means 0x01123456 and 0x00123456 find the same item.
    value &= 0xFFFFFF;
    int index = findData(QVariant::fromValue(value));
    if (index < 0) {
        // Named as people write colours: red first.
        const std::uint32_t rgb = ((value & 0xFF) << 16) | (value & 0xFF00) | (value >> 16);
        addItem(swatch(value), QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')),
                QVariant::fromValue(value));
        // The added item is last. A later call with the same value finds it through findData and
        // adds nothing more.
        index = count() - 1;
    }
    setCurrentIndex(index);
}

} // namespace kestrel

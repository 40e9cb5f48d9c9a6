// Layer pictures for the program: texts drawn with Qt's painter and fonts, images read by Qt.
#include "QtLayerSource.h"

#include <QColor>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace kestrel {

namespace {

// The low byte becomes red, the next byte green and the third blue; the top byte is dropped, so
// 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor fromBgrValue(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace

QFont ToQFont(const TWmFont& font) {
    QFont result(QString::fromStdString(font.Name));
    // Points become pixels at 96 per 72, so 12 points give lround(16.0) = 16 pixels. A size that
    // rounds to 0 or below still gets 1 pixel, since Qt needs a positive pixel size.
    result.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Size * 96.0 / 72.0))));
    result.setBold((font.Styles & TWmFont::Bold) != 0);
    result.setItalic((font.Styles & TWmFont::Italic) != 0);
    result.setUnderline((font.Styles & TWmFont::Underline) != 0);
    result.setStrikeOut((font.Styles & TWmFont::StrikeOut) != 0);
    return result;
}

QSize TextExtent(const TWmFont& font, const QString& text) {
    const QFontMetrics metrics(ToQFont(font));
    // The width is the advance of the whole string and the height is the font's line height. Both
    // are at least 1, so an empty text still measures 1 wide and one line high.
    return {std::max(1, metrics.horizontalAdvance(text)), std::max(1, metrics.height())};
}

void OverlayFromImage(const QImage& image, TOverlay& picture) {
    // Converting to straight ARGB32 undoes the premultiplication of a rendered text, so colour
    // bytes and coverage are stored apart.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    picture.Resize(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        // Each row is read through its own scan line, because a Qt line may be padded past width *
        // 4 bytes.
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // The overlay is packed without padding: pixel (x, y) is entry y * width + x, with
            // three colour bytes and one coverage byte each.
            const std::size_t p = static_cast<std::size_t>(y) * argb.width() + x;
            picture.Bgr[p * 3] = static_cast<std::uint8_t>(qBlue(line[x]));
            picture.Bgr[p * 3 + 1] = static_cast<std::uint8_t>(qGreen(line[x]));
            picture.Bgr[p * 3 + 2] = static_cast<std::uint8_t>(qRed(line[x]));
            picture.Coverage[p] = static_cast<std::uint8_t>(qAlpha(line[x]));
        }
    }
}

bool TQtLayerSource::RenderText(const TWmRec& layer, TOverlay& picture, std::string& reason) {
    QImage image(layer.TextWidth, layer.TextHeight, QImage::Format_ARGB32_Premultiplied);
    // Qt returns a null image when the size cannot be allocated or a side is zero or negative; the
    // picture is left untouched then.
    if (image.isNull()) {
        reason = QCoreApplication::translate("kestrel::TQtLayerSource", "the box is too large")
                     .toStdString();
        return false;
    }
    // Without a background only the text covers the frame, its edges partly.
    image.fill(layer.HasBackColor ? fromBgrValue(layer.BackColor) : QColor(Qt::transparent));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(ToQFont(layer.Font));
    painter.setPen(fromBgrValue(layer.Font.Color));
    // The text is drawn as one line from the box's top left; text beyond the box is clipped, not
    // wrapped.
    painter.drawText(QRect(0, 0, layer.TextWidth, layer.TextHeight),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromStdString(layer.Text));
    // The painter is ended before the image is read, so all drawing into it is finished.
    painter.end();
    OverlayFromImage(image, picture);
    return true;
}

bool TQtLayerSource::LoadImage(const std::string& file, TOverlay& picture, std::string& reason) {
    QImageReader reader(QString::fromStdString(file));
    const QImage image = reader.read();
    if (image.isNull()) {
        reason = reader.errorString().toStdString();
        return false;
    }
    OverlayFromImage(image, picture);
    return true;
}

} // namespace kestrel

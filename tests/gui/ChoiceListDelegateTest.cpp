// The rows of the list-only drop-down boxes: the focused row's fill and frame, white elsewhere,
// and one line of text cut with an ellipsis.
#include "ui/ChoiceListDelegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

namespace kestrel {
namespace {

QImage paintRow(const QString& text, QStyle::State state, int width = 120) {
    QStandardItemModel model;
    model.appendRow(new QStandardItem(text));
    TChoiceListDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 20);
    option.state = state | QStyle::State_Enabled;
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    QImage image(width, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

TEST(ChoiceListDelegateTest, FocusedRowIsFilledAndFramedOthersAreWhite) {
    const QImage focused = paintRow(QString(), QStyle::State_Selected);
    EXPECT_EQ(focused.pixelColor(0, 0), QColor(Qt::white));     // outside the frame
    EXPECT_EQ(focused.pixelColor(1, 1), QColor(122, 160, 218)); // the frame, 1 pixel in
    EXPECT_EQ(focused.pixelColor(60, 18), QColor(122, 160, 218));
    EXPECT_EQ(focused.pixelColor(3, 3), QColor(185, 204, 236)); // the fill, 2 pixels in
    EXPECT_EQ(focused.pixelColor(60, 10), QColor(185, 204, 236));

    const QImage plain = paintRow(QString(), QStyle::State_None);
    for (const QPoint point : {QPoint(0, 0), QPoint(1, 1), QPoint(60, 10), QPoint(119, 19)}) {
        EXPECT_EQ(plain.pixelColor(point), QColor(Qt::white)) << point.x() << "," << point.y();
    }
}

TEST(ChoiceListDelegateTest, TextStaysInsideItsMarginsOnOneLine) {
    const QString longText = QStringLiteral("ccitt mu-law(8-bit) ccitt mu-law(8-bit) ccitt");
    const QImage image = paintRow(longText, QStyle::State_None, 80);
    // Nothing is drawn in the 3-pixel margins, whatever the text's length.
    for (int y = 0; y < 20; ++y) {
        for (int x : {0, 1, 2, 77, 78, 79}) {
            EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
        }
    }
    bool inked = false;
    for (int x = 3; x < 77 && !inked; ++x) {
        inked = image.pixelColor(x, 10) != QColor(Qt::white);
    }
    EXPECT_TRUE(inked);
    const QSize hint = TChoiceListDelegate().sizeHint(QStyleOptionViewItem(), QModelIndex());
    EXPECT_GE(hint.height(), QFontMetrics(QApplication::font()).height());
}

} // namespace
} // namespace kestrel

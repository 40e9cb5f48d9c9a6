// The seek bar: a click on the groove jumps to the point under the pointer and is one press
// and one release, never a page step.
#include "ui/SeekSlider.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace kestrel {
namespace {

TEST(SeekSliderTest, AClickOnTheGrooveJumpsThere) {
    TSeekSlider bar;
    bar.resize(400, bar.sizeHint().height());
    bar.setRange(0, 400);
    bar.setPageStep(10);
    bar.show();
    QSignalSpy pressed(&bar, &QSlider::sliderPressed);
    QSignalSpy released(&bar, &QSlider::sliderReleased);
    QSignalSpy actions(&bar, &QSlider::actionTriggered);
    for (const double fraction : {0.75, 0.2, 0.5}) {
        const QPoint point(static_cast<int>(bar.width() * fraction), bar.height() / 2);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, point);
        EXPECT_EQ(bar.value(), bar.ValueAt(point)) << fraction;
        // Far from where a page step from the last value would have left it.
        EXPECT_NEAR(bar.value(), 400 * fraction, 400 * 0.05) << fraction;
    }
    EXPECT_EQ(pressed.count(), 3);
    EXPECT_EQ(released.count(), 3);
    for (const QList<QVariant>& action : actions) {
        EXPECT_NE(action.at(0).toInt(), QAbstractSlider::SliderPageStepAdd);
        EXPECT_NE(action.at(0).toInt(), QAbstractSlider::SliderPageStepSub);
    }
}

} // namespace
} // namespace kestrel

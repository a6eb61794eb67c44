/*
 * Checks that a DoubleSlider position is ten times its value. Setting position 125 emits 12.5
 * once, and notifyValueChanged maps a value back by truncating toward zero, so 12.59 gives 125 and
 * -1.25 gives -12, not -13.
 */
#include "widgets/sizing/DoubleSlider.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(DoubleSliderTest, PositionCountsTenthsOfTheValue)
{
    DoubleSlider slider;
    slider.setRange(-100, 1000);
    QSignalSpy emitted(&slider, &DoubleSlider::doubleValueChanged);

    slider.setValue(125);
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_DOUBLE_EQ(emitted.front().front().toDouble(), 12.5);

    const std::pair<double, int> settings[] = {{12.59, 125}, {-0.05, 0}, {2.3, 23}, {0.7, 7}, {-1.25, -12}, {50.0, 500}};
    for (const auto& [value, position] : settings) {
        slider.notifyValueChanged(value);
        EXPECT_EQ(slider.value(), position) << value;
    }
}

} // namespace

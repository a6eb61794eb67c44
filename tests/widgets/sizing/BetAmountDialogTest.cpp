#include "widgets/sizing/BetAmountDialog.h"

#include "widgets/sizing/DoubleSlider.h"

#include <QDoubleSpinBox>

#include <gtest/gtest.h>

namespace {

// The slider moves the box in tenths; an amount typed in cents moves the slider without the
// slider's tenth coming back into the box.
TEST(BetAmountDialogTest, SliderAndBoxFollowEachOtherWithoutLosingCents)
{
    BetAmountDialog dialog(nullptr, QStringLiteral("Player2 Bet "), 40.0f, 15.0f);
    auto* box = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("betAmount"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Player2 Bet ");
    EXPECT_DOUBLE_EQ(box->minimum(), 15.0) << "the smaller bound";
    EXPECT_DOUBLE_EQ(box->maximum(), 15.0);

    BetAmountDialog wide(nullptr, QStringLiteral("Player1 Raise to "), 15.0f, 195.0f);
    box = wide.findChild<QDoubleSpinBox*>(QStringLiteral("betAmount"));
    wide.setStartAmount(37.25f);
    EXPECT_DOUBLE_EQ(wide.amount(), 37.25);
    EXPECT_EQ(wide.slider()->value(), 372);

    box->setValue(42.37);
    EXPECT_DOUBLE_EQ(wide.amount(), 42.37);
    EXPECT_EQ(wide.slider()->value(), 423);

    wide.slider()->setValue(505);
    EXPECT_DOUBLE_EQ(wide.amount(), 50.5);
}

} // namespace

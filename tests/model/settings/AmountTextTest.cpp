/*
 * Checks that AmountText writes a float in plain decimal notation with every digit and no
 * exponent, and that ReadAmount turns that text back into the same float. It also checks that
 * ReadAmount refuses text holding no usable amount.
 */
#include "model/settings/AmountText.h"

#include <gtest/gtest.h>

TEST(AmountTextTest, WritesEveryDigitInPlainNotationAndReadsItBack)
{
    const struct {
        float amount;
        const char* text;
    } cases[] = {
        {0.0f, "0"}, {40.0f, "40"}, {150.5f, "150.5"}, {999999.0f, "999999"}, {1000000.0f, "1000000"},
        {1234567.0f, "1234567"}, {12345.25f, "12345.25"}, {0.1f, "0.1"}, {16777216.0f, "16777216"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AmountText(c.amount), QLatin1String(c.text)) << c.text;
        float read = -1.0f;
        ASSERT_TRUE(ReadAmount(AmountText(c.amount), &read)) << c.text;
        EXPECT_EQ(read, c.amount) << c.text;
    }
}

TEST(AmountTextTest, TextsThatHoldNoAmountLeaveItAlone)
{
    // Each refused text must leave the target untouched, so the target starts at 7 and is compared
    // again afterwards.
    for (const char* text : {"", "  ", "abc", "12abc", "-5", "inf", "nan", "1e40", "1,000"}) {
        float amount = 7.0f;
        EXPECT_FALSE(ReadAmount(QLatin1String(text), &amount)) << text;
        EXPECT_EQ(amount, 7.0f) << text;
    }
    float amount = 0.0f;
    // Spaces around the number and a trailing dot are still accepted.
    EXPECT_TRUE(ReadAmount(QStringLiteral(" 275. "), &amount));
    EXPECT_EQ(amount, 275.0f);
}

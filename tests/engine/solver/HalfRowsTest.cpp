/*
 * Checks the two converters between 16-bit half floats and 32-bit floats, PortableHalfRows and
 * FastestHalfRows, by running every case through both. widen turns a row of half bit patterns into
 * floats, and narrow turns floats back into half bits. The exact cases fill a whole row with one
 * value, so each position of the row is checked. The last test narrows and widens 1003 random
 * figures with each converter and requires the two to give identical bits.
 */
#include "engine/solver/HalfRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Pairs a label, used only in failure messages, with one converter.
struct Implementation {
    const char* name;
    const HalfRows& rows;
};

std::vector<Implementation> Implementations()
{
    // The order matters: the portable converter comes first and the fastest second, and the last
    // test compares entry 0 with entry 1.
    return {{"portable", PortableHalfRows()}, {"fastest", FastestHalfRows()}};
}

// Rows longer than one vector, so the vector loop and the tail both run: every case is
// repeated at each place of a 19-element row.
constexpr size_t kRow = 19;

TEST(HalfRowsTest, WidensExactly)
{
    const struct {
        quint16 bits;
        float value;
    } cases[] = {
        {0x0000, 0.0f},
        {0x3C00, 1.0f},
        {0xC000, -2.0f},
        {0x3555, 0.333251953125f},
        {0x7BFF, 65504.0f},               // largest finite
        {0x0400, std::ldexp(1.0f, -14)},  // smallest normal
        {0x0001, std::ldexp(1.0f, -24)},  // smallest subnormal
        {0x03FF, std::ldexp(1023.0f, -24)},
    };
    for (const Implementation& implementation : Implementations())
        for (const auto& c : cases) {
            const std::vector<quint16> in(kRow, c.bits);
            // The output is prefilled with -1, which no case expects, so any position the
            // converter leaves unwritten fails the comparison.
            std::vector<float> out(kRow, -1.0f);
            implementation.rows.widen(in.data(), out.data(), kRow);
            for (size_t i = 0; i < kRow; ++i)
                ASSERT_EQ(out[i], c.value) << implementation.name << " bits " << c.bits << " at " << i;
        }
}

TEST(HalfRowsTest, NarrowsRoundingToNearestEven)
{
    // Halves between 1 and 2 are spaced 2^-10 apart. So 1 + ulp/2 lies halfway between 0x3C00 and
    // 0x3C01 and goes to the even 0x3C00, while 1 + 1.5 ulp lies halfway between 0x3C01 and 0x3C02
    // and goes to the even 0x3C02.
    const float ulpAtOne = std::ldexp(1.0f, -10);
    const struct {
        const char* what;
        float value;
        quint16 expected;
    } cases[] = {
        {"exact", 0.75f, 0x3A00},
        {"tie rounds down to even", 1.0f + ulpAtOne / 2, 0x3C00},
        {"tie rounds up to even", 1.0f + 1.5f * ulpAtOne, 0x3C02},
        {"above the tie rounds up", 1.0f + ulpAtOne * 0.75f, 0x3C01},
        {"negative", -2.0f, 0xC000},
        {"subnormal", std::ldexp(3.0f, -26), 0x0001},
        {"half the smallest subnormal is lost", std::ldexp(1.0f, -25), 0x0000},
        {"near the top", 65496.0f, 0x7BFF},
    };
    for (const Implementation& implementation : Implementations())
        for (const auto& c : cases) {
            const std::vector<float> in(kRow, c.value);
            // The prefill 0xFFFF matches no expected pattern, so an unwritten output shows.
            std::vector<quint16> out(kRow, 0xFFFF);
            implementation.rows.narrow(in.data(), out.data(), kRow);
            for (size_t i = 0; i < kRow; ++i)
                ASSERT_EQ(out[i], c.expected) << implementation.name << ": " << c.what << " at " << i;
        }
}

TEST(HalfRowsTest, ImplementationsAgreeBitForBit)
{
    // The fixed seed gives the same figures on every run. unit in [0, 1) scaled by 2^-30 to 2^15
    // spans values too small to keep through subnormals up to just under 32768, and stays below
    // the largest finite half.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-30, 15);
    // The count is odd, so a partial tail is left after any even-width vector loop.
    const size_t count = 1003;
    std::vector<float> figures(count);
    for (float& figure : figures)
        figure = std::ldexp(unit(random), exponent(random));
    std::vector<std::vector<quint16>> results;
    std::vector<std::vector<float>> widened;
    for (const Implementation& implementation : Implementations()) {
        std::vector<quint16> halves(count);
        implementation.rows.narrow(figures.data(), halves.data(), count);
        std::vector<float> wide(count);
        implementation.rows.widen(halves.data(), wide.data(), count);
        results.push_back(halves);
        widened.push_back(wide);
    }
    // Compares the narrowed bits, then the floats each converter widened from its own halves.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(widened[0], widened[1]);
}

} // namespace

/*
 * Checks that narrowing a row of floats into a byte row and widening it back keeps each value
 * within one step of its sign's scale, for every narrow code and for both the portable and the
 * fastest implementation. Each case builds a mixed row, narrows it to get a RowScale, widens with
 * that scale, and then compares the result to the input value by value. Zeros must come back
 * exactly, and no value may change sign.
 */
#include "engine/NarrowRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

struct Implementation {
    const char* name;
    const NarrowRows& rows;
};

struct CodeCase {
    const char* name;
    NarrowCode code;
    // When false, MixedRow makes every value non-negative, because the code cannot hold a
    // negative.
    bool takesNegatives;
};

const CodeCase kCodes[] = {
    {"int16", NarrowCode::Int16, true},
    {"int8", NarrowCode::Int8, true},
    {"uint8", NarrowCode::UInt8, false},
    {"int4", NarrowCode::Int4, true},
};

std::vector<Implementation> Implementations(NarrowCode code)
{
    return {{"portable", PortableNarrowRows(code)}, {"fastest", FastestNarrowRows(code)}};
}

// Rows of odd length longer than a vector, so that vector loops, tails and the spare half
// of an Int4 row's last byte all run.
std::vector<float> MixedRow(bool negatives, size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-12, 6);
    std::vector<float> row(count);
    for (size_t i = 0; i < count; ++i) {
        // unit lies in [-1, 1) and is scaled by 2^e with e from -12 to 6, so magnitudes run from
        // tiny fractions up to just under 64.
        const float value = std::ldexp(unit(random), exponent(random));
        // Indexes 3, 10, 17 and so on are exact zeros, so the zero rule is tested throughout the
        // row.
        row[i] = i % 7 == 3 ? 0.0f : negatives ? value : std::fabs(value);
    }
    return row;
}

TEST(NarrowRowsTest, RoundTripsWithinAStepKeepingZerosAndSigns)
{
    for (const CodeCase& c : kCodes)
        for (const Implementation& implementation : Implementations(c.code)) {
            SCOPED_TRACE(std::string(c.name) + " " + implementation.name);
            const size_t count = 1001;
            const std::vector<float> in = MixedRow(c.takesNegatives, count, 3);
            // NarrowRowBytes gives the byte length for count values under this code.
            std::vector<quint8> row(NarrowRowBytes(c.code, count));
            const RowScale scale = implementation.rows.narrow(in.data(), count, 12345u, row.data());
            std::vector<float> out(count);
            implementation.rows.widen(row.data(), scale, out.data(), count);
            for (size_t i = 0; i < count; ++i) {
                // Each value is judged against the step for its own sign; the factor 1.0001 leaves
                // room for float rounding at the bound.
                const float step = in[i] < 0.0f ? scale.negative : scale.positive;
                ASSERT_LE(std::fabs(out[i] - in[i]), step * 1.0001f) << i;
                if (in[i] == 0.0f)
                    ASSERT_EQ(out[i], 0.0f) << i;
                // A non-negative product means out is zero or has the same sign as in.
                ASSERT_GE(out[i] * in[i], 0.0f) << "sign changed at " << i;
            }
        }
}
}

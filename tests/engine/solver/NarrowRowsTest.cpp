#include "engine/solver/NarrowRows.h"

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
    bool takesNegatives;
    float widestGap;   // between two neighbouring codes, in steps
};

const CodeCase kCodes[] = {
    {"int16", NarrowCode::Int16, true, 1.0f},
    {"int8", NarrowCode::Int8, true, 1.0f},
    {"uint8", NarrowCode::UInt8, false, 1.0f},
    {"int4", NarrowCode::Int4, true, 13.0f},   // 6 x 6 to 7 x 7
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
        const float value = std::ldexp(unit(random), exponent(random));
        row[i] = i % 7 == 3 ? 0.0f : negatives ? value : std::fabs(value);
    }
    return row;
}

TEST(NarrowRowsTest, RoundTripsWithinAGapKeepingZerosAndSigns)
{
    for (const CodeCase& c : kCodes)
        for (const Implementation& implementation : Implementations(c.code)) {
            SCOPED_TRACE(std::string(c.name) + " " + implementation.name);
            const size_t count = 1001;
            const std::vector<float> in = MixedRow(c.takesNegatives, count, 3);
            std::vector<quint8> row(NarrowRowBytes(c.code, count));
            const RowScale scale = implementation.rows.narrow(in.data(), count, 12345u, row.data());
            std::vector<float> out(count);
            implementation.rows.widen(row.data(), scale, out.data(), count);
            for (size_t i = 0; i < count; ++i) {
                const float step = in[i] < 0.0f ? scale.negative : scale.positive;
                ASSERT_LE(std::fabs(out[i] - in[i]), c.widestGap * step * 1.0001f) << i;
                if (in[i] == 0.0f) {
                    ASSERT_EQ(out[i], 0.0f) << i;
                }
                ASSERT_GE(out[i] * in[i], 0.0f) << "sign changed at " << i;
            }
        }
}

TEST(NarrowRowsTest, EdgeRowsNarrowToTheirObviousCodes)
{
    const size_t count = 19;
    const struct {
        const char* what;
        float figure;        // every figure of the row
        bool signedOnly;     // an unsigned code takes the row as zeros
    } cases[] = {
        {"all zeros", 0.0f, false},
        {"one positive figure", 3.5f, false},
        {"one negative figure", -0.25f, true},
        // The step of this side would be below the smallest float: taken as zeros.
        {"regrets halved to nothing", -1e-35f, true},
    };
    for (const CodeCase& code : kCodes)
        for (const Implementation& implementation : Implementations(code.code))
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(code.name) + " " + implementation.name + ": " + c.what);
                const std::vector<float> in(count, c.figure);
                std::vector<quint8> row(NarrowRowBytes(code.code, count), 0xAB);
                const RowScale scale = implementation.rows.narrow(in.data(), count, 99u, row.data());
                std::vector<float> out(count, -1.0f);
                implementation.rows.widen(row.data(), scale, out.data(), count);
                const bool kept = std::fabs(c.figure) > 1e-30f && (code.takesNegatives || !c.signedOnly);
                for (size_t i = 0; i < count; ++i)
                    ASSERT_FLOAT_EQ(out[i], kept ? c.figure : 0.0f) << i;
            }
}

// A figure between two codes comes back on average as itself, however small against the
// row's largest: the updates a solve adds to large sums are not lost to rounding.
TEST(NarrowRowsTest, RoundingIsUnbiased)
{
    const struct {
        NarrowCode code;
        float most;    // the row's largest figure, which makes a step 1
        float small;   // the figure rounded
        float below;   // the codes around it
        float above;
    } cases[] = {
        {NarrowCode::Int16, 32767.0f, 0.3f, 0.0f, 1.0f},
        {NarrowCode::Int8, 127.0f, 5.01f, 5.0f, 6.0f},
        {NarrowCode::UInt8, 255.0f, 0.02f, 0.0f, 1.0f},
        {NarrowCode::Int4, 49.0f, -2.7f, -4.0f, -1.0f},
    };
    for (const auto& c : cases) {
        const NarrowRows& rows = FastestNarrowRows(c.code);
        const std::vector<float> in = {c.most, -c.most, c.small};
        std::vector<quint8> row(NarrowRowBytes(c.code, in.size()));
        double sum = 0.0;
        const int draws = 20000;
        for (int seed = 0; seed < draws; ++seed) {
            const RowScale scale = rows.narrow(in.data(), in.size(), quint32(seed), row.data());
            float out[3];
            rows.widen(row.data(), scale, out, in.size());
            ASSERT_EQ(out[0], c.most);
            ASSERT_TRUE(out[2] == c.below || out[2] == c.above) << out[2];
            sum += out[2];
        }
        // The mean of the draws is within a few standard errors (at most 1.5 / sqrt(draws)).
        EXPECT_NEAR(sum / draws, c.small, 0.04) << int(c.code);
    }
}

TEST(NarrowRowsTest, ImplementationsAgreeBitForBit)
{
    for (const CodeCase& c : kCodes) {
        SCOPED_TRACE(c.name);
        const size_t count = 1003;
        const std::vector<float> in = MixedRow(c.takesNegatives, count, 11);
        std::vector<std::vector<quint8>> rows;
        std::vector<std::vector<float>> widened;
        for (const Implementation& implementation : Implementations(c.code)) {
            std::vector<quint8> row(NarrowRowBytes(c.code, count));
            const RowScale scale = implementation.rows.narrow(in.data(), count, 777u, row.data());
            std::vector<float> out(count);
            implementation.rows.widen(row.data(), scale, out.data(), count);
            rows.push_back(row);
            widened.push_back(out);
        }
        EXPECT_EQ(rows[0], rows[1]);
        EXPECT_EQ(widened[0], widened[1]);
    }
}

} // namespace

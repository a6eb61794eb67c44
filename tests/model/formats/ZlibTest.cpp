/*
 * Checks the block codec end to end: what CompressBlock produces must come back unchanged through
 * InflateBlock, and InflateStream must tell a stream too large for its cap apart from a damaged
 * one. Failed InflateBlock calls must also leave their output buffer as it was.
 */
#include "model/formats/Zlib.h"

#include <gtest/gtest.h>

TEST(ZlibTest, RoundTripsAndGrowsPastTheFirstGuess)
{
    // Highly compressible data inflates to far more than the first output guess.
    const QByteArray original(3'000'000, 'x');
    QByteArray compressed;
    ASSERT_TRUE(CompressBlock(original, compressed));
    // Three million repeated bytes must shrink below 100,000, so inflating them needs an output
    // many times the size of its input.
    ASSERT_LT(compressed.size(), 100'000);
    QByteArray inflated;
    ASSERT_TRUE(InflateBlock(compressed, inflated));
    EXPECT_EQ(inflated, original);
}

TEST(ZlibTest, RefusesDamageTruncationAndStreamsOverTheCap)
{
    QByteArray compressed;
    ASSERT_TRUE(CompressBlock(QByteArray(1'000'000, 'y'), compressed));
    QByteArray inflated = "untouched";

    // The 500,000 cap is half the inflated size, so even an intact stream is refused.
    EXPECT_FALSE(InflateBlock(compressed, inflated, 500'000));
    EXPECT_FALSE(InflateBlock(compressed.left(compressed.size() / 2), inflated));
    QByteArray damaged = compressed;
    // Zeroing the first byte spoils the stream header.
    damaged[0] = char(0x00);
    EXPECT_FALSE(InflateBlock(damaged, inflated));
    EXPECT_FALSE(InflateBlock(QByteArray(), inflated));
    EXPECT_EQ(inflated, "untouched");
}

TEST(ZlibTest, TellsDamageFromAStreamTooLargeForItsCap)
{
    QByteArray compressed;
    ASSERT_TRUE(CompressBlock(QByteArray(1'000'000, 'z'), compressed));
    QByteArray damaged = compressed;
    damaged[0] = char(0x00);
    struct Case {
        const char* what;
        QByteArray stream;
        qsizetype cap;
        InflateOutcome outcome;
    };
    // 999,999 is one byte under the 1,000,000 the stream holds, the tightest cap that still
    // reports TooLarge.
    const Case cases[] = {
        {"whole", compressed, kInflateCap, InflateOutcome::Inflated},
        {"over the cap", compressed, 999'999, InflateOutcome::TooLarge},
        {"bad header", damaged, kInflateCap, InflateOutcome::Damaged},
        {"cut short", compressed.left(compressed.size() / 2), kInflateCap, InflateOutcome::Damaged},
        {"empty", QByteArray(), kInflateCap, InflateOutcome::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray inflated;
        EXPECT_EQ(InflateStream(c.stream.constData(), c.stream.size(), inflated, c.cap), c.outcome);
    }
}

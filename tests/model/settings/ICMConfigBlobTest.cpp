/*
 * Tests the 104-byte form of ICMConfig written by GetBufferFromICMConfig and read by
 * GetICMConfigFromBuffer. Writing puts mode, pot, both seats, ten stack slots, ten prize slots and
 * the two rake fields at fixed offsets. Reading drops stacks and prizes that are not positive, and
 * treats a 96-byte blob as one with no rake. The short, out-of-range and non-finite blobs tried
 * below all read as ICMConfig::Default.
 */
#include "model/settings/ICMConfigBlob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

void expectSameConfig(const ICMConfig& actual, const ICMConfig& expected, const std::string& label)
{
    EXPECT_EQ(actual.mode, expected.mode) << label;
    EXPECT_EQ(actual.stacks, expected.stacks) << label;
    EXPECT_EQ(actual.prizes, expected.prizes) << label;
    EXPECT_EQ(actual.pot, expected.pot) << label;
    EXPECT_EQ(actual.seatPlayer1, expected.seatPlayer1) << label;
    EXPECT_EQ(actual.seatPlayer2, expected.seatPlayer2) << label;
    EXPECT_EQ(actual.rakePercent, expected.rakePercent) << label;
    EXPECT_EQ(actual.rakeCap, expected.rakeCap) << label;
}

ICMConfig tournament()
{
    ICMConfig config;
    config.mode = ICMConfig::Icm;
    config.stacks = {1500, 820, 3100};
    config.prizes = {50, 30, 20};
    config.pot = 240;
    config.seatPlayer1 = 2;
    config.seatPlayer2 = 0;
    config.rakePercent = 4.5f;
    config.rakeCap = 3;
    return config;
}

// Passes the raw pointer and length, since the reader takes those rather than a QByteArray.
ICMConfig readBack(const QByteArray& blob) { return GetICMConfigFromBuffer(blob.constData(), blob.size()); }

// memcpy reads a value at any offset without alignment concerns.
template <typename T>
T valueAt(const QByteArray& blob, int offset)
{
    T value;
    std::memcpy(&value, blob.constData() + offset, sizeof(T));
    return value;
}

template <typename T>
void putAt(QByteArray& blob, int offset, T value)
{
    // Overwrites exactly sizeof(T) bytes in place, so the blob keeps its size.
    blob.replace(offset, int(sizeof(T)), reinterpret_cast<const char*>(&value), int(sizeof(T)));
}

} // namespace

TEST(ICMConfigBlobTest, WritesTheFieldsAtTheirOffsets)
{
    ICMConfig config = tournament();
    // Eleven stacks against ten slots show that the extra stack is cut rather than spilling into
    // the prize slots.
    config.stacks = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};   // the eleventh is not kept

    const QByteArray blob = GetBufferFromICMConfig(config);

    ASSERT_EQ(blob.size(), 104);
    // Icm mode is written as 1, and rakeCap 3 is written as the float 3.0.
    EXPECT_EQ(valueAt<qint32>(blob, 0), 1);
    EXPECT_EQ(valueAt<float>(blob, 4), 240.0f);
    EXPECT_EQ(valueAt<qint32>(blob, 8), 2);
    EXPECT_EQ(valueAt<qint32>(blob, 12), 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(valueAt<float>(blob, 16 + 4 * i), float(i + 1)) << "stack " << i;
        // Prize slots past the three given prizes are written as zero.
        EXPECT_EQ(valueAt<float>(blob, 56 + 4 * i), i < 3 ? config.prizes[size_t(i)] : 0.0f) << "prize " << i;
    }
    EXPECT_EQ(valueAt<float>(blob, 96), 4.5f);
    EXPECT_EQ(valueAt<float>(blob, 100), 3.0f);
}

TEST(ICMConfigBlobTest, ReadsBackWhatWasWritten)
{
    expectSameConfig(readBack(GetBufferFromICMConfig(tournament())), tournament(), "tournament");
    expectSameConfig(readBack(GetBufferFromICMConfig(ICMConfig::Default())), ICMConfig::Default(), "default");
}

TEST(ICMConfigBlobTest, DropsStacksAndPrizesThatAreNotPositive)
{
    ICMConfig config = tournament();
    config.seatPlayer1 = 0;
    config.seatPlayer2 = 1;
    // The zero and the negative stack are removed and the rest keep their order, so {100, 0, 50,
    // -5, 30} reads as {100, 50, 30}.
    config.stacks = {100, 0, 50, -5, 30};
    config.prizes = {0, 70, 30};

    const ICMConfig read = readBack(GetBufferFromICMConfig(config));

    EXPECT_EQ(read.stacks, (std::vector<float>{100, 50, 30}));
    EXPECT_EQ(read.prizes, (std::vector<float>{70, 30}));
}

TEST(ICMConfigBlobTest, OldBlobWithoutRakeReadsWithNoRake)
{
    ICMConfig expected = tournament();
    expected.rakePercent = 0;
    expected.rakeCap = 0;
    // The first 96 bytes end right after the ten prize slots.
    expectSameConfig(readBack(GetBufferFromICMConfig(tournament()).left(96)), expected, "96 bytes");
}

TEST(ICMConfigBlobTest, ShortOrDamagedBlobsReadAsTheDefault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* label;
        std::function<void(QByteArray&)> damage;
    };
    // Each case damages a fresh blob of the tournament config in one way only.
    const Case cases[] = {
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"95 bytes", [](QByteArray& b) { b.truncate(95); }},
        {"rake fields cut short", [](QByteArray& b) { b.truncate(100); }},
        {"mode -1", [](QByteArray& b) { putAt<qint32>(b, 0, -1); }},
        {"mode 3", [](QByteArray& b) { putAt<qint32>(b, 0, 3); }},
        {"equal seats", [](QByteArray& b) { putAt<qint32>(b, 12, 2); }},
        {"seat past the stacks", [](QByteArray& b) { putAt<qint32>(b, 8, 3); }},
        {"negative seat", [](QByteArray& b) { putAt<qint32>(b, 12, -1); }},
        {"seat of a dropped stack", [](QByteArray& b) { putAt<float>(b, 16 + 4 * 2, 0.0f); }},
        {"pot not a number", [nan](QByteArray& b) { putAt<float>(b, 4, nan); }},
        {"infinite stack", [inf](QByteArray& b) { putAt<float>(b, 16 + 4 * 1, inf); }},
        {"prize not a number", [nan](QByteArray& b) { putAt<float>(b, 56 + 4 * 5, nan); }},
        {"infinite rake cap", [inf](QByteArray& b) { putAt<float>(b, 100, -inf); }},
    };
    for (const Case& c : cases) {
        QByteArray blob = GetBufferFromICMConfig(tournament());
        c.damage(blob);
        expectSameConfig(readBack(blob), ICMConfig::Default(), c.label);
    }
}

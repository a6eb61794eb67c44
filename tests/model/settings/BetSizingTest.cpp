/*
 * Tests BetSizing's fixed-size byte form and its file form. GetBufferFromBetSizing and
 * GetBetSizingFromBuffer must agree on one layout: the size floats, then maxBets, three one-byte
 * flag fields and two trailing floats. WriteBetSizingFile and ReadBetSizingFile put a four-byte
 * magic in front of that buffer, and the plan's name comes from the file name. CompareBetSizing is
 * checked on BetSizingConfig, where only the name may differ.
 */
#include "model/settings/BetSizing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies the float's bytes in host order, which is the order the expected buffers below are built
// in.
QByteArray FloatBytes(float value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// The floats at offsets 199 and 203 are not four-byte aligned, so the value is read with memcpy
// rather than through a cast pointer.
float FloatAt(const QByteArray& bytes, int offset)
{
    float value = 0;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

// A plan whose every field differs from the default, so a field that is lost shows.
BetSizing DistinctPlan()
{
    BetSizing plan;
    // Each value is its float index in the buffer plus 0.25. For example, street 1, level 2, slot
    // 3 gives 27.25, so a float written at the wrong offset shows up.
    for (int street = 0; street < kStreetCount; ++street)
        for (int level = 0; level < kBetLevelCount; ++level)
            for (int slot = 0; slot < kSizeSlotCount; ++slot)
                plan.sizes[street][level][slot] = float(street * 16 + level * 4 + slot) + 0.25f;
    // A negative size and the kAllInSize marker are included to show that neither is clamped or
    // rewritten on the way through.
    plan.sizes[2][3][3] = -2.5f;
    plan.sizes[1][0][0] = kAllInSize;
    // Four different bytes, so the byte order and any lost byte show at offsets 192 to 195.
    plan.maxBets = 0x01020304;
    // These two flags are the opposite of the default plan, which writes 0 and 1 at offsets 196
    // and 197.
    plan.firstActionAllIn = true;
    plan.lastActionAllIn = false;
    plan.roundStep = 0.05f;
    plan.allInThreshold = 55.0f;
    return plan;
}

void ExpectSamePlan(const BetSizing& actual, const BetSizing& expected)
{
    // memcmp compares the whole sizes array bit for bit, so even the sign of a zero, which ==
    // would accept, must match. The name is not compared here; the file tests check it separately.
    EXPECT_EQ(std::memcmp(actual.sizes, expected.sizes, sizeof expected.sizes), 0);
    EXPECT_EQ(actual.maxBets, expected.maxBets);
    EXPECT_EQ(actual.firstActionAllIn, expected.firstActionAllIn);
    EXPECT_EQ(actual.lastActionAllIn, expected.lastActionAllIn);
    EXPECT_EQ(actual.roundToNearest, expected.roundToNearest);
    EXPECT_EQ(actual.deleteDonkBet, expected.deleteDonkBet);
    EXPECT_EQ(actual.roundStep, expected.roundStep);
    EXPECT_EQ(actual.allInThreshold, expected.allInThreshold);
}

// sharedByte is the expected value of the byte at offset 198: roundToNearest contributes 1 and
// deleteDonkBet contributes 2.
struct FlagCase {
    bool roundToNearest;
    bool deleteDonkBet;
    char sharedByte;
};
constexpr FlagCase kFlagCases[] = {
    {false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 3},
};

} // namespace

TEST(BetSizingTest, DefaultPlanSerialisesToTheDocumentedBytes)
{
    QByteArray expected;
    // 48 size floats of 4 bytes each fill offsets 0 to 191. The default plan has 1.0 in the first
    // slot of each group of four and 0.0 in the others.
    for (int entry = 0; entry < 48; ++entry)
        expected += FloatBytes(entry % 4 == 0 ? 1.0f : 0.0f);
    expected += QByteArray("\x04\x00\x00\x00", 4);   // maxBets
    expected += QByteArray("\x00\x01\x00", 3);       // first all-in, last all-in, shared flags
    expected += QByteArray("\x00\x00\x80\x3f", 4);   // roundStep 1.0
    expected += QByteArray("\x00\x00\xa0\x42", 4);   // allInThreshold 80.0

    // Compared as hex so that a mismatch prints readable bytes. The expected layout adds up to 192
    // + 4 + 3 + 4 + 4 = 207 bytes.
    const QByteArray buffer = GetBufferFromBetSizing(BetSizing::Default(1));
    ASSERT_EQ(buffer.size(), kBetSizingBufferSize);
    EXPECT_EQ(buffer.toHex(), expected.toHex());
}

TEST(BetSizingTest, FieldsSitAtTheirOffsets)
{
    const BetSizing plan = DistinctPlan();
    const QByteArray buffer = GetBufferFromBetSizing(plan);
    ASSERT_EQ(buffer.size(), kBetSizingBufferSize);
    for (int street = 0; street < kStreetCount; ++street)
        for (int level = 0; level < kBetLevelCount; ++level)
            for (int slot = 0; slot < kSizeSlotCount; ++slot)
                EXPECT_EQ(FloatAt(buffer, 4 * (street * 16 + level * 4 + slot)),
                          plan.sizes[street][level][slot]) << street << level << slot;
    // 0x01020304 must come out low byte first.
    EXPECT_EQ(buffer.mid(192, 4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(buffer.at(196), 1);
    EXPECT_EQ(buffer.at(197), 0);
    // roundStep follows the three one-byte fields, so it starts at 199 and allInThreshold starts
    // at 203.
    EXPECT_EQ(FloatAt(buffer, 199), 0.05f);
    EXPECT_EQ(FloatAt(buffer, 203), 55.0f);
}

TEST(BetSizingTest, RoundingAndDonkBetKeepTheirOwnBitsInTheSharedByte)
{
    for (const FlagCase& flags : kFlagCases) {
        SCOPED_TRACE(int(flags.sharedByte));
        BetSizing plan = DistinctPlan();
        plan.roundToNearest = flags.roundToNearest;
        plan.deleteDonkBet = flags.deleteDonkBet;

        const QByteArray buffer = GetBufferFromBetSizing(plan);
        // Each case also reads the buffer back, because both flags share one byte and a swap
        // between them would only show on reading.
        EXPECT_EQ(buffer.at(198), flags.sharedByte);
        const std::optional<BetSizing> read = GetBetSizingFromBuffer(buffer);
        ASSERT_TRUE(read);
        ExpectSamePlan(*read, plan);
        // The buffer holds no name. A name comes only from a file name, as the file tests below
        // show.
        EXPECT_TRUE(read->name.isEmpty());
    }
}

TEST(BetSizingTest, EveryCombinationOfTheFourFlagsSurvives)
{
    // The four low bits of the counter produce each of the 16 on/off combinations of the four
    // flags exactly once.
    for (int bits = 0; bits < 16; ++bits) {
        SCOPED_TRACE(bits);
        BetSizing plan = BetSizing::Default(2);
        plan.firstActionAllIn = bits & 1;
        plan.lastActionAllIn = bits & 2;
        plan.roundToNearest = bits & 4;
        plan.deleteDonkBet = bits & 8;
        const std::optional<BetSizing> read = GetBetSizingFromBuffer(GetBufferFromBetSizing(plan));
        ASSERT_TRUE(read);
        ExpectSamePlan(*read, plan);
    }
}

// An empty or one-byte-short buffer yields no plan, while bytes past kBetSizingBufferSize are
// simply not read.
TEST(BetSizingTest, ReadingRefusesAShortBufferAndIgnoresTrailingBytes)
{
    const QByteArray buffer = GetBufferFromBetSizing(DistinctPlan());
    EXPECT_FALSE(GetBetSizingFromBuffer(QByteArray()));
    EXPECT_FALSE(GetBetSizingFromBuffer(buffer.left(kBetSizingBufferSize - 1)));

    const std::optional<BetSizing> read = GetBetSizingFromBuffer(buffer + QByteArray(16, '\x7f'));
    ASSERT_TRUE(read);
    ExpectSamePlan(*read, DistinctPlan());
}

// Gives each test an empty temporary folder, removed along with the fixture, plus raw file access
// that does not go through the BetSizing file functions.
class BetSizingFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString path(const QString& name) const { return folder_.filePath(name); }

    // Fails the test if the file cannot be created or if not every byte is written.
    void writeRaw(const QString& name, const QByteArray& contents) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(contents), contents.size());
    }

    // A file that cannot be opened reads as empty, which the size checks then catch.
    QByteArray readRaw(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder_;
};

TEST_F(BetSizingFileTest, FileIsTheMagicThenTheSerialForm)
{
    const BetSizing plan = DistinctPlan();
    ASSERT_TRUE(WriteBetSizingFile(path("Wide.bin"), plan));

    const QByteArray contents = readRaw("Wide.bin");
    ASSERT_EQ(contents.size(), kBetSizingFileSize);
    // The first four bytes are a fixed magic, and the rest must equal the plain buffer byte for
    // byte.
    EXPECT_EQ(contents.left(4), QByteArray("\x28\x08\x55\xe3", 4));
    EXPECT_EQ(contents.mid(4), GetBufferFromBetSizing(plan));
}

TEST_F(BetSizingFileTest, EveryFlagCombinationSurvivesAFile)
{
    for (int bits = 0; bits < 16; ++bits) {
        SCOPED_TRACE(bits);
        BetSizing plan = DistinctPlan();
        plan.firstActionAllIn = bits & 1;
        plan.lastActionAllIn = bits & 2;
        plan.roundToNearest = bits & 4;
        plan.deleteDonkBet = bits & 8;
        ASSERT_TRUE(WriteBetSizingFile(path("Plan.bin"), plan));
        const std::optional<BetSizing> read = ReadBetSizingFile(path("Plan.bin"));
        ASSERT_TRUE(read);
        ExpectSamePlan(*read, plan);
        // The name is the file name without its extension.
        EXPECT_EQ(read->name, "Plan");
    }
}

TEST_F(BetSizingFileTest, PlanIsNamedUpToTheFirstDot)
{
    // Everything from the first dot onward is dropped, so the name is Big rather than Big.old.
    ASSERT_TRUE(WriteBetSizingFile(path("Big.old.bin"), DistinctPlan()));
    const std::optional<BetSizing> read = ReadBetSizingFile(path("Big.old.bin"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Big");
}

// Unlike the buffer reader, the file reader refuses a file with even one extra byte.
TEST_F(BetSizingFileTest, OnlyExactSizeAndMagicCountAsASizingFile)
{
    ASSERT_TRUE(WriteBetSizingFile(path("good.bin"), DistinctPlan()));
    const QByteArray good = readRaw("good.bin");
    QByteArray wrongMagic = good;
    // Only the last magic byte changes, so the size and the plan bytes stay valid.
    wrongMagic[3] = '\xe4';
    writeRaw("long.bin", good + '\0');
    writeRaw("short.bin", good.left(kBetSizingFileSize - 1));
    writeRaw("magic.bin", wrongMagic);
    writeRaw("empty.bin", QByteArray());
    // A folder with a .bin name, and a file that does not exist, must also fail rather than read
    // as an empty plan.
    ASSERT_TRUE(QDir(folder_.path()).mkdir("folder.bin"));

    for (const char* name : {"long.bin", "short.bin", "magic.bin", "empty.bin", "folder.bin",
                             "missing.bin"})
        EXPECT_FALSE(ReadBetSizingFile(path(name))) << name;
}

TEST_F(BetSizingFileTest, FailedWriteIsReportedAndLeavesNoFile)
{
    // The parent folder does not exist, so the write must return false and leave nothing behind.
    EXPECT_FALSE(WriteBetSizingFile(path("no-such-folder/Plan.bin"), DistinctPlan()));
    EXPECT_FALSE(QFile::exists(path("no-such-folder/Plan.bin")));
}

TEST(BetSizingTest, CompareBetSizingIgnoresOnlyTheName)
{
    BetSizingConfig base;
    base.name = "A";
    base.streetSizes[0] = QStringList{"50", "100"};
    base.streetSizes[1] = QStringList{"75"};
    base.streetSizes[2] = QStringList{"All In"};
    base.maxBets = 4;
    base.lastActionAllIn = 1;
    base.roundStep = 1.0f;
    base.allInThreshold = 80.0f;

    BetSizingConfig renamed = base;
    renamed.name = "B";
    EXPECT_TRUE(CompareBetSizing(base, renamed));

    // Each change alters one field of a copy of base, and every change must make the configs
    // differ. Swapping two streets' lists must also count as a difference, so the lists are
    // compared street by street rather than as one pool.
    const std::pair<const char*, void (*)(BetSizingConfig&)> changes[] = {
        {"longer list", [](BetSizingConfig& c) { c.streetSizes[0].append("150"); }},
        {"other text", [](BetSizingConfig& c) { c.streetSizes[2][0] = "Pot"; }},
        {"same texts, other street",
         [](BetSizingConfig& c) { std::swap(c.streetSizes[0], c.streetSizes[1]); }},
        {"maxBets", [](BetSizingConfig& c) { c.maxBets = 3; }},
        {"first all-in", [](BetSizingConfig& c) { c.firstActionAllIn = 1; }},
        {"last all-in", [](BetSizingConfig& c) { c.lastActionAllIn = 0; }},
        {"rounding", [](BetSizingConfig& c) { c.roundToNearest = 1; }},
        {"round step", [](BetSizingConfig& c) { c.roundStep = 0.5f; }},
        {"threshold", [](BetSizingConfig& c) { c.allInThreshold = 81.0f; }},
    };
    // Both argument orders are checked, so the comparison must not depend on which side holds the
    // change.
    for (const auto& [what, change] : changes) {
        BetSizingConfig other = base;
        change(other);
        EXPECT_FALSE(CompareBetSizing(base, other)) << what;
        EXPECT_FALSE(CompareBetSizing(other, base)) << what;
    }
}

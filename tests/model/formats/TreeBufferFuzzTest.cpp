/*
 * Feeds TreeBuffer's reader damaged copies of one sample buffer and expects each bad one to be
 * refused with the caller's context and header left as they were. TheSample writes a tree with its
 * header, sizing records and path-flops table once and notes the byte offsets of its parts. The
 * Damage helpers cut or overwrite the buffer at those offsets, and ReadExact reads from an
 * allocation of exactly the damaged size. Target fills the reader's output with marker values that
 * ExpectUntouched checks afterwards. Further tests cover the nesting cap on records and rounds of
 * random damage, which also go through the other buffer walks.
 */
#include "model/formats/TreeBuffer.h"

#include "model/cards/HandTables.h"
#include "model/tree/TreeWalks.h"
#include "support/situations/TreeBufferSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

// Shares the hand tables that the builders and readers below rely on.
class TreeBufferFuzzTest : public ::testing::Test {
protected:
    // Runs once, before the suite's first test.
    static void SetUpTestSuite() { InitHandTables(); }
};

// A river tree whose root carries two locked strategies and its first child one, with the
// sizing records and a path-flops table of three entries; and where its parts start.
struct Sample {
    // The whole sample: header, tree records, sizing records, then the path-flops table.
    QByteArray buff;
    // Offset of the root record's locked-strategy count, which sits 108 bytes into a record.
    int rootLockedCount = 0;
    // Offset of the root's first locked strategy, which follows the record head directly.
    int rootLocked = 0;
    // Offset of the root's child count, placed after its two locked strategies.
    int rootChildCount = 0;
    // Offset of the root's first child record, after the 4-byte child count.
    int firstChild = 0;
    int deepRecord = 0;     // three levels below the root
    // Offset of the first sizing record, found from the size word at the start of the root record.
    int sizing = 0;
    // Offset where the path-flops table starts, equal to the buffer size before GenPathFlops
    // appended it.
    int pathTable = 0;
};

// A locked entry with every hand set to `value` and every hand in the mask except hand 3, so the
// mask is neither empty nor full.
NodeInfo Locked(float value)
{
    NodeInfo info;
    info.hasStrategy = 1;
    info.locked = 1;
    std::fill(std::begin(info.strategy), std::end(info.strategy), value);
    info.handMask.assign(size_t(kComboCount), true);
    info.handMask[3] = false;
    return info;
}

// Offset of a record's first child: the head, then as many locked strategies as the count at 108
// says, then the 4-byte child count. A record with no locked strategies has its first child at
// record + kNodeRecordHeadSize + 4.
int FirstChildOf(const QByteArray& buff, int record)
{
    return record + kNodeRecordHeadSize + kLockedStrategySize * I32At(buff, record + 108) + 4;
}

const Sample& TheSample()
{
    // Built on first use and shared by every test, so each test must copy `buff` before damaging
    // it.
    static const Sample sample = [] {
        SituationContext context = DefaultSituationContext();
        const UniformRanges ranges(0.5f);
        AppliedSituation applied = ApplySituation(context, kRiver, ranges.values);
        applied.root->strategies[0] = Locked(0.25f);
        applied.root->strategies[CardBit(4)] = Locked(0.75f);
        applied.root->children[0]->strategies[0] = Locked(1.0f);
        // Together with the restore path these give the table's three entries, the restore one
        // written last.
        context.pathFlops = {{7, QStringLiteral("/results/a.bin")}, {9, QStringLiteral("/results/b.bin")}};
        context.restoreFilePath = QStringLiteral("/results/restore.bin");

        Sample s;
        TreeBuffer writer(context);
        writer.GenTreeBufferWithHeader(applied.root, s.buff);
        // Taken before GenPathFlops appends, so it marks the table's count word.
        s.pathTable = s.buff.size();
        writer.GenPathFlops(s.buff);
        const int root = kTreeBufferHeaderSize;
        s.rootLockedCount = root + 108;
        s.rootLocked = root + kNodeRecordHeadSize;
        s.rootChildCount = s.rootLocked + 2 * kLockedStrategySize;
        s.firstChild = s.rootChildCount + 4;
        // Two steps down from the first child, which is itself one level below the root.
        s.deepRecord = FirstChildOf(s.buff, FirstChildOf(s.buff, s.firstChild));
        s.sizing = root + I32At(s.buff, root);
        return s;
    }();
    return sample;
}

// The reader's state before a read, with values that a read would change.
struct Target {
    SituationContext context;
    TreeBuffer::Header header;

    // Sets marker values in fields that a successful read would overwrite.
    Target()
    {
        context.nodeIdMap[77] = nullptr;
        context.pathFlops[5] = QStringLiteral("before");
        context.restoreFilePath = QStringLiteral("before");
        header.version = -3;
        header.cards[0] = 51;
        header.ranges[2][7] = 0.125f;
        header.betSizings[0].name = QStringLiteral("before");
        header.icmConfig.rakePercent = 4.5f;
    }

    // Confirms every marker survived; the pay mode is expected to keep its default, NoIcm. The
    // first check is an ASSERT so that a changed map stops the checks that follow.
    void ExpectUntouched() const
    {
        ASSERT_EQ(context.nodeIdMap.size(), 1u);
        EXPECT_EQ(context.nodeIdMap.count(77), 1u);
        EXPECT_EQ(context.pathFlops.size(), 1u);
        EXPECT_EQ(context.restoreFilePath, QStringLiteral("before"));
        EXPECT_EQ(header.version, -3);
        EXPECT_EQ(header.cards[0], 51);
        EXPECT_EQ(header.ranges[2][7], 0.125f);
        EXPECT_EQ(header.betSizings[0].name, QStringLiteral("before"));
        EXPECT_EQ(header.icmConfig.mode, ICMConfig::NoIcm);
        EXPECT_EQ(header.icmConfig.rakePercent, 4.5f);
    }
};

// Reads from an allocation of exactly the buffer's size, so that the sanitizer sees any read
// past its end.
std::unique_ptr<GameNode> ReadExact(const QByteArray& bytes, Target& target)
{
    const int len = bytes.size();
    // At least one byte is allocated, so even an empty input has a real pointer to pass.
    std::unique_ptr<char[]> exact(new char[size_t(std::max(len, 1))]);
    std::memcpy(exact.get(), bytes.constData(), size_t(len));
    // The reader returns null when it refuses the buffer; otherwise the caller owns the tree.
    return std::unique_ptr<GameNode>(
        TreeBuffer(target.context).ReadTreeBufferWithHeader(exact.get(), len, target.header));
}

// Copies the bytes from `offset` on into an exact-size allocation and returns what
// StandartizationBufferBets makes of them. The nesting test expects the record size when the
// records are accepted and -1 when they are not.
int BlankExact(const QByteArray& bytes, int offset)
{
    const int len = bytes.size() - offset;
    std::unique_ptr<char[]> exact(new char[size_t(std::max(len, 1))]);
    std::memcpy(exact.get(), bytes.constData() + offset, size_t(len));
    return StandartizationBufferBets(exact.get(), len);
}

using Damage = std::function<void(QByteArray&, const Sample&)>;

// Cuts the buffer at one of the sample's offsets, chosen through the member pointer, shifted by
// `delta`.
Damage CutAt(int Sample::*part, int delta)
{
    return [part, delta](QByteArray& b, const Sample& s) { b.truncate(s.*part + delta); };
}

// Cuts the buffer at an absolute offset.
Damage CutAtOffset(int offset)
{
    return [offset](QByteArray& b, const Sample&) { b.truncate(offset); };
}

// Overwrites the 32-bit word at one of the sample's offsets plus `delta`.
Damage Put(int Sample::*part, int delta, qint32 value)
{
    return [part, delta, value](QByteArray& b, const Sample& s) { SetI32At(b, s.*part + delta, value); };
}

// Overwrites the 32-bit word at an absolute offset.
Damage PutAtOffset(int offset, qint32 value)
{
    return [offset, value](QByteArray& b, const Sample&) { SetI32At(b, offset, value); };
}

// A chain of `depth` records, each the only child of the one above.
QByteArray Chain(int depth)
{
    SituationContext context = DefaultSituationContext();
    GameNode root;
    root.street = kRiver;
    GameNode* last = &root;
    // Each new level hangs below the previous one, so `depth` nodes give `depth` nested records.
    for (int level = 1; level < depth; ++level) {
        auto* child = new GameNode;
        child->parent = last;
        last->children.push_back(child);
        last = child;
    }
    QByteArray buff;
    TreeBuffer(context).GenTreeBufferWithHeader(&root, buff);
    return buff;
}

} // namespace

TEST_F(TreeBufferFuzzTest, DamagedBuffersAreRefusedWithNothingApplied)
{
    const Sample& sample = TheSample();
    // Path table: count, then entries of 8 + 4 + 14 bytes ("/results/a.bin").
    const int firstPath = sample.pathTable + 4 + 12;
    // Offset of the second entry's length word: count 4, the first entry 8 + 4 + 14 = 26, then the
    // second entry's 8-byte mask.
    const int secondLength = sample.pathTable + 4 + 26 + 8;
    struct Case {
        const char* label;
        Damage damage;
    };
    // Each case damages a fresh copy of the sample, and every one must be refused. Truncations
    // land inside each part in turn; overwrites put counts that are huge, negative or larger than
    // the bytes left. Offsets 80, 88, 92 and 96 are the header's pay mode, the two ICM seats and
    // the first ICM stack.
    const Case cases[] = {
        {"empty", CutAtOffset(0)},
        {"header cut in the pay block", CutAtOffset(100)},
        {"header a byte short", CutAtOffset(kTreeBufferHeaderSize - 1)},
        {"header without root record", CutAtOffset(kTreeBufferHeaderSize)},
        {"root head cut", CutAtOffset(kTreeBufferHeaderSize + 50)},
        {"root head without its locked count", CutAt(&Sample::rootLockedCount, 2)},
        {"locked key cut", CutAt(&Sample::rootLocked, 4)},
        {"locked strategy cut", CutAt(&Sample::rootLocked, 3000)},
        {"second locked strategy cut", CutAt(&Sample::rootLocked, kLockedStrategySize + 8)},
        {"child count cut", CutAt(&Sample::rootChildCount, 2)},
        {"children missing", CutAt(&Sample::firstChild, 0)},
        {"deep record cut", CutAt(&Sample::deepRecord, 60)},
        {"last record a byte short", CutAt(&Sample::sizing, -1)},
        {"first sizing record cut in its name", CutAt(&Sample::sizing, 8)},
        {"one whole sizing record only", CutAt(&Sample::sizing, kSizingRecordSize)},
        {"third sizing record cut", CutAt(&Sample::sizing, 3 * kSizingRecordSize - 1)},
        {"path table count cut", CutAt(&Sample::pathTable, 2)},
        {"path table without entries", CutAt(&Sample::pathTable, 4)},
        {"path entry cut in its mask", CutAt(&Sample::pathTable, 9)},
        {"path cut", CutAtOffset(firstPath + 5)},
        {"last path entry missing", CutAtOffset(secondLength + 4 + 14)},
        {"locked count huge", Put(&Sample::rootLockedCount, 0, INT_MAX)},
        {"locked count negative", Put(&Sample::rootLockedCount, 0, -1)},
        {"locked count past the buffer", Put(&Sample::rootLockedCount, 0, 20)},
        {"child count huge", Put(&Sample::rootChildCount, 0, INT_MAX)},
        {"child count negative", Put(&Sample::rootChildCount, 0, INT_MIN)},
        {"deep child count huge", Put(&Sample::deepRecord, 112, 1 << 20)},
        {"path count negative", Put(&Sample::pathTable, 0, -1)},
        {"path count past the entries", Put(&Sample::pathTable, 0, 4)},
        {"path length past the buffer", PutAtOffset(secondLength, 400)},
        {"pay mode unknown", PutAtOffset(80, 3)},
        {"ICM seat outside the stacks", [](QByteArray& b, const Sample&) {
             // Seats 0 and 1 with one stack leave seat 1 with no stack.
             SetI32At(b, 80, ICMConfig::Icm);
             SetI32At(b, 88, 0);
             SetI32At(b, 92, 1);
             SetF32At(b, 96, 100.0f);   // the only stack
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray damaged = sample.buff;
        c.damage(damaged, sample);
        // A new Target for each case, so markers cannot carry over from an earlier read.
        Target target;
        EXPECT_EQ(ReadExact(damaged, target), nullptr);
        target.ExpectUntouched();
    }
}

// A path length over 512, or below zero, ends the path table at that entry instead of refusing the
// whole buffer.
TEST_F(TreeBufferFuzzTest, PathLengthBeyondAPathEndsTheTableAndKeepsWhatCameBefore)
{
    const Sample& sample = TheSample();
    // Offset of the second entry's length word, worked out as in the test above.
    const int secondLength = sample.pathTable + 4 + 26 + 8;
    for (qint32 length : {513, INT_MAX, -1, INT_MIN}) {
        SCOPED_TRACE(length);
        QByteArray damaged = sample.buff;
        SetI32At(damaged, secondLength, length);
        Target target;
        EXPECT_NE(ReadExact(damaged, target), nullptr);
        // The read replaces the marker map with what it read, which here is only the first entry.
        EXPECT_EQ(target.context.pathFlops, (std::map<BoardMask, QString>{{7, QStringLiteral("/results/a.bin")}}));
        // The restore path was the third entry, which is never reached, so the marker path is
        // cleared rather than kept.
        EXPECT_TRUE(target.context.restoreFilePath.isEmpty());
    }
}

TEST_F(TreeBufferFuzzTest, NestingDeeperThanTheCapIsRefused)
{
    // With exactly the cap the chain is read; one level more and it is refused.
    const QByteArray atCap = Chain(kMaxNodeRecordDepth);
    const QByteArray beyond = Chain(kMaxNodeRecordDepth + 1);
    Target accepted;
    const std::unique_ptr<GameNode> root = ReadExact(atCap, accepted);
    ASSERT_NE(root, nullptr);
    // One id for each record in the chain.
    EXPECT_EQ(accepted.context.nodeIdMap.size(), size_t(kMaxNodeRecordDepth));
    Target refused;
    EXPECT_EQ(ReadExact(beyond, refused), nullptr);
    refused.ExpectUntouched();

    // The root record's size: everything but the header and the three sizing records that follow
    // the tree.
    const int recordSize = atCap.size() - kTreeBufferHeaderSize - 3 * kSizingRecordSize;
    EXPECT_EQ(BlankExact(atCap, kTreeBufferHeaderSize), recordSize);
    EXPECT_EQ(BlankExact(beyond, kTreeBufferHeaderSize), -1);
}

// Random damage of every kind; whatever the reader makes of it, it stays within the buffer,
// and when it refuses it applies nothing. The walks over buffers get the same inputs.
TEST_F(TreeBufferFuzzTest, RandomDamageNeverReadsPastTheBuffer)
{
    const Sample& sample = TheSample();
    // A fixed seed, so every run applies the same damage.
    std::mt19937 random(20240611u);
    // Boundary words: small counts, zero, negatives and the ends of the 32-bit range.
    const qint32 values[] = {-1, 0, 1, 2, 3, 255, 1 << 16, INT_MAX, INT_MIN};
    int refusedCount = 0;
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        QByteArray damaged = sample.buff;
        const int size = damaged.size();
        // Positions from 200 bytes before the end of the header up to the last whole word.
        std::uniform_int_distribution<int> anywhere(kTreeBufferHeaderSize - 200, size - 4);
        // Rounds rotate between truncation at any length, one aligned word overwrite and one to
        // four random byte flips.
        switch (round % 3) {
        case 0:
            damaged.truncate(std::uniform_int_distribution<int>(0, size)(random));
            break;
        case 1:
            // `& ~3` rounds the offset down to a multiple of 4, so the word replaces a whole
            // field.
            SetI32At(damaged, anywhere(random) & ~3, values[random() % std::size(values)]);
            break;
        default:
            for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                damaged[anywhere(random)] = char(random());
            break;
        }
        Target target;
        if (!ReadExact(damaged, target)) {
            ++refusedCount;
            target.ExpectUntouched();
        }
        // Only when there are bytes past the header, since BlankExact would otherwise be given a
        // length of zero or less.
        if (damaged.size() > kTreeBufferHeaderSize)
            BlankExact(damaged, kTreeBufferHeaderSize);
        StandartizationBuffer(damaged);
        CheckInputRanges(damaged);
        // Stops at the first failed ASSERT so a broken reader does not repeat the same failure for
        // every round.
        if (HasFatalFailure())
            return;
    }
    // More than a third of the rounds have to be refused, which shows that the damage reaches the
    // reader's checks.
    EXPECT_GT(refusedCount, 1000);
}

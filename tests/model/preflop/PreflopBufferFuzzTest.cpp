#include "model/preflop/PreflopStrategiesBlock.h"
#include "model/preflop/PreflopTreeBuffer.h"

#include "model/cards/HandTables.h"
#include "model/formats/TreeBuffer.h"
#include "PreflopTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class PreflopBufferFuzzTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

// The sections that follow the three plans, in order; sizes in bytes.
struct Tail {
    int branchPlans = 0;
    int flopList = 0;
    int flopFiles = 0;
};

const QString kFlopFile = QStringLiteral("/flops/a.bin");

// Short stacks keep the tree small; the buffer has every section a preflop tree carries: a
// branch with its own plans, the flop list, a line with merged flop files.
std::unique_ptr<AppliedPreflop> Small(Tail& tail)
{
    auto applied = ApplyPreflop({12.0f, 15.0f, 20.0f}, 1.0f, true);
    GameNode* branch = FlopBranches(applied->tree.preflopRoot).front();
    branch->branchBetSizings = std::make_unique<std::vector<BetSizing>>(
        applied->context.betSizings, applied->context.betSizings + kPlayerCount);
    branch->flopFiles = std::make_unique<std::map<BoardMask, QString>>(
        std::map<BoardMask, QString>{{7, kFlopFile}, {-1, kFlopFile}});
    tail.branchPlans = 4 + kBranchPlanEntrySize;
    tail.flopList = 4 + int(applied->context.flopList.size()) * kFlopListEntrySize;
    tail.flopFiles = 4 + 8 + 2 * (12 + int(kFlopFile.size()));
    return applied;
}

// Every cut of a valid buffer is refused: every section ends where its count says. The
// header and node records are the main window's and its own fuzz test cuts them everywhere;
// here every length from the plans on, and a spread of lengths before.
TEST_F(PreflopBufferFuzzTest, EveryTruncationIsRefused)
{
    Tail tail;
    auto applied = Small(tail);
    const QByteArray buff = PreflopBuffer(*applied);
    const int afterFlopList = buff.size() - tail.flopFiles;
    const int afterBranchPlans = afterFlopList - tail.flopList;
    const int afterPlans = afterBranchPlans - tail.branchPlans;
    const int afterTree = afterPlans - kPlayerCount * kSizingRecordSize;
    for (int size = 0; size < buff.size(); size += size < afterTree ? 97 : 1) {
        // The copy ends exactly at `size`, so a read past it shows under the sanitizers.
        const QByteArray cut(buff.constData(), size);
        const bool sectionEnd = size == afterFlopList || size == afterBranchPlans || size == afterPlans
                                || size == afterTree;
        if (!sectionEnd) {
            EXPECT_FALSE(ReadPreflopTreeBuffer(cut.constData(), cut.size(), {})) << size;
        }
    }
}

// Random flips anywhere after the header and oversized counts in every section: no crash,
// no read past the end; whatever is accepted is a whole tree.
TEST_F(PreflopBufferFuzzTest, FlipsAndOversizedCountsStayInBounds)
{
    Tail tail;
    auto applied = Small(tail);
    const QByteArray buff = PreflopBuffer(*applied);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> place(kTreeBufferHeaderSize, buff.size() - 1);
    std::uniform_int_distribution<int> bits(1, 255);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = buff;
        for (int flip = 0; flip < 1 + round % 4; ++flip) {
            const int at = place(random);
            damaged[at] = char(damaged[at] ^ bits(random));
        }
        auto read = ReadPreflopTreeBuffer(damaged.constData(), damaged.size(), {});
        if (read) {
            EXPECT_TRUE(read->root);
        }
    }
    const int flopFiles = buff.size() - tail.flopFiles;
    const int flopList = flopFiles - tail.flopList;
    const int branchPlans = flopList - tail.branchPlans;
    // Counts of the three sections, of the one entry's items, and the one item's path length.
    for (int offset : {branchPlans, flopList, flopFiles, flopFiles + 8, flopFiles + 12 + 8}) {
        QByteArray oversized = buff;
        oversized[offset + 3] = char(0x7f);
        EXPECT_FALSE(ReadPreflopTreeBuffer(oversized.constData(), oversized.size(), {}))
            << offset;
    }
}

// The strategies block: cuts and flips of a block with every kind of array.
TEST_F(PreflopBufferFuzzTest, DamagedStrategiesBlocksFileNothingOrStayInBounds)
{
    GameNode node;
    const std::map<qint32, GameNode*> ids = {{0, &node}, {1, &node}};
    NodeInfo entry;
    entry.hasStrategy = entry.hasEV = entry.hasOpponentEV = entry.hasNashBlock = entry.locked = 1;
    QByteArray block;
    AppendPreflopStrategies({entry, entry}, block);
    for (int size = 0; size < block.size(); size += 7) {
        const QByteArray cut(block.constData(), size);
        EXPECT_FALSE(ReadPreflopStrategies(ids, cut.constData(), cut.size())) << size;
    }
    EXPECT_TRUE(node.strategies.empty());
    std::mt19937 random(11);
    std::uniform_int_distribution<int> place(0, 40);
    for (int round = 0; round < 2000; ++round) {
        QByteArray damaged = block;
        damaged[place(random)] = char(random());
        ReadPreflopStrategies(ids, damaged.constData(), damaged.size());
    }
}

} // namespace

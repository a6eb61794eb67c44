#include "model/formats/StrategiesBlock.h"

#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/StrategiesBlockWriter.h"
#include "support/situations/StrategiesBlockSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class StrategiesBlockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }

    bool Read(const QByteArray& block, const int* suitmaps = nullptr)
    {
        return ReadStrategiesFromBuffer(tree.context, block.constData(), block.size(), suitmaps);
    }

    ResultTree tree;
};

int Hand(const char* first, const char* second)
{
    return ComboIndexOfCards[ParseCard(QLatin1String(first))][ParseCard(QLatin1String(second))];
}

std::vector<float> Array(const float* values)
{
    return std::vector<float>(values, values + kComboCount);
}

std::vector<float> Shifted(std::vector<float> values, float shift)
{
    for (float& value : values)
        value += shift;
    return values;
}

bool AllNotANumber(const float* values)
{
    return std::all_of(values, values + kComboCount, [](float value) { return std::isnan(value); });
}

int EntryCount(const ResultTree& tree)
{
    int count = 0;
    ForEachNode(tree.root, [&count](GameNode* n) { count += int(n->strategies.size()); });
    return count;
}

// A strategy record of the typed form, laid out field by field from its table.
struct StrategyRecordFields {
    qint32 type = kStrategyRecord;
    qint32 id = 0;
    BoardMask boardMask = 0;
    quint8 hasStrategy = 0;
    quint8 hasEV = 0;
    quint8 hasOpponentEV = 0;
    quint8 spareFlag = 0;
    quint8 hasNashBlock = 0;
    quint8 hasNashValue = 0;
    quint8 locked = 0;
    float nashBlock[6] = {};
    std::vector<float> strategy;
    std::vector<float> EV;
    std::vector<float> handWeights;
    std::vector<float> opponentEV;
};

void PutStrategyRecord(ByteWriter& out, const StrategyRecordFields& r)
{
    out.putI32(r.type);
    out.putI32(r.id);
    out.putI64(r.boardMask);
    for (quint8 flag : {r.hasStrategy, r.hasEV, r.hasOpponentEV, r.spareFlag, r.hasNashBlock, r.hasNashValue, r.locked})
        out.putU8(flag);
    if (r.hasNashBlock)
        for (float value : r.nashBlock)
            out.putF32(value);
    if (r.hasStrategy)
        PutHands(out, r.strategy);
    if (r.hasEV || r.hasOpponentEV) {
        PutHands(out, r.EV);
        PutHands(out, r.handWeights);
    }
    if (r.hasOpponentEV)
        PutHands(out, r.opponentEV);
}

// Type 1 (with a row), 2 and 3 share their head.
void PutTwoWordRecord(ByteWriter& out, qint32 type, qint32 id, BoardMask mask, qint32 first, qint32 second)
{
    out.putI32(type);
    out.putI32(id);
    out.putI64(mask);
    out.putI32(first);
    out.putI32(second);
}

void PutNashLevel(ByteWriter& out, qint32 level, qint32 cardCount, float a, float b)
{
    out.putI32(-1);
    out.putI32(level);
    out.putI32(cardCount);
    out.putF32(a);
    out.putF32(b);
}

QByteArray TypedBlock(qint32 count, const QByteArray& records)
{
    QByteArray block;
    ByteWriter out(block);
    out.putI32(-1);
    out.putI32(count);
    out.putBytes(records);
    return block;
}

StrategyRecordFields FullStrategyRecord(qint32 id, BoardMask board)
{
    StrategyRecordFields r;
    r.id = id;
    r.boardMask = board;
    r.hasStrategy = r.hasEV = r.hasOpponentEV = r.hasNashBlock = r.hasNashValue = 1;
    r.spareFlag = 1;
    r.nashBlock[0] = 1.5f;
    r.nashBlock[1] = -2.25f;
    r.nashBlock[2] = 0.75f;
    r.nashBlock[3] = 0.125f;
    r.nashBlock[4] = 0.25f;
    r.nashBlock[5] = 0.5f;
    r.strategy = Ramp(0.0f, 1.0f / 2048);
    r.EV = Ramp(-50.0f, 0.25f);
    r.handWeights = Ramp(1.0f, -1.0f / 2048);
    r.opponentEV = Ramp(20.0f, -0.125f);
    return r;
}

} // namespace

TEST_F(StrategiesBlockTest, TypedBlockFilesEveryKindOfRecord)
{
    const BoardMask otherRiver = Board({"Ah", "Kd", "7c", "5s", "3c"});
    const StrategyRecordFields full = FullStrategyRecord(1, tree.board);
    StrategyRecordFields unknownType;   // an unknown type reads as a strategy record
    unknownType.type = 9;
    unknownType.id = 5;
    unknownType.boardMask = tree.board;
    unknownType.hasStrategy = 1;
    unknownType.strategy = Ramp(0.5f, 0.0f);
    StrategyRecordFields absent = unknownType;
    absent.type = kStrategyRecord;
    absent.id = 99999;
    const std::vector<float> rowA = Ramp(3.0f, 1.0f), rowB = Ramp(-3.0f, -1.0f), rowC = Ramp(0.0f, 0.5f);

    QByteArray records;
    ByteWriter out(records);
    PutNashLevel(out, 4, 3, 0.6f, 0.2f);
    PutStrategyRecord(out, full);
    PutTwoWordRecord(out, kRestoreRowRecord, 2, tree.board, 11, 12);
    PutHands(out, rowA);
    PutTwoWordRecord(out, kRestoreRowRecord, 2, tree.board, 13, 14);
    PutHands(out, rowB);
    PutTwoWordRecord(out, kRestoreRowRecord, 2, otherRiver, 15, 16);
    PutHands(out, rowC);
    PutTwoWordRecord(out, kRestoreFlagRecord, 3, 0, 7, 8);
    PutTwoWordRecord(out, kDownloadReferenceRecord, 4, 0, 1234, 56);
    PutStrategyRecord(out, unknownType);
    PutStrategyRecord(out, absent);
    PutTwoWordRecord(out, kRestoreFlagRecord, 88888, 0, 1, 1);
    ASSERT_TRUE(Read(TypedBlock(10, records)));

    EXPECT_EQ(tree.context.nashTable[0][1], (0.6f + 0.2f) * 0.5f);
    EXPECT_TRUE(std::isnan(tree.context.nashTable[0][0]));

    ASSERT_EQ(tree.node(1)->strategies.count(tree.board), 1u);
    const NodeInfo& entry = tree.node(1)->strategies.at(tree.board);
    EXPECT_EQ(entry.id, 1);
    EXPECT_EQ(entry.boardMask, tree.board);
    EXPECT_EQ(entry.recordType, kStrategyRecord);
    EXPECT_EQ(entry.hasStrategy + entry.hasEV + entry.hasOpponentEV + entry.spareFlag + entry.hasNashBlock
                  + entry.hasNashValue,
              6);
    EXPECT_EQ(entry.locked, 0);
    EXPECT_TRUE(entry.handMask.empty());
    EXPECT_EQ(std::vector<float>(entry.nodeValues, entry.nodeValues + 3), std::vector<float>(full.nashBlock, full.nashBlock + 3));
    EXPECT_EQ(std::vector<float>(entry.nashDistances, entry.nashDistances + 3),
              std::vector<float>(full.nashBlock + 3, full.nashBlock + 6));
    EXPECT_EQ(Array(entry.strategy), full.strategy);
    EXPECT_EQ(Array(entry.baseStrategy), full.strategy);
    EXPECT_EQ(Array(entry.EV), full.EV) << "the main EV is filed as received";
    EXPECT_EQ(Array(entry.baseEV), full.EV);
    EXPECT_EQ(Array(entry.handWeights), full.handWeights);
    EXPECT_EQ(Array(entry.opponentEV), Shifted(full.opponentEV, ResultTree::kShift));

    const auto& restores = tree.node(2)->restores;
    ASSERT_EQ(restores.size(), 2u);
    const std::vector<RestoreInfo>& rows = restores.at(tree.board);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].firstValue, 11);
    EXPECT_EQ(rows[0].secondValue, 12);
    EXPECT_EQ(Array(rows[0].row), rowA);
    EXPECT_EQ(rows[1].firstValue, 13);
    EXPECT_EQ(Array(rows[1].row), rowB);
    ASSERT_EQ(restores.at(otherRiver).size(), 1u);
    EXPECT_EQ(restores.at(otherRiver)[0].secondValue, 16);

    EXPECT_EQ(tree.node(3)->restoreFlag, 1);
    EXPECT_EQ(tree.node(3)->restoreValues[0], 7);
    EXPECT_EQ(tree.node(3)->restoreValues[1], 8);
    EXPECT_EQ(tree.node(4)->downloadFlag, 1);
    EXPECT_EQ(tree.node(4)->downloadSituationId, 1234);
    EXPECT_EQ(tree.node(4)->downloadNodeId, 56);

    const NodeInfo& bare = tree.node(5)->strategies.at(tree.board);
    EXPECT_EQ(Array(bare.strategy), unknownType.strategy);
    EXPECT_EQ(bare.hasEV, 0);
    EXPECT_TRUE(AllNotANumber(bare.baseEV));
    EXPECT_TRUE(AllNotANumber(bare.opponentEV));
    EXPECT_EQ(Array(bare.handWeights), Ramp(1.0f, 0.0f));

    EXPECT_EQ(EntryCount(tree), 2) << "the record for an id outside the map is skipped";
}

TEST_F(StrategiesBlockTest, LockedStrategyTakesTheMarksOffIntoItsHandMask)
{
    struct Case {
        const char* label;
        quint8 locked;
        float readValue;      // of the hand sent as 2.0
        size_t maskBits;
    };
    const Case cases[] = {
        {"locked", 1, 0.0f, size_t(kComboCount)},
        {"not locked", 0, 2.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StrategyRecordFields r;
        r.id = 1;
        r.boardMask = tree.board;
        r.hasStrategy = 1;
        r.locked = c.locked;
        r.strategy = Ramp(0.5f, 0.0f);
        r.strategy[0] = 0.4f;
        r.strategy[1] = 2.0f;
        r.strategy[2] = 2.75f;
        QByteArray records;
        ByteWriter out(records);
        PutStrategyRecord(out, r);
        ASSERT_TRUE(Read(TypedBlock(1, records)));

        const NodeInfo& entry = tree.node(1)->strategies.at(tree.board);
        EXPECT_EQ(entry.strategy[0], 0.4f);
        EXPECT_EQ(entry.strategy[1], c.readValue);
        EXPECT_EQ(entry.baseStrategy[1], c.readValue);
        ASSERT_EQ(entry.handMask.size(), c.maskBits);
        if (c.locked) {
            EXPECT_TRUE(entry.handMask[0]);
            EXPECT_FALSE(entry.handMask[1]);
            EXPECT_EQ(entry.strategy[2], 0.75f);
            EXPECT_FALSE(entry.handMask[2]);
            EXPECT_EQ(std::count(entry.handMask.begin(), entry.handMask.end(), true), kComboCount - 2);
        }
    }
}

TEST_F(StrategiesBlockTest, StrategyRecordReplacesTheEntryItsBoardSelects)
{
    const BoardMask flop = Board({"Ah", "Kd", "7c"});
    GameNode* node = tree.node(1);
    NodeInfo& old = node->strategies[flop];
    old.hasEV = 1;
    old.EV[0] = 42.0f;
    old.handMask.assign(kComboCount, true);
    old.absoluteWeights[0] = 0.5f;

    StrategyRecordFields onFlop;   // a river board contains the flop key
    onFlop.id = 1;
    onFlop.boardMask = tree.board;
    onFlop.hasStrategy = 1;
    onFlop.strategy = Ramp(0.25f, 0.0f);
    StrategyRecordFields elsewhere = onFlop;
    elsewhere.boardMask = Board({"2c", "3c", "4c"});
    QByteArray records;
    ByteWriter out(records);
    PutStrategyRecord(out, onFlop);
    PutStrategyRecord(out, elsewhere);
    ASSERT_TRUE(Read(TypedBlock(2, records)));

    ASSERT_EQ(node->strategies.size(), 2u);
    const NodeInfo& replaced = node->strategies.at(flop);
    EXPECT_EQ(replaced.boardMask, tree.board);
    EXPECT_EQ(replaced.hasEV, 0);
    EXPECT_EQ(replaced.EV[0], 0.0f) << "nothing of the old entry is kept";
    EXPECT_TRUE(replaced.handMask.empty());
    EXPECT_EQ(replaced.absoluteWeights[0], 0.0f);
    EXPECT_EQ(replaced.strategy[7], 0.25f);
    EXPECT_EQ(node->strategies.count(elsewhere.boardMask), 1u);
}

TEST_F(StrategiesBlockTest, NashLevelRecordsFillTheTableByStreetAndLevel)
{
    struct Case {
        qint32 level;
        qint32 cardCount;
        int row;      // -1: ignored
        int column;
    };
    const Case cases[] = {
        {10, 3, 0, 0}, {4, 4, 1, 1}, {3, 5, 2, 2}, {2, 3, 0, 3}, {1, 5, 2, 4},
        {5, 3, -1, 0}, {0, 4, -1, 0}, {10, 2, -1, 0}, {10, 6, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", cards " << c.cardCount);
        SituationContext& context = tree.context;
        std::fill(&context.nashTable[0][0], &context.nashTable[0][0] + kStreetCount * kNashLevelCount, -1.0f);
        StrategiesBlockWriter writer;
        writer.addNashLevel(c.level, c.cardCount, 0.75f, 0.25f);
        QByteArray block;
        writer.appendTo(block);
        ASSERT_TRUE(Read(block));
        for (int row = 0; row < kStreetCount; ++row)
            for (int column = 0; column < kNashLevelCount; ++column)
                EXPECT_EQ(context.nashTable[row][column], row == c.row && column == c.column ? 0.5f : -1.0f);
    }
}

TEST_F(StrategiesBlockTest, FixedBlockFilesNodeRecordsThenLevelsAndOpponentEVs)
{
    NodeInfo& existing = tree.node(3)->strategies[Board({"Ah", "Kd", "7c"})];
    existing.boardMask = 0;
    existing.locked = 1;

    auto nodeRecord = [](qint32 id, float level) {
        FixedRecordFields r;
        r.id = id;
        r.hasStrategy = r.hasEV = r.hasNashBlock = 1;
        r.strategy = Ramp(level, 1.0f / 4096);
        r.EV = Ramp(-level, 0.5f);
        r.nodeValues[2] = level;
        r.nashDistances[1] = level / 2;
        return r;
    };
    FixedRecordFields opponentOfNode2;   // comes before the record it completes
    opponentOfNode2.id = -2;
    opponentOfNode2.nodeValues[0] = FloatOfWord(2);
    opponentOfNode2.EV = Ramp(7.0f, -0.25f);
    FixedRecordFields opponentWithoutEntry = opponentOfNode2;
    opponentWithoutEntry.nodeValues[0] = FloatOfWord(4);
    FixedRecordFields nashLevel;
    nashLevel.id = -1;
    nashLevel.nodeValues[0] = FloatOfWord(10);
    nashLevel.nodeValues[1] = FloatOfWord(5);
    nashLevel.nashDistances[0] = 0.375f;
    nashLevel.nashDistances[1] = 0.125f;

    ASSERT_TRUE(Read(FixedBlock({opponentOfNode2, nodeRecord(0, 0.25f), nodeRecord(2, 0.5f), nodeRecord(3, 0.125f),
                                 nashLevel, nodeRecord(77777, 1.0f), opponentWithoutEntry})));

    const NodeInfo& root = tree.root->strategies.at(tree.board);
    EXPECT_EQ(Array(root.strategy), Ramp(0.25f, 1.0f / 4096));
    EXPECT_EQ(Array(root.EV), Ramp(-0.25f, 0.5f)) << "the root's record is filed as sent";
    EXPECT_EQ(root.baseEV[5], 0.0f);
    EXPECT_EQ(root.opponentEV[5], 0.0f);
    EXPECT_EQ(root.boardMask, tree.board);

    const NodeInfo& second = tree.node(2)->strategies.at(tree.board);
    EXPECT_EQ(second.id, 2);
    EXPECT_EQ(second.hasStrategy + second.hasEV + second.hasNashBlock, 3);
    EXPECT_EQ(second.nodeValues[2], 0.5f);
    EXPECT_EQ(second.nashDistances[1], 0.25f);
    EXPECT_EQ(second.nashDistances[2], 0.0f);
    EXPECT_EQ(Array(second.EV), Shifted(Ramp(-0.5f, 0.5f), ResultTree::kShift));
    EXPECT_EQ(Array(second.baseEV), Array(second.EV));
    EXPECT_EQ(Array(second.baseStrategy), Ramp(0.5f, 1.0f / 4096));
    EXPECT_EQ(Array(second.opponentEV), Shifted(Ramp(7.0f, -0.25f), ResultTree::kShift));

    GameNode* third = tree.node(3);
    ASSERT_EQ(third->strategies.size(), 1u);
    const NodeInfo& replaced = third->strategies.begin()->second;
    EXPECT_EQ(replaced.locked, 0);
    EXPECT_EQ(replaced.strategy[0], 0.125f);
    EXPECT_EQ(replaced.boardMask, tree.board) << "a replaced entry carries the node's board like a new one";
    EXPECT_TRUE(AllNotANumber(replaced.opponentEV));

    EXPECT_TRUE(tree.node(4)->strategies.empty());
    EXPECT_EQ(tree.context.nashTable[2][0], 0.25f);
    EXPECT_EQ(EntryCount(tree), 3);
}

TEST_F(StrategiesBlockTest, StartPotShiftOnlyWhenThePotPaysChips)
{
    const struct {
        qint32 mode;
        float shift;
    } cases[] = {{ICMConfig::NoIcm, ResultTree::kShift}, {ICMConfig::Icm, 0.0f}, {ICMConfig::Rake, ResultTree::kShift}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ResultTree fresh;
        fresh.context.icmConfig.mode = c.mode;

        StrategyRecordFields typed;
        typed.id = 1;
        typed.boardMask = fresh.board;
        typed.hasOpponentEV = 1;
        typed.EV = Ramp(-1.0f, 0.25f);
        typed.handWeights = Ramp(1.0f, 0.0f);
        typed.opponentEV = Ramp(2.0f, 0.25f);
        QByteArray records;
        ByteWriter out(records);
        PutStrategyRecord(out, typed);
        const QByteArray typedBlock = TypedBlock(1, records);
        ASSERT_TRUE(ReadStrategiesFromBuffer(fresh.context, typedBlock.constData(), typedBlock.size(), nullptr));

        FixedRecordFields fixed;
        fixed.id = 2;
        fixed.EV = Ramp(-3.0f, 0.5f);
        FixedRecordFields opponent;
        opponent.id = -2;
        opponent.nodeValues[0] = FloatOfWord(2);
        opponent.EV = Ramp(4.0f, 0.5f);
        const QByteArray fixedBlock = FixedBlock({fixed, opponent});
        ASSERT_TRUE(ReadStrategiesFromBuffer(fresh.context, fixedBlock.constData(), fixedBlock.size(), nullptr));

        const NodeInfo& typedEntry = fresh.node(1)->strategies.at(fresh.board);
        EXPECT_EQ(Array(typedEntry.EV), typed.EV);
        EXPECT_EQ(Array(typedEntry.opponentEV), Shifted(typed.opponentEV, c.shift));
        const NodeInfo& fixedEntry = fresh.node(2)->strategies.at(fresh.board);
        EXPECT_EQ(Array(fixedEntry.EV), Shifted(fixed.EV, c.shift));
        EXPECT_EQ(Array(fixedEntry.opponentEV), Shifted(opponent.EV, c.shift));
    }
}

TEST_F(StrategiesBlockTest, SuitMapMovesBoardsHandsAndRestoreRows)
{
    const int heartsSpades[kSuitCount] = {2, 1, 0, 3};
    auto swapped = [](int card) {
        const int suit = CardSuit(card);
        return MakeCard(CardRank(card), suit == 0 ? 2 : suit == 2 ? 0 : suit);
    };
    const BoardMask stored = Board({"Ah", "Kd", "7c"});
    const BoardMask relabelled = Board({"As", "Kd", "7c"});
    StrategyRecordFields r;
    r.id = 1;
    r.boardMask = stored;
    r.hasStrategy = r.hasEV = r.locked = 1;
    r.strategy = Ramp(0.0f, 1.0f / 2048);
    r.strategy[size_t(Hand("Ah", "Kh"))] = 2.0f;
    r.EV = Ramp(-10.0f, 0.25f);
    r.handWeights = Ramp(0.0f, 1.0f / 1024);
    const std::vector<float> row = Ramp(100.0f, 1.0f);
    QByteArray records;
    ByteWriter out(records);
    PutStrategyRecord(out, r);
    PutTwoWordRecord(out, kRestoreRowRecord, 2, stored, 1, 2);
    PutHands(out, row);
    ASSERT_TRUE(Read(TypedBlock(2, records), heartsSpades));

    ASSERT_EQ(tree.node(1)->strategies.count(relabelled), 1u);
    const NodeInfo& entry = tree.node(1)->strategies.at(relabelled);
    EXPECT_EQ(entry.boardMask, relabelled);
    ASSERT_EQ(tree.node(2)->restores.count(relabelled), 1u);
    const RestoreInfo& restored = tree.node(2)->restores.at(relabelled)[0];
    int mismatches = 0;
    for (int hand = 0; hand < kComboCount; ++hand) {
        const int moved = ComboIndexOfCards[swapped(ComboCards[hand][0])][swapped(ComboCards[hand][1])];
        const float sent = hand == Hand("Ah", "Kh") ? 0.0f : r.strategy[size_t(hand)];
        mismatches += entry.strategy[moved] != sent || entry.EV[moved] != r.EV[size_t(hand)]
            || entry.handWeights[moved] != r.handWeights[size_t(hand)] || restored.row[moved] != row[size_t(hand)];
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(entry.handMask[size_t(Hand("As", "Ks"))]);
    EXPECT_TRUE(entry.handMask[size_t(Hand("Ah", "Kh"))]);

    FixedRecordFields fixed;
    fixed.id = 3;
    fixed.strategy[size_t(Hand("Ah", "Kd"))] = 0.75f;
    fixed.EV[size_t(Hand("2s", "3c"))] = 9.0f;
    ASSERT_TRUE(Read(FixedBlock({fixed}), heartsSpades));
    const NodeInfo& own = tree.node(3)->strategies.at(tree.board);
    EXPECT_EQ(own.strategy[Hand("As", "Kd")], 0.75f);
    EXPECT_EQ(own.strategy[Hand("Ah", "Kd")], 0.0f);
    EXPECT_EQ(own.EV[Hand("2h", "3c")], 9.0f + ResultTree::kShift);
}

// A player's EV record names no card: a suit map moves its hands but keeps its key, so it
// never lands on key 0, where it would serve every board of the node.
TEST_F(StrategiesBlockTest, SuitMapKeepsThePlayersEvKeys)
{
    const int heartsSpades[kSuitCount] = {2, 1, 0, 3};
    for (int player = 0; player < 3; ++player) {
        const BoardMask key = BoardMask(1) << (60 + player);
        StrategyRecordFields r;
        r.id = 0;
        r.boardMask = key;
        r.hasEV = 1;
        r.EV = Ramp(float(player), 0.25f);
        r.handWeights = Ramp(0.0f, 1.0f / 2048);
        QByteArray records;
        ByteWriter out(records);
        PutStrategyRecord(out, r);
        ASSERT_TRUE(Read(TypedBlock(1, records), heartsSpades));
        ASSERT_EQ(tree.node(0)->strategies.count(key), 1u) << player;
        EXPECT_EQ(tree.node(0)->strategies.at(key).boardMask, key);
        EXPECT_EQ(tree.node(0)->strategies.at(key).EV[Hand("As", "Kd")], r.EV[size_t(Hand("Ah", "Kd"))]);
        EXPECT_EQ(tree.node(0)->strategies.count(0), 0u);
    }
}

TEST_F(StrategiesBlockTest, SuitMapThatIsNoPermutationIsRefused)
{
    const int maps[][kSuitCount] = {{0, 0, 2, 3}, {0, 1, 2, 4}, {-1, 1, 2, 3}};
    StrategiesBlockWriter writer;
    writer.addRestoreFlag(1, tree.board, 1, 2);
    QByteArray typed;
    writer.appendTo(typed);
    const QByteArray fixed = FixedBlock({FixedRecordFields()});
    for (const auto& map : maps) {
        EXPECT_FALSE(Read(typed, map));
        EXPECT_FALSE(Read(fixed, map));
    }
    EXPECT_EQ(tree.node(1)->restoreFlag, 0);
    EXPECT_EQ(EntryCount(tree), 0);
}

TEST_F(StrategiesBlockTest, WriterLaysOutRecordsAsTheTablesSay)
{
    const std::vector<float> unmarked = FullStrategyRecord(6, tree.board).strategy;
    StrategyRecordFields fields = FullStrategyRecord(6, tree.board);
    fields.spareFlag = 0;
    fields.locked = 1;
    fields.strategy[3] += 2.0f;    // hand 3 is outside the locked range
    NodeInfo entry;
    entry.id = 6;
    entry.boardMask = tree.board;
    entry.hasStrategy = entry.hasEV = entry.hasOpponentEV = entry.hasNashBlock = entry.hasNashValue = 1;
    entry.locked = 1;
    std::copy(fields.nashBlock, fields.nashBlock + 3, entry.nodeValues);
    std::copy(fields.nashBlock + 3, fields.nashBlock + 6, entry.nashDistances);
    std::copy(unmarked.begin(), unmarked.end(), entry.strategy);
    std::copy(fields.EV.begin(), fields.EV.end(), entry.EV);
    std::copy(fields.handWeights.begin(), fields.handWeights.end(), entry.handWeights);
    std::copy(fields.opponentEV.begin(), fields.opponentEV.end(), entry.opponentEV);
    entry.handMask.assign(kComboCount, true);
    entry.handMask[3] = false;
    RestoreInfo row;
    row.firstValue = -5;
    row.secondValue = 9;
    row.row[1] = 3.5f;

    StrategiesBlockWriter writer;
    writer.addNashLevel(3, 4, 1.25f, 0.5f);
    writer.addStrategy(entry);
    writer.addRestoreRow(2, Board({"2c"}), row);
    writer.addRestoreFlag(3, Board({"3c"}), 4, 5);
    writer.addDownloadReference(4, Board({"4c"}), 600, 7);
    QByteArray written;
    writer.appendTo(written);

    QByteArray records;
    ByteWriter out(records);
    PutNashLevel(out, 3, 4, 1.25f, 0.5f);
    PutStrategyRecord(out, fields);
    PutTwoWordRecord(out, kRestoreRowRecord, 2, Board({"2c"}), -5, 9);
    PutHands(out, Array(row.row));
    PutTwoWordRecord(out, kRestoreFlagRecord, 3, Board({"3c"}), 4, 5);
    PutTwoWordRecord(out, kDownloadReferenceRecord, 4, Board({"4c"}), 600, 7);
    EXPECT_EQ(writer.count(), 5);
    EXPECT_TRUE(written == TypedBlock(5, records));
    EXPECT_EQ(records.size(), 20 + (23 + 24 + 4 * kHandArrayBytes) + (24 + kHandArrayBytes) + 24 + 24);
}

TEST_F(StrategiesBlockTest, WrittenRecordsReadBackAsTheyWere)
{
    tree.context.icmConfig.mode = ICMConfig::Icm;   // no shift: every value must come back as written
    struct Variant {
        const char* label;
        quint8 hasStrategy, hasEV, hasOpponentEV, spareFlag, hasNashBlock, hasNashValue, locked;
    };
    const Variant variants[] = {
        {"strategy only", 1, 0, 0, 0, 0, 0, 0},
        {"EV only", 0, 1, 0, 0, 0, 0, 0},
        {"opponent EV only", 0, 0, 1, 0, 0, 0, 0},
        {"Nash figures only", 0, 0, 0, 0, 1, 1, 0},
        {"locked strategy", 1, 0, 0, 0, 0, 0, 1},
        {"everything", 1, 1, 1, 1, 1, 1, 0},
    };
    StrategiesBlockWriter writer;
    std::vector<NodeInfo> sent;
    for (const Variant& v : variants) {
        NodeInfo& entry = sent.emplace_back();
        entry.id = qint32(sent.size());
        entry.boardMask = tree.board;
        entry.hasStrategy = v.hasStrategy;
        entry.hasEV = v.hasEV;
        entry.hasOpponentEV = v.hasOpponentEV;
        entry.spareFlag = v.spareFlag;
        entry.hasNashBlock = v.hasNashBlock;
        entry.hasNashValue = v.hasNashValue;
        entry.locked = v.locked;
        const float seed = float(sent.size());
        for (int i = 0; i < 3; ++i) {
            entry.nodeValues[i] = seed + float(i);
            entry.nashDistances[i] = seed / 8 + float(i);
        }
        const std::vector<float> strategy = Ramp(seed / 16, 1.0f / 4096), EV = Ramp(-seed, 0.25f),
                                 weights = Ramp(seed / 32, 1.0f / 2048), opponentEV = Ramp(seed, -0.25f);
        std::copy(strategy.begin(), strategy.end(), entry.strategy);
        std::copy(EV.begin(), EV.end(), entry.EV);
        std::copy(weights.begin(), weights.end(), entry.handWeights);
        std::copy(opponentEV.begin(), opponentEV.end(), entry.opponentEV);
        if (v.locked) {
            entry.handMask.assign(kComboCount, true);
            for (int hand = 0; hand < kComboCount; hand += 7)
                entry.handMask[size_t(hand)] = false;
        }
        writer.addStrategy(entry);
    }
    RestoreInfo first, second;
    first.firstValue = 1;
    second.secondValue = 2;
    second.row[kComboCount - 1] = -1.5f;
    writer.addRestoreRow(8, tree.board, first);
    writer.addRestoreRow(8, tree.board, second);
    writer.addRestoreFlag(8, tree.board, -3, 4);
    writer.addDownloadReference(9, tree.board, 321, 12);
    for (int i = 0; i < kNashLevelCount; ++i)
        writer.addNashLevel(kNashLevels[i], 4, float(i), 0.5f);
    QByteArray block;
    writer.appendTo(block);
    ASSERT_TRUE(Read(block));

    for (const NodeInfo& s : sent) {
        SCOPED_TRACE(variants[s.id - 1].label);
        const NodeInfo& r = tree.node(s.id)->strategies.at(tree.board);
        EXPECT_EQ(r.id, s.id);
        EXPECT_EQ(r.boardMask, s.boardMask);
        EXPECT_EQ(std::vector<int>({r.hasStrategy, r.hasEV, r.hasOpponentEV, r.spareFlag, r.hasNashBlock,
                                    r.hasNashValue, r.locked}),
                  std::vector<int>({s.hasStrategy, s.hasEV, s.hasOpponentEV, s.spareFlag, s.hasNashBlock,
                                    s.hasNashValue, s.locked}));
        if (s.hasNashBlock) {
            EXPECT_EQ(std::vector<float>(r.nodeValues, r.nodeValues + 3), std::vector<float>(s.nodeValues, s.nodeValues + 3));
            EXPECT_EQ(std::vector<float>(r.nashDistances, r.nashDistances + 3),
                      std::vector<float>(s.nashDistances, s.nashDistances + 3));
        }
        if (s.hasStrategy) {
            EXPECT_EQ(Array(r.strategy), Array(s.strategy));
        }
        EXPECT_EQ(r.handMask, s.handMask);
        if (s.hasEV || s.hasOpponentEV) {
            EXPECT_EQ(Array(r.EV), Array(s.EV));
            EXPECT_EQ(Array(r.handWeights), Array(s.handWeights));
        }
        if (s.hasOpponentEV) {
            EXPECT_EQ(Array(r.opponentEV), Array(s.opponentEV));
        }
    }
    const std::vector<RestoreInfo>& rows = tree.node(8)->restores.at(tree.board);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].firstValue, 1);
    EXPECT_EQ(rows[1].secondValue, 2);
    EXPECT_EQ(Array(rows[1].row), Array(second.row));
    EXPECT_EQ(tree.node(8)->restoreValues[0], -3);
    EXPECT_EQ(tree.node(8)->restoreValues[1], 4);
    EXPECT_EQ(tree.node(9)->downloadSituationId, 321);
    EXPECT_EQ(tree.node(9)->downloadNodeId, 12);
    for (int i = 0; i < kNashLevelCount; ++i)
        EXPECT_EQ(tree.context.nashTable[1][i], (float(i) + 0.5f) * 0.5f);
}

TEST_F(StrategiesBlockTest, CollectedRecordsTravelAsTheSituationFileStoresThem)
{
    NodeInfo level;   // as the situation-file writer puts the street's measured distance
    level.id = -1;
    level.recordType = kNashLevelRecord;
    level.hasNashBlock = level.hasNashValue = 1;
    level.nodeValues[0] = FloatOfWord(3);
    level.nodeValues[1] = FloatOfWord(4);
    const float measured = 0.7f;
    level.nashDistances[0] = measured * 2;
    NodeInfo row;     // as the tree-buffer writer collects a restore row and a restore flag
    row.id = 2;
    row.recordType = kRestoreRowRecord;
    row.boardMask = tree.board;
    row.nashDistances[0] = FloatOfWord(31);
    row.nashDistances[1] = FloatOfWord(-32);
    row.strategy[10] = 0.625f;
    NodeInfo flag = row;
    flag.recordType = kRestoreFlagRecord;
    NodeInfo entry;   // a shown strategy rounded for display; the base arrays travel
    entry.id = 1;
    entry.boardMask = tree.board;
    entry.hasStrategy = entry.hasEV = 1;
    entry.strategy[0] = 0.3f;
    entry.baseStrategy[0] = 0.3125f;
    entry.EV[0] = 1.0f;
    entry.baseEV[0] = 1.125f;

    StrategiesBlockWriter writer;
    for (const NodeInfo* record : {&level, &row, &flag, &entry})
        writer.addCollected(*record);
    QByteArray block;
    writer.appendTo(block);
    ASSERT_TRUE(Read(block));

    EXPECT_EQ(tree.context.nashTable[1][2], measured);
    const RestoreInfo& restored = tree.node(2)->restores.at(tree.board).at(0);
    EXPECT_EQ(restored.firstValue, 31);
    EXPECT_EQ(restored.secondValue, -32);
    EXPECT_EQ(restored.row[10], 0.625f);
    EXPECT_EQ(tree.node(2)->restoreValues[1], -32);
    const NodeInfo& filed = tree.node(1)->strategies.at(tree.board);
    EXPECT_EQ(filed.strategy[0], 0.3125f);
    EXPECT_EQ(filed.EV[0], 1.125f);
}

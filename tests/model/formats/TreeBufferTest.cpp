/*
 * Covers TreeBuffer on well-formed input: round trips, the byte layout of the header, node ids,
 * the buffer bound for the server, collect mode, optional tails, board checks, single-record reads
 * and the path-flops table. Trees come from ApplySituation and are made richer by Decorate with
 * locked entries of each mask kind, entries that are not written, and names at and over the field
 * limits. Reapply feeds a read header back into a context the way the window does, so that a
 * second write can be compared byte for byte with the first. Byte positions are checked with I32At
 * and F32At at offsets relative to the start of the header.
 */
#include "model/formats/TreeBuffer.h"

#include "model/cards/HandTables.h"
#include "model/tree/StreetStubs.h"
#include "support/situations/GameTreeSupport.h"
#include "support/situations/TreeBufferSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shares the hand tables that the builders and readers below rely on.
class TreeBufferTest : public ::testing::Test {
protected:
    // Runs once, before the suite's first test.
    static void SetUpTestSuite() { InitHandTables(); }
};

// A node name exactly as long as the 32-byte field, which must read back whole.
const QString kName32 = QStringLiteral("Player1 Bet 12.34 and exactly 32");      // 32 bytes
// A node name longer than the field; it reads back as its first 32 bytes.
const QString kName40 = QStringLiteral("Player2 Raise to 99.99 with a long label"); // 40 bytes
// A sizing name that fills its 16-byte field exactly.
const QString kSizing16 = QStringLiteral("Sixteen bytes 16");
// A sizing name over 16 bytes; it reads back as its first 16.
const QString kSizing30 = QStringLiteral("A plan name of thirty bytes xx");

// hand % 3 == 0 lies outside the range of a masked entry.
bool InMaskedRange(int hand)
{
    return hand % 3 != 0;
}

// Empty leaves handMask empty, Full marks every hand, Partial marks only the hands InMaskedRange
// accepts.
enum class Mask { Empty, Full, Partial };

NodeInfo LockedEntry(BoardMask key, Mask mask, float (*value)(int hand))
{
    NodeInfo info;
    info.hasStrategy = 1;
    info.locked = 1;
    info.boardMask = key;
    for (int hand = 0; hand < kComboCount; ++hand)
        info.strategy[hand] = value(hand);
    if (mask != Mask::Empty)
        for (int hand = 0; hand < kComboCount; ++hand)
            info.handMask.push_back(mask == Mask::Full || InMaskedRange(hand));
    return info;
}

float Tenths(int hand)
{
    return float(hand % 11) * 0.1f;   // values that lose bits when 2.0 is added
}

// Multiples of 0.25, which a float holds exactly, so the strategies read back with exact equality.
float Quarters(int hand)
{
    return float(hand % 5) * 0.25f;
}

// Locked entries of every kind, entries that do not travel, names at and over the limits.
void Decorate(GameNode* root, const SituationContext& context)
{
    // Keys of the flop entries come from the context's own board, so they match what the writer
    // stores.
    const BoardMask flop = StreetBoardMask(context, kFlop);
    root->strategies[flop] = LockedEntry(flop, Mask::Partial, Tenths);

    GameNode* first = root->children[0];
    // One entry with an empty mask and one with a partial mask under another key.
    first->strategies[flop] = LockedEntry(flop, Mask::Empty, Quarters);
    first->strategies[CardBit(3)] = LockedEntry(CardBit(3), Mask::Partial, Quarters);
    first->name = kName32;

    GameNode* second = root->children[1];
    // Only this full-mask entry of the second child is written; the unlocked entry and the entry
    // without a strategy below are not. That leaves four locked records in all: one at the root,
    // two in the first child, one in the second.
    second->strategies[flop] = LockedEntry(flop, Mask::Full, Tenths);
    NodeInfo solved = LockedEntry(CardBit(5), Mask::Empty, Tenths);
    solved.locked = 0;
    second->strategies[CardBit(5)] = solved;
    NodeInfo withoutStrategy = LockedEntry(CardBit(6), Mask::Empty, Tenths);
    withoutStrategy.hasStrategy = 0;
    second->strategies[CardBit(6)] = withoutStrategy;
    second->name = kName40;
}

// Icm fills the stacks, prizes, pot and seats; Rake fills the percentage and cap; NoIcm keeps the
// context's defaults.
void SetPayMode(SituationContext& context, qint32 mode)
{
    context.icmConfig.mode = mode;
    if (mode == ICMConfig::Icm) {
        context.icmConfig.stacks = {120.0f, 80.0f, 55.5f};
        context.icmConfig.prizes = {65.0f, 35.0f};
        context.icmConfig.pot = 12.4f;
        context.icmConfig.seatPlayer1 = 2;
        context.icmConfig.seatPlayer2 = 0;
    } else if (mode == ICMConfig::Rake) {
        context.icmConfig.rakePercent = 5.0f;
        context.icmConfig.rakeCap = 3.0f;
    }
}

// Ranges that differ per player and per hand, for example hand 10 of player 1 gives 11 % 7 / 7 =
// 4/7, so a swapped range block would show.
struct Ranges {
    float values[kPlayerCount][kComboCount];
    Ranges()
    {
        for (int player = 0; player < kPlayerCount; ++player)
            for (int hand = 0; hand < kComboCount; ++hand)
                values[player][hand] = float((hand + player) % 7) / 7.0f;
    }
};

// What the window does with a buffer it has read: the situation from the header, a new stub
// chain from its ranges, the read tree below it.
std::unique_ptr<GameNode> Reapply(SituationContext& context, const TreeBuffer::Header& header, GameNode* root)
{
    // The header's board, stacks, pot, pay settings and sizings go back into the context, so the
    // second write starts from what the first one stored.
    std::copy(std::begin(header.cards), std::end(header.cards), context.boardCards);
    std::copy(std::begin(header.playerStacks), std::end(header.playerStacks), context.playerStacks);
    context.startPot = header.startPot;
    context.icmConfig = header.icmConfig;
    std::copy(std::begin(header.betSizings), std::end(header.betSizings), context.betSizings);
    GameNode* start = nullptr;
    GameNode* end = nullptr;
    // GenStreet builds the stub chain for the root's street from the header ranges; the read root
    // then hangs below its end, with its board mask worked out again from the restored cards.
    GenStreet(context, root->street, header.ranges, &start, &end);
    end->children.push_back(root);
    root->parent = end;
    root->boardMask = StreetBoardMask(context, root->street);
    return std::unique_ptr<GameNode>(start);
}

// Writes the header and tree, then appends the path-flops table from the same context.
QByteArray WriteWithPathFlops(SituationContext& context, GameNode* root)
{
    QByteArray buff;
    TreeBuffer writer(context);
    writer.GenTreeBufferWithHeader(root, buff);
    writer.GenPathFlops(buff);
    return buff;
}

// Collects the nodes in ForEachNode's order, which the id test compares with the numbering in
// nodeIdMap.
std::vector<GameNode*> PreOrder(GameNode* root)
{
    std::vector<GameNode*> nodes;
    ForEachNode(root, [&nodes](GameNode* n) { nodes.push_back(n); });
    return nodes;
}

} // namespace

TEST_F(TreeBufferTest, WriteReadWriteGivesIdenticalBytesInEveryPayMode)
{
    // Each pay mode writes a different header block, so the round trip is run once for each.
    for (qint32 mode : {ICMConfig::NoIcm, ICMConfig::Icm, ICMConfig::Rake}) {
        SCOPED_TRACE(mode);
        SituationContext context = DefaultSituationContext();
        SetPayMode(context, mode);
        context.betSizings[0].name = kSizing16;
        context.betSizings[1].name = kSizing30;
        context.betSizings[2].sizes[kTurn][0][1] = 0.5f;
        context.pathFlops = {{StreetBoardMask(context, kFlop), QStringLiteral("/results/2h7dKs.bin")},
                             {CardBit(1) | CardBit(9) | CardBit(30), QStringLiteral("/results/other flop.bin")}};
        context.restoreFilePath = QStringLiteral("/results/restore.bin");
        const Ranges ranges;
        AppliedSituation applied = ApplySituation(context, kFlop, ranges.values);
        Decorate(applied.root, context);
        const QByteArray first = WriteWithPathFlops(context, applied.root);

        // A fresh context, so whatever the second write needs must come from the buffer.
        SituationContext reread;
        TreeBuffer::Header header;
        GameNode* root = TreeBuffer(reread).ReadTreeBufferWithHeader(first.constData(), first.size(), header);
        ASSERT_NE(root, nullptr);
        const auto chain = Reapply(reread, header, root);
        // Identical bytes show that every field travels, truncated names and every kind of locked
        // entry included.
        EXPECT_EQ(WriteWithPathFlops(reread, root), first);

        EXPECT_EQ(reread.pathFlops, context.pathFlops);
        EXPECT_EQ(reread.restoreFilePath, context.restoreFilePath);
        EXPECT_EQ(header.icmConfig.mode, mode);
        EXPECT_EQ(header.betSizings[0].name, kSizing16);
        EXPECT_EQ(header.betSizings[1].name, kSizing30.left(16));
        EXPECT_EQ(header.betSizings[2].sizes[kTurn][0][1], 0.5f);
        EXPECT_EQ(root->children[0]->name, kName32);
        EXPECT_EQ(root->children[1]->name, kName40.left(32));
    }
}

TEST_F(TreeBufferTest, LockedStrategiesReadBackWithTheirRange)
{
    SituationContext context = DefaultSituationContext();
    const UniformRanges ranges(1.0f);
    AppliedSituation applied = ApplySituation(context, kFlop, ranges.values);
    Decorate(applied.root, context);
    QByteArray buff;
    TreeBuffer(context).GenTreeBufferWithHeader(applied.root, buff);
    // The writer counts the locked records it writes: one at the root, two in the first child, one
    // in the second.
    EXPECT_EQ(context.lockedRecordCount, 4);

    TreeBuffer::Header header;
    // Reading with the same context also replaces its node ids with the new nodes.
    std::unique_ptr<GameNode> root(TreeBuffer(context).ReadTreeBufferWithHeader(buff.constData(), buff.size(), header));
    ASSERT_NE(root, nullptr);
    const BoardMask flop = StreetBoardMask(context, kFlop);
    GameNode* first = root->children[0];
    GameNode* second = root->children[1];
    ASSERT_EQ(first->strategies.size(), 2u);
    // The message names why the second child keeps only one of its three entries.
    ASSERT_EQ(second->strategies.size(), 1u) << "unlocked entries and entries without strategy do not travel";

    const NodeInfo& unmasked = first->strategies.at(flop);
    const NodeInfo& masked = first->strategies.at(CardBit(3));
    const NodeInfo& full = second->strategies.at(flop);
    for (const NodeInfo* info : {&unmasked, &masked, &full}) {
        EXPECT_EQ(info->hasStrategy, 1);
        EXPECT_EQ(info->locked, 1);
        EXPECT_EQ(info->handMask.size(), size_t(kComboCount));
    }
    EXPECT_EQ(masked.boardMask, CardBit(3));
    for (int hand = 0; hand < kComboCount; ++hand) {
        SCOPED_TRACE(hand);
        // An entry written with an empty mask comes back with every hand marked.
        EXPECT_TRUE(unmasked.handMask[size_t(hand)]) << "an empty mask is written without marks";
        EXPECT_EQ(unmasked.strategy[hand], Quarters(hand));
        EXPECT_EQ(masked.handMask[size_t(hand)], InMaskedRange(hand));
        EXPECT_EQ(masked.strategy[hand], Quarters(hand));
        // The read also fills baseStrategy with the same values as strategy.
        EXPECT_EQ(masked.baseStrategy[hand], Quarters(hand));
    }
}

TEST_F(TreeBufferTest, HeaderFieldsStandWhereTheLayoutPutsThem)
{
    SituationContext context = DefaultSituationContext();
    SetPayMode(context, ICMConfig::Icm);
    // Player 2's stack, which the layout puts at offset 36.
    context.playerStacks[1] = 80.0f;
    Ranges ranges;
    AppliedSituation applied = ApplySituation(context, kTurn, ranges.values);
    // A range node without entries makes that player's whole range 1.0, which the check on the
    // third range block relies on.
    context.rangeNodes[kTurn][2]->strategies.clear();   // no entry: every hand 1.0

    // Four bytes in front show that the writer appends to the buffer and returns only the count of
    // bytes it added.
    QByteArray buff = "kept";
    const int written = TreeBuffer(context).GenTreeBufferWithHeader(applied.root, buff);
    const QByteArray header = buff.mid(4, kTreeBufferHeaderSize);
    ASSERT_EQ(written, buff.size() - 4);
    // Header, then the root record whose first word gives its size, then three sizing records.
    EXPECT_EQ(written, kTreeBufferHeaderSize + I32At(buff, 4 + kTreeBufferHeaderSize) + 3 * kSizingRecordSize);

    // Version 105, then the card count: 4 cards on the turn.
    EXPECT_EQ(I32At(header, 0), 105);
    EXPECT_EQ(I32At(header, 4), 4);
    for (int i = 0; i < kBoardCardCount; ++i)
        EXPECT_EQ(I32At(header, 8 + 4 * i), context.boardCards[i]);
    EXPECT_EQ(I32At(header, 28), kTurn);
    EXPECT_EQ(F32At(header, 36), 80.0f);
    // Start pot 10, then 32 zero bytes where a server-bound buffer carries login and token.
    EXPECT_EQ(F32At(header, 44), 10.0f);
    EXPECT_EQ(header.mid(48, 32), QByteArray(32, '\0'));
    // The ICM block: mode, pot, the two seats, then ten stacks and ten prizes, with unused slots
    // zero.
    EXPECT_EQ(I32At(header, 80), ICMConfig::Icm);
    EXPECT_EQ(F32At(header, 84), 12.4f);
    EXPECT_EQ(I32At(header, 88), 2);
    EXPECT_EQ(I32At(header, 92), 0);
    const float icmStacks[10] = {120.0f, 80.0f, 55.5f};
    const float prizes[10] = {65.0f, 35.0f};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(F32At(header, 96 + 4 * i), icmStacks[i]);
        EXPECT_EQ(F32At(header, 136 + 4 * i), prizes[i]);
    }
    // Card weights start at 176, one float per card; card 51 is expected to weigh 1.0.
    EXPECT_EQ(F32At(header, 176 + 4 * 51), 1.0f);
    const BoardMask flop = StreetBoardMask(context, kFlop);
    for (int hand = 0; hand < kComboCount; ++hand) {
        // In the first range block a hand that shares a card with the flop is written as 0, and
        // every other hand keeps its range value.
        const float expected = (ComboMasks[hand] & flop) ? 0.0f : ranges.values[0][hand];
        ASSERT_EQ(F32At(header, kTreeBufferRangesOffset + 4 * hand), expected) << hand;
        ASSERT_EQ(F32At(header, kTreeBufferRangesOffset + 2 * 4 * kComboCount + 4 * hand), 1.0f) << hand;
    }

    TreeBuffer::Header read;
    std::unique_ptr<GameNode> root(
        TreeBuffer(context).ReadTreeBufferWithHeader(buff.constData() + 4, written, read));
    ASSERT_NE(root, nullptr);
    // Trailing zero slots are not read back as stacks or prizes, so the vectors have three and two
    // entries.
    EXPECT_EQ(read.icmConfig.stacks, (std::vector<float>{120.0f, 80.0f, 55.5f}));
    EXPECT_EQ(read.icmConfig.prizes, (std::vector<float>{65.0f, 35.0f}));
    EXPECT_EQ(read.numCards, 4);
    EXPECT_EQ(read.cardWeights[0], 1.0f);
}

TEST_F(TreeBufferTest, NodeIdsArePreOrderNumbers)
{
    SituationContext context = DefaultSituationContext();
    const UniformRanges ranges(1.0f);
    AppliedSituation applied = ApplySituation(context, kRiver, ranges.values);
    // A stale id and a stale count in the context, which writing must reset.
    context.nodeIdMap[9999] = nullptr;
    context.lockedRecordCount = 7;
    QByteArray buff;
    TreeBuffer(context).GenTreeBufferWithHeader(applied.root, buff);

    const std::vector<GameNode*> nodes = PreOrder(applied.root);
    ASSERT_EQ(context.nodeIdMap.size(), nodes.size());
    for (size_t id = 0; id < nodes.size(); ++id)
        EXPECT_EQ(context.nodeIdMap.at(qint32(id)), nodes[id]);
    EXPECT_EQ(context.lockedRecordCount, 0);
    // The root has no locked strategies, so its count word at 108 is 0, and the word 4 bytes into
    // the record matches the root's id 0.
    EXPECT_EQ(I32At(buff, kTreeBufferHeaderSize + 108), 0);
    EXPECT_EQ(I32At(buff, kTreeBufferHeaderSize + 4), 0);

    TreeBuffer::Header header;
    // Reading gives the new nodes the same pre-order numbers in nodeIdMap.
    std::unique_ptr<GameNode> root(TreeBuffer(context).ReadTreeBufferWithHeader(buff.constData(), buff.size(), header));
    ASSERT_NE(root, nullptr);
    const std::vector<GameNode*> read = PreOrder(root.get());
    ASSERT_EQ(context.nodeIdMap.size(), read.size());
    for (size_t id = 0; id < read.size(); ++id)
        EXPECT_EQ(context.nodeIdMap.at(qint32(id)), read[id]);
    // The read root has no parent; its children point back at it.
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->children[0]->parent, root.get());
}

TEST_F(TreeBufferTest, ServerBoundBufferAloneCarriesLoginAndToken)
{
    SituationContext context = DefaultSituationContext();
    const UniformRanges ranges(1.0f);
    AppliedSituation applied = ApplySituation(context, kRiver, ranges.values);
    QByteArray local;
    QByteArray server;
    TreeBuffer(context).GenTreeBufferWithHeader(applied.root, local);
    TreeBuffer(context).GenServerTreeBufferWithHeader(applied.root, server, QStringLiteral("player@example.org"),
                                                      QStringLiteral("t0k3n"));

    // The login is cut to its first 16 bytes at offset 48; the token follows at 64, padded with
    // zeros to 16.
    EXPECT_EQ(server.mid(48, 16), QByteArray("player@example.o"));
    EXPECT_EQ(server.mid(64, 16), QByteArray("t0k3n").append(11, '\0'));
    EXPECT_EQ(local.mid(48, 32), QByteArray(32, '\0'));
    // With the login and token bytes cleared, the two buffers must be equal.
    server.replace(48, 32, QByteArray(32, '\0'));
    EXPECT_EQ(server, local);
}

TEST_F(TreeBufferTest, CollectModeGathersResultsUnderTheBufferIds)
{
    SituationContext context = DefaultSituationContext();
    const UniformRanges ranges(1.0f);
    AppliedSituation applied = ApplySituation(context, kRiver, ranges.values);
    GameNode* node = applied.root->children[1];
    // Entries are added in the order 1, 0 but are collected in key order, CardBit(0) first.
    for (BoardMask key : {CardBit(1), CardBit(0)}) {
        NodeInfo solved;
        solved.hasStrategy = 1;
        solved.boardMask = key;
        node->strategies[key] = solved;
    }
    node->boardMask = CardBit(40);
    RestoreInfo row;
    row.firstValue = 11;
    row.secondValue = -12;
    row.row[5] = 0.5f;
    // Two restore rows under one key become two records; the flag set below adds one flag record
    // after them.
    node->restores[CardBit(2)] = {row, row};
    node->restoreFlag = 1;
    node->restoreValues[0] = 3;
    node->restoreValues[1] = 4;
    applied.root->restores[0] = {row};   // restore rows without the flag are not collected

    // With collecting on, writing fills collectedStrategies and stamps the ids from the buffer
    // onto the entries.
    context.collectStrategies = true;
    QByteArray buff;
    TreeBuffer(context).GenTreeBufferWithHeader(applied.root, buff);
    qint32 id = -1;
    for (const auto& [nodeId, n] : context.nodeIdMap)
        if (n == node)
            id = nodeId;

    // Five records: two strategies, two restore rows, one flag, all from the same node.
    const std::vector<NodeInfo>& records = context.collectedStrategies;
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].boardMask, CardBit(0));
    EXPECT_EQ(records[1].boardMask, CardBit(1));
    EXPECT_EQ(node->strategies.at(CardBit(0)).id, id);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(records[size_t(i)].id, id);
        EXPECT_EQ(records[size_t(i)].recordType, kStrategyRecord);
    }
    for (int i = 2; i < 4; ++i) {
        const NodeInfo& restore = records[size_t(i)];
        EXPECT_EQ(restore.recordType, kRestoreRowRecord);
        EXPECT_EQ(restore.id, id);
        EXPECT_EQ(restore.boardMask, CardBit(2));
        // The row's integer values travel bit for bit in the float fields, so WordOfFloat gives
        // back 11 and -12.
        EXPECT_EQ(WordOfFloat(restore.nashDistances[0]), 11);
        EXPECT_EQ(WordOfFloat(restore.nashDistances[1]), -12);
        EXPECT_EQ(restore.strategy[5], 0.5f);
    }
    // The flag record carries the node's own board mask and its two restore values.
    EXPECT_EQ(records[4].recordType, kRestoreFlagRecord);
    EXPECT_EQ(records[4].boardMask, CardBit(40));
    EXPECT_EQ(WordOfFloat(records[4].nashDistances[0]), 3);
    EXPECT_EQ(WordOfFloat(records[4].nashDistances[1]), 4);
}

TEST_F(TreeBufferTest, OptionalTailsLeaveTheCallersValues)
{
    SituationContext context = DefaultSituationContext();
    context.betSizings[1].name = QStringLiteral("Written");
    const UniformRanges ranges(1.0f);
    AppliedSituation applied = ApplySituation(context, kRiver, ranges.values);
    QByteArray buff;
    TreeBuffer(context).GenTreeBufferWithHeader(applied.root, buff);
    // End of the root record, taken from the size word at its start.
    const int rootEnd = kTreeBufferHeaderSize + I32At(buff, kTreeBufferHeaderSize);

    struct Case {
        const char* label;
        int length;
        const char* expectedPlan2;
    };
    // A buffer that ends after the tree keeps the caller's sizing name; one that ends after the
    // sizing records reads them but still leaves the caller's path table and restore path.
    const Case cases[] = {
        {"ends right after the root record", rootEnd, "Caller's"},
        {"three sizing records and nothing more", int(buff.size()), "Written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SituationContext target;
        target.pathFlops[7] = QStringLiteral("kept");
        target.restoreFilePath = QStringLiteral("kept too");
        TreeBuffer::Header header;
        header.betSizings[1].name = QStringLiteral("Caller's");
        std::unique_ptr<GameNode> root(TreeBuffer(target).ReadTreeBufferWithHeader(buff.constData(), c.length, header));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(CountNodes(root.get()), CountNodes(applied.root));
        EXPECT_EQ(header.betSizings[1].name, QString::fromLatin1(c.expectedPlan2));
        EXPECT_EQ(target.pathFlops.size(), 1u);
        EXPECT_EQ(target.restoreFilePath, QStringLiteral("kept too"));
    }
}

TEST_F(TreeBufferTest, HeaderWithABadBoardIsRefused)
{
    SituationContext context = DefaultSituationContext();
    const UniformRanges ranges(1.0f);
    AppliedSituation applied = ApplySituation(context, kRiver, ranges.values);
    QByteArray valid;
    TreeBuffer(context).GenTreeBufferWithHeader(applied.root, valid);

    struct Case {
        const char* label;
        int cardCount;
        std::vector<int> cards;
        bool accepted;
    };
    // Each card counted by the card count must lie in 0..51 and be distinct from the others, and
    // the count itself must lie in 0..5. Slots past the count are not checked, and a count of zero
    // is accepted.
    const Case cases[] = {
        {"first card 52", 5, {52, 1, 2, 3, 4}, false},
        {"first card -1", 3, {-1, 1, 2, -1, -1}, false},
        {"a flop with the same card twice", 3, {7, 9, 7, -1, -1}, false},
        {"card count 6", 6, {0, 1, 2, 3, 4}, false},
        {"card count -1", -1, {0, 1, 2, 3, 4}, false},
        {"repeats beyond the card count", 3, {7, 9, 11, 7, 7}, true},
        {"no cards at all", 0, {-1, -1, -1, -1, -1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray buff = valid;
        // The card count sits at offset 4 and the five card slots follow from offset 8.
        SetI32At(buff, 4, c.cardCount);
        for (int i = 0; i < kBoardCardCount; ++i)
            SetI32At(buff, 8 + 4 * i, c.cards[size_t(i)]);
        SituationContext target;
        target.nodeIdMap[5] = nullptr;
        TreeBuffer::Header header;
        header.version = -7;
        std::unique_ptr<GameNode> root(TreeBuffer(target).ReadTreeBufferWithHeader(buff.constData(), buff.size(), header));
        EXPECT_EQ(root != nullptr, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(header.numCards, c.cardCount);
            EXPECT_EQ(header.version, 105);
        } else {
            // A refused header leaves the caller's version and id map as they were.
            EXPECT_EQ(header.version, -7);
            ASSERT_EQ(target.nodeIdMap.size(), 1u);
        }
    }
}

TEST_F(TreeBufferTest, ReadTreeReadsOneRecordAndAddsItsIds)
{
    SituationContext context = DefaultSituationContext();
    const UniformRanges ranges(1.0f);
    AppliedSituation applied = ApplySituation(context, kRiver, ranges.values);
    GameNode* subtree = applied.root->children[0];
    QByteArray buff;
    // GenTreeBuffer writes one record without a header and returns its size.
    const int written = TreeBuffer(context).GenTreeBuffer(subtree, buff);
    buff.append("trailing bytes");

    SituationContext target;
    target.nodeIdMap[5000] = nullptr;
    GameNode parent;
    int size = 0;
    // ReadTree stops at the record's size word, so the trailing bytes are left unread.
    std::unique_ptr<GameNode> read(TreeBuffer(target).ReadTree(buff.constData(), buff.size(), size, &parent));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(size, written);
    EXPECT_EQ(I32At(buff, 0), written);
    EXPECT_EQ(read->parent, &parent);
    // The read node points at the parent it is given but is not added to that parent's children.
    EXPECT_TRUE(parent.children.empty());
    // New ids are added next to the existing entry 5000, and the read node gets id 0.
    EXPECT_EQ(target.nodeIdMap.size(), size_t(CountNodes(subtree)) + 1);
    EXPECT_EQ(target.nodeIdMap.at(0), read.get());
}

TEST_F(TreeBufferTest, PathFlopsTableEntries)
{
    SituationContext context;
    context.restoreFilePath = QStringLiteral("/r/restore.bin");
    QByteArray restoreOnly;
    // A table holding only the restore path: count 1, one entry of 8 + 4 bytes, then the 14-byte
    // path.
    EXPECT_EQ(TreeBuffer(context).GenPathFlops(restoreOnly), 4 + 12 + 14);
    EXPECT_EQ(I32At(restoreOnly, 0), 1);
    qint64 mask = 0;
    std::memcpy(&mask, restoreOnly.constData() + 4, sizeof(mask));
    // A mask of -1 marks the entry as the restore path.
    EXPECT_EQ(mask, -1);

    auto entry = [](qint64 key, qint32 length, const QByteArray& path) {
        QByteArray bytes(reinterpret_cast<const char*>(&key), 8);
        bytes.append(reinterpret_cast<const char*>(&length), 4);
        return bytes + path;
    };
    auto count = [](qint32 n) { return QByteArray(reinterpret_cast<const char*>(&n), 4); };

    struct Case {
        const char* label;
        QByteArray table;
        std::map<BoardMask, QString> flops;
        QString restore;
        int size;
    };
    const QByteArray a = entry(7, 4, "/a/b");
    // The size counts every byte the table used, even past a zero byte inside a path. After a
    // length over 512 or below 0 it stops after that entry's mask, 4 + 16 + 8 here. A -1 mask sets
    // the restore path, and a path of exactly 512 bytes is still read.
    const Case cases[] = {
        {"an earlier entry of a flop wins", count(2) + a + entry(7, 2, "/c"), {{7, "/a/b"}}, "", 4 + 16 + 14},
        {"a path ends at its first zero byte", count(1) + entry(7, 6, QByteArray("/a\0xyz", 6)), {{7, "/a"}}, "", 22},
        {"a path over 512 bytes ends the table after its mask", count(3) + a + entry(8, 513, "") + a,
         {{7, "/a/b"}}, "", 4 + 16 + 8},
        {"a negative length ends it too", count(2) + entry(-1, 4, "/r/s") + entry(8, -4, ""), {}, "/r/s", 4 + 16 + 8},
        {"a path of 512 bytes is read", count(1) + entry(9, 512, QByteArray(512, 'p')), {{9, QString(512, 'p')}}, "",
         4 + 12 + 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SituationContext target;
        // A marker entry that a successful read replaces, since none of the expected maps contain
        // it.
        target.pathFlops[1] = QStringLiteral("replaced");
        int size = -1;
        ASSERT_TRUE(TreeBuffer(target).ReadPathFlops(c.table.constData(), c.table.size(), size));
        EXPECT_EQ(target.pathFlops, c.flops);
        EXPECT_EQ(target.restoreFilePath, c.restore);
        EXPECT_EQ(size, c.size);
    }
}

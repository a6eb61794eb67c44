#pragma once

#include "engine/program/StreamMessage.h"
#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/NodeInfo.h"
#include "model/formats/SituationContext.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/ranges/RangeText.h"
#include "model/tree/GameNode.h"
#include "model/tree/StrategyLookup.h"

#include "support/situations/GameTreeSupport.h"
#include "support/situations/TreeBufferSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// A street as the main window hands it to the engine: its situation, its tree and the
// ranges, written into a tree buffer whose node ids the context keeps, so that a result
// block can be read back into this very tree.
struct EngineSpot {
    SituationContext context;
    std::unique_ptr<GameNode> stub;   // owns the tree
    GameNode* root = nullptr;
    std::array<std::vector<float>, kPlayerCount> ranges;

    BoardMask Board() const { return StreetBoardMask(context, root->street); }

    // The tree buffer with the ranges in place; fills the context's node-id map.
    QByteArray TreeBufferBytes()
    {
        QByteArray buffer;
        TreeBuffer(context).GenTreeBufferWithHeader(root, buffer);
        for (int p = 0; p < kPlayerCount; ++p)
            for (int combo = 0; combo < kComboCount; ++combo)
                SetF32At(buffer, kTreeBufferRangesOffset + 4 * (p * kComboCount + combo), ranges[size_t(p)][size_t(combo)]);
        return buffer;
    }
};

// Sizes for every bet level on the given streets, nothing on the others.
inline BetSizing StreetPlan(std::initializer_list<int> streets, std::initializer_list<float> sizes, int maxBets)
{
    BetSizing plan;
    for (auto& street : plan.sizes)
        for (auto& level : street)
            std::fill(std::begin(level), std::end(level), 0.0f);
    for (int street : streets)
        for (auto& level : plan.sizes[street])
            std::copy(sizes.begin(), sizes.end(), level);
    plan.maxBets = maxBets;
    plan.firstActionAllIn = false;
    plan.lastActionAllIn = false;
    return plan;
}

inline std::vector<float> EngineRange(const char* text)
{
    std::vector<float> weights(kComboCount, 0.0f);
    EXPECT_TRUE(ParseRangeText(QString::fromLatin1(text), weights.data())) << text;
    return weights;
}

// Board, stacks of 100, the plans and the ranges; a player without a range is folded at the root.
inline std::unique_ptr<EngineSpot> MakeEngineSpot(const char* board, float startPot,
                                                  const std::array<BetSizing, kPlayerCount>& plans,
                                                  const std::array<const char*, kPlayerCount>& ranges)
{
    auto spot = std::make_unique<EngineSpot>();
    const QString cards = QString::fromLatin1(board);
    for (int i = 0; i < kBoardCardCount; ++i)
        spot->context.boardCards[i] = 2 * i + 1 < cards.size() ? ParseCard(cards.mid(2 * i, 2)) : kNoCard;
    std::array<bool, kPlayerCount> folded{};
    for (int p = 0; p < kPlayerCount; ++p) {
        spot->context.playerStacks[p] = 100.0f;
        spot->context.betSizings[p] = plans[size_t(p)];
        folded[size_t(p)] = ranges[size_t(p)] == nullptr;
        spot->ranges[size_t(p)] = folded[size_t(p)] ? std::vector<float>(kComboCount, 0.0f) : EngineRange(ranges[size_t(p)]);
    }
    spot->context.startPot = startPot;
    spot->stub = GrowStreet(spot->context, cards.size() / 2 - 3, folded);
    spot->root = spot->stub->children.front();
    return spot;
}

// Player1 bets the pot or checks with three sets and sixteen 65 at weight 0.25; Player2
// holds AcQs; Player3 has folded. Closed form: Player1 bluffs a third of his bets, Player2
// calls half the time.
inline std::unique_ptr<EngineSpot> PolarisedRiverSpot()
{
    const BetSizing none = StreetPlan({}, {}, 1);
    return MakeEngineSpot("AhKd7c4s2h", 10.0f, {StreetPlan({kRiver}, {1.0f}, 1), none, none},
                          {"7h7d, 7h7s, 7d7s, [25]65[/25]", "AcQs", nullptr});
}

// Three players on the river with one size and a raise: ties, side pots by the raise.
inline std::unique_ptr<EngineSpot> ThreeWayRiverSpot()
{
    const BetSizing plan = StreetPlan({kRiver}, {0.75f}, 2);
    return MakeEngineSpot("Ah8d5cTd3s", 20.0f, {plan, plan, plan},
                          {"AA,TT,AK,AQ,A8s,KQs,QJs,JTs,T9s,76s", "KK,QQ,99,ATs,A5s,KJs,JTs,97s,64s",
                           "88,55,33,AJ,KT,QT,J9s,98,87,54s"});
}

// Wide three-way river ranges with two sizes: many iterations before a tight target.
inline std::unique_ptr<EngineSpot> WideThreeWayRiverSpot()
{
    const BetSizing plan = StreetPlan({kRiver}, {0.5f, 1.0f}, 3);
    return MakeEngineSpot("Ah8d5cTd3s", 20.0f, {plan, plan, plan},
                          {"22+,A2+,K2s+,K9o+,Q8s+,QTo+,J8s+,JTo,T7s+,97s+,86s+,75s+,64s+,54s",
                           "22+,A2s+,A8o+,K5s+,KTo+,Q8s+,QTo+,J8s+,T8s+,97s+,86s+,75s+,65s",
                           "22+,A2s+,ATo+,K9s+,KJo+,Q9s+,J9s+,T8s+,98s,87s,76s"});
}

// Heads-up turn with one size on the turn and the river.
inline std::unique_ptr<EngineSpot> HeadsUpTurnSpot()
{
    const BetSizing plan = StreetPlan({kTurn, kRiver}, {1.0f}, 1);
    return MakeEngineSpot("9s7h4dKc", 10.0f, {plan, plan, StreetPlan({}, {}, 1)},
                          {"KK,99,AK,KQs,T8s,65s,QJs", "AA,77,KJs,K9s,JTs,86s", nullptr});
}

// Heads-up flop with one size on every street: its first iteration takes long enough to be
// watched while it runs.
inline std::unique_ptr<EngineSpot> HeadsUpFlopSpot(const char* board)
{
    const BetSizing plan = StreetPlan({kFlop, kTurn, kRiver}, {1.0f}, 1);
    return MakeEngineSpot(board, 10.0f, {plan, plan, StreetPlan({}, {}, 1)},
                          {"88+,33,ATs+,AQo+,KQs,K3s,JTs,T9s", "99+,44,AJs+,AKo,KQs,QJs,54s", nullptr});
}

inline QByteArray CompressedOrEmpty(const QByteArray& data)
{
    QByteArray compressed;
    EXPECT_TRUE(CompressBlock(data, compressed));
    return compressed;
}

// A request of the calculation stream around an already compressed tree buffer: the
// header's four bytes, loadNextStreet and the runner's second settings integer.
inline QByteArray StreamRequestBytes(const QByteArray& compressedTree, const std::array<quint8, 4>& header,
                                     qint32 loadNextStreet, qint32 secondSetting)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    out.putU32(SessionTag);
    for (quint8 byte : header)
        out.putU8(byte);
    out.putI32(loadNextStreet);
    out.putI32(secondSetting);
    out.putI32(compressedTree.size());
    out.putBytes(compressedTree);
    return bytes;
}

// The runner's request on "Calculate Restore": the restore block of the root's entry for its
// board in place of the header, linearModeDuring 90.
inline QByteArray RestoreRequestBytes(const QByteArray& compressedTree, GameNode& root)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    out.putU32(SessionTag);
    out.putI32(RestoreBlockMarker);
    const auto entry = FindRestore(&root, root.boardMask);
    if (entry != root.restores.end()) {
        out.putI32(root.restoreValues[0]);
        out.putI32(root.restoreValues[1]);
        out.putI32(qint32(entry->second.size()));
        for (const RestoreInfo& row : entry->second) {
            out.putI32(row.firstValue);
            out.putI32(row.secondValue);
            for (float value : row.row)
                out.putF32(value);
        }
    }
    out.putI32(0);
    out.putI32(90);
    out.putI32(compressedTree.size());
    out.putBytes(compressedTree);
    return bytes;
}

// The local runner's request: linearModeDuring 90, nothing locked.
inline QByteArray RequestBytes(const QByteArray& compressedTree, quint8 accuracy = 1, qint32 loadNextStreet = 0)
{
    return StreamRequestBytes(compressedTree, {0, accuracy, 0, 4}, loadNextStreet, 90);
}

// What the engine sent for one request, seen as the main window's runner sees it.
struct EngineExchange {
    std::vector<StreamMessage> messages;
    QByteArray block;          // the inflated strategies block of a ResultMessage
    qint32 memoryNeeded = -1;  // the integer after an ErrorMessage of sub-code 7

    const StreamMessage& Last() const { return messages.back(); }
    bool Has(qint32 code) const
    {
        return std::any_of(messages.begin(), messages.end(), [code](const StreamMessage& m) { return m.code == code; });
    }
};

// Files the block into the spot's tree, as the runner does after a result.
inline void ReadBackResult(EngineSpot& spot, const EngineExchange& exchange)
{
    ASSERT_FALSE(exchange.block.isEmpty());
    ASSERT_TRUE(ReadStrategiesFromBuffer(spot.context, exchange.block.constData(), exchange.block.size(), nullptr));
}

inline const NodeInfo* EntryOf(GameNode* node, BoardMask board)
{
    const auto found = FindStrategy(node, board);
    return found == node->strategies.end() ? nullptr : &found->second;
}

// The mean of the root's Nash distances as the result block filed them.
inline double RootNashDistance(EngineSpot& spot)
{
    const NodeInfo* root = EntryOf(spot.root, spot.Board());
    EXPECT_NE(root, nullptr);
    return root ? (root->nashDistances[0] + root->nashDistances[1] + root->nashDistances[2]) / 3.0 : 0.0;
}

inline void ExpectHandsUsable(const float* values, BoardMask board, const char* what, const GameNode* node)
{
    for (int combo = 0; combo < kComboCount; ++combo) {
        ASSERT_FALSE(std::isnan(values[combo])) << what << " of " << node->name.toStdString();
        if (ComboMasks[combo] & board) {
            ASSERT_EQ(values[combo], 0.0f) << what << " of " << node->name.toStdString() << " combo " << combo;
        }
    }
}

// What every result read back into the tree must hold on the solved street: every child of
// every decision has a strategy, EVs, hand weights, opponent EVs and a node-value block
// without NaN, blocked hands 0; siblings add up to 1 for every possible hand; the root has
// its values and Nash distances, each player in the hand his record for the EV aggregation,
// and the Nash table its five levels for the board's card count.
inline void ExpectStreetFilled(EngineSpot& spot)
{
    const BoardMask board = spot.Board();
    const NodeInfo* root = EntryOf(spot.root, board);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->hasNashBlock, 1);
    EXPECT_EQ(root->hasOpponentEV, 1);
    for (int p = 0; p < kPlayerCount; ++p) {
        ASSERT_FALSE(std::isnan(root->nodeValues[p]) || std::isnan(root->nashDistances[p]));
        const auto found = spot.root->strategies.find(BoardMask(1) << (60 + p));
        EXPECT_EQ(found != spot.root->strategies.end(), spot.root->folded[p] == 0) << "player " << p;
        if (found != spot.root->strategies.end()) {
            EXPECT_EQ(found->second.hasEV, 1);
            ExpectHandsUsable(found->second.EV, board, "player EV", spot.root);
        }
    }
    const int cardCount = spot.root->street + 3;
    for (float level : spot.context.nashTable[cardCount - 3])
        EXPECT_FALSE(std::isnan(level));

    int checked = 0;
    ForEachNode(spot.root, [&](GameNode* node) {
        if (node->type != kDecision || node->street != spot.root->street)
            return;
        std::vector<double> sums(kComboCount, 0.0);
        for (GameNode* child : node->children) {
            const NodeInfo* entry = EntryOf(child, board);
            ASSERT_NE(entry, nullptr) << child->name.toStdString();
            ASSERT_EQ(entry->hasStrategy, 1);
            ASSERT_EQ(entry->hasEV, 1);
            ASSERT_EQ(entry->hasOpponentEV, 1);
            ASSERT_EQ(entry->hasNashBlock, 1);
            ExpectHandsUsable(entry->strategy, board, "strategy", child);
            ExpectHandsUsable(entry->EV, board, "EV", child);
            ExpectHandsUsable(entry->handWeights, board, "hand weights", child);
            for (int combo = 0; combo < kComboCount; ++combo)
                ASSERT_FALSE(std::isnan(entry->opponentEV[combo]));
            for (int p = 0; p < kPlayerCount; ++p)
                ASSERT_FALSE(std::isnan(entry->nodeValues[p]) || std::isnan(entry->nashDistances[p]));
            for (int combo = 0; combo < kComboCount; ++combo)
                sums[size_t(combo)] += entry->strategy[combo];
            ++checked;
        }
        for (int combo = 0; combo < kComboCount; ++combo) {
            if (!(ComboMasks[combo] & board)) {
                ASSERT_NEAR(sums[size_t(combo)], 1.0, 1e-5) << node->name.toStdString() << " combo " << combo;
            }
        }
    });
    EXPECT_GT(checked, 0);
}

/*
 * Checks the stub chains that stand for a street already played, as GenStreet, GenStrategy and
 * GenPreflop build them. GenStreet hangs a Play child and a Fold child under the root and under
 * each Play node, one level per player. It hands back the root and the last Play node through
 * out-parameters and records each Play node in the context's rangeNodes for the street being
 * opened. Play stubs carry a player's range and Fold stubs its complement, and combos that touch
 * the board are set to zero. The suite sets up the hand tables once, before any test reads
 * ComboMasks or ComboIndexOfCards.
 */
#include "model/tree/StreetStubs.h"

#include "model/cards/HandTables.h"
#include "model/tree/TreeContext.h"
#include "support/situations/GameTreeSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class StreetStubsTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before its first test, so the card and combo tables are ready
    // for every test below.
    static void SetUpTestSuite() { InitHandTables(); }
};

// The model only carries range buttons, so any distinct addresses stand in for them.
QAbstractButton* FakeButton(int street, int player)
{
    // A static array gives every street and player pair its own address, the same on each call, so
    // two calls with the same pair compare equal; the tests only compare these pointers.
    static char buttons[kStreetCount][kPlayerCount];
    return reinterpret_cast<QAbstractButton*>(&buttons[street][player]);
}

// Five distinct cards used as one board: the first three are the flop, kAc is the turn and k9h the
// river.
const int k2h = MakeCard(0, 0);
const int k7d = MakeCard(5, 1);
const int kKs = MakeCard(11, 2);
const int kAc = MakeCard(12, 3);
const int k9h = MakeCard(7, 0);

// owner keeps the chain's root so it is released when the Chain goes out of scope; end points at
// the last Play node GenStreet reported.
struct Chain {
    std::unique_ptr<GameNode> owner;
    GameNode* end = nullptr;
};

// GenStreet returns the root and the last node through the two out-parameters; start is handed to
// owner at once, so the root is released even when an ASSERT ends the test early.
Chain BuildChain(TreeContext& context, int street, const float (*ranges)[kComboCount])
{
    GameNode* start = nullptr;
    Chain chain;
    GenStreet(context, street, ranges, &start, &chain.end);
    chain.owner.reset(start);
    return chain;
}

} // namespace

TEST_F(StreetStubsTest, ChainStandsForThePreviousStreet)
{
    struct Case {
        int street;
        std::vector<int> board;
        BoardMask mask;
        std::string prefix;
    };
    const BoardMask flop = CardBit(k2h) | CardBit(k7d) | CardBit(kKs);
    // The masks hold only the cards dealt before the street being opened: none before the flop,
    // the three flop cards before the turn, and those plus kAc before the river. In the last case
    // the turn and river slots hold kNoCard and the mask is still just the flop, so kNoCard slots
    // add no bits.
    const Case cases[] = {
        {kFlop, {k2h, k7d, kKs, kAc, k9h}, 0, "Preflop"},
        {kTurn, {k2h, k7d, kKs, kAc, k9h}, flop, "Flop"},
        {kRiver, {k2h, k7d, kKs, kAc, k9h}, flop | CardBit(kAc), "Turn"},
        {kRiver, {k2h, k7d, kKs, kNoCard, kNoCard}, flop, "Turn"},
    };
    // All-zero ranges are enough here, because this test checks only structure, links and masks.
    static const float ranges[kPlayerCount][kComboCount] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.street);
        TreeContext context;
        std::copy(c.board.begin(), c.board.end(), context.boardCards);
        // Every street and player gets its own fake button, so the checks below can tell which
        // button each Play stub took.
        for (int s = 0; s < kStreetCount; ++s)
            for (int p = 0; p < kPlayerCount; ++p)
                context.rangeButtons[s][p] = FakeButton(s, p);
        const Chain chain = BuildChain(context, c.street, ranges);

        GameNode* a = chain.owner.get();
        const std::string& w = c.prefix;
        EXPECT_EQ(a->name.toStdString(), w);
        // The chain runs a → b → d → f through each Play child at index 0, with the Fold sibling
        // at index 1. There is one level per player, and f, Player3's Play node, is the end
        // GenStreet reported.
        ASSERT_EQ(ChildNames(a), (std::vector<std::string>{"Player1 " + w + " Play", "Player1 " + w + " Fold"}));
        GameNode* b = a->children[0];
        ASSERT_EQ(ChildNames(b), (std::vector<std::string>{"Player2 " + w + " Play", "Player2 " + w + " Fold"}));
        GameNode* d = b->children[0];
        ASSERT_EQ(ChildNames(d), (std::vector<std::string>{"Player3 " + w + " Play", "Player3 " + w + " Fold"}));
        GameNode* f = d->children[0];
        EXPECT_EQ(chain.end, f);

        struct Expected {
            GameNode* node;
            GameNode* parent;
            qint32 type;
            int curPlayer;
            int actor;
        };
        // Each Play or Fold node has the player who acted as actor and the next player, wrapping,
        // as curPlayer. The root looks as if Player3 had just acted: curPlayer 0, actor 2. Only f
        // is an end of street; the Fold nodes are terminals.
        const Expected expected[] = {
            {a, nullptr, kDecision, 0, 2},
            {b, a, kDecision, 1, 0},
            {a->children[1], a, kFoldTerminal, 1, 0},
            {d, b, kDecision, 2, 1},
            {b->children[1], b, kFoldTerminal, 2, 1},
            {f, d, kEndOfStreet, 0, 2},
            {d->children[1], d, kFoldTerminal, 0, 2},
        };
        for (const auto& x : expected) {
            SCOPED_TRACE(x.node->name.toStdString());
            EXPECT_EQ(x.node->parent, x.parent);
            EXPECT_EQ(x.node->type, x.type);
            EXPECT_EQ(x.node->curPlayer, x.curPlayer);
            EXPECT_EQ(x.node->actor, x.actor);
            // Every node belongs to the street before c.street and holds no chips, so its bets,
            // Bet and pot add up to zero.
            EXPECT_EQ(x.node->street, c.street - 1);
            EXPECT_EQ(x.node->boardMask, c.mask);
            EXPECT_EQ(x.node->Bets[0] + x.node->Bets[1] + x.node->Bets[2] + x.node->Bet + x.node->pot, 0.0f);
            const bool isPlay = x.node == b || x.node == d || x.node == f;
            // Only the Play nodes b, d and f take a button: the one for the street being opened
            // and their actor. The root and the Fold nodes take none.
            EXPECT_EQ(x.node->rangeButton, isPlay ? FakeButton(c.street, x.actor) : nullptr);
            // The root holds no strategy; every other node holds exactly one, keyed by the chain's
            // board mask.
            ASSERT_EQ(x.node->strategies.size(), x.node == a ? 0u : 1u);
            if (x.node != a) {
                EXPECT_EQ(x.node->strategies.begin()->first, c.mask);
            }
        }
        EXPECT_EQ(context.rangeNodes[c.street][0], b);
        EXPECT_EQ(context.rangeNodes[c.street][1], d);
        EXPECT_EQ(context.rangeNodes[c.street][2], f);
    }
}

TEST_F(StreetStubsTest, PlayStubCarriesTheRangeAndFoldStubItsComplement)
{
    // Odd combos get 0.3 and even combos get 1/(p + 2), that is 0.5, about 0.333 and 0.25 for the
    // three players, so each player's range differs and none is 0 or 1.
    static float ranges[kPlayerCount][kComboCount];
    for (int p = 0; p < kPlayerCount; ++p)
        for (int hand = 0; hand < kComboCount; ++hand)
            ranges[p][hand] = hand % 2 ? 0.3f : 1.0f / float(p + 2);
    const int open = ComboIndexOfCards[MakeCard(1, 3)][MakeCard(2, 3)];   // 3c4c, on no board
    const int blocked = ComboIndexOfCards[kKs][MakeCard(1, 0)];            // Ks3h, on every board
    // Player1 gets 0.3 on both sample combos, so the Play value 0.3 and the Fold value 0.7 are
    // easy to tell apart.
    ranges[0][open] = ranges[0][blocked] = 0.3f;

    // For kFlop the chain stands for preflop with an empty mask, so Ks3h is not blocked; the turn
    // and river chains have Ks in their mask, so that combo drops to zero.
    for (int street : {kFlop, kTurn, kRiver}) {
        SCOPED_TRACE(street);
        TreeContext context;
        const int board[kBoardCardCount] = {k2h, k7d, kKs, kAc, k9h};
        std::copy(std::begin(board), std::end(board), context.boardCards);
        const Chain chain = BuildChain(context, street, ranges);
        const BoardMask mask = context.rangeNodes[street][0]->boardMask;

        for (int p = 0; p < kPlayerCount; ++p) {
            const GameNode* play = context.rangeNodes[street][p];
            const NodeInfo& played = play->strategies.at(mask);
            // A Play node's Fold sibling is the second child of the same parent.
            const NodeInfo& folded = play->parent->children[1]->strategies.at(mask);
            for (const NodeInfo* info : {&played, &folded}) {
                EXPECT_EQ(info->hasStrategy, 1);
                EXPECT_EQ(info->locked, 1);
                EXPECT_EQ(info->hasEV + info->hasNashBlock + info->hasNashValue, 0);
                EXPECT_EQ(info->boardMask, mask);
            }
            for (int hand = 0; hand < kComboCount; ++hand) {
                // A combo is blocked when it shares a card with the board mask; both stubs then
                // hold 0, instead of the range and 1 minus the range.
                const bool blocked = (ComboMasks[hand] & mask) != 0;
                const float range = blocked ? 0.0f : ranges[p][hand];
                const float complement = blocked ? 0.0f : 1.0f - ranges[p][hand];
                ASSERT_FLOAT_EQ(played.strategy[hand], range) << p << ' ' << hand;
                ASSERT_FLOAT_EQ(played.baseStrategy[hand], range);
                ASSERT_FLOAT_EQ(played.absoluteWeights[hand], range);
                ASSERT_FLOAT_EQ(folded.strategy[hand], complement) << p << ' ' << hand;
                ASSERT_FLOAT_EQ(folded.baseStrategy[hand], complement);
            }
        }
        const GameNode* play = context.rangeNodes[street][0];
        const GameNode* fold = play->parent->children[1];
        // Worked case: the open combo keeps 0.3 on the Play stub and 1 − 0.3 = 0.7 on the Fold
        // stub on every street; the blocked combo does so only on the flop street.
        EXPECT_FLOAT_EQ(play->strategies.at(mask).strategy[open], 0.3f);
        EXPECT_FLOAT_EQ(fold->strategies.at(mask).strategy[open], 0.7f);
        const bool onBoard = street > kFlop;
        EXPECT_FLOAT_EQ(play->strategies.at(mask).strategy[blocked], onBoard ? 0.0f : 0.3f);
        EXPECT_FLOAT_EQ(fold->strategies.at(mask).strategy[blocked], onBoard ? 0.0f : 0.7f);
    }
}

// With a single value, GenStrategy puts that value in strategy and baseStrategy for every combo
// not blocked by the mask and 0 for blocked ones, while absoluteWeights stay 0 and handWeights
// stay 1.
TEST_F(StreetStubsTest, SingleValueStrategyLeavesAbsoluteWeightsAlone)
{
    const BoardMask mask = CardBit(k2h) | CardBit(k7d) | CardBit(kKs);
    const NodeInfo info = GenStrategy(0.25f, mask);
    EXPECT_EQ(info.hasStrategy, 1);
    EXPECT_EQ(info.locked, 1);
    for (int hand = 0; hand < kComboCount; ++hand) {
        const float expected = (ComboMasks[hand] & mask) ? 0.0f : 0.25f;
        ASSERT_EQ(info.strategy[hand], expected);
        ASSERT_EQ(info.baseStrategy[hand], expected);
        ASSERT_EQ(info.absoluteWeights[hand], 0.0f);
        ASSERT_EQ(info.handWeights[hand], 1.0f);
    }
}

TEST_F(StreetStubsTest, PreflopChainPlaysEveryHand)
{
    // GenPreflop returns the last Play node. The root is its grandparent because only Player1 and
    // Player2 act in the preflop chain, and the unique_ptr takes ownership of that root.
    GameNode* last = GenPreflop();
    ASSERT_NE(last->parent, nullptr);
    ASSERT_NE(last->parent->parent, nullptr);
    const std::unique_ptr<GameNode> root(last->parent->parent);

    EXPECT_EQ(root->name.toStdString(), "Preflop");
    EXPECT_EQ(ChildNames(root.get()), (std::vector<std::string>{"Player1 Preflop Play", "Player1 Preflop Fold"}));
    EXPECT_EQ(ChildNames(root->children[0]),
              (std::vector<std::string>{"Player2 Preflop Play", "Player2 Preflop Fold"}));
    EXPECT_EQ(last, root->children[0]->children[0]);

    struct Expected {
        GameNode* node;
        qint32 type;
        int curPlayer;
        float value;   // every hand's strategy, or -1 for none
    };
    // Play stubs play every hand with 1 and Fold stubs hold 0. There is no board preflop, so each
    // single strategy is keyed by mask 0 and no combo is blocked.
    const Expected expected[] = {
        {root.get(), kDecision, 0, -1.0f},
        {root->children[0], kDecision, 1, 1.0f},
        {root->children[1], kFoldTerminal, 1, 0.0f},
        {last, kEndOfStreet, 0, 1.0f},
        {root->children[0]->children[1], kFoldTerminal, 0, 0.0f},
    };
    for (const auto& x : expected) {
        SCOPED_TRACE(x.node->name.toStdString());
        EXPECT_EQ(x.node->type, x.type);
        EXPECT_EQ(x.node->curPlayer, x.curPlayer);
        EXPECT_EQ(x.node->street, kPreflop);
        EXPECT_EQ(x.node->boardMask, 0);
        if (x.value < 0) {
            EXPECT_TRUE(x.node->strategies.empty());
            continue;
        }
        ASSERT_EQ(x.node->strategies.size(), 1u);
        const NodeInfo& info = x.node->strategies.at(0);
        EXPECT_EQ(info.locked, 1);
        // Only the first and last combos are sampled, which is enough when every hand should hold
        // the same value.
        EXPECT_EQ(info.strategy[0], x.value);
        EXPECT_EQ(info.strategy[kComboCount - 1], x.value);
    }
}

/*
 * Tests the helpers that walk and rewrite game trees and tree buffers. Trees come from
 * ApplySituation or TreeGenerator over a default situation context, and AllBets flattens their
 * payoffs so that two trees can be compared. The tests cover these helpers:
 * StrategiesCurrentStreet gathers the strategy entries of one street, ChangeRakeTree recomputes
 * payoffs for a new rake, and DeleteTree frees a detached subtree. StandartizationTest serializes
 * the same tree on two boards and checks that StandartizationBuffer blanks exactly the bytes tied
 * to the board. CheckInputRanges is fed ranges written straight into a zeroed header.
 */
#include "model/tree/TreeWalks.h"

#include "model/cards/HandTables.h"
#include "model/formats/TreeBuffer.h"
#include "model/tree/TreeGenerator.h"
#include "support/situations/GameTreeSupport.h"
#include "support/situations/TreeBufferSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

class TreeWalksTest : public ::testing::Test {
protected:
    // gtest calls this once per suite, and that includes StandartizationTest, which inherits it,
    // so the hand tables are set up before any test here runs.
    static void SetUpTestSuite() { InitHandTables(); }
};

constexpr int kAce = 12;
constexpr int kKing = 11;

// Appends each node's whole Bets array in ForEachNode's visit order, so two vectors are equal only
// if the trees have the same shape and order as well as the same payoffs.
std::vector<float> AllBets(GameNode* root)
{
    std::vector<float> bets;
    ForEachNode(root, [&bets](GameNode* n) { bets.insert(bets.end(), std::begin(n->Bets), std::end(n->Bets)); });
    return bets;
}

// A two-player flop tree as the "Rebuild Branch" command grows it, with 20 chips already in
// for each player so that folds happen at several levels.
std::unique_ptr<GameNode> HeadsUpTree(const TreeContext& context)
{
    // Both players already have 20 chips in, so folds at several depths have a pot to pay out.
    const float bets[2] = {20.0f, 20.0f};
    // The caller owns the returned root through the unique_ptr, which frees the whole tree.
    return std::unique_ptr<GameNode>(
        TreeGenerator(context).GenTree(QString(), kFlop, 0, bets, 0.0f, 20.0f, 0, nullptr, 0));
}

// Starts from the default situation context and overwrites only the ICM mode, rake percent and
// rake cap.
TreeContext HeadsUpContext(qint32 mode, float rake, float cap)
{
    TreeContext context = DefaultSituationContext();
    context.icmConfig.mode = mode;
    context.icmConfig.rakePercent = rake;
    context.icmConfig.rakeCap = cap;
    return context;
}

// A strategy entry that is marked present and keyed by its own board mask, so a collected entry
// shows which key it came from.
NodeInfo Entry(BoardMask key)
{
    NodeInfo info;
    info.hasStrategy = 1;
    info.boardMask = key;
    return info;
}

} // namespace

TEST_F(TreeWalksTest, StrategiesCurrentStreetCollectsTheStreetInKeyOrder)
{
    SituationContext context = DefaultSituationContext();
    const UniformRanges ranges(1.0f);
    AppliedSituation applied = ApplySituation(context, kFlop, ranges.values);
    GameNode* root = applied.root;
    GameNode* bet = root->children[1];
    GameNode* turnRoot = Follow(root, {"Player1 Check", "Player2 Check", "Player3 Check", "Turn"});
    ASSERT_NE(turnRoot, nullptr);
    ASSERT_EQ(turnRoot->street, kTurn);
    // The keys are inserted as 9, 2, 5, but the expected order below is ascending.
    for (BoardMask key : {CardBit(9), CardBit(2), CardBit(5)})
        root->strategies[key] = Entry(key);
    bet->strategies[CardBit(1)] = Entry(CardBit(1));
    // The turn root lies past the flop's end of street, so its entry must not be collected.
    turnRoot->strategies[CardBit(1)] = Entry(CardBit(1));

    std::vector<std::pair<NodeInfo, GameNode*>> collected;
    StrategiesCurrentStreet(root, collected);
    // Four entries: the root's three plus the bet child's one.
    ASSERT_EQ(collected.size(), 4u);
    // The root's entries come first in ascending key order, then the child's, so nodes follow walk
    // order and each node's entries are sorted by key.
    const std::vector<std::pair<BoardMask, GameNode*>> expected = {
        {CardBit(2), root}, {CardBit(5), root}, {CardBit(9), root}, {CardBit(1), bet}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(collected[i].first.boardMask, expected[i].first);
        EXPECT_EQ(collected[i].second, expected[i].second);
    }
}

// Re-applying a rake must give the payoffs that generating with that rake gives; the formula
// as written counted the start pot twice in the rake base.
TEST_F(TreeWalksTest, ChangeRakeTreeAgreesWithGenerationUnderRake)
{
    struct Case {
        float rake;
        float cap;
    };
    const Case cases[] = {{5.0f, 3.0f}, {5.0f, 1.0f}, {2.5f, 100.0f}, {0.0f, 0.0f}};
    const TreeContext noRake = HeadsUpContext(ICMConfig::NoIcm, 0.0f, 0.0f);
    // An unraked tree, kept as the target once the rake is removed again.
    const auto plain = HeadsUpTree(noRake);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rake);
        SCOPED_TRACE(c.cap);
        const TreeContext raked = HeadsUpContext(ICMConfig::Rake, c.rake, c.cap);
        const auto generated = HeadsUpTree(raked);

        // A fresh unraked tree, raked afterwards, must match the tree generated with that rake.
        const auto changed = HeadsUpTree(noRake);
        ChangeRakeTree(raked, changed.get(), c.rake, c.cap);
        EXPECT_EQ(AllBets(changed.get()), AllBets(generated.get()));

        // Applying the same rake to an already raked tree must leave it as generated, so repeated
        // calls do not compound.
        ChangeRakeTree(raked, generated.get(), c.rake, c.cap);
        EXPECT_EQ(AllBets(changed.get()), AllBets(generated.get())) << "the same rake twice changes nothing";
        // A rake and cap of zero must bring the payoffs back to the plain tree.
        ChangeRakeTree(raked, generated.get(), 0.0f, 0.0f);
        EXPECT_EQ(AllBets(generated.get()), AllBets(plain.get()));
    }
}

TEST_F(TreeWalksTest, ChangeRakeTreeRecomputesAFoldPayoff)
{
    const TreeContext context = HeadsUpContext(ICMConfig::NoIcm, 0.0f, 0.0f);
    const float bets[2] = {0.0f, 20.0f};
    std::unique_ptr<GameNode> fold(
        TreeGenerator(context).GenTree(QStringLiteral("Player2 Fold"), kFlop, 0, bets, 0.0f, 0.0f, -1, nullptr, 0));
    // Without rake the winner of the fold gets 25.
    ASSERT_EQ(fold->Bets[0], 25.0f);
    ChangeRakeTree(context, fold.get(), 5.0f, 3.0f);
    // The winner's 25 drops by 2.5, which is 5% of 50. That is below the cap of 3, so the cap does
    // not bind here.
    EXPECT_EQ(fold->Bets[0], 22.5f);
    // The folding player's loss is left at -25 by the rake.
    EXPECT_EQ(fold->Bets[1], -25.0f);
}

TEST_F(TreeWalksTest, ChangeRakeTreeLeavesThreePlayerTreesAlone)
{
    SituationContext context = DefaultSituationContext();
    const UniformRanges ranges(1.0f);
    AppliedSituation applied = ApplySituation(context, kTurn, ranges.values);   // fold stubs on the flop
    const std::vector<float> before = AllBets(applied.chain.get());
    ChangeRakeTree(context, applied.chain.get(), 5.0f, 3.0f);
    // A null root must be accepted and change nothing.
    ChangeRakeTree(context, nullptr, 5.0f, 3.0f);
    EXPECT_EQ(AllBets(applied.chain.get()), before);
}

TEST_F(TreeWalksTest, DeleteTreeFreesADetachedSubtree)
{
    SituationContext context = DefaultSituationContext();
    const UniformRanges ranges(1.0f);
    AppliedSituation applied = ApplySituation(context, kRiver, ranges.values);
    GameNode* root = applied.root;
    const int before = CountNodes(root);
    GameNode* doomed = root->children[1];
    // The doomed subtree also gets a strategy entry and a sizing vector, so freeing it covers
    // owned data and not only nodes.
    doomed->strategies[0] = Entry(0);
    doomed->branchBetSizings = std::make_unique<std::vector<BetSizing>>(3);
    const int doomedCount = CountNodes(doomed);
    // The subtree is detached before it is freed; otherwise the root would keep a pointer to freed
    // nodes and the count below would walk them.
    root->children.erase(root->children.begin() + 1);
    DeleteTree(doomed);
    // Deleting null must be a no-op.
    DeleteTree(nullptr);
    EXPECT_EQ(CountNodes(root), before - doomedCount);
}

class StandartizationTest : public TreeWalksTest {
protected:
    using Tweak = std::function<void(SituationContext&)>;

    // The buffer of a flop tree as the window holds it: the street roots named with their
    // cards, a board-keyed locked strategy, reserved values that follow the board.
    static QByteArray FlopBuffer(const int (&board)[kBoardCardCount], const Tweak& tweak = nullptr)
    {
        SituationContext context = DefaultSituationContext();
        std::copy(std::begin(board), std::end(board), context.boardCards);
        if (tweak)
            tweak(context);
        const UniformRanges ranges(1.0f);
        AppliedSituation applied = ApplySituation(context, kFlop, ranges.values);
        ForEachNode(applied.root, [&context](GameNode* n) {
            // A street root is either the tree's root or a node whose parent ends a street.
            const bool streetRoot = !n->parent || n->parent->type == kEndOfStreet;
            if (streetRoot && n->street >= kFlop)
                n->name += QLatin1Char(' ') + BoardText(context, n->street);
            // Each node gets a reserved value taken from a board card, so the two boards give
            // different bytes here.
            n->reserved[0] = float(context.boardCards[1]);
        });
        const BoardMask flop = StreetBoardMask(context, kFlop);
        NodeInfo locked = Entry(flop);
        locked.locked = 1;
        std::fill(std::begin(locked.strategy), std::end(locked.strategy), 0.5f);
        // The locked strategy is keyed by the flop's mask, which differs between the boards.
        applied.root->children[0]->strategies[flop] = locked;
        QByteArray buff;
        TreeBuffer(context).GenTreeBufferWithHeader(applied.root, buff);
        return buff;
    }

    // Joins the first street + 3 board cards with spaces.
    static QString BoardText(const SituationContext& context, int street)
    {
        QStringList cards;
        for (int i = 0; i < street + 3; ++i)
            cards << CardToString(context.boardCards[i]);
        return cards.join(QLatin1Char(' '));
    }

    // The buffer is taken by value because StandartizationBuffer blanks in place; the caller's
    // copy stays intact.
    static QByteArray Blanked(QByteArray buff)
    {
        StandartizationBuffer(buff);
        return buff;
    }

    static constexpr int kBoardA[kBoardCardCount] = {0, 21, 46, 51, 28};   // 2h 7d Ks Ac 9h
    static constexpr int kBoardB[kBoardCardCount] = {3, 26, 41, 36, 9};    // 2c 8s Qd Jh 4d
};

TEST_F(StandartizationTest, SameTreeForTwoFlopsBlanksToEqualBytes)
{
    const QByteArray a = FlopBuffer(kBoardA);
    const QByteArray b = FlopBuffer(kBoardB);
    // Same size but different bytes, so any equality after blanking comes from the blanking alone.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_NE(a, b);
    const QByteArray blanked = Blanked(a);
    EXPECT_EQ(blanked, Blanked(b));

    // These checks name the byte offsets that blanking resets: two header ints become -1 and 128
    // header bytes become zero.
    EXPECT_EQ(I32At(blanked, 8), -1);
    EXPECT_EQ(I32At(blanked, 24), -1);
    EXPECT_EQ(blanked.mid(32, 128), QByteArray(128, '\0'));
    const int root = kTreeBufferHeaderSize;
    EXPECT_EQ(blanked.mid(root + 76, 32), QByteArray(32, '\0'));
    EXPECT_EQ(F32At(blanked, root + 32), 0.0f);
    // The first child's record starts 4 bytes past the end of the root record's head.
    const int child = root + kNodeRecordHeadSize + 4;
    ASSERT_EQ(I32At(blanked, child + 108), 1);
    EXPECT_EQ(blanked.mid(child + 112, 8), QByteArray(8, '\0'));
    // The root record's first 32 bytes and the 32 bytes at +44 pass through unchanged.
    EXPECT_EQ(blanked.mid(root, 32), a.mid(root, 32)) << "amounts stay";
    EXPECT_EQ(blanked.mid(root + 44, 32), a.mid(root + 44, 32));

    QByteArray walked = a;
    // Run on an unblanked copy, the bet walk returns the same int that the root record's first
    // four bytes hold.
    EXPECT_EQ(StandartizationBufferBets(walked.data() + root, walked.size() - root), I32At(a, root));
}

TEST_F(StandartizationTest, OtherSizesStacksOrPotBlankUnequal)
{
    struct Case {
        const char* label;
        Tweak tweak;
    };
    const Case cases[] = {
        {"one bet size", [](SituationContext& c) { c.betSizings[1].sizes[kTurn][1][0] = 0.5f; }},
        {"one stack", [](SituationContext& c) { c.playerStacks[2] = 90.0f; }},
        {"the start pot", [](SituationContext& c) { c.startPot = 12.0f; }},
    };
    const QByteArray reference = Blanked(FlopBuffer(kBoardA));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every tweaked tree is built on board B and compared with board A; blanking hides the
        // board, but not sizes, stacks or the pot.
        EXPECT_NE(Blanked(FlopBuffer(kBoardB, c.tweak)), reference);
    }
}

TEST_F(TreeWalksTest, CheckInputRangesWantsOneWeightPerHandClass)
{
    // Maps two cards, each given as a rank and a suit, to their combo index.
    auto hand = [](int rank1, int suit1, int rank2, int suit2) {
        return ComboIndexOfCards[MakeCard(rank1, suit1)][MakeCard(rank2, suit2)];
    };
    using Ranges = std::vector<std::vector<float>>;
    // Every player weights every combo at 1.0.
    auto uniform = [] { return Ranges(kPlayerCount, std::vector<float>(kComboCount, 1.0f)); };
    struct Case {
        const char* label;
        std::function<void(Ranges&)> shape;
        bool expected;
    };
    const Case cases[] = {
        {"every hand alike", [](Ranges&) {}, true},
        {"AhKh 1.0 and AsKs 0.5", [&](Ranges& r) { r[0][hand(kAce, 2, kKing, 2)] = 0.5f; }, false},
        {"whole classes", [&](Ranges& r) {
             // When s1 equals s2 the AK combo is suited, otherwise it is offsuit. These are
             // separate classes, so 0.5 and 0.25 can differ and still be valid.
             for (int s1 = 0; s1 < kSuitCount; ++s1) {
                 for (int s2 = 0; s2 < kSuitCount; ++s2)
                     r[1][hand(kAce, s1, kKing, s2)] = s1 == s2 ? 0.5f : 0.25f;
                 // Starting s2 at s1 + 1 sets each pair combo exactly once, all at 0.75.
                 for (int s2 = s1 + 1; s2 < kSuitCount; ++s2)
                     r[1][hand(3, s1, 3, s2)] = 0.75f;
             }
         }, true},
        {"one offsuit AK apart", [&](Ranges& r) { r[1][hand(kAce, 0, kKing, 1)] = 0.0f; }, false},
        {"one pair combo apart", [&](Ranges& r) { r[0][hand(5, 0, 5, 3)] = 0.9f; }, false},
        {"Player3's range counts too", [&](Ranges& r) { r[2][hand(5, 1, 0, 2)] = 0.0f; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Ranges ranges = uniform();
        c.shape(ranges);
        // Only the zeroed header is needed, because the ranges live inside it.
        QByteArray buff(kTreeBufferHeaderSize, '\0');
        for (int player = 0; player < kPlayerCount; ++player)
            for (int h = 0; h < kComboCount; ++h)
                SetF32At(buff, kTreeBufferRangesOffset + 4 * (player * kComboCount + h), ranges[size_t(player)][size_t(h)]);
        EXPECT_EQ(CheckInputRanges(buff), c.expected);
        if (c.expected) {
            // Even ranges that pass must fail once the buffer is one byte short of the header.
            EXPECT_FALSE(CheckInputRanges(buff.left(kTreeBufferHeaderSize - 1))) << "too short for the ranges";
        }
    }
}

#include "model/preflop/PreflopFlopTree.h"

#include "model/cards/HandTables.h"
#include "model/formats/SituationReader.h"
#include "model/formats/TreeBuffer.h"
#include "PreflopTestSupport.h"
#include "support/situations/TreeBufferSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The three-way line limped after an ante of 1: 11 in from each player, 89 behind.
GameNode* LimpedLine(AppliedPreflop& applied)
{
    for (GameNode* closing : FlopBranches(applied.tree.root))
        if (closing->Bets[0] == 11 && closing->Bets[1] == 11 && closing->Bets[2] == 11)
            return closing;
    return nullptr;
}

} // namespace

// The hand-over carries a flop tree without board cards: only the reader of the hand-over
// takes it, on the flop the receiving window gives, with the line's pot, stacks and
// commitments; a situation buffer reader refuses it, and the hand-over reader refuses any
// other buffer or a flop that is not three cards.
TEST(PreflopFlopTreeTest, AHandedOverFlopTreeIsReadOnTheGivenFlopOnly)
{
    InitHandTables();
    auto applied = ApplyPreflop({100, 100, 100}, 1);
    GameNode* line = LimpedLine(*applied);
    ASSERT_NE(line, nullptr);
    const QByteArray tree = FlopTreeBuffer(applied->context, line);
    const SituationContext window = DefaultSituationContext();
    const int flop[kFlopCardCount] = {0, 7, 14};

    ReadSituation read;
    EXPECT_FALSE(ReadSituationBuffer(window, tree.constData(), tree.size(), read));
    ASSERT_TRUE(ReadHandedOverFlopTree(window, flop, tree.constData(), tree.size(), read));
    EXPECT_EQ(read.header->numCards, 3);
    EXPECT_TRUE(std::equal(flop, flop + 3, read.header->cards));
    EXPECT_EQ(read.header->cards[3], kNoCard);
    EXPECT_EQ(read.root->street, kFlop);
    EXPECT_EQ(read.root->pot, 33.0f);
    EXPECT_EQ(read.header->startPot + read.root->Bets[0] + read.root->Bets[1] + read.root->Bets[2], 33.0f);
    for (int p = 0; p < kPlayerCount; ++p) {
        EXPECT_EQ(read.header->playerStacks[p], 89.0f);
        EXPECT_EQ(read.root->Bets[p], 11.0f);
    }

    struct Case {
        const char* what;
        QByteArray buffer;
        int flop[kFlopCardCount];
    };
    QByteArray withBoard = tree;
    SetI32At(withBoard, kTreeBufferCardCountOffset, 3);
    for (int k = 0; k < 3; ++k)
        SetI32At(withBoard, kTreeBufferBoardCardsOffset + 4 * k, flop[k]);
    const Case refused[] = {
        {"a card twice", tree, {0, 7, 0}},
        {"a card missing", tree, {0, kNoCard, 14}},
        {"a buffer with a board", withBoard, {0, 7, 14}},
        {"a preflop tree", PreflopBuffer(*applied), {0, 7, 14}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        ReadSituation untouched;
        EXPECT_FALSE(ReadHandedOverFlopTree(window, c.flop, c.buffer.constData(), c.buffer.size(), untouched));
        EXPECT_EQ(untouched.root, nullptr);
    }
}

// A line grown with plans of its own carries those, not the window's, to whoever plays it.
TEST(PreflopFlopTreeTest, AFlopTreeCarriesThePlansItsLineWasGrownWith)
{
    InitHandTables();
    auto applied = ApplyPreflop({100, 100, 100}, 1);
    GameNode* line = LimpedLine(*applied);
    ASSERT_NE(line, nullptr);
    BetSizing own = applied->context.betSizings[1];
    own.name = QStringLiteral("Line plan");
    ASSERT_TRUE(SetBranchPlan(applied->context, line, 1, own));
    const QByteArray tree = FlopTreeBuffer(applied->context, line);
    const int flop[kFlopCardCount] = {0, 7, 14};
    ReadSituation read;
    ASSERT_TRUE(ReadHandedOverFlopTree(DefaultSituationContext(), flop, tree.constData(), tree.size(), read));
    EXPECT_EQ(read.header->betSizings[0].name, applied->context.betSizings[0].name);
    EXPECT_EQ(read.header->betSizings[1].name, "Line plan");
}

/*
 * Tests the runout aggregation in two parts. BuildRunoutTable turns a decision's stored results
 * per board into rows keyed by the varying card, or by flop index on the flop. The card walk of
 * RunoutAggregation sets each candidate card on the board, asks for a refresh and reports
 * progress. SetBoard and AddEntry prepare the situation's board and a node's entries per board.
 * RunoutTableTest builds a decision with a check and a bet child, and RunoutWalkTest records every
 * refresh with the board mask then in view.
 */
#include "calc/RunoutAggregation.h"

#include "model/cards/HandTables.h"
#include "model/tree/GameNode.h"

#include "support/situations/StrategiesBlockSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Clears all board slots to kNoCard, then fills them in order from the given cards; a shorter list
// leaves the later slots empty.
void SetBoard(SituationContext& situation, std::initializer_list<const char*> cards)
{
    std::fill(std::begin(situation.boardCards), std::end(situation.boardCards), kNoCard);
    int slot = 0;
    for (const char* card : cards)
        situation.boardCards[slot++] = ParseCard(QLatin1String(card));
}

// Creates or overwrites the node's entry for that board with the shown figure and the two node
// values.
void AddEntry(GameNode* node, BoardMask board, float shown, float value1 = 0.0f, float value2 = 0.0f)
{
    NodeInfo& entry = node->strategies[board];
    entry.boardMask = board;
    entry.shownNashDistance = shown;
    entry.nodeValues[0] = value1;
    entry.nodeValues[1] = value2;
}

// A decision on `street` with the actions "Player1 Check" and "Player1 Bet 10".
class RunoutTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }

    // Children are allocated with new and linked to decision both through parent and through
    // children.
    void build(int street)
    {
        decision.street = street;
        for (const char* name : {"Player1 Check", "Player1 Bet 10"}) {
            auto* action = new GameNode;
            action->name = QLatin1String(name);
            action->street = street;
            action->parent = &decision;
            decision.children.push_back(action);
        }
    }
    GameNode* check() { return decision.children[0]; }
    GameNode* bet() { return decision.children[1]; }

    GameNode decision;
    SituationContext situation;
    // Per-seat figures that the pay-mode test shows being subtracted from node values under ICM.
    float seatEquity[2] = {0.25f, 0.5f};
};

} // namespace

// Three rivers have results for both actions and become rows; card 30 has only the check result
// and is left out.
TEST_F(RunoutTableTest, RiverRowsAreTheCardsForWhichTheNodeAndEveryActionHaveAResult)
{
    build(kRiver);
    SetBoard(situation, {"Ah", "Kd", "7c", "2s", "9h"});   // the river card is replaced row by row
    situation.startPot = 10.0f;
    const BoardMask turn = Board({"Ah", "Kd", "7c", "2s"});
    for (int card : {5, 20, 51}) {
        // Check shows 30 + card with value 1 + card, and the bet shows 70 - card, so each row's
        // two shares add up to 100.
        AddEntry(check(), turn | CardBit(card), 30.0f + card, 1.0f + card, -2.0f);
        AddEntry(bet(), turn | CardBit(card), 70.0f - card);
    }
    AddEntry(check(), turn | CardBit(30), 40.0f);   // no result of the bet on this river

    const RunoutTable table = BuildRunoutTable(check(), situation, seatEquity, {});

    // Column names drop the "Player1 " prefix of the action names, and the two EV columns follow.
    EXPECT_EQ(table.columns, (std::vector<QString>{"Check", "Bet 10", "Player1 EV", "Player2 EV"}));
    // For card 5, the check shows 35 and the bet 65. With start pot 10 the EVs are 6 + 10/2 = 11
    // and -2 + 10/2 = 3.
    const std::map<int, std::vector<float>> expected{
        {5, {35.0f, 65.0f, 11.0f, 3.0f}},
        {20, {50.0f, 50.0f, 26.0f, 3.0f}},
        {51, {81.0f, 19.0f, 57.0f, 3.0f}},
    };
    EXPECT_EQ(table.rows, expected);
}

TEST_F(RunoutTableTest, TurnRowsKeepTheFlopAndIgnoreTheLaterCards)
{
    // Rows come from flop boards plus one turn card; the 2s and 9h on show do not filter them.
    build(kTurn);
    SetBoard(situation, {"Ah", "Kd", "7c", "2s", "9h"});
    const BoardMask flop = Board({"Ah", "Kd", "7c"});
    for (GameNode* action : {check(), bet()})
        AddEntry(action, flop | CardBit(ParseCard("Qs")), 50.0f);

    const RunoutTable table = BuildRunoutTable(check(), situation, seatEquity, {});

    ASSERT_EQ(table.rows.size(), 1u);
    // The row key is the turn card, Qs.
    EXPECT_EQ(table.rows.begin()->first, ParseCard("Qs"));
}

// Values arrive relative to the start pot in chips and as absolute equity under ICM.
TEST_F(RunoutTableTest, NodeValuesAreShownAsThePlayersStakeByPayMode)
{
    // Values 3 and -1 on the river 3h, with start pot 10.
    build(kRiver);
    SetBoard(situation, {"Ah", "Kd", "7c", "2s"});
    situation.startPot = 10.0f;
    const BoardMask board = Board({"Ah", "Kd", "7c", "2s", "3h"});
    AddEntry(check(), board, 0.0f, 3.0f, -1.0f);
    AddEntry(bet(), board, 0.0f);

    // Chip modes add half the start pot (3 + 5 = 8, -1 + 5 = 4). ICM subtracts the seat figure (3
    // - 0.25 = 2.75, -1 - 0.5 = -1.5).
    const struct {
        qint32 mode;
        float player1;
        float player2;
    } cases[] = {
        {ICMConfig::NoIcm, 8.0f, 4.0f},
        {ICMConfig::Rake, 8.0f, 4.0f},
        {ICMConfig::Icm, 2.75f, -1.5f},
    };
    for (const auto& c : cases) {
        situation.icmConfig.mode = c.mode;
        const std::vector<float> row = BuildRunoutTable(check(), situation, seatEquity, {}).rows.at(ParseCard("3h"));
        EXPECT_EQ(row[2], c.player1) << c.mode;
        EXPECT_EQ(row[3], c.player2) << c.mode;
    }
}

// A node with no action children gives only the two EV columns, and here the row holds the entry's
// values 1 and 2 as stored.
TEST_F(RunoutTableTest, ANodeWithoutDecisionHasOnlyTheValueColumns)
{
    GameNode root;
    root.street = kRiver;
    SetBoard(situation, {"Ah", "Kd", "7c", "2s"});
    AddEntry(&root, Board({"Ah", "Kd", "7c", "2s", "3h"}), 12.0f, 1.0f, 2.0f);

    const RunoutTable table = BuildRunoutTable(&root, situation, seatEquity, {});

    EXPECT_EQ(table.columns, (std::vector<QString>{"Player1 EV", "Player2 EV"}));
    EXPECT_EQ(table.rows.at(ParseCard("3h")), (std::vector<float>{1.0f, 2.0f}));
}

// Only a flop with figures for every action gets a row: complete gives one, partial lacks the bet,
// and missing has no figures at all.
TEST_F(RunoutTableTest, FlopRowsComeFromTheGatheredFiguresOfEachStoredFlopByItsClass)
{
    build(kFlop);
    const BoardMask complete = Board({"Ah", "Kd", "7c"});
    const BoardMask partial = Board({"2s", "2d", "9h"});
    const BoardMask missing = Board({"Qs", "Js", "Ts"});
    for (BoardMask flop : {complete, partial, missing})
        situation.pathFlops[flop] = QStringLiteral("flop.bin");
    FlopRunoutFigures figures;
    figures[{complete, check()}] = {{4.0f, 5.0f}, 60.0f};
    figures[{complete, bet()}] = {{0.0f, 0.0f}, 40.0f};
    figures[{partial, check()}] = {{1.0f, 1.0f}, 100.0f};   // the bet has none: no row

    const RunoutTable table = BuildRunoutTable(check(), situation, seatEquity, figures);

    // The row is keyed by the flop's index and holds the check and bet shown figures, then the
    // check's two values.
    const std::map<int, std::vector<float>> expected{{FlopIndexMap.value(complete), {60.0f, 40.0f, 4.0f, 5.0f}}};
    EXPECT_EQ(table.rows, expected);
}

// Without flops stored in pathFlops there is nothing to look up, so the table has no rows.
TEST_F(RunoutTableTest, NoStoredFlopsGiveAnEmptyFlopTable)
{
    build(kFlop);
    EXPECT_TRUE(BuildRunoutTable(check(), situation, seatEquity, {}).rows.empty());
}

namespace {

// The card walk of the builder with a refresh that records the board it is asked for.
class RunoutWalkTest : public ::testing::Test {
protected:
    struct Visit {
        int street;
        int card;
        BoardMask view;
    };

    // Runs the walk and sets stop after stopAfter visits; with -1 it never stops early.
    void run(int street, int stopAfter = -1)
    {
        node.street = street;
        RunoutAggregation::Window window{situation, viewBoardMask, &node,
                                         [this, stopAfter](int refreshed) {
                                             // Records the refreshed street, the card in board
                                             // slot street + 2, and the view mask at the time of
                                             // the refresh.
                                             visits.push_back({refreshed, situation.boardCards[refreshed + 2], viewBoardMask});
                                             if (int(visits.size()) == stopAfter)
                                                 stop = true;
                                         },
                                         [](GameNode*) { FAIL() << "the card walk drops no results"; },
                                         [this](int percent) { progress.push_back(percent); }};
        FlopRunoutFigures figures;
        // A placeholder figure that the walk must clear.
        figures[{1, nullptr}] = {};
        RunoutAggregation(window, stop).Run(figures);
        // The card walk empties the figures it was given.
        EXPECT_TRUE(figures.empty());
    }

    std::vector<int> visitedCards() const
    {
        std::vector<int> cards;
        for (const Visit& visit : visits)
            cards.push_back(visit.card);
        return cards;
    }

    GameNode node;
    SituationContext situation;
    BoardMask viewBoardMask = 0;
    std::atomic<bool> stop{false};
    std::vector<Visit> visits;
    std::vector<int> progress;
};

} // namespace

// On the river, every card off the turn board is visited in card order, including the 9h on show.
// Each visit comes with the view mask of the turn board plus that card.
TEST_F(RunoutWalkTest, RiverVisitsEveryCardOffTheTurnBoardInOrderAndPutsTheBoardBack)
{
    SetBoard(situation, {"Ah", "Kd", "7c", "2s", "9h"});
    const int before[kBoardCardCount] = {situation.boardCards[0], situation.boardCards[1], situation.boardCards[2],
                                         situation.boardCards[3], situation.boardCards[4]};
    run(kRiver);

    const BoardMask turn = Board({"Ah", "Kd", "7c", "2s"});
    std::vector<int> expected;
    for (int card = 0; card < kCardCount; ++card)
        if (!(turn & CardBit(card)))
            expected.push_back(card);
    EXPECT_EQ(visitedCards(), expected);   // 9h, the river on show, among them
    for (const Visit& visit : visits) {
        EXPECT_EQ(visit.street, kRiver);
        EXPECT_EQ(visit.view, turn | CardBit(visit.card));
    }
    // There is one progress report per visit, running from 0 to 100.
    ASSERT_EQ(progress.size(), expected.size());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    // The board slots are as they were before the walk.
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(situation.boardCards)));
}

// With four cards dealt, the turn walk visits the 49 cards off the flop.
TEST_F(RunoutWalkTest, TurnWithTheLastCardOnTheFlopNeverReportsAHundred)
{
    SetBoard(situation, {"Ac", "Kd", "7h", "2s"});
    run(kTurn);

    ASSERT_EQ(visits.size(), 49u);
    for (const Visit& visit : visits)
        EXPECT_EQ(visit.street, kTurn);
    // The last report is 100 * 50 / 51, which integer division makes 98.
    EXPECT_EQ(progress.back(), 100 * 50 / 51);
    // The turn slot is put back to 2s.
    EXPECT_EQ(situation.boardCards[3], ParseCard("2s"));
}

// Stop is set during the third refresh, and the walk ends after it without a fourth.
TEST_F(RunoutWalkTest, StopEndsTheWalkAfterTheBoardInHand)
{
    SetBoard(situation, {"Ah", "Kd", "7c", "2s"});
    run(kRiver, 3);

    EXPECT_EQ(visitedCards(), (std::vector<int>{0, 1, 3}));   // 2s is on the board
    // The river slot is left empty again after the stop.
    EXPECT_EQ(situation.boardCards[4], kNoCard);
}

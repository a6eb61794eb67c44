/*
 * Checks the plain-text hover tooltips for a hand and for a cell of hands. The text starts with a
 * block of hand, combos and equity, with the values right-aligned to the widest one. A
 * tab-separated table of actions follows, each column padded to its widest cell, with lines joined
 * by CR LF and no line end after the last. Action labels lose their first word, the player name.
 */
#include "widgets/cards/HandTooltip.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(HandTooltipTest, BlocksArePaddedPerColumn)
{
    // Played shows the action's share as a percentage and in combos, 0.375 × 2.0 = 0.75. EV has a
    // sign and three decimals, and "-12.500" sets that column's width at seven.
    const QString text = HandTooltipText(QStringLiteral("AKs"), 2.0, 0.6125,
                                         {{QStringLiteral("Player1 Check"), 0.0, 0.5},
                                          {QStringLiteral("Player1 Bet 6.6"), 1.25, 0.375},
                                          {QStringLiteral("Player2 Fold"), -12.5, 0.125}});
    EXPECT_EQ(text.toStdString(),
              "Hand:     AKs\r\n"
              "Combos:  2.00\r\n"
              "Equity: 61.25\r\n"
              "Action \t     EV\t       Played\r\n"
              "Check  \t  0.000\t50.00% (1.00)\r\n"
              "Bet 6.6\t +1.250\t37.50% (0.75)\r\n"
              "Fold   \t-12.500\t12.50% (0.25)");
}

TEST(HandTooltipTest, WithoutActionsOnlyTheHeaderRowFollows)
{
    // With no action rows, the column header row is not padded at all.
    EXPECT_EQ(HandTooltipText(QStringLiteral("22"), 6.0, 1.0, {}).toStdString(),
              "Hand:       22\r\nCombos:   6.00\r\nEquity: 100.00\r\nAction\tEV\tPlayed");
}

// Figures that are no finite number (a cell of zero weight, damaged results) stay empty
// rather than showing "nan" or "inf"; the columns stay aligned around them.
TEST(HandTooltipTest, FiguresThatAreNoFiniteNumberStayEmpty)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // An empty figure is still padded, so "Equity:" is followed by four spaces to match the width
    // of "1.00". A Played share of infinity also blanks the combos in brackets.
    EXPECT_EQ(HandTooltipText(QStringLiteral("AA"), 1.0, nan,
                              {{QStringLiteral("Call"), inf, 0.5},
                               {QStringLiteral("Fold"), -inf, nan},
                               {QStringLiteral("Raise"), nan, inf},
                               {QStringLiteral("Limp"), 2.0, 0.25}})
                  .toStdString(),
              "Hand:     AA\r\n"
              "Combos: 1.00\r\n"
              "Equity:     \r\n"
              "Action\t    EV\t       Played\r\n"
              "Call  \t      \t50.00% (0.50)\r\n"
              "Fold  \t      \t             \r\n"
              "Raise \t      \t             \r\n"
              "Limp  \t+2.000\t25.00% (0.25)");
}

// Every action with a record gets its row, however many the decision has: figures weighted by
// each action's own reach over the shown weight.
TEST(HandTooltipTest, CellTextListsEveryActionWeightedByItsReach)
{
    const std::vector<int> hands{0, 1};
    NodeInfo shown;
    shown.absoluteWeights[0] = 1.0f;
    shown.absoluteWeights[1] = 0.5f;
    shown.equity[0] = 0.5f;
    shown.equity[1] = 0.8f;
    std::vector<NodeInfo> records(7);
    std::vector<ActionRecord> actions;
    for (std::size_t k = 0; k < records.size(); ++k) {
        NodeInfo& record = records[k];
        record.absoluteWeights[0] = 1.0f;
        record.absoluteWeights[1] = 0.5f;
        // Only the last action is ever played: fully by hand 0 and half the time by hand 1.
        record.strategy[0] = k == 6 ? 1.0f : 0.0f;
        record.strategy[1] = k == 6 ? 0.5f : 0.0f;
        record.EV[0] = float(k);
        record.EV[1] = float(k);
        // records was sized before the loop and never grows, so the pointers taken here stay
        // valid.
        actions.push_back({QStringLiteral("Player2 Raise %1").arg(k), &record});
    }
    const QStringList lines =
        CellTooltipText(QStringLiteral("AKs"), hands, shown, actions).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3 + 1 + 7);
    EXPECT_EQ(lines[1].toStdString(), "Combos:  1.50");
    EXPECT_EQ(lines[2].toStdString(), "Equity: 60.00");   // (1 * 0.5 + 0.5 * 0.8) / 1.5
    EXPECT_EQ(lines[4].toStdString(), "Raise 0\t 0.000\t 0.00% (0.00)");
    // 1 * 1 + 0.5 * 0.5 of 1.5 combos play the last raise.
    EXPECT_EQ(lines[10].toStdString(), "Raise 6\t+6.000\t83.33% (1.25)");
}

} // namespace

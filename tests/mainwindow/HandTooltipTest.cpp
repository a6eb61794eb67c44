/*
 * Checks the text the hand tooltip builds from a hand, its combos, its equity and its actions. The
 * header labels are padded to one width, the action rows form a tab-separated table whose columns
 * are padded to their widest cell, and rows are joined by CRLF with no break after the last one.
 */
#include "mainwindow/HandTooltip.h"

#include <gtest/gtest.h>

namespace {

TEST(HandTooltipTest, BlocksArePaddedPerColumn)
{
    // The player's name before each action is dropped, equity 0.6125 shows as 61.25, and Played
    // shows the frequency and then the frequency times the combos: 0.375 of 2.00 combos gives
    // "37.50% (0.75)".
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
    EXPECT_EQ(HandTooltipText(QStringLiteral("22"), 6.0, 1.0, {}).toStdString(),
              "Hand:       22\r\nCombos:   6.00\r\nEquity: 100.00\r\nAction\tEV\tPlayed");
}

} // namespace

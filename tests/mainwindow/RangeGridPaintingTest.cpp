/*
 * Checks the range-grid painting helpers as plain functions: colour blending, the colour each show
 * mode takes from a palette, the reset palette, action colours by name, bar widths, fill heights,
 * cell names, and the hit tests for grid cells, board slots and legend rows. The show-mode cases
 * build their palette with ResetPalette, so each index names a reset colour.
 */
#include "mainwindow/RangeGridPainting.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the reset colour of each entry in order, so p[k] is PaletteResetColour(k).
std::vector<QColor> ResetPalette()
{
    std::vector<QColor> palette;
    for (int entry = 0; entry < kActionColourCount; ++entry)
        palette.push_back(PaletteResetColour(entry));
    return palette;
}

TEST(RangeGridPaintingTest, BlendRunsComponentwiseFromOneColourToTheOther)
{
    const QColor a(255, 255, 255);
    const QColor b(165, 166, 255);
    EXPECT_EQ(Blend(a, b, 0.0), a);
    EXPECT_EQ(Blend(a, b, 1.0), b);
    // Halfway is the componentwise mean rounded: (255+165)/2 = 210 and (255+166)/2 = 210.5, which
    // comes out 211. Factors beyond 0 or 1 are clamped to the end colours.
    EXPECT_EQ(Blend(a, b, 0.5), QColor(210, 211, 255));
    EXPECT_EQ(Blend(a, b, 2.0), b);
    EXPECT_EQ(Blend(a, b, -1.0), a);
    // At factor 1 the result is opaque although the start colour's alpha is 10.
    EXPECT_EQ(Blend(QColor(0, 0, 0, 10), b, 1.0).alpha(), 255);
}

TEST(RangeGridPaintingTest, ShowModeColours)
{
    const std::vector<QColor> palette = ResetPalette();
    const QColor* p = palette.data();
    // Played: 0.99 is already always played in the grid, not yet in the category bars.
    EXPECT_EQ(PlayedColour(p, 0.99), p[3]);
    EXPECT_EQ(PlayedColour(p, 1.0), p[3]);
    EXPECT_EQ(PlayedColour(p, 0.989), Blend(p[4], p[3], 0.989));
    EXPECT_NE(PlayedColour(p, 0.989), p[3]);
    EXPECT_EQ(PlayedColour(p, 0.0), p[4]);
    // Without the grid flag 0.99 still blends, and the full colour needs 0.995.
    EXPECT_EQ(PlayedColour(p, 0.99, false), Blend(p[4], p[3], 0.99));
    EXPECT_EQ(PlayedColour(p, 0.995, false), p[3]);
    // EV: the largest mean gets the full colour; zero is white.
    EXPECT_EQ(EvColour(p, 2.0, 2.0, -1.0), p[5]);
    // Positive values move from white toward entry 5 by their share of the largest mean: 1.0 of
    // 2.0 gives a half blend.
    EXPECT_EQ(EvColour(p, 1.0, 2.0, -1.0), Blend(Qt::white, p[5], 0.5));
    EXPECT_EQ(EvColour(p, -1.0, 2.0, -1.0), p[6]);
    EXPECT_EQ(EvColour(p, 0.0, 2.0, -1.0), QColor(Qt::white));
    // Zero gives white even when both bounds are 0.01.
    EXPECT_EQ(EvColour(p, 0.0, 0.01, 0.01), QColor(Qt::white));
    // Equity: low, middle and high entries at 0, 0.5 and 1.
    EXPECT_EQ(EquityColour(p, 0.0), p[2]);
    EXPECT_EQ(EquityColour(p, 0.5), p[1]);
    EXPECT_EQ(EquityColour(p, 1.0), p[0]);
    // 0.25 lies halfway between the low and middle entries, so the blend factor is 0.5.
    EXPECT_EQ(EquityColour(p, 0.25), Blend(p[2], p[1], 0.5));
}

TEST(RangeGridPaintingTest, ResetPaletteKeepsTheUnusedEntriesEmpty)
{
    EXPECT_EQ(PaletteResetColour(13), QColor(143, 255, 175));
    EXPECT_EQ(PaletteResetColour(14), QColor(143, 255, 207));
    // Entries 7 and 15 reset to invalid colours.
    EXPECT_FALSE(PaletteResetColour(7).isValid());
    EXPECT_FALSE(PaletteResetColour(15).isValid());
}

TEST(RangeGridPaintingTest, ActionColoursByName)
{
    struct Case {
        std::vector<QString> names;
        std::vector<int> entries;
    };
    const Case cases[] = {
        {{"Player1 Check", "Player1 Bet 3.3"}, {8, 10}},
        {{"Player2 Fold", "Player2 Call", "Player2 Raise 10", "Player2 Allin"}, {9, 8, 10, 11}},
        {{"fold", "check"}, {10, 11}},   // the names are matched case-sensitively
        // Seven bets run past the five bet colours and start over.
        {{"Check", "B1", "B2", "B3", "B4", "B5", "B6", "B7"}, {8, 10, 11, 12, 13, 14, 10, 11}},
        {{}, {}},
    };
    // Check and Call take entry 8, Fold 9, and any other name counts as a bet taking 10 to 14 in
    // turn; Raise and Allin are bets too, so they get 10 and 11, and the lowercase names fall
    // through to bets.
    for (const Case& c : cases)
        EXPECT_EQ(ActionColourEntries(c.names), c.entries);
}

TEST(RangeGridPaintingTest, BarWidthsFillTheWidthWithTheLastTakingTheRest)
{
    struct Case {
        std::vector<double> values;
        int width;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {{1, 1, 1}, 35, {12, 12, 11}},
        {{0.2, 0.3, 0.5}, 115, {23, 35, 57}},
        {{3}, 35, {35}},
        {{0, 2, 0}, 35, {0, 35, 0}},
        {{0, 0}, 35, {}},
        {{}, 35, {}},
        {{1, 1, 1, 1, 1, 1, 1}, 35, {5, 5, 5, 5, 5, 5, 5}},
    };
    // Each width is the rounded share of the total and the last gets what is left: 35/3 = 11.67
    // rounds to 12 twice, leaving 35 - 24 = 11; 0.3 of 115 = 34.5 gives 35, leaving 57. A zero
    // total gives no widths.
    for (const Case& c : cases)
        EXPECT_EQ(BarWidths(c.values, c.width), c.widths) << c.values.size() << " values";
}

TEST(RangeGridPaintingTest, FillHeightByWeightMode)
{
    // Mode 0 fills the whole height. Mode 2 scales by the first weight: 0.5 of 32 is 16, and 0.01
    // of 32 comes to 0. Mode 1 scales by the first weight over the second: 0.1/0.4 of 32 is 8.
    EXPECT_EQ(FillHeight(0, 32, 0.1, 0.5), 32);
    EXPECT_EQ(FillHeight(2, 32, 0.5, 0.9), 16);
    EXPECT_EQ(FillHeight(2, 32, 0.01, 0.9), 0);
    EXPECT_EQ(FillHeight(1, 32, 0.4, 0.4), 32);
    EXPECT_EQ(FillHeight(1, 32, 0.1, 0.4), 8);
}

TEST(RangeGridPaintingTest, CellNamesRunAceFirstSuitedAboveTheDiagonal)
{
    // A cell index is 13 times one rank index plus the other, ace 0 to deuce 12; the two cells of
    // two ranks mirror each other, AKo at 1 and AKs at 13, T9o at 57 and T9s at 69.
    const std::pair<int, const char*> cases[] = {
        {0, "AA"}, {13, "AKs"}, {1, "AKo"}, {168, "22"}, {12, "A2o"}, {156, "A2s"}, {4 * 13 + 5, "T9o"}, {5 * 13 + 4, "T9s"},
    };
    for (const auto& [cell, name] : cases)
        EXPECT_EQ(GridCellName(cell), QLatin1String(name)) << cell;
}

TEST(RangeGridPaintingTest, HitTests)
{
    // The hit test depends on which cells hold hands, so the cases fill AA, AKs, KK and 22 and
    // leave all others empty.
    std::vector<int> cellHands[kGridCellCount];
    cellHands[0] = {1};     // AA
    cellHands[13] = {2};    // AKs
    cellHands[14] = {3};    // KK
    cellHands[168] = {4};   // 22
    struct GridCase {
        QPoint point;
        int cell;
    };
    const GridCase gridCases[] = {
        {{70, 90}, 0},    {{90, 72}, 13},  {{90, 104}, 14}, {{89, 104}, 0}, {{89, 105}, -1}, {{55, 72}, 0},   {{54, 72}, -1},
        {{509, 487}, 168}, {{510, 488}, 168}, {{511, 488}, -1}, {{30, 50}, -1},  {{300, 300}, -1},
    };
    for (const GridCase& c : gridCases)
        EXPECT_EQ(GridCellAt(20, 40, 35, 32, c.point, cellHands), c.cell) << c.point.x() << "," << c.point.y();
    // Without hands in AKs its left edge belongs to AA.
    cellHands[13].clear();
    EXPECT_EQ(GridCellAt(20, 40, 35, 32, {90, 72}, cellHands), 0);

    const std::pair<QPoint, int> slotCases[] = {
        {{20, 518}, 0}, {{60, 578}, 0}, {{61, 540}, -1}, {{70, 540}, 1}, {{260, 550}, 4},
        {{261, 550}, -1}, {{40, 517}, -1}, {{40, 579}, -1}, {{220, 518}, 4},
    };
    // Slot 0 covers x 20 to 60 and y 518 to 578 with both edges included; slot 4 runs from 220 to
    // 260, so slots sit 50 apart with a gap between them, where x 61 misses.
    for (const auto& [point, slot] : slotCases)
        EXPECT_EQ(BoardSlotAt(20, 518, 40, 60, point), slot) << point.x() << "," << point.y();

    const std::pair<QPoint, int> legendCases[] = {
        {{686, 376}, 0}, {{699, 389}, 0}, {{685, 380}, -1}, {{700, 380}, -1}, {{690, 375}, -1},
        {{690, 406}, 1}, {{690, 436}, 2}, {{690, 466}, -1},
    };
    // Row 0's box covers x 686 to 699 and y 376 to 389; later rows sit 30 lower, and with three
    // rows y 466 hits nothing.
    for (const auto& [point, row] : legendCases)
        EXPECT_EQ(LegendRowAt(680, 370, 3, point), row) << point.x() << "," << point.y();
}

} // namespace

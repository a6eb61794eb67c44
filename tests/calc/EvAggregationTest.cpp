/*
 * Checks AggregateFlopEvs, which reads each flop's saved EV file listed in the situation context.
 * For each flop it records every player's hand EVs and weights, plus a range-weighted mean EV. The
 * fixture sets three player ranges and writes three flop files, plus one listed flop that has no
 * file. It runs the aggregation with a stop flag and a progress callback the test can watch. The
 * tests check the means, the progress values, stopping, that the game tree is left unchanged, and
 * WeightedPlayerEv's precision.
 */
#include "calc/EvAggregation.h"

#include "model/cards/HandTables.h"
#include "model/tree/StrategyLookup.h"

#include "support/environment/TemporaryWorkingFolder.h"
#include "support/situations/EvAggregationSupport.h"
#include "support/situations/StrategiesBlockSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class EvAggregationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Clears all players' ranges as one block of kPlayerCount * kComboCount floats, relying on
        // the range table being laid out contiguously.
        std::fill_n(&ranges[0][0], kPlayerCount * kComboCount, 0.0f);
        // Range 0 holds AsAd at 1 and KsKd at 0.5, range 1 holds AsAd at 0.25 and 7h6h at 1, and
        // range 2 holds every combo at 1.
        ranges[0][HandIndex("AsAd")] = 1.0f;
        ranges[0][HandIndex("KsKd")] = 0.5f;
        ranges[1][HandIndex("AsAd")] = 0.25f;
        ranges[1][HandIndex("7h6h")] = 1.0f;
        std::fill(std::begin(ranges[2]), std::end(ranges[2]), 1.0f);
    }

    // Three solved flops and, between them in mask order, one whose file is missing.
    void writeFlops()
    {
        // Each file lists, per player, entries of hand, EV and weight; an empty list leaves that
        // player with no record on the flop.
        ASSERT_TRUE(WriteEvFlopFile(path("a.bin"), {"2c", "3d", "4h"},
                                    {{{{"AsAd", 10.0f, 1.0f}, {"KsKd", -4.0f, 0.5f}},
                                      {{"AsAd", 2.0f, 1.0f}, {"7h6h", 6.0f, 0.5f}},
                                      {}}}));
        ASSERT_TRUE(WriteEvFlopFile(path("b.bin"), {"5c", "8d", "Jh"},
                                    {{{{"AsAd", 1.0f, 1.0f}}, {{"7h6h", -3.0f, 1.0f}}, {{"KsKd", 5.0f, 1.0f}}}}));
        ASSERT_TRUE(WriteEvFlopFile(path("c.bin"), {"9c", "Td", "Qh"},
                                    {{{{"KsKd", 8.0f, 0.25f}},
                                      {{"AsAd", 0.5f, 2.0f}},
                                      {{"AsAd", -1.0f, 1.0f}, {"KsKd", 3.0f, 1.0f}}}}));
        context.pathFlops = {{flopA, path("a.bin")}, {flopB, path("b.bin")}, {flopC, path("c.bin")},
                             {missingFlop, path("missing.bin")}};
    }

    QString path(const char* name) const { return QDir(folder.path()).filePath(QLatin1String(name)); }

    // The progress values heard; `stopAfter` raises the stop flag after that many.
    std::vector<int> aggregate(int stopAfter = -1)
    {
        std::vector<int> heard;
        AggregateFlopEvs(context, applied.root, ranges, stop,
                         [&](int value) {
                             heard.push_back(value);
                             if (int(heard.size()) == stopAfter)
                                 stop = true;
                         },
                         records);
        return heard;
    }

    TemporaryWorkingFolder folder;
    PlayerRanges ranges;
    SituationContext context = EvFlopContext({"Ah", "Kd", "7c"});
    AppliedSituation applied = ApplyEvFlop(context);
    std::atomic<bool> stop{false};
    FlopEvMap records;

    const BoardMask flopA = Board({"2c", "3d", "4h"});
    const BoardMask flopB = Board({"5c", "8d", "Jh"});
    const BoardMask flopC = Board({"9c", "Td", "Qh"});
    const BoardMask missingFlop = Board({"2d", "9h", "Kc"});
};

TEST_F(EvAggregationTest, EachPlayersEvIsTheRangeAndWeightMeanOfTheFlop)
{
    writeFlops();
    const std::vector<int> progress = aggregate();

    // One value per listed flop, the missing one included: four flops give 0, 33, 66 and 100.
    EXPECT_EQ(progress, (std::vector<int>{0, 33, 66, 100}));
    ASSERT_EQ(records.size(), 3u);
    // NaN marks a player whose weighted sums are zero, as with range 2 on flopA.
    const float nan = std::nanf("");
    // (1*10*1 + 0.5*-4*0.5) / (1*1 + 0.5*0.5); (0.25*2*1 + 1*6*0.5) / (0.25*1 + 1*0.5); Player3
    // has no record on this flop.
    const struct {
        BoardMask flop;
        float playerEV[kPlayerCount];
    } expected[] = {
        {flopA, {7.2f, 3.5f / 0.75f, nan}},
        {flopB, {1.0f, -3.0f, 5.0f}},
        {flopC, {8.0f, 0.5f, 1.0f}},
    };
    // On flopC, range 2 gives (-1*1 + 3*1) / (1 + 1) = 1, and range 0 sees only KsKd, so its mean
    // is that hand's 8 whatever the weight.
    for (const auto& flop : expected) {
        ASSERT_EQ(records.count(flop.flop), 1u) << BoardToString(flop.flop).toStdString();
        const EvAggregationRecord& record = records.at(flop.flop);
        for (int player = 0; player < kPlayerCount; ++player) {
            if (std::isnan(flop.playerEV[player]))
                EXPECT_TRUE(std::isnan(record.playerEV[player])) << player;
            else
                EXPECT_FLOAT_EQ(record.playerEV[player], flop.playerEV[player]) << player;
        }
    }
    const EvAggregationRecord& a = records.at(flopA);
    // The hand's EV and weight are kept as written, and players without the hand on this flop get
    // weight 0.
    EXPECT_EQ(a.EV[0][HandIndex("KsKd")], -4.0f);
    EXPECT_EQ(a.handWeights[0][HandIndex("KsKd")], 0.5f);
    EXPECT_EQ(a.handWeights[1][HandIndex("KsKd")], 0.0f);
    EXPECT_EQ(a.handWeights[2][HandIndex("KsKd")], 0.0f);
    // The flop whose file is missing records nothing, not the flop before it.
    EXPECT_EQ(records.count(missingFlop), 0u);
}

TEST_F(EvAggregationTest, TheTreeIsLeftAsItWas)
{
    writeFlops();
    const BoardMask board = applied.root->boardMask;
    GameNode* child = applied.root->children.front();
    // Marks the tree where the aggregation must leave things untouched: an EV on the child, plus a
    // restore flag and one restore entry on the root.
    child->strategies[board].EV[5] = 2.5f;
    const NodeInfo* shown = &child->strategies[board];
    applied.root->restoreFlag = 1;
    applied.root->restores[board].emplace_back().firstValue = 3;

    aggregate();

    EXPECT_EQ(applied.root->boardMask, board);
    ASSERT_EQ(child->strategies.size(), 1u);
    EXPECT_EQ(&child->strategies.at(board), shown);   // a pointer to an entry still holds
    EXPECT_EQ(shown->EV[5], 2.5f);
    EXPECT_TRUE(applied.root->strategies.empty());
    EXPECT_EQ(applied.root->restoreFlag, 1);
    ASSERT_EQ(applied.root->restores.at(board).size(), 1u);
    EXPECT_EQ(applied.root->restores.at(board)[0].firstValue, 3);
}

TEST_F(EvAggregationTest, StopEndsAfterTheCurrentFlopAndKeepsWhatWasGathered)
{
    writeFlops();
    // Stop is raised on the second progress value; flopB is still recorded, and nothing after it.
    const std::vector<int> progress = aggregate(2);
    EXPECT_EQ(progress, (std::vector<int>{0, 33}));
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(records.count(flopA), 1u);
    EXPECT_EQ(records.count(flopB), 1u);
}

TEST_F(EvAggregationTest, ASingleFlopSendsNoProgress)
{
    ASSERT_TRUE(WriteEvFlopFile(path("b.bin"), {"5c", "8d", "Jh"}, {{{{"AsAd", 1.0f, 1.0f}}, {}, {}}}));
    context.pathFlops = {{flopB, path("b.bin")}};
    // With one flop there is no progress value at all, not even 0.
    EXPECT_TRUE(aggregate().empty());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.at(flopB).playerEV[0], 1.0f);
}

TEST(WeightedPlayerEvTest, ProductsInSinglePrecisionSumsInDouble)
{
    std::vector<float> weights(kComboCount, 0.0f);
    std::vector<float> ev(kComboCount, 0.0f);
    std::vector<float> range(kComboCount, 0.0f);
    // 1e8 + 1 - 1e8 is 1 in double, but 0 if the terms were added in single precision.
    weights[0] = weights[1] = weights[2] = 1.0f;
    range[0] = range[1] = range[2] = 1.0f;
    ev[0] = 1e8f;
    ev[1] = 1.0f;
    ev[2] = -1e8f;
    // Three weights of 1 with ranges of 1 give a divisor of 3, so the mean is 1 / 3.
    EXPECT_FLOAT_EQ(WeightedPlayerEv(weights.data(), ev.data(), range.data()), 1.0f / 3.0f);
    std::fill(range.begin(), range.end(), 0.0f);
    // With every range at 0 both sums are 0, and 0 / 0 gives NaN rather than 0.
    EXPECT_TRUE(std::isnan(WeightedPlayerEv(weights.data(), ev.data(), range.data())));
}

} // namespace

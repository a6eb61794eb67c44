#include "engine/preflop/FlopDeal.h"

#include "model/cards/HandTables.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

class FlopDealTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

} // namespace

// A class's chance is its weight times its size: the default list deals every flop equally.
TEST_F(FlopDealTest, SharesFollowWeightTimesClassSize)
{
    const FlopWeightList list = {
        {CardsToMask({ParseCard("Ah"), ParseCard("Kd"), ParseCard("7c")}), 1.0f},   // rainbow: 24 flops
        {CardsToMask({ParseCard("2h"), ParseCard("2d"), ParseCard("2s")}), 3.0f},   // trips: 4 flops
        {CardsToMask({ParseCard("5h"), ParseCard("6h")}), 1.0f},                    // no flop
        {CardsToMask({ParseCard("9h"), ParseCard("8h"), ParseCard("7h")}), 0.0f},   // weight 0
    };
    const FlopDeal deal(list);
    ASSERT_EQ(deal.Flops().size(), 2u);
    EXPECT_EQ(deal.Flops()[0].members.size(), 24u);
    EXPECT_EQ(deal.Flops()[1].members.size(), 4u);
    EXPECT_NEAR(deal.Flops()[0].share, 24.0 / 36.0, 1e-12);
    EXPECT_NEAR(deal.Flops()[1].share, 12.0 / 36.0, 1e-12);

    int flops = 0;
    for (int index = 0; index < kCanonicalFlopCount; ++index)
        flops += int(FlopDeal::ClassMembers(CanonicalFlopMask(index)).size());
    EXPECT_EQ(flops, 22100);
}

// Averaging over the suit renamings keeps what is the same for every combo of a hand class
// and spreads what is not evenly over the class.
TEST_F(FlopDealTest, SuitAverageSpreadsOverTheHandClass)
{
    std::vector<float> values(kComboCount, 0.0f);
    const int ahad = ComboIndexOfCards[ParseCard("Ah")][ParseCard("Ad")];
    values[size_t(ahad)] = 6.0f;
    std::vector<float> averaged(kComboCount);
    FlopDeal::SuitAverage(values.data(), averaged.data());
    for (int combo = 0; combo < kComboCount; ++combo) {
        const bool aces = CardRank(ComboCards[combo][0]) == 12 && CardRank(ComboCards[combo][1]) == 12;
        EXPECT_FLOAT_EQ(averaged[size_t(combo)], aces ? 1.0f : 0.0f) << combo;
    }
    std::vector<float> again(kComboCount);
    FlopDeal::SuitAverage(averaged.data(), again.data());
    EXPECT_EQ(again, averaged);
}

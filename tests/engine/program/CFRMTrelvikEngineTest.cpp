// The CFRM engine program over its pipes, driven as the main window's CFRM runner drives it:
// header {algorithm, accuracy, abstraction, flags}, then loadNextStreet and numCPU.

#include "engine/program/EngineSession.h"
#include "engine/solver/CardAbstraction.h"

#include "support/engines/EngineProgramSupport.h"
#include "support/engines/EngineSpotSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kCfrmEngine = QStringLiteral(TRELVIK_CFRM_ENGINE_PROGRAM);
constexpr quint8 kEscfr = 0;
constexpr quint8 kCscfr = 1;
constexpr quint8 kLow = 0;
constexpr qint32 kNumCpu = 2;

class CFRMTrelvikEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

QByteArray CfrmRequest(EngineSpot& spot, quint8 algorithm, quint8 abstraction, qint32 loadNextStreet = 0)
{
    return StreamRequestBytes(CompressedOrEmpty(spot.TreeBufferBytes()), {algorithm, kLow, abstraction, 4},
                              loadNextStreet, kNumCpu);
}

TEST_F(CFRMTrelvikEngineTest, EachAlgorithmSolvesAThreeWayRiverToTheTarget)
{
    for (quint8 algorithm : {kEscfr, kCscfr}) {
        SCOPED_TRACE(algorithm);
        RunningEngine engine(kCfrmEngine);
        ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
        std::unique_ptr<EngineSpot> spot = ThreeWayRiverSpot();
        const EngineExchange exchange = engine.Calculate(CfrmRequest(*spot, algorithm, CardAbstraction::Small), Continue);
        ASSERT_EQ(exchange.Last().code, ResultMessage);
        EXPECT_FALSE(exchange.Has(QueuedMessage));
        ReadBackResult(*spot, exchange);
        ExpectStreetFilled(*spot);
        EXPECT_LE(RootNashDistance(*spot), EngineSession::AccuracyOf(kLow).targetNashDistance);
    }
}

// What the two engines report is measured the same way, on the whole game: with no
// abstraction the sampling engine reaches the target the local engine reaches.
TEST_F(CFRMTrelvikEngineTest, PerfectAbstractionOnATurnReachesTheLocalEnginesQuality)
{
    const double target = EngineSession::AccuracyOf(kLow).targetNashDistance;
    std::unique_ptr<EngineSpot> local = HeadsUpTurnSpot();
    {
        RunningEngine engine(QStringLiteral(TRELVIK_ENGINE_PROGRAM));
        ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
        const EngineExchange exchange = engine.Calculate(RequestBytes(CompressedOrEmpty(local->TreeBufferBytes()), kLow), Continue);
        ASSERT_EQ(exchange.Last().code, ResultMessage);
        ReadBackResult(*local, exchange);
    }
    std::unique_ptr<EngineSpot> sampled = HeadsUpTurnSpot();
    {
        RunningEngine engine(kCfrmEngine);
        ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
        const EngineExchange exchange = engine.Calculate(CfrmRequest(*sampled, kEscfr, CardAbstraction::Perfect), Continue);
        ASSERT_EQ(exchange.Last().code, ResultMessage);
        ReadBackResult(*sampled, exchange);
        ExpectStreetFilled(*sampled);
    }
    EXPECT_LE(RootNashDistance(*local), target);
    EXPECT_LE(RootNashDistance(*sampled), target);
    const NodeInfo* localRoot = EntryOf(local->root, local->Board());
    const NodeInfo* sampledRoot = EntryOf(sampled->root, sampled->Board());
    ASSERT_TRUE(localRoot && sampledRoot);
    // Both near the same equilibrium: the root values differ by little more than the targets.
    for (int p = 0; p < 2; ++p)
        EXPECT_NEAR(localRoot->nodeValues[p], sampledRoot->nodeValues[p], 2.0 * target / 100.0 * local->root->pot);
}

// With "Load next street info" a turn in buckets comes back for every river card, each
// with the strategies of its bucket.
TEST_F(CFRMTrelvikEngineTest, AbstractedTurnComesBackForEveryRiverCard)
{
    RunningEngine engine(kCfrmEngine, kFrequentProgress);
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
    std::unique_ptr<EngineSpot> spot = HeadsUpTurnSpot();
    int progress = 0;
    const EngineExchange exchange = engine.Calculate(CfrmRequest(*spot, kCscfr, CardAbstraction::Small, 1),
                                                     [&progress](float) { return ++progress < 10 ? ContinueAnswer : StopAnswer; });
    ASSERT_EQ(exchange.Last().code, ResultMessage);
    ReadBackResult(*spot, exchange);
    ExpectStreetFilled(*spot);

    const BoardMask board = spot->Board();
    int rivers = 0;
    ForEachNode(spot->root, [&](GameNode* node) {
        if (node->street != kRiver || node->parent->type != kEndOfStreet || node->type != kDecision)
            return;
        for (int card = 0; card < kCardCount; ++card) {
            if (board & CardBit(card))
                continue;
            for (GameNode* child : node->children)
                ASSERT_EQ(child->strategies.count(board | CardBit(card)), 1u) << child->name.toStdString() << " card " << card;
            ++rivers;
        }
    });
    EXPECT_GT(rivers, 0);
}

} // namespace

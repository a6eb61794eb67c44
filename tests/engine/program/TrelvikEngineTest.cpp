// The engine program over its pipes, driven as the main window's local runner drives it.

#include "engine/program/EngineSession.h"

#include "platform/Platform.h"
#include "support/engines/EngineProgramSupport.h"
#include "support/engines/EngineSpotSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Accuracy "Very High": a target the wide spot does not reach within these tests.
constexpr quint8 kVeryHigh = 3;
// The wide spot measures its first distance after 20 iterations and runs 50 to 70 a second on
// eight idle cores: a stop answered to the first progress message after that distance (50 ms)
// ends the solve well short of this, where the accuracy allows thousands and a stop seen late
// runs on. A busy machine only runs fewer.
constexpr qint32 kIterationsBeforeAStop = 100;
const QString kLocalEngine = QStringLiteral(TRELVIK_ENGINE_PROGRAM);

class TrelvikEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

QByteArray RequestOf(EngineSpot& spot, quint8 accuracy = 1)
{
    return RequestBytes(CompressedOrEmpty(spot.TreeBufferBytes()), accuracy);
}

// The status word comes unasked: nothing is written to the engine before it is read.
TEST_F(TrelvikEngineTest, StatusWordComesUnaskedAndARiverIsSolved)
{
    RunningEngine engine(kLocalEngine);
    EXPECT_EQ(engine.ReadWord(kStatusWaitMs), 1);

    std::unique_ptr<EngineSpot> spot = ThreeWayRiverSpot();
    const EngineExchange exchange = engine.Calculate(RequestOf(*spot), Continue);
    ASSERT_EQ(exchange.Last().code, ResultMessage);
    EXPECT_FALSE(exchange.Has(QueuedMessage));
    ReadBackResult(*spot, exchange);
    ExpectStreetFilled(*spot);
    EXPECT_LE(RootNashDistance(*spot), EngineSession::AccuracyOf(1).targetNashDistance);
}

TEST_F(TrelvikEngineTest, StopAnswerEndsTheSolveWithAResult)
{
    RunningEngine engine(kLocalEngine, kFrequentProgress);
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
    std::unique_ptr<EngineSpot> spot = WideThreeWayRiverSpot();
    // As the window's tree view marks it, so that the result's restore values are read.
    spot->root->boardMask = spot->Board();
    // The stop waits for the first distance, which comes after some iterations however busy the
    // machine is: a stop answered to the first progress message may reach the engine before it
    // has finished one.
    bool stopped = false;
    const EngineExchange exchange = engine.Calculate(RequestOf(*spot, kVeryHigh), [&](float epsilon) {
        // No progress message after the stop: the engine stops, measures and delivers.
        EXPECT_FALSE(stopped) << "a progress message after the stop";
        stopped = !std::isnan(epsilon);
        return stopped ? StopAnswer : ContinueAnswer;
    });
    ASSERT_EQ(exchange.Last().code, ResultMessage);
    ASSERT_TRUE(stopped);
    ReadBackResult(*spot, exchange);
    ExpectStreetFilled(*spot);
    EXPECT_GT(RootNashDistance(*spot), EngineSession::AccuracyOf(kVeryHigh).targetNashDistance);
    // Counted in work rather than in seconds, which a busy machine stretches.
    ASSERT_EQ(spot->root->restoreFlag, 1);
    EXPECT_GT(spot->root->restoreValues[0], 0);
    EXPECT_LE(spot->root->restoreValues[0], kIterationsBeforeAStop);
}

TEST_F(TrelvikEngineTest, ThresholdStopComesOnceTheEpsilonIsBelowIt)
{
    constexpr float kThreshold = 1.5f;
    RunningEngine engine(kLocalEngine, kFrequentProgress);
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
    std::unique_ptr<EngineSpot> spot = WideThreeWayRiverSpot();
    std::vector<float> answeredAt;
    bool stopped = false;
    const EngineExchange exchange = engine.Calculate(RequestOf(*spot, kVeryHigh), [&](float epsilon) {
        EXPECT_FALSE(stopped) << "a progress message after the stop";
        answeredAt.push_back(epsilon);
        stopped = kThreshold > epsilon;
        return stopped ? StopAnswer : ContinueAnswer;
    });
    ASSERT_EQ(exchange.Last().code, ResultMessage);
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(exchange.Has(EpsilonMessage));
    ReadBackResult(*spot, exchange);
    ExpectStreetFilled(*spot);
    EXPECT_LT(RootNashDistance(*spot), 1.5 * kThreshold);
}

TEST_F(TrelvikEngineTest, MalformedStreamsAreRefusedAndTheNextRequestIsServed)
{
    RunningEngine engine(kLocalEngine);
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
    std::unique_ptr<EngineSpot> spot = PolarisedRiverSpot();
    QByteArray damaged = spot->TreeBufferBytes();
    SetI32At(damaged, 0, TreeBufferVersion + 1);
    const StreamMessage refusal{ErrorMessage, 0, InitializationError};
    for (const QByteArray& bad : {QByteArray("this is not a session tag"), RequestBytes(CompressedOrEmpty(damaged))}) {
        const EngineExchange refused = engine.Calculate(bad, Continue);
        EXPECT_EQ(refused.messages, std::vector<StreamMessage>{refusal});
    }
    const EngineExchange served = engine.Calculate(RequestOf(*spot), Continue);
    ASSERT_EQ(served.Last().code, ResultMessage);
    ReadBackResult(*spot, served);
    ExpectStreetFilled(*spot);
}

TEST_F(TrelvikEngineTest, MemoryRefusalCarriesTheMegabytesNeeded)
{
    RunningEngine engine(kLocalEngine, {QStringLiteral("--available-memory-mb"), QStringLiteral("1")});
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
    std::unique_ptr<EngineSpot> spot = PolarisedRiverSpot();
    const EngineExchange exchange = engine.Calculate(RequestOf(*spot), Continue);
    EXPECT_EQ(exchange.messages, (std::vector<StreamMessage>{{ErrorMessage, 0, NotEnoughMemoryError}}));
    EXPECT_GT(exchange.memoryNeeded, 1);
    EXPECT_LT(exchange.memoryNeeded, 1000);
}

// Player2 is locked to always call his AcQs; the hands outside his range are marked so.
// Against a calling station Player1 stops bluffing and his nuts earn the bet: 20.
TEST_F(TrelvikEngineTest, LockedStrategiesAreEchoedAsLocked)
{
    std::unique_ptr<EngineSpot> spot = PolarisedRiverSpot();
    GameNode* bet = Follow(spot->root, {"Player1 Bet 10.00"});
    ASSERT_NE(bet, nullptr) << DumpTree(spot->root).toStdString();
    const BoardMask board = spot->Board();
    std::vector<bool> inRange(kComboCount);
    for (int combo = 0; combo < kComboCount; ++combo)
        inRange[size_t(combo)] = spot->ranges[1][size_t(combo)] > 0.0f;
    for (GameNode* action : bet->children) {
        NodeInfo lock;
        lock.hasStrategy = 1;
        lock.locked = 1;
        lock.boardMask = board;
        lock.handMask = inRange;
        std::fill(std::begin(lock.strategy), std::end(lock.strategy), action->name.contains("Call") ? 1.0f : 0.0f);
        action->strategies[board] = lock;
    }

    RunningEngine engine(kLocalEngine);
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
    const QByteArray request = RequestOf(*spot, kVeryHigh);
    for (GameNode* action : bet->children)
        action->strategies.clear();
    const EngineExchange exchange = engine.Calculate(request, Continue);
    ASSERT_EQ(exchange.Last().code, ResultMessage);
    ReadBackResult(*spot, exchange);
    ExpectStreetFilled(*spot);

    const int catcher = ComboIndexOfCards[ParseCard("Ac")][ParseCard("Qs")];
    for (GameNode* action : bet->children) {
        const NodeInfo* entry = EntryOf(action, board);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->locked, 1);
        EXPECT_EQ(entry->handMask, inRange);
        EXPECT_EQ(entry->strategy[catcher], action->name.contains("Call") ? 1.0f : 0.0f);
    }
    const NodeInfo* betEntry = EntryOf(bet, board);
    ASSERT_NE(betEntry, nullptr);
    EXPECT_EQ(betEntry->locked, 0);
    for (int combo = 0; combo < kComboCount; ++combo) {
        if (spot->ranges[0][size_t(combo)] == 0.0f || (ComboMasks[combo] & board))
            continue;
        const bool nuts = CardRank(ComboCards[combo][0]) == CardRank(ComboCards[combo][1]);
        EXPECT_NEAR(betEntry->strategy[combo], nuts ? 1.0 : 0.0, 0.01) << combo;
        EXPECT_NEAR(betEntry->EV[combo], nuts ? 20.0 : -10.0, 0.02) << combo;
    }
}

} // namespace

// The main window narrows the engine's processors before each calculation; each calculation
// takes the count it finds then, not the one the engine started with.
TEST_F(TrelvikEngineTest, EachCalculationUsesTheProcessorsItIsGivenThen)
{
    if (Platform::AvailableProcessorCount() < 2)
        GTEST_SKIP() << "needs two processors";
    RunningEngine engine(kLocalEngine, {}, RunningEngine::Diagnostics::Kept);
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
    std::unique_ptr<EngineSpot> spot = PolarisedRiverSpot();
    for (int processors : {1, 2, 1}) {
        SCOPED_TRACE(processors);
        ASSERT_TRUE(Platform::SetProcessAffinity(engine.ProcessId(), processors));
        ASSERT_EQ(engine.Calculate(RequestOf(*spot), Continue).Last().code, ResultMessage);
        EXPECT_TRUE(engine.WroteDiagnostic(QStringLiteral("Solving on %1 threads").arg(processors).toUtf8()));
    }
}

#include "engine/program/MorvaskProtocol.h"

#include "model/cards/HandTables.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopStrategiesBlock.h"
#include "support/EngineProgramSupport.h"
#include "support/PreflopEngineSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class MorvaskProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

QByteArray Request(const QByteArray& tree, qint32 accuracy = MorvaskMiddle, qint32 saveFlops = 0, qint32 code = 0)
{
    QByteArray compressed;
    EXPECT_TRUE(CompressBlock(tree, compressed));
    QByteArray bytes;
    ByteWriter out(bytes);
    PutMorvaskRequest(out, {code, accuracy, saveFlops}, compressed);
    return bytes;
}

// Player1 folds, calls or goes all-in; the others answer; a river bet on two flops.
std::unique_ptr<PreflopGame> SmallGame()
{
    return MakePreflopGame({30, 30, 30}, {"AA,KK,AKs", "QQ,JJ,AQs", "TT,99,KQs"}, "AhKd7c\n8s8d2h:2", true);
}

// The strategies of every decision's children add up to 1 per hand; the root carries the
// Nash distances.
void ExpectWholeBlock(PreflopGame& game, const QByteArray& block)
{
    ASSERT_TRUE(ReadPreflopStrategies(game.context.records.nodeIdMap, block.constData(), block.size()));
    std::function<void(GameNode*)> check = [&](GameNode* n) {
        if (n->street != kPreflop)
            return;
        if (n->type == kDecision) {
            std::vector<double> sums(kComboCount, 0.0);
            for (GameNode* child : n->children) {
                ASSERT_EQ(child->strategies.count(0), 1u) << child->name.toStdString();
                const NodeInfo& info = child->strategies.at(0);
                for (int combo = 0; combo < kComboCount; ++combo) {
                    ASSERT_FALSE(std::isnan(info.baseStrategy[combo]) || std::isnan(info.baseEV[combo]));
                    sums[size_t(combo)] += info.baseStrategy[combo];
                }
            }
            for (double sum : sums)
                ASSERT_NEAR(sum, 1.0, 1e-4) << n->name.toStdString();
        }
        for (GameNode* child : n->children)
            check(child);
    };
    check(game.root);
    ASSERT_EQ(game.root->strategies.count(0), 1u);
    const NodeInfo& root = game.root->strategies.at(0);
    EXPECT_EQ(root.hasNashBlock, 1);
    EXPECT_GE(root.nashDistances[0], 0.0f);
}

} // namespace

TEST_F(MorvaskProgramTest, SolvesARequestAndAnswersWithTheStrategiesBlock)
{
    auto game = SmallGame();
    for (qint32 saveFlops : {0, 1}) {
        SCOPED_TRACE(saveFlops);
        EngineProgram engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM), kFrequentProgress);
        ASSERT_EQ(engine.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
        const EngineExchange exchange = engine.Calculate(Request(game->Buffer(), MorvaskLow, saveFlops), Continue);
        ASSERT_FALSE(exchange.messages.empty());
        EXPECT_EQ(exchange.messages.front().code, TimeoutMessage);
        ASSERT_EQ(exchange.messages.back().code, ResultMessage);
        ExpectWholeBlock(*game, exchange.block);
    }
}

// A stop on the first progress message still delivers a whole block.
TEST_F(MorvaskProgramTest, StopDeliversWhatItHas)
{
    auto game = SmallGame();
    EngineProgram engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM), {QStringLiteral("--progress-interval-ms"), QStringLiteral("1")});
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
    const EngineExchange exchange
        = engine.Calculate(Request(game->Buffer(), MorvaskHigh), [](float) { return StopAnswer; });
    ASSERT_TRUE(exchange.Has(ProgressMessage));
    ASSERT_EQ(exchange.messages.back().code, ResultMessage);
    ExpectWholeBlock(*game, exchange.block);
}

// Requests that cannot be used are refused with sub-code 0; the engine then serves the next.
TEST_F(MorvaskProgramTest, UnusableRequestsAreRefused)
{
    auto game = SmallGame();
    QByteArray cut = game->Buffer();
    cut.chop(700);   // into the node records
    const struct {
        const char* what;
        QByteArray request;
    } cases[] = {
        {"not zlib", [] {
             QByteArray bytes;
             ByteWriter out(bytes);
             PutMorvaskRequest(out, {}, QByteArray("not a zlib stream"));
             return bytes;
         }()},
        {"cut buffer", Request(cut)},
        {"unknown compression code", Request(game->Buffer(), MorvaskMiddle, 0, 3)},
        {"unknown accuracy", Request(game->Buffer(), 7)},
    };
    EngineProgram engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM), kFrequentProgress);
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EngineExchange exchange = engine.Calculate(c.request, Continue);
        ASSERT_FALSE(exchange.messages.empty());
        EXPECT_EQ(exchange.messages.back(), (StreamMessage{ErrorMessage, 0, InitializationError}));
    }
    const EngineExchange served = engine.Calculate(Request(game->Buffer(), MorvaskLow), Continue);
    ASSERT_FALSE(served.messages.empty());
    EXPECT_EQ(served.messages.back().code, ResultMessage);
}

// A wrong session tag leaves the request's extent unknown: sub-code 0, and the engine ends.
TEST_F(MorvaskProgramTest, AWrongTagIsRefusedAndEndsTheEngine)
{
    EngineProgram engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM));
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
    QByteArray bytes(16, '\x01');
    const EngineExchange exchange = engine.Calculate(bytes, Continue);
    ASSERT_EQ(exchange.messages.size(), 1u);
    EXPECT_EQ(exchange.messages.back(), (StreamMessage{ErrorMessage, 0, InitializationError}));
    EXPECT_TRUE(engine.Read(1, 2000).isEmpty());
}

// Without the memory the engine says how much more than the client's own figure per flop
// it needs, so that the client's message shows the engine's estimate.
TEST_F(MorvaskProgramTest, TooLittleMemoryIsReportedWithTheExtraMegabytes)
{
    auto game = SmallGame();
    EngineProgram engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM),
                         {QStringLiteral("--available-memory-mb"), QStringLiteral("0")});
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
    const EngineExchange exchange = engine.Calculate(Request(game->Buffer()), Continue);
    ASSERT_FALSE(exchange.messages.empty());
    EXPECT_EQ(exchange.messages.back(), (StreamMessage{ErrorMessage, 0, NotEnoughMemoryError}));
    PreflopSolver solver(game->input);
    const qint64 needed = (solver.MemoryEstimate() + (1 << 20) - 1) >> 20;
    const qint64 client = (2 * qint64(25749440) + 10720) >> 20;
    EXPECT_EQ(exchange.memoryNeeded, needed - client);
}

// A locked strategy is played and goes back locked, so that the window keeps the lock.
TEST_F(MorvaskProgramTest, LockedStrategiesArePlayedAndComeBackLocked)
{
    auto game = MakePreflopGame({10, 5, 10}, {"AA,72o", "KK", "QQ"}, "KhKd2h");
    GameNode* call = Follow(game->root, {"Player1 Call 10.00"});
    GameNode* fold = Follow(game->root, {"Player1 Fold"});
    ASSERT_TRUE(call && fold);
    for (GameNode* action : {call, fold}) {
        NodeInfo lock;
        lock.locked = 1;
        lock.hasStrategy = 1;
        std::fill(std::begin(lock.strategy), std::end(lock.strategy), action == fold ? 1.0f : 0.0f);
        action->strategies[0] = lock;
    }
    EngineProgram engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM), kFrequentProgress);
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
    const EngineExchange exchange = engine.Calculate(Request(game->Buffer()), Continue);
    ASSERT_FALSE(exchange.messages.empty());
    ASSERT_EQ(exchange.messages.back().code, ResultMessage);
    ExpectWholeBlock(*game, exchange.block);
    for (GameNode* action : {call, fold}) {
        const NodeInfo& info = action->strategies.at(0);
        EXPECT_EQ(info.locked, 1);
        EXPECT_EQ(info.baseStrategy[ComboIndexOfCards[ParseCard("Ah")][ParseCard("Ad")]], action == fold ? 1.0f : 0.0f);
    }
}

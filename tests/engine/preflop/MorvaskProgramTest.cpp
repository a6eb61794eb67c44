#include "engine/program/MorvaskProtocol.h"

#include "engine/program/MorvaskSession.h"
#include "model/cards/HandTables.h"
#include "model/formats/SituationFile.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopFlopTree.h"
#include "model/preflop/PreflopStrategiesBlock.h"
#include "model/tree/StrategyLookup.h"
#include "model/tree/TreeWalks.h"
#include "platform/Platform.h"
#include "support/engines/EngineProgramSupport.h"
#include "support/engines/PreflopEngineSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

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

// The strategies of every decision's children add up to 1 per hand. Where `measured`, every
// child carries its EV and the root the Nash distances; strategies stopped before the first
// measurement carry neither.
void ExpectWholeBlock(PreflopGame& game, const QByteArray& block, bool measured = true)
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
                ASSERT_EQ(info.hasEV, measured ? 1 : 0) << child->name.toStdString();
                for (int combo = 0; combo < kComboCount; ++combo) {
                    ASSERT_FALSE(std::isnan(info.baseStrategy[combo]) || (measured && std::isnan(info.baseEV[combo])));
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
    EXPECT_EQ(root.hasNashBlock, measured ? 1 : 0);
    EXPECT_GE(root.nashDistances[0], 0.0f);
}

// A solved flop file: the description names the flop, and its strategies file into the tree
// it holds, each decision's actions adding up to 1 for every hand that reaches it.
void ExpectSolvedFlop(const QString& path, BoardMask flop)
{
    float ranges[2] = {};
    int cards[kBoardCardCount] = {};
    int cardCount = 0;
    float effStack = 0.0f;
    float startPot = 0.0f;
    float epsilon = 0.0f;
    ASSERT_EQ(ReadTreeDescriptionFromFile(path, ranges, cards, cardCount, effStack, startPot, epsilon), 0);
    EXPECT_EQ(cardCount, 3);
    EXPECT_EQ(CardBit(cards[0]) | CardBit(cards[1]) | CardBit(cards[2]), flop);
    EXPECT_GT(ranges[0], 0.0f);
    EXPECT_GT(ranges[1], 0.0f);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ByteReader in(bytes);
    quint32 magic = 0;
    qint32 length = 0;
    QByteArray packed[2];
    ASSERT_TRUE(in.getU32(magic));
    EXPECT_EQ(magic, SituationDescriptionMagic);
    for (QByteArray& block : packed) {
        ASSERT_TRUE(in.getI32(length));
        block.resize(length);
        ASSERT_TRUE(in.getBytes(block.data(), length));
    }
    QByteArray tree;
    QByteArray strategies;
    ASSERT_TRUE(InflateBlock(packed[0], tree) && InflateBlock(packed[1], strategies));
    SituationContext context;
    TreeBuffer::Header header;
    std::unique_ptr<GameNode> root(TreeBuffer(context).ReadTreeBufferWithHeader(tree.constData(), tree.size(), header));
    ASSERT_TRUE(root);
    ASSERT_TRUE(ReadStrategiesFromBuffer(context, strategies.constData(), strategies.size(), nullptr));
    int decisions = 0;
    std::function<void(GameNode*)> check = [&](GameNode* n) {
        if (n->street != kFlop)
            return;
        if (n->type == kDecision) {
            ++decisions;
            std::vector<double> sums(kComboCount, 0.0);
            for (GameNode* child : n->children) {
                const auto entry = child->strategies.find(flop);
                ASSERT_NE(entry, child->strategies.end()) << child->name.toStdString();
                for (int combo = 0; combo < kComboCount; ++combo) {
                    ASSERT_FALSE(std::isnan(entry->second.baseEV[combo]));
                    sums[size_t(combo)] += entry->second.baseStrategy[combo];
                }
            }
            for (int combo = 0; combo < kComboCount; ++combo)
                if (!(ComboMasks[combo] & flop) && header.ranges[n->actor][combo] > 0.0f) {
                    ASSERT_NEAR(sums[size_t(combo)], 1.0, 1e-3) << n->name.toStdString();
                }
        }
        for (GameNode* child : n->children)
            check(child);
    };
    check(root.get());
    EXPECT_GT(decisions, 0);
}

} // namespace

TEST_F(MorvaskProgramTest, SolvesARequestAndAnswersWithTheStrategiesBlock)
{
    auto game = SmallGame();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RunningEngine engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM), kFrequentProgress,
                         RunningEngine::Diagnostics::Forwarded, folder.path());
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
    const EngineExchange exchange = engine.Calculate(Request(game->Buffer(), MorvaskLow), Continue);
    ASSERT_FALSE(exchange.messages.empty());
    EXPECT_EQ(exchange.messages.front().code, TimeoutMessage);
    ASSERT_EQ(exchange.messages.back().code, ResultMessage);
    ExpectWholeBlock(*game, exchange.block);
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "nothing is saved without SaveFlops";
}

// With SaveFlops every line with play left on the flop gets one file per listed flop, in the
// folder of its closing node below the working directory: the line's flop tree as the window
// writes it once it has filed the result, with the flop in its header, and the flop's
// postflop strategies under that tree's ids. A line all in before the flop, which the merge
// passes over, gets none. Also after a stop that follows a measurement.
TEST_F(MorvaskProgramTest, SaveFlopsWritesEveryLinesSolvedFlopsWhereTheMergeLooks)
{
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        auto game = SmallGame();
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        RunningEngine engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM), kFrequentProgress,
                             RunningEngine::Diagnostics::Forwarded, folder.path());
        ASSERT_EQ(engine.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
        const EngineExchange exchange = engine.Calculate(
            Request(game->Buffer(), MorvaskLow, 1),
            [stop](float epsilon) { return stop && !std::isnan(epsilon) ? StopAnswer : ContinueAnswer; });
        ASSERT_FALSE(exchange.messages.empty());
        ASSERT_EQ(exchange.messages.back().code, ResultMessage);
        ExpectWholeBlock(*game, exchange.block);

        int lines = 0;
        int allInLines = 0;
        std::function<void(GameNode*, const QString&)> walk = [&](GameNode* n, const QString& parent) {
            const QString path = QDir(parent).filePath(n->name);
            if (!FlopTreeOf(n)) {
                for (GameNode* child : n->children)
                    if (child->street == kPreflop)
                        walk(child, path);
                return;
            }
            SCOPED_TRACE(path.toStdString());
            const QStringList files = QDir(path).entryList(QDir::Files, QDir::Name);
            if (!HasFlopPlay(n, game->context.playerStacks, game->context.playerBets)) {
                ++allInLines;
                EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
                return;
            }
            ++lines;
            QByteArray tree = FlopTreeBuffer(game->context, n);
            StandartizationBuffer(tree);
            // One per listed flop, the flop its suit class is dealt on.
            ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
            std::set<BoardMask> flops;
            for (const QString& name : files) {
                const QString file = QDir(path).filePath(name);
                BoardMask flop = 0;
                EXPECT_TRUE(CompareTrie(file, tree, flop, SituationDescriptionMagic));
                EXPECT_EQ(qPopulationCount(quint64(flop)), 3);
                EXPECT_TRUE(name.startsWith(BoardToString(flop).remove(' '))) << name.toStdString();
                flops.insert(flop);
                ExpectSolvedFlop(file, flop);
            }
            EXPECT_EQ(flops.size(), 2u);
        };
        walk(game->root, QDir(folder.path()).filePath(game->root->parent->name));
        EXPECT_GE(lines, 3);
        EXPECT_GE(allInLines, 1);
    }
}

// Writing the flops of a long list outlasts one wait of the client, so the engine renews the
// wait while it writes, about once per progress interval: here one of a millisecond, so that
// a renewal follows about every flop after the one that announces the writing.
TEST_F(MorvaskProgramTest, SavingFlopsRenewsTheClientsWaitAsItGoes)
{
    auto game = SmallGame();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RunningEngine engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM),
                         {QStringLiteral("--progress-interval-ms"), QStringLiteral("1")},
                         RunningEngine::Diagnostics::Kept, folder.path());
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
    const EngineExchange exchange = engine.Calculate(Request(game->Buffer(), MorvaskLow, 1), Continue);
    ASSERT_FALSE(exchange.messages.empty());
    ASSERT_EQ(exchange.messages.back().code, ResultMessage);
    ExpectWholeBlock(*game, exchange.block);
    // What came after the solve's last progress: only renewed waits before the result.
    auto after = std::find_if(exchange.messages.rbegin(), exchange.messages.rend(), [](const StreamMessage& m) {
        return m.code == ProgressMessage || m.code == EpsilonMessage;
    });
    ASSERT_NE(after, exchange.messages.rbegin());
    int renewals = 0;
    for (auto message = exchange.messages.rbegin() + 1; message != after; ++message) {
        EXPECT_EQ(*message, (StreamMessage{TimeoutMessage, MorvaskSession::kLongStepWait, 0}));
        ++renewals;
    }
    EXPECT_GE(renewals, 3) << "the announcement and renewals while the flops are written";
    EXPECT_TRUE(engine.WroteDiagnostic("solved flops saved in"));
}

// Flops that cannot be written cost the user nothing else: the failure is logged and the
// result still comes.
TEST_F(MorvaskProgramTest, AFlopFolderThatCannotBeMadeStillDeliversTheResult)
{
    auto game = SmallGame();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A file where the first folder of every line would go.
    QFile blocker(QDir(folder.path()).filePath(game->root->parent->name));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RunningEngine engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM), kFrequentProgress, RunningEngine::Diagnostics::Kept,
                         folder.path());
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
    const EngineExchange exchange = engine.Calculate(Request(game->Buffer(), MorvaskLow, 1), Continue);
    ASSERT_FALSE(exchange.messages.empty());
    ASSERT_EQ(exchange.messages.back().code, ResultMessage);
    ExpectWholeBlock(*game, exchange.block);
    EXPECT_TRUE(engine.WroteDiagnostic("Solved flops in"));
}

// A stop on the first progress message still delivers every decision's strategies: those of
// the last measurement with their EVs and distances, or, where the stop came before the first
// one, those trained so far without them.
TEST_F(MorvaskProgramTest, StopDeliversWhatItHas)
{
    auto game = SmallGame();
    RunningEngine engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM), {QStringLiteral("--progress-interval-ms"), QStringLiteral("1")});
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
    const EngineExchange exchange
        = engine.Calculate(Request(game->Buffer(), MorvaskHigh), [](float) { return StopAnswer; });
    ASSERT_TRUE(exchange.Has(ProgressMessage));
    ASSERT_EQ(exchange.messages.back().code, ResultMessage);
    ASSERT_TRUE(ReadPreflopStrategies(game->context.records.nodeIdMap, exchange.block.constData(),
                                      exchange.block.size()));
    ASSERT_EQ(game->root->strategies.count(0), 1u);
    ExpectWholeBlock(*game, exchange.block, game->root->strategies.at(0).hasNashBlock == 1);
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
    RunningEngine engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM), kFrequentProgress);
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
    RunningEngine engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM));
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
    QByteArray bytes(16, '\x01');
    const EngineExchange exchange = engine.Calculate(bytes, Continue);
    ASSERT_EQ(exchange.messages.size(), 1u);
    EXPECT_EQ(exchange.messages.back(), (StreamMessage{ErrorMessage, 0, InitializationError}));
    EXPECT_TRUE(engine.Read(1, 2000).isEmpty());
}

// Without the memory the engine says how much more than the client's own figure per flop
// it needs, so that the client's message shows the engine's estimate; given that much, it
// solves.
TEST_F(MorvaskProgramTest, TooLittleMemoryIsReportedWithTheExtraMegabytes)
{
    auto game = SmallGame();
    RunningEngine engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM),
                         {QStringLiteral("--available-memory-mb"), QStringLiteral("0")});
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
    const EngineExchange exchange = engine.Calculate(Request(game->Buffer()), Continue);
    ASSERT_FALSE(exchange.messages.empty());
    EXPECT_EQ(exchange.messages.back(), (StreamMessage{ErrorMessage, 0, NotEnoughMemoryError}));
    // Each of the engine's threads takes a workspace for the subgames' passes.
    game->input.threadCount = Platform::AvailableProcessorCount();
    PreflopSolver solver(game->input);
    const qint64 needed = (solver.MemoryEstimate() + (1 << 20) - 1) >> 20;
    const qint64 client = (2 * qint64(25749440) + 10720) >> 20;
    EXPECT_EQ(exchange.memoryNeeded, needed - client);

    RunningEngine given(QStringLiteral(TRELVIK_MORVASK_PROGRAM),
                        {QStringLiteral("--available-memory-mb"), QString::number(needed)});
    ASSERT_EQ(given.ReadWord(kStatusWaitMs), MorvaskReadyStatus);
    const EngineExchange served = given.Calculate(Request(game->Buffer(), MorvaskLow), Continue);
    ASSERT_FALSE(served.messages.empty());
    EXPECT_EQ(served.messages.back().code, ResultMessage);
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
    RunningEngine engine(QStringLiteral(TRELVIK_MORVASK_PROGRAM), kFrequentProgress);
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

#include "engine/program/EngineSession.h"

#include "engine/solver/CardAbstraction.h"

#include "support/engines/EngineSessionSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class EngineSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

EngineExchange SolveOnce(EngineSpot& spot, quint8 accuracy = 1, qint32 loadNextStreet = 0)
{
    const std::vector<EngineExchange> exchanges
        = RunSession(RequestBytes(CompressedOrEmpty(spot.TreeBufferBytes()), accuracy, loadNextStreet));
    EXPECT_EQ(exchanges.size(), 1u);
    return exchanges.empty() ? EngineExchange() : exchanges.front();
}

double WeightedMean(const float* values, const float* weights, const std::vector<float>& range)
{
    double sum = 0.0;
    double mass = 0.0;
    for (int combo = 0; combo < kComboCount; ++combo) {
        sum += double(range[size_t(combo)]) * weights[combo] * values[combo];
        mass += double(range[size_t(combo)]) * weights[combo];
    }
    return mass > 0.0 ? sum / mass : 0.0;
}

struct PayCase {
    const char* name;
    std::unique_ptr<EngineSpot> (*spot)();
    ICMConfig pay;
};

ICMConfig Rake()
{
    ICMConfig pay;
    pay.mode = ICMConfig::Rake;
    pay.rakePercent = 5.0f;
    pay.rakeCap = 3.0f;
    return pay;
}

ICMConfig Icm()
{
    ICMConfig pay;
    pay.mode = ICMConfig::Icm;
    pay.stacks = {110.0f, 110.0f, 60.0f};
    pay.prizes = {50.0f, 30.0f, 20.0f};
    pay.pot = 10.0f;
    pay.seatPlayer1 = 0;
    pay.seatPlayer2 = 1;
    return pay;
}

// The records read back agree with each other: a player's record for the EV aggregation,
// weighted by his range and its hand weights, gives his value at the root; the root's
// opponent EV, once the reader has added the start-pot shift back, is the EV of the player
// to act there; without rake the values of the three players add up to the start pot.
TEST_F(EngineSessionTest, ResultRecordsFillTheStreetAndAgreeWithEachOther)
{
    const PayCase cases[] = {
        {"three-way chips", ThreeWayRiverSpot, ICMConfig()},
        {"three-way rake", ThreeWayRiverSpot, Rake()},
        {"heads-up ICM", PolarisedRiverSpot, Icm()},
    };
    for (const PayCase& test : cases) {
        SCOPED_TRACE(test.name);
        std::unique_ptr<EngineSpot> spot = test.spot();
        spot->context.icmConfig = test.pay;
        const EngineExchange exchange = SolveOnce(*spot);
        ASSERT_FALSE(exchange.messages.empty());
        EXPECT_EQ(exchange.messages.front(), (StreamMessage{TimeoutMessage, EngineSession::kLongStepWait, 0}));
        EXPECT_EQ(exchange.Last().code, ResultMessage);
        EXPECT_FALSE(exchange.Has(ProgressMessage));
        ReadBackResult(*spot, exchange);
        ExpectStreetFilled(*spot);

        const BoardMask board = spot->Board();
        const NodeInfo* root = EntryOf(spot->root, board);
        ASSERT_NE(root, nullptr);
        const double shift = StartPotShift(spot->context);
        double total = 0.0;
        for (int p = 0; p < kPlayerCount; ++p) {
            total += root->nodeValues[p] + shift;
            const auto record = spot->root->strategies.find(BoardMask(1) << (60 + p));
            if (record == spot->root->strategies.end())
                continue;
            const NodeInfo& own = record->second;
            EXPECT_NEAR(WeightedMean(own.EV, own.handWeights, spot->ranges[size_t(p)]), root->nodeValues[p] + shift, 1e-3)
                << "player " << p;
            if (p != spot->root->curPlayer)
                continue;
            for (int combo = 0; combo < kComboCount; ++combo) {
                if (spot->ranges[size_t(p)][size_t(combo)] > 0.0f && !(ComboMasks[combo] & board)) {
                    ASSERT_NEAR(root->opponentEV[combo], own.EV[combo], 1e-4) << "combo " << combo;
                }
            }
        }
        if (test.pay.mode == ICMConfig::NoIcm) {
            EXPECT_NEAR(total, spot->context.startPot, 1e-3);
        }
    }
}

TEST_F(EngineSessionTest, NashLevelsMeasureTheRoundedStrategies)
{
    // Player1's bluffs (three eighths of his air) and Player2's calls (half) are mixed: at
    // level 1 both become pure and lose against a best response, at level 10 hardly.
    std::unique_ptr<EngineSpot> spot = PolarisedRiverSpot();
    ReadBackResult(*spot, SolveOnce(*spot, 3));
    const float* levels = spot->context.nashTable[kRiver];
    const NodeInfo* root = EntryOf(spot->root, spot->Board());
    ASSERT_NE(root, nullptr);
    const double solved = (root->nashDistances[0] + root->nashDistances[1]) / 2.0;
    EXPECT_LT(solved, 0.1);
    EXPECT_GT(levels[4], 5.0);            // level 1: pure strategies
    EXPECT_GT(levels[4], levels[0]);      // level 10
    EXPECT_GT(levels[0], 0.0f);
}

QByteArray Damaged(const std::function<void(QByteArray&)>& damage)
{
    std::unique_ptr<EngineSpot> spot = PolarisedRiverSpot();
    QByteArray buffer = spot->TreeBufferBytes();
    damage(buffer);
    return RequestBytes(CompressedOrEmpty(buffer));
}

TEST_F(EngineSessionTest, UnusableRequestsAreRefusedAndTheNextOneIsServed)
{
    // Offsets in the root's node record.
    constexpr int kRootPot = kTreeBufferHeaderSize + 56;
    const struct {
        const char* name;
        QByteArray request;
    } cases[] = {
        {"wrong session tag", QByteArray("junk")},
        {"tree that does not inflate", RequestBytes(QByteArray("not a zlib stream"))},
        {"empty tree", RequestBytes(QByteArray())},
        {"other version", Damaged([](QByteArray& buffer) { SetI32At(buffer, 0, TreeBufferVersion - 1); })},
        {"records cut short", Damaged([](QByteArray& buffer) { buffer.chop(700); })},
        {"pot that is not start pot and bets",
         Damaged([](QByteArray& buffer) { SetF32At(buffer, kRootPot, F32At(buffer, kRootPot) + 5.0f); })},
        {"range weight that is no number",
         Damaged([](QByteArray& buffer) { SetF32At(buffer, kTreeBufferRangesOffset + 8, std::nanf("")); })},
        {"board shorter than the root's street", Damaged([](QByteArray& buffer) { SetI32At(buffer, 4, 4); })},
    };
    std::unique_ptr<EngineSpot> good = PolarisedRiverSpot();
    const QByteArray goodRequest = RequestBytes(CompressedOrEmpty(good->TreeBufferBytes()));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::vector<EngineExchange> exchanges = RunSession(test.request + goodRequest);
        ASSERT_EQ(exchanges.size(), 2u);
        EXPECT_EQ(exchanges[0].messages, (std::vector<StreamMessage>{{ErrorMessage, 0, InitializationError}}));
        EXPECT_EQ(exchanges[1].Last().code, ResultMessage);
    }
}

TEST_F(EngineSessionTest, MemoryBeyondTheAvailableIsRefusedWithTheMegabytesNeeded)
{
    std::unique_ptr<EngineSpot> spot = PolarisedRiverSpot();
    const QByteArray request = RequestBytes(CompressedOrEmpty(spot->TreeBufferBytes()));
    const std::vector<EngineExchange> refused = RunSession(request + request, 1);
    ASSERT_EQ(refused.size(), 2u);
    for (const EngineExchange& exchange : refused) {
        EXPECT_EQ(exchange.Last(), (StreamMessage{ErrorMessage, 0, NotEnoughMemoryError}));
        EXPECT_GT(exchange.memoryNeeded, 1);
    }
    const std::vector<EngineExchange> served = RunSession(request, refused.front().memoryNeeded);
    ASSERT_EQ(served.size(), 1u);
    EXPECT_EQ(served.front().Last().code, ResultMessage);
}

// An engine given exactly the megabytes it asked for solves: the form it chooses (the CFRM
// engine runs full passes where they fit) is chosen against the figure it answers with. On a
// three-way turn with the river's records asked for, the CFRM engine's full passes fit in what
// its sampling asks for, and are then what it solves with. Being served is what counts: the
// solve is stopped at its first progress message.
TEST_F(EngineSessionTest, AnEngineGivenTheMemoryItAskedForSolves)
{
    const BetSizing plan = StreetPlan({kTurn, kRiver}, {1.0f}, 1);
    std::unique_ptr<EngineSpot> turn = MakeEngineSpot("9s7h4dKc", 10.0f, {plan, plan, plan},
                                                      {"KK,99,AK,KQs,T8s", "AA,77,KJs,K9s,JTs", "QQ,44,AQs,QJs,86s"});
    const QByteArray tree = CompressedOrEmpty(turn->TreeBufferBytes());
    constexpr quint8 kLow = 0;
    const struct {
        const char* name;
        EngineKind kind;
        quint8 algorithm;
    } engines[] = {{"Local A1", EngineKind::Local, 0},
                   {"CFRM ESCFR", EngineKind::Cfrm, 0},
                   {"CFRM CSCFR", EngineKind::Cfrm, 1}};
    for (const auto& engine : engines) {
        SCOPED_TRACE(engine.name);
        const QByteArray request = StreamRequestBytes(tree, {engine.algorithm, kLow, CardAbstraction::Small, 4}, 1, 2);
        const std::vector<EngineExchange> refused = RunSession(request, 1, 600000, engine.kind);
        ASSERT_EQ(refused.size(), 1u);
        ASSERT_EQ(refused.front().Last(), (StreamMessage{ErrorMessage, 0, NotEnoughMemoryError}));
        QByteArray stopped = request;
        ByteWriter out(stopped);
        PutStreamMessage(out, StopAnswer);
        const std::vector<EngineExchange> served
            = RunSession(stopped, refused.front().memoryNeeded, 1, engine.kind);
        ASSERT_EQ(served.size(), 1u);
        EXPECT_EQ(served.front().Last().code, ResultMessage) << "asked for " << refused.front().memoryNeeded << " MB";
    }
}

// The header's third byte is the flop compression level of the local engine: the memory it
// asks for on a flop shrinks with each level, a level past "x4" is read as "x4", and a
// compressed calculation is served.
TEST_F(EngineSessionTest, TheCompressionLevelOfTheHeaderShrinksTheMemoryNeeded)
{
    const BetSizing plan = StreetPlan({kFlop, kTurn, kRiver}, {1.0f}, 1);
    std::unique_ptr<EngineSpot> flop = MakeEngineSpot("9s7h4d", 10.0f, {plan, plan, StreetPlan({}, {}, 1)},
                                                      {"22+,A2s+,K9s+,QTs+,JTs,ATo+,KJo+", "22+,A2+,K2s+,Q8s+,J8s+,T8s+,98s,KTo+",
                                                       nullptr});
    const QByteArray flopTree = CompressedOrEmpty(flop->TreeBufferBytes());
    std::vector<qint32> needed;
    for (quint8 level = 0; level <= 4; ++level) {
        const std::vector<EngineExchange> refused = RunSession(StreamRequestBytes(flopTree, {0, 0, level, 4}, 0, 90), 1);
        ASSERT_EQ(refused.size(), 1u);
        ASSERT_EQ(refused.front().Last(), (StreamMessage{ErrorMessage, 0, NotEnoughMemoryError}));
        needed.push_back(refused.front().memoryNeeded);
    }
    EXPECT_GT(needed[0], needed[1]);
    EXPECT_GT(needed[1], needed[2]);
    EXPECT_GT(needed[2], needed[3]);
    EXPECT_EQ(needed[4], needed[3]);

    std::unique_ptr<EngineSpot> turn = HeadsUpTurnSpot();
    const std::vector<EngineExchange> served
        = RunSession(StreamRequestBytes(CompressedOrEmpty(turn->TreeBufferBytes()), {0, 0, 1, 4}, 0, 90));
    ASSERT_EQ(served.size(), 1u);
    ASSERT_EQ(served.front().Last().code, ResultMessage);
    ReadBackResult(*turn, served.front());
    ExpectStreetFilled(*turn);
    EXPECT_LE(RootNashDistance(*turn), EngineSession::AccuracyOf(0).targetNashDistance);
}

TEST_F(EngineSessionTest, NextStreetRecordsAreKeyedByTheBoardAndEachNextCard)
{
    for (qint32 loadNextStreet : {0, 1}) {
        SCOPED_TRACE(loadNextStreet);
        std::unique_ptr<EngineSpot> spot = HeadsUpTurnSpot();
        ReadBackResult(*spot, SolveOnce(*spot, 0, loadNextStreet));
        ExpectStreetFilled(*spot);
        GameNode* river = nullptr;
        ForEachNode(spot->root, [&river](GameNode* node) {
            if (!river && node->street == kRiver && node->type == kDecision)
                river = node;
        });
        ASSERT_NE(river, nullptr);
        const BoardMask board = spot->Board();
        int filed = 0;
        for (int card = 0; card < kCardCount; ++card) {
            if (board & CardBit(card))
                continue;
            const BoardMask next = board | CardBit(card);
            const NodeInfo* first = EntryOf(river, next);
            const NodeInfo* action = EntryOf(river->children.front(), next);
            if (!first || !action)
                continue;
            EXPECT_EQ(first->boardMask, next);
            EXPECT_EQ(first->hasNashBlock, 1);
            EXPECT_EQ(action->hasStrategy, 1);
            ExpectHandsUsable(action->strategy, next, "river strategy", river);
            ++filed;
        }
        EXPECT_EQ(filed, loadNextStreet == 1 ? kCardCount - 4 : 0);
    }
}

} // namespace

// The result carries the solver's state as restore rows of the street's root; sent back on
// "Calculate Restore", the calculation goes on from it under the header it was solved with.
TEST_F(EngineSessionTest, CalculateRestoreContinuesFromTheRowsOfTheLastResult)
{
    std::unique_ptr<EngineSpot> spot = ThreeWayRiverSpot();
    const QByteArray tree = CompressedOrEmpty(spot->TreeBufferBytes());
    GameNode* root = spot->root;
    // As the window's tree view marks it.
    root->boardMask = spot->Board();
    ReadBackResult(*spot, SolveOnce(*spot, 2));
    ASSERT_EQ(root->restoreFlag, 1);
    const qint32 firstIterations = root->restoreValues[0];
    EXPECT_GT(firstIterations, 0);
    const auto entry = FindRestore(root, root->boardMask);
    ASSERT_NE(entry, root->restores.end());
    ASSERT_FALSE(entry->second.empty());
    EXPECT_EQ(entry->second.size() % 2, 0u);
    // The header of the first request: algorithm 0, accuracy High, no level, nothing locked.
    EXPECT_EQ(entry->second.front().secondValue, 2 << 8 | 4 << 24);

    const std::vector<EngineExchange> continued = RunSession(RestoreRequestBytes(tree, *root));
    ASSERT_EQ(continued.size(), 1u);
    ASSERT_EQ(continued.front().Last().code, ResultMessage);
    root->restores.clear();
    ReadBackResult(*spot, continued.front());
    EXPECT_GT(root->restoreValues[0], firstIterations);
    ExpectStreetFilled(*spot);
}

TEST_F(EngineSessionTest, RestoreRowsThatDoNotFitTheTreeAreRefused)
{
    std::unique_ptr<EngineSpot> spot = ThreeWayRiverSpot();
    const QByteArray tree = CompressedOrEmpty(spot->TreeBufferBytes());
    GameNode* root = spot->root;
    root->boardMask = spot->Board();
    ReadBackResult(*spot, SolveOnce(*spot));
    const std::vector<RestoreInfo>& rows = FindRestore(root, root->boardMask)->second;
    ASSERT_GT(rows.size(), 2u);
    std::unique_ptr<EngineSpot> other = PolarisedRiverSpot();
    const QByteArray otherTree = CompressedOrEmpty(other->TreeBufferBytes());

    struct Case {
        const char* name;
        std::function<void(GameNode&)> spoil;
        const QByteArray* tree;
    };
    const Case cases[] = {
        {"rows of another spot", [](GameNode&) {}, &otherTree},
        {"a row left out", [](GameNode& node) { node.restores.begin()->second.pop_back(); }, &tree},
        {"rows out of order",
         [](GameNode& node) { std::swap(node.restores.begin()->second[0], node.restores.begin()->second[1]); }, &tree},
        {"another layout value", [](GameNode& node) { ++node.restoreValues[1]; }, &tree},
        {"a regret that is no number", [](GameNode& node) { node.restores.begin()->second[0].row[0] = std::nanf(""); },
         &tree},
    };
    std::unique_ptr<EngineSpot> good = PolarisedRiverSpot();
    const QByteArray goodRequest = RequestBytes(CompressedOrEmpty(good->TreeBufferBytes()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameNode spoiled;
        spoiled.boardMask = root->boardMask;
        spoiled.restoreValues[0] = root->restoreValues[0];
        spoiled.restoreValues[1] = root->restoreValues[1];
        spoiled.restores = root->restores;
        c.spoil(spoiled);
        const std::vector<EngineExchange> exchanges = RunSession(RestoreRequestBytes(*c.tree, spoiled) + goodRequest);
        ASSERT_EQ(exchanges.size(), 2u);
        EXPECT_EQ(exchanges[0].messages, (std::vector<StreamMessage>{{ErrorMessage, 0, InitializationError}}));
        EXPECT_EQ(exchanges[1].Last().code, ResultMessage);
    }
}

namespace {

// "Local A1", "A2" and "A3" each solve the street to the accuracy asked for, each as its own
// algorithm: the layout check of the state sent back for a restore names the algorithm, and
// the three differ.
TEST_F(EngineSessionTest, EachLocalAlgorithmSolvesTheStreetItsOwnWay)
{
    constexpr quint8 kLow = 0;
    std::set<qint32> layouts;
    for (quint8 algorithm : {0, 1, 2}) {
        SCOPED_TRACE(int(algorithm));
        std::unique_ptr<EngineSpot> spot = ThreeWayRiverSpot();
        const std::vector<EngineExchange> exchanges = RunSession(
            StreamRequestBytes(CompressedOrEmpty(spot->TreeBufferBytes()), {algorithm, kLow, 0, 4}, 0, 90));
        ASSERT_EQ(exchanges.size(), 1u);
        ASSERT_EQ(exchanges.front().Last().code, ResultMessage);
        ReadBackResult(*spot, exchanges.front());
        ExpectStreetFilled(*spot);
        EXPECT_LE(RootNashDistance(*spot), EngineSession::AccuracyOf(kLow).targetNashDistance);
        layouts.insert(spot->root->restoreValues[1]);
    }
    EXPECT_EQ(layouts.size(), 3u);
}

// The first progress message comes once its interval has passed, long before the first
// distance of a turn is measured, and carries the seconds since the solve started: the window
// shows them until there is a distance. A stop answered to it ends the solve with a result.
TEST_F(EngineSessionTest, ProgressComesWithTheSecondsBeforeAnyDistance)
{
    constexpr quint8 kVeryHigh = 3;
    std::unique_ptr<EngineSpot> spot = HeadsUpTurnSpot();
    QByteArray input = RequestBytes(CompressedOrEmpty(spot->TreeBufferBytes()), kVeryHigh);
    ByteWriter out(input);
    PutStreamMessage(out, StopAnswer);
    const std::vector<EngineExchange> exchanges = RunSession(input, qint64(1) << 20, 1);
    ASSERT_EQ(exchanges.size(), 1u);
    const std::vector<StreamMessage>& messages = exchanges.front().messages;
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0].code, TimeoutMessage);
    ASSERT_EQ(messages[1].code, ProgressMessage);
    EXPECT_GE(messages[1].a, 0);
    EXPECT_LT(messages[1].a, 100);
    const float seconds = FloatOfWord(messages[1].b);
    EXPECT_GT(seconds, 0.0f);
    EXPECT_LT(seconds, 60.0f);
    EXPECT_EQ(exchanges.front().Last().code, ResultMessage);
}

// On a flop the first distance comes only after the first iterations: the progress messages
// before it show the percent rising from the start, with the seconds. The stop answered
// after them ends the solve with a result.
TEST_F(EngineSessionTest, BeforeTheFirstDistanceThePercentRises)
{
    constexpr quint8 kVeryHigh = 3;
    constexpr int kContinued = 60;
    constexpr int kIntervalMs = 50;
    std::unique_ptr<EngineSpot> spot = HeadsUpFlopSpot("Kd8s3h");
    QByteArray input = RequestBytes(CompressedOrEmpty(spot->TreeBufferBytes()), kVeryHigh);
    ByteWriter out(input);
    for (int i = 0; i < kContinued; ++i)
        PutStreamMessage(out, ContinueAnswer);
    PutStreamMessage(out, StopAnswer);
    const std::vector<EngineExchange> exchanges = RunSession(input, qint64(1) << 20, kIntervalMs);
    ASSERT_EQ(exchanges.size(), 1u);
    std::vector<int> percents;
    std::vector<float> seconds;
    for (const StreamMessage& message : exchanges.front().messages) {
        if (message.code == EpsilonMessage)
            break;
        if (message.code == ProgressMessage) {
            percents.push_back(message.a);
            seconds.push_back(FloatOfWord(message.b));
        }
    }
    ASSERT_GE(percents.size(), 2u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_TRUE(std::is_sorted(seconds.begin(), seconds.end()));
    EXPECT_GT(percents.back(), 0);
    EXPECT_LT(percents.back(), 100);
    EXPECT_GT(seconds.back(), seconds.front());
    EXPECT_EQ(exchanges.front().Last().code, ResultMessage);
}

} // namespace

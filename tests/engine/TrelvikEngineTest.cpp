// The engine program over its pipes, driven as the main window's local runner drives it.

#include "engine/EngineSession.h"

#include "support/EngineSpotSupport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The status word comes before any request, so a short wait is enough for it; kMessageWaitMs
// covers whole solves.
constexpr int kStatusWaitMs = 2000;
constexpr int kMessageWaitMs = 60000;
// Accuracy "Very High": a target the wide spot does not reach within these tests.
constexpr quint8 kVeryHigh = 3;

// The answer to a progress message, given the current epsilon (10 before the first
// epsilon message, as the runner starts).
using Answering = std::function<StreamMessage(float epsilon)>;

// Progress every 50 ms: the solve is still running at the first message however fast it is.
const QStringList kFrequentProgress = {QStringLiteral("--progress-interval-ms"), QStringLiteral("50")};

// Runs the engine program with stdin and stdout as the pipes, speaking the fixed-size stream
// messages as the runner does.
class EngineProgram {
public:
    explicit EngineProgram(const QStringList& arguments = {})
    {
        // The engine's stderr goes to the test's own output rather than into the stdout that
        // carries the protocol.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(TRELVIK_ENGINE_PROGRAM), arguments, QIODevice::ReadWrite);
    }
    // Closing stdin ends the engine's input; an engine still running after the long wait is
    // killed, and the second wait reaps it either way.
    ~EngineProgram()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kMessageWaitMs))
            process_.kill();
        process_.waitForFinished();
    }

    // Exactly `count` bytes, or fewer when the wait runs out or the program ends.
    QByteArray Read(qint64 count, int waitMs = kMessageWaitMs)
    {
        const QDeadlineTimer deadline(waitMs);
        // The loop waits on each readyRead until enough bytes have arrived; a failed wait, from a
        // timeout or the program ending, stops it, and read then returns only what is there.
        while (process_.bytesAvailable() < count && process_.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        return process_.read(count);
    }

    qint32 ReadWord(int waitMs = kMessageWaitMs)
    {
        const QByteArray bytes = Read(4, waitMs);
        EXPECT_EQ(bytes.size(), 4);
        // A short read has already been recorded as a failure, and -999 is returned in place of
        // the word.
        return bytes.size() == 4 ? I32At(bytes, 0) : qint32(-999);
    }

    void Write(const QByteArray& bytes)
    {
        process_.write(bytes);
        // Each write is flushed before any reply is read, so the engine never waits on bytes still
        // in the test's buffer.
        process_.waitForBytesWritten();
    }

    // One calculation as the runner does it: the request, then every message until a
    // result or an error, each progress message answered.
    EngineExchange Calculate(const QByteArray& request, const Answering& answering)
    {
        Write(request);
        EngineExchange exchange;
        float epsilon = 10.0f;
        for (;;) {
            // Every message is kStreamMessageSize bytes: code, a and b as 32-bit words at offsets
            // 0, 4 and 8.
            const QByteArray bytes = Read(kStreamMessageSize);
            if (bytes.size() != kStreamMessageSize) {
                ADD_FAILURE() << "no message";
                return exchange;
            }
            const StreamMessage message{I32At(bytes, 0), I32At(bytes, 4), I32At(bytes, 8)};
            exchange.messages.push_back(message);
            if (message.code == EpsilonMessage)
                epsilon = float(double(FloatOfWord(message.a)) / 3.0);
            if (message.code == ProgressMessage)
                Answer(answering(epsilon));
            if (message.code == ResultMessage) {
                // For a result, a is the byte length of the compressed block that follows; the
                // block is inflated into exchange.block.
                const QByteArray block = Read(message.a);
                EXPECT_EQ(block.size(), message.a);
                EXPECT_TRUE(InflateBlock(block, exchange.block));
                return exchange;
            }
            if (message.code == ErrorMessage) {
                // This error alone carries one more word after the message: the megabytes the
                // engine asks for.
                if (message.b == NotEnoughMemoryError)
                    exchange.memoryNeeded = ReadWord();
                return exchange;
            }
        }
    }

    void Answer(const StreamMessage& answer)
    {
        QByteArray bytes;
        ByteWriter out(bytes);
        PutStreamMessage(out, answer);
        Write(bytes);
    }

private:
    QProcess process_;
};

// The hand tables are built once before any test in the suite, since the tests rely on combo and
// card lookups.
class TrelvikEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

StreamMessage Continue(float) { return ContinueAnswer; }

QByteArray RequestOf(EngineSpot& spot, quint8 accuracy = 1)
{
    return RequestBytes(CompressedOrEmpty(spot.TreeBufferBytes()), accuracy);
}

double RootNashDistance(EngineSpot& spot)
{
    const NodeInfo* root = EntryOf(spot.root, spot.Board());
    EXPECT_NE(root, nullptr);
    // The mean of the three entries in nashDistances; a missing root entry is recorded as a
    // failure and gives 0.
    return root ? (root->nashDistances[0] + root->nashDistances[1] + root->nashDistances[2]) / 3.0 : 0.0;
}

TEST_F(TrelvikEngineTest, StatusWordComesAtOnceAndARiverIsSolved)
{
    QElapsedTimer clock;
    clock.start();
    EngineProgram engine;
    // The status word 1 must come within kStatusWaitMs of starting the program, before any request
    // is sent.
    EXPECT_EQ(engine.ReadWord(kStatusWaitMs), 1);
    EXPECT_LT(clock.elapsed(), kStatusWaitMs);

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
    EngineProgram engine(kFrequentProgress);
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
    std::unique_ptr<EngineSpot> spot = WideThreeWayRiverSpot();
    QElapsedTimer sinceStop;
    // The timer starts at the answer, so its elapsed time covers only the span from the stop to
    // the result.
    const EngineExchange exchange = engine.Calculate(RequestOf(*spot, kVeryHigh), [&sinceStop](float) {
        sinceStop.start();
        return StopAnswer;
    });
    ASSERT_EQ(exchange.Last().code, ResultMessage);
    // One progress message only: the engine stops, measures and delivers.
    EXPECT_EQ(std::count_if(exchange.messages.begin(), exchange.messages.end(),
                            [](const StreamMessage& m) { return m.code == ProgressMessage; }),
              1);
    EXPECT_LT(sinceStop.elapsed(), 10000);
    ReadBackResult(*spot, exchange);
    ExpectStreetFilled(*spot);
    // Stopped long before the Very High target, the root distance is still above that target.
    EXPECT_GT(RootNashDistance(*spot), EngineSession::AccuracyOf(kVeryHigh).targetNashDistance);
}

TEST_F(TrelvikEngineTest, ThresholdStopComesOnceTheEpsilonIsBelowIt)
{
    constexpr float kThreshold = 1.5f;
    EngineProgram engine(kFrequentProgress);
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
    std::unique_ptr<EngineSpot> spot = WideThreeWayRiverSpot();
    std::vector<float> answeredAt;
    bool stopped = false;
    const EngineExchange exchange = engine.Calculate(RequestOf(*spot, kVeryHigh), [&](float epsilon) {
        EXPECT_FALSE(stopped) << "a progress message after the stop";
        answeredAt.push_back(epsilon);
        // The first epsilon below 1.5 brings the stop; the expectation above fails if any progress
        // message comes after it.
        stopped = kThreshold > epsilon;
        return stopped ? StopAnswer : ContinueAnswer;
    });
    ASSERT_EQ(exchange.Last().code, ResultMessage);
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(exchange.Has(EpsilonMessage));
    ReadBackResult(*spot, exchange);
    ExpectStreetFilled(*spot);
    // The distance may rise a little after the last epsilon, so half of kThreshold again is
    // allowed: below 2.25.
    EXPECT_LT(RootNashDistance(*spot), 1.5 * kThreshold);
}

TEST_F(TrelvikEngineTest, MalformedStreamsAreRefusedAndTheNextRequestIsServed)
{
    EngineProgram engine;
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
    std::unique_ptr<EngineSpot> spot = PolarisedRiverSpot();
    QByteArray damaged = spot->TreeBufferBytes();
    // A version one past TreeBufferVersion keeps the framing valid but makes the tree buffer's
    // header unusable.
    SetI32At(damaged, 0, TreeBufferVersion + 1);
    const StreamMessage refusal{ErrorMessage, 0, InitializationError};
    // A stray tag and a well-framed request with the wrong version must each get exactly one error
    // message carrying InitializationError; the good request that follows shows the engine still
    // serves.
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
    // With 1 MB available, the engine must refuse and name a figure above 1 and below 1000.
    EngineProgram engine({QStringLiteral("--available-memory-mb"), QStringLiteral("1")});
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
    // The hand mask covers every combo that Player2 (ranges[1]) holds with weight above zero.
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

    EngineProgram engine;
    ASSERT_EQ(engine.ReadWord(kStatusWaitMs), 1);
    // The locks are in the request bytes and are then cleared from the tree, so any lock found
    // after ReadBackResult can only have come back from the engine.
    const QByteArray request = RequestOf(*spot, kVeryHigh);
    for (GameNode* action : bet->children)
        action->strategies.clear();
    const EngineExchange exchange = engine.Calculate(request, Continue);
    ASSERT_EQ(exchange.Last().code, ResultMessage);
    ReadBackResult(*spot, exchange);
    ExpectStreetFilled(*spot);

    // AcQs, the bluff catcher the lock forces to call.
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
        // Combos Player1 does not hold, and combos that share a card with the board, are skipped.
        if (spot->ranges[0][size_t(combo)] == 0.0f || (ComboMasks[combo] & board))
            continue;
        // A pocket pair counts as the nuts here: it always bets and wins 20, while every other
        // hand checks at -10.
        const bool nuts = CardRank(ComboCards[combo][0]) == CardRank(ComboCards[combo][1]);
        EXPECT_NEAR(betEntry->strategy[combo], nuts ? 1.0 : 0.0, 0.01) << combo;
        EXPECT_NEAR(betEntry->EV[combo], nuts ? 20.0 : -10.0, 0.02) << combo;
    }
}

} // namespace

// The river calculation service on a free loopback port, on a thread of its own, driven by
// clients that behave like the main window's river runner.

#include "servers/CalculationService.h"

#include "support/engines/EngineSpotSupport.h"
#include "support/servers/CalculationClient.h"
#include "support/servers/ServerThread.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr quint8 kLow = 0;
constexpr quint8 kMiddle = 1;
// A target the wide spot does not reach within these tests.
constexpr quint8 kVeryHigh = 3;
constexpr int kLivenessWaitMs = 30000;
const StreamMessage kRefusal{ErrorMessage, 0, InitializationError};
const StreamMessage kBusy{ErrorMessage, 0, ServerBusyError};

ServerOptions TestOptions(int workers)
{
    ServerOptions options = FreePortOptions();
    options.workers = workers;
    options.maxQueued = 4;
    options.river.environment.threadCount = 2;
    // Frequent progress: even the shortest solve here is still running at its first
    // progress message.
    options.river.environment.progressIntervalMs = 5;
    options.river.environment.availableMemoryMB = [] { return qint64(1) << 20; };
    options.river.requestTimeoutMs = 300;
    options.river.answerTimeoutMs = 120000;
    return options;
}

bool WaitUntil(const std::function<bool()>& done, int waitMs = kLivenessWaitMs)
{
    const QDeadlineTimer deadline(waitMs);
    while (!done() && !deadline.hasExpired())
        QThread::msleep(5);
    return done();
}

// Reads the result into the spot's own tree with the model's reader and checks it.
void ExpectSolved(EngineSpot& spot, const EngineExchange& exchange, quint8 accuracy)
{
    ASSERT_FALSE(exchange.messages.empty());
    ASSERT_EQ(exchange.Last().code, ResultMessage);
    ReadBackResult(spot, exchange);
    ExpectStreetFilled(spot);
    EXPECT_LE(RootNashDistance(spot), EngineSession::AccuracyOf(accuracy).targetNashDistance);
}

// Connects and sends the request; returns once the calculation sends its first progress
// message, which stays unanswered.
void StartCalculation(CalculationClient& client, quint16 port, const QByteArray& request, EngineExchange& exchange)
{
    ASSERT_TRUE(client.Connect(port));
    client.Send(request);
    StreamMessage message;
    do {
        ASSERT_TRUE(client.ReadMessage(message));
        exchange.messages.push_back(message);
    } while (message.code != ProgressMessage);
}

class CalculationServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

// Each client holds its first answer until the other has had a progress message too, which
// only two calculations running at once reach. Each result, read into its own tree, holds
// the whole street at the accuracy asked for.
TEST_F(CalculationServiceTest, TwoClientsSolvingAtOnceBothGetCorrectResults)
{
    ServerThread server(TestOptions(2));
    ASSERT_TRUE(server.Listening());
    std::array<std::unique_ptr<EngineSpot>, 2> spots = {WideThreeWayRiverSpot(), ThreeWayRiverSpot()};
    const std::array<quint8, 2> accuracies = {kLow, kVeryHigh};
    std::array<QByteArray, 2> requests;
    for (size_t i = 0; i < 2; ++i)
        requests[i] = RiverRequestOf(*spots[i], accuracies[i]);

    std::atomic<int> progressed{0};
    std::array<bool, 2> met = {false, false};
    std::array<EngineExchange, 2> exchanges;
    std::array<std::unique_ptr<QThread>, 2> clients;
    for (size_t i = 0; i < 2; ++i) {
        clients[i].reset(QThread::create([&, i] {
            CalculationClient client;
            if (!client.Connect(server.RiverPort())) {
                ADD_FAILURE() << "client " << i << " cannot connect";
                return;
            }
            bool first = true;
            exchanges[i] = client.Calculate(requests[i], [&](const StreamMessage&) {
                if (first) {
                    first = false;
                    ++progressed;
                    met[i] = WaitUntil([&] { return progressed == 2; });
                }
                return ContinueAnswer;
            });
        }));
        clients[i]->start();
    }
    for (auto& client : clients)
        client->wait();
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(met[i]) << "the other calculation never ran beside this one";
        ExpectSolved(*spots[i], exchanges[i], accuracies[i]);
    }
}

// With one worker the next client is served only once the worker is free: the solver of the
// client that left is told to stop long before its solve would end.
TEST_F(CalculationServiceTest, ClientThatLeavesMidCalculationFreesItsWorker)
{
    ServerThread server(TestOptions(1));
    ASSERT_TRUE(server.Listening());
    std::unique_ptr<EngineSpot> heavy = WideThreeWayRiverSpot();
    CalculationClient leaving;
    EngineExchange started;
    ASSERT_NO_FATAL_FAILURE(StartCalculation(leaving, server.RiverPort(), RiverRequestOf(*heavy, kVeryHigh), started));
    EXPECT_EQ(server.Running(), 1);
    leaving.Leave();
    EXPECT_TRUE(WaitUntil([&] { return server.Running() == 0; }));

    std::unique_ptr<EngineSpot> next = ThreeWayRiverSpot();
    CalculationClient client;
    ASSERT_TRUE(client.Connect(server.RiverPort()));
    ExpectSolved(*next, client.Calculate(RiverRequestOf(*next)), kMiddle);
}

QByteArray WithWordAt(QByteArray bytes, int offset, qint32 value)
{
    SetI32At(bytes, offset, value);
    return bytes;
}

QByteArray RestoreOpening(qint32 rows)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    out.putU32(SessionTag);
    out.putI32(RestoreBlockMarker);
    out.putI32(1);
    out.putI32(2);
    out.putI32(rows);
    out.putZeros(64);
    return bytes;
}

// Every request the service cannot use gets the error message and its connection is
// closed, whether it is damaged, beyond a cap or never completed; a client in the middle of
// its calculation meanwhile goes on undisturbed and gets its result.
TEST_F(CalculationServiceTest, TruncatedAndOversizedRequestsAreRefusedAndEndOnlyTheirConnection)
{
    const ServerOptions options = TestOptions(2);
    ServerThread server(options);
    ASSERT_TRUE(server.Listening());
    std::unique_ptr<EngineSpot> bystanderSpot = WideThreeWayRiverSpot();
    CalculationClient bystander;
    EngineExchange bystanderExchange;
    ASSERT_NO_FATAL_FAILURE(StartCalculation(bystander, server.RiverPort(), RiverRequestOf(*bystanderSpot, kVeryHigh),
                                             bystanderExchange));

    std::unique_ptr<EngineSpot> spot = PolarisedRiverSpot();
    const QByteArray good = RiverRequestOf(*spot);
    constexpr int kTreeLengthOffset = 12;
    QByteArray bomb;
    ASSERT_TRUE(CompressBlock(QByteArray(int(options.river.environment.maxTreeBufferBytes) + 1, '\0'), bomb));
    const struct {
        const char* name;
        QByteArray request;
    } cases[] = {
        {"not the stream at all", QByteArray("GET / HTTP/1.0\r\n\r\n")},
        {"empty tree", WithWordAt(good, kTreeLengthOffset, 0)},
        {"negative tree length", WithWordAt(good, kTreeLengthOffset, -1)},
        {"tree beyond the cap", WithWordAt(good.left(kTreeLengthOffset + 4), kTreeLengthOffset,
                                           options.river.limits.maxTreeBytes + 1)},
        {"restore rows beyond the cap", RestoreOpening(options.river.limits.maxRestoreRows + 1)},
        {"negative restore rows", RestoreOpening(-5)},
        {"tree that does not inflate", RiverRequestBytes(QByteArray("certainly not a zlib stream"))},
        {"tree buffer beyond the cap once inflated", RiverRequestBytes(bomb)},
        {"cut in the session tag", good.left(2)},
        {"cut after the header", good.left(8)},
        {"cut in the tree length", good.left(kTreeLengthOffset + 2)},
        {"cut in the tree", good.left(good.size() - 1)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CalculationClient client;
        ASSERT_TRUE(client.Connect(server.RiverPort()));
        const EngineExchange exchange = client.Calculate(test.request);
        EXPECT_EQ(exchange.messages, std::vector<StreamMessage>{kRefusal});
        EXPECT_TRUE(client.WaitForClose());
    }

    bystander.Answer(StopAnswer);
    bystander.Finish(bystanderExchange);
    ASSERT_EQ(bystanderExchange.Last().code, ResultMessage);
    ReadBackResult(*bystanderSpot, bystanderExchange);
    ExpectStreetFilled(*bystanderSpot);
}

// Random damage to a good request from several clients at once: every connection ends,
// each with a whole exchange or none, and the server goes on serving well-formed clients.
TEST_F(CalculationServiceTest, BoundedFuzzNeverBringsTheServerDown)
{
    constexpr int kClients = 4;
    constexpr int kRoundsPerClient = 40;
    ServerThread server(TestOptions(2));
    ASSERT_TRUE(server.Listening());
    std::unique_ptr<EngineSpot> spot = PolarisedRiverSpot();
    const QByteArray good = RiverRequestOf(*spot, kLow);
    const qint32 extremes[] = {0, -1, RestoreBlockMarker, INT_MIN, INT_MAX, 2'000'001, 12};

    std::array<std::unique_ptr<QThread>, kClients> clients;
    for (int c = 0; c < kClients; ++c) {
        clients[size_t(c)].reset(QThread::create([&, c] {
            std::mt19937 random(1234u + unsigned(c));
            const auto below = [&random](int n) { return int(random() % unsigned(std::max(1, n))); };
            for (int round = 0; round < kRoundsPerClient; ++round) {
                QByteArray request = good;
                switch (below(5)) {
                case 0:
                    request.truncate(below(good.size()));
                    break;
                case 1:
                    for (int flips = 1 + below(4); flips > 0; --flips)
                        request[below(request.size())] = char(random());
                    break;
                case 2:
                    SetI32At(request, 4 * below(6), extremes[below(int(std::size(extremes)))]);
                    break;
                case 3:
                    request.resize(below(64));
                    for (char& byte : request)
                        byte = char(random());
                    break;
                default:
                    request.append(QByteArray(below(40), char(random())));
                    break;
                }
                CalculationClient client;
                if (!client.Connect(server.RiverPort())) {
                    ADD_FAILURE() << "round " << round << " cannot connect";
                    return;
                }
                client.Send(request);
                if (below(2) == 0) {
                    client.Leave();
                    continue;
                }
                EngineExchange exchange;
                client.Finish(exchange);
                if (!exchange.messages.empty()) {
                    const qint32 last = exchange.Last().code;
                    EXPECT_TRUE(last == ResultMessage || last == ErrorMessage) << "round " << round;
                }
                EXPECT_TRUE(client.WaitForClose()) << "round " << round;
            }
        }));
        clients[size_t(c)]->start();
    }
    for (auto& client : clients)
        client->wait();

    EXPECT_TRUE(server.isRunning());
    EXPECT_TRUE(WaitUntil([&] { return server.Running() == 0; }));
    CalculationClient client;
    ASSERT_TRUE(client.Connect(server.RiverPort()));
    ExpectSolved(*spot, client.Calculate(good), kLow);
}

// Beyond the connection cap a client is told the server is busy and its connection closed.
TEST_F(CalculationServiceTest, ClientsBeyondTheConnectionCapAreToldTheServerIsBusy)
{
    ServerOptions options = TestOptions(1);
    options.river.admission.maxConnections = 1;
    options.river.requestTimeoutMs = 20000;
    ServerThread server(options);
    ASSERT_TRUE(server.Listening());
    std::unique_ptr<EngineSpot> spot = PolarisedRiverSpot();
    const QByteArray request = RiverRequestOf(*spot);
    CalculationClient first;
    ASSERT_TRUE(first.Connect(server.RiverPort()));
    first.Send(request.left(10));
    CalculationClient second;
    ASSERT_TRUE(second.Connect(server.RiverPort()));
    StreamMessage message;
    ASSERT_TRUE(second.ReadMessage(message));
    EXPECT_EQ(message, kBusy);
    EXPECT_TRUE(second.WaitForClose());

    first.Send(request.mid(10));
    EngineExchange exchange;
    first.Finish(exchange);
    ExpectSolved(*spot, exchange, kMiddle);
}

// With the worker and the one queue place taken, the next calculation is refused as busy;
// a client that leaves while waiting gives its place back, and the calculation that holds
// the worker goes on.
TEST_F(CalculationServiceTest, CalculationsBeyondTheQueueAreRefusedAndALeavingClientGivesItsPlaceBack)
{
    ServerOptions options = TestOptions(1);
    options.maxQueued = 1;
    ServerThread server(options);
    ASSERT_TRUE(server.Listening());
    std::unique_ptr<EngineSpot> heavy = WideThreeWayRiverSpot();
    CalculationClient holding;
    EngineExchange holdingExchange;
    ASSERT_NO_FATAL_FAILURE(
        StartCalculation(holding, server.RiverPort(), RiverRequestOf(*heavy, kVeryHigh), holdingExchange));

    std::unique_ptr<EngineSpot> spot = PolarisedRiverSpot();
    const QByteArray request = RiverRequestOf(*spot);
    CalculationClient waiting;
    ASSERT_TRUE(waiting.Connect(server.RiverPort()));
    waiting.Send(request);
    ASSERT_TRUE(WaitUntil([&] { return server.Waiting() == 1; }));
    CalculationClient refused;
    ASSERT_TRUE(refused.Connect(server.RiverPort()));
    EXPECT_EQ(refused.Calculate(request).messages, std::vector<StreamMessage>{kBusy});
    EXPECT_TRUE(refused.WaitForClose());

    waiting.Leave();
    EXPECT_TRUE(WaitUntil([&] { return server.RiverConnections() == 1; }));
    CalculationClient next;
    ASSERT_TRUE(next.Connect(server.RiverPort()));
    next.Send(request);
    holding.Answer(StopAnswer);
    holding.Finish(holdingExchange);
    EXPECT_EQ(holdingExchange.Last().code, ResultMessage);
    EngineExchange exchange;
    next.Finish(exchange);
    ExpectSolved(*spot, exchange, kMiddle);
}

} // namespace

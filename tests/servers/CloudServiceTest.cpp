// The cloud's account and situations hosts of TrelvikServer, on a free loopback port.

#include "servers/AccountStore.h"
#include "support/engines/EngineSpotSupport.h"
#include "support/servers/CalculationClient.h"
#include "support/servers/CloudClient.h"
#include "support/servers/ServerThread.h"

#include "model/formats/TreeBuffer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

const QHostAddress kAccountHost(QStringLiteral("127.0.0.1"));
const QHostAddress kSituationsHost(QStringLiteral("127.0.0.2"));
const QByteArray kAlice = QByteArrayLiteral("alice@example.co");
const QByteArray kBob = QByteArrayLiteral("bob@example.com");
// Two minutes of polling in WaitUntilSolved before a solve counts as failed.
constexpr int kSolveWaitMs = 120000;

// The value a login request carries in its token field for a password. Tests compare the database
// bytes against it, raw and in hex.
QByteArray Digest(const char* password) { return Cloud::LoginDigest(QString::fromLatin1(password)); }


// A heads-up flop with one pot-sized bet on the flop and checks after it: small enough to
// solve to the river in a moment.
std::unique_ptr<EngineSpot> SmallFlopSpot()
{
    const BetSizing none = StreetPlan({}, {}, 1);
    const BetSizing plan = StreetPlan({kFlop}, {1.0f}, 1);
    // The records checked later mirror these arguments: cards "Ah 8d 5c" and start pot "10".
    return MakeEngineSpot("Ah8d5c", 10.0f, {plan, plan, none}, {"AA,KK,76s", "QQ,JJ,A5s", nullptr});
}

// The spot's tree as the program sends it to the cloud: with the login and token in it.
QByteArray SendData(EngineSpot& spot, const QByteArray& token)
{
    QByteArray tree = spot.TreeBufferBytes();
    // The login fills the first credentials field and the token the field kFieldSize bytes after
    // it. Each replace swaps exactly as many bytes as the value has, so the tree keeps its size
    // and the field's remaining bytes stay as they were. The login is always Alice's, whatever
    // token is passed.
    tree.replace(kTreeBufferCredentialsOffset, kAlice.size(), kAlice);
    tree.replace(kTreeBufferCredentialsOffset + Cloud::kFieldSize, token.size(), token);
    const QByteArray packed = CompressedOrEmpty(tree);
    // A send's data is a 32-bit length word followed by that many compressed bytes. The
    // malformed-send cases vary exactly this word.
    return Cloud::Words({qint32(packed.size())}) + packed;
}

class CloudServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitHandTables();
        ASSERT_TRUE(folder_.isValid());
        options_ = QuickCloudOptions(folder_.filePath(QStringLiteral("cloud.db3")));
        // Short request time for every test. The random-frames test lowers it further to 100 ms.
        options_.cloud.requestTimeoutMs = 500;
        // Registered as the program's local step does, before the server starts.
        AccountStore store(options_.cloud.store);
        QString error;
        ASSERT_TRUE(store.Open(error)) << error.toStdString();
        ASSERT_TRUE(store.Register(kAlice, Digest("alice's secret"), error));
        ASSERT_TRUE(store.Register(kBob, Digest("bob's secret"), error));
        // A second registration of an existing login must fail, even with a different digest.
        EXPECT_FALSE(store.Register(kBob, Digest("other"), error)) << "a login is registered once";
    }

    // Kept out of SetUp so a test can first change options_ or prepare the database file. server_
    // stays null until this runs, and every helper below needs it.
    void Start()
    {
        server_ = std::make_unique<ServerThread>(options_);
        ASSERT_TRUE(server_->Listening()) << server_->Error().toStdString();
    }

    CloudReply Call(const QHostAddress& host, qint32 opcode, const QByteArray& token,
                    const QByteArray& data = QByteArray())
    {
        // No login is sent, so only the token authorises a situations request.
        return CloudCall(host, server_->CloudPort(), opcode, QByteArray(), token, data);
    }

    QByteArray LogIn(const QByteArray& login, const char* password)
    {
        // A refused login yields an empty payload, so callers can check the result with isEmpty or
        // size.
        const CloudReply reply = CloudCall(kAccountHost, server_->CloudPort(), Cloud::LoginRequest, login, Digest(password));
        return reply.payload;
    }

    std::vector<Cloud::SituationRecord> List(const QByteArray& token)
    {
        // When the account has no situations the server answers with a NotFoundData error instead
        // of records. The decoded list is then empty, which MalformedSends relies on.
        return Cloud::ReadSituationRecords(Call(kSituationsHost, Cloud::SituationListRequest, token).payload);
    }

    // A calculation request for `spot`'s tree with `token` in it: `opening`, then the compressed
    // tree's length and the tree.
    static QByteArray TokenRequest(EngineSpot& spot, const QByteArray& token, const QByteArray& opening)
    {
        QByteArray tree = spot.TreeBufferBytes();
        // Unlike SendData, only the token field is written and the login field keeps what the tree
        // already holds.
        tree.replace(kTreeBufferCredentialsOffset + Cloud::kFieldSize, token.size(), token);
        const QByteArray packed = CompressedOrEmpty(tree);
        QByteArray bytes = opening;
        // The length goes after the opening bytes, so an empty opening gives the same layout as a
        // cloud send.
        ByteWriter out(bytes);
        out.putI32(packed.size());
        out.putBytes(packed);
        return bytes;
    }

    bool WaitUntilSolved(const QByteArray& token)
    {
        const QDeadlineTimer deadline(kSolveWaitMs);
        while (!deadline.hasExpired()) {
            const auto records = List(token);
            // Only the first record is inspected, so this assumes the account has a single
            // situation. Any status other than queued ends the wait, and true means it became
            // solved.
            if (!records.empty() && records.front().status != AccountStore::kQueued)
                return records.front().status == AccountStore::kSolved;
            QThread::msleep(50);
        }
        return false;
    }

    // Holds the database file and is removed with the fixture, so each test starts from a new
    // store.
    QTemporaryDir folder_;
    ServerOptions options_;
    std::unique_ptr<ServerThread> server_;
};

TEST_F(CloudServiceTest, LoginTradesTheRightDigestForATokenAndRefusesEverythingElse)
{
    Start();
    const QByteArray token = LogIn(kAlice, "alice's secret");
    ASSERT_EQ(token.size(), 16);
    for (char c : token)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << token.toStdString();
    EXPECT_NE(LogIn(kAlice, "alice's secret"), token) << "every login gets a fresh token";

    const StreamMessage refused{ErrorMessage, 0, Cloud::InitializationError};
    struct Case {
        const char* what;
        QHostAddress host;
        QByteArray login;
        const char* password;
    } cases[] = {
        {"wrong password", kAccountHost, kAlice, "guess"},
        {"unknown login", kAccountHost, QByteArrayLiteral("carol@example.com"), "alice's secret"},
        {"login on the situations host", kSituationsHost, kAlice, "alice's secret"},
    };
    for (const Case& c : cases) {
        const CloudReply reply = CloudCall(c.host, server_->CloudPort(), Cloud::LoginRequest, c.login, Digest(c.password));
        // Each refusal looks the same: an InitializationError, no payload and a closed connection.
        // A wrong password, an unknown login and the wrong host cannot be told apart.
        EXPECT_EQ(reply.Last(), refused) << c.what;
        EXPECT_TRUE(reply.payload.isEmpty()) << c.what;
        EXPECT_TRUE(reply.closed) << c.what;
    }

    // The database holds neither the digest nor the password nor the token, which still opens
    // Alice's list.
    QFile database(options_.cloud.store.databasePath);
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    const QByteArray stored = database.readAll();
    EXPECT_FALSE(stored.contains(Digest("alice's secret")));
    EXPECT_FALSE(stored.contains(Digest("alice's secret").toHex()));
    EXPECT_FALSE(stored.contains("alice's secret"));
    EXPECT_FALSE(stored.contains(token));
    // NotFoundData rather than AuthorizationError shows the token was accepted and Alice merely
    // has no situations yet.
    EXPECT_EQ(Call(kSituationsHost, Cloud::SituationListRequest, token).Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::NotFoundData}));
}

// A database of a server that kept its tokens as they were: they open no session any more and
// leave the file when the store opens it.
TEST_F(CloudServiceTest, TokensKeptInTheClearByAnEarlierServerAreDropped)
{
    const QByteArray oldToken = QByteArrayLiteral("OldTokenInClear1");
    {
        // A named connection, so this setup does not collide with any default connection the store
        // may use.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("earlier"));
        database.setDatabaseName(options_.cloud.store.databasePath);
        ASSERT_TRUE(database.open());
        QSqlQuery query(database);
        ASSERT_TRUE(query.exec(QStringLiteral(
            "CREATE TABLE Tokens (Token BLOB PRIMARY KEY, Account INTEGER NOT NULL, Expires INTEGER NOT NULL)")));
        ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO Tokens VALUES (?, 1, ?)")));
        query.addBindValue(oldToken);
        query.addBindValue(std::numeric_limits<qint64>::max());
        ASSERT_TRUE(query.exec());
    }
    // The inner scope has already destroyed the QSqlDatabase handle. Qt needs that before the
    // connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("earlier"));
    Start();
    EXPECT_EQ(Call(kSituationsHost, Cloud::SituationListRequest, oldToken).Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::AuthorizationError}));
    QFile database(options_.cloud.store.databasePath);
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    EXPECT_FALSE(database.readAll().contains(oldToken));
}

TEST_F(CloudServiceTest, ASentFlopIsSolvedAndOnlyItsOwnerListsAndDownloadsIt)
{
    Start();
    const QByteArray alice = LogIn(kAlice, "alice's secret");
    const QByteArray bob = LogIn(kBob, "bob's secret");
    ASSERT_FALSE(alice.isEmpty());
    ASSERT_FALSE(bob.isEmpty());

    std::unique_ptr<EngineSpot> spot = SmallFlopSpot();
    const CloudReply sent = Call(kSituationsHost, Cloud::SendSituationRequest, alice, SendData(*spot, alice));
    // A send is only queued here. Solving happens later, and WaitUntilSolved polls the list for
    // it.
    ASSERT_EQ(sent.Last(), (StreamMessage{Cloud::kQueuedReply, 0, 0}));

    ASSERT_TRUE(WaitUntilSolved(alice));
    const auto records = List(alice);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].cards, QStringLiteral("Ah 8d 5c"));
    EXPECT_EQ(records[0].startPot, QStringLiteral("10"));
    EXPECT_EQ(records[0].stacks[0], QStringLiteral("100"));
    EXPECT_FALSE(records[0].nashDistance.isEmpty());
    const qint32 id = records[0].id.toInt();

    // Bob sees nothing of it.
    EXPECT_EQ(Call(kSituationsHost, Cloud::SituationListRequest, bob).Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::NotFoundData}));
    EXPECT_EQ(Call(kSituationsHost, Cloud::DownloadSituationRequest, bob, Cloud::Words({id})).Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::SituationNotFound}));
    EXPECT_EQ(Call(kSituationsHost, Cloud::DownloadSituationRequest, QByteArrayLiteral("not a token"), Cloud::Words({id}))
                  .Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::AuthorizationError}));

    // Alice's download: the tree without credentials, and the flop's results with a
    // download reference on each first node of the turn.
    const CloudReply download = Call(kSituationsHost, Cloud::DownloadSituationRequest, alice, Cloud::Words({id}));
    ASSERT_EQ(download.Last().code, ResultMessage);
    const Cloud::DownloadedSituation situation = Cloud::DecodeDownloadedSituation(download.payload);
    QByteArray tree, results;
    ASSERT_TRUE(InflateBlock(situation.tree, tree));
    // Both credentials fields come back zeroed, so neither the login nor the token leaves with a
    // download.
    EXPECT_EQ(tree.mid(kTreeBufferCredentialsOffset, 2 * Cloud::kFieldSize), QByteArray(2 * Cloud::kFieldSize, '\0'));
    ASSERT_TRUE(InflateBlock(situation.results, results));
    ASSERT_TRUE(ReadStrategiesFromBuffer(spot->context, results.constData(), results.size(), nullptr));
    ExpectStreetFilled(*spot);
    GameNode* turnRoot = nullptr;
    // Every node marked for a node download must be on the turn and point back to this situation.
    // The loop keeps the last one found.
    for (const auto& entry : spot->context.nodeIdMap) {
        if (entry.second->downloadFlag == 1) {
            turnRoot = entry.second;
            EXPECT_EQ(entry.second->street, kTurn);
            EXPECT_EQ(entry.second->downloadSituationId, id);
        }
    }
    ASSERT_NE(turnRoot, nullptr);
    // The flop download carries no turn strategies. They arrive only through the node request
    // below.
    EXPECT_TRUE(turnRoot->strategies.empty()) << "the turn comes with a node download";

    // A node download brings that node's turn for one card.
    const qint32 card = ParseCard(QStringLiteral("2s"));
    const CloudReply node = Call(kSituationsHost, Cloud::DownloadNodeRequest, alice,
                                 Cloud::Words({id, turnRoot->downloadNodeId, card}));
    ASSERT_EQ(node.Last().code, ResultMessage);
    const Cloud::DownloadedSituation turn = Cloud::DecodeDownloadedSituation(node.payload);
    // A node download carries results only. The tree is the one already downloaded.
    EXPECT_TRUE(turn.tree.isEmpty());
    ASSERT_TRUE(InflateBlock(turn.results, results));
    ASSERT_TRUE(ReadStrategiesFromBuffer(spot->context, results.constData(), results.size(), nullptr));
    // The card's index is its bit in the board mask, so this is the flop plus the dealt turn card.
    const BoardMask turnBoard = spot->Board() | (BoardMask(1) << card);
    ASSERT_FALSE(turnRoot->children.empty());
    EXPECT_NE(EntryOf(turnRoot->children.front(), turnBoard), nullptr);

    // A card on the board, or a node that is no turn root, is no subgame.
    for (const QByteArray& data : {Cloud::Words({id, turnRoot->downloadNodeId, spot->context.boardCards[0]}),
                                   Cloud::Words({id, 0, card}), Cloud::Words({id + 1, turnRoot->downloadNodeId, card})})
        EXPECT_EQ(Call(kSituationsHost, Cloud::DownloadNodeRequest, alice, data).Last(),
                  (StreamMessage{ErrorMessage, 0, Cloud::SituationNotFound}));
    EXPECT_EQ(Call(kSituationsHost, Cloud::DownloadNodeRequest, bob, Cloud::Words({id, turnRoot->downloadNodeId, card})).Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::SituationNotFound}));
}

TEST_F(CloudServiceTest, AnExpiredTokenIsRefused)
{
    // Lifetime 300 ms against a 400 ms sleep leaves a clear margin on both sides of expiry.
    options_.cloud.store.tokenLifetimeMs = 300;
    Start();
    const QByteArray token = LogIn(kAlice, "alice's secret");
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(Call(kSituationsHost, Cloud::SituationListRequest, token).Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::NotFoundData}));
    QThread::msleep(400);
    EXPECT_EQ(Call(kSituationsHost, Cloud::SituationListRequest, token).Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::AuthorizationError}));
}

TEST_F(CloudServiceTest, MalformedSendsAreRefusedOnTheirOwnConnection)
{
    Start();
    const QByteArray token = LogIn(kAlice, "alice's secret");
    const StreamMessage initialization{ErrorMessage, 0, Cloud::InitializationError};
    struct Case {
        const char* what;
        QByteArray data;
        StreamMessage expected;
    } cases[] = {
        {"negative size", Cloud::Words({-5}), initialization},
        {"zero size", Cloud::Words({0}), initialization},
        {"size over the cap", Cloud::Words({options_.cloud.maxTreeBytes + 1}), {ErrorMessage, 0, Cloud::TreeTooLarge}},
        {"no zlib stream", Cloud::Words({4}) + QByteArray("junk"), initialization},
        {"zlib of no tree buffer", Cloud::Words({0}).replace(0, 4, Cloud::Words({int(CompressedOrEmpty("x").size())}))
                                       + CompressedOrEmpty("x"),
         initialization},
        {"cut short", Cloud::Words({100}) + QByteArray(10, 'x'), initialization},
    };
    for (const Case& c : cases) {
        const CloudReply reply = Call(kSituationsHost, Cloud::SendSituationRequest, token, c.data);
        EXPECT_EQ(reply.Last(), c.expected) << c.what;
        // Each bad send must close its connection, whatever error it reports.
        EXPECT_TRUE(reply.closed) << c.what;
    }
    // None of the cases stored a situation.
    EXPECT_TRUE(List(token).empty());
}

// Random and cut frames on both hosts, each on its own connection; well-formed clients are
// served between them all along.
TEST_F(CloudServiceTest, RandomAndTruncatedFramesLeaveTheServerServing)
{
    options_.cloud.requestTimeoutMs = 100;
    Start();
    const QByteArray token = LogIn(kAlice, "alice's secret");
    // Fixed seed, so every run sends the same 60 frames.
    std::mt19937 random(22);
    const qint32 opcodes[] = {Cloud::LoginRequest,           Cloud::SituationListRequest,
                              Cloud::SendSituationRequest,   Cloud::DownloadSituationRequest,
                              Cloud::DownloadNodeRequest,    0x7fffffff};
    std::unique_ptr<EngineSpot> spot = SmallFlopSpot();
    const QByteArray send = SendData(*spot, token);
    for (int round = 0; round < 60; ++round) {
        QByteArray frame;
        Cloud::AppendHead(frame, {opcodes[random() % std::size(opcodes)], QByteArray(), token});
        switch (round % 3) {
        case 0:   // random bytes after a head
            for (int i = int(random() % 64); i > 0; --i)
                frame.append(char(random()));
            break;
        case 1:   // a send cut anywhere
            // Keeps the first four bytes, which the next line overwrites with the send opcode,
            // then adds 32 filler bytes and a prefix of a real send. random() % size is always
            // below the send's size, so the send is never whole.
            frame = frame.left(4) + QByteArray(32, 'x') + send.left(int(random() % send.size()));
            frame.replace(0, 4, Cloud::Words({Cloud::SendSituationRequest}));
            break;
        default:   // random bytes alone, possibly shorter than a head
            frame.clear();
            for (int i = int(random() % 80); i > 0; --i)
                frame.append(char(random()));
            break;
        }
        // Odd rounds go to the situations host and even rounds to the account host. With the three
        // cases this covers all six pairings within any six rounds.
        const QHostAddress& host = round % 2 ? kSituationsHost : kAccountHost;
        const CloudReply reply = CloudExchangeBytes(host, server_->CloudPort(), frame, 5000);
        EXPECT_TRUE(reply.closed) << "round " << round;
        // Rounds 0, 10, …, 50 check that a real login is still served while the bad frames keep
        // coming.
        if (round % 10 == 0) {
            ASSERT_EQ(LogIn(kAlice, "alice's secret").size(), 16) << "round " << round;
        }
    }
    EXPECT_EQ(LogIn(kAlice, "alice's secret").size(), 16);
}

// The calculation service of whole streets reads no settings integers (the header, then the
// tree) and solves only trees that carry a valid access token.
TEST_F(CloudServiceTest, TheCalculationServiceSolvesATurnForALoginWithoutSettingsIntegers)
{
    Start();
    const QByteArray token = LogIn(kAlice, "alice's secret");
    std::unique_ptr<EngineSpot> spot = HeadsUpTurnSpot();
    QByteArray opening;
    ByteWriter out(opening);
    out.putU32(SessionTag);
    // The opening is a session tag followed by four bytes, with no settings integers after them.
    for (quint8 byte : {0, 1, 0, 3})
        out.putU8(byte);
    const auto request = [&spot, &opening](const QByteArray& token) { return TokenRequest(*spot, token, opening); };
    // An empty token and an unknown one are each refused on a fresh connection.
    for (const QByteArray& wrong : {QByteArray(), QByteArrayLiteral("not a real token")}) {
        CalculationClient refused;
        ASSERT_TRUE(refused.Connect(server_->CalculationPort()));
        EXPECT_EQ(refused.Calculate(request(wrong)).Last(), (StreamMessage{ErrorMessage, 0, Cloud::AuthorizationError}));
    }
    CalculationClient client;
    ASSERT_TRUE(client.Connect(server_->CalculationPort()));
    const EngineExchange exchange = client.Calculate(request(token));
    ASSERT_EQ(exchange.Last().code, ResultMessage);
    // Its waits are in milliseconds: the engine's long-step wait of ten minutes.
    ASSERT_TRUE(exchange.Has(TimeoutMessage));
    for (const StreamMessage& message : exchange.messages) {
        if (message.code == TimeoutMessage) {
            // Each timeout message carries the engine's long-step wait converted to milliseconds.
            EXPECT_EQ(message.a, EngineSession::kLongStepWait * kTimeoutUnitMs);
        }
    }
    ReadBackResult(*spot, exchange);
    ExpectStreetFilled(*spot);
}

// The older exchange of the calculation service: the stream is the tree alone, progress
// goes unanswered, and the same token check holds.
TEST_F(CloudServiceTest, TheOlderCalculationExchangeSolvesATreeSentAloneWithoutAnswers)
{
    // Progress as often as it can: a server that waited for answers would deliver nothing.
    options_.legacyCalculation.environment.progressIntervalMs = 1;
    Start();
    const QByteArray token = LogIn(kAlice, "alice's secret");
    std::unique_ptr<EngineSpot> spot = HeadsUpTurnSpot();
    const auto request = [&spot](const QByteArray& token) { return TokenRequest(*spot, token, QByteArray()); };
    // Default-constructed, so the client answers none of the server's messages.
    const CalculationClient::Answering unanswered;
    {
        CalculationClient refused;
        ASSERT_TRUE(refused.Connect(server_->LegacyCalculationPort()));
        EXPECT_EQ(refused.Calculate(request(QByteArray()), unanswered).Last(),
                  (StreamMessage{ErrorMessage, 0, Cloud::AuthorizationError}));
    }
    {
        // A length past the cap is refused before anything is allocated.
        CalculationClient oversized;
        ASSERT_TRUE(oversized.Connect(server_->LegacyCalculationPort()));
        QByteArray bytes;
        // Only the length word is sent, the largest qint32. The refusal shows the length is
        // checked before any tree is read.
        ByteWriter(bytes).putI32(std::numeric_limits<qint32>::max());
        EXPECT_EQ(oversized.Calculate(bytes, unanswered).Last(),
                  (StreamMessage{ErrorMessage, 0, Cloud::InitializationError}));
    }
    CalculationClient client;
    ASSERT_TRUE(client.Connect(server_->LegacyCalculationPort()));
    const EngineExchange exchange = client.Calculate(request(token), unanswered);
    ASSERT_EQ(exchange.Last().code, ResultMessage);
    // Progress arrives even though nothing answers it.
    EXPECT_TRUE(exchange.Has(ProgressMessage));
    ReadBackResult(*spot, exchange);
    ExpectStreetFilled(*spot);
}

} // namespace

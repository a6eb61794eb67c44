// The preflop side of the cloud's account host, against the TrelvikServer program.

#include "model/cards/HandTables.h"
#include "model/cloud/PreflopCloud.h"
#include "model/formats/SituationFile.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopStrategiesBlock.h"

#include "model/preflop/PreflopTestSupport.h"
#include "support/engines/PreflopEngineSupport.h"
#include "support/servers/CloudClient.h"
#include "support/servers/PreflopCloudServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace {

// Every call and HTTP request goes to the server on loopback.
const QHostAddress kAccountHost(QStringLiteral("127.0.0.1"));
// Upper bound, in milliseconds, on each poll waiting for a queued situation to leave the queue.
constexpr int kSolveWaitMs = 60000;

// A preflop send as the preflop window makes it, with the login and the token also written
// into the tree buffer's own fields, as a careless client would.
QByteArray SendData(const QByteArray& name, const QByteArray& token)
{
    auto applied = ApplyPreflop({100.0f, 100.0f, 100.0f}, 1.0f);
    QByteArray tree = PreflopBuffer(*applied);
    // The first account's login goes into the credentials field and the token into the field
    // kFieldSize bytes after it. The download check below expects both to come back as zeros.
    tree.replace(kTreeBufferCredentialsOffset, PreflopCloudServer::Alice().size(), PreflopCloudServer::Alice());
    tree.replace(kTreeBufferCredentialsOffset + Cloud::kFieldSize, token.size(), token);
    // These numbers come back in the listing as ante 1, small blind 5, big blind 10 and
    // out-of-position player 1.
    const QByteArray payload = Cloud::EncodePreflopSituationPayload({name, 1.0f, 5.0f, 10.0f, 1, tree});
    QByteArray packed;
    CompressBlock(payload, packed);
    // The frame carries one word with the compressed size, followed by the compressed payload.
    return Cloud::Words({qint32(packed.size())}) + packed;
}

QByteArray RenameData(qint32 id, const QByteArray& name)
{
    QByteArray data = Cloud::Words({id});
    // The name is written into a field of kMonikerSize bytes after the id word.
    ByteWriter(data).putText(name, Cloud::kMonikerSize);
    return data;
}

// The body of an HTTP GET, and its status.
QByteArray HttpGet(quint16 port, const QByteArray& target, int& status)
{
    QTcpSocket socket;
    socket.connectToHost(kAccountHost, port);
    // Cleared first, so a failed connection leaves status 0.
    status = 0;
    if (!socket.waitForConnected(10000))
        return QByteArray();
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray reply;
    // Reads until the server closes the connection or stays silent for ten seconds.
    while (socket.waitForReadyRead(10000))
        reply += socket.readAll();
    const int end = reply.indexOf("\r\n\r\n");
    // Parsed even when there is no blank line, where a short or empty reply gives 0. For example,
    // "HTTP/1.1 404 ..." gives 404.
    status = reply.mid(9, 3).toInt();
    return end < 0 ? QByteArray() : reply.mid(end + 4);
}

class PreflopCloudProgramTest : public ::testing::Test {
protected:
    // Hand tables are set up once, before any test of the suite runs.
    static void SetUpTestSuite() { InitHandTables(); }

    void SetUp() override
    {
        // Port 0 means the fixture's server did not come up, and its error output is printed.
        port_ = server_.CloudPort();
        ASSERT_NE(port_, 0) << server_.Errors().toStdString();
    }

    QByteArray LogIn(const QByteArray& login)
    {
        // The login reply's payload is the session token; the tests expect 16 bytes.
        return CloudCall(kAccountHost, port_, Cloud::LoginRequest, login,
                         Cloud::LoginDigest(PreflopCloudServer::Password(login)))
            .payload;
    }

    CloudReply Call(qint32 opcode, const QByteArray& token, const QByteArray& data = QByteArray())
    {
        // Calls made after login send an empty login field and rely on the token alone.
        return CloudCall(kAccountHost, port_, opcode, QByteArray(), token, data);
    }

    std::vector<Cloud::PreflopSituationRecord> List(const QByteArray& token)
    {
        return Cloud::ReadPreflopSituationRecords(Call(Cloud::PreflopListRequest, token).payload);
    }

    // The first situation's record once the server is done with it.
    Cloud::PreflopSituationRecord WaitUntilDone(const QByteArray& token)
    {
        // Polls every 50 ms. On timeout it returns a default record whose id reads as 0, which
        // callers treat as failure.
        const QDeadlineTimer deadline(kSolveWaitMs);
        while (!deadline.hasExpired()) {
            const auto records = List(token);
            if (!records.empty() && records.front().status != AccountStore::kQueued)
                return records.front();
            QThread::msleep(50);
        }
        return {};
    }

    PreflopCloudServer server_;
    quint16 port_ = 0;
};

TEST_F(PreflopCloudProgramTest, ASentSituationIsSolvedAndServedToItsOwnerOnly)
{
    const QByteArray alice = LogIn(PreflopCloudServer::Alice());
    const QByteArray bob = LogIn(PreflopCloudServer::Bob());
    ASSERT_EQ(alice.size(), 16);
    ASSERT_EQ(bob.size(), 16);

    EXPECT_EQ(Call(Cloud::SendSituationRequest, alice, SendData("first", alice)).Last().code, 1);
    const Cloud::PreflopSituationRecord record = WaitUntilDone(alice);
    ASSERT_EQ(record.status, AccountStore::kSolved) << server_.Errors().toStdString();
    EXPECT_EQ(record.name, "first");
    EXPECT_EQ(record.ante, "1");
    EXPECT_EQ(record.smallBlind, "5");
    EXPECT_EQ(record.bigBlind, "10");
    EXPECT_EQ(record.oopPlayer, "1");
    EXPECT_EQ(record.effectiveStack, "100");
    EXPECT_EQ(record.startPot, "18") << "blinds 5 and 10 and three antes of 1";
    EXPECT_EQ(record.flops, "1");
    // The stand-in's distances are 0.3, 0.6 and 0.9: the list shows half of what is kept, the
    // mean of the three as the preflop window's root shows it.
    EXPECT_EQ(record.nashDistance, "1.2000");
    // Each of the three permission flags reads "t" for the owner.
    EXPECT_EQ(record.renameAllowed + record.deleteAllowed + record.shareAllowed, "ttt");
    const qint32 id = record.id.toInt();
    // A second situation under the same name for the same account is refused with MonikerExists.
    EXPECT_EQ(Call(Cloud::SendSituationRequest, alice, SendData("first", alice)).Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::MonikerExists}));

    // Its owner downloads the situation with its strategies, and without any token.
    const CloudReply download = Call(Cloud::DownloadPreflopRequest, alice, Cloud::Words({id}));
    Cloud::DownloadedPreflopSituation blocks;
    ASSERT_TRUE(Cloud::DecodeDownloadedPreflopSituation(download.payload, blocks));
    QByteArray payloadBytes, strategies;
    ASSERT_TRUE(InflateBlock(blocks.payload, payloadBytes));
    ASSERT_TRUE(InflateBlock(blocks.strategies, strategies));
    Cloud::PreflopSituationPayload payload;
    ASSERT_TRUE(Cloud::DecodePreflopSituationPayload(payloadBytes, payload));
    // Both credential fields, 2 × kCredentialSize bytes, come back as zeros even though the send
    // filled them.
    EXPECT_EQ(payload.tree.mid(kTreeBufferCredentialsOffset, 2 * kCredentialSize), QByteArray(32, '\0'));
    // The decoded tree must parse, and the inflated strategies must fit its nodes.
    auto tree = ReadPreflopTreeBuffer(payload.tree.constData(), payload.tree.size(), {});
    ASSERT_TRUE(tree);
    EXPECT_TRUE(ReadPreflopStrategies(tree->nodeById, strategies.constData(), strategies.size()));
    // Nor does the database keep one anywhere.
    QFile database(server_.DatabasePath());
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    // The token bytes must not occur anywhere in the database file.
    EXPECT_FALSE(database.readAll().contains(alice));

    // Another account finds nothing of it.
    const StreamMessage notFound{ErrorMessage, 0, Cloud::NotFoundData};
    // For this account the list is empty, which is reported as NotFoundData; download reports
    // SituationNotFound instead.
    EXPECT_EQ(Call(Cloud::PreflopListRequest, bob).Last(), notFound);
    EXPECT_EQ(Call(Cloud::DownloadPreflopRequest, bob, Cloud::Words({id})).Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::SituationNotFound}));
    EXPECT_EQ(Call(Cloud::ShareFlopsRequest, bob, Cloud::Words({id})).Last(), notFound);
    EXPECT_EQ(Call(Cloud::RenamePreflopRequest, bob, RenameData(id, "mine")).Last(), notFound);
    EXPECT_EQ(Call(Cloud::DeletePreflopRequest, bob, Cloud::Words({id})).Last(), notFound);
    // The refused rename and delete left the owner's situation in place.
    EXPECT_EQ(List(alice).front().name, "first");

    // The owner's share code opens the archive of the solved flops over HTTP.
    const CloudReply share = Call(Cloud::ShareFlopsRequest, alice, Cloud::Words({id}));
    // The code comes back in a fixed-size field, and FieldText takes its text.
    ASSERT_EQ(share.payload.size(), Cloud::kShareCodeSize);
    const QByteArray code = Cloud::FieldText(share.payload);
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(Cloud::FieldText(Call(Cloud::ShareFlopsRequest, alice, Cloud::Words({id})).payload), code)
        << "a situation keeps its code";
    int status = 0;
    const QByteArray archive = HttpGet(server_.HttpPort(), "/get_situation_file.php?code=" + code, status);
    EXPECT_EQ(status, 200);
    // A tar archive is made of whole 512-byte blocks. The first header names the file at offset 0
    // and carries "ustar" at offset 257, and the file's bytes start in the next block.
    ASSERT_EQ(archive.size() % 512, 0);
    EXPECT_EQ(archive.left(10), "AhKd2c.bin");
    EXPECT_EQ(archive.mid(257, 5), "ustar");
    EXPECT_EQ(archive.mid(512, 13), "a solved flop");
    // Codes must match exactly: an altered code finds no archive.
    HttpGet(server_.HttpPort(), "/get_situation_file.php?code=" + code.toUpper() + "x", status);
    EXPECT_EQ(status, 404);

    // Renamed, and refused a name the account already uses.
    EXPECT_EQ(Call(Cloud::SendSituationRequest, alice, SendData("second", alice)).Last().code, 1);
    EXPECT_EQ(Call(Cloud::RenamePreflopRequest, alice, RenameData(id, "renamed")).Last().code, ResultMessage);
    EXPECT_EQ(Call(Cloud::RenamePreflopRequest, alice, RenameData(id, "second")).Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::MonikerExists}));
    EXPECT_EQ(List(alice).front().name, "renamed");

    // Deleted with its flops; its link goes with it.
    EXPECT_EQ(Call(Cloud::DeletePreflopRequest, alice, Cloud::Words({id})).Last().code, ResultMessage);
    const auto left = List(alice);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().name, "second");
    // Deleting also removes the situation's folder of flops, and its share code stops working.
    EXPECT_FALSE(QDir(server_.FlopsFolder(id)).exists());
    HttpGet(server_.HttpPort(), "/get_situation_file.php?code=" + code, status);
    EXPECT_EQ(status, 404);
    // A second delete of the same id finds nothing.
    EXPECT_EQ(Call(Cloud::DeletePreflopRequest, alice, Cloud::Words({id})).Last(), notFound);
}

// The queue solves with the real engine as well: a small game, narrow ranges on one flop.
TEST(PreflopCloudMorvaskTest, TheQueueSolvesASmallSituationWithMorvask)
{
    InitHandTables();
    // Runs the server with the engine program whose path is given at build time.
    PreflopCloudServer server({QStringLiteral("--morvask"), QStringLiteral(TRELVIK_MORVASK_PROGRAM)});
    const quint16 port = server.CloudPort();
    ASSERT_NE(port, 0) << server.Errors().toStdString();
    const QByteArray token = CloudCall(kAccountHost, port, Cloud::LoginRequest, PreflopCloudServer::Alice(),
                                       Cloud::LoginDigest(PreflopCloudServer::Password(PreflopCloudServer::Alice())))
                                 .payload;
    // Player1 and Player3 keep chips behind a limp, so that line has play on the flop and its
    // solved flops are saved and shared.
    auto game = MakePreflopGame({20, 5, 20}, {"AA,72o", "KK", "QQ"}, "KhKd2h");
    QByteArray packed;
    // The ante is 0 this time, and the tree comes from the game built above.
    CompressBlock(Cloud::EncodePreflopSituationPayload({"real", 0.0f, 5.0f, 10.0f, 1, game->Buffer()}), packed);
    ASSERT_EQ(CloudCall(kAccountHost, port, Cloud::SendSituationRequest, QByteArray(), token,
                        Cloud::Words({qint32(packed.size())}) + packed)
                  .Last()
                  .code,
              1);
    Cloud::PreflopSituationRecord record;
    // Polls every 100 ms until the first record leaves the queue or the wait runs out.
    for (QDeadlineTimer deadline(kSolveWaitMs); !deadline.hasExpired(); QThread::msleep(100)) {
        const auto records = Cloud::ReadPreflopSituationRecords(
            CloudCall(kAccountHost, port, Cloud::PreflopListRequest, QByteArray(), token).payload);
        if (!records.empty() && records.front().status != AccountStore::kQueued) {
            record = records.front();
            break;
        }
    }
    ASSERT_EQ(record.status, AccountStore::kSolved) << server.Errors().toStdString();
    EXPECT_FALSE(record.nashDistance.isEmpty());
    const CloudReply download =
        CloudCall(kAccountHost, port, Cloud::DownloadPreflopRequest, QByteArray(), token, Cloud::Words({record.id.toInt()}));
    Cloud::DownloadedPreflopSituation blocks;
    ASSERT_TRUE(Cloud::DecodeDownloadedPreflopSituation(download.payload, blocks));
    QByteArray strategies;
    ASSERT_TRUE(InflateBlock(blocks.strategies, strategies));
    // The payload is not decoded here; the strategies are read against the locally built tree,
    // which is the one that was sent.
    const QByteArray tree = game->Buffer();
    auto read = ReadPreflopTreeBuffer(tree.constData(), tree.size(), {});
    ASSERT_TRUE(read);
    EXPECT_TRUE(ReadPreflopStrategies(read->nodeById, strategies.constData(), strategies.size()));

    // The archive holds the engine's solved flops, in the folders of their lines.
    const CloudReply share = CloudCall(kAccountHost, port, Cloud::ShareFlopsRequest, QByteArray(), token,
                                       Cloud::Words({record.id.toInt()}));
    const QByteArray code = Cloud::FieldText(share.payload);
    ASSERT_FALSE(code.isEmpty());
    int status = 0;
    const QByteArray archive = HttpGet(server.HttpPort(), "/get_situation_file.php?code=" + code, status);
    ASSERT_EQ(status, 200);
    // A tar header's name field is 100 bytes padded with NULs, and the text before the first NUL
    // is the path.
    const QByteArray firstName = archive.left(100).split('\0').front();
    // Flops are filed under the folder of their line: the root's parent's name, then "Preflop".
    EXPECT_TRUE(firstName.startsWith(game->root->parent->name.toUtf8() + "/Preflop/")) << firstName.toStdString();
    EXPECT_TRUE(firstName.endsWith(".bin")) << firstName.toStdString();
    // The first flop file in the archive starts with the situation-description magic, read as a
    // little-endian 32-bit word.
    EXPECT_EQ(qFromLittleEndian<quint32>(archive.constData() + 512), SituationDescriptionMagic);
}

// Every preflop request asks for a valid token before it looks at anything else.
TEST_F(PreflopCloudProgramTest, ForgedAndExpiredTokensAreRefused)
{
    const QByteArray alice = LogIn(PreflopCloudServer::Alice());
    ASSERT_EQ(Call(Cloud::SendSituationRequest, alice, SendData("kept", alice)).Last().code, 1);
    const qint32 id = WaitUntilDone(alice).id.toInt();
    ASSERT_NE(id, 0);

    // A second server whose tokens last one second; the 1.5 s sleep below lets its token expire.
    PreflopCloudServer shortLived({QStringLiteral("--token-lifetime-s"), QStringLiteral("1")});
    const quint16 shortPort = shortLived.CloudPort();
    ASSERT_NE(shortPort, 0);
    const QByteArray expiring = CloudCall(kAccountHost, shortPort, Cloud::LoginRequest, PreflopCloudServer::Alice(),
                                          Cloud::LoginDigest(PreflopCloudServer::Password(PreflopCloudServer::Alice())))
                                    .payload;
    ASSERT_EQ(expiring.size(), 16);
    QThread::msleep(1500);

    QByteArray forged = alice;
    // Switches the first byte between 'A' and 'B', so the forged token always differs from the
    // real one.
    forged[0] = forged[0] == 'A' ? 'B' : 'A';
    const StreamMessage refused{ErrorMessage, 0, Cloud::AuthorizationError};
    struct Request {
        qint32 opcode;
        QByteArray data;
    } const requests[] = {
        {Cloud::SendSituationRequest, SendData("forged", forged)},
        {Cloud::PreflopListRequest, QByteArray()},
        {Cloud::DownloadPreflopRequest, Cloud::Words({id})},
        {Cloud::ShareFlopsRequest, Cloud::Words({id})},
        {Cloud::RenamePreflopRequest, RenameData(id, "taken")},
        {Cloud::DeletePreflopRequest, Cloud::Words({id})},
    };
    for (const Request& request : requests) {
        SCOPED_TRACE(request.opcode);
        // Each opcode is tried with a forged token, with no token and with an expired token, and
        // must answer AuthorizationError every time.
        EXPECT_EQ(Call(request.opcode, forged, request.data).Last(), refused);
        EXPECT_EQ(Call(request.opcode, QByteArray(), request.data).Last(), refused);
        EXPECT_EQ(CloudCall(kAccountHost, shortPort, request.opcode, QByteArray(), expiring, request.data).Last(),
                  refused);
    }
    // None of the refused calls renamed, deleted or added anything.
    const auto records = List(alice);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().name, "kept");
}

// Writes a frame and hangs up at once, as a client that gives up would.
void SendAndHangUp(quint16 port, const QByteArray& frame)
{
    QTcpSocket socket;
    socket.connectToHost(kAccountHost, port);
    if (!socket.waitForConnected(10000))
        return;
    socket.write(frame);
    // Waits until the frame has left before hanging up, so the server receives the bytes first and
    // then the close.
    socket.waitForBytesWritten(10000);
    socket.disconnectFromHost();
}

// Frames with lengths out of bounds, zlib streams that hold no payload, random bytes and
// frames cut anywhere end their own connection only: the server stores nothing of them and
// goes on serving.
TEST_F(PreflopCloudProgramTest, DamagedFramesEndOnlyTheirOwnConnection)
{
    const QByteArray alice = LogIn(PreflopCloudServer::Alice());
    const qint32 opcodes[] = {Cloud::SendSituationRequest, Cloud::PreflopListRequest,  Cloud::DownloadPreflopRequest,
                              Cloud::ShareFlopsRequest,    Cloud::RenamePreflopRequest, Cloud::DeletePreflopRequest};
    QByteArray packedNoise;
    CompressBlock(QByteArray(300, 'z'), packedNoise);
    // One head for a send request with a valid token, reused below with different length words.
    const QByteArray head = [&] {
        QByteArray bytes;
        Cloud::AppendHead(bytes, {Cloud::SendSituationRequest, QByteArray(), alice});
        return bytes;
    }();
    // Refused at once, each with the reason.
    EXPECT_EQ(CloudExchangeBytes(kAccountHost, port_, head + Cloud::Words({std::numeric_limits<qint32>::max()})).Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::TreeTooLarge}));
    // A negative length word is refused as an initialization error. So is a well-formed zlib
    // stream of 300 'z' bytes, which inflates but holds no situation payload.
    EXPECT_EQ(CloudExchangeBytes(kAccountHost, port_, head + Cloud::Words({-5})).Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::InitializationError}));
    EXPECT_EQ(CloudExchangeBytes(kAccountHost, port_, head + Cloud::Words({qint32(packedNoise.size())}) + packedNoise)
                  .Last(),
              (StreamMessage{ErrorMessage, 0, Cloud::InitializationError}));

    // A fixed seed makes the 200 frames the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        QByteArray frame;
        // Opcodes cycle through all six preflop requests, and each frame starts with a valid head.
        Cloud::AppendHead(frame, {opcodes[round % 6], QByteArray(), alice});
        // Up to 299 random bytes follow the head.
        for (int i = int(random() % 300); i > 0; --i)
            frame += char(random());
        if (round % 2)
            frame = frame.left(int(random() % quint32(frame.size())));
        SendAndHangUp(port_, frame);
    }
    // A burst of clients may find the host busy for a moment; then it serves again.
    StreamMessage listed = Call(Cloud::PreflopListRequest, alice).Last();
    // Retries for up to 20 s while the host answers ServerBusy.
    for (QDeadlineTimer deadline(20000); listed.b == Cloud::ServerBusy && !deadline.hasExpired();) {
        QThread::msleep(100);
        listed = Call(Cloud::PreflopListRequest, alice).Last();
    }
    // The account still has no situation, so nothing from the damaged frames was stored.
    EXPECT_EQ(listed, (StreamMessage{ErrorMessage, 0, Cloud::NotFoundData}));
    // A proper send is still accepted after the burst.
    EXPECT_EQ(Call(Cloud::SendSituationRequest, alice, SendData("after", alice)).Last().code, 1);
}

} // namespace

// Who gets a connection: the calculation, cloud and HTTP services of TrelvikServer admit
// their clients alike, so that idle connections never lock out clients that talk.

#include "servers/ConnectionAdmission.h"

#include "engine/program/StreamMessage.h"
#include "model/cloud/CloudRequest.h"
#include "model/formats/ByteStream.h"
#include "support/servers/ServerThread.h"

#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 10000;
constexpr int kLongMs = 60000;   // request times that never run out within these tests

QByteArray MessageBytes(qint32 code, qint32 subCode)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    PutStreamMessage(out, {code, 0, subCode});
    return bytes;
}

QByteArray CloudListRequest()
{
    QByteArray bytes;
    Cloud::AppendHead(bytes, {Cloud::SituationListRequest, QByteArray(), QByteArray()});
    return bytes;
}

// A service as its clients reach it: a whole request it answers at once, how its answer
// starts, and how its busy answer starts.
struct Service {
    const char* name;
    QHostAddress host;
    quint16 (ServerThread::*port)() const;
    QByteArray request;
    QByteArray answer;
    QByteArray busy;
};

const Service kServices[] = {
    {"river calculation", QHostAddress(QStringLiteral("127.0.0.1")), &ServerThread::RiverPort, QByteArray(64, '\xff'),
     MessageBytes(ErrorMessage, InitializationError), MessageBytes(ErrorMessage, ServerBusyError)},
    {"cloud situations", QHostAddress(QStringLiteral("127.0.0.2")), &ServerThread::CloudPort, CloudListRequest(),
     MessageBytes(ErrorMessage, Cloud::AuthorizationError), MessageBytes(ErrorMessage, Cloud::ServerBusy)},
    {"HTTP", QHostAddress(QStringLiteral("127.0.0.1")), &ServerThread::HttpPort,
     "GET /nothing HTTP/1.1\r\n\r\n", "HTTP/1.1 404", "HTTP/1.1 503"},
};

ServerOptions WithAdmission(const AdmissionLimits& limits)
{
    ServerOptions options = FreePortOptions();
    options.river.admission = limits;
    options.river.requestTimeoutMs = kLongMs;
    options.cloud.admission = limits;
    options.cloud.requestTimeoutMs = kLongMs;
    options.http.admission = limits;
    options.http.requestTimeoutMs = kLongMs;
    return options;
}

std::unique_ptr<QTcpSocket> Connected(const Service& service, ServerThread& server,
                                      const QByteArray& bytes = QByteArray())
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(service.host, (server.*service.port)());
    EXPECT_TRUE(socket->waitForConnected(kWaitMs));
    if (!bytes.isEmpty()) {
        socket->write(bytes);
        EXPECT_TRUE(socket->waitForBytesWritten(kWaitMs));
    }
    return socket;
}

// What the service answers a whole request, up to the moment it closes.
QByteArray Exchange(const Service& service, ServerThread& server)
{
    std::unique_ptr<QTcpSocket> socket = Connected(service, server, service.request);
    QByteArray received;
    while (socket->state() == QAbstractSocket::ConnectedState && socket->waitForReadyRead(kWaitMs))
        received += socket->readAll();
    return received + socket->readAll();
}

bool ClosedByServer(QTcpSocket& socket, int waitMs)
{
    // A connection the server aborts ends with an error rather than an orderly close.
    if (socket.state() == QAbstractSocket::ConnectedState)
        socket.waitForDisconnected(waitMs);
    return socket.state() == QAbstractSocket::UnconnectedState;
}

// Full of clients that talk, a service tells a newcomer it is busy; full of clients that have
// sent nothing, it serves the newcomer in the place of one of them. The same holds when one
// address rather than the whole service is full.
TEST(ConnectionAdmissionTest, ClientsThatHaveSentNothingGiveWayToANewcomer)
{
    const struct {
        const char* label;
        AdmissionLimits limits;
    } fills[] = {
        {"the service is full", {3, 32, kLongMs}},
        {"the address is full", {32, 3, kLongMs}},
    };
    for (const auto& fill : fills) {
        ServerThread server(WithAdmission(fill.limits));
        ASSERT_TRUE(server.Listening()) << server.Error().toStdString();
        for (const Service& service : kServices) {
            SCOPED_TRACE(std::string(fill.label) + ", " + service.name);
            std::vector<std::unique_ptr<QTcpSocket>> silent;
            for (int i = 0; i < 3; ++i)
                silent.push_back(Connected(service, server));
            EXPECT_TRUE(Exchange(service, server).startsWith(service.answer));
            EXPECT_TRUE(ClosedByServer(*silent.front(), kWaitMs)) << "the oldest silent client gave way";
            silent.clear();

            // Those that the service may still count have sent nothing, and give way again.
            std::vector<std::unique_ptr<QTcpSocket>> talking;
            for (int i = 0; i < 3; ++i)
                talking.push_back(Connected(service, server, service.request.left(2)));
            // The service has read what they sent.
            QThread::msleep(300);
            EXPECT_TRUE(Exchange(service, server).startsWith(service.busy));
        }
    }
}

// A client that sends nothing is closed after the silent time, long before its request time
// runs out; one that has sent part of its request keeps its connection.
TEST(ConnectionAdmissionTest, AClientThatSendsNothingIsClosedAfterTheSilentTime)
{
    ServerThread server(WithAdmission({64, 32, 200}));
    ASSERT_TRUE(server.Listening()) << server.Error().toStdString();
    for (const Service& service : kServices) {
        SCOPED_TRACE(service.name);
        std::unique_ptr<QTcpSocket> slow = Connected(service, server, service.request.left(2));
        std::unique_ptr<QTcpSocket> silent = Connected(service, server);
        EXPECT_TRUE(ClosedByServer(*silent, kWaitMs));
        EXPECT_EQ(slow->state(), QAbstractSocket::ConnectedState);
        slow->write(service.request.mid(2));
        QByteArray received;
        while (slow->state() == QAbstractSocket::ConnectedState && slow->waitForReadyRead(kWaitMs))
            received += slow->readAll();
        EXPECT_TRUE((received + slow->readAll()).startsWith(service.answer));
    }
}

} // namespace

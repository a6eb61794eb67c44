#pragma once

#include "engine/program/StreamMessage.h"
#include "model/cloud/CloudRequest.h"
#include "model/formats/ByteStream.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <vector>

// What a cloud host answered to one request: its messages, the payload of a result, and
// whether the host closed the connection afterwards.
struct CloudReply {
    std::vector<StreamMessage> messages;
    QByteArray payload;
    bool closed = false;

    StreamMessage Last() const { return messages.empty() ? StreamMessage{-99, 0, 0} : messages.back(); }
};

// Sends raw bytes to a cloud host and reads everything it answers until it closes.
inline CloudReply CloudExchangeBytes(const QHostAddress& host, quint16 port, const QByteArray& bytes,
                                     int waitMs = 30000)
{
    CloudReply reply;
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(waitMs))
        return reply;
    socket.write(bytes);
    QByteArray received;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(waitMs))
        received += socket.readAll();
    received += socket.readAll();
    reply.closed = socket.state() != QAbstractSocket::ConnectedState;
    ByteReader in(received);
    StreamMessage message;
    while (GetStreamMessage(in, message)) {
        reply.messages.push_back(message);
        const char* view = nullptr;
        if (message.code == ResultMessage && in.getView(view, message.a))
            reply.payload = QByteArray(view, message.a);
    }
    return reply;
}

// One request in the cloud framing.
inline CloudReply CloudCall(const QHostAddress& host, quint16 port, qint32 opcode, const QByteArray& login,
                            const QByteArray& token, const QByteArray& data = QByteArray())
{
    QByteArray bytes;
    Cloud::AppendHead(bytes, {opcode, login, token});
    bytes += data;
    return CloudExchangeBytes(host, port, bytes);
}

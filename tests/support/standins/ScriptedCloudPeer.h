#pragma once

#include "engine/program/StreamMessage.h"
#include "model/formats/ByteStream.h"

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <condition_variable>
#include <mutex>

// A cloud host that plays one reply: a loopback peer on its own thread that takes a client,
// reads its request head, writes `reply` and then, when `closeAfter`, closes; otherwise it
// holds the connection until the client leaves. It serves clients one after another. With
// `sizedRequest` it reads a whole sized block (i32 length, then the bytes) after the head
// before it replies, as a host that checks a send does.
class ScriptedCloudPeer : public QThread {
public:
    explicit ScriptedCloudPeer(QByteArray reply, bool closeAfter = true, bool sizedRequest = false)
        : reply_(std::move(reply)), closeAfter_(closeAfter), sizedRequest_(sizedRequest)
    {
        start();
        std::unique_lock<std::mutex> lock(mutex_);
        listening_.wait(lock, [this] { return started_; });
    }
    ~ScriptedCloudPeer() override
    {
        requestInterruption();
        wait();
    }

    quint16 Port() const { return port_; }
    // Everything the clients sent so far.
    QByteArray Received()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

    // Reply messages as bytes.
    static QByteArray Messages(std::initializer_list<StreamMessage> messages, const QByteArray& payload = QByteArray())
    {
        QByteArray bytes;
        ByteWriter out(bytes);
        for (const StreamMessage& message : messages)
            PutStreamMessage(out, message);
        out.putBytes(payload);
        return bytes;
    }

protected:
    void run() override
    {
        QTcpServer server;
        const bool listening = server.listen(QHostAddress(QHostAddress::LocalHost), 0);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            port_ = listening ? server.serverPort() : 0;
            started_ = true;
        }
        listening_.notify_one();
        while (listening && !isInterruptionRequested()) {
            if (!server.waitForNewConnection(50))
                continue;
            QTcpSocket* client = server.nextPendingConnection();
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                requestStart_ = received_.size();
            }
            // What came with the head is kept before the reply, which the client may act on at once.
            int head = 0;
            while (head < 36 && client->waitForReadyRead(2000))
                head += Keep(client->readAll());
            while (sizedRequest_ && head < 40 + SizeAfterHead() && client->waitForReadyRead(2000))
                head += Keep(client->readAll());
            client->write(reply_);
            client->waitForBytesWritten(2000);
            while (!closeAfter_ && !isInterruptionRequested() && client->state() == QAbstractSocket::ConnectedState)
                if (client->waitForReadyRead(50))
                    Keep(client->readAll());
            client->disconnectFromHost();
            delete client;
        }
    }

private:
    // The length after the head of the request taken last, once its four bytes are in.
    qint32 SizeAfterHead()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        qint32 size = 0;
        ByteReader in(received_.constData() + requestStart_ + 36, qMax(0, received_.size() - requestStart_ - 36));
        in.getI32(size);
        return size;
    }

    int Keep(const QByteArray& bytes)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        received_ += bytes;
        return bytes.size();
    }

    const QByteArray reply_;
    const bool closeAfter_;
    const bool sizedRequest_;
    int requestStart_ = 0;   // where the request taken last begins in received_
    std::mutex mutex_;
    std::condition_variable listening_;
    bool started_ = false;
    quint16 port_ = 0;
    QByteArray received_;
};

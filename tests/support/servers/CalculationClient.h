#pragma once

#include "support/engines/EngineSpotSupport.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>

// A river calculation request as the main window's river runner writes it: the header
// {1, 1, 0, flags} (here with any accuracy) and linearModeDuring alone before the tree.
inline QByteArray RiverRequestBytes(const QByteArray& compressedTree, quint8 accuracy = 1)
{
    constexpr quint8 kIntermediateResult = 2;
    QByteArray bytes;
    ByteWriter out(bytes);
    out.putU32(SessionTag);
    for (quint8 byte : {quint8(1), accuracy, quint8(0), kIntermediateResult})
        out.putU8(byte);
    out.putI32(90);
    out.putI32(compressedTree.size());
    out.putBytes(compressedTree);
    return bytes;
}

inline QByteArray RiverRequestOf(EngineSpot& spot, quint8 accuracy = 1)
{
    return RiverRequestBytes(CompressedOrEmpty(spot.TreeBufferBytes()), accuracy);
}

// A client of a calculation service that behaves like the main window's runners: it sends
// a request, answers each progress message and reads until a result, an error or the end.
// Blocking, so that each client may run on a thread of its own.
class CalculationClient {
public:
    static constexpr int kWaitMs = 60000;
    using Answering = std::function<StreamMessage(const StreamMessage& progress)>;

    static StreamMessage Continue(const StreamMessage&) { return ContinueAnswer; }

    bool Connect(quint16 port)
    {
        socket_.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        return socket_.waitForConnected(kWaitMs);
    }

    void Send(const QByteArray& bytes)
    {
        socket_.write(bytes);
        while (socket_.bytesToWrite() > 0 && socket_.waitForBytesWritten(kWaitMs)) {
        }
    }

    void Answer(const StreamMessage& answer)
    {
        QByteArray bytes;
        ByteWriter out(bytes);
        PutStreamMessage(out, answer);
        Send(bytes);
    }

    // The next message; false when none comes in time or the connection ends first.
    bool ReadMessage(StreamMessage& message, int waitMs = kWaitMs)
    {
        const QByteArray bytes = Read(kStreamMessageSize, waitMs);
        ByteReader in(bytes);
        return GetStreamMessage(in, message);
    }

    // Reads to the end of the exchange, answering progress messages unless `answering` is
    // empty; messages read before belong to `exchange` already.
    void Finish(EngineExchange& exchange, const Answering& answering = Continue, int waitMs = kWaitMs)
    {
        StreamMessage message;
        while (ReadMessage(message, waitMs)) {
            exchange.messages.push_back(message);
            if (message.code == ProgressMessage && answering)
                Answer(answering(message));
            if (message.code == ResultMessage) {
                const QByteArray block = Read(message.a, waitMs);
                EXPECT_EQ(block.size(), message.a);
                EXPECT_TRUE(InflateBlock(block, exchange.block));
                return;
            }
            if (message.code == ErrorMessage) {
                if (message.b == NotEnoughMemoryError) {
                    const QByteArray megabytes = Read(4, waitMs);
                    exchange.memoryNeeded = megabytes.size() == 4 ? I32At(megabytes, 0) : -1;
                }
                return;
            }
        }
    }

    EngineExchange Calculate(const QByteArray& request, const Answering& answering = Continue)
    {
        Send(request);
        EngineExchange exchange;
        Finish(exchange, answering);
        return exchange;
    }

    // True once the server has closed the connection; what it still sent is dropped.
    bool WaitForClose(int waitMs = kWaitMs)
    {
        const QDeadlineTimer deadline(waitMs);
        while (socket_.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
            socket_.waitForReadyRead(int(deadline.remainingTime()));
            socket_.readAll();
        }
        return socket_.state() == QAbstractSocket::UnconnectedState;
    }

    // Goes away at once, as a client whose user closed the program.
    void Leave() { socket_.abort(); }

private:
    // Exactly `count` bytes, or fewer when the wait runs out or the connection ends.
    QByteArray Read(qint64 count, int waitMs)
    {
        const QDeadlineTimer deadline(waitMs);
        while (socket_.bytesAvailable() < count && socket_.state() == QAbstractSocket::ConnectedState
               && socket_.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        return socket_.read(count);
    }

    QTcpSocket socket_;
};

#pragma once

#include "engine/program/StreamMessage.h"

#include "support/engines/EngineSpotSupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

// An engine program over its pipes, driven as the main window's runners drive it.

// Waits for what the program is bound to write: a busy machine may take seconds to start it.
constexpr int kStatusWaitMs = 60000;
constexpr int kMessageWaitMs = 60000;

// The answer to a progress message, given the current epsilon (not a number before the first
// epsilon message).
using Answering = std::function<StreamMessage(float epsilon)>;

// Progress every 50 ms: the solve is still running at the first message however fast it is.
const QStringList kFrequentProgress = {QStringLiteral("--progress-interval-ms"), QStringLiteral("50")};

inline StreamMessage Continue(float) { return ContinueAnswer; }

class RunningEngine {
public:
    enum class Diagnostics { Forwarded, Kept };

    explicit RunningEngine(const QString& program, const QStringList& arguments = {},
                           Diagnostics diagnostics = Diagnostics::Forwarded,
                           const QString& workingDirectory = QString())
    {
        process_.setProcessChannelMode(diagnostics == Diagnostics::Kept ? QProcess::SeparateChannels
                                                                         : QProcess::ForwardedErrorChannel);
        if (!workingDirectory.isEmpty())
            process_.setWorkingDirectory(workingDirectory);
        process_.start(program, arguments, QIODevice::ReadWrite);
    }

    qint64 ProcessId() const { return process_.processId(); }

    // Whether the program has written `text` to its standard error by now, or within the
    // wait; only with kept diagnostics. What was looked at is used up.
    bool WroteDiagnostic(const QByteArray& text, int waitMs = kStatusWaitMs)
    {
        const QDeadlineTimer deadline(waitMs);
        for (;;) {
            diagnostics_ += process_.readAllStandardError();
            const int at = diagnostics_.indexOf(text);
            if (at >= 0) {
                diagnostics_.remove(0, at + text.size());
                return true;
            }
            if (deadline.hasExpired())
                return false;
            // Reads the standard error too while it waits.
            process_.waitForReadyRead(50);
        }
    }
    ~RunningEngine()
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
        while (process_.bytesAvailable() < count && process_.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        return process_.read(count);
    }

    qint32 ReadWord(int waitMs = kMessageWaitMs)
    {
        const QByteArray bytes = Read(4, waitMs);
        EXPECT_EQ(bytes.size(), 4);
        return bytes.size() == 4 ? I32At(bytes, 0) : qint32(-999);
    }

    void Write(const QByteArray& bytes)
    {
        process_.write(bytes);
        process_.waitForBytesWritten();
    }

    // One calculation as the runner does it: the request, then every message until a
    // result or an error, each progress message answered.
    EngineExchange Calculate(const QByteArray& request, const Answering& answering)
    {
        Write(request);
        EngineExchange exchange;
        // Not a number until the first distance comes.
        float epsilon = std::numeric_limits<float>::quiet_NaN();
        for (;;) {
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
                const QByteArray block = Read(message.a);
                EXPECT_EQ(block.size(), message.a);
                EXPECT_TRUE(InflateBlock(block, exchange.block));
                return exchange;
            }
            if (message.code == ErrorMessage) {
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
    QByteArray diagnostics_;
};


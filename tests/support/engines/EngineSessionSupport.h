/*
 * Runs an EngineSession in-process over memory buffers and splits what it wrote into exchanges.
 * RunSession feeds the request bytes as input and fixes memory, two threads and the progress
 * interval. It then hands the output to SplitExchanges, which checks the leading status word 1 and
 * groups messages up to each ResultMessage or ErrorMessage.
 */
#pragma once

#include "engine/program/EngineSession.h"

#include "support/engines/EngineSpotSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <vector>

// What the session wrote after its status word, one exchange per answered request.
inline std::vector<EngineExchange> SplitExchanges(const QByteArray& output)
{
    ByteReader in(output);
    qint32 status = 0;
    in.getI32(status);
    EXPECT_EQ(status, 1);
    // One exchange is always open; each result or error closes it and opens the next, so a
    // complete stream leaves an empty last one, which is popped.
    std::vector<EngineExchange> exchanges(1);
    while (in.ok() && !in.atEnd()) {
        StreamMessage message;
        in.getI32(message.code);
        in.getI32(message.a);
        in.getI32(message.b);
        EngineExchange& exchange = exchanges.back();
        exchange.messages.push_back(message);
        if (message.code == ResultMessage) {
            const char* block = nullptr;
            // A result's `a` is the compressed block length; the block is read in place and
            // inflated into the exchange.
            in.getView(block, message.a);
            EXPECT_TRUE(in.ok() && InflateBlock(block, message.a, exchange.block));
        } else if (message.code == ErrorMessage && message.b == NotEnoughMemoryError) {
            // Only this error sub-code carries one more integer, the memory needed.
            in.getI32(exchange.memoryNeeded);
        }
        if (message.code == ResultMessage || message.code == ErrorMessage)
            exchanges.emplace_back();
    }
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(exchanges.back().messages.empty()) << "an exchange without its end";
    exchanges.pop_back();
    return exchanges;
}

// Progress comes every `progressIntervalMs`; by default less often than any solve here takes,
// so that no progress message waits for an answer.
inline std::vector<EngineExchange> RunSession(const QByteArray& input, qint64 availableMB = qint64(1) << 20,
                                              int progressIntervalMs = 600000, EngineKind kind = EngineKind::Local)
{
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EngineEnvironment environment;
    // The session is told availableMB whenever it asks; the default 1 << 20 is 1048576 MB.
    environment.availableMemoryMB = [availableMB] { return availableMB; };
    environment.threadCount = 2;
    environment.progressIntervalMs = progressIntervalMs;
    EngineSession::Run(in, out, environment, kind);
    return SplitExchanges(out.data());
}

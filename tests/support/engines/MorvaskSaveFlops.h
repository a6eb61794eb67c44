#pragma once

#include "engine/program/MorvaskProtocol.h"
#include "engine/program/MorvaskSession.h"
#include "model/formats/Zlib.h"
#include "support/engines/PreflopEngineSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QStringList>

#include <gtest/gtest.h>

// Has the preflop engine solve `game` with SaveFlops, in-process, as the preflop window asks
// it: the solved flops are written below the working folder. The files, in name order.
inline QStringList SolveAndSaveFlops(PreflopGame& game)
{
    QByteArray compressed;
    EXPECT_TRUE(CompressBlock(game.Buffer(), compressed));
    QBuffer in;
    ByteWriter request(in.buffer());
    PutMorvaskRequest(request, {MorvaskCompressionCode(0), MorvaskLow, 1}, compressed);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EngineEnvironment environment;
    environment.availableMemoryMB = [] { return qint64(1) << 20; };
    environment.threadCount = 2;
    // No progress message, which would wait for an answer.
    environment.progressIntervalMs = 600000;
    MorvaskSession::Run(in, out, environment);
    QStringList files;
    for (QDirIterator it(QDir::currentPath(), {QStringLiteral("*.bin")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next();
    files.sort();
    return files;
}

#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>

// One solve of a preflop situation by the Morvask engine program: started in `folder`, where
// it leaves the flops it solved, and driven over its standard input and output with the
// preflop calculation stream. Blocking; the engine is ended on every way out.
struct MorvaskRun {
    QString program;             // by absolute path
    QString folder;              // the engine's working folder; made when missing
    qint32 accuracy = 1;
    qint32 maxResultBytes = 64 << 20;
    int startWaitMs = 30000;
    int replyWaitMs = 3'600'000;   // for each reply at least; a timeout message may ask for longer

    // The zlib preflop strategies block of the compressed tree; false, with `failure` for
    // the log, when the engine did not deliver one. A raised `stopping` ends the run soon.
    bool Solve(const QByteArray& compressedTree, const std::atomic<bool>& stopping, QByteArray& results,
               QString& failure) const;
};

#pragma once

#include "calc/CalculationStream.h"
#include "calc/EngineProcess.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <utility>

class QObject;

// One calculation of a preflop tree on the preflop engine, which is started for it and
// ended with it. Runs on the worker thread while the preflop window waits in its progress
// dialog.

// Texts of the preflop calculation.
namespace MorvaskText {
const QString kRunError = QStringLiteral("Run Morvask error");
} // namespace MorvaskText

// The preflop window's settings of a run.
struct MorvaskSettings {
    int accuracy = 0;
    int mtype = 0;
    int saveFlops = 0;
};

// The whole request for an (uncompressed) preflop tree buffer: header, compressed length and
// compressed tree. False, with the reason in `message`, when the tree cannot be compressed
// or is too large to send; nothing is sent then.
bool BuildMorvaskRequest(const QByteArray& tree, const MorvaskSettings& settings, QByteArray& request,
                         QString& message);

// The megabytes the memory refusal asks for: what the flops of `flopCount` take in this
// program beside the engine's own need.
qint64 MorvaskNeededMemoryMB(int flopCount, qint32 engineMB);

// How the exchange with the engine runs: an hour's first wait, waits asked in tenths of a
// second, twice the epsilon in the epsilon message, and a result that does not inflate whole
// is a failed download.
CalculationExchange::Options MorvaskExchangeOptions(int flopCount);

class MorvaskRunner {
public:
    MorvaskRunner(EngineProgram program, CalculationExchange::Options options)
        : program_(std::move(program)), options_(std::move(options))
    {
    }

    // Starts the engine, binds it to the first `numCPU` processors, sends `request` and
    // answers the engine until it ends the run. True with the inflated strategies block in
    // `strategies` when it delivered; otherwise `message` holds the text for the user (a
    // notice when the engine queued the request). The engine is closed, and the dialog
    // closed and released, on every path.
    bool Run(const QByteArray& request, int numCPU, QObject* dialog, const std::atomic<bool>& stop,
             QByteArray& strategies, QString& message);

private:
    EngineProgram program_;
    CalculationExchange::Options options_;
};

/*
 * Prepares and runs one preflop calculation on an engine started for it alone. BuildMorvaskRequest
 * compresses the tree and writes the header and the packed tree, turning allocation failure and an
 * oversized tree into user texts. MorvaskExchangeOptions sets the waits and the epsilon scale, and
 * a memory estimate from MorvaskNeededMemoryMB. MorvaskRunner::Run starts the engine, writes the
 * request, and lets CalculationExchange answer the engine until the strategies arrive or the run
 * fails. Then it closes the engine and the dialog.
 */
#include "calc/MorvaskRunner.h"

#include "calc/WorkerDialog.h"
#include "engine/program/MorvaskProtocol.h"
#include "model/formats/ByteStream.h"
#include "model/formats/Zlib.h"
#include "platform/Platform.h"

#include <QProcess>

#include <new>

namespace {

constexpr int kMorvaskFirstWaitMs = 3600000;
constexpr double kMorvaskEpsilonPerWord = 0.5;
// What this program keeps per listed flop while the engine solves, and once per run.
constexpr qint64 kBytesPerFlop = 25749440;
constexpr qint64 kBytesPerRun = 10720;
constexpr qint64 kBytesPerMB = qint64(1) << 20;

} // namespace

bool BuildMorvaskRequest(const QByteArray& tree, const MorvaskSettings& settings, QByteArray& request,
                         QString& message)
{
    QByteArray packed;
    try {
        // A compression failure is reported as a memory failure.
        if (!CompressBlock(tree, packed)) {
            message = CalculationText::kMemoryAllocation;
            return false;
        }
        if (packed.size() > kMaxCompressedTreeBytes) {
            message = CalculationText::kTreeTooLarge;
            return false;
        }
        MorvaskRequestHeader header;
        header.compressionCode = MorvaskCompressionCode(settings.mtype);
        header.accuracy = settings.accuracy;
        header.saveFlops = settings.saveFlops;
        ByteWriter out(request);
        PutMorvaskRequest(out, header, packed);
    } catch (const std::bad_alloc&) {
        message = CalculationText::kMemoryAllocation;
        return false;
    }
    return true;
}

qint64 MorvaskNeededMemoryMB(int flopCount, qint32 engineMB)
{
    // Integer division rounds down before the engine's own megabytes are added. With 2 flops and
    // 100 MB, (51498880 + 10720) / 1048576 gives 49, so the result is 149.
    return (qint64(flopCount) * kBytesPerFlop + kBytesPerRun) / kBytesPerMB + engineMB;
}

CalculationExchange::Options MorvaskExchangeOptions(int flopCount)
{
    CalculationExchange::Options options;
    options.firstWaitMs = kMorvaskFirstWaitMs;
    options.timeoutUnitMs = kMorvaskTimeoutUnitMs;
    options.epsilonPerWord = kMorvaskEpsilonPerWord;
    // flopCount is captured by value, so the options stay usable after this call returns.
    options.neededMemoryMB = [flopCount](qint32 engineMB) { return MorvaskNeededMemoryMB(flopCount, engineMB); };
    options.resultTooLargeText = CalculationText::kDownloadError;
    return options;
}

bool MorvaskRunner::Run(const QByteArray& request, int numCPU, QObject* dialog, const std::atomic<bool>& stop,
                        QByteArray& strategies, QString& message)
{
    message.clear();
    bool solved = false;
    // Created and ended on the worker thread; whatever the outcome, the engine goes with it.
    QProcess engine;
    if (RunEngineProcess(engine, program_) != kEngineReady) {
        message = MorvaskText::kRunError;
    } else {
        // Binding is a courtesy to the user's other work: an engine the system will not bind
        // still solves.
        Platform::SetProcessAffinity(engine.processId(), numCPU);
        WorkerDialog::SetLabelText(dialog, QStringLiteral("Sending..."));
        if (!WriteRequest(engine, request)) {
            // A request that cannot be written is reported as a connection timeout.
            message = CalculationText::kConnectionTimeout;
        } else {
            CalculationExchange exchange(engine, dialog, stop, options_);
            // Any outcome other than Solved leaves the exchange's own text for the user.
            solved = exchange.Run(strategies) == CalculationExchange::Outcome::Solved;
            if (!solved)
                message = exchange.message();
        }
    }
    // The engine is closed on every path, including a failed start.
    engine.close();
    WorkerDialog::CloseAndDelete(dialog);
    return solved;
}

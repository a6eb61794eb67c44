#include "calc/StreamCalculation.h"

#include "calc/WorkerDialog.h"
#include "model/formats/ByteStream.h"
#include "model/formats/SituationContext.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/settings/ICMConfig.h"
#include "model/tree/GameNode.h"

#include <new>
#include <utility>

namespace StreamCalculation {

namespace {

constexpr int kLocalFirstWaitMs = 300000;
constexpr int kRemoteFirstWaitMs = 600000;
// The river server reads the river under its own algorithm and accuracy.
constexpr quint8 kRiverServerAlgorithm = 1;
constexpr quint8 kRiverServerAccuracy = 1;
constexpr int kCalculationServerFirstWaitMs = 15000;
// The calculation server is told the street in the accuracy byte, and always both flags.
constexpr quint8 kCalculationServerFlags = kCalculateRoundsFlag | kIntermediateResultFlag;
constexpr int kLegacyCalculationServerFirstWaitMs = 5000;
// The older exchange inflates its result into a fixed buffer of this size.
constexpr qsizetype kLegacyCalculationServerMaxStrategiesBytes = 2'000'000;
quint8 RunFlags(const CalculateSetting& setting)
{
    quint8 flags = 0;
    if (setting.intermediateResult)
        flags |= kIntermediateResultFlag;
    if (setting.calculateRounds)
        flags |= kCalculateRoundsFlag;
    return flags;
}

// The tree buffer of the street, compressed; the server-bound form carries the cloud login.
bool PackTree(Solver solver, const Window& window, GameNode* node, const CloudLogin& cloudLogin, QByteArray& packed,
              QString& message)
{
    QByteArray tree;
    try {
        TreeBuffer buffer(window.situation);
        if (solver != Solver::LocalEngine && solver != Solver::CfrmEngine)
            buffer.GenServerTreeBufferWithHeader(node, tree, cloudLogin.login, cloudLogin.accessToken);
        else
            buffer.GenTreeBufferWithHeader(node, tree);
        if (!CompressBlock(tree, packed)) {
            message = CalculationText::kMemoryAllocation;
            return false;
        }
    } catch (const std::bad_alloc&) {
        message = CalculationText::kMemoryAllocation;
        return false;
    }
    if (packed.size() > kMaxCompressedTreeBytes) {
        message = CalculationText::kTreeTooLarge;
        return false;
    }
    return true;
}

void AppendSettings(Solver solver, const CalculateSetting& setting, ByteWriter& out)
{
    switch (solver) {
    case Solver::LocalEngine:
        out.putI32(setting.loadNextStreet);
        out.putI32(setting.linearModeDuring);
        return;
    case Solver::CfrmEngine:
        out.putI32(setting.loadNextStreet);
        out.putI32(setting.numCPU);
        return;
    case Solver::RiverServer:
        out.putI32(setting.linearModeDuring);
        return;
    case Solver::CalculationServer:
    case Solver::LegacyCalculationServer:
        return;
    }
}

// The reader adds restore rows to those a node has; the rows of an earlier calculation of
// the street would make a state that fits no solver, so they go, unless nothing is filed.
bool FileStrategies(SituationContext& situation, GameNode* node, const QByteArray& strategies)
{
    auto previousRows = std::exchange(node->restores, {});
    const quint8 previousFlag = std::exchange(node->restoreFlag, quint8(0));
    if (ReadStrategiesFromBuffer(situation, strategies.constData(), strategies.size(), nullptr))
        return true;
    node->restores = std::move(previousRows);
    node->restoreFlag = previousFlag;
    return false;
}

} // namespace

Solver SolverOf(qint32 mode, int street)
{
    if (mode < kFirstNonLocalMode)
        return Solver::LocalEngine;
    return street == kRiver ? Solver::RiverServer : Solver::CfrmEngine;
}

StreamHeader HeaderFor(Solver solver, qint32 mode, int street, const CalculateSetting& setting, bool nothingLocked)
{
    StreamHeader header;
    header.flags = RunFlags(setting);
    switch (solver) {
    case Solver::LocalEngine:
        // A remote mode (-1) that reaches the local engine goes out as algorithm 0, accuracy 0xFF.
        header.algorithm = quint8(CalculateSetting::AlgorithmOf(mode));
        header.accuracy = quint8(CalculateSetting::AccuracyOf(mode));
        header.compressionLevel = street == kFlop ? quint8(setting.compressionLevel) : 0;
        break;
    case Solver::CfrmEngine:
        header.algorithm = quint8(CalculateSetting::AlgorithmOf(mode) - kFirstCfrmAlgorithm);
        header.accuracy = quint8(CalculateSetting::AccuracyOf(mode));
        header.compressionLevel = street == kFlop ? quint8(setting.abstractionLevel) : 0;
        break;
    case Solver::RiverServer:
        header.algorithm = kRiverServerAlgorithm;
        header.accuracy = kRiverServerAccuracy;
        // The server is never told that nothing is locked.
        return header;
    case Solver::CalculationServer:
        return StreamHeader{0, quint8(street), 0, kCalculationServerFlags};
    case Solver::LegacyCalculationServer:
        return StreamHeader();   // its stream has no header
    }
    if (nothingLocked)
        header.flags |= kNothingLockedFlag;
    return header;
}

CalculationExchange::Options ExchangeOptionsFor(Solver solver)
{
    CalculationExchange::Options options;
    options.firstWaitMs = solver == Solver::LocalEngine ? kLocalFirstWaitMs : kRemoteFirstWaitMs;
    if (solver == Solver::CalculationServer || solver == Solver::LegacyCalculationServer) {
        options.firstWaitMs = kCalculationServerFirstWaitMs;
        options.calculationServer = true;
        // The server counts its waits in milliseconds and sends three times half its epsilon.
        options.timeoutUnitMs = 1;
        options.epsilonPerWord = 0.5;
    }
    if (solver == Solver::LegacyCalculationServer) {
        options.firstWaitMs = kLegacyCalculationServerFirstWaitMs;
        options.legacyExchange = true;
        options.maxStrategiesBytes = kLegacyCalculationServerMaxStrategiesBytes;
    }
    return options;
}

bool BuildRequest(Solver solver, const Window& window, GameNode* node, QByteArray& request, QString& message,
                  const CloudLogin& cloudLogin)
{
    QByteArray packed;
    if (!PackTree(solver, window, node, cloudLogin, packed, message))
        return false;

    ByteWriter out(request);
    // The calculation server's older exchange takes the tree alone.
    if (solver == Solver::LegacyCalculationServer) {
        out.putI32(packed.size());
        out.putBytes(packed);
        return true;
    }
    out.putU32(SessionTag);
    // The CFRM engine and the calculation server keep no solver state between calculations:
    // they always start afresh.
    const bool restores = solver == Solver::LocalEngine || solver == Solver::RiverServer;
    if (restores && window.restoreRequested && node->restoreFlag == 1) {
        AppendRestoreBlock(request, *node);
    } else {
        // Set by the tree buffer just written.
        const bool nothingLocked = window.situation.lockedRecordCount == 0
                                   && window.situation.icmConfig.mode != ICMConfig::Icm;
        AppendStreamHeader(request,
                           HeaderFor(solver, window.setting.mode[node->street], node->street, window.setting,
                                     nothingLocked));
    }
    AppendSettings(solver, window.setting, out);
    out.putI32(packed.size());
    out.putBytes(packed);
    return true;
}

Delivery SendAndFile(QIODevice& solver, const Window& window, GameNode* node, const QByteArray& request,
                     CalculationExchange::Options options, QString& message)
{
    WorkerDialog::SetLabelText(window.dialog, QStringLiteral("Sending..."));
    if (!WriteRequest(solver, request)) {
        message = CalculationText::kConnectionTimeout;
        return Delivery::OutOfStep;
    }
    options.thresholdEpsilon = window.setting.thresholdEpsilon;
    CalculationExchange exchange(solver, window.dialog, window.stop, options);
    QByteArray strategies;
    switch (exchange.Run(strategies)) {
    case CalculationExchange::Outcome::Solved:
        if (FileStrategies(window.situation, node, strategies))
            return Delivery::Filed;
        // A block that does not read leaves nothing filed; the solver that sent it is suspect.
        message = CalculationText::kDownloadError;
        return Delivery::OutOfStep;
    case CalculationExchange::Outcome::Refused:
        message = exchange.message();
        return Delivery::Refused;
    case CalculationExchange::Outcome::Queued:
    case CalculationExchange::Outcome::Failed:
    case CalculationExchange::Outcome::Stopped:
        break;
    }
    message = exchange.message();
    return Delivery::OutOfStep;
}

} // namespace StreamCalculation

#include "calc/LocalEngineRunner.h"

#include "calc/WorkerDialog.h"
#include "model/ByteStream.h"
#include "model/GameNode.h"
#include "model/ICMConfig.h"
#include "model/SituationContext.h"
#include "model/StrategiesBlock.h"
#include "model/TreeBuffer.h"
#include "model/Zlib.h"
#include "platform/Platform.h"

#include <QProcess>

#include <new>

StreamHeader LocalStreamHeader(qint32 mode, int street, const CalculateSetting& setting, bool nothingLocked)
{
    StreamHeader header;
    // A remote mode (-1) that reaches the local engine goes out as algorithm 0, accuracy 0xFF.
    header.algorithm = quint8(CalculateSetting::AlgorithmOf(mode));
    header.accuracy = quint8(CalculateSetting::AccuracyOf(mode));
    header.compressionLevel = street == kFlop ? quint8(setting.compressionLevel) : 0;
    if (setting.intermediateResult)
        header.flags |= kIntermediateResultFlag;
    if (setting.calculateRounds)
        header.flags |= kCalculateRoundsFlag;
    if (nothingLocked)
        header.flags |= kNothingLockedFlag;
    return header;
}

bool LocalEngineRunner::Run(const Window& window, GameNode* node, QString& message)
{
    message.clear();
    QByteArray request;
    bool solved = false;
    if (BuildRequest(window, node, request, message))
        solved = Exchange(window, request, message);
    WorkerDialog::CloseAndDelete(window.dialog);
    return solved;
}

bool LocalEngineRunner::BuildRequest(const Window& window, GameNode* node, QByteArray& request, QString& message)
{
    const qint64 processId = engine_.processId();
    if (processId > 0)
        Platform::SetProcessAffinity(processId, window.setting.numCPU);

    QByteArray tree;
    QByteArray packed;
    try {
        TreeBuffer(window.situation).GenTreeBufferWithHeader(node, tree);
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

    ByteWriter out(request);
    out.putU32(SessionTag);
    if (window.restoreRequested && node->restoreFlag == 1) {
        AppendRestoreBlock(request, *node);
    } else {
        const bool nothingLocked = window.situation.lockedRecordCount == 0
                                   && window.situation.icmConfig.mode != ICMConfig::Icm;
        AppendStreamHeader(request, LocalStreamHeader(window.setting.mode[node->street], node->street,
                                                      window.setting, nothingLocked));
    }
    out.putI32(window.setting.loadNextStreet);
    out.putI32(window.setting.linearModeDuring);
    out.putI32(packed.size());
    out.putBytes(packed);
    return true;
}

bool LocalEngineRunner::Exchange(const Window& window, const QByteArray& request, QString& message)
{
    WorkerDialog::SetLabelText(window.dialog, QStringLiteral("Sending..."));
    if (!WriteRequest(engine_, request)) {
        message = CalculationText::kConnectionTimeout;
        RestartEngine();
        return false;
    }
    CalculationExchange::Options options = options_;
    options.thresholdEpsilon = window.setting.thresholdEpsilon;
    CalculationExchange exchange(engine_, window.dialog, window.stop, options);
    QByteArray strategies;
    switch (exchange.Run(strategies)) {
    case CalculationExchange::Outcome::Solved:
        if (ReadStrategiesFromBuffer(window.situation, strategies.constData(), strategies.size(), nullptr))
            return true;
        // A block that does not read leaves nothing filed; the engine that sent it is suspect.
        message = CalculationText::kDownloadError;
        RestartEngine();
        return false;
    case CalculationExchange::Outcome::Refused:
        message = exchange.message();
        return false;
    case CalculationExchange::Outcome::Queued:
    case CalculationExchange::Outcome::Failed:
        message = exchange.message();
        RestartEngine();
        return false;
    }
    return false;
}

void LocalEngineRunner::RestartEngine()
{
    engine_.close();
    restartEngine_();
}

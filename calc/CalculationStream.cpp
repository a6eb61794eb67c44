/*
 * Implements the client side of the solver stream: helpers that append the request's header and
 * restore block, and CalculationExchange, which reads messages of three 32-bit integers (code, a,
 * b) from the solver device until a result, a queue notice, an error or a failure ends the
 * exchange. Every read blocks on the worker thread for up to waitMs_; the wait starts at
 * firstWaitMs, and each TimeoutMessage replaces it. Progress and labels reach the dialog through
 * WorkerDialog calls, and in the newer exchange each progress message gets a continue or stop
 * answer. A result is read in full with percentage progress, then inflated into the caller's
 * buffer.
 */
#include "calc/CalculationStream.h"

#include "calc/WorkerDialog.h"
#include "model/cloud/CloudRequest.h"
#include "model/formats/ByteStream.h"
#include "model/formats/NodeInfo.h"
#include "model/formats/Zlib.h"
#include "model/tree/GameNode.h"
#include "model/tree/StrategyLookup.h"
#include "platform/Platform.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// The dialog value when the download starts; received bytes are scaled to 0..100 against it.
constexpr int kDownloadedPercent = 100;

// ErrorMessage sub-codes with a text of their own.
constexpr qint32 kServerBusyError = 1;
constexpr qint32 kAuthorizationError = 3;
constexpr qint32 kSituationNotFoundError = 5;
// Added in EngineNeededMemoryMB: an engine that needs 3000 MB asks the user to free 4000 MB.
constexpr qint64 kMemoryMarginMB = 1000;

// A wait the solver asks for, in its units: never negative, never past what a wait takes.
int WaitOfUnits(qint32 units, int unitMs)
{
    // For example, 3 units of 1000 ms give 3000 ms, and -2 units give 0.
    const qint64 ms = qint64(units) * unitMs;
    return int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

} // namespace

QString ErrorMessageText(qint32 subCode, qint64 neededMB, qint64 availableMB)
{
    // The server-busy, authorization and not-found refusals share the cloud texts with the
    // initialization error; only the memory refusal is formatted here.
    switch (subCode) {
    case InitializationError:
    case kServerBusyError:
    case kAuthorizationError:
    case kSituationNotFoundError:
        return Cloud::ErrorText(subCode);
    case NotEnoughMemoryError:
        return QStringLiteral("You have not enough RAM to calculate configured tree, need about %1mb free memory "
                              "but now available only %2mb")
            .arg(neededMB)
            .arg(availableMB);
    default:
        return CalculationText::kUnknownError;
    }
}

qint64 EngineNeededMemoryMB(qint32 engineMB) { return qint64(engineMB) + kMemoryMarginMB; }

void AppendStreamHeader(QByteArray& out, const StreamHeader& header)
{
    ByteWriter writer(out);
    writer.putU8(header.algorithm);
    writer.putU8(header.accuracy);
    writer.putU8(header.compressionLevel);
    writer.putU8(header.flags);
}

void AppendRestoreBlock(QByteArray& out, GameNode& node)
{
    ByteWriter writer(out);
    // The marker is written before the lookup, so a node without an entry sends the marker alone.
    writer.putI32(RestoreBlockMarker);
    const auto entry = FindRestore(&node, node.boardMask);
    if (entry == node.restores.end())
        return;
    writer.putI32(node.restoreValues[0]);
    writer.putI32(node.restoreValues[1]);
    // The row count comes first; each row is then its two ints followed by every float of row.row,
    // with no length of its own.
    writer.putI32(qint32(entry->second.size()));
    for (const RestoreInfo& row : entry->second) {
        writer.putI32(row.firstValue);
        writer.putI32(row.secondValue);
        for (float value : row.row)
            writer.putF32(value);
    }
}

bool WriteRequest(QIODevice& solver, const QByteArray& request)
{
    if (solver.write(request) != request.size())
        return false;
    // The solver reads a request whole before it answers; what it has not taken yet goes
    // out while the exchange waits for its first message.
    return true;
}

CalculationExchange::Outcome CalculationExchange::Run(QByteArray& strategies)
{
    // Each run starts fresh: an epsilon of 10 keeps the threshold test false until a real epsilon
    // arrives, unless the threshold itself exceeds 10.
    waitMs_ = options_.firstWaitMs;
    epsilon_ = 10.0f;
    epsilonShown_ = false;
    message_.clear();
    for (;;) {
        StreamMessage message;
        // A short or late read in the middle of a message leaves the stream out of step, and it is
        // reported as a connection timeout.
        if (!ReadMessage(message))
            return Fail(CalculationText::kConnectionTimeout);
        // The legacy stop is checked only after a whole message has been read, so it takes effect
        // at the next message.
        if (options_.legacyExchange && stop_)
            return Outcome::Stopped;
        switch (message.code) {
        case TimeoutMessage:
            // The requested wait replaces the read timeout for every later read, the download
            // included.
            waitMs_ = WaitOfUnits(message.a, options_.timeoutUnitMs);
            WorkerDialog::SetLabelText(dialog_, QStringLiteral("Calculate..."));
            break;
        case ProgressMessage:
            if (options_.legacyExchange)
                WorkerDialog::SetValue(dialog_, message.a);
            else
                Answer(message);
            break;
        case EpsilonMessage:
            if (!options_.legacyExchange)
                ShowEpsilon(message);
            break;
        case ResultMessage:
            // message.a is the length of the compressed result in bytes.
            return Download(message.a, strategies);
        case QueuedMessage:
            message_ = CalculationText::kQueued;
            return Outcome::Queued;
        case ErrorMessage: {
            // The server's memory refusal carries no size, so no extra integer is read for it; the
            // other solvers follow that refusal with the megabytes they need.
            if (options_.calculationServer && message.b == NotEnoughMemoryError) {
                message_ = options_.legacyExchange ? Cloud::ErrorText(Cloud::TreeTooLarge)
                                                   : CalculationText::kServerMemory;
                return Outcome::Refused;
            }
            qint32 neededMB = 0;
            if (message.b == NotEnoughMemoryError && !ReadI32(neededMB))
                return Fail(CalculationText::kConnectionTimeout);
            // For the other sub-codes neededMB stays 0, and their texts do not use it.
            message_ = ErrorMessageText(message.b, options_.neededMemoryMB(neededMB), options_.availableMemoryMB());
            return Outcome::Refused;
        }
        default:
            // Messages of later solvers: nothing to answer.
            break;
        }
    }
}

bool CalculationExchange::WaitForData()
{
    // Bytes already buffered are used without waiting; otherwise waitForReadyRead blocks for up to
    // waitMs_, and its false on a timeout or error ends the read.
    return solver_.bytesAvailable() > 0 || solver_.waitForReadyRead(waitMs_);
}

bool CalculationExchange::ReadMessage(StreamMessage& message)
{
    return ReadI32(message.code) && ReadI32(message.a) && ReadI32(message.b);
}

bool CalculationExchange::ReadI32(qint32& value)
{
    char bytes[sizeof(qint32)];
    qint64 have = 0;
    // Loops because a read may return fewer than four bytes, for example 3 and then 1.
    while (have < qint64(sizeof bytes)) {
        if (!WaitForData())
            return false;
        const qint64 read = solver_.read(bytes + have, qint64(sizeof bytes) - have);
        if (read <= 0)
            return false;
        have += read;
    }
    return ByteReader(bytes, sizeof bytes).getI32(value);
}

void CalculationExchange::Answer(const StreamMessage& progress)
{
    WorkerDialog::SetValue(dialog_, progress.a);
    ShowSeconds(progress);
    // The threshold stop applies only off the server: with a threshold of 0.01 and a last epsilon
    // of 0.005, the answer is a stop.
    const bool reached = !options_.calculationServer && options_.thresholdEpsilon > epsilon_;
    const StreamMessage& answer = stop_ || reached ? StopAnswer : ContinueAnswer;
    QByteArray bytes;
    ByteWriter writer(bytes);
    writer.putI32(answer.code);
    writer.putI32(answer.a);
    writer.putI32(answer.b);
    // A solver that no longer takes answers shows up at the next read.
    WriteRequest(solver_, bytes);
}

// Our solvers send the seconds since the solve started with each progress message. Until
// the first epsilon they are the only sign that the solve goes on: the first distance of a
// large tree takes a while to measure. A progress message without them changes no label.
void CalculationExchange::ShowSeconds(const StreamMessage& progress)
{
    // The check rejects NaN, zero and negative values, and isfinite rejects infinities.
    const float seconds = FloatOfWord(progress.b);
    if (epsilonShown_ || !(seconds > 0.0f) || !std::isfinite(seconds))
        return;
    WorkerDialog::SetLabelText(dialog_,
                               QStringLiteral("Calculate %1 sec., measuring...").arg(double(seconds), 0, 'f', 0));
}

void CalculationExchange::ShowEpsilon(const StreamMessage& message)
{
    epsilonShown_ = true;
    // For example, a word reading 0.03 with the default epsilonPerWord of 1/3 shows an epsilon of
    // 0.010.
    const double epsilon = double(FloatOfWord(message.a)) * options_.epsilonPerWord;
    const float seconds = FloatOfWord(message.b);
    // Kept as the latest epsilon, which the next progress answer compares with the threshold.
    epsilon_ = float(epsilon);
    WorkerDialog::SetLabelText(dialog_, QStringLiteral("Calculate %1 sec. epsilon %2")
                                            .arg(double(seconds), 0, 'f', 0)
                                            .arg(epsilon, 0, 'f', 3));
}

CalculationExchange::Outcome CalculationExchange::Fail(const QString& text)
{
    message_ = text;
    return Outcome::Failed;
}

CalculationExchange::Outcome CalculationExchange::Download(qint32 length, QByteArray& strategies)
{
    WorkerDialog::SetValue(dialog_, kDownloadedPercent);
    WorkerDialog::SetLabelText(dialog_, QStringLiteral("Download result"));
    // Lengths outside 1..maxResultBytes are treated as a broken stream before anything is
    // allocated.
    if (length <= 0 || length > options_.maxResultBytes)
        return Fail(CalculationText::kDownloadError);
    QByteArray packed;
    try {
        // A large result can make the resize throw bad_alloc, which is turned into a Failed
        // outcome with the memory text.
        packed.resize(length);
    } catch (const std::bad_alloc&) {
        return Fail(CalculationText::kMemoryAllocation);
    }
    qint64 received = 0;
    while (received < length) {
        if (!WaitForData())
            return Fail(CalculationText::kDownloadError);
        const qint64 read = solver_.read(packed.data() + received, length - received);
        if (read <= 0)
            return Fail(CalculationText::kDownloadError);
        received += read;
        // The product is computed in 64 bits; 512 of 2048 bytes shows 25.
        WorkerDialog::SetValue(dialog_, int(received * kDownloadedPercent / length));
        if (options_.legacyExchange && stop_)
            return Outcome::Stopped;
    }
    // Inflation is capped at maxStrategiesBytes; an overflow gets the configurable text, and a
    // damaged stream gets the download error.
    switch (InflateStream(packed.constData(), packed.size(), strategies, options_.maxStrategiesBytes)) {
    case InflateOutcome::Inflated:
        return Outcome::Solved;
    case InflateOutcome::TooLarge:
        return Fail(options_.resultTooLargeText);
    case InflateOutcome::Damaged:
        break;
    }
    return Fail(CalculationText::kDownloadError);
}

#pragma once

#include "engine/program/StreamMessage.h"
#include "platform/Platform.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

class GameNode;
class QIODevice;
class QObject;

// The client's end of the calculation stream that every solver speaks: the opening of a
// request, and the exchange that follows until the solver delivers, refuses or fails.

// Texts the exchange leaves for the user.
namespace CalculationText {
const QString kConnectionTimeout = QStringLiteral("Connection timeout error");
const QString kDownloadError = QStringLiteral("Download error");
const QString kMemoryAllocation = QStringLiteral("Memory allocation error");
const QString kResultMemory = QStringLiteral(
    "Memory allocation error. Try to use calculation without flag 'Load strategies for next street'");
const QString kQueued =
    QStringLiteral("The situation has been successfully sent to the server, expect the calculation");
const QString kUnknownError = QStringLiteral("Unknow error");
const QString kTreeTooLarge = QStringLiteral("The tree is too large to send for calculation");
const QString kRunCfrmEngine = QStringLiteral("Run CFRMTrelvikEngine error");
const QString kServerMemory = QStringLiteral("You have not enough RAM to calculate configured tree");
} // namespace CalculationText

// The text of an ErrorMessage sub-code; "Unknow error" for a sub-code without one. The
// memory refusal (sub-code 7) names neededMB and the memory available now.
QString ErrorMessageText(qint32 subCode, qint64 neededMB, qint64 availableMB);

// What the memory refusal of the postflop engines asks the user to free: the engine's own
// need, in megabytes, and a margin for this program.
qint64 EngineNeededMemoryMB(qint32 engineMB);

// The 4-byte StreamHeader: algorithm, accuracy, compression level, flags.
struct StreamHeader {
    quint8 algorithm = 0;
    quint8 accuracy = 0;
    quint8 compressionLevel = 0;
    quint8 flags = 0;
};

constexpr quint8 kCalculateRoundsFlag = 1;
constexpr quint8 kIntermediateResultFlag = 2;
constexpr quint8 kNothingLockedFlag = 4;   // no locked strategy, and the pot does not pay ICM

void AppendStreamHeader(QByteArray& out, const StreamHeader& header);

// The RestoreBlock of `node` in place of the header: the marker, then the node's restore
// values and the rows of its first restore entry for its board; the marker alone when it
// has no entry for its board.
void AppendRestoreBlock(QByteArray& out, GameNode& node);

// Past this a compressed tree is refused rather than sent: the solvers read no longer one.
constexpr qsizetype kMaxCompressedTreeBytes = qsizetype(1) << 28;
// Past this an announced result is a broken stream.
constexpr qint32 kMaxResultBytes = qint32(1) << 30;

// The reply loop of one request, run on the worker thread over the solver's device (a process
// or a socket) once the request is out. It answers every progress message, shows progress and
// labels through queued calls on the dialog and, on a result, downloads and inflates it.
class CalculationExchange {
public:
    enum class Outcome {
        Solved,      // `strategies` holds the inflated strategies block
        Refused,     // the solver answered with an ErrorMessage; it is still in step
        Queued,      // the solver took the request for later
        Failed,      // the transport or memory failed; the solver is out of step
        Stopped,     // the user stopped the older exchange, which then ends without a word
    };

    struct Options {
        int firstWaitMs = 300000;
        // A TimeoutMessage asks for a wait in these units.
        int timeoutUnitMs = kTimeoutUnitMs;
        // An EpsilonMessage carries the epsilon times the inverse of this.
        double epsilonPerWord = 1.0 / 3.0;
        // A progress message is answered with a stop once the epsilon falls below this.
        float thresholdEpsilon = 0.0f;
        qint32 maxResultBytes = kMaxResultBytes;
        qsizetype maxStrategiesBytes = qsizetype(1) << 30;
        // For the memory refusal: what this machine has free, in megabytes, and what the user
        // is asked to free, from the megabytes the solver says it needs.
        std::function<qint64()> availableMemoryMB = Platform::AvailableMemoryMB;
        std::function<qint64(qint32)> neededMemoryMB = EngineNeededMemoryMB;
        // The text of a result that would inflate past maxStrategiesBytes.
        QString resultTooLargeText = CalculationText::kResultMemory;
        // The calculation server is stopped only by the user, and refuses a tree too large for
        // its memory without saying how much it needs.
        bool calculationServer = false;
        // The calculation server's older exchange: progress goes unanswered and epsilon
        // unshown, a stop ends it at once, even during the download, and a tree too large has a
        // text of its own.
        bool legacyExchange = false;
    };

    CalculationExchange(QIODevice& solver, QObject* dialog, const std::atomic<bool>& stop, Options options)
        : solver_(solver), dialog_(dialog), stop_(stop), options_(options)
    {
    }

    Outcome Run(QByteArray& strategies);
    // The text for the user of any outcome but Solved.
    const QString& message() const { return message_; }

private:
    bool ReadMessage(StreamMessage& message);
    bool ReadI32(qint32& value);
    bool WaitForData();
    void Answer(const StreamMessage& progress);
    void ShowSeconds(const StreamMessage& progress);
    void ShowEpsilon(const StreamMessage& message);
    Outcome Fail(const QString& text);
    Outcome Download(qint32 length, QByteArray& strategies);

    QIODevice& solver_;
    QObject* dialog_;
    const std::atomic<bool>& stop_;
    Options options_;
    int waitMs_ = 0;
    float epsilon_ = 10.0f;
    bool epsilonShown_ = false;
    QString message_;
};

// Writes the whole request buffer; false when the device takes it not all.
bool WriteRequest(QIODevice& solver, const QByteArray& request);

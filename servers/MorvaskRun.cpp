/*
 * Runs the Morvask engine as a child process for one preflop solve and speaks its binary stream.
 * Solve makes the working folder and starts the program on a thread made for the run, then hands
 * the process to Converse. Converse waits for the ready status, writes the request, then reads
 * fixed-size stream messages until a result, an error or a queued message ends the exchange.
 * ReadExactly underlies every read, waiting in short slices so a raised `stopping` is noticed. End
 * closes the engine's input and kills it if it does not exit in time.
 */
#include "servers/MorvaskRun.h"

#include "engine/program/MorvaskProtocol.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// The longest single wait, so `stopping` is checked at least every 100 ms.
constexpr int kSliceMs = 100;
// Time to wait for the engine to exit once its input is closed, and again after killing it.
constexpr int kEndWaitMs = 5000;

enum class Read { Whole, Failed, Stopped };

// Reads exactly `size` bytes within `waitMs` of silence, in slices so that `stopping` is seen.
Read ReadExactly(QProcess& process, char* data, qint64 size, int waitMs, const std::atomic<bool>& stopping)
{
    qint64 have = 0;
    // The deadline measures silence, not the whole read: it is reset after each chunk, so data
    // arriving every 20 s never fails a 30 s wait.
    QDeadlineTimer deadline(waitMs);
    while (have < size) {
        if (stopping)
            return Read::Stopped;
        if (process.bytesAvailable() == 0) {
            // Only checked when nothing is buffered, so bytes the engine wrote before exiting are
            // still read.
            if (deadline.hasExpired() || process.state() != QProcess::Running)
                return Read::Failed;
            // Between 1 and 100 ms: with 40 ms left it waits 40, with 5 s left it waits 100.
            process.waitForReadyRead(int(std::min<qint64>(kSliceMs, std::max<qint64>(1, deadline.remainingTime()))));
            continue;
        }
        const qint64 read = process.read(data + have, size - have);
        // Reading nothing although bytes were reported as available counts as a failure.
        if (read <= 0)
            return Read::Failed;
        have += read;
        deadline.setRemainingTime(waitMs);
    }
    return Read::Whole;
}

void End(QProcess& process)
{
    process.closeWriteChannel();
    // Closing the input first lets the engine end on its own; it is killed only if it has not
    // finished within kEndWaitMs.
    if (!process.waitForFinished(kEndWaitMs)) {
        process.kill();
        process.waitForFinished(kEndWaitMs);
    }
}

bool Converse(const MorvaskRun& run, QProcess& process, const QByteArray& compressedTree,
              const std::atomic<bool>& stopping, QByteArray& results, QString& failure)
{
    char word[4];
    if (ReadExactly(process, word, sizeof word, run.startWaitMs, stopping) != Read::Whole) {
        failure = QStringLiteral("Morvask gave no status");
        return false;
    }
    qint32 status = 0;
    // The status word is the first four bytes the engine sends, decoded as a 32-bit integer by
    // ByteReader.
    ByteReader(word, sizeof word).getI32(status);
    if (status != MorvaskReadyStatus) {
        failure = QStringLiteral("Morvask is not ready");
        return false;
    }
    QByteArray request;
    ByteWriter out(request);
    // The engine keeps the flops it solves in its working folder: they are the download link's.
    PutMorvaskRequest(out, {MorvaskCompressionCode(0), run.accuracy, 1}, compressedTree);
    process.write(request);

    // The wait for each message starts at replyWaitMs and only changes when the engine sends a
    // timeout message.
    int waitMs = run.replyWaitMs;
    for (;;) {
        char header[kStreamMessageSize];
        if (ReadExactly(process, header, kStreamMessageSize, waitMs, stopping) != Read::Whole) {
            failure = QStringLiteral("Morvask stopped answering");
            return false;
        }
        ByteReader in(header, kStreamMessageSize);
        StreamMessage message;
        GetStreamMessage(in, message);
        switch (message.code) {
        case TimeoutMessage:
            // The engine's count of kMorvaskTimeoutUnitMs units is multiplied in 64 bits, so it
            // cannot overflow before the clamp; the wait never drops below replyWaitMs or rises
            // above int's range.
            waitMs = int(std::clamp<qint64>(qint64(message.a) * kMorvaskTimeoutUnitMs, run.replyWaitMs,
                                            std::numeric_limits<int>::max()));
            break;
        case ProgressMessage: {
            QByteArray answer;
            ByteWriter answerOut(answer);
            // Every progress message gets an answer; once `stopping` is raised that answer asks
            // the engine to stop instead of continuing.
            PutStreamMessage(answerOut, stopping ? StopAnswer : ContinueAnswer);
            process.write(answer);
            break;
        }
        case ResultMessage:
            // The announced size is checked before anything is allocated, so an empty, negative or
            // oversized result is refused up front.
            if (message.a <= 0 || message.a > run.maxResultBytes) {
                failure = QStringLiteral("Morvask announced a result of %1 bytes").arg(message.a);
                return false;
            }
            results = QByteArray(message.a, Qt::Uninitialized);
            if (ReadExactly(process, results.data(), message.a, waitMs, stopping) != Read::Whole) {
                failure = QStringLiteral("Morvask's result was cut short");
                results.clear();
                return false;
            }
            return true;
        case ErrorMessage:
            failure = QStringLiteral("Morvask refused the situation with sub-code %1").arg(message.b);
            return false;
        case QueuedMessage:
            failure = QStringLiteral("Morvask queued the situation instead of solving it");
            return false;
        // Unknown codes are skipped, and the loop reads the next header.
        default:
            break;
        }
    }
}

} // namespace

bool MorvaskRun::Solve(const QByteArray& compressedTree, const std::atomic<bool>& stopping, QByteArray& results,
                       QString& failure) const
{
    // Written by the thread and read only after wait() returns, so the join orders the two
    // accesses.
    bool solved = false;
    // The engine process needs a thread of Qt's own for its pipes; this one lives for the run.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(folder)) {
            failure = QStringLiteral("cannot make the folder %1").arg(folder);
            return;
        }
        QProcess process;
        process.setWorkingDirectory(folder);
        process.setProgram(program);
        // The engine's standard error goes to this program's, so standard output carries only the
        // stream.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QIODevice::ReadWrite);
        if (!process.waitForStarted(startWaitMs)) {
            failure = QStringLiteral("cannot start %1").arg(program);
            return;
        }
        solved = Converse(*this, process, compressedTree, stopping, results, failure);
        End(process);
    }));
    thread->start();
    // Solve blocks here until the thread has ended; the unique_ptr then deletes the finished
    // thread.
    thread->wait();
    return solved;
}

/*
 * Starts a local engine process and decides whether it is ready from the first 32-bit word it
 * writes. The EngineProgram overload sets the process's environment and working directory, then
 * hands over to the path-based start.
 */
#include "calc/EngineProcess.h"

#include "model/formats/ByteStream.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace {

constexpr qint64 kStatusWordSize = sizeof(qint32);

bool WaitForBytes(QProcess& process, qint64 count, int timeoutMs)
{
    // A single deadline covers every wait, so however the word arrives in pieces, the whole wait
    // stays within timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    while (process.bytesAvailable() < count) {
        if (!process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return true;
}

} // namespace

qint32 RunEngineProcess(QProcess& process, const QString& program, int startTimeoutMs,
                        int statusTimeoutMs)
{
    process.start(program, QStringList(), QIODevice::ReadWrite);
    if (!process.waitForStarted(startTimeoutMs)
        || !WaitForBytes(process, kStatusWordSize, statusTimeoutMs)) {
        // A process that does not start, or does not answer, is closed here, so a failed start
        // leaves no process running.
        process.close();
        return kEngineNotAvailable;
    }
    qint32 status = 0;
    ByteReader(process.read(kStatusWordSize)).getI32(status);
    // Any word other than kEngineReady, such as 0 or 2, counts as not available.
    return status == kEngineReady ? kEngineReady : kEngineNotAvailable;
}

qint32 RunEngineProcess(QProcess& process, const EngineProgram& program)
{
    process.setProcessEnvironment(program.environment);
    // An empty directory keeps the process's default.
    if (!program.workingDirectory.isEmpty())
        process.setWorkingDirectory(program.workingDirectory);
    return RunEngineProcess(process, program.path, program.startTimeoutMs, program.statusTimeoutMs);
}

#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QtGlobal>

class QProcess;

// The first word a local engine writes after its start; it is ready only when that word is 1.
constexpr qint32 kEngineReady = 1;
constexpr qint32 kEngineNotAvailable = 0;

// Bounds of the engine start: an engine that neither starts nor answers within them counts as
// not available, so it cannot hold the GUI thread at start-up or a worker with its dialog open.
constexpr int kEngineStartTimeoutMs = 5000;
constexpr int kEngineStatusTimeoutMs = 5000;

// Starts `program` (an absolute path, no arguments) in `process`, which must not be running,
// and returns its EngineStatus: kEngineReady when its first i32 is 1, else kEngineNotAvailable.
// A process that fails to start, or starts but gives no complete word in time, is closed.
// Runs on the thread the process lives on.
qint32 RunEngineProcess(QProcess& process, const QString& program,
                        int startTimeoutMs = kEngineStartTimeoutMs,
                        int statusTimeoutMs = kEngineStatusTimeoutMs);

// An engine that is started for one calculation and ended with it.
struct EngineProgram {
    QString path;   // absolute
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An engine that does not start, or does not say it is ready, within these counts as
    // not there: it must not hold the worker and its dialog for ever.
    int startTimeoutMs = kEngineStartTimeoutMs;
    int statusTimeoutMs = kEngineStatusTimeoutMs;
    // Where the engine runs and keeps what it writes; empty: the program's own.
    QString workingDirectory{};
};

// RunEngineProcess for `program`, in its environment and working directory.
qint32 RunEngineProcess(QProcess& process, const EngineProgram& program);

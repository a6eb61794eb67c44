#pragma once

#include <QtGlobal>

class QProcess;
class QString;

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

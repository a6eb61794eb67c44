#pragma once

#include "engine/CalculationStreamReader.h"
#include "engine/CfrSolver.h"
#include "engine/StreamMessage.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

class QIODevice;
class TreeBufferSituation;

// What a session takes from the machine; tests put in their own figures.
struct EngineEnvironment {
    std::function<qint64()> availableMemoryMB;
    int threadCount = 1;
    int progressIntervalMs = 1000;   // between two progress messages while solving
};

// The engine's side of the calculation stream: the status word at once, then one request
// after another until the input ends. Each request is read whole, solved, and answered
// with a result, or with an error when it cannot be used (sub-code 0) or does not fit into
// the available memory (sub-code 7). The output carries protocol bytes only;
// diagnostics go to the standard error.
class EngineSession {
public:
    // Accuracy Low, Middle, High, Very High: the mean Nash distance to reach, in % of the
    // pot, and the iterations at most.
    struct Accuracy {
        double targetNashDistance;
        int maxIterations;
    };
    static Accuracy AccuracyOf(quint8 accuracy);
    // Results of the street after the solved one are kept for at most this many nodes and boards.
    static constexpr int kNextStreetRecordCap = 5000;
    // The client's wait, in its units, before a step that sends nothing for long: set-up,
    // the last measuring passes and the result block.
    static constexpr qint32 kLongStepWait = 600000 / kTimeoutUnitMs;

    EngineSession(QIODevice& input, QIODevice& output, EngineEnvironment environment);

    // Returns when the input ends.
    void Run();

private:
    enum class Outcome { Served, InputEnded };
    class SharedProgress;

    Outcome Serve(const CalculationRequest& request);
    Outcome RunIterations(CfrSolver& solver, const SolverInput& input, std::atomic<bool>& stop,
                          const SharedProgress& progress, SolverResult& result);
    void Deliver(CfrSolver& solver, const SolverResult& result, const TreeBufferSituation& situation);
    qint64 MemoryNeededMB(const CfrSolver& solver, const TreeBufferSituation& situation, bool nextStreet) const;
    // Every message goes out whole and at once.
    void Send(const StreamMessage& message, const QByteArray& payload = QByteArray());
    void Write(const QByteArray& bytes);
    void Refuse(const QString& why);

    CalculationStreamReader reader_;
    QIODevice& output_;
    EngineEnvironment environment_;
};

#pragma once

#include "engine/program/CalculationStreamReader.h"
#include "engine/program/StreamMessage.h"
#include "engine/solver/CfrSolver.h"
#include "model/formats/SituationContext.h"
#include "model/formats/Zlib.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <functional>

class QIODevice;
class TreeBufferSituation;

// Which of our engine programs serves the stream. The local engine solves with discounted
// CFR, CFR+ or linear CFR as the header's algorithm says (0, 1, 2: "Local A1", "A2", "A3")
// and reads linearModeDuring as its second settings integer. The CFRM engine reads the
// header's algorithm as 0 external sampling, 1 chance sampling, its third byte as the card
// abstraction level (0 Small .. 3 Perfect), and the second settings integer as the number
// of threads (numCPU).
enum class EngineKind { Local, Cfrm };

// What a session takes from the machine; tests put in their own figures.
struct EngineEnvironment {
    std::function<qint64()> availableMemoryMB;
    // Threads of each calculation; 0: as many as the processors this process may run on
    // when the calculation starts (the main window narrows them before each one).
    int threadCount = 0;
    int progressIntervalMs = 1000;   // between two progress messages while solving
    qsizetype maxTreeBufferBytes = kInflateCap;   // the tree buffer once inflated
};

// The client's end of the calculation stream, as a session serving one request sees it.
class StreamPeer {
public:
    virtual ~StreamPeer() = default;
    // One or more whole messages, sent at once.
    virtual void Write(const QByteArray& bytes) = 0;
    // The answer to a progress message; false when the client is gone.
    virtual bool ReadAnswer(StreamMessage& answer) = 0;
};

// An engine program's client: requests and answers on its input, messages on its output.
class DeviceStreamPeer final : public StreamPeer {
public:
    DeviceStreamPeer(CalculationStreamReader& reader, QIODevice& output);
    void Write(const QByteArray& bytes) override;
    bool ReadAnswer(StreamMessage& answer) override;

private:
    CalculationStreamReader& reader_;
    QIODevice& output_;
};

// The engine's side of the calculation stream. Each request is solved and answered with a
// result, or with an error when it cannot be used (sub-code 0) or does not fit into the
// available memory (sub-code 7). Needs the hand tables (InitHandTables).
class EngineSession {
public:
    // Accuracy Low, Middle, High, Very High: the mean Nash distance to reach, in % of the
    // pot, and the iterations at most.
    struct Accuracy {
        double targetNashDistance;
        int maxIterations;
    };
    static Accuracy AccuracyOf(quint8 accuracy, EngineKind kind = EngineKind::Local);
    // The main window keeps every result it gets in memory, with the block that carries it:
    // the street after the solved one gets at most this much of it, cut by whole next cards.
    static constexpr qint64 kNextStreetMemoryCap = qint64(1) << 30;
    static int NextStreetRecordCap();
    // The client's wait, in its units, before a step that sends nothing for long: set-up,
    // the last measuring passes and the result block.
    static constexpr qint32 kLongStepWait = 600000 / kTimeoutUnitMs;

    enum class Outcome { Served, InputEnded };

    EngineSession(StreamPeer& peer, EngineEnvironment environment, EngineKind kind = EngineKind::Local);

    // Solves one request and answers it; InputEnded when the client went away meanwhile,
    // which stops the solver.
    Outcome Serve(const CalculationRequest& request);
    // Answers a request that cannot be used.
    void Refuse(const QString& why);

    // The engine program: the status word at once, then one request after another from
    // `input` until it ends. The output carries protocol bytes only; diagnostics go to the
    // standard error.
    static void Run(QIODevice& input, QIODevice& output, EngineEnvironment environment,
                    EngineKind kind = EngineKind::Local);

private:
    class SharedProgress;
    // What the solving thread hands over: the solve's result and the mean Nash distance of its
    // strategies rounded to each of kNashLevels, NaN where a stop left a level unmeasured.
    struct Solved {
        SolverResult result;
        std::array<double, kNashLevelCount> levelDistances{};
    };

    // The accuracy and, for the CFRM engine, algorithm, abstraction and threads of a request.
    void ApplyRunSettings(const StreamHeader& header, qint32 secondSetting, SolverInput& input) const;
    // Puts the request's restore rows into the solver; refuses the request when they do not fit.
    bool RestoreState(const CalculationRequest& request, CfrSolver& solver);
    Outcome RunIterations(CfrSolver& solver, std::atomic<bool>& stop, const SharedProgress& progress,
                          Solved& solved);
    // The result block, with the solver's state as restore rows of the root when they fit. A
    // solve stopped before its first measurement delivers a block without records.
    void Deliver(CfrSolver& solver, const Solved& solved, const TreeBufferSituation& situation,
                 const StreamHeader& header);
    static qint64 ResultBlockBytes(const TreeBufferSituation& situation, bool nextStreet);
    qint64 MemoryNeededMB(const CfrSolver& solver, const TreeBufferSituation& situation, bool nextStreet) const;
    // Every message goes out whole and at once.
    void Send(const StreamMessage& message, const QByteArray& payload = QByteArray());
    void Log(const QString& text) const;

    StreamPeer& peer_;
    EngineEnvironment environment_;
    EngineKind kind_;
};

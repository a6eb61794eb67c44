#pragma once

#include "engine/preflop/PreflopSolver.h"
#include "engine/program/EngineSession.h"
#include "engine/program/MorvaskProtocol.h"

#include <QByteArray>
#include <QString>

#include <map>

class QIODevice;
class CalculationStreamReader;

// One request of the preflop stream as it arrived.
struct MorvaskRequest {
    MorvaskRequestHeader header;
    QByteArray tree;   // the zlib stream of the preflop tree buffer
};

// The preflop engine's side of its stream: the status word, then one request after another
// until the input ends; each is solved over the whole preflop game (PreflopSolver) and
// answered with the preflop strategies block, or with ErrorMessage sub-code 0 when it cannot
// be used, or sub-code 7 and the megabytes beyond the client's own estimate when the machine
// lacks the memory. The stream's compression code picks the storage of the regrets and
// strategy sums (0 None, 4 x2, 6 x3, 5 x4: about 6, 3, 2 and 1.5 bytes a figure); its
// accuracy the target distance (Low 1 %, Middle 0.5 %, High 0.25 % of the pot at the
// preflop root) and the iteration cap of the postflop engine. With SaveFlops 1 the solved
// flops of every line are written below the working directory (MorvaskFlopFiles) before the
// result goes out, the client's wait renewed about once per progress interval meanwhile.
// Needs the hand tables.
class MorvaskSession {
public:
    // The client's wait, in the stream's units, before a step that sends nothing for long.
    static constexpr qint32 kLongStepWait = 600000 / kMorvaskTimeoutUnitMs;
    // What the client's memory figure counts per listed flop, and once (bytes).
    static constexpr qint64 kClientBytesPerFlop = 25749440;
    static constexpr qint64 kClientBytesOnce = 10720;
    // The most bytes a compressed tree may announce.
    static constexpr qint32 kMaxTreeBytes = qint32(1) << 28;

    enum class Outcome { Served, InputEnded };
    enum class ReadOutcome { Request, Malformed, EndOfInput };

    MorvaskSession(StreamPeer& peer, EngineEnvironment environment);

    // Reads one request; Malformed when its tag, its length or its header cannot be served
    // (the request's bytes are read as far as their layout is known).
    static ReadOutcome ReadRequest(CalculationStreamReader& reader, MorvaskRequest& request);
    Outcome Serve(const MorvaskRequest& request);
    void Refuse(const QString& why);

    static void Run(QIODevice& input, QIODevice& output, EngineEnvironment environment);

    // The strategies block of a result: per preflop node below the root the actor's
    // strategy and, where measured, his EV and the Nash block; ids from the buffer's node-id
    // map.
    static QByteArray StrategiesBlock(const PreflopResult& result, const std::map<qint32, GameNode*>& nodeById);

private:
    class SharedProgress;

    Outcome RunIterations(PreflopSolver& solver, std::atomic<bool>& stop, const SharedProgress& progress,
                          PreflopResult& result);
    // Writes the solved flops below the working directory; a failure is only logged.
    void SaveFlops(const QByteArray& treeBuffer, const QByteArray& strategies, PreflopSolver& solver);
    void Send(const StreamMessage& message, const QByteArray& payload = QByteArray());
    void Log(const QString& text) const;

    StreamPeer& peer_;
    EngineEnvironment environment_;
};

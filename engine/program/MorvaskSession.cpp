/*
 * The Morvask engine's side of the preflop calculation stream. Run writes the ready status, then
 * reads requests one after another until the input ends. ReadRequest splits each request into its
 * fixed header, reserved field and compressed tree. Serve checks, inflates and parses the tree,
 * builds the PreflopSolver's input, checks memory and solves, while RunIterations turns what the
 * solver thread reports into SharedProgress into epsilon and progress messages. A solved result
 * becomes a typed strategies block, optionally also written out as flop files, then compressed and
 * sent; each failure goes out through Refuse as an error message.
 */
#include "engine/program/MorvaskSession.h"

#include "engine/program/CalculationStreamReader.h"
#include "engine/program/SolveWithProgress.h"
#include "engine/program/MorvaskFlopFiles.h"
#include "engine/solver/ProgressEstimate.h"
#include "engine/solver/SolverLocks.h"
#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/NodeInfo.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopStrategiesBlock.h"
#include "model/preflop/PreflopTreeBuffer.h"
#include "platform/Platform.h"

#include <QDir>
#include <QIODevice>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace {

// Used both ways: to turn the available megabytes into a byte budget and to round the solver's
// byte estimate up to whole megabytes.
constexpr qint64 kBytesPerMB = qint64(1) << 20;

} // namespace

// The last progress of the solver's thread, read between messages.
class MorvaskSession::SharedProgress {
public:
    // Holds a first estimate built before the solver exists; Begin replaces it once the solver's
    // iteration share is known.
    explicit SharedProgress(const ProgressEstimate& estimate) : estimate_(estimate) {}
    void Begin(const ProgressEstimate& estimate)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        estimate_ = estimate;
    }
    // Runs on the solver's thread through input.progress; the lock keeps the estimate and the
    // iteration count from one and the same report.
    void Report(const SolverProgress& progress)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        estimate_.Report(progress);
        iterations_ = progress.iteration;
    }
    // Returns a copy together with the iteration count under a single lock, so the percentage is
    // computed from a matching pair.
    ProgressEstimate Read(int& iterations) const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        iterations = iterations_;
        return estimate_;
    }

private:
    mutable std::mutex mutex_;
    ProgressEstimate estimate_;
    // Stays 0 until the first report, so progress sent before then is the percentage at zero
    // iterations.
    int iterations_ = 0;
};

MorvaskSession::MorvaskSession(StreamPeer& peer, EngineEnvironment environment)
    : peer_(peer), environment_(std::move(environment))
{
}

void MorvaskSession::Run(QIODevice& input, QIODevice& output, EngineEnvironment environment)
{
    CalculationStreamReader reader(input);
    DeviceStreamPeer peer(reader, output);
    // The status word is written before the hand tables are built.
    peer.Write(WordBytes(MorvaskReadyStatus));
    InitHandTables();
    MorvaskSession session(peer, std::move(environment));
    for (;;) {
        MorvaskRequest request;
        switch (ReadRequest(reader, request)) {
        case ReadOutcome::EndOfInput:
            return;
        case ReadOutcome::Malformed:
            // Where the next request would start is unknown: the client starts a new engine.
            session.Refuse(QStringLiteral("Malformed request"));
            // After a malformed request the session ends instead of reading on.
            return;
        case ReadOutcome::Request:
            if (session.Serve(request) == Outcome::InputEnded)
                return;
            break;
        }
    }
}

// A short read anywhere, even in the middle of a request, counts as the end of input; only a wrong
// tag or a bad length is Malformed. A header with SaveFlops 2 still passes here with no reserved
// field, and Serve refuses it later.
MorvaskSession::ReadOutcome MorvaskSession::ReadRequest(CalculationStreamReader& reader, MorvaskRequest& request)
{
    char fixed[kMorvaskFixedHeaderSize];
    if (!reader.ReadBytes(fixed, kMorvaskFixedHeaderSize))
        return ReadOutcome::EndOfInput;
    ByteReader in(fixed, kMorvaskFixedHeaderSize);
    if (!GetMorvaskRequestHeader(in, request.header))
        return ReadOutcome::Malformed;
    QByteArray reserved(request.header.ReservedSize(), '\0');
    qint32 length = 0;
    if (!reader.ReadBytes(reserved.data(), reserved.size()) || !reader.ReadI32(length))
        return ReadOutcome::EndOfInput;
    // The length is checked before resize, so a negative or huge value never sizes the buffer.
    if (length <= 0 || length > kMaxTreeBytes)
        return ReadOutcome::Malformed;
    request.tree.resize(length);
    if (!reader.ReadBytes(request.tree.data(), length))
        return ReadOutcome::EndOfInput;
    return ReadOutcome::Request;
}

MorvaskSession::Outcome MorvaskSession::Serve(const MorvaskRequest& request)
{
    // Validity is checked only after the whole request has been read, so a refused request still
    // leaves the stream at the start of the next one.
    if (!request.header.IsValid()) {
        Refuse(QStringLiteral("Unknown compression code, accuracy or SaveFlops"));
        return Outcome::Served;
    }
    QByteArray buffer;
    if (!InflateBlock(request.tree, buffer, environment_.maxTreeBufferBytes)) {
        Refuse(QStringLiteral("The tree does not inflate"));
        return Outcome::Served;
    }
    const std::unique_ptr<PreflopBufferContents> contents
        = ReadPreflopTreeBuffer(buffer.constData(), buffer.size(), QStringList());
    if (!contents || contents->rootStreet != kPreflop) {
        Refuse(QStringLiteral("The tree buffer is damaged or holds no preflop tree"));
        return Outcome::Served;
    }
    // Shared with the solver through input.stop; SolveWithProgress sets it when the client stops
    // or goes away.
    std::atomic<bool> stop{false};
    PreflopInput input;
    input.root = contents->root.get();
    for (int p = 0; p < kPlayerCount; ++p)
        input.ranges[size_t(p)].assign(contents->ranges[p], contents->ranges[p] + kComboCount);
    input.startPot = contents->startPot;
    // Without rake the payout settings keep their defaults.
    if (contents->isRake) {
        input.payConfig.mode = ICMConfig::Rake;
        input.payConfig.rakePercent = contents->rake;
        input.payConfig.rakeCap = contents->cap;
    }
    input.flops = contents->flopList;
    // IsValid has already limited accuracy to 0..2, so the quint8 cast keeps its value; the
    // figures come from the local engine's table.
    const EngineSession::Accuracy accuracy = EngineSession::AccuracyOf(quint8(request.header.accuracy));
    input.targetNashDistance = accuracy.targetNashDistance;
    input.maxIterations = accuracy.maxIterations;
    // The solver gets the window's setting, not the code: code 6 gives mtype 2.
    input.compressionLevel = MorvaskModeOfCompressionCode(request.header.compressionCode);
    input.threadCount
        = environment_.threadCount > 0 ? environment_.threadCount : Platform::AvailableProcessorCount();
    input.stop = &stop;
    SharedProgress progress(ProgressEstimate(input.targetNashDistance,
                                             ProgressEstimate::UsualIterations(input.targetNashDistance)));
    // Captures progress by reference; both live in this function, which does not return while the
    // solver is still running.
    input.progress = [&progress](const SolverProgress& report) { progress.Report(report); };

    const qint64 available = environment_.availableMemoryMB();
    input.memoryBudget = available * kBytesPerMB;

    // Building the solver sends nothing for a long time, so the client is told to wait
    // kLongStepWait first.
    Send({TimeoutMessage, kLongStepWait, 0});
    PreflopSolver solver(input);
    if (!solver.Error().isEmpty()) {
        Refuse(solver.Error());
        return Outcome::Served;
    }
    // Rounds up: an estimate of 1.5 MB counts as 2 MB.
    const qint64 neededMB = (solver.MemoryEstimate() + kBytesPerMB - 1) / kBytesPerMB;
    if (neededMB > available) {
        // The client adds this to its own figure per listed flop, so that it shows ours.
        const qint64 clientMB = (qint64(contents->flopList.size()) * kClientBytesPerFlop + kClientBytesOnce) / kBytesPerMB;
        Log(QStringLiteral("The calculation needs about %1 MB, %2 MB are available").arg(neededMB).arg(available));
        Send({ErrorMessage, 0, NotEnoughMemoryError},
             WordBytes(qint32(std::clamp<qint64>(neededMB - clientMB, INT32_MIN, INT32_MAX))));
        return Outcome::Served;
    }
    // A sampled iteration does a share of a full one's work, so the solve runs that many more.
    progress.Begin(ProgressEstimate(input.targetNashDistance,
                                    ProgressEstimate::UsualIterations(input.targetNashDistance) / solver.IterationShare()));
    Log(QStringLiteral("%1 flop subgames on %2 threads, about %3 MB, %4")
            .arg(solver.SubgameCount())
            .arg(input.threadCount)
            .arg(neededMB)
            .arg(solver.Form().Text()));
    PreflopResult result;
    if (RunIterations(solver, stop, progress, result) == Outcome::InputEnded)
        return Outcome::InputEnded;
    if (!result.error.isEmpty()) {
        Refuse(result.error);
        return Outcome::Served;
    }
    // Built before SaveFlops because the flop files are written with this same uncompressed block.
    const QByteArray strategies = StrategiesBlock(result, contents->nodeById);
    // Flop-file failures are only logged; they never stop the result from going out.
    if (request.header.saveFlops == 1)
        SaveFlops(buffer, strategies, solver);
    QByteArray compressed;
    if (!CompressBlock(strategies, compressed)) {
        Refuse(QStringLiteral("The result does not compress"));
        return Outcome::Served;
    }
    if (result.measured)
        Log(QStringLiteral("%1 iterations in %2 s, Nash distance %3 % of the pot")
                .arg(result.iterations)
                .arg(result.seconds, 0, 'f', 2)
                .arg(result.nashDistance, 0, 'f', 3));
    else
        Log(QStringLiteral("Stopped after %1 iterations in %2 s, before a first measurement: the strategies go out "
                           "without a Nash distance")
                .arg(result.iterations)
                .arg(result.seconds, 0, 'f', 2));
    // The first word carries the compressed size, and the payload follows in the same write.
    Send({ResultMessage, qint32(compressed.size()), 0}, compressed);
    return Outcome::Served;
}

// The solver runs on its own thread; this one sends the epsilon and progress messages about
// once per interval and reads each answer. A stop cuts the solver's pass under way, and the
// result follows within seconds.
MorvaskSession::Outcome MorvaskSession::RunIterations(PreflopSolver& solver, std::atomic<bool>& stop,
                                                      const SharedProgress& progress, PreflopResult& result)
{
    // Called by SolveWithProgress about once per interval. Epsilon is sent only once a distance
    // has been measured, doubled for the client: a distance of 0.5 goes out as 1.0. Progress is
    // sent every time.
    const auto report = [&](double seconds) {
        int iterations = 0;
        const ProgressEstimate now = progress.Read(iterations);
        // The client shows epsilon as half the word's value.
        if (now.Measured())
            Send({EpsilonMessage, WordOfFloat(float(2.0 * now.Distance())), WordOfFloat(float(seconds))});
        Send({ProgressMessage, now.PercentAt(iterations), 0});
    };
    const bool served = SolveWithProgress<PreflopResult>(
        peer_, environment_.progressIntervalMs, stop, [&solver] { return solver.Solve(); }, report, [] {}, result);
    // When SolveWithProgress reports that the client is gone, Serve returns InputEnded without
    // sending anything more.
    return served ? Outcome::Served : Outcome::InputEnded;
}

QByteArray MorvaskSession::StrategiesBlock(const PreflopResult& result, const std::map<qint32, GameNode*>& nodeById)
{
    // Inverts the id map; if one node had two ids, the higher one wins, because std::map iterates
    // in ascending key order and later assignments overwrite.
    std::map<const GameNode*, qint32> idOf;
    for (const auto& [id, node] : nodeById)
        idOf[node] = id;
    std::vector<NodeInfo> collected;
    for (const PreflopEntry& entry : result.entries) {
        const auto id = idOf.find(entry.node);
        // Entries whose node the buffer gave no id are left out of the block.
        if (id == idOf.end())
            continue;
        NodeInfo info;
        info.id = id->second;
        // Strategies stopped before a first measurement go without values or distances.
        if (result.measured) {
            info.hasNashBlock = 1;
            info.hasNashValue = 1;
            for (int p = 0; p < kPlayerCount; ++p) {
                info.nodeValues[p] = entry.nodeValues[p];
                info.nashDistances[p] = float(result.nashDistances[size_t(p)]);
            }
        }
        // Only nodes with an actor carry a strategy and the actor's own EVs; other nodes carry
        // just values. The lock is looked up under key 0 of the node's strategies.
        if (entry.actor >= 0) {
            // A lock goes back as it came, so that the window keeps it.
            const auto sent = entry.node->strategies.find(0);
            if (sent != entry.node->strategies.end() && IsLockedStrategy(sent->second)) {
                info.locked = 1;
                info.handMask = sent->second.handMask;
            }
            info.hasStrategy = 1;
            std::copy(entry.strategy.begin(), entry.strategy.end(), info.baseStrategy);
            const std::vector<float>& ev = entry.ev[size_t(entry.actor)];
            // An empty EV list clears hasEV, and the copy then writes nothing.
            info.hasEV = ev.empty() ? 0 : 1;
            std::copy(ev.begin(), ev.end(), info.baseEV);
        }
        collected.push_back(std::move(info));
    }
    QByteArray block;
    AppendPreflopStrategies(collected, block);
    return block;
}

void MorvaskSession::SaveFlops(const QByteArray& treeBuffer, const QByteArray& strategies, PreflopSolver& solver)
{
    // Collecting every flop's result takes a measuring pass per flop, and a long flop list
    // takes longer to write than one wait of the client: the wait is renewed about once per
    // progress interval, as progress comes while solving.
    Send({TimeoutMessage, kLongStepWait, 0});
    // Flop files go below the process's current directory.
    const QString folder = QDir::currentPath();
    // At least 1 ms, so a zero or negative setting still gives a usable spacing between timeout
    // renewals.
    const std::chrono::milliseconds interval(std::max(1, environment_.progressIntervalMs));
    const auto start = std::chrono::steady_clock::now();
    auto lastWord = start;
    int flops = 0;
    // The temporary file writer lives until Save returns, which covers every callback.
    const QStringList errors = MorvaskFlopFiles(treeBuffer, strategies).Save(solver, folder, [&] {
        // Counts every flop, written or not, matching Save's callback.
        ++flops;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastWord < interval)
            return;
        Send({TimeoutMessage, kLongStepWait, 0});
        lastWord = now;
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Log(QStringLiteral("%1 solved flops saved in %2 s").arg(flops).arg(seconds, 0, 'f', 2));
    // The result goes out all the same; the user still has the preflop strategies.
    for (const QString& error : errors)
        Log(QStringLiteral("Solved flops in %1: %2").arg(QDir::toNativeSeparators(folder), error));
}

void MorvaskSession::Send(const StreamMessage& message, const QByteArray& payload)
{
    // Header and payload go into one buffer, so the peer writes the message in a single call.
    QByteArray bytes;
    ByteWriter out(bytes);
    PutStreamMessage(out, message);
    out.putBytes(payload);
    peer_.Write(bytes);
}

// Diagnostics go to stderr so that the output carries protocol bytes only.
void MorvaskSession::Log(const QString& text) const { std::fprintf(stderr, "Morvask: %s\n", qPrintable(text)); }

void MorvaskSession::Refuse(const QString& why)
{
    Log(why);
    // Every refusal uses the sub-code InitializationError.
    Send({ErrorMessage, 0, InitializationError});
}

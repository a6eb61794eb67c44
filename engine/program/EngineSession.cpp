#include "engine/program/EngineSession.h"

#include "engine/program/RestoreRows.h"
#include "engine/program/SolveWithProgress.h"
#include "engine/program/ResultBlock.h"
#include "engine/program/TreeBufferSituation.h"
#include "engine/solver/ProgressEstimate.h"
#include "model/cards/HandRankTable.h"
#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/NodeInfo.h"
#include "platform/Platform.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>

namespace {

constexpr qint32 kEngineReady = 1;
constexpr qint64 kBytesPerMB = qint64(1) << 20;
constexpr qint32 kAccuracyCount = 4;

// A sampling iteration deals one sample of the next cards and costs a small share of a
// full one: its caps are this many times larger.
constexpr int kSampledIterationsPerFull = 1000;
constexpr int kMostThreads = 256;

} // namespace

// What the solver last reported, written by its thread and read between messages.
class EngineSession::SharedProgress {
public:
    // Before the solve starts.
    void Begin(const ProgressEstimate& estimate)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        estimate_ = estimate;
    }

    void Report(const SolverProgress& progress)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        estimate_.Report(progress);
    }

    ProgressEstimate Read() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return estimate_;
    }

private:
    mutable std::mutex mutex_;
    ProgressEstimate estimate_{0.0, 1.0};
};

DeviceStreamPeer::DeviceStreamPeer(CalculationStreamReader& reader, QIODevice& output)
    : reader_(reader), output_(output)
{
}

void DeviceStreamPeer::Write(const QByteArray& bytes)
{
    output_.write(bytes);
    if (auto* file = qobject_cast<QFileDevice*>(&output_))
        file->flush();
}

bool DeviceStreamPeer::ReadAnswer(StreamMessage& answer) { return reader_.ReadAnswer(answer); }

EngineSession::Accuracy EngineSession::AccuracyOf(quint8 accuracy, EngineKind kind)
{
    static const Accuracy levels[kAccuracyCount] = {{1.0, 1000}, {0.5, 2000}, {0.25, 5000}, {0.1, 10000}};
    // 0xFF, the accuracy of a street that was to run remotely, and anything unknown: Middle.
    Accuracy chosen = accuracy < kAccuracyCount ? levels[accuracy] : levels[1];
    if (kind == EngineKind::Cfrm)
        chosen.maxIterations *= kSampledIterationsPerFull;
    return chosen;
}

int EngineSession::NextStreetRecordCap()
{
    return int(kNextStreetMemoryCap / (qint64(sizeof(NodeInfo)) + ResultBlock::kRecordBytes));
}

EngineSession::EngineSession(StreamPeer& peer, EngineEnvironment environment, EngineKind kind)
    : peer_(peer), environment_(std::move(environment)), kind_(kind)
{
}

void EngineSession::Run(QIODevice& input, QIODevice& output, EngineEnvironment environment, EngineKind kind)
{
    CalculationStreamReader reader(input);
    DeviceStreamPeer peer(reader, output);
    peer.Write(WordBytes(kEngineReady));
    InitHandTables();
    // The CFRM engine's card abstraction ranks hands through the hand-rank table, which takes
    // a while to build: it is built while the first request travels. The local engine ranks
    // river hands without it and leaves its 124 MiB to the solve.
    std::future<void> rankTable;
    if (kind == EngineKind::Cfrm)
        rankTable = std::async(std::launch::async, [] { HandRankTable::Instance(); });
    EngineSession session(peer, std::move(environment), kind);
    CalculationRequest request;
    for (;;) {
        switch (reader.Next(request)) {
        case CalculationStreamReader::Outcome::EndOfInput:
            return;
        case CalculationStreamReader::Outcome::Malformed:
            session.Refuse(QStringLiteral("Malformed request; skipping to the next session tag"));
            break;
        case CalculationStreamReader::Outcome::Request:
            if (session.Serve(request) == Outcome::InputEnded)
                return;
            break;
        }
    }
}

EngineSession::Outcome EngineSession::Serve(const CalculationRequest& request)
{
    TreeBufferSituation situation;
    if (!situation.Load(request.tree, environment_.maxTreeBufferBytes)) {
        Refuse(situation.Error());
        return Outcome::Served;
    }
    // A restore block carries no header: its rows name the one their state was solved under.
    StreamHeader header = request.header;
    const bool restoring = request.restoreRequested && RestoreRows::HeaderOf(request.restoreRows, header);
    if (request.restoreRequested && !restoring)
        Log(QStringLiteral("No restore rows for this board: the calculation starts afresh"));
    std::atomic<bool> stop{false};
    SharedProgress progress;
    SolverInput input = situation.Input();
    ApplyRunSettings(header, request.linearModeDuring, input);
    input.stop = &stop;
    input.progress = [&progress](const SolverProgress& report) { progress.Report(report); };
    input.collectNextStreet = request.loadNextStreet == 1 && situation.Root()->street < kRiver;
    input.maxEntries = situation.RootStreetNodeCount() + (input.collectNextStreet ? NextStreetRecordCap() : 0);
    // A sampling solve runs full passes instead where the memory the machine has now holds
    // them beside the result block.
    const qint64 available = environment_.availableMemoryMB();
    input.fullPassMemory
        = std::max<qint64>(0, available * kBytesPerMB - ResultBlockBytes(situation, input.collectNextStreet));

    CfrSolver solver(input);
    if (!solver.Error().isEmpty()) {
        Refuse(solver.Error());
        return Outcome::Served;
    }
    if (restoring && !RestoreState(request, solver))
        return Outcome::Served;
    Log(QStringLiteral("Solving on %1 threads").arg(input.threadCount));
    if (kind_ == EngineKind::Cfrm && solver.FullPasses())
        Log(QStringLiteral("Full passes over every card fit in memory: they run in place of the sampling"));
    const qint64 needed = MemoryNeededMB(solver, situation, input.collectNextStreet);
    if (needed > available) {
        Log(QStringLiteral("The calculation needs about %1 MB, %2 MB are available").arg(needed).arg(available));
        Send({ErrorMessage, 0, NotEnoughMemoryError}, WordBytes(qint32(std::min<qint64>(needed, INT32_MAX))));
        return Outcome::Served;
    }

    Send({TimeoutMessage, kLongStepWait, 0});
    if (kind_ == EngineKind::Cfrm)
        HandRankTable::Instance();
    const double target = input.targetNashDistance;
    progress.Begin(ProgressEstimate(target, ProgressEstimate::UsualIterations(target) / solver.IterationShare()));
    Solved solved;
    if (RunIterations(solver, stop, progress, solved) == Outcome::InputEnded)
        return Outcome::InputEnded;
    Deliver(solver, solved, situation, header);
    return Outcome::Served;
}

bool EngineSession::RestoreState(const CalculationRequest& request, CfrSolver& solver)
{
    SolverState state;
    if (RestoreRows::Decode(request.restoreValues[0], request.restoreValues[1], request.restoreRows,
                            solver.StateSize(), state)
        && solver.Restore(std::move(state)))
        return true;
    // Never solve on from figures that belong elsewhere.
    Refuse(QStringLiteral("The restore data does not fit this tree"));
    return false;
}

void EngineSession::ApplyRunSettings(const StreamHeader& header, qint32 secondSetting, SolverInput& input) const
{
    const Accuracy accuracy = AccuracyOf(header.accuracy, kind_);
    input.targetNashDistance = accuracy.targetNashDistance;
    input.maxIterations = accuracy.maxIterations;
    input.threadCount = environment_.threadCount > 0 ? environment_.threadCount : Platform::AvailableProcessorCount();
    if (kind_ != EngineKind::Cfrm) {
        // "Local A1", "A2", "A3"; a street that was to run remotely comes as algorithm 0.
        static const SolverAlgorithm local[] = {SolverAlgorithm::Discounted, SolverAlgorithm::CfrPlus,
                                                SolverAlgorithm::Linear};
        input.algorithm = header.algorithm < std::size(local) ? local[header.algorithm] : SolverAlgorithm::Discounted;
        // "None", "x2", "x3", "x4"; a level past "x4" is read as "x4".
        input.compressionLevel = std::min<int>(header.compressionLevel, StrategyStorage::kMostCompressionLevel);
        return;
    }
    input.algorithm = header.algorithm == 1 ? SolverAlgorithm::ChanceSampling : SolverAlgorithm::ExternalSampling;
    input.abstractionLevel = std::min<int>(header.compressionLevel, CardAbstraction::Perfect);
    // numCPU travels where the local engine's stream has linearModeDuring.
    const qint32 numCpu = secondSetting;
    if (numCpu >= 1)
        input.threadCount = std::min(numCpu, kMostThreads);
}

// The solver runs on its own thread, and measures the rounded strategies there after the
// solve; this one reports its progress about once per interval and reads the client's answer
// each time. A stop cuts the pass under way within a dealt card's subtree: the solver then
// hands over its last measured result, and the levels it has measured. Every progress message
// carries the seconds since the solve started, as the epsilon message does: a client shows
// them before the first distance is measured, which on a large tree takes a while.
EngineSession::Outcome EngineSession::RunIterations(CfrSolver& solver, std::atomic<bool>& stop,
                                                    const SharedProgress& progress, Solved& solved)
{
    const auto report = [&](double seconds) {
        const qint32 secondsWord = WordOfFloat(float(seconds));
        const ProgressEstimate now = progress.Read();
        if (now.Measured())
            Send({EpsilonMessage, WordOfFloat(float(3.0 * now.Distance())), secondsWord});
        Send({ProgressMessage, now.PercentAt(solver.IterationsUnderWay()), secondsWord});
    };
    const auto solve = [&solver] {
        Solved done;
        done.result = solver.Solve();
        done.levelDistances.fill(std::numeric_limits<double>::quiet_NaN());
        for (int level = 0; level < kNashLevelCount && !done.result.entries.empty(); ++level) {
            const std::optional<double> distance = solver.RoundedNashDistance(kNashLevels[level]);
            if (!distance)
                break;
            done.levelDistances[size_t(level)] = *distance;
        }
        return done;
    };
    // Nothing more to ask at a stop: the solver hands over what it has measured.
    const bool served = SolveWithProgress<Solved>(peer_, environment_.progressIntervalMs, stop, solve, report, [] {},
                                                  solved);
    return served ? Outcome::Served : Outcome::InputEnded;
}

void EngineSession::Deliver(CfrSolver& solver, const Solved& solved, const TreeBufferSituation& situation,
                            const StreamHeader& header)
{
    const SolverResult& result = solved.result;
    Send({TimeoutMessage, kLongStepWait, 0});
    ResultBlock block(situation, result);
    block.Build(solved.levelDistances);
    // A state too large for the rows is never widened: on a flop it would take more memory
    // than the whole solve.
    const SolverState state
        = !result.entries.empty() && RestoreRows::Fit(solver.StateSize()) ? solver.State() : SolverState();
    const std::vector<RestoreInfo> rows = RestoreRows::Encode(state, header);
    if (!rows.empty())
        block.AddRestore(rows, state.iterations, qint32(state.layout));
    QByteArray compressed;
    if (!block.Compress(compressed)) {
        Refuse(QStringLiteral("The result does not compress"));
        return;
    }
    if (result.stalled)
        Log(QStringLiteral("The Nash distance stopped falling short of the target: the calculation ends here"));
    if (result.entries.empty())
        Log(QStringLiteral("Stopped before the first measurement: no strategies to deliver"));
    Log(QStringLiteral("%1 iterations in %2 s, Nash distance %3 % of the pot, %4 records in %5 bytes")
            .arg(result.iterations)
            .arg(result.seconds, 0, 'f', 2)
            .arg(result.nashDistance, 0, 'f', 3)
            .arg(block.RecordCount())
            .arg(compressed.size()));
    Send({ResultMessage, qint32(compressed.size()), 0}, compressed);
}

// The result block twice: as built and compressed.
qint64 EngineSession::ResultBlockBytes(const TreeBufferSituation& situation, bool nextStreet)
{
    qint64 records = situation.RootStreetNodeCount() + kPlayerCount + kNashLevelCount;
    if (nextStreet)
        records += std::min<qint64>(NextStreetRecordCap(),
                                    qint64(situation.NextStreetNodeCount()) * (kCardCount - situation.CardCount()));
    return 2 * records * ResultBlock::kRecordBytes;
}

// The solver's own estimate (the figure its choice of full passes was made against), the
// result block and the restore state.
qint64 EngineSession::MemoryNeededMB(const CfrSolver& solver, const TreeBufferSituation& situation,
                                     bool nextStreet) const
{
    // The state kept for a restore, and its rows; the CFRM engine keeps none.
    const qint64 restoreBytes = kind_ == EngineKind::Cfrm
        ? 0
        : std::min<qint64>(2 * solver.StateSize(), qint64(kMaxRestoreRows) * kComboCount)
            * qint64(sizeof(float) + kRestoreRowSize / kComboCount);
    const qint64 bytes
        = solver.MemoryEstimate() + ResultBlockBytes(situation, nextStreet) + restoreBytes;
    return (bytes + kBytesPerMB - 1) / kBytesPerMB;
}

void EngineSession::Send(const StreamMessage& message, const QByteArray& payload)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    PutStreamMessage(out, message);
    out.putBytes(payload);
    peer_.Write(bytes);
}

void EngineSession::Log(const QString& text) const
{
    std::fprintf(stderr, "%s: %s\n", kind_ == EngineKind::Cfrm ? "CFRMTrelvikEngine" : "TrelvikEngine", qPrintable(text));
}

void EngineSession::Refuse(const QString& why)
{
    Log(why);
    Send({ErrorMessage, 0, InitializationError});
}

// Speed and memory of the preflop engine's solver on fixed preflop spots: the subgames it
// holds, its memory estimate, per measurement the iterations, seconds, processor seconds of all
// threads (what a shared machine gave the run), peak memory and Nash distance, and the first
// measurement under 1 %, 0.5 % and 0.1 % of the pot. Run by hand:
//   morvask_bench [--threads N] [--iterations N] [--seconds S] [--stop-after S] [--target PCT]
//                 [--compression C] [--memory MB] [--passes full|sampled[:L[:S[:B]]]] [--save-flops]
//                 [spot ...]
// (default: small, all threads, 1000 iterations, no time limit, target 0.1 % of the pot at
// the preflop root, compression level 0; C is 0 None, 1 x2, 2 x3, 3 x4; MB the memory the
// game may take, default what the machine has available; the subgames' passes as the solver
// chooses them unless --passes fixes them: full, or sampled with a strategy per card or with
// card abstraction level L, 0 to 2, in floats or in the forms of compression level S, with B
// hand buckets in the compact form; --seconds stops at the first iteration past S seconds,
// --stop-after asks for the stop S seconds after the solve starts, from another thread as the
// preflop window's answer does, and prints how long the result took to come after it). The
// distance is measured, never estimated: a
// best-response pass for each player over the preflop tree and, below every line, every
// listed flop with every turn and river, against the others' average strategies.
// A game past the memory is not built: its estimate is printed instead. With --save-flops
// the solved flops are then written as SaveFlops writes them, into a temporary folder:
// files, seconds and milliseconds a file.

#include "engine/bench/BenchCommon.h"
#include "engine/preflop/PreflopSolver.h"
#include "engine/program/MorvaskFlopFiles.h"
#include "engine/program/MorvaskSession.h"
#include "engine/solver/StrategyStorage.h"
#include "model/cards/HandTables.h"
#include "model/preflop/PreflopTreeBuffer.h"
#include "model/preflop/PreflopTreeGenerator.h"
#include "platform/Platform.h"

#include <QDirIterator>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

struct Spot {
    const char* name;
    float ante;
    float smallBlind;
    float bigBlind;
    float stack;           // each player's, forced bets included
    Plan plan;             // every player's, after the flop
    const char* ranges[kPlayerCount];   // null: every combo at weight 1
    const char* flops;     // flop-subset text; null: all 1755 classes, each as often as dealt
};

// A pot-size river bet, checks before.
const Plan kRiverBet{{{{}, {}, {1.0f}}}, {}, 0, 1, false, false, 80.0f};
// Check or all in on every street after the flop.
const Plan kCheckOrShove{{{{}, {}, {}}}, {}, 0, 1, true, false, 80.0f};
const Plan kSmallBets{{{{0.5f}, {0.66f}, {0.75f}}}, {}, 0, 2, false, true, 80.0f};
// The preflop window's plan when none is stored: a pot-size bet or raise everywhere.
const Plan kPotBets{{{{1.0f}, {1.0f}, {1.0f}}}, {1.0f}, kBetLevelCount - 1, 4, false, true, 80.0f};
const char kNineFlops[] = "As7d2c\nKhQh4s\n9c8c7d\n5s5h2d\nJdTd3c\nQc6s6h\n8h4h2h\nAdKcJh\n7s3d2c";

// The preflop spots of the shared benchmark notes, after two of our own.
const Spot kSpots[] = {
    {"small", 0.0f, 5.0f, 10.0f, 30.0f, kRiverBet, {"AA,KK,AKs", "QQ,JJ,AQs", "TT,99,KQs"}, "AhKd7c\n8s8d2h:2"},
    {"larger", 0.0f, 5.0f, 10.0f, 60.0f, kRiverBet,
     {"22+,ATs+,KQs,AJo+", "55+,A9s+,KTs+,QJs,AQo+", "77+,ATs+,KJs+,AKo"},
     "AhKd7c\n8s8d2h\nQhJh4c\n9s6d3c\n5h5d5s"},
    {"three-way-preflop-10bb", 0.0f, 0.5f, 1.0f, 10.0f, kCheckOrShove, {}, kNineFlops},
    {"three-way-preflop-20bb", 0.125f, 0.5f, 1.0f, 20.0f, kSmallBets, {}, kNineFlops},
    {"three-way-preflop-10bb-all-flops", 0.0f, 0.5f, 1.0f, 10.0f, kCheckOrShove, {}, nullptr},
    {"preflop-default-9-flops", 0.0f, 5.0f, 10.0f, 100.0f, kPotBets, {}, kNineFlops},
    {"preflop-default-all-flops", 0.0f, 5.0f, 10.0f, 100.0f, kPotBets, {}, nullptr},
};

struct Options {
    int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    int iterations = 1000;
    double seconds = 0.0;   // 0 = no time limit
    double stopAfter = 0.0; // 0 = no stop from another thread
    double target = 0.1;
    int compression = 0;
    bool saveFlops = false;
    qint64 memoryMB = 0;    // 0 = what the machine has available
    std::optional<SubgameForm> form;   // empty = as the solver chooses
    std::vector<const Spot*> spots;
    bool help = false;
};

const char kSynopsis[] = "morvask_bench [--threads N] [--iterations N] [--seconds S] [--stop-after S] "
                         "[--target PCT] [--compression C] [--memory MB] [--passes full|sampled[:L[:S[:B]]]] "
                         "[--save-flops] [spot ...]";

bool ReadOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (AsksForHelp(argv[i])) {
            options.help = true;
        } else if (std::strcmp(argv[i], "--threads") == 0 && hasValue) {
            options.threads = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--iterations") == 0 && hasValue) {
            options.iterations = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            options.seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--stop-after") == 0 && hasValue) {
            options.stopAfter = std::max(0.0, std::atof(argv[++i]));
        } else if (std::strcmp(argv[i], "--target") == 0 && hasValue) {
            options.target = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--compression") == 0 && hasValue) {
            options.compression = std::clamp(std::atoi(argv[++i]), 0, 3);
        } else if (std::strcmp(argv[i], "--save-flops") == 0) {
            options.saveFlops = true;
        } else if (std::strcmp(argv[i], "--memory") == 0 && hasValue) {
            options.memoryMB = std::max(1LL, std::atoll(argv[++i]));
        } else if (std::strcmp(argv[i], "--passes") == 0 && hasValue) {
            const QString passes = QString::fromLatin1(argv[++i]);
            if (passes == QLatin1String("full"))
                options.form = SubgameForm{SolverAlgorithm::Discounted, CardAbstraction::Perfect};
            else if (passes == QLatin1String("sampled"))
                options.form = SubgameForm{SolverAlgorithm::ChanceSampling, CardAbstraction::Perfect};
            else if (passes.startsWith(QLatin1String("sampled:"))) {
                const QStringList levels = passes.mid(8).split(QLatin1Char(':'));
                options.form = SubgameForm{SolverAlgorithm::ChanceSampling,
                                           std::clamp(levels.front().toInt(), 0, int(CardAbstraction::Perfect)),
                                           levels.size() > 1 ? std::clamp(levels[1].toInt(), 0, StrategyStorage::kMostCompressionLevel) : 0,
                                           levels.size() > 2 ? std::clamp(levels[2].toInt(), 0, HandBuckets::kMostBuckets) : 0};
            } else
                return false;
        } else {
            const auto spot = std::find_if(std::begin(kSpots), std::end(kSpots),
                                           [&](const Spot& s) { return std::strcmp(s.name, argv[i]) == 0; });
            if (spot == std::end(kSpots))
                return false;
            options.spots.push_back(spot);
        }
    }
    if (options.spots.empty())
        options.spots.push_back(&kSpots[0]);
    return true;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Raises the stop flag `after` seconds from its making unless the solve is over first, as the
// preflop window's answer does while the solver's thread works.
class DelayedStop {
public:
    DelayedStop(std::atomic<bool>& stop, double after)
        : thread_([this, &stop, after] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (after <= 0.0 || over_.wait_for(lock, std::chrono::duration<double>(after), [this] { return done_; }))
                  return;
              stoppedAt_ = std::chrono::steady_clock::now();
              stop = true;
          })
    {
    }
    ~DelayedStop() { End(); }
    // Ends the wait; the time the stop was asked at, if it was.
    std::optional<std::chrono::steady_clock::time_point> End()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        over_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return stoppedAt_;
    }

private:
    std::mutex mutex_;
    std::condition_variable over_;
    bool done_ = false;
    std::optional<std::chrono::steady_clock::time_point> stoppedAt_;
    std::thread thread_;
};

// Writes the solved flops as the engine does after the solve, and reports their time.
void SaveFlops(PreflopSolver& solver, const PreflopResult& result, const QByteArray& buffer,
               const PreflopBufferContents& contents)
{
    QTemporaryDir folder;
    const QByteArray strategies = MorvaskSession::StrategiesBlock(result, contents.nodeById);
    const auto start = std::chrono::steady_clock::now();
    int flops = 0;
    const QStringList errors = MorvaskFlopFiles(buffer, strategies).Save(solver, folder.path(), [&flops] { ++flops; });
    const double seconds = SecondsSince(start);
    int files = 0;
    qint64 bytes = 0;
    for (QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); ++files) {
        it.next();
        bytes += it.fileInfo().size();
    }
    std::printf("  saved: %d of %d flops in %.2f s, %.1f ms and %.1f KB a file, %d failed\n", files, flops, seconds,
                files ? seconds * 1000.0 / files : 0.0, files ? double(bytes) / files / 1024.0 : 0.0,
                int(errors.size()));
}

void Run(const Spot& spot, const Options& options)
{
    PreflopSituationContext context;
    float ranges[kPlayerCount][kComboCount] = {};
    PreflopInput input;
    for (int p = 0; p < kPlayerCount; ++p) {
        context.playerStacks[p] = spot.stack;
        context.betSizings[p] = MakePlan(spot.plan);
        input.ranges[size_t(p)]
            = spot.ranges[p] ? ParseWeightedRange(spot.ranges[p]) : std::vector<float>(kComboCount, 1.0f);
        std::copy(input.ranges[size_t(p)].begin(), input.ranges[size_t(p)].end(), ranges[p]);
    }
    context.ante = spot.ante;
    context.smallBlind = spot.smallBlind;
    context.bigBlind = spot.bigBlind;
    const PreflopTree tree = PreflopTreeGenerator(context).BuildTree(ranges);
    const std::unique_ptr<GameNode> owner(tree.root);
    // Solved as the engine solves it: over the tree read from the window's buffer, whose lines
    // the flop files name.
    QByteArray buffer;
    GenPreflopTreeBuffer(context, tree.preflopRoot, buffer);
    const std::unique_ptr<PreflopBufferContents> contents
        = ReadPreflopTreeBuffer(buffer.constData(), buffer.size(), QStringList());
    if (!contents) {
        std::printf("%s: the tree buffer does not read\n", spot.name);
        return;
    }
    input.root = contents->root.get();
    input.flops = spot.flops ? ParseFlops(QString::fromLatin1(spot.flops)) : AllFlops();
    input.maxIterations = options.iterations;
    input.targetNashDistance = options.target;
    input.compressionLevel = options.compression;
    input.threadCount = options.threads;
    input.form = options.form;
    const qint64 memoryMB = options.memoryMB > 0 ? options.memoryMB : Platform::AvailableMemoryMB();
    input.memoryBudget = memoryMB * 1024 * 1024;
    std::atomic<bool> stop{false};
    input.stop = &stop;
    TargetTracker tracker({1.0, 0.5, 0.1});
    input.progress = [&](const SolverProgress& progress) {
        if (options.seconds > 0.0 && progress.seconds >= options.seconds)
            stop = true;
        if (!progress.measured)
            return;
        std::printf("  iteration %4d  %8.2f s  processor %8.1f s  peak %7.1f MiB  mean distance %.4f %% of the pot\n",
                    progress.iteration, progress.seconds, ProcessorSeconds(), PeakMemoryMiB(), progress.nashDistance);
        std::fflush(stdout);
        tracker.Measured(progress.iteration, progress.seconds, progress.nashDistance);
    };
    const auto start = std::chrono::steady_clock::now();
    PreflopSolver solver(input);
    const double setUp = SecondsSince(start);
    if (!solver.Error().isEmpty()) {
        std::printf("%s: %s\n", spot.name, qPrintable(solver.Error()));
        return;
    }
    std::printf("%s: %zu flops, %d flop subgames built, estimate %.1f MiB of %lld MiB, set-up %.2f s, %d threads, "
                "compression %d, subgames: %s\n",
                spot.name, input.flops.size(), solver.SubgameCount(), solver.MemoryEstimate() / 1048576.0,
                memoryMB, setUp, options.threads, options.compression, qPrintable(solver.Form().Text()));
    std::fflush(stdout);
    const auto solving = std::chrono::steady_clock::now();
    DelayedStop delayedStop(stop, options.stopAfter);
    const PreflopResult result = solver.Solve();
    const auto stoppedAt = delayedStop.End();
    if (stoppedAt)
        std::printf("  stop asked %.2f s after the solve started; the result came %.2f s after the stop\n",
                    std::chrono::duration<double>(*stoppedAt - solving).count(), SecondsSince(*stoppedAt));
    if (!result.error.isEmpty()) {
        std::printf("  not solved: %s (it needs about %.1f GiB)\n", qPrintable(result.error),
                    solver.MemoryEstimate() / 1073741824.0);
        return;
    }
    if (result.measured)
        std::printf("  done: %d iterations in %.2f s, peak %.1f MiB; distances %.4f / %.4f / %.4f %% of the pot at "
                    "the preflop root (%.2f), measured by best-response passes over the whole game (preflop, every "
                    "listed flop, turn and river)\n",
                    result.iterations, result.seconds, PeakMemoryMiB(), result.nashDistances[0],
                    result.nashDistances[1], result.nashDistances[2], solver.RootPot());
    else
        std::printf("  done: %d iterations in %.2f s, peak %.1f MiB; stopped before a first measurement, the "
                    "strategies without a distance\n",
                    result.iterations, result.seconds, PeakMemoryMiB());
    std::printf("  first measurement under each target:");
    tracker.Print();
    std::printf("\n");
    if (options.saveFlops)
        SaveFlops(solver, result, buffer, *contents);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        PrintUsage(stderr, kSynopsis, kSpots);
        return 2;
    }
    if (options.help) {
        PrintUsage(stdout, kSynopsis, kSpots);
        return 0;
    }
    InitHandTables();
    for (const Spot* spot : options.spots)
        Run(*spot, options);
    return 0;
}

// Speed and memory of the preflop engine's solver on two fixed preflop spots: the subgames
// it holds, its memory estimate, and per measurement the iterations, seconds, peak memory
// and the Nash distance of each player. Run by hand:
//   morvask_bench [--threads N] [--iterations N] [--target PCT] [--compression C] [--save-flops]
//                 [spot ...]
// (default: small, all threads, 200 iterations, target 0.5 % of the pot at the preflop root,
// compression level 0; C is 0 None, 1 x2, 2 x3, 3 x4). The distance is measured, never
// estimated: a best-response pass for each player over the preflop tree and, below every
// line, every listed flop with every turn and river, against the others' average strategies.
// With --save-flops the solved flops are then written as SaveFlops writes them, into a
// temporary folder: files, seconds and milliseconds a file.

#include "engine/preflop/PreflopSolver.h"
#include "engine/program/MorvaskFlopFiles.h"
#include "engine/program/MorvaskSession.h"
#include "model/cards/HandTables.h"
#include "model/preflop/PreflopTreeBuffer.h"
#include "model/preflop/PreflopTreeGenerator.h"
#include "model/ranges/RangeText.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Spot {
    const char* name;
    float stack;           // each player's, blinds 5 and 10
    bool riverBet;         // a pot-size bet on the river after the flop; otherwise checks only
    const char* ranges[kPlayerCount];
    const char* flops;
};

const Spot kSpots[] = {
    {"small", 30.0f, true, {"AA,KK,AKs", "QQ,JJ,AQs", "TT,99,KQs"}, "AhKd7c\n8s8d2h:2"},
    {"larger", 60.0f, true,
     {"22+,ATs+,KQs,AJo+", "55+,A9s+,KTs+,QJs,AQo+", "77+,ATs+,KJs+,AKo"},
     "AhKd7c\n8s8d2h\nQhJh4c\n9s6d3c\n5h5d5s"},
};

double PeakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0.0;
}

struct Options {
    int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    int iterations = 200;
    double target = 0.5;
    int compression = 0;
    bool saveFlops = false;
    std::vector<const Spot*> spots;
};

bool ReadOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--threads") == 0 && hasValue) {
            options.threads = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--iterations") == 0 && hasValue) {
            options.iterations = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--target") == 0 && hasValue) {
            options.target = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--compression") == 0 && hasValue) {
            options.compression = std::clamp(std::atoi(argv[++i]), 0, 3);
        } else if (std::strcmp(argv[i], "--save-flops") == 0) {
            options.saveFlops = true;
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
        BetSizing plan;
        plan.maxBets = 1;
        plan.lastActionAllIn = false;
        if (spot.riverBet)
            plan.sizes[kRiver][0][0] = 1.0f;
        context.betSizings[p] = plan;
        ParseRangeText(QString::fromLatin1(spot.ranges[p]), ranges[p]);
        input.ranges[size_t(p)].assign(ranges[p], ranges[p] + kComboCount);
    }
    context.smallBlind = 5.0f;
    context.bigBlind = 10.0f;
    const PreflopTree tree = PreflopTreeGenerator(context).BuildTree(ranges);
    const std::unique_ptr<GameNode> owner(tree.root);
    // Solved as the engine solves it: over the tree read from the window's buffer, whose lines
    // the flop files name.
    QByteArray buffer;
    GenPreflopTreeBuffer(context, tree.preflopRoot, buffer);
    const std::unique_ptr<PreflopBufferContents> contents
        = ReadPreflopTreeBuffer(PreflopSituationContext(), buffer.constData(), buffer.size(), QStringList());
    if (!contents) {
        std::printf("%s: the tree buffer does not read\n", spot.name);
        return;
    }
    input.root = contents->root.get();
    input.flops = ParseFlops(QString::fromLatin1(spot.flops));
    input.maxIterations = options.iterations;
    input.targetNashDistance = options.target;
    input.compressionLevel = options.compression;
    input.threadCount = options.threads;
    const auto start = std::chrono::steady_clock::now();
    input.progress = [&](const SolverProgress& progress) {
        if (progress.measured)
            std::printf("  iteration %4d  %8.2f s  peak %7.1f MiB  mean distance %.4f %% of the pot\n",
                        progress.iteration, progress.seconds, PeakMemoryMiB(), progress.nashDistance);
    };
    PreflopSolver solver(input);
    const double setUp = SecondsSince(start);
    if (!solver.Error().isEmpty()) {
        std::printf("%s: %s\n", spot.name, qPrintable(solver.Error()));
        return;
    }
    std::printf("%s: %zu flops, %d flop subgames, estimate %.1f MiB, set-up %.2f s, %d threads, compression %d\n",
                spot.name, input.flops.size(), solver.SubgameCount(), solver.MemoryEstimate() / 1048576.0, setUp,
                options.threads, options.compression);
    const PreflopResult result = solver.Solve();
    std::printf("  done: %d iterations in %.2f s, peak %.1f MiB; distances %.4f / %.4f / %.4f %% of the pot at the "
                "preflop root (%.1f), measured by best-response passes over every listed flop, turn and river\n",
                result.iterations, result.seconds, PeakMemoryMiB(), result.nashDistances[0], result.nashDistances[1],
                result.nashDistances[2], solver.RootPot());
    if (options.saveFlops)
        SaveFlops(solver, result, buffer, *contents);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: morvask_bench [--threads N] [--iterations N] [--target PCT] [--compression C] "
                             "[--save-flops] [small|larger ...]\n");
        return 2;
    }
    InitHandTables();
    for (const Spot* spot : options.spots)
        Run(*spot, options);
    return 0;
}

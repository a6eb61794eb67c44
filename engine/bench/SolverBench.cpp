// Speed of the solver on the fixed benchmark spots: tree size, memory estimate, and the
// iterations, seconds and peak memory it takes to reach 2 %, 1 %, 0.5 % and 0.3 % of the
// pot, for 1, 2 and all threads. Run by hand:
//   solver_bench [--threads N] [--seconds S] [--algorithm A] [--abstraction L] [--compression C]
//                [--full-pass-memory MB] [spot ...]
// (default: three-way-river; --threads runs that thread count only, --seconds stops a run
// after S s; A is local or a1 (discounted CFR, the default), a2 (CFR+), a3 (linear CFR),
// escfr or cscfr; L is the card
// abstraction of the sampling algorithms, 0 Small .. 3 Perfect, default 0; C the compression
// level of the full-pass algorithms, 0 None, 1 x2, 2 x3, 3 x4, default 0; MB the memory a
// sampling solve may hold to run full passes in place of the samples, default 4 GiB as the
// goal of three-way-flop, 0 = never). The peak memory
// is the process's, so one run per process tells each configuration's own.

#include "engine/bench/BenchCommon.h"
#include "engine/solver/CfrSolver.h"
#include "model/cards/HandRankTable.h"
#include "model/cards/HandTables.h"
#include "model/tree/TreeGenerator.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Spot {
    const char* name;
    const char* board;
    float startPot;
    float stack;
    bool player3Folded;
    Plan plan;
    const char* ranges[kPlayerCount];
    int maxIterations;
};

// The spots of the shared benchmark notes.
const Spot kSpots[] = {
    {"three-way-river", "Ah8d5cTd3s", 20.0f, 100.0f, false,
     {{{{}, {}, {0.5f, 1.0f}}}, {0.5f, 1.0f}, 3, 3, false, true, 80.0f},
     {"AA,TT,88,55,33,AK,AQ,AJ,AT,A8s,A5s,KQs,KTs,QJs,QTs,JTs,T9s,98s,87s,76s,65s,54s",
      "KK,QQ,JJ,99,77,66,ATs,A9s,A7s,A4s,A3s,A2s,KQ,KJs,K9s,QJ,J9s,T8s,97s,86s,75s,64s",
      "AA,KK,QQ,TT,88,AQs,AJ,A9s,A6s,KJ,KT,QT,Q9s,J9s,T9,98,87,76s,65s,43s"},
     3000},
    {"three-way-turn", "9s7h4dKc", 20.0f, 100.0f, false,
     {{{{}, {0.75f}, {0.75f}}}, {0.75f}, 3, 3, false, true, 80.0f},
     {"99,77,44,KK,AK,KQ,KJs,KTs,K9s,A9s,T8s,86s,65s,QJs,JTs,T9s,98s,87s,76s",
      "AA,QQ,JJ,TT,88,AQ,AJs,ATs,A7s,A4s,KQ,K7s,Q9s,J9s,J8s,T9s,97s,75s,54s",
      "AA,KK,99,66,55,AK,AJ,AT,A9s,A8s,KJ,KT,QTs,JT,T8s,98s,87s,76s,64s"},
     1000},
    {"hu-flop-qsjh2h", "QsJh2h", 10.0f, 95.0f, true,
     {{{{1.0f}, {1.0f}, {1.0f}}}, {0.5f}, 3, 4, true, true, 100.0f},
     {"AA,KK,QQ,JJ,TT,99:0.75,88:0.75,77:0.5,66:0.25,55:0.25,AK,AQs,AQo:0.75,AJs,AJo:0.5,ATs:0.75,A6s:0.25,"
      "A5s:0.75,A4s:0.75,A3s:0.5,A2s:0.5,KQs,KQo:0.5,KJs,KTs:0.75,K5s:0.25,K4s:0.25,QJs:0.75,QTs:0.75,Q9s:0.5,"
      "JTs:0.75,J9s:0.75,J8s:0.75,T9s:0.75,T8s:0.75,T7s:0.75,98s:0.75,97s:0.75,96s:0.5,87s:0.75,86s:0.5,85s:0.5,"
      "76s:0.75,75s:0.5,65s:0.75,64s:0.5,54s:0.75,53s:0.5,43s:0.5",
      "QQ:0.5,JJ:0.75,TT,99,88,77,66,55,44,33,22,AKo:0.25,AQs,AQo:0.75,AJs,AJo:0.75,ATs,ATo:0.75,A9s,A8s,A7s,"
      "A6s,A5s,A4s,A3s,A2s,KQ,KJ,KTs,KTo:0.5,K9s,K8s,K7s,K6s,K5s,K4s:0.5,K3s:0.5,K2s:0.5,QJ,QTs,Q9s,Q8s,Q7s,JTs,"
      "JTo:0.5,J9s,J8s,T9s,T8s,T7s,98s,97s,96s,87s,86s,76s,75s,65s,64s,54s,53s,43s",
      ""},
     1000},
    {"three-way-flop", "Kd7c2s", 15.0f, 100.0f, false,
     {{{{0.5f}, {0.66f}, {0.75f}}}, {1.0f}, 1, 2, false, true, 80.0f},
     {"TT,99,88,77,66,55,44,33,22,AQs,AJs,ATs,A9s,A5s,A4s,KQs,KJs,KTs,QJs,QTs,JTs,T9s,98s,87s,76s,65s,AQo,KQo",
      "99,88,77,66,55,44,33,22,A9s,A8s,A7s,A6s,A3s,A2s,K9s,K8s,K7s,Q9s,J9s,T8s,97s,86s,75s,64s,54s,AJo,ATo,KJo,"
      "QJo,JTo",
      "AA,KK,QQ,JJ,TT,99,88,77,AK,AQ,AJs,ATs,A5s,KQs,KJs,KTs,QJs,JTs,T9s,98s"},
     1000},
};

int CountDecisions(const GameNode* n)
{
    int count = n->type == kDecision ? 1 : 0;
    for (const GameNode* child : n->children)
        count += CountDecisions(child);
    return count;
}

int CountNodes(const GameNode* n)
{
    int count = 1;
    for (const GameNode* child : n->children)
        count += CountNodes(child);
    return count;
}

struct Options {
    int threads = 0;          // 0 = 1, 2 and all
    double seconds = 0.0;     // 0 = no time limit
    SolverAlgorithm algorithm = SolverAlgorithm::Discounted;
    int abstractionLevel = 0;
    int compressionLevel = 0;
    qint64 fullPassMemoryMB = 4 * 1024;
};

void RunSpot(const Spot& spot, const Options& options)
{
    TreeContext context;
    std::vector<int> board;
    for (int i = 0; spot.board[i] && spot.board[i + 1]; i += 2)
        board.push_back(ParseCard(QString::fromLatin1(spot.board + i, 2)));
    for (size_t i = 0; i < board.size(); ++i)
        context.boardCards[i] = board[i];
    for (int p = 0; p < kPlayerCount; ++p) {
        context.playerStacks[p] = spot.stack;
        context.betSizings[p] = MakePlan(spot.plan);
    }
    context.startPot = spot.startPot;
    std::vector<int> players = spot.player3Folded ? std::vector<int>{0, 1} : std::vector<int>{0, 1, 2};
    const int street = int(board.size()) - 3;
    auto stub = std::make_unique<GameNode>();
    stub->type = kEndOfStreet;
    stub->street = street - 1;
    const float bets[kPlayerCount] = {};
    GameNode* root = TreeGenerator(context).GenTree3(QString(), street, bets, 0.0f, 0.0f, 0, 0, stub.get(), 0, players);
    stub->children.push_back(root);

    SolverInput input;
    input.root = root;
    input.board = board;
    for (int p = 0; p < kPlayerCount; ++p)
        input.ranges[size_t(p)] = ParseWeightedRange(spot.ranges[p]);
    input.startPot = spot.startPot;
    input.targetNashDistance = 0.3;
    input.algorithm = options.algorithm;
    input.abstractionLevel = options.abstractionLevel;
    input.compressionLevel = options.compressionLevel;
    input.fullPassMemory = options.fullPassMemoryMB * 1024 * 1024;
    // A sampling iteration deals one sample of cards: many more of them fit in the same time.
    const bool sampling = options.algorithm == SolverAlgorithm::ExternalSampling
                          || options.algorithm == SolverAlgorithm::ChanceSampling;
    input.maxIterations = spot.maxIterations * (sampling ? 100000 : 1);

    // In the order of SolverAlgorithm.
    const char* algorithmNames[] = {"a1", "a2", "a3", "escfr", "cscfr"};
    std::printf("%s (%s, abstraction %d, compression %d): %d nodes, %d decisions", spot.name,
                algorithmNames[int(options.algorithm)], options.abstractionLevel, options.compressionLevel,
                CountNodes(root), CountDecisions(root));
    for (int p = 0; p < kPlayerCount; ++p)
        std::printf(", P%d %zu hands", p + 1, size_t(PlayerHands(input.ranges[size_t(p)], 0).Count()));
    std::printf(", memory estimate %.1f MB\n", double(EstimateSolverMemory(input)) / (1024.0 * 1024.0));
    std::fflush(stdout);

    const int all = int(std::thread::hardware_concurrency());
    const std::vector<int> threadCounts = options.threads > 0 ? std::vector<int>{options.threads} : std::vector<int>{1, 2, all};
    for (int threads : threadCounts) {
        if (options.threads <= 0 && (threads < 1 || (threads == all && (all == 1 || all == 2))))
            continue;
        std::atomic<bool> stop{false};
        input.stop = &stop;
        TargetTracker tracker({2.0, 1.0, 0.5, 0.3});
        input.threadCount = threads;
        input.progress = [&](const SolverProgress& progress) {
            if (options.seconds > 0.0 && progress.seconds >= options.seconds)
                stop = true;
            if (!progress.measured)
                return;
            std::printf("    %d it %.1f s: %.3f%%\n", progress.iteration, progress.seconds, progress.nashDistance);
            std::fflush(stdout);
            tracker.Measured(progress.iteration, progress.seconds, progress.nashDistance);
        };
        CfrSolver solver(input);
        if (sampling && solver.FullPasses())
            std::printf("  full passes over every card fit: they run in place of the sampling\n");
        const SolverResult result = solver.Solve();
        std::printf("  %d thread(s):", threads);
        tracker.Print();
        std::printf("  | final %.3f%% after %d it, %.2f s, peak %.0f MiB\n", result.nashDistance, result.iterations,
                    result.seconds, PeakMemoryMiB());
        std::fflush(stdout);
    }
}

const char kSynopsis[] = "solver_bench [--threads N] [--seconds S] [--algorithm local|a1|a2|a3|escfr|cscfr] "
                         "[--abstraction L] [--compression C] [--full-pass-memory MB] [spot ...]";

const Spot* SpotNamed(const char* name)
{
    for (const Spot& spot : kSpots)
        if (std::strcmp(spot.name, name) == 0)
            return &spot;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::vector<const Spot*> spots;
    for (int i = 1; i < argc; ++i) {
        if (AsksForHelp(argv[i])) {
            PrintUsage(stdout, kSynopsis, kSpots);
            return 0;
        }
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            options.threads = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            options.seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--abstraction") == 0 && i + 1 < argc)
            options.abstractionLevel = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--full-pass-memory") == 0 && i + 1 < argc)
            options.fullPassMemoryMB = std::atoll(argv[++i]);
        else if (std::strcmp(argv[i], "--compression") == 0 && i + 1 < argc)
            options.compressionLevel = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--algorithm") == 0 && i + 1 < argc) {
            const char* name = argv[++i];
            options.algorithm = std::strcmp(name, "escfr") == 0 ? SolverAlgorithm::ExternalSampling
                : std::strcmp(name, "cscfr") == 0                ? SolverAlgorithm::ChanceSampling
                : std::strcmp(name, "a2") == 0                   ? SolverAlgorithm::CfrPlus
                : std::strcmp(name, "a3") == 0                   ? SolverAlgorithm::Linear
                                                                 : SolverAlgorithm::Discounted;
        }
        else if (const Spot* spot = SpotNamed(argv[i]))
            spots.push_back(spot);
        else {
            std::fprintf(stderr, "unknown spot %s\n", argv[i]);
            PrintUsage(stderr, kSynopsis, kSpots);
            return 2;
        }
    }
    if (spots.empty())
        spots.push_back(&kSpots[0]);
    InitHandTables();
    // The sampling algorithms' card abstraction ranks through the hand-rank table: built once
    // per process, not part of any timing. The full-pass algorithms never build it.
    if (options.algorithm == SolverAlgorithm::ExternalSampling || options.algorithm == SolverAlgorithm::ChanceSampling)
        HandRankTable::Instance();
    for (const Spot* spot : spots)
        RunSpot(*spot, options);
    return 0;
}

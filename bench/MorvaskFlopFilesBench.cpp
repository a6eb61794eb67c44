// Time the preflop engine takes to save its solved flops (SaveFlops): collecting each flop's
// result and writing its file, per file, for a three-player game with a pot-size bet on every
// street after the preflop, on the first flops of the full list. Run by hand:
// morvask_flop_files_bench [flops] [iterations] [threads]

#include "engine/preflop/PreflopSolver.h"
#include "engine/program/MorvaskFlopFiles.h"
#include "engine/program/MorvaskSession.h"
#include "model/cards/HandTables.h"
#include "model/preflop/PreflopTreeBuffer.h"
#include "model/preflop/PreflopTreeGenerator.h"
#include "model/ranges/RangeText.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Elapsed wall time from `start` in seconds, read from the steady clock so that changes to the
// system clock do not skew it.
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every player has 40 chips against blinds of 5 and 10, which is four big blinds. The plan allows
// a single bet level with one size of 1.0 on each street from flop to river. The flop list keeps
// only its first `flops` entries.
PreflopSituationContext BenchContext(int flops)
{
    PreflopSituationContext context;
    for (int p = 0; p < kPlayerCount; ++p) {
        context.playerStacks[p] = 40.0f;
        BetSizing plan;
        plan.maxBets = 1;
        plan.lastActionAllIn = false;
        // Assumes that kFlop through kRiver are consecutive street values.
        for (int street = kFlop; street <= kRiver; ++street)
            plan.sizes[street][0][0] = 1.0f;
        context.betSizings[p] = plan;
    }
    context.smallBlind = 5.0f;
    context.bigBlind = 10.0f;
    context.flopList = AllFlops();
    // The count is clamped to between 1 and the full list. A request of 0, which is also what a
    // non-numeric argument gives, keeps one flop. A request above the list size keeps every flop.
    context.flopList.resize(size_t(std::clamp(flops, 1, int(context.flopList.size()))));
    return context;
}

} // namespace

int main(int argc, char** argv)
{
    // std::atoi returns 0 for text that is not a number. The flop count is raised to 1 by the
    // clamp in BenchContext, and the thread count is raised to 1 where the input is set.
    const int flops = argc > 1 ? std::atoi(argv[1]) : 20;
    const int iterations = argc > 2 ? std::atoi(argv[2]) : 20;
    const int threads = argc > 3 ? std::atoi(argv[3]) : QThread::idealThreadCount();
    // Line-buffered stdout, so each report line appears as soon as it is printed, even when the
    // output is piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Called before any range is parsed or tree is built.
    InitHandTables();
    PreflopSituationContext context = BenchContext(flops);
    const char* rangeTexts[kPlayerCount] = {"AA-TT,AKs,AKo", "AA-TT,AKs,AKo", "AA-TT,AKs,AKo"};
    // Static storage keeps these three kComboCount-sized arrays off the stack.
    static float ranges[kPlayerCount][kComboCount];
    PreflopInput input;
    for (int p = 0; p < kPlayerCount; ++p) {
        if (!ParseRangeText(QString::fromLatin1(rangeTexts[p]), ranges[p]))
            return EXIT_FAILURE;
        input.ranges[size_t(p)].assign(ranges[p], ranges[p] + kComboCount);
    }
    const PreflopTree tree = PreflopTreeGenerator(context).BuildTree(ranges);
    // Takes ownership of the whole generated tree so that it is freed when main returns.
    // preflopRoot is only used to build the buffer.
    const std::unique_ptr<GameNode> owner(tree.root);
    QByteArray buffer;
    GenPreflopTreeBuffer(context, tree.preflopRoot, buffer);
    // Solved over the tree the engine reads from the buffer, whose lines its flop files name.
    const std::unique_ptr<PreflopBufferContents> contents
        = ReadPreflopTreeBuffer(PreflopSituationContext(), buffer.constData(), buffer.size(), QStringList());
    if (!contents)
        return EXIT_FAILURE;
    input.root = contents->root.get();
    input.flops = context.flopList;
    input.maxIterations = iterations;
    input.targetNashDistance = 0.0;
    input.threadCount = std::max(1, threads);

    PreflopSolver solver(input);
    if (!solver.Error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(solver.Error()));
        return EXIT_FAILURE;
    }
    // The solve and the save are timed separately, and `start` is reset before the save.
    auto start = std::chrono::steady_clock::now();
    const PreflopResult result = solver.Solve();
    std::printf("solve: %d flops, %d subgames, %d iterations, %.2f s\n", int(input.flops.size()),
                solver.SubgameCount(), result.iterations, SecondsSince(start));
    // The solved strategies are keyed through nodeById of the tree read back from the buffer.
    const QByteArray strategies = MorvaskSession::StrategiesBlock(result, contents->nodeById);

    // The folder and the files written into it are removed when main returns.
    QTemporaryDir folder;
    start = std::chrono::steady_clock::now();
    int files = 0;
    // The callback counts every file written. Save returns one message for each failure.
    const QStringList errors = MorvaskFlopFiles(buffer, strategies).Save(solver, folder.path(), [&files] { ++files; });
    const double seconds = SecondsSince(start);
    qint64 bytes = 0;
    // Adds up the size of every file, including files in subfolders.
    for (QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        bytes += it.fileInfo().size();
    }
    // Both averages print 0 when no file was written. For example, 20 files written in 2.0 s give
    // 100.0 ms a file.
    std::printf("save: %d files, %d failed, %.1f KB a file, %.2f s, %.1f ms a file\n", files, int(errors.size()),
                files ? double(bytes) / files / 1024.0 : 0.0, seconds, files ? seconds * 1000.0 / files : 0.0);
    return errors.isEmpty() ? EXIT_SUCCESS : EXIT_FAILURE;
}

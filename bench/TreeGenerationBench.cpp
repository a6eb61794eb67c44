// Size and speed of generated game trees: node count, heap bytes per node and generation
// time for a few situations and plans. Run by hand: tree_generation_bench [repetitions]

#include "model/tree/GameNode.h"
#include "model/tree/TreeContext.h"
#include "model/tree/TreeGenerator.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Measures the size and speed of tree generation: main lists scenarios, each a street, a root
// acting order and an optional change applied to every player's bet sizing. Run builds each
// scenario's tree a chosen number of times, with a stack of 100 for every player and a pot of 10,
// and hangs each new tree under a stub node. It prints the node count, the heap growth across
// generation and the fastest wall time. Heap figures come from glibc's allocator statistics and
// read 0 with other C libraries.
struct Scenario {
    const char* label;
    int street;
    std::vector<int> players;   // acting order at the root; the others have folded
    std::function<void(BetSizing&)> plan;
};

// Bytes in use on the heap, or 0 where the C library cannot tell.
long long HeapInUse()
{
#if defined(__GLIBC__)
    // uordblks is glibc's total of bytes in allocated chunks, so the difference of two readings
    // approximates what one generation allocated.
    return static_cast<long long>(mallinfo2().uordblks);
#else
    return 0;
#endif
}

// Depth-first: a leaf counts 1 and any other node counts 1 plus its children's totals, so the
// recursion goes as deep as the tree.
int CountNodes(const GameNode* n)
{
    int count = 1;
    for (const GameNode* child : n->children)
        count += CountNodes(child);
    return count;
}

// Each level row of plan.sizes[street] is zeroed and then gets the given sizes at its front; {0.5,
// 1.0} leaves entries 0 and 1 set and the rest 0. The list must fit in one row.
void SetSizes(BetSizing& plan, int street, std::initializer_list<float> sizes)
{
    for (auto& level : plan.sizes[street]) {
        std::fill(std::begin(level), std::end(level), 0.0f);
        std::copy(sizes.begin(), sizes.end(), level);
    }
}

void Run(const Scenario& scenario, int repetitions)
{
    TreeContext context;
    for (int p = 0; p < kPlayerCount; ++p) {
        context.playerStacks[p] = 100.0f;
        context.betSizings[p] = BetSizing::Default(p + 1);
        // The plan runs after the default is set, so it changes only what it sets itself.
        if (scenario.plan)
            scenario.plan(context.betSizings[p]);
    }
    context.startPot = 10.0f;
    const TreeGenerator generator(context);
    const float bets[kPlayerCount] = {};

    // Starts huge so the first repetition's time replaces it; the fastest repetition is the one
    // reported.
    double bestSeconds = 1e30;
    int nodes = 0;
    long long bytes = 0;
    for (int i = 0; i < repetitions; ++i) {
        const long long before = HeapInUse();
        const auto start = std::chrono::steady_clock::now();
        auto stub = std::make_unique<GameNode>();
        stub->street = scenario.street - 1;
        stub->children.push_back(
            generator.GenTree3(QString(), scenario.street, bets, 0.0f, 0.0f, 0, 0, stub.get(), 0, scenario.players));
        // The time covers making the stub and generating, not counting the nodes.
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        bestSeconds = std::min(bestSeconds, took.count());
        // Bytes and nodes keep the values of the last repetition.
        bytes = HeapInUse() - before;
        nodes = CountNodes(stub->children.front());
    }
    std::printf("%-58s %9d nodes  %7.1f MB  %6.0f bytes/node  %9.2f ms\n", scenario.label, nodes,
                double(bytes) / (1024.0 * 1024.0), nodes ? double(bytes) / nodes : 0.0, bestSeconds * 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    // No argument gives 3 repetitions; a non-number or a value below 1 gives 1.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("sizeof(GameNode) %zu bytes, sizeof(NodeInfo) %zu bytes; stacks 100, pot 10, best of %d\n\n",
                sizeof(GameNode), sizeof(NodeInfo), repetitions);

    const auto threeSizesFiveBets = [](BetSizing& plan) {
        SetSizes(plan, kFlop, {0.33f, 0.75f, 1.5f});
        plan.maxBets = 5;
    };
    const Scenario scenarios[] = {
        {"default plans, three players, flop", kFlop, {0, 1, 2}, nullptr},
        {"default plans, heads-up, flop", kFlop, {0, 1}, nullptr},
        {"3 flop sizes per level, maxBets 5, three players, flop", kFlop, {0, 1, 2}, threeSizesFiveBets},
        {"3 flop sizes per level, maxBets 5, heads-up, flop", kFlop, {0, 1}, threeSizesFiveBets},
        {"3 sizes per level on every street, maxBets 5, heads-up", kFlop, {0, 1},
         [](BetSizing& plan) {
             for (int street = kFlop; street <= kRiver; ++street)
                 SetSizes(plan, street, {0.33f, 0.75f, 1.5f});
             plan.maxBets = 5;
         }},
        {"2 sizes per level, first-action all-in, three players, turn", kTurn, {0, 1, 2},
         [](BetSizing& plan) {
             SetSizes(plan, kTurn, {0.5f, 1.0f});
             SetSizes(plan, kRiver, {0.5f, 1.0f});
             plan.firstActionAllIn = true;
         }},
    };
    for (const auto& scenario : scenarios)
        Run(scenario, repetitions);
    return 0;
}

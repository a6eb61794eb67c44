// Speed of the terminal evaluator on river boards with full ranges, where the three-way
// showdowns of the preflop solves spend their time: per board and terminal kind the
// microseconds one Evaluate takes, averaged over the three players, the best of five runs
// (the machine is shared: the best run is the one least disturbed). Run by hand:
//   terminal_bench [--rounds N] [--unreached S] [kind]   (rounds a run, default 100; S the
//   share of each range without reach, default 0.3; a converging solve leaves most hands
//   without reach at an all-in; kind: only the terminals whose name holds it, e.g. "all-in")

#include "engine/solver/TerminalEvaluator.h"
#include "model/cards/HandTables.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Board {
    const char* name;
    const char* flop;   // the root board the ranges are built on
    const char* river;  // its runout
};

const Board kBoards[] = {
    {"dry", "Kd7c2s", "5h9d"},
    {"paired", "Kc9h4s", "4d2c"},
    {"flush draw filled", "Jh8h3c", "2hQh"},
    {"board plays", "AhKdQc", "JsTh"},
};

struct Terminal {
    const char* name;
    int active;
    float committed[kPlayerCount];
};

const Terminal kTerminals[] = {
    {"three-way all-in", 7, {20, 20, 20}},
    {"three-way side pots", 7, {20, 8, 14}},
    {"two-way, third folded", 5, {20, 10, 20}},
    {"fold", 1, {20, 10, 20}},
};

BoardMask ParseBoard(const char* text)
{
    BoardMask mask = 0;
    for (int i = 0; text[i] && text[i + 1]; i += 2)
        mask |= CardBit(ParseCard(QString::fromLatin1(text + i, 2)));
    return mask;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 100;
    float unreached = 0.3f;
    const char* kind = "";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--unreached") == 0 && i + 1 < argc)
            unreached = float(std::atof(argv[++i]));
        else
            kind = argv[i];
    }
    InitHandTables();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    TerminalEvaluator evaluator;
    double overall = 0.0;
    for (const Board& board : kBoards) {
        const BoardMask flop = ParseBoard(board.flop);
        const BoardMask river = flop | ParseBoard(board.river);
        std::array<PlayerHands, kPlayerCount> hands;
        std::array<std::vector<float>, kPlayerCount> reach;
        std::array<const PlayerHands*, kPlayerCount> inHand{};
        for (int p = 0; p < kPlayerCount; ++p) {
            // Reaches as a solve has them: a share of hands at zero, the rest spread out.
            hands[size_t(p)] = PlayerHands(std::vector<float>(kComboCount, 1.0f), flop);
            inHand[size_t(p)] = &hands[size_t(p)];
            for (int h = 0; h < hands[size_t(p)].Count(); ++h) {
                const bool blocked = ComboMasks[hands[size_t(p)].Combo(h)] & river;
                reach[size_t(p)].push_back(blocked || unit(random) < unreached ? 0.0f : unit(random));
            }
        }
        const RiverOrder order(inHand, river);
        for (const Terminal& terminal : kTerminals) {
            if (!std::strstr(terminal.name, kind))
                continue;
            const TerminalPayoffs payoffs
                = ChipPayoffs(SplitPot(terminal.committed, terminal.active, 1.5f, 0.0f, 0.0f), terminal.committed, 7);
            std::vector<float> values(size_t(hands[0].Count()));
            const bool showdown = (terminal.active & (terminal.active - 1)) != 0;
            double micros = 0.0;
            for (int run = 0; run < 5; ++run) {
                const auto start = std::chrono::steady_clock::now();
                for (int round = 0; round < rounds; ++round)
                    for (int p = 0; p < kPlayerCount; ++p) {
                        const std::vector<int> others = OpponentsInHand(p, 7);
                        std::array<TerminalEvaluator::Opponent, 2> opponents;
                        for (size_t slot = 0; slot < others.size(); ++slot)
                            opponents[slot]
                                = {others[slot], &hands[size_t(others[slot])], reach[size_t(others[slot])].data()};
                        evaluator.Evaluate(payoffs[size_t(p)], p, hands[size_t(p)], opponents,
                                           showdown ? &order : nullptr, values.data());
                    }
                const double elapsed
                    = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count()
                    / (rounds * kPlayerCount);
                micros = run == 0 ? elapsed : std::min(micros, elapsed);
            }
            overall += micros;
            std::printf("%-18s %-22s %8.1f us\n", board.name, terminal.name, micros);
        }
    }
    std::printf("sum %.1f us\n", overall);
    return 0;
}

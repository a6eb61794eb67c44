// The solver's figures against a brute-force evaluation of the strategies it returned:
// every deal of hands is played through the tree one by one, with the slow hand evaluator
// and the pot-by-pot payout of the tests. Nothing of the solver is shared but its result.

#include "engine/solver/CfrSolver.h"

#include "model/cards/HandTables.h"
#include "model/settings/IcmEquity.h"
#include "support/engines/BruteForcePoker.h"
#include "support/engines/NaivePot.h"
#include "support/engines/SolverChecks.h"
#include "support/situations/GameTreeSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <ostream>
#include <tuple>

namespace {

using Strength = std::array<long long, kPlayerCount>;
// What a terminal pays `player` when the players hold hands of these strengths.
using Payoff = std::function<double(const GameNode* terminal, int player, const Strength& strength)>;

// Per node and hand of one player: the counterfactual value under the profile and under a
// best response, the opponents' joint reach, and the player's own reach.
struct HandFigures {
    // The hand's counterfactual value, summed over every opponent deal weighted by its reach, not
    // yet divided by mass.
    double value = 0.0;
    double best = 0.0;
    // The sum of the reaches of the deals still alive here. It is zero where the opponents never
    // come, and callers skip such hands.
    double mass = 0.0;
    // The product of the player's own frequencies on the path from the root; it weights this hand
    // in NodeValue.
    double own = 0.0;
};

// Walks the tree separately for each hand of each live player, against every deal of the
// opponents' hands. It uses the solver's returned strategies for every action and the test payoff
// at terminals, and stores HandFigures by node, player, board and hand. The whole walk is done in
// the constructor, so Figures and NodeValue only read the stored results.
class BruteForceGame {
public:
    // Only references to input and result are kept, so both must outlive the game.
    BruteForceGame(const SolverInput& input, const SolverResult& result, Payoff payoff)
        : input_(input), result_(result), payoff_(std::move(payoff))
    {
        const BoardMask board = MaskOf(input.board);
        for (int p = 0; p < kPlayerCount; ++p) {
            if (input.root->folded[p])
                continue;
            players_.push_back(p);
            // A player's hands are those with positive range weight that hold no board card.
            for (int combo = 0; combo < kComboCount; ++combo)
                if (input.ranges[size_t(p)][size_t(combo)] > 0.0f && !(ComboMasks[combo] & board))
                    combos_[size_t(p)].push_back(combo);
        }
        for (int p : players_)
            for (int combo : combos_[size_t(p)])
                Walk(p, combo, board);
    }

    // Null when the hand cannot be at the node on this board.
    const HandFigures* Figures(const GameNode* node, int player, BoardMask board, int combo) const
    {
        const auto found = figures_.find({node, player, board});
        if (found == figures_.end())
            return nullptr;
        const auto hand = found->second.find(combo);
        return hand == found->second.end() ? nullptr : &hand->second;
    }

    // Expected value of `player` once at `node`, and of his best response from there.
    std::pair<double, double> NodeValue(const GameNode* node, int player, BoardMask board) const
    {
        double value = 0.0;
        double best = 0.0;
        double mass = 0.0;
        // at() throws std::out_of_range if no hand of this player was stored for this node and
        // board.
        for (const auto& [combo, figures] : figures_.at({node, player, board})) {
            // Each hand is weighted by its range weight times its own reach, and the sums are
            // divided by the opponents' mass. Example: weights 1 and 1, with values 4 and 1 and
            // masses 2 and 1, give 5/3.
            const double weight = input_.ranges[size_t(player)][size_t(combo)] * figures.own;
            value += weight * figures.value;
            best += weight * figures.best;
            mass += weight * figures.mass;
        }
        // No reaching deal gives 0 rather than a division by zero.
        return mass > 0.0 ? std::make_pair(value / mass, best / mass) : std::make_pair(0.0, 0.0);
    }

private:
    // One deal of the opponents' hands with its reach.
    struct Deal {
        std::array<int, kPlayerCount> combos;
        double reach;
    };

    // Gives the probability that hand `combo` takes the action leading to `child` on this board,
    // read from the child's entry.
    float Frequency(const GameNode* child, BoardMask board, int combo) const
    {
        const SolverEntry* entry = result_.Find(child, board);
        EXPECT_NE(entry, nullptr);
        std::vector<float> combos(kComboCount);
        result_.StrategyByCombo(*entry, combos.data());
        return combos[size_t(combo)];
    }

    // Hand values are cached by board and hand, because every deal at every terminal asks for them
    // again.
    long long StrengthOf(BoardMask board, int combo)
    {
        auto& known = strength_[board];
        const auto found = known.find(combo);
        if (found != known.end())
            return found->second;
        std::vector<int> cards = MaskToCards(board);
        cards.push_back(ComboCards[combo][0]);
        cards.push_back(ComboCards[combo][1]);
        // BestValue ranks the board plus the two hole cards; the payoff compares these numbers
        // between players.
        return known[combo] = bruteforce::BestValue(cards);
    }

    void Walk(int player, int combo, BoardMask board)
    {
        // The walk starts from one deal with no hands (-1) and reach 1. Each opponent in turn
        // extends every deal with each of his hands that shares no card with the walker's hand or
        // the hands already dealt, and the deal's reach is multiplied by that hand's weight. Two
        // opponents with four clash-free hands each give 16 deals.
        std::vector<Deal> deals{{{-1, -1, -1}, 1.0}};
        for (int q : players_) {
            if (q == player)
                continue;
            std::vector<Deal> longer;
            for (const Deal& deal : deals) {
                for (int other : combos_[size_t(q)]) {
                    BoardMask used = ComboMasks[combo];
                    for (int c : deal.combos)
                        used |= c >= 0 ? ComboMasks[c] : 0;
                    if (ComboMasks[other] & used)
                        continue;
                    Deal next = deal;
                    next.combos[size_t(q)] = other;
                    next.reach *= input_.ranges[size_t(q)][size_t(other)];
                    longer.push_back(next);
                }
            }
            deals = std::move(longer);
        }
        // The walker's own hand is filled in last, so the payoff can index every live player's
        // strength by seat.
        for (Deal& deal : deals)
            deal.combos[size_t(player)] = combo;
        Visit(input_.root, player, combo, board, 1.0, deals);
    }

    // Returns the value and best-response value for this hand, summed over the deals and weighted
    // by their reach. Every node it passes is stored in figures_ on the way out.
    std::pair<double, double> Visit(const GameNode* node, int player, int combo, BoardMask board, double own,
                                    const std::vector<Deal>& deals)
    {
        double value = 0.0;
        double best = 0.0;
        if (node->type == kFoldTerminal || node->type == kShowdown) {
            for (const Deal& deal : deals) {
                // Folded players stay at strength 0, since only live players are filled in.
                Strength strength{};
                for (int p : players_)
                    strength[size_t(p)] = StrengthOf(board, deal.combos[size_t(p)]);
                value += deal.reach * payoff_(node, player, strength);
            }
            // No choice remains at a terminal, so the best response pays what the profile pays.
            best = value;
        } else if (node->type == kEndOfStreet) {
            // Every card that no hand holds is equally likely.
            const int unseen = kCardCount - int(MaskToCards(board).size()) - 2 * int(players_.size());
            for (int card = 0; card < kCardCount; ++card) {
                // Cards on the board or in the walker's hand cannot come. A deal that holds the
                // card is dropped for it, and the rest carry reach divided by unseen.
                if ((board & CardBit(card)) || (ComboMasks[combo] & CardBit(card)))
                    continue;
                std::vector<Deal> next;
                for (const Deal& deal : deals) {
                    bool free = true;
                    for (int p : players_)
                        free = free && !(ComboMasks[deal.combos[size_t(p)]] & CardBit(card));
                    if (free)
                        next.push_back({deal.combos, deal.reach / unseen});
                }
                const auto [cardValue, cardBest]
                    = Visit(node->children.front(), player, combo, board | CardBit(card), own, next);
                value += cardValue;
                best += cardBest;
            }
        } else if (node->curPlayer == player) {
            // On the walker's own nodes, the profile value is weighted by his frequencies, while
            // the best response takes the best child. own shrinks by the frequency, so the child's
            // figures hold his reach into it.
            best = -1e300;
            for (const GameNode* child : node->children) {
                const double frequency = Frequency(child, board, combo);
                const auto [childValue, childBest] = Visit(child, player, combo, board, own * frequency, deals);
                value += frequency * childValue;
                best = std::max(best, childBest);
            }
        } else {
            // On an opponent's node, each deal's reach is scaled by that opponent's frequency with
            // his own hand in the deal. The children's values and best values are then simple
            // sums, because the weighting already sits in the reaches.
            for (const GameNode* child : node->children) {
                std::vector<Deal> next = deals;
                for (Deal& deal : next)
                    deal.reach *= Frequency(child, board, deal.combos[size_t(node->curPlayer)]);
                const auto [childValue, childBest] = Visit(child, player, combo, board, own, next);
                value += childValue;
                best += childBest;
            }
        }
        // Each node and board is visited once per walk of a hand, so these figures are written
        // once and never summed.
        HandFigures& figures = figures_[{node, player, board}][combo];
        figures.value = value;
        figures.best = best;
        figures.own = own;
        figures.mass = 0.0;
        for (const Deal& deal : deals)
            figures.mass += deal.reach;
        return {value, best};
    }

    const SolverInput& input_;
    const SolverResult& result_;
    Payoff payoff_;
    // The strength cache used by StrengthOf: board, then hand, then hand value.
    std::map<BoardMask, std::map<int, long long>> strength_;
    std::vector<int> players_;
    std::array<std::vector<int>, kPlayerCount> combos_;
    // The key is node, walking player and board; the inner map holds that player's hands.
    std::map<std::tuple<const GameNode*, int, BoardMask>, std::map<int, HandFigures>> figures_;
};

// One parametrised case of the test: a board, stacks, ranges, pay rule and solver settings.
struct Spot {
    const char* name;
    const char* board;      // four cards: a turn spot, solved with the river's results kept
    float stacks[kPlayerCount];
    // Makes GrowStreet start with Player3 out of the hand.
    bool player3Folded;
    // An empty string leaves that player without a range.
    const char* ranges[kPlayerCount];
    ICMConfig pay;
    // The sampling algorithms keep a strategy per bucket of cards, yet their figures are those
    // of the whole game on every card.
    SolverAlgorithm algorithm = SolverAlgorithm::Discounted;
    int abstractionLevel = CardAbstraction::Perfect;
    // The compact form keeps a strategy per bucket of hands; every hand of a bucket plays it.
    int handBuckets = 0;
};

// A pay rule that takes a rake of `percent` from the pot, up to `cap` chips, before paying it out.
ICMConfig Rake(float percent, float cap)
{
    ICMConfig pay;
    pay.mode = ICMConfig::Rake;
    pay.rakePercent = percent;
    pay.rakeCap = cap;
    return pay;
}

// Four table stacks and three prizes. Player1 sits at seat 0 and Player2 at seat 2; the other
// seats keep their stacks.
ICMConfig Icm()
{
    ICMConfig pay;
    pay.mode = ICMConfig::Icm;
    pay.stacks = {300.0f, 150.0f, 220.0f, 130.0f};
    pay.prizes = {50.0f, 30.0f, 20.0f};
    pay.seatPlayer1 = 0;
    pay.seatPlayer2 = 2;
    return pay;
}

// Ties (AQ against AQ, the board's pair), a short stack whose all-in makes side pots.
const char* const kTieRanges[kPlayerCount] = {"AcQd, AhQs, KcJc, 8s8h, 6h5h, 7d6d",
                                              "AdQc, KhTh, 9s9c, 7s6s, JsTs, 3c3d",
                                              "AsQh, KsQs, 8c8d, 5c4c, Jh9h, 9d8d"};

const Spot kSpots[] = {
    {"three-way with ties and side pots", "Kd7h7c3s2h", {100, 30, 60}, false,
     {kTieRanges[0], kTieRanges[1], kTieRanges[2]}, ICMConfig()},
    {"three-way with rake", "Kd7h7c3s2h", {100, 30, 60}, false,
     {kTieRanges[0], kTieRanges[1], kTieRanges[2]}, Rake(5.0f, 2.0f)},
    {"heads-up with ICM", "Kd7h7c3s2h", {100, 100, 100}, true, {kTieRanges[0], kTieRanges[1], ""}, Icm()},
    {"three-way turn with side pots", "Kd7h7c3s", {100, 30, 60}, false,
     {"AcQd, KcJc, 8s8h, 6h5h", "AdQc, KhTh, 9s9c, 7s6s", "AsQh, 8c8d, 5c4c, Jh9h"}, ICMConfig()},
    {"three-way turn by external sampling in small buckets", "Kd7h7c3s", {100, 30, 60}, false,
     {"AcQd, KcJc, 8s8h, 6h5h", "AdQc, KhTh, 9s9c, 7s6s", "AsQh, 8c8d, 5c4c, Jh9h"}, ICMConfig(),
     SolverAlgorithm::ExternalSampling, CardAbstraction::Small},
    {"three-way turn by chance sampling in medium buckets", "Kd7h7c3s", {100, 30, 60}, false,
     {"AcQd, KcJc, 8s8h, 6h5h", "AdQc, KhTh, 9s9c, 7s6s", "AsQh, 8c8d, 5c4c, Jh9h"}, ICMConfig(),
     SolverAlgorithm::ChanceSampling, CardAbstraction::Medium},
    {"three-way turn in the compact form", "Kd7h7c3s", {100, 30, 60}, false,
     {"AcQd, KcJc, 8s8h, 6h5h", "AdQc, KhTh, 9s9c, 7s6s", "AsQh, 8c8d, 5c4c, Jh9h"}, ICMConfig(),
     SolverAlgorithm::ChanceSampling, CardAbstraction::Small, 3},
};

// gtest uses this to name the spot in failure messages.
void PrintTo(const Spot& spot, std::ostream* out) { *out << spot.name; }

// The pay of a terminal as the tests compute it: chips from the pot-by-pot payout, or the
// ICM equity of the player's seat after the chips moved.
Payoff PayoffFor(const ICMConfig& pay, float startPot)
{
    return [pay, startPot](const GameNode* terminal, int player, const Strength& strength) {
        // Builds a bit for each unfolded player. With Player1 and Player3 live, active is 1 | 4 =
        // 5.
        int active = 0;
        for (int p = 0; p < kPlayerCount; ++p)
            active |= terminal->folded[p] ? 0 : 1 << p;
        const bool rake = pay.mode == ICMConfig::Rake;
        const auto paid = NaivePayout(terminal->Bets, active, startPot, rake ? pay.rakePercent : 0.0,
                                      rake ? pay.rakeCap : 0.0, strength);
        if (pay.mode != ICMConfig::Icm)
            return paid[size_t(player)] - terminal->Bets[player];
        // Under ICM only the two solving players' chip changes move stacks, each at his seat, and
        // the result is that seat's prize equity.
        std::vector<float> stacks = pay.stacks;
        stacks[size_t(pay.seatPlayer1)] += float(paid[0] - terminal->Bets[0]);
        stacks[size_t(pay.seatPlayer2)] += float(paid[1] - terminal->Bets[1]);
        std::vector<float> equity(stacks.size(), 0.0f);
        IcmEquity(pay.prizes, stacks, int(stacks.size()), equity.data());
        return double(equity[size_t(player == 0 ? pay.seatPlayer1 : pay.seatPlayer2)]);
    };
}

class CfrSolverBruteForceTest : public ::testing::TestWithParam<Spot> {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

// Solves the spot, then checks every entry's node values, Nash distances and per-hand EVs against
// the brute-force walk of the same strategies.
TEST_P(CfrSolverBruteForceTest, SolverFiguresMatchBruteForce)
{
    const Spot& spot = GetParam();
    TreeContext context;
    const std::vector<int> board = bruteforce::ParseCards(QString::fromLatin1(spot.board));
    std::copy(board.begin(), board.end(), context.boardCards);
    for (int p = 0; p < kPlayerCount; ++p) {
        context.playerStacks[p] = spot.stacks[p];
        BetSizing& plan = context.betSizings[p];
        // All sizes are cleared, then one pot-size bet is put at each level of turn and river. A
        // river spot allows two bets per street and a turn spot one.
        for (auto& street : plan.sizes)
            for (auto& level : street)
                std::fill(std::begin(level), std::end(level), 0.0f);
        for (auto& street : {kTurn, kRiver})
            for (auto& level : plan.sizes[street])
                level[0] = 1.0f;
        plan.maxBets = board.size() == 5 ? 2 : 1;
    }
    context.startPot = 20.0f;
    // The board size minus 3: 2 for a five-card board, 1 for a four-card one.
    const int street = int(board.size()) - 3;
    const auto stub = GrowStreet(context, street, {false, false, spot.player3Folded});

    SolverInput input;
    // The solve starts at the stub's first child.
    input.root = stub->children.front();
    input.board = board;
    for (int p = 0; p < kPlayerCount; ++p)
        input.ranges[size_t(p)] = spot.ranges[p][0] ? RangeOf(spot.ranges[p]) : std::vector<float>();
    input.startPot = context.startPot;
    input.payConfig = spot.pay;
    input.maxIterations = 40;
    input.targetNashDistance = 0.0;
    input.threadCount = 3;
    // Keeps the river entries of a turn solve, so the brute force checks them too.
    input.collectNextStreet = true;
    input.algorithm = spot.algorithm;
    input.abstractionLevel = spot.abstractionLevel;
    input.handBuckets = spot.handBuckets;
    const SolverResult result = CfrSolver(input).Solve();
    ExpectSolverInvariants(result, input);

    const BruteForceGame game(input, result, PayoffFor(spot.pay, input.startPot));
    // Distances are reported in percent of the root pot; a root pot of 40 gives 0.4 chips per
    // percent.
    const double potShare = input.root->pot / 100.0;   // chips per % of the root pot
    // ICM distances count equity as chips at the table's rate: all chips over all prizes.
    double chipsPerUnit = 1.0;
    if (spot.pay.mode == ICMConfig::Icm) {
        // All the table's chips, with the start pot, over all prizes: (300+150+220+130+20)/100
        // gives 8.2 chips per unit of equity.
        const double chips = std::accumulate(spot.pay.stacks.begin(), spot.pay.stacks.end(), double(input.startPot));
        chipsPerUnit = chips / std::accumulate(spot.pay.prizes.begin(), spot.pay.prizes.end(), 0.0);
    }
    std::vector<float> ev(kComboCount);
    int checkedHands = 0;
    for (const SolverEntry& entry : result.entries) {
        for (int p = 0; p < kPlayerCount; ++p) {
            if (input.root->folded[p])
                continue;
            const auto [value, best] = game.NodeValue(entry.node, p, entry.board);
            ASSERT_NEAR(entry.nodeValues[p], value, 1e-3) << entry.node->name.toStdString() << " P" << p + 1;
            // The reported distance is turned from percent of the pot into chips, then into equity
            // units, and should match what the best response gains over the profile.
            ASSERT_NEAR(entry.nashDistances[p] * potShare / chipsPerUnit, best - value, 1e-3)
                << entry.node->name.toStdString() << " P" << p + 1;
            result.EvByCombo(entry, p, ev.data());
            for (int combo = 0; combo < kComboCount; ++combo) {
                const HandFigures* figures = game.Figures(entry.node, p, entry.board, combo);
                // Hands that cannot be at this node, or that no opponent deal reaches, have no EV
                // to compare.
                if (!figures || figures->mass <= 0.0)
                    continue;
                ASSERT_NEAR(ev[size_t(combo)], figures->value / figures->mass, 1e-3)
                    << entry.node->name.toStdString() << " P" << p + 1 << " combo " << combo;
                ++checkedHands;
            }
        }
    }
    // Makes sure the comparison covered a real number of hands, not a handful.
    EXPECT_GT(checkedHands, 100);
    for (int p = 0; p < kPlayerCount; ++p) {
        if (input.root->folded[p])
            continue;
        const auto [value, best] = game.NodeValue(input.root, p, MaskOf(board));
        EXPECT_NEAR(result.nashDistances[size_t(p)] * potShare / chipsPerUnit, best - value, 1e-3);
        // A best response never earns less than the profile, up to rounding.
        EXPECT_GT(best - value, -1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Spots, CfrSolverBruteForceTest, ::testing::ValuesIn(kSpots),
                         [](const ::testing::TestParamInfo<Spot>& info) {
                             std::string name = info.param.name;
                             // Test names allow only letters, digits and underscores, so
                             // "three-way with rake" becomes "three_way_with_rake".
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

} // namespace

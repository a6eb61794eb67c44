#include "model/tree/TreeGenerator.h"

#include <QLatin1String>

#include <algorithm>
#include <cmath>

namespace {

const QString kRecreate = QStringLiteral("recreate");
// The editor offers one to five bets per street; a stored plan may say anything.
constexpr int kMostBetsPerStreet = 5;

QString PlayerName(int player)
{
    return QStringLiteral("Player") + QString::number(player + 1);
}

QString Amount(float value)
{
    return QString::number(value, 'f', 2);
}

QString BetWord(int numBets)
{
    return numBets == 0 ? QStringLiteral(" Bet ") : QStringLiteral(" Raise to ");
}

void NameAfterStreet(GameNode* n, int street)
{
    static const char* const kStreetNames[kStreetCount + 1] = {"Preflop", "Flop", "Turn", "River"};
    if (street >= kPreflop && street < kStreetCount)
        n->name = QLatin1String(kStreetNames[street + 1]);
}

// The big blind's check after calls ends the preflop, although not every player has checked.
bool ClosesPreflop(const GameNode* n)
{
    return n->street == kPreflop && n->name == QLatin1String("Player3 Check");
}

// The queue after players[0] has acted and stays in the hand.
std::vector<int> Rotated(const std::vector<int>& players)
{
    std::vector<int> next(players.begin() + 1, players.end());
    next.push_back(players.front());
    return next;
}

std::vector<int> WithoutFirst(const std::vector<int>& players)
{
    return std::vector<int>(players.begin() + 1, players.end());
}

int MaxBets(const BetSizing& plan)
{
    return std::clamp(plan.maxBets, 1, kMostBetsPerStreet);
}

// Rounds up to the next multiple of the step; an exact multiple still moves up one step.
// A step that is not a positive number would turn every amount into not-a-number, so it
// means no rounding.
float RoundUp(float x, float step)
{
    if (!(step > 0.0f) || !std::isfinite(step))
        return x;
    return x - std::fmod(x, step) + step;
}

// A point where a player may bet or raise, as both generators see it.
struct BetSpot {
    const GameNode* node;        // the node the action leaves from
    const GameNode* donkParent;  // the node above it, for the donk-bet rule; may be null
    int player;
    int numBets;
    float committed;             // the player's Bets
    float allInLevel;
    float toCall;
    float potAfterCall;
};

// A player who called into this street and opens it may not lead out when his plan says so.
bool DonkBetsDeleted(const BetSizing& plan, const BetSpot& spot)
{
    const GameNode* above = spot.donkParent;
    return plan.deleteDonkBet && above && above->street != spot.node->street
        && above->name.contains(PlayerName(spot.player) + QStringLiteral(" Call"));
}

float SizedAmount(const BetSizing& plan, float size, const BetSpot& spot)
{
    const float rem = spot.allInLevel - spot.committed;
    const float raw = size < 0.0f ? spot.toCall - size : size * spot.potAfterCall + spot.toCall;
    float x = std::max(2.0f * spot.toCall, raw);   // a raise adds at least twice the call
    if (plan.roundToNearest)
        x = RoundUp(x, plan.roundStep);
    if (spot.committed + x > spot.allInLevel)
        x = rem;
    const float thresholdShare = rem * plan.allInThreshold;
    if (double(x) > double(thresholdShare) / 100.0)
        x = rem;
    return x;
}

// The amounts the plan offers, in child order: the regular sizes, then the last-action
// and the first-action all-in. Only four levels have sizes; a fifth bet offers the
// all-ins alone.
std::vector<float> OfferedAmounts(const BetSizing& plan, const BetSpot& spot)
{
    std::vector<float> amounts;
    const int street = spot.node->street;
    const int maxBets = MaxBets(plan);
    const bool regular = ((spot.numBets < maxBets && !plan.lastActionAllIn) || spot.numBets + 1 < maxBets)
        && !DonkBetsDeleted(plan, spot);
    const bool hasSizes = street >= 0 && street < kStreetCount && spot.numBets >= 0
        && spot.numBets < kBetLevelCount;
    if (regular && hasSizes) {
        for (float size : plan.sizes[street][spot.numBets])
            if (size != 0.0f)
                amounts.push_back(SizedAmount(plan, size, spot));
    }
    const float rem = spot.allInLevel - spot.committed;
    if (plan.lastActionAllIn && spot.numBets == maxBets - 1)
        amounts.push_back(rem);
    if (plan.firstActionAllIn && spot.numBets == 0)
        amounts.push_back(rem);
    return amounts;
}

} // namespace

bool HasChildWithBet(const GameNode* n, float amount)
{
    const QString text = Amount(amount);
    return std::any_of(n->children.begin(), n->children.end(),
                       [&text](const GameNode* child) { return Amount(child->Bet) == text; });
}

struct TreeGenerator::ThreeWay {
    int street;
    Amounts bets;
    float streetBet;
    int numChecks;
    int numBets;
    int depth;
    std::vector<int> players;
    int player;   // players[0], acting now
    float max;    // the largest commitment, at least 0
};

struct TreeGenerator::TwoWayRules {
    int oopSeat;          // which of Player1 and Player2 opens each street
    bool rakeOnFold;
    bool allowRecreate;
};

float TreeGenerator::AllInLevel(int player) const
{
    return context_.playerStacks[player] + context_.playerBets[player];
}

// False for a player who is all in below the largest commitment and so has nothing to decide.
bool TreeGenerator::CanMatch(const ThreeWay& spot, int player) const
{
    const float allIn = AllInLevel(player);
    return !(spot.bets[player] >= allIn && spot.max > allIn);
}

// Nobody bets more than the largest stack facing him.
float TreeGenerator::LargestFacingLevel(const std::vector<int>& players) const
{
    float level = 0.0f;
    for (auto it = players.begin() + 1; it != players.end(); ++it)
        level = std::max(level, AllInLevel(*it));
    return level;
}

// The players still in at n, from the out-of-position player on: the order in which every
// street is played.
std::vector<int> TreeGenerator::InSeatOrder(const GameNode* n) const
{
    std::vector<int> queue;
    for (int i = 0; i < kPlayerCount; ++i) {
        const int player = (context_.oopPlayer + i) % kPlayerCount;
        if (n->folded[player] == 0)
            queue.push_back(player);
    }
    return queue;
}

GameNode* TreeGenerator::NewThreeWayNode(const QString& name, const ThreeWay& spot, float Bet,
                                         GameNode* parent) const
{
    auto* n = new GameNode;
    n->type = kDecision;
    n->name = name;
    n->curPlayer = spot.player;
    n->actor = parent->curPlayer;
    n->street = spot.street;
    n->parent = parent;
    std::copy(spot.bets.begin(), spot.bets.end(), n->Bets);
    n->pot = spot.bets[1] + spot.bets[0] + spot.bets[2] + context_.startPot;
    for (int player = 0; player < kPlayerCount; ++player) {
        const bool in = std::find(spot.players.begin(), spot.players.end(), player) != spot.players.end();
        n->folded[player] = in ? 0 : 1;
    }
    n->Bet = Bet;
    n->streetBet = spot.streetBet;
    n->numBets = spot.numBets;
    return n;
}

GameNode* TreeGenerator::GenTree3(const QString& Name, int street, const float Bets[kPlayerCount], float Bet,
                                  float streetBet, int numChecks, int numBets, GameNode* parent, int depth,
                                  const std::vector<int>& players) const
{
    const ThreeWay spot{street, {Bets[0], Bets[1], Bets[2]}, streetBet, numChecks, numBets, depth, players,
                        players.front(), std::max({0.0f, Bets[0], Bets[1], Bets[2]})};
    const int P = spot.player;
    const float allIn = AllInLevel(P);
    // Forced bets may already hold more than a stack: that player is all in as well.
    const bool allInNow = Bets[P] >= allIn;
    const bool shortAllIn = allInNow && spot.max > allIn;
    const bool recreate = Name == kRecreate;

    GameNode* n = parent;
    if (!recreate) {
        // All-in for less than the current bet: no decision while the others still bet. The
        // turn passes to the first player who can still act; when none can, the node of
        // players[0] is made and closes the street below.
        if (numBets > 0 && shortAllIn) {
            const auto next = std::find_if(players.begin(), players.end(),
                                           [&spot, this](int p) { return CanMatch(spot, p); });
            if (next != players.end()) {
                std::vector<int> queue = players;
                std::rotate(queue.begin(), queue.begin() + (next - players.begin()), queue.end());
                return GenTree3(Name, street, Bets, Bet, streetBet, numChecks, numBets, parent, depth, queue);
            }
        }
        n = NewThreeWayNode(Name, spot, Bet, parent);
        if (players.size() == 1) {
            n->type = kFoldTerminal;
            return n;
        }
    }

    if (Bets[P] == spot.max || allInNow) {
        if (numBets != 0 || numChecks >= int(players.size()) || ClosesPreflop(n)) {
            if (street >= kRiver) {
                n->type = kShowdown;
                return n;
            }
            n->children.push_back(GenTree3(QString(), street + 1, Bets, 0.0f, Bets[P], 0, 0, n, depth + 1,
                                           InSeatOrder(n)));
            n->type = kEndOfStreet;
            return n;
        }
        n->children.push_back(GenTree3(PlayerName(P) + QStringLiteral(" Check"), street, Bets, 0.0f, streetBet,
                                       numChecks + 1, 0, n, depth + 1, Rotated(players)));
    }

    // The street's first actor, before any bet, carries the street's name; Player1 opens
    // the preflop whatever the order of the later streets.
    const int opener = street == kPreflop ? 0 : InSeatOrder(n).front();
    if (!recreate && numBets == 0 && opener == P)
        NameAfterStreet(n, street);
    if (shortAllIn)
        return n;

    if (spot.max > Bets[P]) {
        // The caller lands exactly on the level he calls (or on his all-in level): adding the
        // difference back in single precision may miss it, and every later comparison is exact.
        Amounts called = spot.bets;
        called[P] = std::min(spot.max, allIn);
        const float call = called[P] - Bets[P];
        n->children.push_back(GenTree3(PlayerName(P) + QStringLiteral(" Call ") + Amount(called[P] - streetBet),
                                       street, called.data(), call, streetBet, numChecks, numBets, n, depth + 1,
                                       Rotated(players)));
        n->children.push_back(GenTree3(PlayerName(P) + QStringLiteral(" Fold"), street, Bets, 0.0f, streetBet,
                                       numChecks, numBets, n, depth + 1, WithoutFirst(players)));
    }

    AddThreeWayBets(n, recreate ? parent->parent : parent, spot);
    return n;
}

void TreeGenerator::AddThreeWayBets(GameNode* n, const GameNode* donkParent, const ThreeWay& spot) const
{
    const int P = spot.player;
    const float committed = spot.bets[P];
    const float toCall = spot.max > committed ? spot.max - committed : 0.0f;
    const float potAfterCall = context_.startPot + spot.bets[0] + spot.bets[1] + spot.bets[2] + toCall;
    const float allIn = AllInLevel(P);
    const BetSpot betSpot{n, donkParent, P, spot.numBets, committed, allIn, toCall, potAfterCall};
    const float largestFacing = LargestFacingLevel(spot.players);
    // Before the flop the only raise is the all-in; the plans are for the later streets.
    const std::vector<float> offered = spot.street == kPreflop
        ? std::vector<float>{allIn - committed}
        : OfferedAmounts(context_.betSizings[P], betSpot);

    for (float x : offered) {
        // An all-in or a bet capped at the largest facing stack lands exactly on that level.
        float level = x == allIn - committed ? allIn : committed + x;
        if (committed + x > largestFacing) {
            x = largestFacing - committed;
            level = largestFacing;
        }
        // A raise must go beyond the largest commitment: a short stack, or a stack capped by
        // shorter ones, would otherwise "raise" by nothing or by a negative amount.
        if (level <= spot.max || HasChildWithBet(n, x))
            continue;
        Amounts raised = spot.bets;
        raised[P] = level;
        if (raised[P] - spot.streetBet > 0.0f)
            n->children.push_back(GenTree3(PlayerName(P) + BetWord(spot.numBets) + Amount(raised[P] - spot.streetBet),
                                           spot.street, raised.data(), x, spot.streetBet, spot.numChecks,
                                           spot.numBets + 1, n, spot.depth + 1, Rotated(spot.players)));
    }
}

GameNode* TreeGenerator::GenTree(const QString& Name, int street, int curPlayer, const float Bets[], float Bet,
                                 float streetBet, int numBets, GameNode* parent, int depth) const
{
    // Of Player1 and Player2, the first in the three-seat acting order is oopPlayer mod 2;
    // taking oopPlayer itself would let a street open with Player3.
    const TwoWayRules rules{context_.oopPlayer % 2, context_.icmConfig.mode == ICMConfig::Rake, true};
    return GrowTwoWay(rules, Name, street, curPlayer, Bets, Bet, streetBet, numBets, parent, depth);
}

GameNode* TreeGenerator::GenTree2(const QString& Name, int street, int curPlayer, const float Bets[], float Bet,
                                  float streetBet, int numBets, GameNode* parent, int depth) const
{
    const TwoWayRules rules{0, false, false};
    return GrowTwoWay(rules, Name, street, curPlayer, Bets, Bet, streetBet, numBets, parent, depth);
}

GameNode* TreeGenerator::GrowTwoWay(const TwoWayRules& rules, const QString& Name, int street, int curPlayer,
                                    const float Bets[], float Bet, float streetBet, int numBets, GameNode* parent,
                                    int depth) const
{
    const int P = curPlayer;
    const int O = (P + 1) % 2;
    const Amounts bets{Bets[0], Bets[1], P == 2 ? Bets[2] : 0.0f};
    const bool recreate = rules.allowRecreate && Name == kRecreate;

    GameNode* n = parent;
    if (!recreate) {
        n = new GameNode;
        n->type = kDecision;
        n->name = Name;
        n->curPlayer = P;
        n->street = street;
        n->parent = parent;
        n->Bets[0] = bets[0];
        n->Bets[1] = bets[1];
        n->Bet = Bet;
        n->streetBet = streetBet;
        n->numBets = numBets;
        if (numBets == -1) {
            WriteFoldPayoffs(n, P, bets, rules.rakeOnFold);
            n->type = kFoldTerminal;
            return n;
        }
    }

    if (bets[P] == bets[O]) {
        const bool opensStreet = !n->parent || n->parent->street != street;
        const bool mayCheck = numBets == 0
            && ((P == rules.oopSeat && opensStreet) || P == (rules.oopSeat + 1) % 2);
        if (!mayCheck) {
            if (street > kTurn) {
                WriteShowdownPayoffs(n, bets);
                n->type = kShowdown;
                return n;
            }
            n->children.push_back(GenTree(QString(), street + 1, rules.oopSeat, bets.data(), 0.0f, bets[0], 0, n,
                                          depth + 1));
            n->type = kEndOfStreet;
            return n;
        }
        n->children.push_back(GenTree(PlayerName(P) + QStringLiteral(" Check"), street, O, bets.data(), 0.0f,
                                      streetBet, 0, n, depth + 1));
    }

    if (!recreate && P == rules.oopSeat && numBets == 0)
        NameAfterStreet(n, street);

    if (bets[P] < bets[O]) {
        Amounts called = bets;
        called[P] = bets[O];
        n->children.push_back(GenTree(PlayerName(P) + QStringLiteral(" Call ") + Amount(called[P] - streetBet),
                                      street, O, called.data(), bets[O] - bets[P], streetBet, numBets, n,
                                      depth + 1));
        n->children.push_back(GenTree(PlayerName(P) + QStringLiteral(" Fold"), street, O, bets.data(), 0.0f,
                                      streetBet, -1, n, depth + 1));
    }

    const float toCall = bets[O] > bets[P] ? bets[O] - bets[P] : 0.0f;
    const BetSpot betSpot{n, recreate ? parent->parent : parent, P, numBets, bets[P], context_.playerStacks[P],
                          toCall, context_.startPot + bets[0] + bets[1] + toCall};
    for (float x : OfferedAmounts(context_.betSizings[P], betSpot)) {
        if (HasChildWithBet(n, x))
            continue;
        Amounts raised = bets;
        raised[P] = bets[P] + x;
        n->children.push_back(GenTree(PlayerName(P) + BetWord(numBets) + Amount(raised[P] - streetBet), street, O,
                                      raised.data(), x, streetBet, numBets + 1, n, depth + 1));
    }
    return n;
}

// Payoffs relative to the start pot; the player left in is `winner`.
void TreeGenerator::WriteFoldPayoffs(GameNode* n, int winner, const Amounts& bets, bool withRake) const
{
    const int folder = (winner + 1) % 2;
    const double half = double(context_.startPot) * 0.5;
    double won = bets[folder];
    if (withRake) {
        // The product in single precision, as the rake change over a whole tree computes it.
        const float rakeBase = (2.0f * bets[folder] + context_.startPot) * context_.icmConfig.rakePercent;
        won -= std::min(double(context_.icmConfig.rakeCap), double(rakeBase) * 0.01);
    }
    n->Bets[winner] = float(won + half);
    n->Bets[folder] = float(-double(bets[folder]) - half);
}

void TreeGenerator::WriteShowdownPayoffs(GameNode* n, const Amounts& bets) const
{
    const double half = double(context_.startPot) * 0.5;
    n->Bets[0] = float(half + bets[0]);
    n->Bets[1] = float(bets[1] + half);
}

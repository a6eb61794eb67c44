/*
 * Edits a game tree by hand. Each New*Node function works out the commitments, name, check and bet
 * counts and acting order of one action at node n, then passes them with n to
 * TreeGenerator::GenTree3. Helpers derive the turn order from the folded flags, bound a bet by the
 * stacks facing it, and find where a new child goes among its siblings. RegrowBranch runs
 * generation again below an existing node, and ToggleSiblingLocks flips the lock of each sibling's
 * strategy.
 */
#include "model/tree/NodeEditing.h"

#include "model/tree/StrategyEditing.h"
#include "model/tree/StrategyLookup.h"
#include "model/tree/TreeGenerator.h"

#include <algorithm>
#include <array>

namespace {

const QString kRecreate = QStringLiteral("recreate");
// Half of the smallest amount the bet dialog shows.
constexpr float kCent = 0.005f;

QString PlayerLabel(int player) { return QStringLiteral("Player") + QString::number(player + 1); }

QString Amount(float value) { return QString::number(double(value), 'f', 2); }

float AllInLevel(const TreeContext& context, int player)
{
    return context.playerStacks[player] + context.playerBets[player];
}

// The most n's player can raise to: what the largest stack facing him can call, his own at most.
float CapLevel(const TreeContext& context, const GameNode* n)
{
    const int P = n->curPlayer;
    // Example: opponents all-in at levels 80 and 150 and P all-in at 120 give cap = min(150, 120)
    // = 120.
    float cap = 0.0f;
    for (int player = 0; player < kPlayerCount; ++player)
        if (player != P && !n->folded[player])
            cap = std::max(cap, AllInLevel(context, player));
    return std::min(cap, AllInLevel(context, P));
}

// Bet must also be 0, so a name that contains " Check" is not enough on its own.
bool IsCheck(const GameNode* n) { return n->Bet == 0.0f && n->name.contains(QLatin1String(" Check")); }

GameNode* Grow(const TreeContext& context, GameNode* n, const QString& name, const float* bets, float added,
               int numChecks, int numBets, const std::vector<int>& players)
{
    return TreeGenerator(context).GenTree3(name, n->street, bets, added, n->streetBet, numChecks, numBets, n, 0,
                                           players);
}

} // namespace

std::vector<int> PlayersFrom(const GameNode* n, int first)
{
    std::vector<int> players;
    for (int k = 0; k < kPlayerCount; ++k) {
        // The order rotates from first and skips folded seats: first 2 gives 2, 0, 1.
        const int player = (first + k) % kPlayerCount;
        if (!n->folded[player])
            players.push_back(player);
    }
    return players;
}

// The order starts after the current player, so he comes last when he has not folded.
std::vector<int> PlayerQueue(const GameNode* n) { return PlayersFrom(n, (n->curPlayer + 1) % kPlayerCount); }

int PreviousActivePlayer(const GameNode* n)
{
    for (int back = 1; back <= kPlayerCount; ++back) {
        // Adding kPlayerCount keeps the modulus non-negative. Because back reaches kPlayerCount,
        // the current player himself is found when everyone else has folded.
        const int player = (n->curPlayer + kPlayerCount - back) % kPlayerCount;
        if (!n->folded[player])
            return player;
    }
    // Reached only when all seats are folded.
    return 0;
}

bool CanRaise(const GameNode* n, const float (&playerStacks)[kPlayerCount])
{
    const int P = n->curPlayer;
    // The amount to call is measured against the last active player before P. Example: 30 behind
    // facing 20 more gives 30 > 40, which is false, so no raise.
    const float toCall = std::max(0.0f, n->Bets[PreviousActivePlayer(n)] - n->Bets[P]);
    return playerStacks[P] > 2.0f * toCall;
}

bool IsAmountAction(const GameNode* n)
{
    // Written as !(Bet > 0) so that a NaN bet is rejected as well.
    if (n->type != kDecision || !(n->Bet > 0.0f))
        return false;
    return !n->name.contains(QLatin1String("Check")) && !n->name.contains(QLatin1String("Fold"))
           && !n->name.contains(QLatin1String("Call"));
}

int ChecksOnStreet(const GameNode* n)
{
    int checks = 0;
    // Walks up while the parent is on the same street, counting checks, and stops at the street's
    // first node.
    for (const GameNode* m = n; m->parent && m->parent->street == m->street; m = m->parent)
        checks += IsCheck(m) ? 1 : 0;
    return checks;
}

BetBounds BetDialogBounds(const TreeContext& context, const GameNode* n)
{
    const int P = n->curPlayer;
    const int R = PreviousActivePlayer(n);
    // The level the last raise was made over, so that a raise adds at least as much again.
    float earlier = 0.0f;
    if (const GameNode* q = n->parent) {
        if (q->street == n->street)
            earlier = q->Bets[P];
        else if (q->parent)
            earlier = n->Bets[R];
    }
    // Both bounds are relative to streetBet. Example: Bets[R] 60 over an earlier 20, with
    // streetBet 0, gives a minimum of 2*60-20 = 100, that is, a raise of 40 on top of 60.
    return {2.0f * n->Bets[R] - earlier - n->streetBet, CapLevel(context, n) - n->streetBet};
}

QString BetDialogTitle(const GameNode* n)
{
    return PlayerLabel(n->curPlayer) + (n->numBets > 0 ? QStringLiteral(" Raise to ") : QStringLiteral(" Bet "));
}

GameNode* NewBetNode(const TreeContext& context, GameNode* n, double raiseTo)
{
    // Zero means the dialog gave no amount.
    if (raiseTo == 0.0)
        return nullptr;
    const int P = n->curPlayer;
    // An amount at the cap (to the cent the dialog shows) lands exactly on it, as generation's
    // all-ins do: later steps compare commitments with stacks exactly.
    const float cap = CapLevel(context, n);
    auto level = float(double(n->streetBet) + raiseTo);
    // With the cap at 120, an input reaching 119.997 exceeds 119.995 and becomes exactly 120.
    if (level > cap - kCent)
        level = cap;
    const float added = level - n->Bets[P];
    // A step that is not positive, or one with the same size as a bet HasChildWithBet finds among
    // n's children, makes no node.
    if (!(added > 0.0f) || HasChildWithBet(n, added))
        return nullptr;
    std::array<float, kPlayerCount> bets;
    std::copy(std::begin(n->Bets), std::end(n->Bets), bets.begin());
    bets[P] = level;
    // With no bet yet on the street the action is a bet; otherwise it is a raise.
    const QString word = n->numBets == 0 ? QStringLiteral(" Bet ") : QStringLiteral(" Raise to ");
    return Grow(context, n, PlayerLabel(P) + word + Amount(bets[P] - n->streetBet), bets.data(), added,
                ChecksOnStreet(n), n->numBets + 1, PlayerQueue(n));
}

GameNode* NewCheckNode(const TreeContext& context, GameNode* n)
{
    // A check keeps every commitment and adds one to the street's check count.
    return Grow(context, n, PlayerLabel(n->curPlayer) + QStringLiteral(" Check"), n->Bets, 0.0f,
                ChecksOnStreet(n) + 1, n->numBets, PlayerQueue(n));
}

GameNode* NewCallNode(const TreeContext& context, GameNode* n)
{
    const int P = n->curPlayer;
    // The caller lands on the highest commitment, or all-in below it, as generation calls.
    std::array<float, kPlayerCount> bets;
    std::copy(std::begin(n->Bets), std::end(n->Bets), bets.begin());
    // Example: Bets {40, 100, 0} with P = 2 all-in at level 70 gives bets[2] = 70 and added = 70.
    const float highest = std::max({0.0f, bets[0], bets[1], bets[2]});
    bets[P] = std::min(highest, AllInLevel(context, P));
    return Grow(context, n, PlayerLabel(P) + QStringLiteral(" Call ") + Amount(bets[P] - n->streetBet), bets.data(),
                bets[P] - n->Bets[P], ChecksOnStreet(n), n->numBets, PlayerQueue(n));
}

GameNode* NewFoldNode(const TreeContext& context, GameNode* n)
{
    std::vector<int> players = PlayerQueue(n);
    // PlayerQueue ends with the current player, so pop_back takes the folder out of the acting
    // order.
    players.pop_back();
    return Grow(context, n, PlayerLabel(n->curPlayer) + QStringLiteral(" Fold"), n->Bets, 0.0f, ChecksOnStreet(n),
                n->numBets, players);
}

int BetPosition(const GameNode* n, const GameNode* bet)
{
    const auto larger = std::find_if(n->children.begin(), n->children.end(), [bet](const GameNode* child) {
        // The index of the first sibling of the same type with a larger Bet, or the end when none
        // is larger, so inserting there keeps bets in ascending order.
        return child->type == bet->type && child->Bet > bet->Bet;
    });
    return int(larger - n->children.begin());
}

int FoldPosition(const GameNode* n)
{
    const auto call = std::find_if(n->children.begin(), n->children.end(),
                                   [](const GameNode* child) { return child->name.contains(QLatin1String(" Call ")); });
    // The fold goes right after the first call child, or in first place when there is no call.
    return call == n->children.end() ? 0 : int(call - n->children.begin()) + 1;
}

void RegrowBranch(const TreeContext& context, GameNode* n)
{
    const std::vector<int> players = PlayersFrom(n, n->curPlayer);
    // A fold end, or a node with fewer than two players left, has nothing to grow.
    if (n->type == kFoldTerminal || players.size() < 2)
        return;
    // Here the acting order starts at curPlayer itself, unlike PlayerQueue.
    TreeGenerator(context).GenTree3(kRecreate, n->street, n->Bets, n->Bet, n->streetBet, ChecksOnStreet(n),
                                    n->numBets, n, 0, players);
}

void ToggleSiblingLocks(GameNode* x)
{
    if (!x->parent)
        return;
    for (GameNode* sibling : x->parent->children) {
        const auto entry = FindStrategy(sibling, sibling->boardMask);
        // A sibling with no strategy for its own board is left as it is.
        if (entry == sibling->strategies.end())
            continue;
        NodeInfo& info = entry->second;
        // Each sibling flips on its own, so mixed locked and unlocked siblings stay mixed.
        // Unlocking clears the hand mask; locking marks the reached hands first.
        if (info.locked) {
            info.handMask.clear();
            info.locked = 0;
        } else {
            MarkReachedHands(info);
            info.locked = 1;
        }
    }
}

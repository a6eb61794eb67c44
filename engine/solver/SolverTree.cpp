/*
 * Flattens a GameNode tree into a vector of SolverNodes, checking each node on the way. The
 * constructor checks the situation and lists every board each later street can hold. Expand then
 * walks the tree depth first, placing each node's children side by side after it, and SumWork
 * estimates each subtree's work from the leaves up. Terminals get payoff tables split from the pot
 * by the pay mode. Any failure leaves an error and an empty node list.
 */
#include "engine/solver/SolverTree.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace {

constexpr int kMostRecursion = 400;   // deeper trees are damaged, not real
constexpr int kBoardCards = 5;

// Work units of one terminal visit: a showdown sweeps the ranked hands, a fold does not.
constexpr double kShowdownWork = 4.0;
constexpr double kFoldWork = 1.0;
constexpr double kDecisionWork = 0.5;

// Bit i is set for each player who has not folded at n.
int ActiveMask(const GameNode* n)
{
    int mask = 0;
    for (int i = 0; i < kPlayerCount; ++i)
        if (n->folded[i] == 0)
            mask |= 1 << i;
    return mask;
}

int CountBits(int mask)
{
    int count = 0;
    for (int i = 0; i < kPlayerCount; ++i)
        count += (mask >> i) & 1;
    return count;
}

QString PlayerText(int player) { return QStringLiteral("Player%1").arg(player + 1); }

} // namespace

SolverTree::SolverTree(const GameNode* root, BoardMask board, float startPot, const ICMConfig& pay,
                       const std::array<int, kPlayerCount>& handCounts, int deadMask)
    : pay_(pay), startPot_(startPot)
{
    // rootStreet_ is 0 for a flop, 1 for a turn and 2 for a river.
    rootCardCount_ = int(MaskToCards(board).size());
    rootStreet_ = rootCardCount_ - 3;
    error_ = SituationProblem(root, handCounts, deadMask);
    if (!error_.isEmpty())
        return;
    rootPot_ = root->pot;
    std::copy(root->Bets, root->Bets + kPlayerCount, rootBets_);

    instanceBoards_.push_back({board});
    // instanceBoards_[d] lists every board d dealt cards past the root's, in the order of dealing.
    // With n cards left there are n boards one card on and n x (n-1) two cards on, so each pair of
    // cards appears once per order.
    for (int depth = 0; rootCardCount_ + depth < kBoardCards; ++depth) {
        std::vector<BoardMask> next;
        for (BoardMask known : instanceBoards_.back())
            for (int card = 0; card < kCardCount; ++card)
                if (!(known & CardBit(card)))
                    next.push_back(known | CardBit(card));
        instanceBoards_.push_back(std::move(next));
    }

    // Expand fills a slot that already exists, so the root's slot is made first.
    nodes_.emplace_back();
    // SumWork runs only when the whole tree expanded, because a failure has cleared nodes_.
    if (Expand(0, root, -1, 0, 0))
        SumWork();
}

QString SolverTree::SituationProblem(const GameNode* root, const std::array<int, kPlayerCount>& handCounts,
                                     int deadMask)
{
    if (!root)
        return QStringLiteral("No tree");
    if (rootCardCount_ < 3 || rootCardCount_ > kBoardCards)
        return QStringLiteral("The board must have 3, 4 or 5 cards");
    if (root->street != rootStreet_)
        return QStringLiteral("The root's street does not fit the board");
    if (!(std::isfinite(startPot_) && startPot_ >= 0.0f))
        return QStringLiteral("Bad start pot");
    inHandMask_ = ActiveMask(root);
    // Dead players are dealt but not in the hand. The mask drops bits beyond the player count.
    dealtMask_ = inHandMask_ | (deadMask & ((1 << kPlayerCount) - 1));
    for (int p = 0; p < kPlayerCount; ++p)
        if ((dealtMask_ & (1 << p)) && handCounts[size_t(p)] == 0)
            return PlayerText(p) + QStringLiteral(" has no hand in range");
    if (CountBits(inHandMask_) < 2)
        return QStringLiteral("Fewer than two players in the hand");
    if (pay_.mode == ICMConfig::Icm)
        return IcmProblem();
    if (pay_.mode != ICMConfig::NoIcm && pay_.mode != ICMConfig::Rake)
        return QStringLiteral("Unknown pay mode");
    return QString();
}

QString SolverTree::IcmProblem() const
{
    // The value 3 means players 0 and 1 are dealt and nobody else, dead hands included.
    if (dealtMask_ != 3)
        return QStringLiteral("ICM needs Player1 and Player2 alone in the hand");
    const int seats = int(pay_.stacks.size());
    const bool seatsFit = pay_.seatPlayer1 >= 0 && pay_.seatPlayer1 < seats && pay_.seatPlayer2 >= 0
        && pay_.seatPlayer2 < seats && pay_.seatPlayer1 != pay_.seatPlayer2;
    const bool stacksFit = std::all_of(pay_.stacks.begin(), pay_.stacks.end(), [](float stack) { return stack > 0.0f; });
    if (!seatsFit || !stacksFit || pay_.prizes.empty())
        return QStringLiteral("Bad ICM configuration");
    return QString();
}

void SolverTree::Fail(const QString& message)
{
    if (error_.isEmpty())
        error_ = message;
    // Clearing the nodes marks the tree unusable. Only the first message is kept.
    nodes_.clear();
}

int SolverTree::DealtIndex(int depth, int instance, int card) const
{
    // Gives the dealt card's index among the cards not on the instance's board. For example, card
    // 10 with cards 3 and 7 on the board below it gives 8.
    const BoardMask below = InstanceBoard(depth, instance) & (CardBit(card) - 1);
    return card - int(std::bitset<kCardCount>(quint64(below)).count());
}

bool SolverTree::CheckNode(const GameNode* n, int depth, int recursion)
{
    if (recursion > kMostRecursion) {
        Fail(QStringLiteral("The tree is too deep"));
        return false;
    }
    float sum = startPot_;
    for (int p = 0; p < kPlayerCount; ++p) {
        if (!(std::isfinite(n->Bets[p]) && n->Bets[p] >= 0.0f)) {
            Fail(QStringLiteral("Bad bets in node %1").arg(n->name));
            return false;
        }
        sum += n->Bets[p];
    }
    // The pot must equal the start pot plus all bets, within 0.01 plus 0.01 % of the sum. A sum of
    // 1000 allows 0.11.
    if (!(std::fabs(double(n->pot) - double(sum)) <= 0.01 + 1e-4 * double(sum))) {
        Fail(QStringLiteral("The pot of node %1 does not equal the start pot and the bets").arg(n->name));
        return false;
    }
    const int active = ActiveMask(n);
    // No folded player may return, and the street must match the number of chance nodes crossed.
    if ((active & ~inHandMask_) || n->street != rootStreet_ + depth) {
        Fail(QStringLiteral("Node %1 does not fit its parents").arg(n->name));
        return false;
    }
    const int childCount = int(n->children.size());
    bool fits = true;
    switch (n->type) {
    case kDecision:
        // The player to act must still be in the hand.
        fits = childCount > 0 && n->curPlayer >= 0 && n->curPlayer < kPlayerCount && (active & (1 << n->curPlayer));
        break;
    case kEndOfStreet:
        fits = childCount == 1 && n->street < kRiver;
        break;
    case kFoldTerminal:
        fits = childCount == 0 && CountBits(active) == 1;
        break;
    case kShowdown:
        fits = childCount == 0 && CountBits(active) >= 2 && n->street == kRiver;
        break;
    default:
        fits = false;
    }
    if (!fits)
        Fail(QStringLiteral("Node %1 cannot be solved as it stands").arg(n->name));
    return fits;
}

// Fills nodes_[index], which is in place already, from n, and appends n's subtree with
// the children of every node side by side.
bool SolverTree::Expand(int index, const GameNode* n, int parent, int depth, int recursion)
{
    if (!CheckNode(n, depth, recursion))
        return false;
    SolverNode node;
    node.source = n;
    node.parent = parent;
    node.depth = depth;
    node.childCount = int(n->children.size());
    // Children go at the end of the vector. Their slots are added below, then each child's subtree
    // is appended after them, so siblings stay contiguous.
    node.firstChild = int(nodes_.size());
    int childDepth = depth;
    if (n->type == kDecision) {
        node.kind = SolverNodeKind::Decision;
        node.player = n->curPlayer;
    } else if (n->type == kEndOfStreet) {
        node.kind = SolverNodeKind::Chance;
        // Nodes below a chance node are one dealt card deeper.
        childDepth = depth + 1;
    } else {
        AddPayoff(node, n);
    }
    nodes_[size_t(index)] = node;
    nodes_.resize(nodes_.size() + size_t(node.childCount));
    for (int i = 0; i < node.childCount; ++i)
        if (!Expand(node.firstChild + i, n->children[size_t(i)], index, childDepth, recursion + 1))
            return false;
    return true;
}

void SolverTree::AddPayoff(SolverNode& node, const GameNode* n)
{
    const int active = ActiveMask(n);
    node.kind = SolverNodeKind::Terminal;
    // A terminal with two or more players left is a showdown, and one with a single player left is
    // a fold.
    node.showdown = CountBits(active) >= 2;
    node.payoff = int(payoffs_.size());
    const bool rake = pay_.mode == ICMConfig::Rake;
    // Rake percent and cap apply only in Rake mode and are 0 otherwise.
    const std::vector<PotLayer> layers
        = SplitPot(n->Bets, active, startPot_, rake ? pay_.rakePercent : 0.0f, rake ? pay_.rakeCap : 0.0f);
    payoffs_.push_back(pay_.mode == ICMConfig::Icm ? IcmPayoffs(layers, n->Bets, dealtMask_, pay_)
                                                   : ChipPayoffs(layers, n->Bets, dealtMask_));
}

void SolverTree::SumWork()
{
    // Children come after their parents, so one backward pass sums every subtree.
    for (size_t i = nodes_.size(); i-- > 0;) {
        SolverNode& node = nodes_[i];
        if (node.kind == SolverNodeKind::Terminal) {
            node.work = node.showdown ? kShowdownWork : kFoldWork;
            continue;
        }
        double children = 0.0;
        for (int c = 0; c < node.childCount; ++c)
            children += nodes_[size_t(node.firstChild + c)].work;
        // A chance node multiplies its child's work by the count CardsToDeal gives for its depth,
        // while a decision adds half a unit. A decision over a fold and a showdown weighs 1 + 4 +
        // 0.5 = 5.5.
        node.work = node.kind == SolverNodeKind::Chance ? children * CardsToDeal(node.depth) : children + kDecisionWork;
    }
}

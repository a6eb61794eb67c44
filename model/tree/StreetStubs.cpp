/*
 * Builds locked stub chains that carry players' ranges from an earlier street into a later
 * street's tree. Each player either plays with his range or folds with its complement. NewStub
 * links each node under its parent. GenStrategy fills the locked strategy records and zeroes hands
 * that the board blocks. GenStreet also records each Play stub and its range button in the
 * TreeContext. GenPreflop builds a fixed two-player chain in which every hand plays.
 */
#include "model/tree/StreetStubs.h"

#include "model/cards/HandTables.h"

#include <QLatin1String>

namespace {

// Allocates a stub and, when a parent is given, appends it to the parent's children; that is how
// the top node comes to own the whole chain.
GameNode* NewStub(const QString& name, qint32 type, int curPlayer, int actor, GameNode* parent, int street,
                  BoardMask mask)
{
    auto* node = new GameNode;
    node->name = name;
    node->type = type;
    node->curPlayer = curPlayer;
    node->actor = actor;
    node->street = street;
    node->boardMask = mask;
    node->parent = parent;
    if (parent)
        parent->children.push_back(node);
    return node;
}

NodeInfo LockedStrategy(BoardMask mask)
{
    NodeInfo info;
    info.hasStrategy = 1;
    info.locked = 1;
    info.boardMask = mask;
    return info;
}

// A hand is blocked when either of its cards, per ComboMasks, lies on the board.
bool Blocked(int hand, BoardMask mask)
{
    return (ComboMasks[hand] & mask) != 0;
}

} // namespace

NodeInfo GenStrategy(float prob, BoardMask nBoardMask)
{
    NodeInfo info = LockedStrategy(nBoardMask);
    for (int hand = 0; hand < kComboCount; ++hand) {
        const float value = Blocked(hand, nBoardMask) ? 0.0f : prob;
        info.strategy[hand] = value;
        info.baseStrategy[hand] = value;
    }
    return info;
}

// Blocked hands are skipped and so keep the values NodeInfo starts with; unlike the scalar
// overload, this one also fills absoluteWeights.
NodeInfo GenStrategy(const float* prob, BoardMask nBoardMask)
{
    NodeInfo info = LockedStrategy(nBoardMask);
    for (int hand = 0; hand < kComboCount; ++hand) {
        if (Blocked(hand, nBoardMask))
            continue;
        info.strategy[hand] = prob[hand];
        info.baseStrategy[hand] = prob[hand];
        info.absoluteWeights[hand] = prob[hand];
    }
    return info;
}

void GenStreet(TreeContext& context, int street, const float p[][kComboCount], GameNode** start, GameNode** end)
{
    static const char* const kPrefixes[kStreetCount] = {"Preflop", "Flop", "Turn"};
    const QString prefix = QLatin1String(kPrefixes[street]);
    // The stubs belong to the previous street, so street 0 gets stubs on street -1.
    const int stubStreet = street - 1;

    BoardMask mask = 0;
    // Before street s, s + 2 board cards are known: street 1 reads the three flop cards and street
    // 2 reads four, while street 0 sees no board.
    if (street > 0) {
        for (int i = 0; i < street + 2; ++i)
            if (context.boardCards[i] != kNoCard)
                mask |= CardBit(context.boardCards[i]);
    }

    // Player k plays into the street (a stub for player k + 1, or the end of the street
    // for Player3) or folds.
    GameNode* top = NewStub(prefix, kDecision, 0, 2, nullptr, stubStreet, mask);
    GameNode* above = top;
    for (int player = 0; player < kPlayerCount; ++player) {
        const QString who = QStringLiteral("Player") + QString::number(player + 1) + QLatin1Char(' ') + prefix;
        const bool last = player == kPlayerCount - 1;
        const int next = (player + 1) % kPlayerCount;
        // The last player's Play ends the street, and the caller hangs the street's tree below it.
        GameNode* play = NewStub(who + QStringLiteral(" Play"), last ? kEndOfStreet : kDecision, next, player,
                                 above, stubStreet, mask);
        GameNode* fold = NewStub(who + QStringLiteral(" Fold"), kFoldTerminal, next, player, above, stubStreet,
                                 mask);
        // Fold gets the complement: a hand played with weight 0.3 folds with 0.7.
        float complement[kComboCount];
        for (int hand = 0; hand < kComboCount; ++hand)
            complement[hand] = 1.0f - p[player][hand];
        play->strategies.emplace(mask, GenStrategy(p[player], mask));
        fold->strategies.emplace(mask, GenStrategy(complement, mask));
        play->rangeButton = context.rangeButtons[street][player];
        context.rangeNodes[street][player] = play;
        // The next player's Play and Fold hang below this Play, which keeps a single chain.
        above = play;
    }
    *start = top;
    *end = above;
}

GameNode* GenPreflop()
{
    GameNode* root = NewStub(QStringLiteral("Preflop"), kDecision, 0, 0, nullptr, kPreflop, 0);
    GameNode* play1 = NewStub(QStringLiteral("Player1 Preflop Play"), kDecision, 1, 0, root, kPreflop, 0);
    GameNode* fold1 = NewStub(QStringLiteral("Player1 Preflop Fold"), kFoldTerminal, 1, 0, root, kPreflop, 0);
    GameNode* play2 = NewStub(QStringLiteral("Player2 Preflop Play"), kEndOfStreet, 0, 0, play1, kPreflop, 0);
    GameNode* fold2 = NewStub(QStringLiteral("Player2 Preflop Fold"), kFoldTerminal, 0, 0, play1, kPreflop, 0);
    for (GameNode* play : {play1, play2})
        play->strategies.emplace(0, GenStrategy(1.0f, 0));
    for (GameNode* fold : {fold1, fold2})
        fold->strategies.emplace(0, GenStrategy(0.0f, 0));
    // The root owns the chain; the street's tree hangs below play2.
    return play2;
}

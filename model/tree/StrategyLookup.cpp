/*
 * Finds a node's stored result and restore list for a board, multiplies a player's strategies
 * along the path into reach, and prints boards. Both lookups share one linear scan, because subset
 * order is not the map's key order, so map::find cannot serve.
 */
#include "model/tree/StrategyLookup.h"

#include "model/cards/HandTables.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr int kMostBoardCards = 5;

template <typename Map>
typename Map::iterator FirstSubsetKey(Map& map, BoardMask mask)
{
    // (mask & key) == key holds exactly when every card bit of the key is in mask. Scanning in key
    // order makes the smallest fitting key win.
    return std::find_if(map.begin(), map.end(), [mask](const auto& entry) { return (mask & entry.first) == entry.first; });
}

} // namespace

std::map<BoardMask, NodeInfo>::iterator FindStrategy(GameNode* cNode, BoardMask cBoardMask)
{
    return FirstSubsetKey(cNode->strategies, cBoardMask);
}

std::map<BoardMask, std::vector<RestoreInfo>>::iterator FindRestore(GameNode* cNode, BoardMask cBoardMask)
{
    return FirstSubsetKey(cNode->restores, cBoardMask);
}

void GetParentStrategy(GameNode* cNode, int player, float* strategy)
{
    std::fill(strategy, strategy + kComboCount, 1.0f);
    // Each ancestor where player acts multiplies in once. Ancestors without a strategy are skipped
    // and leave the product unchanged. A hand blocked by any such board stays 0 for good.
    for (GameNode* above = cNode->parent; above; above = above->parent) {
        if (above->actor != player)
            continue;
        const auto entry = FindStrategy(above, above->boardMask);
        if (entry == above->strategies.end() || !entry->second.hasStrategy)
            continue;
        const float* taken = entry->second.strategy;
        for (int hand = 0; hand < kComboCount; ++hand)
            strategy[hand] = (ComboMasks[hand] & above->boardMask) ? 0.0f : strategy[hand] * taken[hand];
    }
}

QString BoardToString(BoardMask board)
{
    std::vector<int> cards = MaskToCards(board);
    // Only the first five cards are printed; more bits in the mask are dropped.
    if (cards.size() > kMostBoardCards)
        cards.resize(kMostBoardCards);
    QStringList texts;
    for (int card : cards)
        texts << CardToString(card);
    return texts.join(QLatin1Char(' '));
}

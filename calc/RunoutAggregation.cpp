/*
 * Aggregates runouts: for the current node's street, the window is made to show each possible next
 * card (turn or river) or each stored flop in turn. The figures each action and each player gets
 * there are then laid out as a table. RunoutAggregation::Run cuts the situation's board down to
 * the cards known before the street, walks either all cards or the stored flops, and puts the
 * saved board back. walkCards only moves the window's board and refreshes it, while
 * walkStoredFlops loads each flop's result file into a tree whose shown results are stashed. It
 * records figures keyed by flop and node in flopResults. BuildRunoutTable then reads entries
 * straight from the tree for turn and river, or from flopResults for the flop, and writes one row
 * per card or per flop index.
 */
#include "calc/RunoutAggregation.h"

#include "calc/StashedResults.h"
#include "model/cards/HandTables.h"
#include "model/formats/SituationFile.h"
#include "model/formats/StrategiesBlock.h"
#include "model/tree/GameNode.h"
#include "model/tree/StrategyLookup.h"
#include "model/tree/TreeWalks.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr int kProgressMaximum = 100;
// Stored flops are read as they were saved: no suits renamed.
constexpr int kIdentitySuits[kSuitCount] = {0, 1, 2, 3};

RunoutFigures FiguresOf(const NodeInfo& entry)
{
    // Each node keeps its two players' values and the Nash distance it shows.
    return {{entry.nodeValues[0], entry.nodeValues[1]}, entry.shownNashDistance};
}

// The entry a node shows on `board`, or null.
const NodeInfo* EntryFor(GameNode* node, BoardMask board)
{
    const auto entry = FindStrategy(node, board);
    return entry == node->strategies.end() ? nullptr : &entry->second;
}

// One row: each action's figure, then the two shown values; false when one is missing.
template <typename FiguresAt>
bool RunoutRow(GameNode* node, const SituationContext& situation, const float (&icmSeatEquity)[2],
               FiguresAt figuresAt, std::vector<float>& row)
{
    // The node's own figures are checked first: without them no row is made.
    RunoutFigures own;
    if (!figuresAt(node, own))
        return false;
    row.clear();
    // A node without a parent has no sibling columns, so its row holds only the two players'
    // values.
    if (node->parent) {
        for (GameNode* action : node->parent->children) {
            RunoutFigures figures;
            if (!figuresAt(action, figures))
                return false;
            row.push_back(figures.shownNashDistance);
        }
    }
    for (int player = 0; player < 2; ++player)
        row.push_back(PlayerNodeValue(situation, icmSeatEquity, player, own.nodeValues[player]));
    return true;
}

} // namespace

void RunoutAggregation::Run(FlopRunoutFigures& flopResults)
{
    SituationContext& situation = window_.situation;
    // The whole board is saved so that Run can restore it whatever the walk changed.
    int saved[kBoardCardCount];
    std::copy(std::begin(situation.boardCards), std::end(situation.boardCards), std::begin(saved));

    const int street = window_.currentNode->street;
    // The cards before the street's own: the flop, and the turn under a river node.
    const int count = street + 2;
    int known[kBoardCardCount];
    std::fill(std::begin(known), std::end(known), kNoCard);
    std::copy(std::begin(saved), std::begin(saved) + std::clamp(count, 0, kBoardCardCount), std::begin(known));
    std::copy(std::begin(known), std::end(known), std::begin(situation.boardCards));

    // Results are cleared first, so any other street ends with an empty result and only the board
    // restored.
    flopResults.clear();
    if (street == kTurn || street == kRiver)
        walkCards(street, known);
    else if (street == kFlop)
        walkStoredFlops(flopResults);

    std::copy(std::begin(saved), std::end(saved), std::begin(situation.boardCards));
}

void RunoutAggregation::walkCards(int street, const int (&known)[kBoardCardCount])
{
    BoardMask knownMask = 0;
    for (int card : known)
        if (card != kNoCard)
            knownMask |= CardBit(card);
    // The flag is checked before each card, so a raised flag ends the walk before the next
    // refresh.
    for (int card = 0; card < kCardCount && !stop_; ++card) {
        if (knownMask & CardBit(card))
            continue;
        window_.viewBoardMask = knownMask | CardBit(card);
        // The card goes into the slot right after the known ones, at street + 2.
        window_.situation.boardCards[street + 2] = card;
        window_.refreshStreet(street);
        // Progress is measured against the last card, so it reaches 100 at card kCardCount - 1.
        // Known cards are skipped without a report.
        window_.progress(kProgressMaximum * card / (kCardCount - 1));
    }
}

void RunoutAggregation::walkStoredFlops(FlopRunoutFigures& flopResults)
{
    SituationContext& situation = window_.situation;
    GameNode* stub = flopRangeStub();
    GameNode* root = stub && !stub->children.empty() ? stub->children.front() : nullptr;
    // With no stub or no flop root there is nothing to walk: the results stay empty and Run
    // restores the board.
    if (!root)
        return;
    situation.nodeIdMap.clear();
    // The id map is rebuilt from the flop root, so each loaded file fills this tree.
    UpdateMapTree(situation.nodeIdMap, root);
    // The walk replaces the results on show board by board; locked entries stay for it.
    const StashedResults onShow(stub, StashedResults::Locked::KeptForTheWalk, situation);

    const int flopCount = int(situation.pathFlops.size());
    int done = 0;
    for (const auto& [flop, path] : situation.pathFlops) {
        // The stub's results are cleared, so a flop whose file does not load cannot show the
        // previous flop's entries.
        window_.clearStrategy(stub);
        window_.currentNode->boardMask = flop;
        window_.viewBoardMask = flop;
        const std::vector<int> cards = MaskToCards(flop);
        for (int slot = 0; slot < kBoardCardCount; ++slot)
            situation.boardCards[slot] = slot < int(cards.size()) ? cards[size_t(slot)] : kNoCard;
        // A file that does not load leaves the flop without results: it gets no row.
        OpenResultFile(situation, path, kIdentitySuits);
        window_.refreshStreet(kFlop);

        // From the root: the stubs above it belong to the street before and lead nowhere on the flop.
        std::vector<std::pair<NodeInfo, GameNode*>> entries;
        StrategiesCurrentStreet(root, entries);
        // Of a node's entries, the one its board lookup finds: the first whose key the flop holds.
        for (const auto& [entry, node] : entries)
            if ((flop & entry.boardMask) == entry.boardMask)
                flopResults.emplace(std::make_pair(flop, node), FiguresOf(entry));

        // With 4 flops the reports are 25, 50, 75 and 100.
        window_.progress(kProgressMaximum * ++done / flopCount);
        // The flag is checked after the flop's figures are recorded, so they stay.
        if (stop_)
            break;
    }
}

GameNode* RunoutAggregation::flopRangeStub() const
{
    // Of this range node, the first child is the stub, and walkStoredFlops takes that stub's first
    // child as the flop root.
    GameNode* stub = window_.situation.rangeNodes[kFlop][1];
    return stub && !stub->children.empty() ? stub->children.front() : nullptr;
}

RunoutTable BuildRunoutTable(GameNode* node, const SituationContext& situation, const float (&icmSeatEquity)[2],
                             const FlopRunoutFigures& flopResults)
{
    RunoutTable table;
    if (node->parent)
        for (const GameNode* action : node->parent->children)
            table.columns.push_back(action->name.section(QLatin1Char(' '), 1));
    table.columns.push_back(QStringLiteral("Player1 EV"));
    table.columns.push_back(QStringLiteral("Player2 EV"));

    std::vector<float> row;
    const int street = node->street;
    if (street == kTurn || street == kRiver) {
        BoardMask known = 0;
        for (int slot = 0; slot < street + 2; ++slot)
            if (situation.boardCards[slot] != kNoCard)
                known |= CardBit(situation.boardCards[slot]);
        // Each card is tried on top of the known cards, and a row is made only when the node and
        // every sibling have an entry on that board.
        for (int card = 0; card < kCardCount; ++card) {
            const BoardMask board = known | CardBit(card);
            auto figuresOnBoard = [board](GameNode* n, RunoutFigures& figures) {
                const NodeInfo* entry = EntryFor(n, board);
                if (entry)
                    figures = FiguresOf(*entry);
                return entry != nullptr;
            };
            if (RunoutRow(node, situation, icmSeatEquity, figuresOnBoard, row))
                table.rows.emplace(card, row);
        }
    } else if (street == kFlop) {
        for (const auto& stored : situation.pathFlops) {
            const BoardMask flop = stored.first;
            auto figuresOfFlop = [&flopResults, flop](GameNode* n, RunoutFigures& figures) {
                // Figures come from the walk's stored results, keyed by flop and node, because the
                // tree now shows other results again.
                const auto found = flopResults.find({flop, n});
                if (found != flopResults.end())
                    figures = found->second;
                return found != flopResults.end();
            };
            const auto flopIndex = FlopIndexMap.constFind(flop);
            // Flops missing from FlopIndexMap get no row, and rows are keyed by the flop's index,
            // not by its mask.
            if (flopIndex != FlopIndexMap.constEnd() && RunoutRow(node, situation, icmSeatEquity, figuresOfFlop, row))
                table.rows.emplace(flopIndex.value(), row);
        }
    }
    return table;
}

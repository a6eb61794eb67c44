#pragma once

#include "model/formats/SituationContext.h"
#include "model/tree/RunoutFigures.h"

#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <vector>

class GameNode;

// The runout builder: goes board by board through the runouts of the current node's street
// so that the runout table can show each of them. It works on the main window's tree on the
// worker thread while the GUI thread waits in the builder's dialog.
class RunoutAggregation {
public:
    // What the builder reaches of the window for one run. The window's own operations keep
    // its bookkeeping (the entry on show, the labels switch) in step with the tree.
    struct Window {
        SituationContext& situation;
        BoardMask& viewBoardMask;
        GameNode* currentNode;
        // Refreshes the figures of the streets from `street` on, touching no widget.
        std::function<void(int street)> refreshStreet;
        // Drops the unlocked results of a subtree.
        std::function<void(GameNode*)> clearStrategy;
        std::function<void(int percent)> progress;
    };

    RunoutAggregation(Window window, const std::atomic<bool>& stop) : window_(std::move(window)), stop_(stop) {}

    // Turn or river: refreshes the tree for every card that can come on the current node's
    // street, so that each board's entries hold their figures. Flop: reads each stored flop's
    // results into the tree and gathers the flop street's figures into `flopResults`, emptied
    // first. A raised stop flag ends the walk after the board in hand. The board cards and
    // the tree's results are as they were afterwards.
    void Run(FlopRunoutFigures& flopResults);

private:
    void walkCards(int street, const int (&known)[kBoardCardCount]);
    void walkStoredFlops(FlopRunoutFigures& flopResults);
    // Player3's range stub on the flop, whose child is the tree's root.
    GameNode* flopRangeStub() const;

    Window window_;
    const std::atomic<bool>& stop_;
};

// The table the strategy aggregation window shows for a node: one row per runout, keyed by
// the card (turn and river) or the canonical flop index (flop), holding the overall frequency
// of each action of the node's decision, then the values of Player1 and Player2; and the
// column names: each action's name without its first word, then "Player1 EV", "Player2 EV".
struct RunoutTable {
    std::map<int, std::vector<float>> rows;
    std::vector<QString> columns;
};

// Turn and river rows come from the tree's entries of each board; flop rows from the
// figures the builder gathered per stored flop. A runout for which the node or any action
// has no result makes no row. Values are shown as the node-figure labels show them
// (PlayerNodeValue).
RunoutTable BuildRunoutTable(GameNode* node, const SituationContext& situation, const float (&icmSeatEquity)[2],
                             const FlopRunoutFigures& flopResults);

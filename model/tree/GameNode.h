#pragma once

#include "model/cards/Cards.h"
#include "model/formats/NodeInfo.h"
#include "model/formats/RestoreInfo.h"
#include "model/settings/BetSizing.h"

#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>
#include <vector>

class QAbstractButton;
class QTreeWidgetItem;

constexpr int kPlayerCount = 3;

// Streets: -1 preflop, 0 flop, 1 turn, 2 river.
constexpr int kPreflop = -1;
constexpr int kFlop = 0;
constexpr int kTurn = 1;
constexpr int kRiver = 2;

enum NodeType : qint32 {
    kFoldTerminal = -1,   // one player left after folds
    kEndOfStreet = 0,     // the single child is the first node of the next street
    kDecision = 1,        // a player is to act
    kShowdown = 2,        // the river closed with two or more players
};

// One node of a game tree. A node owns the children in its list: its destructor deletes
// them, so a child that is to live on, or to be deleted on its own, must first be taken
// out of the list. The model never touches the tree item or the range button; they are
// the views' business and only carried here.
class GameNode {
public:
    GameNode() = default;
    ~GameNode();
    GameNode(const GameNode&) = delete;
    GameNode& operator=(const GameNode&) = delete;

    // The scratch record for editing this node's strategies, created on first use so
    // that a node without results stays small.
    NodeInfo& TempStrategy();

    qint32 type = 0;                    // NodeType
    qint32 curPlayer = 0;               // to act here; for a terminal, who would be next
    qint32 actor = 0;                   // whose action led into this node
    qint32 street = 0;
    qint32 folded[kPlayerCount] = {};
    float Bets[kPlayerCount] = {};      // committed since the situation's start
    float reserved[kPlayerCount] = {};  // carried through the tree buffer unchanged
    float Bet = 0.0f;                   // chips the actor added with the action into the node
    float pot = 0.0f;
    float streetBet = 0.0f;             // commitment level at the start of the street
    qint32 numBets = 0;
    BoardMask boardMask = 0;
    QString name;
    GameNode* parent = nullptr;
    std::vector<GameNode*> children;    // owned
    QTreeWidgetItem* treeItem = nullptr;
    QAbstractButton* rangeButton = nullptr; // set on range stubs only
    std::map<BoardMask, NodeInfo> strategies;
    std::map<BoardMask, std::vector<RestoreInfo>> restores;
    std::unique_ptr<NodeInfo> tempStrategy;
    // The preflop module's flop branches only; null in the main window's trees.
    std::unique_ptr<std::vector<BetSizing>> branchBetSizings;
    std::unique_ptr<std::map<BoardMask, QString>> flopFiles;
    quint8 restoreFlag = 0;
    qint32 restoreValues[2] = {};
    quint8 downloadFlag = 0;
    qint32 downloadSituationId = 0;
    qint32 downloadNodeId = 0;
};

// A range stub carries a player's range into a street; only stubs have a range button.
inline bool IsRangeStub(const GameNode* node) { return node->rangeButton != nullptr; }

#pragma once

#include "model/formats/NodeInfo.h"
#include "model/tree/GameNode.h"
#include "model/tree/TreeContext.h"

#include <QByteArray>

#include <map>
#include <utility>
#include <vector>

// Operations over whole trees and over tree buffers that several commands share.

// Appends (a copy of each entry, node) for nGameNode and its descendants on its street, each
// node's entries in key order; children on the next street are not visited.
void StrategiesCurrentStreet(GameNode* nGameNode, std::vector<std::pair<NodeInfo, GameNode*>>& vStrategies);

// Re-applies a rake percent and cap to the fold payoffs of the subtree, as the two-player
// generator writes them (relative to the start pot of the context). Three-player fold
// terminals hold commitments, and their rake travels in the tree buffer's header, so they
// stay as they are. A null node does nothing.
void ChangeRakeTree(const TreeContext& context, GameNode* nGameNode, float Rake, float Cap);

// Frees a subtree. The caller first takes nGameNode out of its parent's children and
// deletes the view items of the subtree; the model does not know the views. Null is allowed.
void DeleteTree(GameNode* nGameNode);

// Blanks in place what a tree buffer owes to its board, so that buffers of one tree written
// for different boards compare equal byte for byte: the board cards, the stacks, start pot,
// login, token and pay block, the names of the street roots, the nodes' reserved values and
// the board keys of locked strategies. The amounts in the nodes stay, so trees that differ in
// stacks or sizes still differ. Stays within the buffer whatever it holds.
void StandartizationBuffer(QByteArray& buff);
// Blanks the node record at buff, taken as a street root, and its descendants, within len
// bytes; returns the bytes walked, or -1 when a record does not fit.
int StandartizationBufferBets(char* buff, int len);

// True when each player's range in a tree buffer gives every hand of a hand class (two ranks,
// suited or not) the same weight; false also for a buffer too short to hold the ranges.
bool CheckInputRanges(const QByteArray& buff);

// True when the node closes its street: its only child is the next street's first node.
bool EndsStreet(const GameNode* nGameNode);

// True when node lies in the subtree of root (root included).
bool InSubtree(const GameNode* node, const GameNode* root);

// Drops the results a calculation produced in a subtree (locked entries stay), with the restore
// data and download references of the streets after the flop. With cstreet: results only on
// nodes of cstreet and later, restore data only on nodes of cstreet.
void ClearStrategy(GameNode* nGameNode);
void ClearStrategy(GameNode* nGameNode, int cstreet);

// Numbers the nodes of a subtree in pre-order, the order of a tree buffer's node ids, after the
// entries nodeIdMap already has.
void UpdateMapTree(std::map<qint32, GameNode*>& nodeIdMap, GameNode* nGameNode);

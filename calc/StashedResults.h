#pragma once

#include "model/tree/GameNode.h"

#include <deque>
#include <map>
#include <vector>

struct SituationContext;

// The results of a subtree, taken out of its nodes while a walk fills them board by board,
// and given back when this goes, whether the walk ended or was stopped. The maps move out and
// back whole, so a pointer into an entry stays valid throughout.
class StashedResults {
public:
    // Whether locked entries (a stub's range among them) stay in their nodes for the walk.
    enum class Locked { Stashed, KeptForTheWalk };

    StashedResults(GameNode* root, Locked locked);
    // Also puts back the Nash distances the window shows.
    StashedResults(GameNode* root, Locked locked, SituationContext& situation);
    ~StashedResults();
    StashedResults(const StashedResults&) = delete;
    StashedResults& operator=(const StashedResults&) = delete;

private:
    struct Node {
        GameNode* node;
        std::map<BoardMask, NodeInfo> strategies;
        std::map<BoardMask, std::vector<RestoreInfo>> restores;
        quint8 restoreFlag;
        qint32 restoreValues[2];
        quint8 downloadFlag;
        qint32 downloadSituationId;
        qint32 downloadNodeId;
    };

    void take(GameNode* node, Locked locked);

    GameNode* root_;
    BoardMask rootBoard_;
    std::deque<Node> nodes_;
    SituationContext* situation_ = nullptr;
    std::vector<float> nashTable_;
};

#pragma once

#include "model/tree/GameNode.h"
#include "model/tree/TreeContext.h"
#include "model/tree/TreeGenerator.h"

#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Calls `visit` for n and every node below it, parents before children.
inline void ForEachNode(GameNode* n, const std::function<void(GameNode*)>& visit)
{
    visit(n);
    for (GameNode* child : n->children)
        ForEachNode(child, visit);
}

inline int CountNodes(GameNode* n)
{
    int count = 0;
    ForEachNode(n, [&count](GameNode*) { ++count; });
    return count;
}

// Standard strings, so that failure messages show the names.
inline std::vector<std::string> ChildNames(const GameNode* n)
{
    std::vector<std::string> names;
    for (const GameNode* child : n->children)
        names.push_back(child->name.toStdString());
    return names;
}

// The node reached from n through children of these names, or null when a step is missing.
inline GameNode* Follow(GameNode* n, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        GameNode* next = nullptr;
        for (GameNode* child : n->children)
            if (child->name == QLatin1String(name))
                next = child;
        if (!next)
            return nullptr;
        n = next;
    }
    return n;
}

// One line per node, indented two blanks per level: name, type, player to act, the chips
// of the action, the commitments and the pot.
inline QString DumpTree(const GameNode* n, int depth = 0)
{
    auto amount = [](float value) { return QString::number(value, 'f', 2); };
    QString line = QString(2 * depth, QLatin1Char(' ')) + n->name
        + QStringLiteral(" | type %1 | to act P%2 | bet %3 | bets %4 %5 %6 | pot %7\n")
              .arg(n->type)
              .arg(n->curPlayer + 1)
              .arg(amount(n->Bet), amount(n->Bets[0]), amount(n->Bets[1]), amount(n->Bets[2]), amount(n->pot));
    for (const GameNode* child : n->children)
        line += DumpTree(child, depth + 1);
    return line;
}

// Grows a street's three-player tree as the situation set-up does, below a stand-in for
// the last stub of the earlier streets; the stand-in owns the tree and the root is its
// only child.
inline std::unique_ptr<GameNode> GrowStreet(const TreeContext& context, int street,
                                            const std::array<bool, kPlayerCount>& folded)
{
    auto stub = std::make_unique<GameNode>();
    stub->type = kEndOfStreet;
    stub->street = street - 1;
    std::vector<int> players;
    for (int i = 0; i < kPlayerCount; ++i) {
        const int player = (context.oopPlayer + i) % kPlayerCount;
        if (!folded[player])
            players.push_back(player);
    }
    const float* bets = context.playerBets;
    const float streetBet = std::max({0.0f, bets[0], bets[1], bets[2]});
    stub->children.push_back(
        TreeGenerator(context).GenTree3(QString(), street, bets, 0.0f, streetBet, 0, 0, stub.get(), 0, players));
    return stub;
}

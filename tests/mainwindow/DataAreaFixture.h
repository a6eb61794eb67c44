#pragma once

#include "mainwindow/TableWindowFixture.h"
#include "model/cards/HandTables.h"
#include "support/situations/GridCells.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

inline int Card(const char* text) { return ParseCard(QLatin1String(text)); }

// The main window looking at one action of a decision of Player1 on a flop: every action
// has a result for the flop, filled by the test, and the grid lists the cells the test
// gives it.
class DataAreaTest : public TableWindowTest {
protected:
    void SetUp() override
    {
        TableWindowTest::SetUp();
        InitHandTables();
        start();
    }

    void TearDown() override
    {
        window().currentNode = nullptr;
        window().currentStrategy = nullptr;
        TableWindowTest::TearDown();
    }

    // A decision with these actions; the window views the first.
    void decide(const std::vector<const char*>& actions, BoardMask board)
    {
        decision_ = std::make_unique<GameNode>();
        decision_->type = kDecision;
        decision_->boardMask = board;
        for (const char* name : actions) {
            auto* action = new GameNode;
            action->name = QLatin1String(name);
            action->parent = decision_.get();
            action->boardMask = board;
            NodeInfo& result = action->strategies[board];
            result.hasStrategy = 1;
            result.hasEV = 1;
            decision_->children.push_back(action);
        }
        view(0);
    }

    void view(int action)
    {
        window().currentNode = decision_->children[action];
        window().currentStrategy = &result(action);
    }

    NodeInfo& result(int action) { return decision_->children[action]->strategies.begin()->second; }
    GameNode* action(int k) { return decision_->children[k]; }

    // Lists the cell's combos with this weight in every action's result (all combos of the
    // cell are live).
    void list(int cell, float weight)
    {
        window().gridCellHands[cell] = CellCombos(cell);
        window().gridCellLiveCounts[cell] = int(CellCombos(cell).size());
        for (GameNode* child : decision_->children)
            for (auto& [board, result] : child->strategies)
                for (int hand : CellCombos(cell))
                    result.absoluteWeights[hand] = weight;
    }

    // Sets a per-hand array of an action's result over a cell.
    static void set(float* values, int cell, float value)
    {
        for (int hand : CellCombos(cell))
            values[hand] = value;
    }

    template <typename Paint> QImage paint(Paint paintWith)
    {
        QImage image(window().size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintWith(painter);
        return image;
    }

    QImage paintGrid()
    {
        return paint([this](QPainter& painter) { window().DrawHadsRange(painter, 20, 40, 35, 32); });
    }

    QColor palette(int entry) const { return window().actionColours[entry]; }

private:
    std::unique_ptr<GameNode> decision_;
};

// The box of a grid cell in the window's grid.
inline QRect CellBox(int cell) { return QRect(20 + 35 * (cell / 13 + 1), 40 + 32 * (cell % 13 + 1), 35, 32); }

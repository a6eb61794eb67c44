#pragma once

#include "model/cards/Cards.h"
#include "model/ranges/HandCategory.h"
#include "model/tree/GameNode.h"
#include "model/tree/TreeContext.h"
#include "widgets/cards/HandGrid.h"

#include <QDialog>
#include <QDir>

#include <vector>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// "Edit Strategy": edits, hand by hand, how often one action of a decision is taken, on the
// temporary records of the action and its siblings (GameNode::TempStrategy). The opener fills
// those records before and stores them back only when exec() returned Accepted; the window
// never touches the stored strategies. It deletes itself when it closes.
// A range stub (a node with a range button) is edited the same way, without lock marks.
class StrategyWindow : public QDialog {
    Q_OBJECT

public:
    // Where the grid lies and how large its boxes are.
    static constexpr int kGridLeft = 20;
    static constexpr int kGridTop = 20;
    static constexpr int kCellWidth = 35;
    static constexpr int kCellHeight = 32;

    // `range` is the acting player's weight of each hand on reaching `node` (all 1.0 for a
    // range stub); `board` the five board cards, -1 for none. `node` should have a parent:
    // the window edits the children of that parent.
    StrategyWindow(GameNode* node, int board[kBoardCardCount], float range[kComboCount]);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

signals:
    // A range file was saved: whoever lists range files lists them again.
    void AddRange();

public slots:
    void PushSuitButtons();
    void DrawHadsRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY);
    void DrawLocksRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY);
    void DrawCard(QPainter& painter, int posX, int posY, int sizeX, int sizeY, int Card);
    // The grid cells at a point: a cell, both cells on a shared edge, a whole column or row
    // for its header, every cell for the corner; none outside the grid.
    std::vector<int> GetHandFromCoord(int posX, int posY, int sizeX, int sizeY, int mouseX, int mouseY);
    void PushAllCluster();
    void PushEmptyCluster();
    void UpdateStrategyCluster();
    void UpdateStrategy();
    void ChooseAlternativeTable();
    void ChooseSuit();
    void UpdateSuit();
    void UpdateCluster();
    void ChangePlayed(int nvalue);
    void PushEmpty();
    void PushFull();
    void PushAll();
    void SetPlayedHand(int hand, float played);
    void SetPlayedHands(std::vector<int> Hands, float played);
    void SetPlayedPreflopHands(std::vector<int> Hands, float played);
    void SetLockHand(int hand, bool lock);
    void SetLockHands(std::vector<int> Hands, bool lock);
    void SetLockPreflopHands(std::vector<int> Hands, float lock);
    void PushSave();
    void PushPaste();
    void PushCopy();
    void PushRoundCopy();
    std::vector<QTreeWidgetItem*> GetRanges(QDir CurDir);
    void ChooseRange(QTreeWidgetItem* item, int column);

public:
    // What a test looks at.
    GameNode* currentNode() const { return currentNode_; }
    const std::vector<int>& cellHands(int cell) const { return cellHands_[cell]; }
    bool lockMode() const { return lockMode_; }

private:
    // Weights every hand of `weights`, whatever the filters, then shows the result.
    void playAll(const float weights[kComboCount]);
    // Grid cells under a pointer in window coordinates.
    std::vector<int> cellsAt(const QPoint& point);
    // A grid edit by the button `button` (right clears, any other applies).
    void editCells(const std::vector<int>& cells, Qt::MouseButton button);
    void fillRangesTree();
    bool isRangeStub() const { return IsRangeStub(node_); }
    float appliedWeight() const;

    void createCategoryBoxes();
    void createSuitToggles();
    void createActionTable();
    void createSuitTable();
    void createWeightControls();
    void createRangeControls();

    GameNode* node_;
    BoardMask boardMask_ = 0;
    float range_[kComboCount];
    int madeClass_[kComboCount];
    int drawClass_[kComboCount];
    // Toggle 2 * suit + card: the suit allowed for the card that gives the cell's column
    // (card 0) or its row (card 1).
    bool suitToggles_[2 * kSuitCount] = {};
    GridCellHands cellHands_;
    int board_[kBoardCardCount];
    GameNode* currentNode_ = nullptr;
    NodeInfo* editedRecord_ = nullptr;
    bool lockMode_ = false;
    int dragMode_ = 0;   // 0 none, 1 left button held (apply), 2 right button held (clear)

    QCheckBox* categoryBoxes_[kHandCategoryCount] = {};
    QLabel* categoryLabels_[kHandCategoryCount] = {};
    QPushButton* suitButtons_[2 * kSuitCount] = {};
    QTableWidget* actionTable_ = nullptr;
    QTableWidget* suitTable_ = nullptr;
    QSlider* weightSlider_ = nullptr;
    QSpinBox* weightSpin_ = nullptr;
    QTreeWidget* rangesTree_ = nullptr;
    QLabel* lockLabel_ = nullptr;
    QTextEdit* rangeText_ = nullptr;
};

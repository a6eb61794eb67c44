#pragma once

#include "model/boards/BoardTypes.h"
#include "model/boards/FlopSubset.h"

#include <QDialog>

#include <memory>
#include <set>
#include <vector>

class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

// The "Board Weights Generator": edits a list of flop classes with a weight each, the flops a
// preflop calculation or an EV aggregation takes into account. Built from board types, all
// 1755 classes, a random sample, a flop-subset list, the clipboard or one board at a time.
//
// The opener passes its list, runs exec() and, only when that returns Accepted ("Apply"),
// takes resultFlops(); then it releases the window with deleteLater.
class BoardWeightWindow : public QDialog {
    Q_OBJECT

public:
    BoardWeightWindow(const FlopWeightList& flops, QWidget* parent);
    ~BoardWeightWindow() override;

    // The list "Apply" built; before that, the opener's list.
    const FlopWeightList& resultFlops() const { return result_; }

public slots:
    void PushGenerateAllButton();
    void PushClearAllButton();
    // A sample of random flops, each class weighted by how often it was drawn per flop of
    // the class, scaled to a mean weight of 1.
    void PushRandomButton();
    void PushApplyButton();
    void PushAddButton();
    // The board keeps its place; only a class not listed elsewhere may replace it.
    void PushEditButton();
    void PushDeleteButton();
    // The list as flop-subset text: "2h 2d 2s:1.0000" a line.
    void PushCopyButton();
    void PushPasteButton();
    void ChooseSubset();
    void ChooseTypesTable();
    void ChooseBoardsTable();
    void UpdateTypesTable();
    void UpdateBoardsTable();
    // The board dialog on `ctype` with the rank of column `cranks`[j] (0 = "A" ... 12 = "2")
    // chosen in row j and the weight `cweight`; `pos` -1 appends a new board, any other
    // position edits the board there. True when the list changed; on false it is as before.
    bool AddBoard(QString addTittle, int ctype, std::vector<int> cranks, float cweight, int pos);
    void DeleteBoards(std::vector<Board> bBoards);
    // Appends each board whose mask is not listed yet, with its weight, as it is given.
    void AddBoards(std::vector<Board> nboards, std::vector<float> nweights);

private:
    void createButtons();
    // Empties the list, appends the boards, refreshes both tables.
    void replaceBoards(const std::vector<Board>& nboards, const std::vector<float>& nweights);
    void replaceBoards(const FlopWeightList& flops);
    void refreshTables();

    std::set<BoardMask> listed_;   // the mask of every listed board
    std::vector<Board> boards_;
    std::vector<float> weights_;   // parallel to boards_
    FlopWeightList result_;

    QPushButton* generateAllButton_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QTableWidget* typesTable_ = nullptr;
    QTableWidget* boardsTable_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QToolButton* pasteButton_ = nullptr;
    std::unique_ptr<QMenu> subsetMenu_;
};

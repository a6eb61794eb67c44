#pragma once

#include "model/boards/BoardTypes.h"

#include <QDialog>

#include <memory>
#include <set>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

// The "Board Generator": the user builds a list of flops (by type and ranks, at random, all
// 1755 classes, from a flop-subset list, from the clipboard or one by one) and saves one
// situation file per flop through the main window, which reads the list in list order.
// The list holds one representative per class, cards in display order; it survives hiding
// and showing the window.
class BoardGeneratorWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int kRankRows = 3;

    BoardGeneratorWindow();
    ~BoardGeneratorWindow() override;

    const std::vector<Board>& generatedBoards() const { return boards_; }

signals:
    // The user chose a folder and a file-name pattern holding "%board%" for the list.
    void SaveBoards(QString FolderPath, QString PatternNames);

public slots:
    void ChangeType(int index);
    // "Checked" and "Unchecked" of a rank row tick or clear the row's 13 boxes.
    void PushCheckedButton();
    void PushUncheckedButton();
    void PushGenerateButton();
    // Adds random classes up to a number the user gives, each class drawn as often as it has
    // flops in a deck.
    void PushRandomButton();
    void PushGenerateAllButton();
    void PushClearAllButton();
    void PushSaveButton();
    void PushAddButton();
    // The edited board leaves its place; the new one goes to the end of the list.
    void PushEditButton();
    void PushDeleteButton();
    // The list as text, a board a line ("As Kd Qh").
    void PushCopyButton();
    // The list becomes the classes named on the clipboard, in order of first mention.
    void PushPasteButton();
    // The list becomes every class the clipboard does not name, by ascending mask.
    void PushExcludeButton();
    void ChooseTypesTable();
    void ChooseBoardsTable();
    // The list becomes the classes of the flop-subset list of the triggering menu entry.
    void ChooseSubset();
    // "Ok" of the save dialog takes only a pattern that holds "%board%".
    void SaveChanged(QString input);
    void UpdateTypesTable();
    void UpdateBoardsTable();
    // The board dialog on `ctype` with the rank of column `cranks`[j] (0 = "A" ... 12 = "2")
    // chosen in row j; true when the board it names was added to the end of the list. Does not
    // refresh the tables.
    bool AddBoard(QString addTittle, int ctype, std::vector<int> cranks);
    void DeleteBoards(std::vector<Board> bBoards);
    // Appends the representative of each board's class not listed yet; boards that are no
    // flop are dropped. Does not refresh the tables.
    void AddBoards(std::vector<Board> nboards);

private:
    void createRankRows();
    void createListButtons();
    // Empties the list and appends the boards, then refreshes both tables.
    void replaceBoards(const std::vector<Board>& nboards);
    void refreshTables();
    // The rank row whose "Checked" or "Unchecked" button sent the signal, or -1.
    int rankRowOfSender(QPushButton* const (&buttons)[kRankRows]) const;
    void tickRankRow(int row, bool ticked);

    std::vector<Board> boards_;
    std::set<BoardMask> listed_;   // the mask of every listed board

    QComboBox* typeBox_ = nullptr;
    QPushButton* generateButton_ = nullptr;
    QPushButton* randomButton_ = nullptr;
    QPushButton* generateAllButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QLabel* rankLabels_[kRankRows] = {};
    QPushButton* checkedButtons_[kRankRows] = {};
    QPushButton* uncheckedButtons_[kRankRows] = {};
    QCheckBox* rankBoxes_[kRankRows][kRankCount] = {};   // box k stands for rank 12 - k
    QTableWidget* typesTable_ = nullptr;
    QTableWidget* boardsTable_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QToolButton* pasteButton_ = nullptr;
    std::unique_ptr<QMenu> subsetMenu_;
    QPushButton* saveOkButton_ = nullptr;   // of the save dialog while it is open
};

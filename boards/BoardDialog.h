#pragma once

#include "model/boards/BoardTypes.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The "Add board" / "Edit board" dialog of the board windows: a board type and, in each rank
// row the type needs, one rank, no rank in two rows. For a paired type row 1 is the pair and
// row 2 the single card; for "XYZ (2-suits)" rows 1 and 2 are the suited cards. "Ok" is
// usable only when every needed row holds its rank. With a weight it also shows a weight box.
//
// The opener runs it modally and, when it is accepted, reads chosenBoards() and weight().
class BoardDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kRankRows = 3;
    static constexpr int kRankColumns = kRankCount;   // column c stands for rank 12 - c

    // Opens on `type` with, in row j, the rank of column rankColumns[j] chosen.
    BoardDialog(const QString& title, int type, const std::vector<int>& rankColumns,
                std::optional<float> weight = std::nullopt);
    // The columns, row by row, that name the class of `board` again.
    static std::vector<int> RankColumnsOf(const Board& board);

    // The boards the choice names: those Generate builds of the type from the chosen ranks.
    std::vector<Board> chosenBoards() const;
    // The weight box's value; 0 for a dialog without one.
    float weight() const;

    QRadioButton* rankButton(int row, int column) const { return rankButtons_[row][column]; }

public slots:
    // Enables the rows the type needs and, in them, every rank no other needed row holds;
    // rows the type does not need are emptied.
    void AddChangeType(int index);
    // A rank button was clicked: it becomes its row's only rank.
    void ChooseAddRadio();

private:
    void chooseRank(int row, int column);

    QComboBox* typeBox_ = nullptr;
    QLabel* rankLabels_[kRankRows] = {};
    QRadioButton* rankButtons_[kRankRows][kRankColumns] = {};
    QDoubleSpinBox* weightBox_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

/*
 * Builds the board dialog from fixed-position widgets: a type box, an optional weight box, a grid
 * of rank radio buttons and Ok/Cancel. A type change runs AddChangeType, which enables only the
 * needed rows, greys ranks another needed row holds and allows Ok only when each needed row has
 * one tick. A click reaches chooseRank through ChooseAddRadio, which makes the button its row's
 * only tick and locks its column elsewhere. chosenBoards turns ticked, enabled buttons back into
 * ranks for Generate.
 */
#include "boards/BoardDialog.h"

#include "boards/BoardListWidgets.h"
#include "widgets/controls/WidgetPlacement.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr double kMaxWeight = 10.0;

int RowTop(int row) { return 40 + 30 * row; }

} // namespace

BoardDialog::BoardDialog(const QString& title, int type, const std::vector<int>& rankColumns,
                         std::optional<float> weight)
{
    SetUpBoardWindow(this, title, 580, 180);
    PlaceWithText<QLabel>(this, QStringLiteral("Type"), {10, 10, 30, 20});
    typeBox_ = Place<QComboBox>(this, {50, 10, 100, 20});
    for (int t = 0; t < kBoardTypeCount; ++t)
        typeBox_->addItem(BoardTypeText(t));
    connect(typeBox_, SIGNAL(currentIndexChanged(int)), this, SLOT(AddChangeType(int)));
    if (weight) {
        PlaceWithText<QLabel>(this, QStringLiteral("Weight"), {160, 10, 40, 20});
        weightBox_ = Place<QDoubleSpinBox>(this, {200, 10, 60, 20});
        weightBox_->setAlignment(Qt::AlignCenter);
        weightBox_->setRange(0.0, kMaxWeight);
        weightBox_->setSingleStep(0.01);
        weightBox_->setValue(double(*weight));
    }
    for (int row = 0; row < kRankRows; ++row) {
        rankLabels_[row] = PlaceWithText<QLabel>(this, QStringLiteral("Rank%1:").arg(row + 1), {10, RowTop(row), 40, 20});
        // Rows do not exclude each other; the dialog keeps one rank per row itself.
        auto* group = new QButtonGroup(this);
        group->setExclusive(false);
        for (int column = 0; column < kRankColumns; ++column) {
            // Column 0 shows the letter of rank kRankCount - 1, so the letters run from the
            // highest rank down.
            const QString letter(QLatin1Char(RankLetter(kRankCount - 1 - column)));
            auto* button = PlaceWithText<QRadioButton>(this, letter, {50 + 40 * column, RowTop(row), 30, 20});
            group->addButton(button);
            rankButtons_[row][column] = button;
            connect(button, SIGNAL(clicked()), this, SLOT(ChooseAddRadio()));
        }
    }
    okButton_ = PlaceOkCancel(this, {180, 140, 100, 30}, {300, 140, 100, 30});

    // A direct call sets up the rows and Ok even when setCurrentIndex below leaves the index as it
    // is and so emits nothing.
    AddChangeType(TripsBoard);
    typeBox_->setCurrentIndex(type);
    // Ranks are chosen after the type is set, so chooseRank enables by the final type; entries
    // past the last row or outside the columns are skipped. For example, {0, 5} ticks column 0 in
    // row 0 and column 5 in row 1.
    for (size_t row = 0; row < rankColumns.size() && row < size_t(kRankRows); ++row)
        if (rankColumns[row] >= 0 && rankColumns[row] < kRankColumns)
            chooseRank(int(row), rankColumns[row]);
}

std::vector<int> BoardDialog::RankColumnsOf(const Board& board)
{
    std::vector<int> columns;
    // Uses the grid's mirror: with 13 ranks, rank 12 becomes column 0 and rank 0 becomes column
    // 12.
    for (int rank : GenerationRanks(board))
        columns.push_back(kRankCount - 1 - rank);
    return columns;
}

std::vector<Board> BoardDialog::chosenBoards() const
{
    std::vector<int> ranks[kRankRows];
    for (int row = 0; row < kRankRows; ++row)
        for (int column = 0; column < kRankColumns; ++column) {
            const QRadioButton* button = rankButtons_[row][column];
            if (button->isChecked() && button->isEnabled())
                ranks[row].push_back(kRankCount - 1 - column);
        }
    // Only ticked buttons that are also enabled count; Generate gets a one-element type list and
    // one rank list per row.
    return Generate({typeBox_->currentIndex()}, ranks);
}

float BoardDialog::weight() const { return weightBox_ ? float(weightBox_->value()) : 0.0f; }

void BoardDialog::AddChangeType(int index)
{
    const int needed = RankListsNeeded(index);
    auto takenElsewhere = [this, needed](int row, int column) {
        for (int other = 0; other < needed; ++other)
            if (other != row && rankButtons_[other][column]->isChecked())
                return true;
        return false;
    };
    bool complete = true;
    for (int row = 0; row < kRankRows; ++row) {
        const bool active = row < needed;
        rankLabels_[row]->setEnabled(active);
        int ticked = 0;
        for (int column = 0; column < kRankColumns; ++column) {
            QRadioButton* button = rankButtons_[row][column];
            if (!active)
                button->setChecked(false);
            // A ticked button stays enabled; an unticked one is enabled only when no other needed
            // row holds its column. With row 0 on column 2, row 1's column 2 is greyed.
            button->setEnabled(active && (button->isChecked() || !takenElsewhere(row, column)));
            ticked += button->isChecked() ? 1 : 0;
        }
        // Rows are not exclusive, so a needed row with no tick or with several ticks blocks Ok.
        if (active && ticked != 1)
            complete = false;
    }
    okButton_->setEnabled(complete);
}

void BoardDialog::ChooseAddRadio()
{
    for (int row = 0; row < kRankRows; ++row)
        for (int column = 0; column < kRankColumns; ++column)
            if (sender() == rankButtons_[row][column]) {
                chooseRank(row, column);
                return;
            }
}

void BoardDialog::chooseRank(int row, int column)
{
    // Unticks the row's other columns here, since its button group is not exclusive.
    for (int other = 0; other < kRankColumns; ++other)
        rankButtons_[row][other]->setChecked(other == column);
    AddChangeType(typeBox_->currentIndex());
    const bool active = row < RankListsNeeded(typeBox_->currentIndex());
    // Afterwards the column is locked in every other row, and the chosen button stays enabled only
    // if its row is needed.
    for (int other = 0; other < kRankRows; ++other)
        rankButtons_[other][column]->setEnabled(other == row && active);
}

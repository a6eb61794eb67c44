/*
 * Groups the hands of the current node by made-hand and draw category and lays out one checkbox
 * row per category with its share of the played weight. It also filters the grid's hands by the
 * ticked categories and fills the cards and alternatives tables. UpdateStrategyCluster fills
 * comboMadeClass, comboDrawClass and categoryHands, which both the row layout and the tick filter
 * read. The all and empty buttons tick every box and then rebuild through UpdateCluster.
 * ClearStrategyCluster hides the rows again and disables those buttons.
 */
#include "mainwindow/MainWindow.h"

#include "model/cards/HandTables.h"
#include "model/tree/StrategyLookup.h"
#include "widgets/tables/HandTableRows.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <numeric>

namespace {

constexpr int kCategoryRowsTop = 70;
constexpr int kCategoryRowHeight = 20;
constexpr int kMinClassifiedBoard = 3;

// Gives 0 instead of dividing by zero, so averages over an empty hand list come out as zeros.
double Ratio(double numerator, double denominator) { return denominator != 0 ? numerator / denominator : 0.0; }

} // namespace

void TableWindow::UpdateStrategyCluster(GameNode* nGameNode, NodeInfo* cStrategy)
{
    // The all and empty buttons are enabled even when the early returns below leave the category
    // rows as they were.
    checkAllButton->setEnabled(true);
    emptyAllButton->setEnabled(true);
    if (!nGameNode || !cStrategy)
        return;
    const std::vector<int> board = MaskToCards(nGameNode->boardMask);
    // Only boards of three up to kBoardCardCount cards are classified; any other board returns
    // before categoryHands is rebuilt.
    if (board.size() < kMinClassifiedBoard || board.size() > kBoardCardCount)
        return;
    ClassifyHands(board.data(), int(board.size()), comboMadeClass, comboDrawClass);
    const float* weights = cStrategy->absoluteWeights;

    double totalWeight = 0;
    for (auto& hands : categoryHands)
        hands.clear();
    for (int combo = 0; combo < kComboCount; ++combo) {
        // A combo with a negative made class is left out of totalWeight and of every category.
        if (comboMadeClass[combo] < 0)
            continue;
        totalWeight += weights[combo];
        categoryHands[comboMadeClass[combo]].push_back(combo);
        // Each counted combo joins two lists: its made category, and its draw category shifted
        // past the made ones by kFirstDrawCategory.
        categoryHands[comboDrawClass[combo] + kFirstDrawCategory].push_back(combo);
    }

    // One row per category with weight, made hands first, then after an empty row the draws.
    int y = kCategoryRowsTop;
    auto placeRow = [&](int category) {
        double weight = 0;
        double played = 0;
        for (int combo : categoryHands[category]) {
            weight += weights[combo];
            // Played weight is the combo's weight times how often it takes the action, so 0.4
            // weight at a 0.5 frequency adds 0.2.
            played += double(weights[combo]) * cStrategy->strategy[combo];
        }
        QCheckBox* check = categoryChecks[category];
        QLabel* label = categoryLabels[category];
        label->hide();   // its text is painted with the row
        // A category with no positive weight, NaN included, hides its checkbox and leaves y alone,
        // so the rows below close up.
        if (!(weight > 0)) {
            check->hide();
            return;
        }
        check->setGeometry(530, y, 100, kCategoryRowHeight);
        check->show();
        // The share is taken of totalWeight over all classified combos, not of the category:
        // played 1 against a total of 10 passes 10 to FigureText.
        label->setText(FigureText(played / totalWeight * 100, 2) + QLatin1Char('%'));
        label->setGeometry(610, y, 50, kCategoryRowHeight);
        y += kCategoryRowHeight;
    };
    for (int category = 0; category < kFirstDrawCategory; ++category)
        placeRow(category);
    // One empty row separates the made-hand rows from the draw rows.
    y += kCategoryRowHeight;
    for (int category = kFirstDrawCategory; category < kHandCategoryCount; ++category)
        placeRow(category);

    // The grid keeps the hands of which the made or the draw category is ticked.
    auto ticked = [this](int combo) {
        // A hand stays if either its made category or its draw category is ticked.
        return comboMadeClass[combo] >= 0
            && (categoryChecks[comboMadeClass[combo]]->isChecked()
                || categoryChecks[comboDrawClass[combo] + kFirstDrawCategory]->isChecked());
    };
    // The filter only removes hands from each grid cell; it never adds any back.
    for (auto& hands : gridCellHands)
        hands.erase(std::remove_if(hands.begin(), hands.end(), [&](int combo) { return !ticked(combo); }),
                    hands.end());
}

void TableWindow::PushAllCluster() { tickCategories(true); }

void TableWindow::PushEmptyCluster() { tickCategories(false); }

// Every box is set first, so the cluster is rebuilt once rather than once per box.
void TableWindow::tickCategories(bool ticked)
{
    for (QCheckBox* check : categoryChecks)
        check->setChecked(ticked);
    UpdateCluster();
}

void TableWindow::UpdateCluster()
{
    UpdateStrategy();
    // The cards table is rebuilt after the strategy, and repaint redraws at once instead of
    // scheduling an update.
    UpdateCards();
    repaint();
}

void TableWindow::ClearStrategyCluster()
{
    checkAllButton->setEnabled(false);
    emptyAllButton->setEnabled(false);
    for (int category = 0; category < kHandCategoryCount; ++category) {
        categoryChecks[category]->hide();
        categoryLabels[category]->hide();
    }
}

void TableWindow::UpdateCards()
{
    // Both tables are emptied first, so each early return below leaves them empty.
    for (QTableWidget* table : {cardsTable, alternativesTable}) {
        table->clearContents();
        table->setRowCount(0);
    }
    if (!currentStrategy)
        return;
    const std::vector<int> hands = ListedHands(gridCellHands, selectedHand);
    if (hands.empty())
        return;

    FillCardRows(cardsTable, hands, *currentStrategy);
}

void TableWindow::UpdateAlternativeAction(int hand)
{
    // The hand must be a valid combo index, and a node without a parent has no alternatives to
    // list.
    if (!currentNode || !currentNode->parent || hand < 0 || hand >= kComboCount)
        return;
    FillAlternatives(alternativesTable, currentNode, [hand](const NodeInfo& result) {
        // Weight and frequency are shown as percentages; EV is passed through unchanged.
        return ActionFigures{result.absoluteWeights[hand] * 100.0, result.strategy[hand] * 100.0, result.EV[hand]};
    });
}

void TableWindow::UpdateAlternativeAction(std::vector<int> hands)
{
    if (!currentNode || !currentNode->parent)
        return;
    FillAlternatives(alternativesTable, currentNode, [&hands](const NodeInfo& result) {
        double weight = 0;
        double played = 0;
        double gain = 0;   // weight of each hand by how often it takes the action
        double gainEv = 0;
        for (int hand : hands) {
            const double w = result.absoluteWeights[hand];
            const double g = double(result.strategy[hand]) * w * result.handWeights[hand];
            weight += w;
            played += result.strategy[hand] * 100.0 * w;
            gain += g;
            gainEv += g * result.EV[hand];
        }
        // Weight is the mean weight in percent over the hands, and frequency is the
        // weight-weighted mean. EV is weighted by frequency times weight times handWeights.
        // Example: weights 0.5 and 1.0 at frequencies 1 and 0 give a weight of 75 and a frequency
        // of 33.3, and the EV is the first hand's. An empty list gives zeros.
        return ActionFigures{Ratio(weight * 100, double(hands.size())), Ratio(played, weight), Ratio(gainEv, gain)};
    });
}

QString TableWindow::lockMark(int hand) const
{
    // The mark needs a locked strategy whose handMask has exactly kComboCount entries and marks
    // this hand.
    const bool locked = currentStrategy && currentStrategy->locked
        && currentStrategy->handMask.size() == std::size_t(kComboCount) && currentStrategy->handMask[hand];
    return locked ? lockImageHtml : QString();
}

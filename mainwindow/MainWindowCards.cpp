#include "mainwindow/MainWindow.h"

#include "model/cards/HandTables.h"
#include "model/tree/StrategyLookup.h"
#include "model/widgets/HandTableWidgetItem.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <numeric>

namespace {

constexpr int kCategoryRowsTop = 70;
constexpr int kCategoryRowHeight = 20;
constexpr int kMinClassifiedBoard = 3;

// The figures of one row of the alternatives table.
struct ActionFigures {
    double absolute = 0;   // percent of the hands' reach
    double played = 0;     // percent
    double ev = 0;
};

QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString SignedEv(double ev)
{
    const QString text = Fixed(ev, 3);
    return ev > 0 ? QLatin1Char('+') + text : text;
}

QTableWidgetItem* FigureItem(QTableWidgetItem* item)
{
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Fills one row per action of the decision that led into `node`; actions without a result
// leave their row empty.
void FillAlternatives(QTableWidget* table, const GameNode* node,
                      const std::function<ActionFigures(const NodeInfo&)>& figuresOf)
{
    table->setRowCount(0);
    const GameNode* decision = node->parent;
    if (decision->type == kFoldTerminal)
        return;
    table->setRowCount(int(decision->children.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        GameNode* action = decision->children[row];
        const auto found = FindStrategy(action, action->boardMask);
        if (found == action->strategies.end())
            continue;
        const ActionFigures figures = figuresOf(found->second);
        auto* name = new QTableWidgetItem(action->name);
        name->setData(Qt::UserRole, qint64(reinterpret_cast<quintptr>(action)));
        table->setItem(row, 0, name);
        table->setItem(row, 1, FigureItem(new QTableWidgetItem(Fixed(figures.absolute, 2))));
        table->setItem(row, 2, FigureItem(new QTableWidgetItem(Fixed(figures.played, 2))));
        auto* ev = FigureItem(new QTableWidgetItem(SignedEv(figures.ev)));
        if (figures.ev > 0)
            ev->setForeground(QColor(0, 128, 0));
        else if (figures.ev < 0)
            ev->setForeground(QColor(255, 0, 0));
        table->setItem(row, 3, ev);
    }
}

double Ratio(double numerator, double denominator) { return denominator != 0 ? numerator / denominator : 0.0; }

} // namespace

void TableWindow::UpdateStrategyCluster(GameNode* nGameNode, NodeInfo* cStrategy)
{
    checkAllButton->setEnabled(true);
    emptyAllButton->setEnabled(true);
    if (!nGameNode || !cStrategy)
        return;
    const std::vector<int> board = MaskToCards(nGameNode->boardMask);
    if (board.size() < kMinClassifiedBoard || board.size() > kBoardCardCount)
        return;
    ClassifyHands(board.data(), int(board.size()), comboMadeClass, comboDrawClass);
    const float* weights = cStrategy->absoluteWeights;

    double totalWeight = 0;
    for (auto& hands : categoryHands)
        hands.clear();
    for (int combo = 0; combo < kComboCount; ++combo) {
        if (comboMadeClass[combo] < 0)
            continue;
        totalWeight += weights[combo];
        categoryHands[comboMadeClass[combo]].push_back(combo);
        categoryHands[comboDrawClass[combo] + kFirstDrawCategory].push_back(combo);
    }

    // One row per category with weight, made hands first, then after an empty row the draws.
    int y = kCategoryRowsTop;
    auto placeRow = [&](int category) {
        double weight = 0;
        double played = 0;
        for (int combo : categoryHands[category]) {
            weight += weights[combo];
            played += double(weights[combo]) * cStrategy->strategy[combo];
        }
        QCheckBox* check = categoryChecks[category];
        QLabel* label = categoryLabels[category];
        label->hide();   // its text is painted with the row
        if (!(weight > 0)) {
            check->hide();
            return;
        }
        check->setGeometry(530, y, 100, kCategoryRowHeight);
        check->show();
        label->setText(Fixed(played / totalWeight * 100, 2) + QLatin1Char('%'));
        label->setGeometry(610, y, 50, kCategoryRowHeight);
        y += kCategoryRowHeight;
    };
    for (int category = 0; category < kFirstDrawCategory; ++category)
        placeRow(category);
    y += kCategoryRowHeight;
    for (int category = kFirstDrawCategory; category < kHandCategoryCount; ++category)
        placeRow(category);

    // The grid keeps the hands of which the made or the draw category is ticked.
    auto ticked = [this](int combo) {
        return comboMadeClass[combo] >= 0
            && (categoryChecks[comboMadeClass[combo]]->isChecked()
                || categoryChecks[comboDrawClass[combo] + kFirstDrawCategory]->isChecked());
    };
    for (auto& hands : gridCellHands)
        hands.erase(std::remove_if(hands.begin(), hands.end(), [&](int combo) { return !ticked(combo); }),
                    hands.end());
}

void TableWindow::PushAllCluster() { tickCategories(true); }

void TableWindow::PushEmptyCluster() { tickCategories(false); }

void TableWindow::tickCategories(bool ticked)
{
    for (QCheckBox* check : categoryChecks)
        check->setChecked(ticked);
    UpdateCluster();
}

void TableWindow::UpdateCluster()
{
    UpdateStrategy();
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
    for (QTableWidget* table : {cardsTable, alternativesTable}) {
        table->clearContents();
        table->setRowCount(0);
    }
    if (!currentStrategy)
        return;
    std::vector<int> hands;
    if (selectedHand >= 0 && selectedHand < kGridCellCount)
        hands = gridCellHands[selectedHand];
    else
        for (const auto& cellHands : gridCellHands)
            hands.insert(hands.end(), cellHands.begin(), cellHands.end());
    if (hands.empty())
        return;

    const NodeInfo& result = *currentStrategy;
    cardsTable->setSortingEnabled(false);
    cardsTable->setRowCount(int(hands.size()));
    for (int row = 0; row < int(hands.size()); ++row) {
        const int hand = hands[row];
        auto* cards = new HandTableWidgetItem;
        cards->setData(Qt::UserRole, hand);
        cardsTable->setItem(row, 0, cards);
        for (const auto& [column, value] : {std::pair(1, result.absoluteWeights[hand] * 100.0f),
                                            std::pair(2, result.strategy[hand] * 100.0f)}) {
            auto* item = new HandTableWidgetItem(Fixed(value, 2));
            item->setData(Qt::UserRole, value);
            cardsTable->setItem(row, column, FigureItem(item));
        }
        const QString ev = SignedEv(result.EV[hand]);
        auto* evItem = new HandTableWidgetItem(ev);
        evItem->setData(Qt::UserRole, ev);
        cardsTable->setItem(row, 3, FigureItem(evItem));
    }
    cardsTable->setSortingEnabled(true);
    cardsTable->selectRow(0);
}

void TableWindow::UpdateAlternativeAction(int hand)
{
    if (!currentNode || !currentNode->parent || hand < 0 || hand >= kComboCount)
        return;
    FillAlternatives(alternativesTable, currentNode, [hand](const NodeInfo& result) {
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
        return ActionFigures{Ratio(weight * 100, double(hands.size())), Ratio(played, weight), Ratio(gainEv, gain)};
    });
}

QString TableWindow::lockMark(int hand) const
{
    const bool locked = currentStrategy && currentStrategy->locked
        && currentStrategy->handMask.size() == std::size_t(kComboCount) && currentStrategy->handMask[hand];
    return locked ? lockImageHtml : QString();
}

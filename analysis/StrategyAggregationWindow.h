#pragma once

#include "model/cards/Cards.h"
#include "model/tree/RunoutFigures.h"

#include <QDialog>
#include <QString>

#include <map>
#include <vector>

class QPoint;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// "Strategy aggregation": for the decision chosen in the main window, one row per card that
// can be its street's card (turn or river) or per stored flop (flop), with a column per
// action and the two players' EVs. Choosing a row sends the card or flop back to the main
// window. The window computes nothing: it lays out the rows it is given, filters flops by
// rank, lists the suit variants of a chosen flop and exports its table as CSV. It keeps the
// rows as table items, by value.
class StrategyAggregationWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int kFilterColumnCount = 3;

    explicit StrategyAggregationWindow(QWidget* parent);

    // Street of the last table: 0 flop, 1 turn, 2 river.
    int street = 1;
    // Per stored flop and node, what the main window's runout builder gathered for the flop
    // table; emptied when the window closes.
    FlopRunoutFigures storedFlopResults;

    QTableWidget* cardsTable() const { return cardsTable_; }
    QTableWidget* flopsTable() const { return flopsTable_; }
    QPushButton* filterButton(int column, int index) const { return filterButtons_[column][index]; }

signals:
    // Put `card` on the board as the card of `street`.
    void SendCard(int street, int card);
    // Take the three cards of `cMask` as the flop.
    void SendFlopCards(qint64 cMask);

public slots:
    // One row per entry, in key order: key = card for the turn and river, canonical flop
    // index for the flop; the floats fill the action columns.
    void UpdateTable(int street, std::map<int, std::vector<float>> mapStrategies, std::vector<QString> actionNames);
    void ChooseCard();
    void ChooseFlopCards();
    void ChooseFlopFilter();
    void UpdateFlopCards();
    void UpdateFlopCardsTable();
    void CardsContextMenu(const QPoint& point);
    void PushExportCsvCardsTable();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createFilterButtons();
    // Column 0 of the cards table's current row, or null.
    QTableWidgetItem* currentKeyItem() const;
    // The table as the CSV file holds it: header, then the rows on show in display order.
    std::vector<QStringList> csvRows() const;

    QTableWidget* cardsTable_ = nullptr;
    QTableWidget* flopsTable_ = nullptr;
    QPushButton* filterButtons_[kFilterColumnCount][kRankCount] = {};
    // Per filter column the chosen button, 0 (ace) .. 12 (deuce), or -1.
    int rankFilters_[kFilterColumnCount] = {-1, -1, -1};
    // False while the cards table is being refilled, whose selection changes mean nothing.
    bool selectionLive_ = true;
};

#include "analysis/StrategyAggregationWindow.h"

#include "analysis/RightClickKeepsSelection.h"
#include "boards/FlopDelegate.h"
#include "boards/FlopTableWidgetItem.h"
#include "model/cards/HandTables.h"
#include "model/formats/TableCsv.h"
#include "widgets/controls/ToggleButtonStyle.h"
#include "widgets/tables/RichTextCell.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QItemDelegate>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <iterator>
#include <set>

namespace {

constexpr int kHeight = 345;
constexpr int kTableTop = 10;
constexpr int kTableHeight = 325;
constexpr int kRowHeight = 20;
constexpr int kActionColumnWidth = 85;
constexpr int kKeyColumnWidth = 61;
constexpr int kFlopsTableWidth = 100;
constexpr int kFilterPitch = 25;
constexpr int kFilterSize = 20;
// Flop rows carry their flop index less this under Qt::UserRole: negative, so that no flop
// row passes for a card.
constexpr int kFlopKeyOffset = kCanonicalFlopCount;
const QPoint kMenuOffset(0, 20);
const char* const kKeyCaptions[] = {"Flop", "Turn", "River"};

// Paints the card a row holds (Qt::UserRole, 0..51) as coloured card text; flop rows
// (negative values) show their own text only.
class OneCardDelegate : public QItemDelegate {
public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QItemDelegate::paint(painter, option, index);
        const int card = index.data(Qt::UserRole).toInt();
        if (card >= 0)
            DrawCellHtml(*painter, option.rect, 20, CardToHtml(card));
    }
};

// The look both tables share: whole rows chosen one at a time, fixed rows, no editing.
void SetUpTable(QTableWidget* table)
{
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setHighlightSections(false);
    // Sorted by the first column, highest first, until the user clicks another header.
    table->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    table->setSortingEnabled(true);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    KeepSelectionOnRightClick(table);
}

// Column 0 sorts by the card or flop row it holds, the other columns by value: the flop
// table's items order exactly so.
QTableWidgetItem* NewItem(const QString& text, const QVariant& value)
{
    auto* item = new FlopTableWidgetItem(text);
    item->setData(Qt::UserRole, value);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QTableWidgetItem* KeyItem(int street, int key)
{
    if (street != 0)
        return NewItem(QString(), key);
    QTableWidgetItem* item = NewItem(FlopToText(key), key - kFlopKeyOffset);
    item->setFont(QFont(QStringLiteral("Courier"), 10));
    return item;
}

// The flops that a canonical flop stands for: its suit variants, lowest mask first.
std::set<BoardMask> SuitVariants(int flopIndex)
{
    const BoardMask flop = CanonicalFlopMask(flopIndex);
    std::set<BoardMask> variants;
    for (const auto& permutation : SuitPermutations)
        variants.insert(PermuteSuits(flop, permutation));
    return variants;
}

} // namespace

StrategyAggregationWindow::StrategyAggregationWindow(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(100, kHeight);
    setWindowTitle(QStringLiteral("Strategy aggregation"));

    cardsTable_ = new QTableWidget(this);
    cardsTable_->setGeometry(10, kTableTop, 80, 265);
    SetUpTable(cardsTable_);
    cardsTable_->setItemDelegateForColumn(0, new OneCardDelegate(cardsTable_));
    connect(cardsTable_, &QTableWidget::itemSelectionChanged, this, &StrategyAggregationWindow::ChooseCard);
    connect(cardsTable_, &QWidget::customContextMenuRequested, this, &StrategyAggregationWindow::CardsContextMenu);

    // Its geometry comes with the first flop table.
    flopsTable_ = new QTableWidget(0, 1, this);
    SetUpTable(flopsTable_);
    flopsTable_->setHorizontalHeaderLabels({QStringLiteral("Cards")});
    flopsTable_->setColumnWidth(0, 82);
    flopsTable_->setItemDelegateForColumn(0, new FlopDelegate(flopsTable_));
    connect(flopsTable_, &QTableWidget::itemSelectionChanged, this, &StrategyAggregationWindow::ChooseFlopCards);

    createFilterButtons();
    hide();
}

void StrategyAggregationWindow::createFilterButtons()
{
    for (int column = 0; column < kFilterColumnCount; ++column) {
        for (int index = 0; index < kRankCount; ++index) {
            auto* button = new QPushButton(QString(QLatin1Char(RankLetter(kRankCount - 1 - index))), this);
            button->setGeometry(10 + kFilterPitch * column, 10 + kFilterPitch * index, kFilterSize, kFilterSize);
            connect(button, &QPushButton::clicked, this, &StrategyAggregationWindow::ChooseFlopFilter);
            filterButtons_[column][index] = button;
        }
    }
}

void StrategyAggregationWindow::UpdateTable(int street, std::map<int, std::vector<float>> mapStrategies,
                                            std::vector<QString> actionNames)
{
    this->street = street;
    const int actionCount = int(actionNames.size());
    const int tableWidth = kActionColumnWidth * actionCount + 80;
    if (street != 0) {
        setFixedSize(kActionColumnWidth * actionCount + 100, kHeight);
        cardsTable_->setGeometry(10, kTableTop, tableWidth, kTableHeight);
        flopsTable_->hide();
    } else {
        setFixedSize(kActionColumnWidth * actionCount + 290, kHeight);
        cardsTable_->setGeometry(90, kTableTop, tableWidth, kTableHeight);
        flopsTable_->setGeometry(kActionColumnWidth * actionCount + 180, kTableTop, kFlopsTableWidth, kTableHeight);
        flopsTable_->show();
    }

    // Clearing and refilling move the selection; only the user's choices send cards.
    selectionLive_ = false;
    cardsTable_->setSortingEnabled(false);
    cardsTable_->clearContents();
    // The header moves its sort column with inserted columns: the user's choice is kept by hand.
    QHeaderView* header = cardsTable_->horizontalHeader();
    const int sortColumn = header->sortIndicatorSection();
    const Qt::SortOrder sortOrder = header->sortIndicatorOrder();
    cardsTable_->setColumnCount(actionCount + 1);
    header->setSortIndicator(sortColumn >= 0 && sortColumn <= actionCount ? sortColumn : 0, sortOrder);
    QStringList captions{QLatin1String(kKeyCaptions[std::clamp(street, 0, 2)])};
    for (const QString& name : actionNames)
        captions << name;
    cardsTable_->setHorizontalHeaderLabels(captions);
    cardsTable_->setRowCount(int(mapStrategies.size()));
    int row = 0;
    for (const auto& [key, values] : mapStrategies) {
        cardsTable_->setItem(row, 0, KeyItem(street, key));
        for (size_t i = 0; i < size_t(actionCount); ++i) {
            // A row without a value for the column gets an empty cell, never a hole.
            QTableWidgetItem* cell = i < values.size()
                                         ? NewItem(QString::number(double(values[i]), 'f', 2), values[i])
                                         : NewItem(QString(), QVariant());
            cardsTable_->setItem(row, int(i) + 1, cell);
        }
        ++row;
    }
    cardsTable_->setColumnWidth(0, kKeyColumnWidth);
    for (int column = 1; column <= actionCount; ++column)
        cardsTable_->setColumnWidth(column, kActionColumnWidth);
    // Sorts at once by the column and order the header shows (first column, descending, until
    // the user picks another).
    cardsTable_->setSortingEnabled(true);
    selectionLive_ = true;
    UpdateFlopCards();
}

void StrategyAggregationWindow::ChooseCard()
{
    const QTableWidgetItem* key = currentKeyItem();
    if (!selectionLive_ || !key)
        return;
    if (street != 0)
        emit SendCard(street, key->data(Qt::UserRole).toInt());
    else
        UpdateFlopCardsTable();
}

void StrategyAggregationWindow::UpdateFlopCardsTable()
{
    const QTableWidgetItem* key = currentKeyItem();
    if (!key)
        return;
    const int flopIndex = key->data(Qt::UserRole).toInt() + kFlopKeyOffset;
    if (flopIndex < 0 || flopIndex >= kCanonicalFlopCount)
        return;
    const std::set<BoardMask> variants = SuitVariants(flopIndex);

    // Only the first variant is sent, once the list is complete.
    selectionLive_ = false;
    flopsTable_->clearSelection();
    flopsTable_->setSortingEnabled(false);
    flopsTable_->clearContents();
    flopsTable_->setRowCount(int(variants.size()));
    int variantRow = 0;
    for (BoardMask variant : variants) {
        auto* item = new FlopTableWidgetItem(QString());
        item->setData(Qt::UserRole, variant);
        flopsTable_->setItem(variantRow++, 0, item);
    }
    flopsTable_->setSortingEnabled(true);
    selectionLive_ = true;
    flopsTable_->selectRow(0);
}

QTableWidgetItem* StrategyAggregationWindow::currentKeyItem() const
{
    const int row = cardsTable_->currentRow();
    return row >= 0 ? cardsTable_->item(row, 0) : nullptr;
}

void StrategyAggregationWindow::ChooseFlopCards()
{
    if (!selectionLive_)
        return;
    const int row = flopsTable_->currentRow();
    if (const QTableWidgetItem* item = row >= 0 ? flopsTable_->item(row, 0) : nullptr)
        emit SendFlopCards(item->data(Qt::UserRole).toLongLong());
}

void StrategyAggregationWindow::ChooseFlopFilter()
{
    for (int column = 0; column < kFilterColumnCount; ++column) {
        for (int index = 0; index < kRankCount; ++index) {
            if (filterButtons_[column][index] == sender())
                rankFilters_[column] = rankFilters_[column] == index ? -1 : index;
        }
    }
    UpdateFlopCards();
}

void StrategyAggregationWindow::UpdateFlopCards()
{
    for (int column = 0; column < kFilterColumnCount; ++column)
        for (int index = 0; index < kRankCount; ++index)
            filterButtons_[column][index]->setStyleSheet(ToggleButtonStyle(rankFilters_[column] == index));
    for (auto& column : filterButtons_)
        for (QPushButton* button : column)
            button->setVisible(street == 0);
    if (street != 0)
        return;

    // A row stays when its flop holds at least as many cards of each rank as the filters ask.
    int need[kRankCount] = {};
    for (int filter : rankFilters_)
        if (filter != -1)
            ++need[kRankCount - 1 - filter];
    for (int row = 0; row < cardsTable_->rowCount(); ++row) {
        const QTableWidgetItem* key = cardsTable_->item(row, 0);
        const int flopIndex = key ? key->data(Qt::UserRole).toInt() + kFlopKeyOffset : -1;
        if (flopIndex < 0 || flopIndex >= kCanonicalFlopCount)
            continue;
        int have[kRankCount] = {};
        for (int card : CanonicalFlops[flopIndex])
            ++have[CardRank(card)];
        bool hidden = false;
        for (int rank = 0; rank < kRankCount; ++rank)
            hidden = hidden || need[rank] > have[rank];
        cardsTable_->setRowHidden(row, hidden);
    }
}

void StrategyAggregationWindow::CardsContextMenu(const QPoint& point)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("Export Table to CSV")), &QAction::triggered, this,
            &StrategyAggregationWindow::PushExportCsvCardsTable);
    menu->popup(cardsTable_->mapToGlobal(point) + kMenuOffset);
}

void StrategyAggregationWindow::PushExportCsvCardsTable()
{
    TableCsv::Save(csvRows());
}

std::vector<QStringList> StrategyAggregationWindow::csvRows() const
{
    QStringList header;
    for (int column = 0; column < cardsTable_->columnCount(); ++column) {
        const QTableWidgetItem* caption = cardsTable_->horizontalHeaderItem(column);
        header << CsvTextCell(caption ? caption->text() : QString());
    }
    std::vector<QStringList> rows{header};
    for (int row = 0; row < cardsTable_->rowCount(); ++row) {
        if (cardsTable_->isRowHidden(row))
            continue;
        QStringList cells;
        for (int column = 0; column < cardsTable_->columnCount(); ++column) {
            const QTableWidgetItem* item = cardsTable_->item(row, column);
            const QString text = item ? item->text() : QString();
            // Column 0 names the row: a flop by its text; a card, which is painted and has no
            // text, by the card's name. The other columns are numbers.
            if (column == 0)
                cells << CsvTextCell(item && street != 0 ? CardToString(item->data(Qt::UserRole).toInt()) : text);
            else
                cells << QString(text).replace(QLatin1Char('.'), QLatin1Char(','));
        }
        rows.push_back(cells);
    }
    return rows;
}

void StrategyAggregationWindow::closeEvent(QCloseEvent* event)
{
    storedFlopResults.clear();
    QDialog::closeEvent(event);
}

/*
 * Shows each player's EV on every suit variant of the stored flops, and averages the chosen
 * player's per-hand EV over the flop rows the user selects. The constructor copies the ranges and
 * records, then UpdateFlops turns each stored flop into one row per distinct suit variant and
 * records in flopVariants which stored flop and permutation each row came from. Every selection
 * change ends in ChooseFlopsTable, which sums the selected rows into handEv and handWeight. It
 * then calls UpdateCards, which regroups the current player's hands into grid cells, refills the
 * hands table and player averages, and repaints the grid. Weight lists, from the menu or the
 * editor, set row weights by flop class and select the matching rows. They do this inside
 * changeSelection, which mutes the aggregation through selectionLive until the selection is final.
 */
#include "analysis/EvAggregationWindow.h"

#include "analysis/RightClickKeepsSelection.h"
#include "boards/BoardWeightWindow.h"
#include "boards/FlopDelegate.h"
#include "boards/FlopSubsetMenu.h"
#include "boards/FlopTableWidgetItem.h"
#include "model/cards/HandTables.h"
#include "model/formats/TableCsv.h"
#include "model/settings/UserInterface.h"
#include "widgets/tables/HandDelegate.h"
#include "widgets/tables/HandTableWidgetItem.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <numeric>
#include <random>

namespace {

constexpr int kWindowWidth = 1060;
constexpr int kWindowHeight = 460;
constexpr int kRowHeight = 20;
// The grid origin and cell size go both to DrawHadsRange in paintEvent and to GetHandFromCoord in
// mouseReleaseEvent, so a click hits the cell drawn under it only while both calls use these same
// values.
constexpr int kGridX = 20;
constexpr int kGridY = 20;
constexpr int kCellWidth = 35;
constexpr int kCellHeight = 30;
// ChooseFlopsTable divides the number of selected cells by this to count selected rows. That
// division is exact because rows are only ever selected whole.
constexpr int kFlopColumnCount = 5;
constexpr int kWeightColumn = 4;
constexpr int kHandTextIndent = 14;
constexpr int kMenuDrop = 20;

const QString kExportText = QStringLiteral("Export Table to CSV");

// A player without hands on the flops (Player3 of a heads-up spot) has no EV: an empty cell.
QString Decimals3(double value) { return std::isnan(value) ? QString() : QString::number(value, 'f', 3); }

// A table as both of the window's tables are: rows of 20 pixels, whole rows selected, no
// editing, sorting on, context menus left to the window.
QTableWidget* CreateTable(QWidget* parent, const QStringList& headers, const std::vector<int>& widths,
                          const QRect& geometry)
{
    auto* table = new QTableWidget(0, headers.size(), parent);
    table->setGeometry(geometry);
    table->setHorizontalHeaderLabels(headers);
    for (int column = 0; column < int(widths.size()); ++column)
        table->setColumnWidth(column, widths[size_t(column)]);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setHighlightSections(false);
    table->setSortingEnabled(true);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    KeepSelectionOnRightClick(table);
    return table;
}

// The text is rounded to three decimals, while the exact float stays under Qt::UserRole.
// ChooseFlopsTable and both CSV exports read that data, not the text. The item is returned so it
// can go straight into setItem, and UpdateWeights also reuses it on an item already in the table.
QTableWidgetItem* ValueItem(QTableWidgetItem* item, float value, Qt::Alignment alignment)
{
    item->setText(Decimals3(value));
    item->setData(Qt::UserRole, value);
    item->setTextAlignment(int(alignment));
    return item;
}

// Where each hand goes when the suits of its cards are renamed by permutation p.
std::vector<int> PermutedCombos(int p)
{
    // The rank is kept and only the suit is renamed through the permutation's table.
    auto moved = [p](int card) { return MakeCard(CardRank(card), SuitPermutations[p][CardSuit(card)]); };
    std::vector<int> combos(kComboCount);
    // combos[c] is the hand made of combo c's two cards with renamed suits. ChooseFlopsTable uses
    // it to credit a stored flop's result for a hand to the matching hand on the listed variant.
    for (int combo = 0; combo < kComboCount; ++combo)
        combos[size_t(combo)] = ComboIndexOfCards[moved(ComboCards[combo][0])][moved(ComboCards[combo][1])];
    return combos;
}

// The class key of a flop: its canonical flop's mask, or 0 for a mask that is no flop.
BoardMask CanonicalMaskOf(BoardMask flop)
{
    const auto row = FlopIndexMap.constFind(flop);
    // A mask missing from FlopIndexMap gives 0, which UpdateWeights reads as false and skips.
    return row == FlopIndexMap.constEnd() ? 0 : CanonicalFlopMask(row.value());
}

// White moved towards `target` by `fraction` in every channel.
QColor TowardsFromWhite(const QColor& target, double fraction)
{
    // A fraction of 0 gives 255 (white) and 1 gives the target channel. For a channel of 166 at
    // fraction 0.5: 255 - 89 * 0.5 = 210.5, truncated to 210.
    auto channel = [fraction](int to) { return int(255 - (255 - to) * fraction); };
    return QColor(channel(target.red()), channel(target.green()), channel(target.blue()));
}

QString CardsText(BoardMask mask)
{
    // The cards come in MaskToCards order, joined by spaces; both CSV exports write flops and
    // hands this way.
    QStringList cards;
    for (int card : MaskToCards(mask))
        cards << CardToString(card);
    return cards.join(QLatin1Char(' '));
}

} // namespace

EvAggregationWindow::EvAggregationWindow(const PlayerRanges& startRanges, const FlopEvMap& records, QWidget* parent)
    : QDialog(parent), flopEvs(records)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWindowWidth, kWindowHeight);
    setWindowTitle(QStringLiteral("Ev Aggregation"));
    // Copies all players' ranges as one block of kPlayerCount * kComboCount floats, which assumes
    // PlayerRanges is laid out contiguously.
    std::copy(&startRanges[0][0], &startRanges[0][0] + kPlayerCount * kComboCount, &ranges[0][0]);

    createTables();
    createPlayerRows();
    createSelectionControls();

    // Every canonical flop starts at weight 1. The weight editor opens with these until a list
    // replaces them.
    for (int flop = 0; flop < kCanonicalFlopCount; ++flop)
        flopWeights.push_back({CanonicalFlopMask(flop), 1.0f});
    // Must run after every control exists, since it sets randomCount's range and countLabel's
    // text. With nothing selected yet, no hand has weight, so UpdateCards returns early and the
    // player averages stay blank.
    UpdateFlops();
    show();
}

void EvAggregationWindow::createTables()
{
    handsTable = CreateTable(this, {QStringLiteral("Hand"), QStringLiteral("EV")}, {71, 55}, {540, 20, 145, 345});
    // Only one hand row at a time. Selecting one drives nothing, since ChooseHandsTable is empty.
    handsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* hands = new HandDelegate(nullptr, handsTable);
    hands->textOffset = kHandTextIndent;
    handsTable->setItemDelegateForColumn(0, hands);

    flopsTable = CreateTable(this,
                             {QStringLiteral("Flop"), QStringLiteral("EV 1"), QStringLiteral("EV 2"),
                              QStringLiteral("EV 3"), QStringLiteral("Weight")},
                             {81, 55, 55, 55, 60}, {705, 20, 325, 345});
    // Several flops can be selected at once; each selected row is one term of the aggregate.
    flopsTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    flopsTable->setItemDelegateForColumn(0, new FlopDelegate(flopsTable));
    // Flops are listed by their mask until the user sorts otherwise.
    flopsTable->sortByColumn(0, Qt::AscendingOrder);

    connect(handsTable, SIGNAL(itemSelectionChanged()), this, SLOT(ChooseHandsTable()));
    connect(flopsTable, SIGNAL(itemSelectionChanged()), this, SLOT(ChooseFlopsTable()));
    for (QTableWidget* table : {handsTable, flopsTable})
        connect(table, SIGNAL(customContextMenuRequested(const QPoint&)), this, SLOT(TableContexMenu(const QPoint&)));
}

void EvAggregationWindow::createPlayerRows()
{
    for (int player = 0; player < kPlayerCount; ++player) {
        // Rows sit 20 pixels apart, starting below the tables, which end at y 365.
        const int y = 380 + 20 * player;
        playerButtons[player] = new QRadioButton(QStringLiteral("Player%1 EV").arg(player + 1), this);
        playerButtons[player]->setGeometry(540, y, 100, 15);
        connect(playerButtons[player], SIGNAL(clicked()), this, SLOT(ChoosePlayer()));
        playerEvLabels[player] = new QLabel(this);
        playerEvLabels[player]->setGeometry(610, y, 55, 15);
        playerEvLabels[player]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // This matches currentPlayer's initial 0. Each click then runs ChoosePlayer, which looks for
    // the checked button.
    playerButtons[0]->setChecked(true);
}

void EvAggregationWindow::createSelectionControls()
{
    auto* caption = new QLabel(QStringLiteral("Current selected flops"), this);
    // Wider than 100 pixels, or the program's font cuts the caption; the count stays clear.
    caption->setGeometry(705, 380, 120, 20);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    countLabel = new QLabel(this);
    countLabel->setGeometry(930, 380, 100, 20);
    countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Its range depends on the row count and is set by UpdateFlops.
    randomCount = new QSpinBox(this);
    randomCount->setGeometry(705, 410, 50, 20);
    randomCount->setAlignment(Qt::AlignCenter);
    randomButton = new QPushButton(QStringLiteral("Random"), this);
    randomButton->setGeometry(765, 410, 75, 20);
    connect(randomButton, SIGNAL(clicked()), this, SLOT(PushChooseRandom()));
    allButton = new QPushButton(QStringLiteral("All"), this);
    allButton->setGeometry(850, 410, 75, 20);
    connect(allButton, SIGNAL(clicked()), this, SLOT(PushChooseAll()));

    weightButton = new QToolButton(this);
    weightButton->setText(QStringLiteral("Weight"));
    weightButton->setGeometry(935, 410, 95, 20);
    // Clicking the button's face runs PushWeight; its arrow opens the folder's lists, each of
    // which runs ChooseWeight.
    weightButton->setPopupMode(QToolButton::MenuButtonPopup);
    QMenu* lists = CreateMenuFlops(QDir(QStringLiteral("FlopSubset")), weightButton);
    // The folder menu belongs to nobody; the window takes it.
    lists->setParent(this, lists->windowFlags());
    weightButton->setMenu(lists);
    connect(weightButton, SIGNAL(clicked()), this, SLOT(PushWeight()));
}

QMenu* EvAggregationWindow::CreateMenuFlops(QDir CurDir, QToolButton* parent)
{
    // Every action of the menu triggers ChooseWeight on this window, which reads the list named in
    // the action's data.
    return ::CreateMenuFlops(CurDir, parent, this, SLOT(ChooseWeight()));
}

// The first stored flop and permutation to reach a variant mask claim it, and later ones are
// skipped. So each distinct variant is listed once, and a flop that several permutations map onto
// the same mask gets fewer rows than there are permutations.
void EvAggregationWindow::UpdateFlops()
{
    struct Row {
        BoardMask stored;
        BoardMask variant;
    };
    std::vector<Row> rows;
    flopVariants.clear();
    for (const auto& [stored, record] : flopEvs) {
        for (int p = 0; p < kSuitPermutationCount; ++p) {
            const BoardMask variant = PermuteSuits(stored, SuitPermutations[p]);
            if (flopVariants.count(variant))
                continue;
            flopVariants[variant] = {stored, p};
            rows.push_back({stored, variant});
        }
    }

    flopsTable->clearContents();
    flopsTable->setRowCount(0);
    // Sorting stays off while filling; otherwise each setItem could move a row and later items
    // would land in the wrong rows.
    flopsTable->setSortingEnabled(false);
    flopsTable->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row)
        fillFlopRow(row, rows[size_t(row)].stored, rows[size_t(row)].variant);
    flopsTable->setSortingEnabled(true);
    // The lower bound stays at 1 even when there are no rows.
    randomCount->setRange(1, std::max(1, int(rows.size())));
    // Resetting the row count drops the selection, so this aggregation sees no selected flops.
    ChooseFlopsTable();
}

void EvAggregationWindow::fillFlopRow(int row, BoardMask stored, BoardMask variant)
{
    auto* flop = new FlopTableWidgetItem();
    // The variant mask under UserRole is the key into flopVariants for aggregation, weights and
    // export.
    flop->setData(Qt::UserRole, qlonglong(variant));
    flopsTable->setItem(row, 0, flop);
    const EvAggregationRecord& record = flopEvs.at(stored);
    // A variant row shows its stored flop's player EVs as they are; only the hands are remapped,
    // in ChooseFlopsTable.
    for (int player = 0; player < kPlayerCount; ++player)
        flopsTable->setItem(row, 1 + player,
                            ValueItem(new FlopTableWidgetItem(), record.playerEV[player], Qt::AlignCenter));
    flopsTable->setItem(row, kWeightColumn, ValueItem(new FlopTableWidgetItem(), 1.0f, Qt::AlignCenter));
}

void EvAggregationWindow::ChooseHandsTable() {}

void EvAggregationWindow::ChooseFlopsTable()
{
    // Muted by changeSelection until its command has finished.
    if (!selectionLive)
        return;
    // The sums start over on each call, so the result depends only on the current selection and
    // weights.
    std::fill_n(&handEv[0][0], kPlayerCount * kComboCount, 0.0f);
    std::fill_n(&handWeight[0][0], kPlayerCount * kComboCount, 0.0f);
    int selectedCells = 0;
    for (const QTableWidgetItem* item : flopsTable->selectedItems()) {
        ++selectedCells;
        // Each selected row has one item in column 0, so each flop is added once however many of
        // its cells are selected.
        if (item->column() != 0)
            continue;
        const FlopVariant& variant = flopVariants.at(item->data(Qt::UserRole).toLongLong());
        const EvAggregationRecord& record = flopEvs.at(variant.storedFlop);
        const float flopWeight = flopsTable->item(item->row(), kWeightColumn)->data(Qt::UserRole).toFloat();
        const std::vector<int> moved = PermutedCombos(variant.permutation);
        for (int player = 0; player < kPlayerCount; ++player) {
            for (int combo = 0; combo < kComboCount; ++combo) {
                const int to = moved[size_t(combo)];
                // Each hand's EV is averaged with weight handWeight × flop weight. For EV 2 at
                // weight 0.5 on a flop weighted 1, and EV -1 at weight 1 on a flop weighted 2: (1
                // - 2) / (0.5 + 2) = -0.4.
                handEv[player][to] += record.EV[player][combo] * record.handWeights[player][combo] * flopWeight;
                handWeight[player][to] += record.handWeights[player][combo] * flopWeight;
            }
        }
    }
    for (int player = 0; player < kPlayerCount; ++player)
        for (int combo = 0; combo < kComboCount; ++combo)
            if (handWeight[player][combo] > 0.0f)
                handEv[player][combo] /= handWeight[player][combo];
    // For example, 15 selected cells over 5 columns reads "3/N", where N is the number of listed
    // rows.
    countLabel->setText(QStringLiteral("%1/%2").arg(selectedCells / kFlopColumnCount).arg(flopsTable->rowCount()));
    UpdateCards();
}

void EvAggregationWindow::collectGridCells()
{
    const int p = currentPlayer;
    for (int column = 0; column < kGridSide; ++column) {
        for (int row = 0; row < kGridSide; ++row) {
            std::vector<int>& hands = gridCells[column * kGridSide + row];
            hands.clear();
            for (int s = 0; s < kSuitCount; ++s) {
                for (int t = 0; t < kSuitCount; ++t) {
                    // Diagonal cells are pairs, with each unordered suit pair taken once (s < t).
                    // Cells with row < column hold suited hands, and the rest hold offsuit hands
                    // in every suit order.
                    const bool wanted = column == row ? s < t : row < column ? s == t : s != t;
                    if (!wanted)
                        continue;
                    const int combo = ComboIndexOfCards[GridCard(column, s)][GridCard(row, t)];
                    // A hand is kept only if it has weight on the selected flops and is in the
                    // player's range.
                    if (handWeight[p][combo] * ranges[p][combo] > 0.0f)
                        hands.push_back(combo);
                }
            }
        }
    }
}

std::vector<int> EvAggregationWindow::listedHands() const
{
    // If a grid cell is chosen, only its hands are listed; otherwise the hands of all cells are
    // listed in cell order.
    if (selectedCell >= 0 && selectedCell < kGridCellCount)
        return gridCells[selectedCell];
    std::vector<int> hands;
    for (const std::vector<int>& cell : gridCells)
        hands.insert(hands.end(), cell.begin(), cell.end());
    return hands;
}

void EvAggregationWindow::UpdateCards()
{
    collectGridCells();
    const std::vector<int> hands = listedHands();
    // Nothing to list: the table and the averages keep what they show.
    if (hands.empty())
        return;
    // Sorting stays off while the rows are rewritten, for the same reason as in UpdateFlops.
    handsTable->setSortingEnabled(false);
    handsTable->setRowCount(int(hands.size()));
    for (int row = 0; row < int(hands.size()); ++row) {
        const int hand = hands[size_t(row)];
        auto* handItem = new HandTableWidgetItem();
        handItem->setData(Qt::UserRole, hand);
        handsTable->setItem(row, 0, handItem);
        handsTable->setItem(row, 1, ValueItem(new HandTableWidgetItem(), handEv[currentPlayer][hand],
                                              Qt::AlignRight | Qt::AlignVCenter));
    }
    handsTable->setSortingEnabled(true);
    // The first row after sorting is selected.
    handsTable->selectRow(0);
    showPlayerAverages();
    repaint();
}

void EvAggregationWindow::showPlayerAverages()
{
    for (int player = 0; player < kPlayerCount; ++player) {
        double weighted = 0.0;
        double total = 0.0;
        for (int combo = 0; combo < kComboCount; ++combo) {
            // Weights each hand by range × flop weight, the same product that the hands export
            // lists as "Outcomes".
            const float outcomes = ranges[player][combo] * handWeight[player][combo];
            weighted += double(outcomes * handEv[player][combo]);
            total += double(outcomes);
        }
        // When a player has no weighted hands, 0 / 0 gives NaN, and Decimals3 shows an empty cell.
        playerEvLabels[player]->setText(Decimals3(weighted / total));
    }
}

void EvAggregationWindow::ChoosePlayer()
{
    // The selected cell is kept, so the grid and list switch player for the same cell.
    for (int player = 0; player < kPlayerCount; ++player)
        if (playerButtons[player]->isChecked())
            currentPlayer = player;
    UpdateCards();
}

template <typename Command> void EvAggregationWindow::changeSelection(Command command)
{
    // Clearing and then selecting can emit several itemSelectionChanged signals. With them muted,
    // only the single call below aggregates, and it sees the final selection.
    selectionLive = false;
    command();
    selectionLive = true;
    ChooseFlopsTable();
}

void EvAggregationWindow::selectRows(const std::vector<int>& rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(flopsTable->model()->index(row, 0), flopsTable->model()->index(row, kFlopColumnCount - 1));
    flopsTable->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void EvAggregationWindow::UpdateWeights()
{
    // Flop lists and stored flops meet by class, whatever suits either names a flop with.
    std::map<BoardMask, float> weights;
    for (const FlopWeight& flop : flopWeights)
        if (const BoardMask key = CanonicalMaskOf(flop.mask))
            weights.emplace(key, flop.weight);   // the first weight of a class counts

    changeSelection([&] {
        flopsTable->clearSelection();
        // Sorting waits, or a row whose weight changes would move under the loop.
        flopsTable->setSortingEnabled(false);
        std::vector<int> rows;
        // Each row's weight comes from the class of its stored flop, so every variant of that flop
        // gets the same weight. Rows whose class is not in the list keep their old weight and stay
        // unselected.
        for (int row = 0; row < flopsTable->rowCount(); ++row) {
            const BoardMask variant = flopsTable->item(row, 0)->data(Qt::UserRole).toLongLong();
            const auto weight = weights.find(CanonicalMaskOf(flopVariants.at(variant).storedFlop));
            if (weight == weights.end())
                continue;
            ValueItem(flopsTable->item(row, kWeightColumn), weight->second, Qt::AlignCenter);
            rows.push_back(row);
        }
        // The row indexes stay valid here because sorting is still off.
        selectRows(rows);
        flopsTable->setSortingEnabled(true);
    });
}

void EvAggregationWindow::ChooseWeight()
{
    // Only an action from the flop-list menu supplies a list. Its data names the file that
    // ReadFlops reads, and the result replaces the whole weight list.
    const auto* action = qobject_cast<const QAction*>(sender());
    if (!action)
        return;
    flopWeights = ReadFlops(action->data().toString());
    UpdateWeights();
}

// The weight editor on a copy of the weights; only an applied list replaces them.
void EvAggregationWindow::PushWeight()
{
    auto* weightWindow = new BoardWeightWindow(flopWeights, this);
    const bool applied = UserInterface::instance().execDialog(weightWindow) == QDialog::Accepted;
    if (applied)
        flopWeights = weightWindow->resultFlops();
    // Deleted only after the result has been read.
    weightWindow->deleteLater();
    if (applied)
        UpdateWeights();
}

void EvAggregationWindow::PushChooseRandom()
{
    flopsTable->setFocus();
    changeSelection([this] {
        flopsTable->clearSelection();
        std::vector<int> rows(size_t(flopsTable->rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        // Seeded from the clock, so each press draws a new sample.
        std::mt19937 generator(unsigned(std::chrono::system_clock::now().time_since_epoch().count()));
        std::shuffle(rows.begin(), rows.end(), generator);
        // The shuffled indexes are distinct, so this picks min(spin value, row count) different
        // rows. For example, 3 of 10 rows.
        rows.resize(std::min(rows.size(), size_t(randomCount->value())));
        selectRows(rows);
    });
}

void EvAggregationWindow::PushChooseAll()
{
    flopsTable->setFocus();
    changeSelection([this] { flopsTable->selectAll(); });
}

void EvAggregationWindow::TableContexMenu(const QPoint& point)
{
    auto* table = qobject_cast<QTableWidget*>(sender());
    if (table != flopsTable && table != handsTable)
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The action exports the table the menu was opened on.
    menu->addAction(kExportText, this,
                    table == flopsTable ? &EvAggregationWindow::PushExportCsvFlopsTable
                                        : &EvAggregationWindow::PushExportCsvHandsTable);
    menu->popup(table->mapToGlobal(point) + QPoint(0, kMenuDrop));
}

void EvAggregationWindow::PushExportCsvFlopsTable()
{
    std::vector<QStringList> rows{
        {QStringLiteral("Flop"), QStringLiteral("EV 1"), QStringLiteral("EV 2"), QStringLiteral("EV 3"),
         QStringLiteral("Weight")}};
    for (int row = 0; row < flopsTable->rowCount(); ++row) {
        // Rows are written in their current sorted order. Flops appear as the variant's cards, and
        // the EV and weight columns come from the exact UserRole values.
        QStringList cells{CardsText(flopsTable->item(row, 0)->data(Qt::UserRole).toLongLong())};
        for (int column = 1; column < kFlopColumnCount; ++column)
            cells << TableCsv::Number(flopsTable->item(row, column)->data(Qt::UserRole).toFloat(), 3);
        rows.push_back(cells);
    }
    TableCsv::Save(rows);
}

void EvAggregationWindow::PushExportCsvHandsTable()
{
    std::vector<QStringList> rows{{QStringLiteral("Hand"), QStringLiteral("EV"), QStringLiteral("Outcomes")}};
    for (int row = 0; row < handsTable->rowCount(); ++row) {
        const int hand = handsTable->item(row, 0)->data(Qt::UserRole).toInt();
        // Counts the current player's hand by range times aggregated weight.
        const float outcomes = ranges[currentPlayer][hand] * handWeight[currentPlayer][hand];
        rows.push_back({CardsText(ComboMasks[hand]),
                        TableCsv::Number(handsTable->item(row, 1)->data(Qt::UserRole).toFloat(), 3),
                        TableCsv::Number(outcomes, 3)});
    }
    TableCsv::Save(rows);
}

float EvAggregationWindow::cellValue(int cell) const
{
    double weighted = 0.0;
    double total = 0.0;
    // Weighted by the aggregated weight alone, without the range; DrawHadsRange only calls it for
    // non-empty cells.
    for (int hand : gridCells[cell]) {
        weighted += double(handWeight[currentPlayer][hand] * handEv[currentPlayer][hand]);
        total += double(handWeight[currentPlayer][hand]);
    }
    return float(weighted / total);
}

void EvAggregationWindow::DrawHadsRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY)
{
    painter.save();
    DrawGridFrame(painter, sx, sy, sizeX, sizeY);

    float values[kGridCellCount] = {};
    // Both start at 0.01; least stays positive until the first negative value replaces it. Later
    // negatives lower it through std::min.
    float most = 0.01f;    // the largest positive value
    float least = 0.01f;   // the smallest negative value, while there is one
    for (int cell = 0; cell < kGridCellCount; ++cell) {
        if (gridCells[cell].empty())
            continue;
        values[cell] = cellValue(cell);
        if (std::isnan(values[cell]))
            continue;
        if (values[cell] > 0.0f)
            most = std::max(most, values[cell]);
        else if (values[cell] < 0.0f)
            least = least > 0.0f ? values[cell] : std::min(least, values[cell]);
    }
    for (int cell = 0; cell < kGridCellCount; ++cell) {
        if (gridCells[cell].empty())
            continue;
        // A NaN cell is drawn as 0.
        const float value = std::isnan(values[cell]) ? 0.0f : values[cell];
        const QRect box = GridCellBox(sx, sy, sizeX, sizeY, cell);
        // Colour depth is the value's share of the extreme on its side. With most 2.0, a cell of
        // 0.5 gets fraction 0.25. A value of 0 gives fraction 0 on the red branch, which is white.
        const QColor fill = value > 0.0f ? TowardsFromWhite(QColor(166, 255, 165), value / most)
                                         : TowardsFromWhite(QColor(255, 165, 166), value / least);
        painter.fillRect(box, fill);
        DrawCellTexts(painter, box, cell, Decimals3(value));
    }
    DrawGridLines(painter, sx, sy, sizeX, sizeY);
    // The red frame is drawn only while the chosen cell still has hands.
    if (selectedCell >= 0 && selectedCell < kGridCellCount && !gridCells[selectedCell].empty()) {
        painter.setPen(QPen(Qt::red, 2));
        painter.drawRect(GridCellBox(sx, sy, sizeX, sizeY, selectedCell));
    }
    painter.restore();
}

int EvAggregationWindow::GetHandFromCoord(int posX, int posY, int sizeX, int sizeY, int mouseX, int mouseY)
{
    int found = -1;
    for (int column = 0; column < kGridSide; ++column) {
        for (int row = 0; row < kGridSide; ++row) {
            // Cells begin one cell size in from posX and posY. With posX 20 and sizeX 35, column 0
            // covers x 55 to 90. Both bounds are inclusive, so a border point such as x 90 fits
            // two columns, and the later loop step (column 1) wins.
            const bool inX = posX + (column + 1) * sizeX <= mouseX && mouseX <= posX + (column + 2) * sizeX;
            const bool inY = posY + (row + 1) * sizeY <= mouseY && mouseY <= posY + (row + 2) * sizeY;
            const int cell = column * kGridSide + row;
            // Empty cells can't be picked.
            if (inX && inY && !gridCells[cell].empty())
                found = cell;
        }
    }
    return found;
}

void EvAggregationWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int cell = GetHandFromCoord(kGridX, kGridY, kCellWidth, kCellHeight, event->x(), event->y());
    // Clicking the chosen cell again, an empty cell, or outside the grid gives -1, which clears
    // the choice.
    selectedCell = cell == selectedCell ? -1 : cell;
    UpdateCards();
}

void EvAggregationWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawHadsRange(painter, kGridX, kGridY, kCellWidth, kCellHeight);
}

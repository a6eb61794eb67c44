/*
 * A dialog for picking board cards from a grid of every card, with kSlotCount board places at the
 * top; flop mode adds a list of flops to pick from and an optional filter. boardCards_ holds a
 * card or kNoCard per place, and nextSlot_ the place the next grid click fills, or -1 when none is
 * free. After each click or pick, UpdateCards packs the cards to the front and recomputes
 * nextSlot_, and boardChanged adds FilterFlops and a repaint. Painting and hit-testing use the
 * same geometry constants.
 */
#include "boards/ChooseBoardWindow.h"

#include "boards/FlopDelegate.h"
#include "boards/FlopTableWidgetItem.h"
#include "model/cards/HandTables.h"
#include "widgets/cards/CardFace.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <set>

namespace {

constexpr int kCardWidth = 40;
constexpr int kCardHeight = 60;
// With 40-pixel cards a 10-pixel gap separates neighbours, so no click point lies on two cards.
constexpr int kCardPitchX = 50;   // board places and grid columns repeat at this distance
constexpr int kCardPitchY = 70;   // grid rows repeat at this distance
// Board places, left edges from here, in a row at the top.
constexpr int kSlotsLeft = 220;
constexpr int kSlotsTop = 10;
// The grid: column c holds rank 12 - c, row k suit k.
constexpr int kGridLeft = 20;
constexpr int kGridTop = 80;

// Grid place (column, row) maps to display index column * kSuitCount + row, so the suits of one
// column are consecutive indices.
int CardOfGridPlace(int column, int row) { return CardOfDisplayIndex(column * kSuitCount + row); }

// Place 1 spans x 270 to 310 and y 10 to 70.
QRect SlotRect(int slot)
{
    return QRect(kSlotsLeft + kCardPitchX * slot, kSlotsTop, kCardWidth, kCardHeight);
}

QPoint SlotCentre(int slot)
{
    // DrawCard takes centres, so place 1 is drawn around (290, 40).
    return QPoint(kSlotsLeft + kCardWidth / 2 + kCardPitchX * slot, kSlotsTop + kCardHeight / 2);
}

QPoint GridCentre(int column, int row)
{
    // Column 2, row 1 is drawn around (140, 180).
    return QPoint(kGridLeft + kCardWidth / 2 + kCardPitchX * column,
                  kGridTop + kCardHeight / 2 + kCardPitchY * row);
}

// Both edges belong to the card.
bool Within(int value, int low, int size) { return value >= low && value <= low + size; }

BoardMask FlopOfRow(const QTableWidget* table, int row)
{
    // UpdateFlops stored each row's flop mask under Qt::UserRole of column 0.
    return table->item(row, 0)->data(Qt::UserRole).toLongLong();
}

} // namespace

ChooseBoardWindow::ChooseBoardWindow(const int board[kSlotCount], int flag,
                                     const std::map<BoardMask, QString>* pathFlops,
                                     QWidget* parent)
    : QDialog(parent), flag_(flag == FlopMode ? FlopMode : BoardMode)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(680, 400);
    setWindowTitle(QStringLiteral("Choose Board"));

    // Places keep the caller's order, gaps included, until the first change.
    for (int slot = 0; slot < kSlotCount; ++slot)
        boardCards_[slot] = IsCard(board[slot]) ? board[slot] : kNoCard;
    // Until the first change nextSlot_ is the first gap, even when cards follow it.
    const auto empty = std::find(boardCards_.begin(), boardCards_.end(), kNoCard);
    nextSlot_ = empty == boardCards_.end() ? -1 : int(empty - boardCards_.begin());

    clearButton_ = new QPushButton(this);
    clearButton_->setIcon(QIcon(QStringLiteral(":images/delete.png")));
    clearButton_->setGeometry(470, 10, 40, 60);
    connect(clearButton_, SIGNAL(clicked()), this, SLOT(PushClearBoard()));
    okButton_ = new QPushButton(QStringLiteral("Ok"), this);
    okButton_->setGeometry(210, 360, 120, 30);
    connect(okButton_, SIGNAL(clicked()), this, SLOT(accept()));
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setGeometry(350, 360, 120, 30);
    connect(cancelButton_, SIGNAL(clicked()), this, SLOT(reject()));

    // Flop mode widens the window to make room for the flop list on the right and moves the
    // buttons along.
    if (flag_ == FlopMode) {
        setFixedSize(800, 400);
        setWindowTitle(QStringLiteral("Choose Flop"));
        okButton_->move(270, 360);
        cancelButton_->move(420, 360);
        createFlopList();
        // Without pathFlops the list starts empty.
        UpdateFlops(pathFlops ? *pathFlops : std::map<BoardMask, QString>());
        FilterFlops();
    }
}

void ChooseBoardWindow::createFlopList()
{
    filterCheck_ = new QCheckBox(QStringLiteral("Enable Filter"), this);
    filterCheck_->setGeometry(680, 20, 100, 20);
    connect(filterCheck_, SIGNAL(clicked()), this, SLOT(CheckFilter()));

    flopsTable_ = new QTableWidget(0, 1, this);
    flopsTable_->setGeometry(680, 50, 100, 295);
    flopsTable_->setHorizontalHeaderLabels({QStringLiteral("Merge Flops")});
    flopsTable_->setColumnWidth(0, 81);
    flopsTable_->verticalHeader()->hide();
    flopsTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    flopsTable_->verticalHeader()->setDefaultSectionSize(20);
    flopsTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    flopsTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    flopsTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    flopsTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flopsTable_->horizontalHeader()->setHighlightSections(false);
    flopsTable_->setSortingEnabled(false);
    // Nothing listens: a right click shows no menu.
    flopsTable_->setContextMenuPolicy(Qt::CustomContextMenu);
    flopsTable_->setItemDelegateForColumn(0, new FlopDelegate(flopsTable_));
    connect(flopsTable_, SIGNAL(itemSelectionChanged()), this, SLOT(ChooseFlopsTable()));
}

void ChooseBoardWindow::UpdateFlops(const std::map<BoardMask, QString>& pathFlops)
{
    std::set<BoardMask> flops;
    for (const auto& stored : pathFlops)
        for (const auto& permutation : SuitPermutations)
            flops.insert(PermuteSuits(stored.first, permutation));

    flopsTable_->clearContents();
    // Rows are dropped before the new count is set, so no old item survives.
    flopsTable_->setRowCount(0);
    flopsTable_->setSortingEnabled(false);
    flopsTable_->setRowCount(int(flops.size()));
    int row = 0;
    for (BoardMask flop : flops) {
        auto* item = new FlopTableWidgetItem(QString());
        item->setData(Qt::UserRole, flop);
        flopsTable_->setItem(row++, 0, item);
    }
}

void ChooseBoardWindow::PushClearBoard()
{
    boardCards_.fill(kNoCard);
    boardChanged();
}

void ChooseBoardWindow::UpdateCards()
{
    // stable_partition moves the cards to the front in their order: cards in places 0 and 2 end in
    // places 0 and 1, and nextSlot_ becomes 2.
    const auto filledEnd = std::stable_partition(boardCards_.begin(), boardCards_.end(),
                                                 [](int card) { return card != kNoCard; });
    nextSlot_ = filledEnd == boardCards_.end() ? -1 : int(filledEnd - boardCards_.begin());
    const bool flopChosen = nextSlot_ == -1 || nextSlot_ >= kFlopCardCount;
    // Board mode accepts any number of cards; flop mode needs at least kFlopCardCount places
    // filled.
    okButton_->setEnabled(flag_ == BoardMode || flopChosen);
}

void ChooseBoardWindow::FilterFlops()
{
    // Board mode has no flop list, so it is left alone, as is a list whose filter is off.
    if (flag_ != FlopMode || !filterCheck_->isChecked())
        return;
    BoardMask chosen = 0;
    for (int slot = 0; slot < kFlopCardCount; ++slot)
        if (boardCards_[slot] != kNoCard)
            chosen |= CardBit(boardCards_[slot]);
    for (int row = 0; row < flopsTable_->rowCount(); ++row) {
        const BoardMask flop = FlopOfRow(flopsTable_, row);
        // A row stays visible when its flop holds every chosen card or every card of the flop is
        // chosen; with nothing chosen each nonzero flop shows, and a zero mask is always hidden.
        const bool fits = flop != 0 && ((flop & chosen) == chosen || (flop & chosen) == flop);
        flopsTable_->setRowHidden(row, !fits);
    }
}

void ChooseBoardWindow::ChooseFlopsTable()
{
    const int row = flopsTable_->currentRow();
    if (row < 0 || !flopsTable_->item(row, 0))
        return;
    // The flop replaces the whole board, later places included.
    boardCards_.fill(kNoCard);
    const std::vector<int> cards = MaskToCards(FlopOfRow(flopsTable_, row));
    // Only as many cards as there are places are copied.
    std::copy_n(cards.begin(), std::min(cards.size(), boardCards_.size()), boardCards_.begin());
    UpdateCards();
    update();
}

void ChooseBoardWindow::CheckFilter()
{
    // Turning the filter on applies it at once; turning it off unhides every row.
    if (filterCheck_->isChecked()) {
        FilterFlops();
        return;
    }
    for (int row = 0; row < flopsTable_->rowCount(); ++row)
        flopsTable_->setRowHidden(row, false);
}

int ChooseBoardWindow::slotOf(int card) const
{
    const auto found = std::find(boardCards_.begin(), boardCards_.end(), card);
    return found == boardCards_.end() ? -1 : int(found - boardCards_.begin());
}

void ChooseBoardWindow::takeGridCard(int card)
{
    // A card on the board goes back to the deck; the places close up afterwards.
    const int slot = slotOf(card);
    // When the board is full nextSlot_ is -1, so a card not on the board is ignored.
    if (slot >= 0)
        boardCards_[slot] = kNoCard;
    else if (nextSlot_ != -1)
        boardCards_[nextSlot_] = card;
}

void ChooseBoardWindow::boardChanged()
{
    UpdateCards();
    FilterFlops();
    update();
}

void ChooseBoardWindow::mousePressEvent(QMouseEvent* event)
{
    // The base class handles the press first; then the grid and the places are hit-tested.
    QDialog::mousePressEvent(event);
    const QPoint at = event->pos();
    for (int column = 0; column < kRankCount; ++column)
        for (int row = 0; row < kSuitCount; ++row)
            if (Within(at.x(), kGridLeft + kCardPitchX * column, kCardWidth)
                && Within(at.y(), kGridTop + kCardPitchY * row, kCardHeight))
                takeGridCard(CardOfGridPlace(column, row));
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const QRect place = SlotRect(slot);
        if (Within(at.x(), place.left(), kCardWidth) && Within(at.y(), place.top(), kCardHeight))
            boardCards_[slot] = kNoCard;
    }
    boardChanged();
}

void ChooseBoardWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        painter.drawRect(SlotRect(slot));
        if (boardCards_[slot] != kNoCard) {
            const QPoint centre = SlotCentre(slot);
            DrawCard(painter, centre.x(), centre.y(), kCardWidth, kCardHeight, boardCards_[slot],
                     false);
        }
    }
    // The place the next grid card fills gets a 2-pixel red outline over its plain frame.
    if (nextSlot_ != -1) {
        painter.save();
        painter.setPen(QPen(Qt::red, 2));
        painter.drawRect(SlotRect(nextSlot_));
        painter.restore();
    }
    for (int column = 0; column < kRankCount; ++column) {
        for (int row = 0; row < kSuitCount; ++row) {
            const QPoint centre = GridCentre(column, row);
            const int card = CardOfGridPlace(column, row);
            // DrawCard's last argument is set for grid cards that are already on the board.
            DrawCard(painter, centre.x(), centre.y(), kCardWidth, kCardHeight, card,
                     slotOf(card) >= 0);
        }
    }
}

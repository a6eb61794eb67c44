/*
 * Runs a modal editor for one action's strategy among the actions that share its parent node. The
 * constructor copies the board and range, classifies every hand, lists the sibling actions by node
 * pointer and selects the edited one, which sets the current node and its working record. Suit
 * toggles, suit presets and category boxes decide which in-range hands each grid cell holds, in
 * cellHands_; mouse drags and releases set a played weight, or a lock while L is held, on each
 * hand of the cells under the pointer. After each edit the action shares, category percentages,
 * range text and grid are redrawn; range files, the clipboard and a save command feed or read the
 * same record.
 */
#include "analysis/StrategyWindow.h"

#include "model/cards/HandTables.h"
#include "model/formats/RangeFile.h"
#include "model/ranges/RangeText.h"
#include "model/settings/UserInterface.h"
#include "model/tree/StrategyEditing.h"
#include "widgets/cards/CardFace.h"
#include "widgets/controls/ToggleButtonStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace {

// A hand whose range weight is at or below this floor is left out of every grid cell, so it is
// neither painted nor edited by a click.
constexpr float kInRangeFloor = 0.0001f;
constexpr int kCategoryLeft = 530;
constexpr int kCategoryTop = 50;
constexpr int kCategoryRowHeight = 20;
constexpr int kBoardLeft = 810;
constexpr int kBoardTop = 190;
constexpr int kBoardSlotPitch = 42;
constexpr int kBoardSlotWidth = 32;
constexpr int kBoardSlotHeight = 50;
constexpr int kSuitPresetRows = 6;
constexpr int kFirstSuitPreset = 2;   // "Hearts - All"; one row per suit follows

const char* const kSuitImages[kSuitCount] = {":images/h.png", ":images/d.png", ":images/s.png", ":images/c.png"};

// True when the hand shares a card with the mask; such hands are skipped when category weights are
// summed.
bool Touches(int hand, BoardMask mask) { return (ComboMasks[hand] & mask) != 0; }

// The grid colour of a cell whose hands take the edited action `average` of the time.
QColor CellColour(double average)
{
    // From 0.99 up the colour is fixed; below it each channel falls with the share, e.g. 0.5 gives
    // (int(210), int(210.5), 255) = (210, 210, 255), and 0 gives white.
    if (average >= 0.99)
        return QColor(165, 166, 255);
    return QColor(int(255 - 90 * average), int(255 - 89 * average), 255);
}

// Formats a fraction with two decimals, e.g. 0.1234 becomes "12.34%".
QString Percent(double share) { return QString::number(share * 100, 'f', 2) + QLatin1Char('%'); }

template <typename T>
T* Place(QWidget* parent, const QRect& geometry)
{
    // Creates the widget as a child of the dialog, so Qt owns and deletes it with the dialog.
    auto* widget = new T(parent);
    widget->setGeometry(geometry);
    return widget;
}

QPushButton* PlaceButton(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* button = Place<QPushButton>(parent, geometry);
    button->setText(text);
    return button;
}

std::vector<int> AllCells()
{
    // Every grid cell index from 0 up; used by "All" and by a click on the grid's corner.
    std::vector<int> cells(kGridCellCount);
    std::iota(cells.begin(), cells.end(), 0);
    return cells;
}

} // namespace

// Expects a non-null node; the board and range arrays are copied, so the caller's arrays need not
// outlive the call. The dialog deletes itself when closed.
StrategyWindow::StrategyWindow(GameNode* node, int board[kBoardCardCount], float range[kComboCount])
    : QDialog(nullptr), node_(node)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(1030, 668);
    setWindowTitle(QStringLiteral("Edit Strategy"));
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);

    createCategoryBoxes();
    createSuitToggles();
    createActionTable();
    createSuitTable();
    createWeightControls();

    boardMask_ = node->boardMask;
    std::copy_n(board, kBoardCardCount, board_);
    std::copy_n(range, kComboCount, range_);
    // Only board entries that are real cards and lie on the node's board mask are classified, so
    // later streets' cards do not shape the hand classes.
    int present[kBoardCardCount];
    int count = 0;
    for (int card : board_)
        if (IsCard(card) && (boardMask_ & CardBit(card)))
            present[count++] = card;
    // The classes must exist before the action row is selected, because that selection already
    // computes category percentages from them.
    ClassifyHands(present, count, madeClass_, drawClass_);

    // The siblings are the rows; choosing the edited action's row makes it current.
    if (node->parent) {
        const std::vector<GameNode*>& siblings = node->parent->children;
        actionTable_->setRowCount(int(siblings.size()));
        for (int row = 0; row < int(siblings.size()); ++row) {
            auto* name = new QTableWidgetItem(siblings[size_t(row)]->name);
            // The node pointer travels in the item as a number and is cast back when the row is
            // chosen, so the tree's nodes must outlive the dialog.
            name->setData(Qt::UserRole, qlonglong(reinterpret_cast<quintptr>(siblings[size_t(row)])));
            actionTable_->setItem(row, 0, name);
            actionTable_->setItem(row, 1, new QTableWidgetItem());
        }
        const auto own = std::find(siblings.begin(), siblings.end(), node);
        // Selecting the row runs ChooseAlternativeTable at once, which sets currentNode_ and
        // editedRecord_; without a parent no row exists and neither is set here.
        actionTable_->selectRow(int(own - siblings.begin()));
    }

    // Built after the action row is chosen, so the file shares below use the current node's board
    // mask.
    rangesTree_ = Place<QTreeWidget>(this, {810, 250, 200, 170});
    rangesTree_->setObjectName(QStringLiteral("rangesTree"));
    rangesTree_->setHeaderLabel(QStringLiteral("Ranges"));
    rangesTree_->setFocusPolicy(Qt::NoFocus);
    connect(rangesTree_, &QTreeWidget::itemClicked, this, &StrategyWindow::ChooseRange);
    fillRangesTree();

    // Every toggle starts off, so one click each turns them all on.
    for (QPushButton* toggle : suitButtons_)
        toggle->click();

    // The label exists only in this case; both key handlers test the same condition before
    // touching it.
    if (!isRangeStub()) {
        lockLabel_ = Place<QLabel>(this, {680, 430, 120, 20});
        lockLabel_->setText(QStringLiteral("Press key L for lock"));
        lockLabel_->setFont(QFont(QStringLiteral("Monaco"), 8, QFont::Bold));
    }

    // These two refreshes cover the case where no row was selected above.
    createRangeControls();
    UpdateStrategy();
    UpdateStrategyCluster();
}

// The category boxes start checked and hidden; UpdateStrategyCluster places and shows only those
// with range weight.
void StrategyWindow::createCategoryBoxes()
{
    connect(PlaceButton(this, QStringLiteral("Check All"), {530, 20, 60, 20}), &QPushButton::clicked, this,
            &StrategyWindow::PushAllCluster);
    connect(PlaceButton(this, QStringLiteral("Empty All"), {600, 20, 60, 20}), &QPushButton::clicked, this,
            &StrategyWindow::PushEmptyCluster);
    for (int category = 0; category < kHandCategoryCount; ++category) {
        categoryBoxes_[category] = new QCheckBox(this);
        categoryBoxes_[category]->setChecked(true);
        categoryBoxes_[category]->hide();
        // Changing a category rebuilds every cell's hand list from the suits up, then filters by
        // category.
        connect(categoryBoxes_[category], &QCheckBox::clicked, this, &StrategyWindow::UpdateSuit);
        categoryLabels_[category] = new QLabel(this);
        categoryLabels_[category]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        categoryLabels_[category]->hide();
    }
}

void StrategyWindow::createSuitToggles()
{
    // The toggle at index 2 * suit + card filters the grid column's card when card is 0 and the
    // grid row's card when it is 1.
    for (int suit = 0; suit < kSuitCount; ++suit) {
        for (int card = 0; card < 2; ++card) {
            QPushButton* toggle = Place<QPushButton>(this, {680 + 60 * card, 20 + 40 * suit, 50, 30});
            toggle->setObjectName(QStringLiteral("suitToggle%1%2").arg(suit).arg(card));
            toggle->setIcon(QIcon(QLatin1String(kSuitImages[suit])));
            connect(toggle, &QPushButton::clicked, this, &StrategyWindow::PushSuitButtons);
            suitButtons_[2 * suit + card] = toggle;
        }
    }
}

void StrategyWindow::createActionTable()
{
    // Column 0 names a sibling action and carries its node; column 1 shows that action's share of
    // the range.
    actionTable_ = Place<QTableWidget>(this, {810, 20, 200, 150});
    actionTable_->setObjectName(QStringLiteral("actionTable"));
    actionTable_->setColumnCount(2);
    actionTable_->setHorizontalHeaderLabels({QStringLiteral("Action"), QStringLiteral("Range")});
    actionTable_->setColumnWidth(0, 131);
    actionTable_->setColumnWidth(1, 50);
    actionTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    actionTable_->verticalHeader()->hide();
    actionTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    actionTable_->verticalHeader()->setDefaultSectionSize(20);
    actionTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    actionTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    actionTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    actionTable_->horizontalHeader()->setHighlightSections(false);
    actionTable_->setFocusPolicy(Qt::NoFocus);
    connect(actionTable_, &QTableWidget::itemSelectionChanged, this, &StrategyWindow::ChooseAlternativeTable);
}

void StrategyWindow::createSuitTable()
{
    suitTable_ = Place<QTableWidget>(this, {680, 190, 110, 139});
    suitTable_->setObjectName(QStringLiteral("suitTable"));
    suitTable_->setColumnCount(1);
    suitTable_->setHorizontalHeaderLabels({QStringLiteral("Suits")});
    suitTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    suitTable_->verticalHeader()->hide();
    suitTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    suitTable_->verticalHeader()->setDefaultSectionSize(19);
    suitTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    suitTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    suitTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    suitTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    suitTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    suitTable_->setFocusPolicy(Qt::NoFocus);
    // Row 0 ("Manual") changes nothing when chosen; a toggle click selects it to show the presets
    // no longer hold.
    const char* const presets[kSuitPresetRows] = {"Manual",          "All",          "Hearts - All",
                                                  "Diamonds - All", "Spades - All", "Clovers - All"};
    suitTable_->setRowCount(kSuitPresetRows);
    for (int row = 0; row < kSuitPresetRows; ++row)
        suitTable_->setItem(row, 0, new QTableWidgetItem(QLatin1String(presets[row])));
    connect(suitTable_, &QTableWidget::itemSelectionChanged, this, &StrategyWindow::ChooseSuit);
}

void StrategyWindow::createWeightControls()
{
    weightSlider_ = Place<QSlider>(this, {680, 340, 110, 20});
    weightSlider_->setObjectName(QStringLiteral("weightSlider"));
    weightSlider_->setOrientation(Qt::Horizontal);
    weightSlider_->setRange(0, 100);
    weightSlider_->setSingleStep(1);
    // Slider and spin box both call ChangePlayed, which sets both; setValue emits only on a real
    // change, so the two stop echoing each other.
    connect(weightSlider_, &QSlider::valueChanged, this, &StrategyWindow::ChangePlayed);
    connect(PlaceButton(this, QStringLiteral("Empty"), {680, 370, 50, 20}), &QPushButton::clicked, this,
            &StrategyWindow::PushEmpty);
    connect(PlaceButton(this, QStringLiteral("Full"), {740, 370, 50, 20}), &QPushButton::clicked, this,
            &StrategyWindow::PushFull);
    connect(PlaceButton(this, QStringLiteral("All"), {680, 400, 50, 20}), &QPushButton::clicked, this,
            &StrategyWindow::PushAll);
    weightSpin_ = Place<QSpinBox>(this, {740, 400, 50, 20});
    weightSpin_->setObjectName(QStringLiteral("weightSpin"));
    weightSpin_->setRange(0, 100);
    weightSpin_->setAlignment(Qt::AlignCenter);
    connect(weightSpin_, QOverload<int>::of(&QSpinBox::valueChanged), this, &StrategyWindow::ChangePlayed);
    // The applied weight therefore starts at 1.0.
    weightSpin_->setValue(100);

    rangeText_ = Place<QTextEdit>(this, {20, 488, 880, 110});
    rangeText_->setObjectName(QStringLiteral("rangeText"));
    rangeText_->setReadOnly(true);
}

void StrategyWindow::createRangeControls()
{
    // Each command pairs a caption with its slot; the buttons stack 30 pixels apart from y = 488.
    const struct {
        const char* text;
        void (StrategyWindow::*slot)();
    } commands[] = {{"Save", &StrategyWindow::PushSave},
                    {"Paste", &StrategyWindow::PushPaste},
                    {"Copy", &StrategyWindow::PushCopy},
                    {"Round Abs. Copy", &StrategyWindow::PushRoundCopy}};
    int top = 488;
    for (const auto& command : commands) {
        connect(PlaceButton(this, QLatin1String(command.text), {910, top, 100, 20}), &QPushButton::clicked, this,
                command.slot);
        top += 30;
    }
    connect(PlaceButton(this, QStringLiteral("Apply"), {385, 618, 120, 30}), &QPushButton::clicked, this,
            &QDialog::accept);
    connect(PlaceButton(this, QStringLiteral("Cancel"), {525, 618, 120, 30}), &QPushButton::clicked, this,
            &QDialog::reject);
}

// --- Suits and categories ---------------------------------------------------------------

void StrategyWindow::PushSuitButtons()
{
    // Only the eight toggles are accepted as sender; a call from elsewhere does nothing.
    const auto* clicked = qobject_cast<QPushButton*>(sender());
    const auto found = std::find(std::begin(suitButtons_), std::end(suitButtons_), clicked);
    if (found == std::end(suitButtons_))
        return;
    const int index = int(found - std::begin(suitButtons_));
    const int card = index % 2;
    // Counts how many suits are still on for the same card as the clicked toggle; e.g. with only
    // hearts on for card 0, clicking that hearts toggle leaves it on.
    int onInColumn = 0;
    for (int suit = 0; suit < kSuitCount; ++suit)
        onInColumn += suitToggles_[2 * suit + card] ? 1 : 0;
    // The last suit left for a card stays on: a card without a suit would empty the grid.
    if (!(suitToggles_[index] && onInColumn == 1))
        suitToggles_[index] = !suitToggles_[index];
    // Choosing "Manual" can itself run ChooseSuit, which leaves the toggles as set and rebuilds
    // the cells before the call below does so again.
    suitTable_->selectRow(0);
    UpdateSuit();
}

void StrategyWindow::ChooseSuit()
{
    // "All" turns on every suit for both cards; a "<suit> - All" row fixes the first card to that
    // suit and lets the second take any, e.g. "Diamonds - All" keeps only suit 1 on for card 0.
    const int row = suitTable_->currentRow();
    if (row == 1) {
        std::fill(std::begin(suitToggles_), std::end(suitToggles_), true);
    } else if (row >= kFirstSuitPreset && row < kSuitPresetRows) {
        for (int suit = 0; suit < kSuitCount; ++suit) {
            suitToggles_[2 * suit] = suit == row - kFirstSuitPreset;
            suitToggles_[2 * suit + 1] = true;
        }
    }
    UpdateSuit();
}

void StrategyWindow::UpdateSuit()
{
    // Rebuilds each cell's hands from scratch: every suit pair the toggles allow, off the board
    // and above the range floor, indexed column * kGridSide + row.
    for (int index = 0; index < 2 * kSuitCount; ++index)
        suitButtons_[index]->setStyleSheet(ToggleButtonStyle(suitToggles_[index]));
    for (int column = 0; column < kGridSide; ++column) {
        for (int row = 0; row < kGridSide; ++row) {
            std::vector<int>& hands = cellHands_[column * kGridSide + row];
            hands.clear();
            for (int i = 0; i < kSuitCount; ++i) {
                for (int j = 0; j < kSuitCount; ++j) {
                    if (!suitToggles_[2 * i] || !suitToggles_[2 * j + 1])
                        continue;
                    // Suited cells lie above the diagonal; pairs and offsuit cells want two suits.
                    if (row < column ? i != j : i == j)
                        continue;
                    const int first = GridCard(column, i);
                    const int second = GridCard(row, j);
                    if (boardMask_ & (CardBit(first) | CardBit(second)))
                        continue;
                    const int hand = ComboIndexOfCards[first][second];
                    if (range_[hand] > kInRangeFloor)
                        hands.push_back(hand);
                }
            }
        }
    }
    // Category filtering runs after the suit pass, so it only ever removes hands.
    UpdateCluster();
    update();
}

void StrategyWindow::UpdateCluster()
{
    // A hand stays if its made class or its draw class has a checked box; a hand with neither
    // class (both -1) always leaves.
    for (std::vector<int>& hands : cellHands_) {
        hands.erase(std::remove_if(hands.begin(), hands.end(),
                                   [this](int hand) {
                                       const int made = madeClass_[hand];
                                       const int draw = drawClass_[hand];
                                       const bool madeShown = made >= 0 && categoryBoxes_[made]->isChecked();
                                       const bool drawShown =
                                           draw >= 0 && categoryBoxes_[draw + kFirstDrawCategory]->isChecked();
                                       return !madeShown && !drawShown;
                                   }),
                    hands.end());
    }
}

void StrategyWindow::PushAllCluster()
{
    for (QCheckBox* box : categoryBoxes_)
        box->setChecked(true);
    UpdateSuit();
}

void StrategyWindow::PushEmptyCluster()
{
    for (QCheckBox* box : categoryBoxes_)
        box->setChecked(false);
    UpdateSuit();
}

// --- Actions and their shares --------------------------------------------------------------

void StrategyWindow::ChooseAlternativeTable()
{
    // Runs on every selection change of the action table, including the constructor's selectRow.
    const int row = actionTable_->currentRow();
    const QTableWidgetItem* item = row >= 0 ? actionTable_->item(row, 0) : nullptr;
    if (!item)
        return;
    currentNode_ = reinterpret_cast<GameNode*>(quintptr(item->data(Qt::UserRole).toLongLong()));
    // Keeps a pointer to the node's working record; every edit, paint and copy then reads or
    // writes that record.
    editedRecord_ = &currentNode_->TempStrategy();
    UpdateStrategy();
    update();
}

void StrategyWindow::UpdateStrategy()
{
    // Each row's share is the range weight that action's working strategy plays on its own board
    // mask; a row without both items ends the pass before categories and text are refreshed.
    for (int row = 0; row < actionTable_->rowCount(); ++row) {
        const QTableWidgetItem* item = actionTable_->item(row, 0);
        QTableWidgetItem* share = actionTable_->item(row, 1);
        if (!item || !share)
            return;
        auto* action = reinterpret_cast<GameNode*>(quintptr(item->data(Qt::UserRole).toLongLong()));
        share->setText(Percent(RangeShare(range_, action->TempStrategy().strategy, action->boardMask)));
    }
    UpdateStrategyCluster();
    rangeText_->setPlainText(editedRecord_ ? RangeToText(editedRecord_->strategy) : QString());
}

void StrategyWindow::UpdateStrategyCluster()
{
    // Needs the record set by ChooseAlternativeTable; before that nothing is laid out.
    if (!editedRecord_)
        return;
    const BoardMask mask = currentNode_->boardMask;
    double total = 0;
    double inCategory[kHandCategoryCount] = {};
    double played[kHandCategoryCount] = {};
    // A hand with both a made and a draw class counts in both, so category weights can add up to
    // more than the total.
    for (int hand = 0; hand < kComboCount; ++hand) {
        if (Touches(hand, mask))
            continue;
        const double weight = range_[hand];
        total += weight;
        auto count = [&](int category) {
            inCategory[category] += weight;
            played[category] += weight * editedRecord_->strategy[hand];
        };
        if (madeClass_[hand] >= 0)
            count(madeClass_[hand]);
        if (drawClass_[hand] >= 0)
            count(drawClass_[hand] + kFirstDrawCategory);
    }

    // Made categories first, then, after one empty row, the draws.
    int y = kCategoryTop;
    int madeShown = 0;
    for (int category = 0; category < kHandCategoryCount; ++category) {
        // Draws start one empty row below the last made category, e.g. three made rows shown put
        // the first draw at 50 + 20 * 4 = 130.
        if (category == kFirstDrawCategory)
            y = kCategoryTop + kCategoryRowHeight * (madeShown + 1);
        QCheckBox* box = categoryBoxes_[category];
        QLabel* label = categoryLabels_[category];
        // Written as !(x > 0) so a zero or non-number weight hides the category.
        if (!(inCategory[category] > 0)) {
            box->hide();
            label->hide();
            continue;
        }
        box->setText(HandCategoryCaption(HandCategory(category)));
        box->setGeometry(kCategoryLeft, y, 100, kCategoryRowHeight);
        box->show();
        // The share is of the whole range, not of the category: with total weight 10 and 2 played
        // in the category it shows 20.00%.
        label->setText(Percent(total > 0 ? played[category] / total : 0.0));
        label->setGeometry(kCategoryLeft + 80, y, 50, kCategoryRowHeight);
        label->show();
        y += kCategoryRowHeight;
        if (category < kFirstDrawCategory)
            ++madeShown;
    }
}

// --- Weights and locks ----------------------------------------------------------------------

void StrategyWindow::ChangePlayed(int nvalue)
{
    // Called by both controls and by Empty and Full, so the slider and spin box always agree.
    weightSlider_->setValue(nvalue);
    weightSpin_->setValue(nvalue);
}

void StrategyWindow::PushEmpty() { ChangePlayed(0); }

void StrategyWindow::PushFull() { ChangePlayed(100); }

// Applies the current weight to each cell's filtered hands, so suit and category filters limit
// what "All" changes.
void StrategyWindow::PushAll() { SetPlayedPreflopHands(AllCells(), appliedWeight()); }

float StrategyWindow::appliedWeight() const { return float(weightSpin_->value()) / 100.0f; }

void StrategyWindow::SetPlayedHand(int hand, float played)
{
    // Ignored until an action is chosen; the free function of the same name does the edit on the
    // node.
    if (currentNode_)
        ::SetPlayedHand(currentNode_, hand, played);
}

void StrategyWindow::SetPlayedHands(std::vector<int> Hands, float played)
{
    for (int hand : Hands)
        SetPlayedHand(hand, played);
}

void StrategyWindow::SetPlayedPreflopHands(std::vector<int> Hands, float played)
{
    // Takes cell indices, not hands, and refreshes shares and the grid once after every hand is
    // set.
    for (int cell : Hands)
        SetPlayedHands(cellHands_[cell], played);
    UpdateStrategy();
    update();
}

void StrategyWindow::SetLockHand(int hand, bool lock)
{
    if (currentNode_)
        ::SetLockHand(currentNode_, hand, lock);
}

void StrategyWindow::SetLockHands(std::vector<int> Hands, bool lock)
{
    for (int hand : Hands)
        SetLockHand(hand, lock);
}

void StrategyWindow::SetLockPreflopHands(std::vector<int> Hands, float lock)
{
    // Any non-zero value locks; zero unlocks.
    for (int cell : Hands)
        SetLockHands(cellHands_[cell], lock != 0);
    UpdateStrategy();
    update();
}

// --- Mouse and keyboard -------------------------------------------------------------------

std::vector<int> StrategyWindow::GetHandFromCoord(int posX, int posY, int sizeX, int sizeY, int mouseX, int mouseY)
{
    // The header band holds index 0 in each direction and cell i spans (i + 1) to (i + 2) sizes;
    // bounds are inclusive, so a point exactly on a line matches both neighbours.
    auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    const bool columnHeader = within(mouseY, posY, posY + sizeY);
    const bool rowHeader = within(mouseX, posX, posX + sizeX);
    // A click on the corner of both headers picks every cell.
    if (columnHeader && rowHeader)
        return AllCells();

    std::vector<int> columns;
    std::vector<int> rows;
    for (int i = 0; i < kGridSide; ++i) {
        if (within(mouseX, posX + (i + 1) * sizeX, posX + (i + 2) * sizeX))
            columns.push_back(i);
        if (within(mouseY, posY + (i + 1) * sizeY, posY + (i + 2) * sizeY))
            rows.push_back(i);
    }
    std::vector<int> cells;
    for (int column : columns) {
        // In the header row a column index selects that whole column; in the header column a row
        // index selects that whole row below.
        if (columnHeader)
            for (int row = 0; row < kGridSide; ++row)
                cells.push_back(column * kGridSide + row);
        for (int row : rows)
            cells.push_back(column * kGridSide + row);
    }
    if (rowHeader)
        for (int row : rows)
            for (int column = 0; column < kGridSide; ++column)
                cells.push_back(column * kGridSide + row);
    return cells;
}

std::vector<int> StrategyWindow::cellsAt(const QPoint& point)
{
    return GetHandFromCoord(kGridLeft, kGridTop, kCellWidth, kCellHeight, point.x(), point.y());
}

void StrategyWindow::editCells(const std::vector<int>& cells, Qt::MouseButton button)
{
    // The right button clears: weight 0, or unlock in lock mode; any other button applies the
    // current weight or a lock.
    const bool clear = button == Qt::RightButton;
    if (lockMode_)
        SetLockPreflopHands(cells, clear ? 0 : 1);
    else
        SetPlayedPreflopHands(cells, clear ? 0.0f : appliedWeight());
}

void StrategyWindow::mousePressEvent(QMouseEvent* event)
{
    // A press only starts a drag; the edit happens on moves and on release, so a plain click edits
    // once.
    if (event->button() == Qt::LeftButton)
        dragMode_ = 1;
    else if (event->button() == Qt::RightButton)
        dragMode_ = 2;
}

void StrategyWindow::mouseMoveEvent(QMouseEvent* event)
{
    // Edits on every move while a button is held, with the button recorded at press time.
    if (dragMode_ != 0)
        editCells(cellsAt(event->pos()), dragMode_ == 2 ? Qt::RightButton : Qt::LeftButton);
}

void StrategyWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Ends the drag before applying the release's own button to the cells under the pointer.
    dragMode_ = 0;
    editCells(cellsAt(event->pos()), event->button());
}

void StrategyWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_L && !isRangeStub()) {
        // Lock mode lasts while L is held; auto-repeated presses and releases are ignored so the
        // mode does not flicker.
        if (!event->isAutoRepeat()) {
            lockMode_ = true;
            lockLabel_->setStyleSheet(QStringLiteral("color: red"));
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void StrategyWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_L && !isRangeStub()) {
        if (!event->isAutoRepeat()) {
            lockMode_ = false;
            lockLabel_->setStyleSheet(QStringLiteral("color: black"));
        }
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// --- Painting ------------------------------------------------------------------------------

void StrategyWindow::paintEvent(QPaintEvent*)
{
    // The grid is painted first, then the lock borders over it, then the board slots.
    QPainter painter(this);
    DrawHadsRange(painter, kGridLeft, kGridTop, kCellWidth, kCellHeight);
    if (!isRangeStub())
        DrawLocksRange(painter, kGridLeft, kGridTop, kCellWidth, kCellHeight);
    for (int slot = 0; slot < kBoardCardCount; ++slot) {
        const int left = kBoardLeft + kBoardSlotPitch * slot;
        painter.drawRect(left, kBoardTop, kBoardSlotWidth - 1, kBoardSlotHeight - 1);
        // An empty slot keeps only its frame.
        if (board_[slot] != kNoCard)
            DrawCard(painter, left + kBoardSlotWidth / 2, kBoardTop + kBoardSlotHeight / 2, kBoardSlotWidth,
                     kBoardSlotHeight, board_[slot]);
    }
}

void StrategyWindow::DrawHadsRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY)
{
    // Cells are filled between the frame and the grid lines, so the lines stay on top of the
    // colours.
    DrawGridFrame(painter, sx, sy, sizeX, sizeY);
    if (editedRecord_) {
        for (int cell = 0; cell < kGridCellCount; ++cell) {
            const std::vector<int>& hands = cellHands_[cell];
            if (hands.empty())
                continue;
            double sum = 0;
            for (int hand : hands)
                sum += editedRecord_->strategy[hand];
            // An unweighted mean over the cell's hands, e.g. 0.2, 0.4 and 0.9 give 0.50, painted
            // (210, 210, 255) with text "0.50".
            const double average = sum / double(hands.size());
            const QRect box = GridCellBox(sx, sy, sizeX, sizeY, cell);
            painter.fillRect(box, CellColour(average));
            DrawCellTexts(painter, box, cell, QString::number(average, 'f', 2));
        }
    }
    DrawGridLines(painter, sx, sy, sizeX, sizeY);
}

void StrategyWindow::DrawLocksRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY)
{
    if (editedRecord_)
        DrawLockBorders(painter, sx, sy, sizeX, sizeY, *editedRecord_, cellHands_);
}

void StrategyWindow::DrawCard(QPainter& painter, int posX, int posY, int sizeX, int sizeY, int Card)
{
    // A card of the edited street's board is framed in red.
    ::DrawCard(painter, posX, posY, sizeX, sizeY, Card, (boardMask_ & CardBit(Card)) != 0);
}

// --- Range files and the clipboard ----------------------------------------------------------

std::vector<QTreeWidgetItem*> StrategyWindow::GetRanges(QDir CurDir)
{
    // Walks the folder recursively, names sorted without case; each file that ReadRangeFile reads
    // is shown with its share of the range, and the rest are left out.
    std::vector<QTreeWidgetItem*> items;
    const QFileInfoList entries =
        CurDir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // Shares use the current action's board when one is chosen, else the node passed in.
    const BoardMask mask = currentNode_ ? currentNode_->boardMask : boardMask_;
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // A link to a folder may lead back to a parent.
            if (entry.isSymLink())
                continue;
            auto* folder = new QTreeWidgetItem(QStringList(entry.baseName()));
            // Folders carry an empty path, which ChooseRange takes as nothing to load.
            folder->setData(0, Qt::UserRole, QString());
            for (QTreeWidgetItem* child : GetRanges(QDir(entry.filePath())))
                folder->addChild(child);
            items.push_back(folder);
        } else if (const auto weights = ReadRangeFile(entry.filePath())) {
            const double share = RangeShare(range_, weights->data(), mask);
            auto* file = new QTreeWidgetItem(QStringList(entry.baseName() + QStringLiteral(" - ") + Percent(share)));
            file->setData(0, Qt::UserRole, entry.filePath());
            items.push_back(file);
        }
    }
    return items;
}

void StrategyWindow::fillRangesTree()
{
    rangesTree_->clear();
    for (QTreeWidgetItem* item : GetRanges(QDir(QLatin1String(kRangesFolder))))
        rangesTree_->addTopLevelItem(item);
}

void StrategyWindow::ChooseRange(QTreeWidgetItem* item, int /*column*/)
{
    // Only file items carry a path; folders and a null item return here.
    const QString path = item ? item->data(0, Qt::UserRole).toString() : QString();
    if (path.isEmpty())
        return;
    if (const auto weights = ReadRangeFile(path))
        playAll(weights->data());
}

void StrategyWindow::playAll(const float weights[kComboCount])
{
    // Sets every hand of the range, ignoring the suit and category filters that grid clicks obey.
    for (int hand = 0; hand < kComboCount; ++hand)
        SetPlayedHand(hand, weights[hand]);
    UpdateStrategy();
    update();
}

void StrategyWindow::PushSave()
{
    // Saves the working record of the chosen action; without one there is nothing to save.
    if (!editedRecord_)
        return;
    const QString chosen = UserInterface::instance().getSaveFileName(
        QStringLiteral("Save Range"), QStringLiteral("./Ranges/"), QStringLiteral("*.bin"));
    if (chosen.isEmpty())
        return;
    // An empty result means the chosen path is outside the ranges folder, and the save is refused
    // with a warning.
    const QString path = PathInRangesFolder(chosen);
    if (path.isEmpty()) {
        UserInterface::instance().showMessage(UserInterface::Icon::Warning, QStringLiteral("Error"),
                                              QStringLiteral("Ranges are saved in the Ranges folder"));
        return;
    }
    if (!WriteRangeFile(path, editedRecord_->strategy))
        return;
    // The tree is refilled so the new file and its share appear, and listeners are told a range
    // was added.
    fillRangesTree();
    emit AddRange();
}

void StrategyWindow::PushPaste()
{
    // Starts zeroed, so hands the text does not name are played at 0 when it parses.
    float weights[kComboCount] = {};
    if (!ParseRangeText(QApplication::clipboard()->text(), weights)) {
        UserInterface::instance().showMessage(UserInterface::Icon::Warning, QStringLiteral("Clipboard error"),
                                              QStringLiteral("The clipboard unknown format"));
        return;
    }
    playAll(weights);
}

// Copies the text shown, which UpdateStrategy set from the working record after the last edit.
void StrategyWindow::PushCopy() { QApplication::clipboard()->setText(rangeText_->toPlainText()); }

void StrategyWindow::PushRoundCopy()
{
    // If any action row lacks its name item, nothing is copied and the clipboard is left
    // unchanged.
    for (int row = 0; row < actionTable_->rowCount(); ++row)
        if (!actionTable_->item(row, 0))
            return;
    if (!currentNode_) {
        // Without a chosen action the clipboard is emptied rather than left holding older text.
        QApplication::clipboard()->setText(QString());
        return;
    }
    float weights[kComboCount];
    RoundedAbsoluteWeights(currentNode_, range_, weights);
    QApplication::clipboard()->setText(RangeToText(weights));
}

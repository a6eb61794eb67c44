/*
 * A dialog that edits a list of flop classes, each with a weight. boards_ and weights_ are
 * parallel vectors in list order, and listed_ holds each listed board's mask so no class is listed
 * twice. Changes go through AddBoards, AddBoard or DeleteBoards, which keep the three in step, and
 * are followed by refreshTables. The types table shows counts and weighted chances per type, and
 * its current row filters the boards table; each shown row keeps its list position in the weight
 * cell so Edit can find its board. Apply copies the list into result_ as masks and accepts.
 */
#include "boards/BoardWeightWindow.h"

#include "boards/BoardDialog.h"
#include "boards/BoardListWidgets.h"
#include "boards/FlopSubsetMenu.h"
#include "model/cards/HandTables.h"
#include "model/settings/UserInterface.h"
#include "widgets/controls/WidgetPlacement.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include <map>

namespace {

// The column after the three rank and suit pairs.
constexpr int kWeightColumn = 6;

// A share as a percentage with two decimals: 0.142857 gives "14.29%".
QString Percent(double share) { return QString::number(share * 100.0, 'f', 2) + QLatin1Char('%'); }

// How often each class (by canonical index) came up in random draws of single flops; a class
// is drawn as often as it has flops in a deck. `classes` > 0 draws until that many classes
// came up, else `draws` flops are drawn.
std::map<int, float> DrawClasses(QRandomGenerator& random, int classes, int draws)
{
    const std::vector<int> pool = ShuffledFlopPool(random);
    std::map<int, float> hits;
    // Each draw picks a uniformly random pool entry; the entry is a canonical class index, so the
    // map counts that class's hits.
    auto drawOne = [&] { hits[pool[random.bounded(quint32(pool.size()))]] += 1.0f; };
    if (classes > 0) {
        // Capping at kCanonicalFlopCount keeps the loop finite when more classes are asked for
        // than exist.
        while (hits.size() < size_t(std::min(classes, kCanonicalFlopCount)))
            drawOne();
    } else {
        for (int k = 0; k < draws; ++k)
            drawOne();
    }
    return hits;
}

} // namespace

BoardWeightWindow::BoardWeightWindow(const FlopWeightList& flops, QWidget* parent)
    : QDialog(parent), result_(flops)
{
    SetUpBoardWindow(this, QStringLiteral("Board Weights Generator"), 860, 215);
    createButtons();
    typesTable_ = PlaceBoardTable(this, {10, 40, 210, 165},
                                  {QStringLiteral("Type"), QStringLiteral("Count"), QStringLiteral("Chance")}, {88, 60, 60});
    // Every type row and the "All" row get placeholder items, so UpdateTypesTable can set the text
    // of cells that already exist.
    typesTable_->setRowCount(kTypeRowCount);
    for (int row = 0; row < kTypeRowCount; ++row)
        SetTypeRow(typesTable_, row, {QStringLiteral("0"), QStringLiteral("0.00%")});
    // Single selection leaves one current row, the type the boards table is filtered by.
    typesTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(typesTable_, SIGNAL(itemSelectionChanged()), this, SLOT(ChooseTypesTable()));

    boardsTable_ = PlaceBoardTable(this, {230, 40, 509, 165},
                                   {QStringLiteral("Card1 rank"), QStringLiteral("Card1 suit"), QStringLiteral("Card2 rank"),
                                    QStringLiteral("Card2 suit"), QStringLiteral("Card3 rank"), QStringLiteral("Card3 suit"),
                                    QStringLiteral("Weight")},
                                   std::vector<int>(7, 70));
    boardsTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(boardsTable_, SIGNAL(itemSelectionChanged()), this, SLOT(ChooseBoardsTable()));

    // result_ already holds the opener's list, so resultFlops returns that list unchanged if Apply
    // is never pushed.
    replaceBoards(flops);
}

BoardWeightWindow::~BoardWeightWindow() = default;

void BoardWeightWindow::createButtons()
{
    // Creates a push button on this window and connects its click to `slot`.
    auto button = [this](const char* text, const QRect& geometry, const char* slot) {
        auto* pushButton = PlaceWithText<QPushButton>(this, QLatin1String(text), geometry);
        connect(pushButton, SIGNAL(clicked()), this, slot);
        return pushButton;
    };
    generateAllButton_ = button("Generate All", {10, 10, 100, 20}, SLOT(PushGenerateAllButton()));
    button("Clear All", {120, 10, 100, 20}, SLOT(PushClearAllButton()));
    button("Random", {230, 10, 100, 20}, SLOT(PushRandomButton()));
    applyButton_ = button("Apply", {750, 10, 100, 20}, SLOT(PushApplyButton()));
    addButton_ = button("Add", {750, 40, 100, 20}, SLOT(PushAddButton()));
    editButton_ = button("Edit", {750, 70, 100, 20}, SLOT(PushEditButton()));
    // Edit and Delete stay disabled until ChooseBoardsTable sees a selection.
    editButton_->setEnabled(false);
    deleteButton_ = button("Delete", {750, 100, 100, 20}, SLOT(PushDeleteButton()));
    deleteButton_->setEnabled(false);
    button("Copy", {750, 130, 100, 20}, SLOT(PushCopyButton()));
    pasteButton_ = PlaceWithText<QToolButton>(this, QStringLiteral("Paste"), {750, 160, 100, 20});
    pasteButton_->setPopupMode(QToolButton::MenuButtonPopup);
    // The menu arrow lists the flop-subset lists that CreateMenuFlops finds in the "FlopSubset"
    // directory, and each action calls ChooseSubset; a click on the button itself pastes the
    // clipboard. The window owns the menu through subsetMenu_.
    subsetMenu_.reset(CreateMenuFlops(QDir(QStringLiteral("FlopSubset")), pasteButton_, this, SLOT(ChooseSubset())));
    pasteButton_->setMenu(subsetMenu_.get());
    connect(pasteButton_, SIGNAL(clicked()), this, SLOT(PushPasteButton()));
}

void BoardWeightWindow::PushGenerateAllButton()
{
    // Every class, each with weight 1.
    const std::vector<Board> all = GenerateAll();
    replaceBoards(all, std::vector<float>(all.size(), 1.0f));
}

void BoardWeightWindow::PushClearAllButton() { replaceBoards({}, {}); }

void BoardWeightWindow::PushRandomButton()
{
    // The dialog is destroyed on return, so its spin boxes are read before this method ends.
    std::unique_ptr<QDialog> dialog(new QDialog);
    SetUpBoardWindow(dialog.get(), QStringLiteral("Generate random"), 200, 110);
    auto* boardsRadio = PlaceWithText<QRadioButton>(dialog.get(), QStringLiteral("Generate boards to"), {10, 10, 118, 20});
    boardsRadio->setChecked(true);
    auto* boardsBox = Place<QSpinBox>(dialog.get(), {130, 10, 60, 20});
    boardsBox->setAlignment(Qt::AlignCenter);
    boardsBox->setRange(1, kCanonicalFlopCount);
    boardsBox->setValue(1);
    // Both radios share a parent and so are exclusive: checking one unchecks the other, and each
    // toggle enables only the checked option's spin box.
    connect(boardsRadio, &QRadioButton::toggled, boardsBox, &QSpinBox::setEnabled);
    auto* chancesRadio = PlaceWithText<QRadioButton>(dialog.get(), QStringLiteral("Generate chances"), {10, 40, 118, 20});
    auto* chancesBox = Place<QSpinBox>(dialog.get(), {130, 40, 60, 20});
    chancesBox->setAlignment(Qt::AlignCenter);
    chancesBox->setRange(1000, 100000);
    chancesBox->setValue(kFlopCount);
    chancesBox->setEnabled(false);
    connect(chancesRadio, &QRadioButton::toggled, chancesBox, &QSpinBox::setEnabled);
    PlaceOkCancel(dialog.get(), {25, 70, 70, 30}, {105, 70, 70, 30});
    if (UserInterface::instance().execDialog(dialog.get()) != QDialog::Accepted)
        return;

    const bool byClasses = boardsRadio->isChecked();
    const std::map<int, float> hits =
        DrawClasses(*QRandomGenerator::global(), byClasses ? boardsBox->value() : 0, chancesBox->value());
    const std::vector<Board> all = GenerateAll();
    std::vector<Board> boards;
    std::vector<float> weights;
    double sum = 0.0;
    for (const auto& [flop, count] : hits) {
        // The canonical index from the draw picks the class's board out of GenerateAll's list.
        const Board& board = all[size_t(flop)];
        boards.push_back(board);
        // Dividing hits by the class's flop count turns draw counts into weights per flop, so a
        // class with more flops is not weighted up for being drawn more often.
        weights.push_back(count / float(FlopsPerClass(GetType(board))));
        sum += double(weights.back());
    }
    // Scales the weights to a mean of 1: raw weights 1 and 3 sum to 4, and 1 / 4 * 2 and 3 / 4 * 2
    // give 0.5 and 1.5. Each drawn class has at least one hit, so the sum is positive.
    for (float& weight : weights)
        weight = float(double(weight) / sum * double(weights.size()));
    replaceBoards(boards, weights);
}

void BoardWeightWindow::PushApplyButton()
{
    result_.clear();
    for (size_t k = 0; k < boards_.size(); ++k)
        result_.push_back({CardsToMask(boards_[k]), weights_[k]});
    accept();
}

void BoardWeightWindow::PushAddButton()
{
    // A new board starts on the trips type with no ranks chosen and weight 1; -1 appends it.
    AddBoard(QStringLiteral("Add board"), TripsBoard, {}, 1.0f, -1);
    refreshTables();
}

void BoardWeightWindow::PushEditButton()
{
    const std::vector<int> rows = SelectedRows(boardsTable_);
    if (rows.size() != 1)
        return;
    const Board cards = BoardOfRow(boardsTable_, rows.front());
    // The shown rows can be a filtered subset of the list, so the list position comes from the
    // weight cell where UpdateBoardsTable stored it, not from the row number.
    const int index = boardsTable_->item(rows.front(), kWeightColumn)->data(Qt::UserRole).toInt();
    AddBoard(QStringLiteral("Edit board"), GetType(cards), BoardDialog::RankColumnsOf(cards), weights_[size_t(index)], index);
    refreshTables();
}

bool BoardWeightWindow::AddBoard(QString addTittle, int ctype, std::vector<int> cranks, float cweight, int pos)
{
    // Any pos other than -1 must name an existing board; otherwise nothing happens and false is
    // returned.
    const bool editing = pos >= 0 && size_t(pos) < boards_.size();
    if (pos != -1 && !editing)
        return false;
    BoardDialog dialog(addTittle, ctype, cranks, cweight);
    if (UserInterface::instance().execDialog(&dialog) != QDialog::Accepted)
        return false;
    const std::vector<Board> chosen = dialog.chosenBoards();
    // Only the first board the dialog chose is used, reduced to its canonical class.
    const Board representative = chosen.empty() ? Board() : CanonicalBoard(chosen.front());
    const BoardMask mask = representative.empty() ? 0 : CardsToMask(representative);
    const BoardMask editedMask = editing ? CardsToMask(boards_[size_t(pos)]) : 0;
    // When editing, a board may keep its own class, so only a mask listed by another board is
    // refused.
    if (representative.empty() || (listed_.count(mask) > 0 && mask != editedMask)) {
        UserInterface::instance().showMessage(UserInterface::Icon::Warning, QStringLiteral("Add board error"),
                                              QStringLiteral("Board is exists"));
        return false;
    }
    if (editing) {
        // The old mask leaves listed_ before the new one goes in; the board keeps its list
        // position.
        listed_.erase(editedMask);
        boards_[size_t(pos)] = representative;
        weights_[size_t(pos)] = dialog.weight();
    } else {
        boards_.push_back(representative);
        weights_.push_back(dialog.weight());
    }
    listed_.insert(mask);
    return true;
}

void BoardWeightWindow::PushDeleteButton()
{
    DeleteBoards(SelectedBoards(boardsTable_));
    refreshTables();
}

void BoardWeightWindow::DeleteBoards(std::vector<Board> bBoards)
{
    for (const Board& board : bBoards) {
        // A board holding any entry that is not a card is skipped before its mask is built.
        if (!std::all_of(board.begin(), board.end(), IsCard))
            continue;
        listed_.erase(CardsToMask(board));
        size_t kept = 0;
        // In-place compaction keeps the list order and moves each weight with its board; every
        // board equal to the selected one is removed, not just the first.
        for (size_t k = 0; k < boards_.size(); ++k) {
            if (boards_[k] == board)
                continue;
            boards_[kept] = boards_[k];
            weights_[kept] = weights_[k];
            ++kept;
        }
        boards_.resize(kept);
        weights_.resize(kept);
    }
}

void BoardWeightWindow::PushCopyButton()
{
    QString text;
    for (size_t k = 0; k < boards_.size(); ++k)
        text += BoardText(boards_[k]) + QLatin1Char(':') + QString::number(double(weights_[k]), 'f', 4)
            + QStringLiteral("\r\n");
    WriteClipboard(text);
}

void BoardWeightWindow::PushPasteButton()
{
    std::vector<Board> boards;
    std::vector<float> weights;
    for (const FlopWeight& flop : ReadClipboardFlops()) {
        // Pasted flops are reduced to their canonical class; of two flops in one class only the
        // first is kept, since AddBoards skips masks already listed.
        boards.push_back(CanonicalBoard(MaskToCards(flop.mask)));
        weights.push_back(flop.weight);
    }
    replaceBoards(boards, weights);
}

void BoardWeightWindow::ChooseSubset()
{
    const auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // The action's data is the text ReadFlops reads; an empty result leaves the current list in
    // place.
    const FlopWeightList flops = ReadFlops(action->data().toString());
    if (!flops.empty())
        replaceBoards(flops);
}

void BoardWeightWindow::ChooseTypesTable() { UpdateBoardsTable(); }

void BoardWeightWindow::ChooseBoardsTable()
{
    const size_t selected = SelectedRows(boardsTable_).size();
    // Edit needs exactly one selected row and is disabled once the list holds kCanonicalFlopCount
    // boards or more; Delete needs any selection.
    editButton_->setEnabled(selected == 1 && boards_.size() < size_t(kCanonicalFlopCount));
    deleteButton_->setEnabled(selected > 0);
}

void BoardWeightWindow::UpdateTypesTable()
{
    const TypeCounts counts = CountByType(boards_);
    std::array<double, kTypeRowCount> chances = {};
    for (size_t k = 0; k < boards_.size(); ++k) {
        const int type = GetType(boards_[k]);
        if (type == NoBoardType)
            continue;
        // A class's chance is its weight times its flop count. Example: weight 1 on a class of 4
        // flops and weight 2 on a class of 12 give 4 and 24, shown as 14.29% and 85.71% of 28.
        const double chance = double(weights_[k]) * FlopsPerClass(type);
        chances[size_t(type)] += chance;
        chances[kAllTypesRow] += chance;
    }
    const double total = chances[kAllTypesRow];
    for (int row = 0; row < kTypeRowCount; ++row) {
        typesTable_->item(row, 1)->setText(QString::number(counts[size_t(row)]));
        // An empty list shows 0.00% in every row instead of dividing by zero.
        typesTable_->item(row, 2)->setText(Percent(total > 0.0 ? chances[size_t(row)] / total : 0.0));
    }
}

void BoardWeightWindow::UpdateBoardsTable()
{
    const std::vector<size_t> shown = ShowBoards(boardsTable_, boards_, typesTable_->currentRow());
    for (int row = 0; row < int(shown.size()); ++row) {
        const size_t index = shown[size_t(row)];
        QTableWidgetItem* weight = CentredItem(QString::number(double(weights_[index]), 'f', 3));
        weight->setData(Qt::UserRole, int(index));
        boardsTable_->setItem(row, kWeightColumn, weight);
    }
    // With every class listed there is nothing left to generate or add.
    const bool full = boards_.size() >= size_t(kCanonicalFlopCount);
    generateAllButton_->setEnabled(!full);
    addButton_->setEnabled(!full);
    // ShowBoards cleared the selection, so Edit and Delete are set again from the empty selection.
    ChooseBoardsTable();
    applyButton_->setEnabled(!boards_.empty());
}

void BoardWeightWindow::AddBoards(std::vector<Board> nboards, std::vector<float> nweights)
{
    // Pairs past the end of the shorter vector are ignored.
    for (size_t k = 0; k < nboards.size() && k < nweights.size(); ++k) {
        const Board& board = nboards[k];
        // A board that CanonicalBoard rejects is not a flop and is dropped together with its
        // weight.
        if (CanonicalBoard(board).empty())
            continue;   // no flop: three distinct cards of the deck
        // insert reports false for a mask already listed, so a duplicate is dropped and the first
        // board keeps its weight.
        if (listed_.insert(CardsToMask(board)).second) {
            boards_.push_back(board);
            weights_.push_back(nweights[k]);
        }
    }
}

void BoardWeightWindow::replaceBoards(const std::vector<Board>& nboards, const std::vector<float>& nweights)
{
    // All three containers are emptied together so that AddBoards checks duplicates against an
    // empty listed_.
    listed_.clear();
    boards_.clear();
    weights_.clear();
    AddBoards(nboards, nweights);
    refreshTables();
}

// Boards of a list by mask hold their cards in ascending order.
void BoardWeightWindow::replaceBoards(const FlopWeightList& flops)
{
    std::vector<Board> boards;
    std::vector<float> weights;
    for (const FlopWeight& flop : flops) {
        // These boards are listed as MaskToCards gives them, not canonicalized.
        boards.push_back(MaskToCards(flop.mask));
        weights.push_back(flop.weight);
    }
    replaceBoards(boards, weights);
}

void BoardWeightWindow::refreshTables()
{
    // The types table is refreshed first; the boards table then filters by its current row.
    UpdateTypesTable();
    UpdateBoardsTable();
}

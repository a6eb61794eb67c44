/*
 * Keeps the board generator's flop list in boards_, with listed_ holding the mask of each listed
 * board next to it. Every way of filling the list ends in AddBoards, which appends class
 * representatives through the free ::AddBoard, or in replaceBoards, which clears both containers
 * first. refreshTables then recounts the types table and redraws the boards table; that redraw
 * enables or disables the list buttons by how full the list is. Saving only collects a file-name
 * pattern and a folder and emits SaveBoards. Each dialog opened here runs through
 * UserInterface::execDialog.
 */
#include "boards/BoardGeneratorWindow.h"

#include "boards/BoardDialog.h"
#include "boards/BoardListWidgets.h"
#include "boards/FlopSubsetMenu.h"
#include "model/cards/HandTables.h"
#include "model/settings/SettingsStore.h"
#include "model/settings/UserInterface.h"
#include "widgets/controls/WidgetPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <map>

namespace {

// Every file-name pattern must contain this token; it is also the pattern's starting text.
const QString kBoardToken = QStringLiteral("%board%");

int RankRowTop(int row) { return 40 + 30 * row; }

// Every menu of the flop-subset menu, the top one and each submenu, starts with "Exclude".
void PrependExclude(QMenu* menu, QToolButton* button, QObject* receiver)
{
    // Submenus get their entries first. insertAction before a null action (value(0) of an empty
    // menu) appends, so an empty menu holds Exclude alone.
    for (QAction* action : menu->actions())
        if (QMenu* submenu = action->menu())
            PrependExclude(submenu, button, receiver);
    // The button owns each Exclude action, and every one of them calls PushExcludeButton.
    auto* exclude = new QAction(QStringLiteral("Exclude"), button);
    QObject::connect(exclude, SIGNAL(triggered()), receiver, SLOT(PushExcludeButton()));
    menu->insertAction(menu->actions().value(0), exclude);
}

// Only the masks are used; the weights read with them are dropped.
std::vector<Board> BoardsOfFlops(const FlopWeightList& flops)
{
    std::vector<Board> boards;
    for (const FlopWeight& flop : flops)
        boards.push_back(MaskToCards(flop.mask));
    return boards;
}

} // namespace

BoardGeneratorWindow::BoardGeneratorWindow()
{
    SetUpBoardWindow(this, QStringLiteral("Board Generator"), 730, 315);
    PlaceWithText<QLabel>(this, QStringLiteral("Type"), {10, 10, 30, 20});
    typeBox_ = Place<QComboBox>(this, {50, 10, 120, 20});
    for (int type = 0; type < kBoardTypeCount; ++type)
        typeBox_->addItem(BoardTypeText(type));
    connect(typeBox_, SIGNAL(currentIndexChanged(int)), this, SLOT(ChangeType(int)));
    // Places a 100 by 20 push button and connects its click to the given slot.
    auto button = [this](const char* text, int left, int top, const char* slot) {
        auto* pushButton = PlaceWithText<QPushButton>(this, QLatin1String(text), {left, top, 100, 20});
        connect(pushButton, SIGNAL(clicked()), this, slot);
        return pushButton;
    };
    generateButton_ = button("Generate", 180, 10, SLOT(PushGenerateButton()));
    randomButton_ = button("Random", 290, 10, SLOT(PushRandomButton()));
    generateAllButton_ = button("Generate All", 400, 10, SLOT(PushGenerateAllButton()));
    // Clear All is never disabled, so its pointer is not kept.
    button("Clear All", 510, 10, SLOT(PushClearAllButton()));
    saveButton_ = button("Save", 620, 10, SLOT(PushSaveButton()));
    createRankRows();

    // Single selection; the current row goes to ShowBoards whenever the boards table is redrawn.
    typesTable_ = PlaceBoardTable(this, {10, 140, 150, 165}, {QStringLiteral("Type"), QStringLiteral("Count")}, {88, 60});
    typesTable_->setRowCount(kTypeRowCount);
    for (int row = 0; row < kTypeRowCount; ++row)
        SetTypeRow(typesTable_, row, {QStringLiteral("0")});
    typesTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(typesTable_, SIGNAL(itemSelectionChanged()), this, SLOT(ChooseTypesTable()));

    boardsTable_ = PlaceBoardTable(this, {170, 140, 439, 165},
                                   {QStringLiteral("Card1 rank"), QStringLiteral("Card1 suit"), QStringLiteral("Card2 rank"),
                                    QStringLiteral("Card2 suit"), QStringLiteral("Card3 rank"), QStringLiteral("Card3 suit")},
                                   std::vector<int>(6, 70));
    boardsTable_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    boardsTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(boardsTable_, SIGNAL(itemSelectionChanged()), this, SLOT(ChooseBoardsTable()));

    // Must come before the two calls below, since UpdateBoardsTable enables and disables the Add,
    // Edit and Delete buttons created here.
    createListButtons();
    // Connecting does not fire for the index already shown, so the rows are set up once by hand.
    ChangeType(typeBox_->currentIndex());
    UpdateBoardsTable();
}

BoardGeneratorWindow::~BoardGeneratorWindow() = default;

void BoardGeneratorWindow::createRankRows()
{
    for (int row = 0; row < kRankRows; ++row) {
        const int top = RankRowTop(row);
        rankLabels_[row] = PlaceWithText<QLabel>(this, QStringLiteral("Rank%1:").arg(row + 1), {10, top, 40, 20});
        checkedButtons_[row] = PlaceWithText<QPushButton>(this, QStringLiteral("Checked"), {50, top, 70, 20});
        connect(checkedButtons_[row], SIGNAL(clicked()), this, SLOT(PushCheckedButton()));
        uncheckedButtons_[row] = PlaceWithText<QPushButton>(this, QStringLiteral("Unchecked"), {130, top, 70, 20});
        connect(uncheckedButtons_[row], SIGNAL(clicked()), this, SLOT(PushUncheckedButton()));
        for (int k = 0; k < kRankCount; ++k) {
            const QString letter(QLatin1Char(RankLetter(kRankCount - 1 - k)));
            // The boxes have no slot; their ticks are read only when Generate is pushed.
            rankBoxes_[row][k] = PlaceWithText<QCheckBox>(this, letter, {210 + 40 * k, top, 30, 20});
        }
    }
}

void BoardGeneratorWindow::createListButtons()
{
    addButton_ = PlaceWithText<QPushButton>(this, QStringLiteral("Add"), {620, 140, 100, 20});
    connect(addButton_, SIGNAL(clicked()), this, SLOT(PushAddButton()));
    editButton_ = PlaceWithText<QPushButton>(this, QStringLiteral("Edit"), {620, 170, 100, 20});
    // Edit and Delete start disabled; ChooseBoardsTable enables them once there is a selection.
    editButton_->setEnabled(false);
    connect(editButton_, SIGNAL(clicked()), this, SLOT(PushEditButton()));
    deleteButton_ = PlaceWithText<QPushButton>(this, QStringLiteral("Delete"), {620, 200, 100, 20});
    deleteButton_->setEnabled(false);
    connect(deleteButton_, SIGNAL(clicked()), this, SLOT(PushDeleteButton()));
    auto* copyButton = PlaceWithText<QPushButton>(this, QStringLiteral("Copy"), {620, 230, 100, 20});
    connect(copyButton, SIGNAL(clicked()), this, SLOT(PushCopyButton()));
    pasteButton_ = PlaceWithText<QToolButton>(this, QStringLiteral("Paste"), {620, 260, 100, 20});
    pasteButton_->setPopupMode(QToolButton::MenuButtonPopup);
    // subsetMenu_ owns the menu; its entries are built from the FlopSubset folder and call
    // ChooseSubset.
    subsetMenu_.reset(CreateMenuFlops(QDir(QStringLiteral("FlopSubset")), pasteButton_, this, SLOT(ChooseSubset())));
    PrependExclude(subsetMenu_.get(), pasteButton_, this);
    pasteButton_->setMenu(subsetMenu_.get());
    // With MenuButtonPopup, a click on the button itself pastes, while its arrow opens the subset
    // menu.
    connect(pasteButton_, SIGNAL(clicked()), this, SLOT(PushPasteButton()));
}

// Unlike the board dialog, a row may have several ranks ticked and rows may share ranks. Ticks in
// rows the type does not need are kept, only greyed.
void BoardGeneratorWindow::ChangeType(int index)
{
    const int needed = RankListsNeeded(index);
    for (int row = 0; row < kRankRows; ++row) {
        const bool active = row < needed;
        rankLabels_[row]->setEnabled(active);
        checkedButtons_[row]->setEnabled(active);
        uncheckedButtons_[row]->setEnabled(active);
        for (QCheckBox* box : rankBoxes_[row])
            box->setEnabled(active);
    }
}

int BoardGeneratorWindow::rankRowOfSender(QPushButton* const (&buttons)[kRankRows]) const
{
    // Compares sender() with each button of the row array and returns -1 when none matches;
    // tickRankRow ignores -1.
    const auto found = std::find(std::begin(buttons), std::end(buttons), sender());
    return found == std::end(buttons) ? -1 : int(found - std::begin(buttons));
}

void BoardGeneratorWindow::tickRankRow(int row, bool ticked)
{
    if (row < 0)
        return;
    for (QCheckBox* box : rankBoxes_[row])
        box->setChecked(ticked);
}

void BoardGeneratorWindow::PushCheckedButton() { tickRankRow(rankRowOfSender(checkedButtons_), true); }

void BoardGeneratorWindow::PushUncheckedButton() { tickRankRow(rankRowOfSender(uncheckedButtons_), false); }

void BoardGeneratorWindow::PushGenerateButton()
{
    // Box k stands for rank kRankCount - 1 - k, so box 0 yields the highest rank; every ticked box
    // of a row joins that row's list.
    std::vector<int> ranks[kRankRows];
    for (int row = 0; row < kRankRows; ++row)
        for (int k = 0; k < kRankCount; ++k)
            if (rankBoxes_[row][k]->isChecked())
                ranks[row].push_back(kRankCount - 1 - k);
    AddBoards(Generate({typeBox_->currentIndex()}, ranks));
    refreshTables();
}

void BoardGeneratorWindow::PushRandomButton()
{
    const int listed = int(boards_.size());
    std::unique_ptr<QDialog> dialog(new QDialog);
    SetUpBoardWindow(dialog.get(), QStringLiteral("Generate random"), 190, 80);
    PlaceWithText<QLabel>(dialog.get(), QStringLiteral("Generate boards to"), {10, 10, 100, 20});
    auto* target = Place<QSpinBox>(dialog.get(), {120, 10, 60, 20});
    target->setAlignment(Qt::AlignCenter);
    // The target starts one above the current count, so at least one new class is asked for.
    target->setRange(listed + 1, kCanonicalFlopCount);
    target->setValue(listed + 1);
    PlaceOkCancel(dialog.get(), {20, 40, 70, 30}, {100, 40, 70, 30});
    if (UserInterface::instance().execDialog(dialog.get()) != QDialog::Accepted)
        return;

    // Each class is drawn as often as it has flops in a deck; listed classes and classes
    // drawn before are passed over.
    const std::vector<Board> all = GenerateAll();
    // With 10 boards listed and a target of 25, 15 classes are drawn.
    const size_t wanted = size_t(std::max(0, target->value() - listed));
    // A copy, so listed_ itself changes only inside AddBoards.
    std::set<BoardMask> taken = listed_;
    std::vector<Board> drawn;
    // The same index picks both the class mask and its board in all. The loop stops once enough
    // classes are drawn or the pool runs out, so fewer may be added.
    for (int flop : ShuffledFlopPool(*QRandomGenerator::global())) {
        if (drawn.size() >= wanted)
            break;
        if (taken.insert(CanonicalFlopMask(flop)).second)
            drawn.push_back(all[size_t(flop)]);
    }
    AddBoards(drawn);
    refreshTables();
}

void BoardGeneratorWindow::PushGenerateAllButton() { replaceBoards(GenerateAll()); }

void BoardGeneratorWindow::PushClearAllButton() { replaceBoards({}); }

void BoardGeneratorWindow::PushSaveButton()
{
    std::unique_ptr<QDialog> dialog(new QDialog);
    SetUpBoardWindow(dialog.get(), QStringLiteral("Save boards"), 250, 80);
    PlaceWithText<QLabel>(dialog.get(), QStringLiteral("Pattern for filenames"), {10, 10, 110, 20});
    auto* pattern = PlaceWithText<QLineEdit>(dialog.get(), kBoardToken, {120, 10, 120, 20});
    pattern->setAlignment(Qt::AlignCenter);
    connect(pattern, SIGNAL(textChanged(QString)), this, SLOT(SaveChanged(QString)));
    // saveOkButton_ points into this dialog only while it runs and is cleared right after, so a
    // later SaveChanged touches nothing.
    saveOkButton_ = PlaceOkCancel(dialog.get(), {40, 40, 80, 30}, {130, 40, 80, 30});
    // The starting text emits no textChanged, so Ok is set for it once by hand.
    SaveChanged(pattern->text());
    const bool accepted = UserInterface::instance().execDialog(dialog.get()) == QDialog::Accepted;
    saveOkButton_ = nullptr;
    if (!accepted)
        return;
    // Read while the dialog still exists; reset then closes it before the folder chooser opens.
    const QString PatternNames = pattern->text();
    dialog.reset();
    // The chooser starts at the "Jobs->Input" setting; an empty path emits nothing.
    const QString FolderPath = UserInterface::instance().getExistingDirectory(
        QStringLiteral("Choose save directory"), GetSettingString(QStringLiteral("Jobs->Input")));
    if (!FolderPath.isEmpty())
        emit SaveBoards(FolderPath, PatternNames);
}

void BoardGeneratorWindow::SaveChanged(QString input)
{
    if (saveOkButton_)
        saveOkButton_->setEnabled(input.contains(kBoardToken));
}

void BoardGeneratorWindow::PushAddButton()
{
    // Add opens on TripsBoard with no rank chosen.
    AddBoard(QStringLiteral("Add board"), TripsBoard, {});
    refreshTables();
}

bool BoardGeneratorWindow::AddBoard(QString addTittle, int ctype, std::vector<int> cranks)
{
    // No weight is passed, so the dialog shows no weight box.
    BoardDialog dialog(addTittle, ctype, cranks);
    if (UserInterface::instance().execDialog(&dialog) != QDialog::Accepted)
        return false;
    const std::vector<Board> chosen = dialog.chosenBoards();
    // Only the first generated board counts, reduced to its class representative. An empty choice
    // yields an empty board, which is reported like a duplicate.
    const Board representative = chosen.empty() ? Board() : CanonicalBoard(chosen.front());
    if (representative.empty() || listed_.count(CardsToMask(representative)) > 0) {
        UserInterface::instance().showMessage(UserInterface::Icon::Warning, QStringLiteral("Add board error"),
                                              QStringLiteral("Board is exists"));
        return false;
    }
    ::AddBoard(boards_, representative, listed_);
    return true;
}

void BoardGeneratorWindow::PushEditButton()
{
    const std::vector<int> rows = SelectedRows(boardsTable_);
    if (rows.size() != 1)
        return;
    const Board cards = BoardOfRow(boardsTable_, rows.front());
    // The dialog opens on the old board's type and ranks. The old board is deleted only after the
    // new one was added, so cancelling, or re-choosing the same class (rejected as listed), leaves
    // the list unchanged.
    if (AddBoard(QStringLiteral("Edit board"), GetType(cards), BoardDialog::RankColumnsOf(cards))) {
        DeleteBoards({cards});
        refreshTables();
    }
}

void BoardGeneratorWindow::PushDeleteButton()
{
    DeleteBoards(SelectedBoards(boardsTable_));
    refreshTables();
}

void BoardGeneratorWindow::DeleteBoards(std::vector<Board> bBoards)
{
    for (const Board& board : bBoards) {
        // A board with any entry that is not a card is skipped.
        if (!std::all_of(board.begin(), board.end(), IsCard))
            continue;
        listed_.erase(CardsToMask(board));
        // remove matches the exact card order, so the board must equal the listed representative.
        boards_.erase(std::remove(boards_.begin(), boards_.end(), board), boards_.end());
    }
}

void BoardGeneratorWindow::PushCopyButton()
{
    QString text;
    // Each board ends with "\r\n", the last one too.
    for (const Board& board : boards_)
        text += BoardText(board) + QStringLiteral("\r\n");
    WriteClipboard(text);
}

void BoardGeneratorWindow::PushPasteButton() { replaceBoards(BoardsOfFlops(ReadClipboardFlops())); }

void BoardGeneratorWindow::PushExcludeButton()
{
    // Keyed by mask, so each class is kept once and the result comes out in ascending mask order.
    std::map<BoardMask, Board> remaining;
    const std::vector<Board> all = GenerateAll();
    for (int flop = 0; flop < kCanonicalFlopCount; ++flop)
        remaining.emplace(CanonicalFlopMask(flop), all[size_t(flop)]);
    // A clipboard mask that matches no class leaves the map as it is.
    for (const FlopWeight& named : ReadClipboardFlops())
        remaining.erase(named.mask);
    std::vector<Board> boards;
    for (const auto& entry : remaining)
        boards.push_back(entry.second);
    replaceBoards(boards);
}

void BoardGeneratorWindow::ChooseSubset()
{
    // Any sender that is not an action is ignored.
    const auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const FlopWeightList flops = ReadFlops(action->data().toString());
    // An empty result leaves the current list untouched.
    if (!flops.empty())
        replaceBoards(BoardsOfFlops(flops));
}

void BoardGeneratorWindow::ChooseTypesTable() { UpdateBoardsTable(); }

void BoardGeneratorWindow::ChooseBoardsTable()
{
    const size_t selected = SelectedRows(boardsTable_).size();
    // Edit adds before it deletes, so with every class listed any choice would be rejected as
    // already listed; Edit is then disabled.
    editButton_->setEnabled(selected == 1 && boards_.size() < size_t(kCanonicalFlopCount));
    deleteButton_->setEnabled(selected > 0);
}

void BoardGeneratorWindow::UpdateTypesTable()
{
    const TypeCounts counts = CountByType(boards_);
    for (int row = 0; row < kTypeRowCount; ++row)
        typesTable_->item(row, 1)->setText(QString::number(counts[size_t(row)]));
}

void BoardGeneratorWindow::UpdateBoardsTable()
{
    ShowBoards(boardsTable_, boards_, typesTable_->currentRow());
    // The list is full once it holds kCanonicalFlopCount boards; Generate, Generate All, Random
    // and Add are then disabled.
    const bool full = boards_.size() >= size_t(kCanonicalFlopCount);
    for (QPushButton* button : {generateButton_, generateAllButton_, randomButton_, addButton_})
        button->setEnabled(!full);
    // The redraw may change the selection, so Edit and Delete are re-evaluated.
    ChooseBoardsTable();
    saveButton_->setEnabled(!boards_.empty());
}

void BoardGeneratorWindow::AddBoards(std::vector<Board> nboards)
{
    for (const Board& board : nboards) {
        const Board representative = CanonicalBoard(board);
        if (!representative.empty())
            ::AddBoard(boards_, representative, listed_);
    }
}

void BoardGeneratorWindow::replaceBoards(const std::vector<Board>& nboards)
{
    // Both are cleared together so listed_ keeps matching boards_.
    boards_.clear();
    listed_.clear();
    AddBoards(nboards);
    refreshTables();
}

void BoardGeneratorWindow::refreshTables()
{
    UpdateTypesTable();
    UpdateBoardsTable();
}

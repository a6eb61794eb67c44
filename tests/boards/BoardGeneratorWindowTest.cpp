/*
 * Drives the board generator window and its board dialog, with a new BoardGeneratorWindow per test
 * inside a temporary working folder. Widgets are found through BoardListSupport helpers by text,
 * by column count, or by position. Modal dialogs are answered by callbacks queued on
 * ScriptedUserInterface; each callback can inspect and fill the dialog before returning Accepted
 * or Rejected. Results are compared with GenerateAll(), CanonicalBoard and card masks, and Save is
 * checked through the folder and pattern the window emits.
 */
#include "boards/BoardGeneratorWindow.h"
#include "model/settings/SettingsStore.h"

#include "BoardListSupport.h"
#include "support/environment/TemporaryWorkingFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace BoardListSupport;

namespace {

// Class counts per board type in the order of the types table; they sum to 1755, the count on the
// "All" row.
const int kClassesOfType[kBoardTypeCount] = {13, 156, 156, 286, 858, 286};

// Boards become sets of card masks, so card order does not matter and duplicate classes collapse;
// a set's size therefore counts distinct boards.
std::set<BoardMask> Masks(const std::vector<Board>& boards)
{
    std::set<BoardMask> masks;
    for (const Board& board : boards)
        masks.insert(CardsToMask(board));
    return masks;
}

} // namespace

class BoardGeneratorWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Built inside the temporary folder, so anything it reads or writes stays there.
        window = std::make_unique<BoardGeneratorWindow>();
    }

    const std::vector<Board>& boards() const { return window->generatedBoards(); }
    QAbstractButton* button(const char* text) const { return Named(*window, QLatin1String(text)); }
    // The two tables are told apart by their column counts: 2 for the types table and 6 for the
    // boards table.
    QTableWidget* typesTable() const { return TableWithColumns(*window, 2); }
    QTableWidget* boardsTable() const { return TableWithColumns(*window, 6); }
    // The rank check boxes of a row share a y of 40 + 30 * row (row 1 is at y = 70). They are
    // sorted by x so that k counts from the left; at() throws if the row has fewer boxes.
    QCheckBox* rankBox(int row, int k) const
    {
        std::vector<QCheckBox*> boxes;
        for (QCheckBox* box : window->findChildren<QCheckBox*>())
            if (box->y() == 40 + 30 * row)
                boxes.push_back(box);
        std::sort(boxes.begin(), boxes.end(), [](QCheckBox* a, QCheckBox* b) { return a->x() < b->x(); });
        return boxes.at(size_t(k));
    }
    void chooseType(int type) const { window->findChild<QComboBox*>()->setCurrentIndex(type); }
    // Answers the "Generate random" dialog with `target`; `seen` looks at the spin box first.
    void answerRandom(int target, std::function<void(QSpinBox*)> seen = {})
    {
        ui.dialogAnswers.push_back([=](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Generate random");
            auto* box = dialog->findChild<QSpinBox*>();
            if (seen)
                seen(box);
            box->setValue(target);
            return int(QDialog::Accepted);
        });
    }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;
    std::unique_ptr<BoardGeneratorWindow> window;
};

TEST_F(BoardGeneratorWindowTest, StartsEmptyWithOnlyTheFirstRankRowEnabled)
{
    EXPECT_EQ(window->windowTitle(), "Board Generator");
    EXPECT_EQ(window->size(), QSize(730, 315));
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(Column(typesTable(), 0), QStringList({"XXX", "XXY (3-suits)", "XXY (2-suits)", "XYZ (3-suits)",
                                                     "XYZ (2-suits)", "XYZ (1-suit)", "All"}));
    // A new window has generated nothing, so all seven counts read 0.
    EXPECT_EQ(Column(typesTable(), 1), Repeated(7, "0"));
    EXPECT_EQ(boardsTable()->horizontalHeaderItem(5)->text(), "Card3 suit");
    EXPECT_TRUE(rankBox(0, 0)->isEnabled());
    EXPECT_FALSE(rankBox(1, 0)->isEnabled());
    EXPECT_FALSE(Named<QLabel>(*window, "Rank3:")->isEnabled());
    for (const char* text : {"Save", "Edit", "Delete"})
        EXPECT_FALSE(button(text)->isEnabled()) << text;
    for (const char* text : {"Generate", "Random", "Generate All", "Add"})
        EXPECT_TRUE(button(text)->isEnabled()) << text;
}

TEST_F(BoardGeneratorWindowTest, GenerateAllListsEveryClassAndEachTypeRowShowsItsCount)
{
    button("Generate All")->click();
    EXPECT_EQ(boards(), GenerateAll());
    EXPECT_EQ(Column(typesTable(), 1), QStringList({"13", "156", "156", "286", "858", "286", "1755"}));
    // Once every class is listed, the buttons that add boards are disabled and Save is enabled.
    for (const char* text : {"Generate", "Generate All", "Random", "Add", "Edit"})
        EXPECT_FALSE(button(text)->isEnabled()) << text;
    EXPECT_TRUE(button("Save")->isEnabled());

    for (int type = 0; type < kBoardTypeCount; ++type) {
        // Selecting a type row limits the boards table to that type's classes.
        typesTable()->selectRow(type);
        const std::vector<Board> shown = ShownBoards(boardsTable());
        ASSERT_EQ(int(shown.size()), kClassesOfType[type]) << type;
        EXPECT_EQ(typesTable()->item(type, 1)->text().toInt(), kClassesOfType[type]);
        for (const Board& board : shown)
            ASSERT_EQ(GetType(board), type) << Text(board);
    }
    typesTable()->selectRow(6);
    // The "All" row, index 6, shows the whole list in GenerateAll order.
    EXPECT_EQ(ShownBoards(boardsTable()), GenerateAll());

    button("Clear All")->click();
    EXPECT_TRUE(boards().empty());
    EXPECT_EQ(boardsTable()->rowCount(), 0);
    EXPECT_FALSE(button("Save")->isEnabled());
    EXPECT_TRUE(button("Generate")->isEnabled());
}

TEST_F(BoardGeneratorWindowTest, GenerateBuildsTheTickedRanksOfTheChosenType)
{
    chooseType(RainbowBoard);
    // Clicking every "Checked" button ticks all ranks in all rows.
    for (QAbstractButton* checked : window->findChildren<QAbstractButton*>())
        if (checked->text() == "Checked")
            checked->click();
    // 286 rainbow classes; generating again adds nothing, since classes already listed are not
    // repeated.
    button("Generate")->click();
    EXPECT_EQ(boards().size(), size_t(286));
    button("Generate")->click();
    EXPECT_EQ(boards().size(), size_t(286));
    for (const Board& board : boards())
        ASSERT_EQ(CanonicalBoard(board), board) << Text(board);

    // Ticks stay in rows the type does not read.
    chooseType(TripsBoard);
    // TripsBoard reads only row 0, so row 1 is disabled, but its ticks are kept.
    EXPECT_FALSE(rankBox(1, 0)->isEnabled());
    EXPECT_TRUE(rankBox(1, 0)->isChecked());
    button("Clear All")->click();
    // Only enabled rows are unticked, which is just row 0 here, so that the single A tick below
    // defines the result.
    for (QAbstractButton* unchecked : window->findChildren<QAbstractButton*>())
        if (unchecked->text() == "Unchecked" && unchecked->isEnabled())
            unchecked->click();
    rankBox(0, 0)->setChecked(true);   // A
    button("Generate")->click();
    EXPECT_EQ(Texts(boards()), std::vector<std::string>({"As Ad Ah"}));

    chooseType(PairedRainbowBoard);
    for (int k = 1; k < kRankCount; ++k)
        rankBox(1, k)->setChecked(false);   // A over A: no pair with a card of another rank
    button("Generate")->click();
    EXPECT_EQ(boards().size(), size_t(1));
}

TEST_F(BoardGeneratorWindowTest, RandomAddsDistinctNewClassesUpToTheNumberGiven)
{
    chooseType(TripsBoard);
    // Ticking the first ten ranks for trips gives ten boards.
    for (int k = 0; k < 10; ++k)
        rankBox(0, k)->setChecked(true);
    button("Generate")->click();
    const std::vector<Board> before = boards();
    ASSERT_EQ(before.size(), size_t(10));

    answerRandom(11, [](QSpinBox* box) {
        // The spin box starts at one more than the current count and reaches up to all 1755
        // classes.
        EXPECT_EQ(box->minimum(), 11);
        EXPECT_EQ(box->maximum(), 1755);
        EXPECT_EQ(box->value(), 11);
    });
    button("Random")->click();
    EXPECT_EQ(boards().size(), size_t(11));

    answerRandom(500);
    button("Random")->click();
    ASSERT_EQ(boards().size(), size_t(500));
    // 500 distinct classes, with the ten from before unchanged and in order at the front.
    EXPECT_EQ(Masks(boards()).size(), size_t(500));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), boards().begin()));
    for (const Board& board : boards())
        ASSERT_EQ(CanonicalBoard(board), board) << Text(board);

    // A rejected dialog leaves the list unchanged.
    ui.dialogAnswers.push_back([](QDialog*) { return int(QDialog::Rejected); });
    button("Random")->click();
    EXPECT_EQ(boards().size(), size_t(500));

    answerRandom(1755);
    button("Random")->click();
    // Asking for 1755 fills in every class.
    EXPECT_EQ(Masks(boards()), Masks(GenerateAll()));
}

TEST_F(BoardGeneratorWindowTest, CopyThenPasteRoundTripsAndExcludeLeavesTheComplement)
{
    answerRandom(300);
    button("Random")->click();
    const std::vector<Board> listed = boards();
    button("Copy")->click();
    const QString copied = ClipboardText();
    // Copy writes one CRLF-terminated line per board.
    EXPECT_EQ(copied.count("\r\n"), 300);

    button("Clear All")->click();
    button("Paste")->click();
    EXPECT_EQ(boards(), listed);
    EXPECT_TRUE(ui.messages.empty());

    // Paste is a tool button whose menu holds Exclude first.
    QMenu* menu = qobject_cast<QToolButton*>(button("Paste"))->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    QAction* exclude = menu->actions().first();
    EXPECT_EQ(exclude->text(), "Exclude");
    // Exclude replaces the list with every class the clipboard does not name: 1755 - 300. The
    // result is sorted by card mask.
    exclude->trigger();
    ASSERT_EQ(boards().size(), size_t(1755 - 300));
    const std::set<BoardMask> rest = Masks(boards());
    for (const Board& board : listed)
        EXPECT_EQ(rest.count(CardsToMask(board)), 0u) << Text(board);
    std::vector<BoardMask> order;
    for (const Board& board : boards())
        order.push_back(CardsToMask(board));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));

    SetClipboard("2h 2d 2s\r\n");
    exclude->trigger();
    // 1754 = 1755 - 1 shows that Exclude takes its complement against all classes, not against the
    // current list.
    ASSERT_EQ(boards().size(), size_t(1754));
    EXPECT_EQ(Text(boards().front()), "3h 2h 2d");

    SetClipboard(QString());
    exclude->trigger();
    // With an empty clipboard, Exclude lists every class, and Paste empties the list.
    EXPECT_EQ(boards().size(), size_t(1755));
    button("Paste")->click();
    EXPECT_TRUE(boards().empty());
}

TEST_F(BoardGeneratorWindowTest, PasteTakesTheNamedClassesAndReportsLinesThatNameNone)
{
    SetClipboard("As Kd Qh\r\n2s 2d 2h\r\n");
    button("Paste")->click();
    EXPECT_EQ(Texts(boards()), std::vector<std::string>({"As Kd Qh", "2s 2d 2h"}));
    button("Copy")->click();
    EXPECT_EQ(ClipboardText(), "As Kd Qh\r\n2s 2d 2h\r\n");
    EXPECT_TRUE(ui.messages.empty());

    // Any line here that names a board names the same AKQ rainbow class, so one board results; the
    // message counts four skipped lines.
    SetClipboard("Ah Kd Qs\nKh Ad Qc:2.5\nxx\nAhKd\nahkdqs\n\n\xff\xfe\x01");
    button("Paste")->click();
    EXPECT_EQ(Texts(boards()), std::vector<std::string>({"As Kd Qh"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Clipboard error");
    EXPECT_EQ(ui.messages[0].text, "4 line(s) of the clipboard name no board and were skipped");
}

TEST_F(BoardGeneratorWindowTest, SubsetFileReplacesTheListOneBoardPerClassInFileOrder)
{
    ASSERT_TRUE(QDir().mkpath("FlopSubset"));
    // Three lines in few.txt name two classes; none.txt names no board.
    ASSERT_TRUE(WriteFile("FlopSubset/few.txt", "QhKdAs:2\n2h2d2s\nAsKhQd\n"));
    ASSERT_TRUE(WriteFile("FlopSubset/none.txt", "Ah\n"));
    ASSERT_TRUE(WriteFile("FlopSubset/gone.txt", "AhKd7c\n"));
    // A new window is built after the files exist, because the menu is read when the window is
    // built. gone.txt is removed afterwards, so its entry stays in the menu but cannot be read.
    window = std::make_unique<BoardGeneratorWindow>();   // the menu is read when the window is built
    ASSERT_TRUE(QFile::remove("FlopSubset/gone.txt"));
    QMenu* menu = qobject_cast<QToolButton*>(button("Paste"))->menu();
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    // Each file appears with the number of classes it names; none.txt is left out.
    EXPECT_EQ(texts, QStringList({"Exclude", "few - 2", "gone - 1"}));

    button("Generate All")->click();
    menu->actions()[2]->trigger();   // unreadable by now: nothing changes
    EXPECT_EQ(boards().size(), size_t(1755));
    // few.txt replaces the whole list in file order.
    menu->actions()[1]->trigger();
    EXPECT_EQ(Texts(boards()), std::vector<std::string>({"As Kd Qh", "2s 2d 2h"}));
}

TEST_F(BoardGeneratorWindowTest, AddEditAndDeleteWorkOnSingleBoards)
{
    ui.dialogAnswers.push_back(ChooseBoard(TwoSuitBoard, {12, 11, 10}, [](BoardDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Add board");
        EXPECT_EQ(dialog.size(), QSize(580, 180));
    }));
    button("Add")->click();
    ui.dialogAnswers.push_back(ChooseBoard(TripsBoard, {0}));
    button("Add")->click();
    EXPECT_EQ(Texts(boards()), std::vector<std::string>({"Ah Kh Qd", "2s 2d 2h"}));

    ui.dialogAnswers.push_back(ChooseBoard(TwoSuitBoard, {11, 12, 10}));   // the same class
    // A board with the same ranks in another order is the same class, so AddBoard refuses it with
    // one error message.
    EXPECT_FALSE(window->AddBoard("Add board", 0, {}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Add board error");
    EXPECT_EQ(ui.messages[0].text, "Board is exists");
    EXPECT_EQ(boards().size(), size_t(2));

    // Edit: the board leaves its place, the new one stands at the end.
    SelectRows(boardsTable(), {0});
    // Edit needs exactly one selected row.
    ASSERT_TRUE(button("Edit")->isEnabled());
    ui.dialogAnswers.push_back(ChooseBoard(PairedTwoSuitBoard, {9, 3}, [](BoardDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Edit board");
    }));
    button("Edit")->click();
    EXPECT_EQ(Texts(boards()), std::vector<std::string>({"2s 2d 2h", "Jh 5h Jd"}));
    // After the edit the selection is gone, so Edit is disabled again.
    EXPECT_FALSE(button("Edit")->isEnabled());

    // Editing into a listed class changes nothing.
    SelectRows(boardsTable(), {1});
    ui.dialogAnswers.push_back(ChooseBoard(TripsBoard, {0}));
    // An edit into a listed class keeps both boards and adds a second message.
    button("Edit")->click();
    EXPECT_EQ(Texts(boards()), std::vector<std::string>({"2s 2d 2h", "Jh 5h Jd"}));
    EXPECT_EQ(ui.messages.size(), 2u);

    SelectRows(boardsTable(), {0, 1});
    EXPECT_FALSE(button("Edit")->isEnabled());
    ASSERT_TRUE(button("Delete")->isEnabled());
    button("Delete")->click();
    EXPECT_TRUE(boards().empty());
}

// The dialog opened by "Edit" names the edited board's own class for every class, so Ok on
// an unchanged dialog gives it back.
TEST_F(BoardGeneratorWindowTest, EditOpensOnTheEditedBoardsClass)
{
    // For each class, the list holds only that board while Edit opens. The dialog is rejected so
    // the list is not changed, and the board is deleted afterwards for the next class.
    for (const Board& board : GenerateAll()) {
        window->AddBoards({board});
        window->UpdateBoardsTable();
        SelectRows(boardsTable(), {0});
        Board named;
        ui.dialogAnswers.push_back([&named](QDialog* dialog) {
            auto* boardDialog = qobject_cast<BoardDialog*>(dialog);
            const std::vector<Board> chosen = boardDialog->chosenBoards();
            EXPECT_TRUE(Named<QAbstractButton>(*dialog, "Ok")->isEnabled());
            named = chosen.size() == 1 ? CanonicalBoard(chosen[0]) : Board();
            return int(QDialog::Rejected);
        });
        button("Edit")->click();
        ASSERT_EQ(named, board) << Text(board);
        window->DeleteBoards({board});
    }
}

TEST_F(BoardGeneratorWindowTest, BoardDialogKeepsOneRankPerNeededRowAndNoRankTwice)
{
    BoardDialog dialog("Add board", PairedTwoSuitBoard, {});
    QAbstractButton* ok = Named(dialog, "Ok");
    EXPECT_FALSE(ok->isEnabled());
    // Choosing a rank in one row disables the same rank in the other rows.
    dialog.rankButton(0, 0)->click();   // A in row 1
    EXPECT_FALSE(dialog.rankButton(1, 0)->isEnabled());
    EXPECT_FALSE(dialog.rankButton(2, 0)->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    // A second choice in the same row replaces the first and frees its rank again.
    dialog.rankButton(0, 1)->click();   // K replaces A in row 1
    EXPECT_FALSE(dialog.rankButton(0, 0)->isChecked());
    EXPECT_TRUE(dialog.rankButton(1, 0)->isEnabled());
    dialog.rankButton(1, 0)->click();
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(Texts(dialog.chosenBoards()), std::vector<std::string>({"Kh Kd Ah"}));

    // Switching to Trips clears row 2 and disables it; Ok stays enabled because trips need only
    // one rank.
    dialog.findChild<QComboBox*>()->setCurrentIndex(TripsBoard);
    EXPECT_FALSE(dialog.rankButton(1, 0)->isChecked());
    EXPECT_FALSE(dialog.rankButton(1, 0)->isEnabled());
    EXPECT_FALSE(Named<QLabel>(dialog, "Rank2:")->isEnabled());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(Texts(dialog.chosenBoards()), std::vector<std::string>({"Kh Kd Ks"}));
}

TEST_F(BoardGeneratorWindowTest, SaveHandsTheFolderAndAPatternHoldingTheBoardToken)
{
    // The folder dialog opens at the "Jobs->Input" setting, so the store is opened and that value
    // set first.
    OpenSettingsStore();
    SetSettingString("Jobs->Input", "Input");
    SetClipboard("AsKdQh\n");
    // One pasted board enables Save.
    button("Paste")->click();
    QStringList emitted;
    QObject::connect(window.get(), &BoardGeneratorWindow::SaveBoards,
                     [&emitted](QString folderPath, QString pattern) { emitted << folderPath << pattern; });

    ui.dialogAnswers.push_back([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Save boards");
        auto* pattern = dialog->findChild<QLineEdit*>();
        QAbstractButton* ok = Named(*dialog, "Ok");
        // The pattern starts as "%board%"; Ok is enabled only while the text contains that token.
        EXPECT_EQ(pattern->text(), "%board%");
        EXPECT_TRUE(ok->isEnabled());
        pattern->setText("x");
        EXPECT_FALSE(ok->isEnabled());
        pattern->setText("flop_%board%_v1");
        EXPECT_TRUE(ok->isEnabled());
        return int(QDialog::Accepted);
    });
    ui.fileAnswers.push_back("/tmp/chosen");
    button("Save")->click();
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].caption, "Choose save directory");
    EXPECT_EQ(ui.fileRequests[0].dir, "Input");
    EXPECT_EQ(emitted, QStringList({"/tmp/chosen", "flop_%board%_v1"}));

    // A cancelled folder dialog or pattern dialog hands nothing over.
    emitted.clear();
    // The first accepted pattern has no folder answer queued, and the rejected pattern never asks
    // for a folder, so only one request is added: 2 in all.
    ui.dialogAnswers.push_back([](QDialog*) { return int(QDialog::Accepted); });
    button("Save")->click();
    ui.dialogAnswers.push_back([](QDialog*) { return int(QDialog::Rejected); });
    button("Save")->click();
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_EQ(ui.fileRequests.size(), 2u);
    CloseSettingsStore();
}

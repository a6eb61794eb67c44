/*
 * Drives BoardWeightWindow, the board weight generator, through its buttons and checks its two
 * tables: the types table, with each board type's count and share, and the boards table, with the
 * listed flops and their weights. Each test opens a fresh window on a starting list, acts on it,
 * and reads the result with applied(), which presses Apply and returns resultFlops(). Dialogs the
 * window opens are answered from ui.dialogAnswers, which must be queued before the click that
 * opens them. Message boxes are recorded in ui.messages.
 */
#include "boards/BoardWeightWindow.h"

#include "BoardListSupport.h"
#include "support/environment/TemporaryWorkingFolder.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>

using namespace BoardListSupport;

namespace {

// A mask ignores card order, so "Qh Kd As" and "As Kd Qh" make the same entry.
FlopWeight Flop(const char* cards, float weight) { return {CardsToMask(Cards(cards)), weight}; }

std::vector<float> Weights(const FlopWeightList& flops)
{
    // Keeps only the weights, in list order, so weight sequences can be compared.
    std::vector<float> weights;
    for (const FlopWeight& flop : flops)
        weights.push_back(flop.weight);
    return weights;
}

} // namespace

class BoardWeightWindowTest : public ::testing::Test {
protected:
    // Fills the hand tables once for the suite, before any test parses cards or looks up flops.
    static void SetUpTestSuite() { InitHandTables(); }
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    BoardWeightWindow& open(const FlopWeightList& flops = {})
    {
        // Assigning destroys any window the test opened earlier.
        window = std::make_unique<BoardWeightWindow>(flops, nullptr);
        return *window;
    }
    // The list as "Apply" hands it over.
    FlopWeightList applied()
    {
        // Apply must come first, because resultFlops() keeps the last applied list until then, as
        // the second test checks.
        window->PushApplyButton();
        return window->resultFlops();
    }
    QAbstractButton* button(const char* text) const { return Named(*window, QLatin1String(text)); }
    // The types table has 3 columns (count in 1, share in 2); the boards table has 7 (ranks in 0,
    // 2 and 4, weight in 6).
    QTableWidget* typesTable() const { return TableWithColumns(*window, 3); }
    QTableWidget* boardsTable() const { return TableWithColumns(*window, 7); }
    // Answers the "Generate random" dialog: boards to `classes`, or else `draws` chances.
    void answerRandom(int classes, int draws)
    {
        // The answer is queued before the click below, so it is waiting when the dialog opens.
        ui.dialogAnswers.push_back([=](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Generate random");
            auto* chances = Named<QRadioButton>(*dialog, "Generate chances");
            QList<QSpinBox*> boxes = dialog->findChildren<QSpinBox*>();
            // Sorting by y makes boxes[0] the upper box (the class count) and boxes[1] the lower
            // one (the draws), whatever the child order.
            std::sort(boxes.begin(), boxes.end(), [](QSpinBox* a, QSpinBox* b) { return a->y() < b->y(); });
            // The dialog opens in class-count mode, where only the upper box accepts input.
            EXPECT_TRUE(boxes[0]->isEnabled());
            EXPECT_FALSE(boxes[1]->isEnabled());
            if (classes > 0) {
                boxes[0]->setValue(classes);
            } else {
                chances->click();
                EXPECT_FALSE(boxes[0]->isEnabled());
                boxes[1]->setValue(draws);
            }
            return int(QDialog::Accepted);
        });
        button("Random")->click();
    }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;
    std::unique_ptr<BoardWeightWindow> window;
};

TEST_F(BoardWeightWindowTest, GenerateAllCountsEveryTypeWithItsShareOfTheFlops)
{
    open();
    EXPECT_EQ(window->windowTitle(), "Board Weights Generator");
    EXPECT_EQ(window->size(), QSize(860, 215));
    EXPECT_FALSE(button("Apply")->isEnabled());
    button("Generate All")->click();
    // The counts add up to 1755 classes. Each share is the type's part of all 22100 three-card
    // flops: 13 trips classes of 4 suit variants make 52 flops, or 0.24%, and 286 classes of 24
    // variants make 6864 flops, or 31.06%.
    EXPECT_EQ(Column(typesTable(), 1), QStringList({"13", "156", "156", "286", "858", "286", "1755"}));
    EXPECT_EQ(Column(typesTable(), 2),
              QStringList({"0.24%", "8.47%", "8.47%", "31.06%", "46.59%", "5.18%", "100.00%"}));
    for (const char* text : {"Generate All", "Add", "Edit"})
        EXPECT_FALSE(button(text)->isEnabled()) << text;
    EXPECT_TRUE(button("Apply")->isEnabled());
    const FlopWeightList all = applied();
    ASSERT_EQ(all.size(), size_t(kCanonicalFlopCount));
    // Generate All lists every canonical flop in index order, each with weight 1.
    for (int flop = 0; flop < kCanonicalFlopCount; ++flop)
        ASSERT_EQ(all[size_t(flop)].mask, CanonicalFlopMask(flop));
    EXPECT_EQ(Weights(all), std::vector<float>(kCanonicalFlopCount, 1.0f));

    typesTable()->selectRow(TripsBoard);
    // Selecting a type row shows only that type's boards, here the 13 trips.
    EXPECT_EQ(boardsTable()->rowCount(), 13);

    button("Clear All")->click();
    EXPECT_EQ(Column(typesTable(), 1), Repeated(7, "0"));
    EXPECT_EQ(Column(typesTable(), 2), Repeated(7, "0.00%"));
    EXPECT_FALSE(button("Apply")->isEnabled());
}

TEST_F(BoardWeightWindowTest, TheOpenersListIsShownAndOnlyApplyReplacesTheResult)
{
    const FlopWeightList given = {Flop("2h 2d 2s", 1.0f), Flop("Qh Kd As", 0.5f)};
    open(given);
    EXPECT_EQ(ShownBoards(boardsTable()), std::vector<Board>({Cards("2h 2d 2s"), Cards("Qh Kd As")}));
    EXPECT_EQ(Column(boardsTable(), 6), QStringList({"1.000", "0.500"}));
    // Shares weigh each class by its weight times its suit variants: 2h 2d 2s gives 4 × 1.0 = 4
    // and Qh Kd As gives 24 × 0.5 = 12, so the shares are 4/16 = 25% and 12/16 = 75%.
    EXPECT_EQ(Column(typesTable(), 2), QStringList({"25.00%", "0.00%", "0.00%", "75.00%", "0.00%", "0.00%", "100.00%"}));
    button("Clear All")->click();
    // Clear All empties the tables but not the result, which still holds the opening list.
    EXPECT_EQ(Weights(window->resultFlops()), Weights(given));
    button("Generate All")->click();
    typesTable()->selectRow(RainbowBoard);
    SelectRows(boardsTable(), {0});
    button("Delete")->click();
    // Deleting one row from the full list leaves 1754 entries after Apply.
    EXPECT_EQ(applied().size(), size_t(kCanonicalFlopCount - 1));
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(BoardWeightWindowTest, RandomSamplesHaveMeanWeightOne)
{
    open();
    answerRandom(1, 0);
    EXPECT_EQ(Column(boardsTable(), 6), QStringList({"1.000"}));

    answerRandom(200, 0);
    FlopWeightList sample = applied();
    ASSERT_EQ(sample.size(), size_t(200));
    std::set<BoardMask> classes;
    for (const FlopWeight& flop : sample)
        classes.insert(flop.mask);
    // Classes never repeat, and the weights sum to the count, so their mean is 1.
    EXPECT_EQ(classes.size(), size_t(200));
    const std::vector<float> weights = Weights(sample);
    EXPECT_NEAR(std::accumulate(weights.begin(), weights.end(), 0.0), 200.0, 1e-3);

    answerRandom(0, 1000);
    sample = applied();
    // The list may hold fewer entries than draws. Each entry is a canonical flop with a finite
    // positive weight, and the weights still sum to the list's length.
    EXPECT_LE(sample.size(), size_t(1000));
    for (const FlopWeight& flop : sample) {
        ASSERT_TRUE(std::isfinite(flop.weight));
        ASSERT_GT(flop.weight, 0.0f);
        ASSERT_EQ(CanonicalFlopMask(FlopIndexMap.value(flop.mask)), flop.mask);
    }
    const std::vector<float> drawn = Weights(sample);
    EXPECT_NEAR(std::accumulate(drawn.begin(), drawn.end(), 0.0), double(sample.size()), 1e-2);

    // A rejected dialog leaves the list as it was.
    ui.dialogAnswers.push_back([](QDialog*) { return int(QDialog::Rejected); });
    button("Random")->click();
    EXPECT_EQ(applied().size(), sample.size());
}

TEST_F(BoardWeightWindowTest, CopyThenPasteRoundTripsBoardsAndWeights)
{
    open({Flop("2h 2d 2s", 1.0f)});
    button("Copy")->click();
    // Each line holds the board, a colon and the weight with four decimals, ended by CR LF.
    EXPECT_EQ(ClipboardText(), "2h 2d 2s:1.0000\r\n");

    answerRandom(0, 3000);
    const FlopWeightList drawn = applied();
    button("Copy")->click();
    button("Clear All")->click();
    button("Paste")->click();
    const FlopWeightList pasted = applied();
    ASSERT_EQ(pasted.size(), drawn.size());
    // Copy writes four decimals: half of the last one, plus the float's own rounding on the way back.
    const double copyRounding = 5e-5 + 1e-6;
    for (size_t k = 0; k < drawn.size(); ++k) {
        // Pasting keeps the copied order, mask for mask.
        ASSERT_EQ(pasted[k].mask, drawn[k].mask);
        ASSERT_NEAR(pasted[k].weight, drawn[k].weight, copyRounding);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BoardWeightWindowTest, PastedTextIsCheckedLineByLine)
{
    open({Flop("2h 2d 2s", 1.0f)});
    // The text mixes a valid line, a second spelling of the same class, a negative weight, an
    // infinite weight, a weight beyond float range, a line with no cards and an empty line.
    SetClipboard("Ah Kd Qs:2.5\r\nKh Ad Qc:7\r\n7c7d7h:-3\r\nTh9h8h:inf\r\n5s4s3d:1e39\r\nnot a flop\r\n\r\n");
    button("Paste")->click();
    const FlopWeightList pasted = applied();
    ASSERT_EQ(pasted.size(), size_t(3));
    // Pasted boards are stored as their class's canonical flop, so Ah Kd Qs comes back as As Kd
    // Qh.
    EXPECT_EQ(pasted[0].mask, CardsToMask(Cards("As Kd Qh")));
    EXPECT_EQ(Weights(pasted), std::vector<float>({2.5f, 0.0f, 0.0f}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Clipboard error");
    EXPECT_EQ(ui.messages[0].text, "2 line(s) of the clipboard name no board and were skipped");

    SetClipboard("nothing here");
    button("Paste")->click();
    // Paste replaces the whole list, so text naming no board leaves it empty and disables Apply.
    EXPECT_EQ(boardsTable()->rowCount(), 0);
    EXPECT_FALSE(button("Apply")->isEnabled());
}

TEST_F(BoardWeightWindowTest, EditKeepsThePlaceAndRefusesAClassListedElsewhere)
{
    open({Flop("2h 2d 2s", 1.0f), Flop("Qh Kd As", 12.5f), Flop("Ah Ad Ks", 0.25f)});
    typesTable()->selectRow(RainbowBoard);
    SelectRows(boardsTable(), {0});
    // Edit needs one selected board row.
    ASSERT_TRUE(button("Edit")->isEnabled());
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        auto* boardDialog = qobject_cast<BoardDialog*>(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Edit board");
        EXPECT_EQ(dialog->findChild<QDoubleSpinBox*>()->value(), 10.0);   // the box's top
        EXPECT_EQ(Texts(boardDialog->chosenBoards()), std::vector<std::string>({"Qh Kd As"}));
        dialog->findChild<QDoubleSpinBox*>()->setValue(3.456);
        return int(QDialog::Accepted);
    });
    button("Edit")->click();
    FlopWeightList list = applied();
    EXPECT_EQ(list[1].mask, CardsToMask(Cards("As Kd Qh")));
    // The spin box rounds 3.456 to its two decimals, and the first and third weights stay put.
    EXPECT_EQ(Weights(list), std::vector<float>({1.0f, 3.46f, 0.25f}));

    // Into the paired class of the third board: refused, nothing moves.
    typesTable()->selectRow(6);
    SelectRows(boardsTable(), {1});
    // Ranks 12 and 11 pick an ace pair with a king, which is the class of Ah Ad Ks.
    ui.dialogAnswers.push_back(ChooseBoard(PairedRainbowBoard, {12, 11}));
    button("Edit")->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Board is exists");
    list = applied();
    EXPECT_EQ(list[1].mask, CardsToMask(Cards("As Kd Qh")));
    EXPECT_EQ(Weights(list), std::vector<float>({1.0f, 3.46f, 0.25f}));

    // Into a new class: the new one takes the place.
    SelectRows(boardsTable(), {1});
    // Ranks count up from the deuce at 0, so 5, 4 and 3 give seven, six and five.
    ui.dialogAnswers.push_back(ChooseBoard(MonotoneBoard, {5, 4, 3}));
    button("Edit")->click();
    list = applied();
    EXPECT_EQ(list[1].mask, CardsToMask(Cards("7h 6h 5h")));
    // The board changes, but its weight of 3.46 stays.
    EXPECT_EQ(Weights(list), std::vector<float>({1.0f, 3.46f, 0.25f}));

    // Add appends with the weight chosen.
    ui.dialogAnswers.push_back(ChooseBoard(TwoSuitBoard, {0, 1, 2}));
    button("Add")->click();
    list = applied();
    ASSERT_EQ(list.size(), size_t(4));
    EXPECT_EQ(list[3].mask, CardsToMask(Cards("2h 3h 4d")));
    // Two-suit ranks 0, 1 and 2 become 2h 3h 4d, appended with weight 1.
    EXPECT_EQ(list[3].weight, 1.0f);
}

TEST_F(BoardWeightWindowTest, SubsetFileReplacesTheListWithItsWeights)
{
    ASSERT_TRUE(QDir().mkpath("FlopSubset"));
    // The file's cards need no spaces; each line holds cards, a colon and a weight.
    ASSERT_TRUE(WriteFile("FlopSubset/w.txt", "AhKd7c:2\n2h2d2s:0.5\n"));
    open({Flop("Qh Kd As", 1.0f)});
    QMenu* menu = qobject_cast<QToolButton*>(button("Paste"))->menu();
    // With one file in FlopSubset, the Paste button's menu holds one action.
    ASSERT_EQ(menu->actions().size(), 1);
    menu->actions()[0]->trigger();
    // The file's list replaces the opening list, each board in its class's canonical cards, so
    // AhKd7c shows as 7h Kd As.
    EXPECT_EQ(ShownBoards(boardsTable()), std::vector<Board>({Cards("7h Kd As"), Cards("2h 2d 2s")}));
    EXPECT_EQ(Column(boardsTable(), 6), QStringList({"2.000", "0.500"}));
}

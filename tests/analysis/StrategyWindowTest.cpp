/*
 * Drives the strategy editor window against a three-action decision built in memory, using
 * synthetic mouse and key events, spin box values and button clicks, then reads the results back
 * from the actions' temporary strategies. The fixture's prepare() resets every action to an even
 * split and can be called again before each open() so that loop cases start from the same state.
 * open() builds a new window over that shared decision, board and range. Results are checked
 * through f() and locked(), rendered pixels, clipboard text, range files written in a temporary
 * working folder, and the requests and messages ScriptedUserInterface records.
 */
#include "analysis/StrategyWindow.h"

#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/RangeFile.h"
#include "model/ranges/RangeText.h"
#include "model/tree/StrategyEditing.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"
#include "support/situations/GridCells.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Cell indices run down columns: CellCentre takes cell / 13 as the column and cell % 13 as the
// row, so kAQs (2 * 13) is column 2, row 0, and kKQs is column 2, row 1.
constexpr int kAQs = 2 * 13;
constexpr int kAJs = 3 * 13;
constexpr int kKQs = 2 * 13 + 1;

// Shorthand so card literals in the tests read as text, for example Card("Kd").
int Card(const char* text) { return ParseCard(QLatin1String(text)); }

// The centre of a grid cell in the editor's window.
QPoint CellCentre(int cell) { return QPoint(20 + 35 * (cell / 13 + 1) + 17, 20 + 32 * (cell % 13 + 1) + 16); }

// The editor on a decision of three actions (check, bet 5, bet 10) on a Kd 7c 2h flop: every
// hand the board leaves starts at a third per action, unlocked, as the main window prepares it.
class StrategyWindowTest : public ::testing::Test {
protected:
    // The combo tables must be filled once, before SetUp reads ComboMasks and before any test
    // reads ComboCards or ComboIndexOfCards.
    static void SetUpTestSuite() { InitHandTables(); }

    void SetUp() override
    {
        // Every test that saves or lists ranges relies on running inside this temporary folder, so
        // the test stops here if it could not be made.
        ASSERT_TRUE(folder.isValid());
        // Full starting range for every combo, so a hand's share of the range equals its frequency
        // unless a test lowers it.
        std::fill(std::begin(range), std::end(range), 1.0f);
        decision = std::make_unique<GameNode>();
        // Each action is linked both ways, pushed into decision->children and given decision as
        // parent, and carries the flop's mask so prepare() can zero the blocked hands.
        for (const auto& [name, bet] : {std::pair("Player1 Check", 0.0f), std::pair("Player1 Bet 5", 5.0f),
                                       std::pair("Player1 Bet 10", 10.0f)}) {
            auto* action = new GameNode;
            action->name = QLatin1String(name);
            action->Bet = bet;
            action->boardMask = kBoardMask;
            action->parent = decision.get();
            decision->children.push_back(action);
        }
        // The strategies are only set after all three children exist, because prepare() walks the
        // whole child list.
        prepare();
    }

    // Sets each combo the board blocks to 0 and every other combo to a third, so each unblocked
    // hand sums to 1 across the three actions. It also clears every hand's lock bit in handMask
    // and sets the node's locked flag. Tests call it again to undo a previous case's edits before
    // reopening the window.
    void prepare()
    {
        for (GameNode* action : decision->children) {
            NodeInfo& temp = action->TempStrategy();
            for (int hand = 0; hand < kComboCount; ++hand)
                temp.strategy[hand] = ComboMasks[hand] & action->boardMask ? 0.0f : 1.0f / 3.0f;
            temp.handMask.assign(kComboCount, false);
            temp.locked = 1;
        }
    }

    // The default of 1 opens the window on the "Bet 5" action, which expectCell checks. Assigning
    // the new window destroys the previous one only after the new one is built.
    StrategyWindow& open(int edited = 1)
    {
        window = std::make_unique<StrategyWindow>(action(edited), board, range);
        return *window;
    }

    GameNode* action(int k) const { return decision->children[size_t(k)]; }
    float f(int k, int hand) const { return action(k)->TempStrategy().strategy[hand]; }
    // Reads the per-hand lock bit in handMask, not the node-wide locked flag that prepare() sets.
    bool locked(int k, int hand) const { return action(k)->TempStrategy().handMask[size_t(hand)]; }

    // sendEvent delivers the event synchronously, so any edit it causes is already in the strategy
    // when this returns. The global position is mapped from the window-local point.
    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
    }
    // The press reports the button as held, and the release reports no buttons held, the same way
    // a real click does.
    void click(const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, at, button, button);
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    // Every point, including the first, gets a move event that reports the button as held. That
    // makes the window see a drag that passes each cell on the path before the release at the last
    // point.
    void drag(const std::vector<QPoint>& path, Qt::MouseButton button)
    {
        mouse(QEvent::MouseButtonPress, path.front(), button, button);
        for (const QPoint& at : path)
            mouse(QEvent::MouseMove, at, Qt::NoButton, button);
        mouse(QEvent::MouseButtonRelease, path.back(), button, Qt::NoButton);
    }
    // Each key event carries the text "l" whatever the key code.
    void key(QEvent::Type type, int code)
    {
        QKeyEvent event(type, code, Qt::NoModifier, QStringLiteral("l"));
        QApplication::sendEvent(window.get(), &event);
    }

    // The weight is a percentage: 60 means the edited action should end at 0.6 for each hand a
    // click reaches.
    void setWeight(int percent) { window->findChild<QSpinBox*>(QStringLiteral("weightSpin"))->setValue(percent); }
    // Returns the first child of type T whose text matches exactly. Otherwise it records a
    // non-fatal failure and returns nullptr.
    template <typename T> T* withText(const QString& text) const
    {
        for (T* widget : window->findChildren<T*>())
            if (widget->text() == text)
                return widget;
        ADD_FAILURE() << "no widget " << text.toStdString();
        return nullptr;
    }
    QTableWidget* table(const char* name) const { return window->findChild<QTableWidget*>(QLatin1String(name)); }

    // Every hand of the cell shows `expected` for the edited action (bet 5), and the three
    // actions still sum to 1.
    void expectCell(int cell, float expected, const std::string& label)
    {
        // Besides the edited value, the check also requires the siblings to rebalance, so a hand
        // whose three actions no longer sum to 1 fails even when bet 5 is right.
        for (int hand : CellCombos(cell, kBoardMask)) {
            EXPECT_NEAR(f(1, hand), expected, 1e-5) << label << " cell " << cell << " hand " << hand;
            EXPECT_NEAR(f(0, hand) + f(1, hand) + f(2, hand), 1.0f, 1e-5) << label;
        }
    }

    const BoardMask kBoardMask = CardBit(Card("Kd")) | CardBit(Card("7c")) | CardBit(Card("2h"));
    // Five board slots; only the flop is dealt, so the turn and river hold kNoCard.
    int board[kBoardCardCount] = {Card("Kd"), Card("7c"), Card("2h"), kNoCard, kNoCard};
    float range[kComboCount];
    TemporaryWorkingFolder folder;
    // Declared before window, so the window is destroyed first and never outlives the scripted
    // interface it may call.
    ScriptedUserInterface ui;
    std::unique_ptr<GameNode> decision;
    std::unique_ptr<StrategyWindow> window;
};

// With prepare()'s even split, every row of the action table shows 33.33%.
TEST_F(StrategyWindowTest, OpensOnTheChosenActionWithItsSiblingsShares)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Strategy"));
    EXPECT_EQ(window->size(), QSize(1030, 668));
    EXPECT_EQ(window->currentNode(), action(1));
    QTableWidget* actions = table("actionTable");
    ASSERT_EQ(actions->rowCount(), 3);
    EXPECT_EQ(actions->currentRow(), 1);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(actions->item(row, 0)->text(), action(row)->name);
        EXPECT_EQ(actions->item(row, 1)->text(), QStringLiteral("33.33%"));
    }
    // A pair's combos are listed once per card order; the board's cards are in no cell.
    EXPECT_EQ(window->cellHands(kAA).size(), 12u);
    // Kd is on the board, so three kings remain: 3 combos listed in both card orders gives 6. AKo:
    // 4 aces by 3 kings is 12 pairs, minus the 3 suited ones (spades, hearts, clubs), leaves 9.
    EXPECT_EQ(window->cellHands(kKK).size(), 6u);
    EXPECT_EQ(window->cellHands(kAKo).size(), 9u);
    EXPECT_EQ(window->findChild<QTextEdit*>(QStringLiteral("rangeText"))->toPlainText(),
              RangeToText(action(1)->TempStrategy().strategy));

    // Choosing another row edits that action.
    actions->selectRow(2);
    // Selecting a row in the action table switches which node the window edits.
    EXPECT_EQ(window->currentNode(), action(2));
}

TEST_F(StrategyWindowTest, ClicksEditTheCellsUnderThePointer)
{
    // Column 0 spans x 55 to 90 and column 1 spans 90 to 125 (20 + 35 * (column + 1)), so x = 90
    // lies on the edge both cells share, and both get edited.
    const int line = 20 + 35 * 2;   // between the ace column and the king column
    const struct {
        const char* label;
        QPoint at;
        std::set<int> edited;
    } cases[] = {
        {"a cell", CellCentre(kAA), {kAA}},
        {"the line between two cells", QPoint(line, CellCentre(kAA).y()), {kAA, kAKs}},
        {"a column header", QPoint(CellCentre(kAKs).x(), 30), {}},   // checked below
        {"outside the grid", QPoint(600, 300), {}},
        {"the text box", QPoint(100, 520), {}},
    };
    for (const auto& c : cases) {
        // Each case resets the strategies and reopens the window so edits from the previous case
        // do not leak in.
        prepare();
        open();
        setWeight(60);
        click(c.at);
        for (int cell : {kAA, kAKs, kAKo, kKK, kAQs}) {
            // The header click at y = 30 lies above the first row (which starts at y = 52) and
            // edits the whole column it is over. The listed cells with cell / 13 == 1 are that
            // column.
            const bool inColumn = std::string(c.label) == "a column header" && cell / 13 == 1;
            expectCell(cell, c.edited.count(cell) || inColumn ? 0.6f : 1.0f / 3.0f, c.label);
        }
    }
    // The corner edits every cell; the slider follows the spin box.
    prepare();
    open();
    setWeight(20);
    EXPECT_EQ(window->findChild<QSlider*>(QStringLiteral("weightSlider"))->value(), 20);
    // The point (30, 30) is above and left of both header strips, and a click there applies the
    // weight to the whole grid.
    click(QPoint(30, 30));
    for (int cell = 0; cell < kGridCellCount; ++cell)
        expectCell(cell, 0.2f, "corner");
    // With every unblocked hand at 0.2 and a full range, the action's share shown in the table is
    // 20.00%.
    EXPECT_EQ(table("actionTable")->item(1, 1)->text(), QStringLiteral("20.00%"));
}

TEST_F(StrategyWindowTest, DraggingPaintsAndRightDraggingClears)
{
    open();
    setWeight(90);
    // Across the top row from AA to AJs.
    drag({CellCentre(kAA), CellCentre(kAKs), CellCentre(kAQs), CellCentre(kAJs)}, Qt::LeftButton);
    for (int cell : {kAA, kAKs, kAQs, kAJs})
        expectCell(cell, 0.9f, "left drag");
    expectCell(kKQs, 1.0f / 3.0f, "left drag");

    // The right button clears what it passes, whatever the weight chosen.
    drag({CellCentre(kAKs), CellCentre(kAQs)}, Qt::RightButton);
    expectCell(kAA, 0.9f, "right drag");
    expectCell(kAKs, 0.0f, "right drag");
    expectCell(kAQs, 0.0f, "right drag");
    // Raising took the check's third and part of the other bet; lowering gives it all to the check.
    for (int hand : CellCombos(kAKs, kBoardMask)) {
        // Trace: the left drag took bet 5 from 1/3 to 0.9, using check's 1/3 and 0.2333 of bet 10,
        // which leaves 0 / 0.9 / 0.1. The right drag then gives bet 5's 0.9 to the check, giving
        // 0.9 / 0 / 0.1.
        EXPECT_NEAR(f(0, hand), 0.9f, 1e-5) << hand;
        EXPECT_NEAR(f(2, hand), 0.1f, 1e-5) << hand;
    }

    // Moving without a button held edits nothing.
    mouse(QEvent::MouseMove, CellCentre(kKQs), Qt::NoButton, Qt::NoButton);
    // A move with no button held must not paint, even right after a drag.
    expectCell(kKQs, 1.0f / 3.0f, "no button");
}

TEST_F(StrategyWindowTest, SuitFiltersChooseTheCombosOfEachCell)
{
    open();
    QTableWidget* suits = table("suitTable");
    // The spade-only filter leaves one AKs combo: the ace and king of spades.
    suits->selectRow(4);   // "Spades - All"
    // The suit number the test expects CardSuit to return for spades.
    const int spade = 2;
    auto suitsOf = [](int hand) { return std::pair(CardSuit(ComboCards[hand][0]), CardSuit(ComboCards[hand][1])); };
    ASSERT_EQ(window->cellHands(kAKs).size(), 1u);
    EXPECT_EQ(suitsOf(window->cellHands(kAKs)[0]), std::pair(spade, spade));
    // Offsuit: the column card (the ace) a spade, the king any other suit but the board's.
    EXPECT_EQ(window->cellHands(kAKo).size(), 2u);
    // The check relies on index 1 of ComboCards being the column card, the ace, for these combos.
    for (int hand : window->cellHands(kAKo))
        EXPECT_EQ(CardSuit(ComboCards[hand][1]), spade) << "the ace is the higher card";
    // Pairs: one spade.
    EXPECT_EQ(window->cellHands(kAA).size(), 3u);
    // Under the spade filter each AA combo holds at least one spade, which gives 3 combos.
    for (int hand : window->cellHands(kAA))
        EXPECT_TRUE(suitsOf(hand).first == spade || suitsOf(hand).second == spade);

    setWeight(0);
    // Weight 0 on the filtered cell changes only the spade combo; the heart AKs keeps its third.
    click(CellCentre(kAKs));
    const int spadeAKs = ComboIndexOfCards[Card("As")][Card("Ks")];
    const int heartAKs = ComboIndexOfCards[Card("Ah")][Card("Kh")];
    EXPECT_EQ(f(1, spadeAKs), 0.0f);
    EXPECT_NEAR(f(1, heartAKs), 1.0f / 3.0f, 1e-6);

    // The last suit left for the column card cannot be turned off.
    QPushButton* lastSpade = window->findChild<QPushButton*>(QStringLiteral("suitToggle20"));
    // Clicking the last column-card spade leaves the filter unchanged at one AKs combo, but the
    // preset row falls back to "Manual".
    lastSpade->click();
    EXPECT_EQ(window->cellHands(kAKs).size(), 1u);
    EXPECT_EQ(suits->currentRow(), 0);   // "Manual"
    // A row-card suit can go: no more offsuit AK with a heart king.
    window->findChild<QPushButton*>(QStringLiteral("suitToggle01"))->click();
    // Suit 0 is the suit whose row-card toggle was just clicked off, so no AKo combo may start
    // with it.
    for (int hand : window->cellHands(kAKo))
        EXPECT_NE(CardSuit(ComboCards[hand][0]), 0);
    // The "All" preset restores the unfiltered 9 AKo combos.
    suits->selectRow(1);   // "All"
    EXPECT_EQ(window->cellHands(kAKo).size(), 9u);
}

TEST_F(StrategyWindowTest, CategoryFiltersLeaveOnlyTheirHandsEditable)
{
    open();
    // With every category unticked, no cell lists any combo, so a click edits nothing.
    withText<QPushButton>(QStringLiteral("Empty All"))->click();
    for (int cell = 0; cell < kGridCellCount; ++cell)
        EXPECT_TRUE(window->cellHands(cell).empty()) << cell;
    click(CellCentre(kAA));
    expectCell(kAA, 1.0f / 3.0f, "nothing ticked");

    // On Kd 7c 2h the aces are the only overpair.
    QCheckBox* overpair = withText<QCheckBox>(QStringLiteral("overpair"));
    // Stops the test, since overpair is dereferenced below.
    ASSERT_NE(overpair, nullptr);
    EXPECT_FALSE(overpair->isHidden());
    overpair->click();
    EXPECT_EQ(window->cellHands(kAA).size(), 12u);
    EXPECT_TRUE(window->cellHands(kKK).empty());
    setWeight(70);
    // The corner click reaches every cell, but only listed combos are written, so KK and AKs keep
    // their thirds.
    click(QPoint(30, 30));   // every cell, but only the aces are listed
    expectCell(kAA, 0.7f, "overpair");
    expectCell(kKK, 1.0f / 3.0f, "overpair");
    expectCell(kAKs, 1.0f / 3.0f, "overpair");

    // "Check All" ticks every category again, bringing back the six KK combos.
    withText<QPushButton>(QStringLiteral("Check All"))->click();
    EXPECT_EQ(window->cellHands(kKK).size(), 6u);
}

TEST_F(StrategyWindowTest, HoldingLLocksInsteadOfWeighting)
{
    open();
    QLabel* hint = withText<QLabel>(QStringLiteral("Press key L for lock"));
    ASSERT_NE(hint, nullptr);
    // Holding L switches the window into lock mode and turns the hint red.
    key(QEvent::KeyPress, Qt::Key_L);
    EXPECT_TRUE(window->lockMode());
    EXPECT_EQ(hint->styleSheet(), QStringLiteral("color: red"));
    setWeight(0);
    // In lock mode a click sets the lock bit of every action for each AA combo and leaves the
    // weights alone, even with the weight at 0.
    click(CellCentre(kAA));
    for (int hand : CellCombos(kAA))
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(locked(k, hand)) << k;
    expectCell(kAA, 1.0f / 3.0f, "weights stay while locking");
    // A left drag locks what it passes; the check uses action 1's bit on the first AQs combo.
    drag({CellCentre(kAKs), CellCentre(kAQs)}, Qt::LeftButton);
    EXPECT_TRUE(locked(1, CellCombos(kAQs)[0]));
    // A right click unlocks: AKs loses its bits while AQs, not under the pointer, keeps them.
    click(CellCentre(kAKs), Qt::RightButton);
    EXPECT_FALSE(locked(0, CellCombos(kAKs)[0]));
    EXPECT_TRUE(locked(0, CellCombos(kAQs)[0]));

    // Releasing L returns to weighting, so the next click applies the 0 weight to AA.
    key(QEvent::KeyRelease, Qt::Key_L);
    EXPECT_FALSE(window->lockMode());
    EXPECT_EQ(hint->styleSheet(), QStringLiteral("color: black"));
    click(CellCentre(kAA));
    expectCell(kAA, 0.0f, "weights again after L");
}

TEST_F(StrategyWindowTest, RangeStubIgnoresLAndShowsNoLocks)
{
    // A player's starting range: "Play" with the range, "Fold" with the rest.
    decision->children[0]->rangeButton = reinterpret_cast<QAbstractButton*>(this);
    open(0);
    for (QLabel* label : window->findChildren<QLabel*>())
        EXPECT_NE(label->text(), QStringLiteral("Press key L for lock"));
    key(QEvent::KeyPress, Qt::Key_L);
    EXPECT_FALSE(window->lockMode());
    for (int hand : CellCombos(kAA))
        action(0)->TempStrategy().handMask[size_t(hand)] = true;
    const QImage image = window->grab().toImage();
    // The AA cell, column 0 and row 0: its left edge at x = 20 + 35 = 55 and top at y = 20 + 32 =
    // 52.
    const QRect aa(55, 52, 35, 32);
    EXPECT_NE(image.pixelColor(aa.center().x(), aa.top()), QColor(Qt::yellow));
}

TEST_F(StrategyWindowTest, CellsAreColouredByTheirAverageAndLockedCellsFramed)
{
    for (int hand : CellCombos(kAA))
        action(1)->TempStrategy().strategy[hand] = 0.995f;
    for (int hand : CellCombos(kAKs))
        action(1)->TempStrategy().strategy[hand] = 0.5f;
    for (int hand : CellCombos(kKK, kBoardMask))
        action(1)->TempStrategy().handMask[size_t(hand)] = true;
    open();
    const QImage image = window->grab().toImage();
    // Samples a point 14 px left of and 13 px above the cell centre, inside the fill and clear of
    // the frame.
    auto fill = [&image](int cell) { return image.pixelColor(CellCentre(cell) - QPoint(14, 13)); };
    EXPECT_EQ(fill(kAA), QColor(165, 166, 255));
    EXPECT_EQ(fill(kAKs), QColor(210, 210, 255));
    // A third as a float is a hair above 1/3: the red part truncates to 224.
    EXPECT_EQ(fill(kAKo), QColor(224, 225, 255));
    // KK is wholly locked and its neighbours are not: a yellow frame.
    const QPoint kk = CellCentre(kKK);
    // The KK cell's top edge (16 px above its centre) and left edge (17 px left of it) both lie on
    // the frame.
    EXPECT_EQ(image.pixelColor(kk.x(), kk.y() - 16), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(kk.x() - 17, kk.y()), QColor(Qt::yellow));
    // The board's first card is framed in red as one of the node's cards.
    EXPECT_EQ(image.pixelColor(826, 190), QColor(Qt::red));
}

TEST_F(StrategyWindowTest, SavedRangeLoadsBackAndIsListed)
{
    open();
    int added = 0;
    // Counts AddRange emissions; one is expected per save that writes a file.
    QObject::connect(window.get(), &StrategyWindow::AddRange, [&added] { ++added; });
    setWeight(40);
    click(CellCentre(kAA));
    // The queued answer is what the save dialog returns, a path inside Ranges.
    ui.fileAnswers.push_back(QStringLiteral("Ranges/aces.bin"));
    withText<QPushButton>(QStringLiteral("Save"))->click();
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].caption, QStringLiteral("Save Range"));
    EXPECT_EQ(ui.fileRequests[0].dir, QStringLiteral("./Ranges/"));
    EXPECT_EQ(ui.fileRequests[0].filter, QStringLiteral("*.bin"));
    EXPECT_EQ(added, 1);
    // A saved range file has a fixed length of 5308 bytes.
    EXPECT_EQ(QFileInfo(QStringLiteral("Ranges/aces.bin")).size(), 5308);

    QTreeWidget* tree = window->findChild<QTreeWidget*>(QStringLiteral("rangesTree"));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // The tree label is the range share of the saved strategy, times 100, with two decimals.
    const float savedShare = float(RangeShare(range, action(1)->TempStrategy().strategy, kBoardMask)) * 100;
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("aces - %1%").arg(double(savedShare), 0, 'f', 2));

    // Another edit, then the file brings the saved weights back, through the weight rule.
    const std::vector<float> saved(std::begin(action(1)->TempStrategy().strategy),
                                   std::end(action(1)->TempStrategy().strategy));
    // A right-click in the corner clears bet 5 in every cell before the file is loaded back.
    click(QPoint(30, 30), Qt::RightButton);
    expectCell(kAA, 0.0f, "cleared");
    // Loading the file sets bet 5 back to the saved weights and rebalances the siblings, so
    // unblocked hands again sum to 1.
    window->ChooseRange(tree->topLevelItem(0), 0);
    for (int hand = 0; hand < kComboCount; ++hand) {
        EXPECT_NEAR(f(1, hand), saved[size_t(hand)], 1e-6) << hand;
        if (!(ComboMasks[hand] & kBoardMask)) {
            EXPECT_NEAR(f(0, hand) + f(1, hand) + f(2, hand), 1.0f, 1e-5);
        }
    }
}

// A range file loaded into a river range stub and saved again keeps every weight, those of
// the hands the river's board blocks too: a range saved on one board is used on another. The
// bet of a decision takes the same file but leaves its board's hands at 0.
TEST_F(StrategyWindowTest, RangeFileThroughARiverStubKeepsEveryWeight)
{
    float weights[kComboCount];
    // hand % 101 / 100 gives a spread of distinct weights from 0 to 1; for example hand 150 gets
    // 49 / 100 = 0.49.
    for (int hand = 0; hand < kComboCount; ++hand)
        weights[hand] = float(hand % 101) / 100.0f;
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("Ranges")));
    // Writes the file read back below as "wide", before any window lists the Ranges folder.
    ASSERT_TRUE(WriteRangeFile(QStringLiteral("Ranges/wide.bin"), weights));

    // The river stub's decision on Kh 9d 5c 2s: Play with the range, Fold with the rest.
    int river[kBoardCardCount] = {Card("Kh"), Card("9d"), Card("5c"), Card("2s"), kNoCard};
    const BoardMask riverMask = CardBit(river[0]) | CardBit(river[1]) | CardBit(river[2]) | CardBit(river[3]);
    auto stubs = std::make_unique<GameNode>();
    // Play is built while it is the only child, so it gets 1 on every unblocked hand. Fold, built
    // second, gets 0 everywhere.
    for (const char* name : {"Player1 River Play", "Player1 River Fold"}) {
        auto* action = new GameNode;
        action->name = QLatin1String(name);
        action->boardMask = riverMask;
        action->parent = stubs.get();
        stubs->children.push_back(action);
        NodeInfo& temp = action->TempStrategy();
        for (int hand = 0; hand < kComboCount; ++hand)
            temp.strategy[hand] = ComboMasks[hand] & riverMask || stubs->children.size() == 2 ? 0.0f : 1.0f;
        temp.handMask.assign(kComboCount, false);
    }
    GameNode* play = stubs->children.front();
    // Marks Play as the range stub, the same way as in RangeStubIgnoresLAndShowsNoLocks.
    play->rangeButton = reinterpret_cast<QAbstractButton*>(this);
    // The window is built directly on the river's four-card board, not through open(), which uses
    // the flop.
    window = std::make_unique<StrategyWindow>(play, river, range);
    QTreeWidget* tree = window->findChild<QTreeWidget*>(QStringLiteral("rangesTree"));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    window->ChooseRange(tree->topLevelItem(0), 0);
    ui.fileAnswers.push_back(QStringLiteral("Ranges/again.bin"));
    withText<QPushButton>(QStringLiteral("Save"))->click();
    const std::optional<RangeWeights> saved = ReadRangeFile(QStringLiteral("Ranges/again.bin"));
    ASSERT_TRUE(saved);
    int blocked = 0;
    for (int hand = 0; hand < kComboCount; ++hand) {
        // Exact equality holds even for the 198 hands the river blocks, so the stub keeps the
        // file's weights for blocked combos too.
        EXPECT_EQ((*saved)[size_t(hand)], weights[hand]) << "hand " << hand;
        blocked += (ComboMasks[hand] & riverMask) != 0;
    }
    // With four board cards out of 52, 1326 - C(48, 2) = 1326 - 1128 = 198 combos touch the board.
    EXPECT_EQ(blocked, 198);
    // Destroys the river window before open() builds one on the flop decision.
    window.reset();

    open(1);
    tree = window->findChild<QTreeWidget*>(QStringLiteral("rangesTree"));
    // The label carries a share suffix, so it is matched by prefix.
    const QList<QTreeWidgetItem*> wide = tree->findItems(QStringLiteral("wide - "), Qt::MatchStartsWith);
    ASSERT_EQ(wide.size(), 1);
    window->ChooseRange(wide.front(), 0);
    // On the flop decision the file's weights arrive unchanged except for the Kd 7c 2h hands,
    // which stay 0.
    for (int hand = 0; hand < kComboCount; ++hand)
        EXPECT_EQ(f(1, hand), ComboMasks[hand] & kBoardMask ? 0.0f : weights[hand]) << "hand " << hand;
}

TEST_F(StrategyWindowTest, TreeListsOnlyRangeFilesUnderTheirBaseNames)
{
    QDir().mkpath(QStringLiteral("Ranges/BTN"));
    float weights[kComboCount];
    std::fill(std::begin(weights), std::end(weights), 0.5f);
    // A file name with an extra dot is listed under the part before its first dot, "my", inside
    // its folder's node.
    ASSERT_TRUE(WriteRangeFile(QStringLiteral("Ranges/BTN/my.range.bin"), weights));
    ASSERT_TRUE(WriteRangeFile(QStringLiteral("Ranges/all.bin"), weights));
    // A valid file plus one extra byte must not be listed.
    QFile::copy(QStringLiteral("Ranges/all.bin"), QStringLiteral("Ranges/long.bin"));
    {
        QFile longer(QStringLiteral("Ranges/long.bin"));
        ASSERT_TRUE(longer.open(QIODevice::Append));
        longer.write("x", 1);
    }
    {
        QByteArray other;
        ByteWriter out(other);
        // Same 5308-byte length as a range file (4 + 5304) but a different leading word, so only
        // the contents can keep it out of the tree.
        out.putU32(0x12345678u);
        out.putZeros(5304);
        QFile file(QStringLiteral("Ranges/other.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(other);
    }
    open();
    QTreeWidget* tree = window->findChild<QTreeWidget*>(QStringLiteral("rangesTree"));
    // Only all.bin and the BTN folder appear; long.bin and other.bin are left out.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("all - 50.00%"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("BTN"));
    ASSERT_EQ(tree->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("my - 50.00%"));
    // A folder loads nothing.
    window->ChooseRange(tree->topLevelItem(1), 0);
    expectCell(kAA, 1.0f / 3.0f, "folder clicked");
}

TEST_F(StrategyWindowTest, SaveStaysInsideTheRangesFolderAndCancelWritesNothing)
{
    open();
    int added = 0;
    QObject::connect(window.get(), &StrategyWindow::AddRange, [&added] { ++added; });
    // The first answer is an empty path, as from a cancelled dialog; the second climbs out of
    // Ranges with "..".
    ui.fileAnswers = {QString(), QStringLiteral("Ranges/../outside.bin")};
    QPushButton* save = withText<QPushButton>(QStringLiteral("Save"));
    save->click();
    save->click();
    EXPECT_EQ(added, 0);
    EXPECT_FALSE(QFile::exists(QStringLiteral("outside.bin")));
    // The cancel shows nothing; only the escaping path gives one "Error" message, and neither
    // writes a file or emits AddRange.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Error"));
}

TEST_F(StrategyWindowTest, CopyThenPasteGivesTheSameRange)
{
    open();
    setWeight(75);
    click(CellCentre(kAA));
    setWeight(25);
    click(CellCentre(kKQs));
    withText<QPushButton>(QStringLiteral("Copy"))->click();
    const QString copied = QApplication::clipboard()->text();
    // Copy puts the same text on the clipboard that RangeToText gives for the edited action.
    EXPECT_EQ(copied, RangeToText(action(1)->TempStrategy().strategy));
    const std::vector<float> before(std::begin(action(1)->TempStrategy().strategy),
                                    std::end(action(1)->TempStrategy().strategy));

    // Clearing every cell first means only the paste can bring the weights back.
    click(QPoint(30, 30), Qt::RightButton);
    QApplication::clipboard()->setText(copied);
    withText<QPushButton>(QStringLiteral("Paste"))->click();
    EXPECT_TRUE(ui.messages.empty());
    for (int hand = 0; hand < kComboCount; ++hand)
        EXPECT_NEAR(f(1, hand), before[size_t(hand)], 1e-4) << hand;
}

TEST_F(StrategyWindowTest, PastingTextThatIsNotARangeChangesNothing)
{
    open();
    QApplication::clipboard()->setText(QStringLiteral("hello, world"));
    // Text that does not parse shows one message and leaves every cell at its thirds.
    withText<QPushButton>(QStringLiteral("Paste"))->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Clipboard error"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("The clipboard unknown format"));
    for (int cell : {kAA, kAKs, kKK})
        expectCell(cell, 1.0f / 3.0f, "bad paste");

    // Weights above 1 in pasted text count as 1, so the siblings stay whole.
    QApplication::clipboard()->setText(QStringLiteral("[150.00]AA[/150.00]"));
    withText<QPushButton>(QStringLiteral("Paste"))->click();
    expectCell(kAA, 1.0f, "over-full paste");
}

TEST_F(StrategyWindowTest, RoundAbsCopyRoundsToFifthsOfTheRange)
{
    const std::vector<int> aks = CellCombos(kAKs, kBoardMask);
    range[aks[0]] = 0.5f;
    for (int hand : aks) {
        action(0)->TempStrategy().strategy[hand] = 0.375f;
        action(1)->TempStrategy().strategy[hand] = 0.625f;
        action(2)->TempStrategy().strategy[hand] = 0.0f;
    }
    open();
    // Round Abs. Copy writes absolute weights (range times frequency), with each frequency rounded
    // to a fifth. The first AKs combo: 0.625 rounds to 0.6, times its range of 0.5 gives 0.3. The
    // second keeps its full range, so it stays at 0.6.
    withText<QPushButton>(QStringLiteral("Round Abs. Copy"))->click();
    float copied[kComboCount] = {};
    ASSERT_TRUE(ParseRangeText(QApplication::clipboard()->text(), copied));
    EXPECT_NEAR(copied[aks[0]], 0.3f, 1e-4);   // half the range, 0.6 of it
    EXPECT_NEAR(copied[aks[1]], 0.6f, 1e-4);
    EXPECT_NEAR(copied[CellCombos(kAA)[0]], 0.4f, 1e-4);    // thirds round to 0.4 / 0.4 / 0.2
    EXPECT_EQ(copied[CellCombos(kKK)[0]], 0.0f);            // the board's king
    EXPECT_NEAR(f(1, aks[1]), 0.625f, 1e-6);   // the frequencies stay
}

} // namespace

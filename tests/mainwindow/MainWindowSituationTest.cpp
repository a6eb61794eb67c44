/*
 * Tests the situation form of the table window. The cases cover how the street buttons follow the
 * board, how the pay mode switches the shown amount fields, and how Apply builds a street tree and
 * locks the form while Clear restores it. Further cases cover the player order and the stub ranges
 * of an applied tree, the rake and ICM dialogs, and the About box. MainWindowSituationTest adds
 * accessors that find the range, apply and clear buttons by object name. Dialogs are answered
 * through ui.dialogAnswers: each queued callback handles the next dialog shown and returns its
 * result code.
 */
#include "mainwindow/MainWindow.h"

#include "analysis/ICMWindow.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/TreeBuffer.h"

#include "support/situations/GameTreeSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <array>

namespace {

class MainWindowSituationTest : public TableWindowTest {
protected:
    // Joins street and player digits, so street 1 and player 2 give "rangeButton12".
    QToolButton* rangeButton(int street, int player) const
    {
        return named<QToolButton>(QStringLiteral("rangeButton%1%2").arg(street).arg(player));
    }
    QToolButton* applyButton() const { return named<QToolButton>("applySituationButton"); }
    QPushButton* clearButton() const { return named<QPushButton>("clearSituationButton"); }
};

// Each case gives five board cards, with -1 for an empty slot, and the street checked beforehand.
// It also gives the street CheckSituation must leave checked, which streets stay enabled, and
// whether Apply is enabled. The cases run in order on one window. For example, four cards with the
// river checked move the check to the turn and disable the river.
TEST_F(MainWindowSituationTest, StreetButtonsFollowTheBoard)
{
    struct Case {
        std::array<int, 5> board;
        int checkedBefore;
        int checkedAfter;
        std::array<bool, 3> enabled;
        bool applyEnabled;
    };
    const Case cases[] = {
        {{0, 7, 14, 21, 28}, 2, 2, {true, true, true}, true},
        {{0, 7, 14, 21, -1}, 2, 1, {true, true, false}, true},
        // The check is handed down until a street has its cards.
        {{0, 7, 14, -1, -1}, 2, 0, {true, false, false}, true},
        {{0, 7, 14, -1, -1}, 1, 0, {true, false, false}, true},
        {{0, 7, -1, -1, -1}, 0, 0, {false, false, false}, false},
        {{-1, -1, -1, -1, -1}, 1, 0, {false, false, false}, false},
    };
    TableWindow& table = start();
    for (const Case& c : cases) {
        // The trace names each case by its count of empty cards and its street before the check.
        SCOPED_TRACE(testing::Message() << "cards " << std::count(c.board.begin(), c.board.end(), -1)
                                        << " empty, street " << c.checkedBefore);
        // Copies all five entries into the situation's board, empty slots included, before the
        // check runs.
        std::copy(c.board.begin(), c.board.end(), table.situation.boardCards);
        streetButton(c.checkedBefore)->setChecked(true);
        table.CheckSituation();
        for (int street = 0; street < 3; ++street) {
            EXPECT_EQ(streetButton(street)->isChecked(), street == c.checkedAfter) << street;
            EXPECT_EQ(streetButton(street)->isEnabled(), c.enabled[street]) << street;
        }
        EXPECT_EQ(named<QToolButton>("applySituationButton")->isEnabled(), c.applyEnabled);
    }
}

// The cases run in order on one window, so each starts from the mode the one before it left. The
// last case, index -1, must keep mode 5 from the case before and still show the Stacks caption.
TEST_F(MainWindowSituationTest, PayModeSetsTheButtonAndTheAmountsShown)
{
    struct Case {
        int index;
        int mode;
        const char* caption;
        bool buttonEnabled;
        bool icmAmounts;
    };
    const Case cases[] = {
        {1, 1, "Stacks", true, true},
        {2, 2, "Rake", true, false},
        {0, 0, "None", false, false},
        {1, 1, "Stacks", true, true},
        // Other indexes change only the stored mode; -1 is no index at all.
        {5, 5, "Stacks", true, true},
        {-1, 5, "Stacks", true, true},
    };
    TableWindow& table = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        table.ChoosePayMode(c.index);
        EXPECT_EQ(table.situation.icmConfig.mode, c.mode);
        EXPECT_EQ(named<QPushButton>("payButton")->text(), c.caption);
        EXPECT_EQ(named<QPushButton>("payButton")->isEnabled(), c.buttonEnabled);
        // isHidden reads each widget's own hidden flag, which works even though the test never
        // shows the window, unlike isVisible.
        EXPECT_EQ(!named<QLineEdit>("effStackEdit")->isHidden(), c.icmAmounts);
        EXPECT_EQ(!named<QLineEdit>("potEdit")->isHidden(), c.icmAmounts);
        EXPECT_EQ(!named<QDoubleSpinBox>("potSpin")->isHidden(), !c.icmAmounts);
        // The effective stack never covers the stacks button: in ICM mode it replaces it.
        EXPECT_EQ(!named<QToolButton>("stacksButton")->isHidden(), !c.icmAmounts);
        EXPECT_TRUE(named<QDoubleSpinBox>("effStackSpin")->isHidden());
    }
}

// After Apply on the default flop form, the set-up controls are disabled, the card tables are
// enabled, and only the flop's view, range buttons and Calculate button are live.
TEST_F(MainWindowSituationTest, ApplyBuildsTheFlopTreeAndLocksTheForm)
{
    TableWindow& table = start();
    table.PushApplySituation();

    EXPECT_EQ(table.situationApplied, 1);
    EXPECT_EQ(table.boardCardCount, 3);
    EXPECT_EQ(applyButton()->text(), "Save Tree");
    EXPECT_TRUE(clearButton()->isEnabled());
    for (int street = 0; street < 3; ++street)
        EXPECT_FALSE(streetButton(street)->isEnabled()) << street;
    for (const char* name : {"effStackSpin", "potSpin", "payModeBox", "oopPlayerBox", "payButton"})
        EXPECT_FALSE(named<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(named<QTableWidget>("cardsTable")->isEnabled());
    EXPECT_TRUE(named<QTableWidget>("alternativesTable")->isEnabled());

    // The flop's stubs carry every hand into the flop; its view holds the generated tree.
    ASSERT_NE(table.treeRoot, nullptr);
    ASSERT_NE(table.streetRoots[0], nullptr);
    EXPECT_EQ(table.streetRoots[1], nullptr);
    // The third player's flop stub has the new root as its only child, which links the stub ranges
    // to the tree.
    EXPECT_EQ(table.situation.rangeNodes[0][2]->children, std::vector<GameNode*>{table.treeRoot});
    EXPECT_EQ(table.treeRoot->name, "Flop 2h 3c 5s");
    // The root's board mask is the union of the bits of the three flop cards, indexes 0, 7 and 14.
    EXPECT_EQ(table.treeRoot->boardMask, CardBit(0) | CardBit(7) | CardBit(14));
    ASSERT_EQ(view(0)->topLevelItemCount(), 1);
    EXPECT_EQ(NodeOfItem(view(0)->topLevelItem(0)), table.treeRoot);
    EXPECT_TRUE(view(0)->topLevelItem(0)->isExpanded());
    ExpectItemsLinked(view(0));
    EXPECT_TRUE(view(0)->isEnabled());
    EXPECT_FALSE(view(1)->isEnabled());
    EXPECT_FALSE(view(2)->isEnabled());
    for (int player = 0; player < 3; ++player) {
        EXPECT_TRUE(rangeButton(0, player)->isEnabled());
        EXPECT_EQ(rangeButton(0, player)->text(), "100.00%");
        EXPECT_FALSE(rangeButton(1, player)->isEnabled());
    }
    // placed checks the caption and the geometry together, so a moved button also fails here.
    EXPECT_TRUE(placed("Calculate Flop", {230, 628, 140, 20})->isEnabled());
    EXPECT_FALSE(placed("Calculate Turn", {600, 628, 140, 20})->isEnabled());
    // No decision of the tree is left without an action.
    ForEachNode(table.treeRoot, [](GameNode* n) { EXPECT_FALSE(n->type == kDecision && n->children.empty()) << n->name.toStdString(); });
}

TEST_F(MainWindowSituationTest, ClearBringsBackTheSetUpState)
{
    TableWindow& table = start();
    table.PushApplySituation();
    // Choosing a strategy first means Clear must also drop the current strategy and item, which
    // are checked below.
    table.ChooseTreeStrategy(view(0)->topLevelItem(0), 0);
    table.PushClearSituation();

    EXPECT_EQ(table.situationApplied, 0);
    EXPECT_EQ(table.boardCardCount, 0);
    EXPECT_EQ(applyButton()->text(), "Apply Situation");
    EXPECT_TRUE(applyButton()->isEnabled());
    EXPECT_FALSE(clearButton()->isEnabled());
    for (int street = 0; street < 3; ++street)
        EXPECT_TRUE(streetButton(street)->isEnabled()) << street;
    for (const char* name : {"effStackSpin", "potSpin", "payModeBox", "oopPlayerBox"})
        EXPECT_TRUE(named<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(named<QWidget>("payButton")->isEnabled());
    for (const char* name : {"cardsTable", "alternativesTable"}) {
        EXPECT_FALSE(named<QTableWidget>(name)->isEnabled()) << name;
        EXPECT_EQ(named<QTableWidget>(name)->rowCount(), 0) << name;
    }
    for (int street = 0; street < 3; ++street) {
        EXPECT_EQ(table.streetRoots[street], nullptr);
        EXPECT_FALSE(view(street)->isEnabled());
        EXPECT_EQ(view(street)->topLevelItemCount(), 0);
        for (int player = 0; player < 3; ++player) {
            EXPECT_FALSE(rangeButton(street, player)->isEnabled());
            EXPECT_EQ(rangeButton(street, player)->text(), "0.00%");
            EXPECT_EQ(table.situation.rangeNodes[street][player], nullptr);
        }
    }
    EXPECT_EQ(table.treeRoot, nullptr);
    EXPECT_EQ(table.currentNode, nullptr);
    EXPECT_EQ(table.currentItem, nullptr);
    EXPECT_EQ(table.currentStrategy, nullptr);
    EXPECT_EQ(table.selectedHand, -1);
    EXPECT_TRUE(table.situation.nodeIdMap.empty());
    EXPECT_TRUE(table.situation.pathFlops.empty());
    EXPECT_EQ(named<QLabel>("potValueLabel")->text(), "");
    // Clear resets the scroll area's window title to the program's plain title.
    EXPECT_EQ(table.scrollArea->windowTitle(), "Trelvik v1.01");

    // The form applies again as before.
    table.PushApplySituation();
    EXPECT_EQ(table.treeRoot->name, "Flop 2h 3c 5s");
}

// Run under the sanitizer build, LeakSanitizer reports any node, stub or item a round leaves.
// "Round", "Add Job" and the turn and river "Runouts" show while a situation is applied, applied
// by hand or read from a file, each on a place of its own; "Clear Situation" hides them again.
TEST_F(MainWindowSituationTest, StreetCommandsShowWithAnAppliedSituationWithoutCoveringAControl)
{
    TableWindow& table = applyFlop();
    QList<QPushButton*> commands;
    for (int street = 0; street < kStreetCount; ++street) {
        for (const char* name : {"roundButton%1", "addJobButton%1", "runoutsButton%1"})
            if (auto* button = table.findChild<QPushButton*>(QString(QLatin1String(name)).arg(street)))
                commands << button;
    }
    ASSERT_EQ(commands.size(), 8);
    const auto expectShown = [&](bool shown) {
        for (QPushButton* command : commands)
            EXPECT_EQ(command->isVisible(), shown) << command->objectName().toStdString();
    };
    expectShown(true);
    for (QPushButton* command : commands) {
        // Only direct children are compared, so all geometries are in the same parent coordinates.
        for (QWidget* other : table.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other != command && other->isVisible()) {
                EXPECT_FALSE(other->geometry().intersects(command->geometry()))
                    << command->objectName().toStdString() << " covers " << other->objectName().toStdString();
            }
        }
    }
    // The flop's commands work; the later streets' wait for their street.
    EXPECT_TRUE(named<QPushButton>("roundButton0")->isEnabled());
    EXPECT_TRUE(named<QPushButton>("addJobButton0")->isEnabled());
    EXPECT_FALSE(named<QPushButton>("addJobButton1")->isEnabled());
    QStringList titles;
    // One answer is queued for each click below; each records the dialog's title and rejects it,
    // so the titles show which command opened which dialog.
    for (int k = 0; k < 2; ++k)
        ui.dialogAnswers.push_back([&titles](QDialog* dialog) {
            titles << dialog->windowTitle();
            return int(QDialog::Rejected);
        });
    named<QPushButton>("roundButton0")->click();
    named<QPushButton>("addJobButton0")->click();
    EXPECT_EQ(titles, QStringList({"Rounding strategies", "Situation name"}));

    // The situation is saved before Clear so that reading the file back must show the commands
    // again.
    const QString path = saveSituation("applied.bin");
    table.PushClearSituation();
    expectShown(false);
    ASSERT_TRUE(table.OpenResultFile(path));
    expectShown(true);
}

// The rounds cycle the checked street 0, 1, 2, and odd rounds also choose a strategy. For example,
// round 5 applies the river and chooses a strategy before clearing. After each Clear, that
// street's root must be gone.
TEST_F(MainWindowSituationTest, ApplyAndClearRoundsFreeEveryTree)
{
    TableWindow& table = start();
    for (int round = 0; round < 20; ++round) {
        streetButton(round % 3)->setChecked(true);
        table.PushApplySituation();
        ASSERT_NE(table.treeRoot, nullptr);
        if (round % 2)
            table.ChooseTreeStrategy(view(round % 3)->topLevelItem(0), 0);
        table.PushClearSituation();
        ASSERT_EQ(table.streetRoots[round % 3], nullptr);
    }
}

TEST_F(MainWindowSituationTest, ApplyOrdersThePlayersFromTheOutOfPositionPlayerWithoutTheFolded)
{
    TableWindow& table = start();
    // Index 1 folds, and its bet of 10 is below the 25 the remaining players face.
    table.playerFolds[1] = 1;
    table.situation.playerBets[1] = 10.0f;
    table.situation.playerBets[2] = 25.0f;
    named<QComboBox>("oopPlayerBox")->setCurrentIndex(1);
    table.PushApplySituation();
    // Player 2 folded: Player 3 acts first and Player 1 faces his 25.
    EXPECT_EQ(table.treeRoot->curPlayer, 2);
    EXPECT_EQ(table.treeRoot->streetBet, 25.0f);
    EXPECT_EQ(table.treeRoot->folded[1], 1);
    ASSERT_FALSE(table.treeRoot->children.empty());
    EXPECT_EQ(table.treeRoot->children.front()->curPlayer, 0);
}

TEST_F(MainWindowSituationTest, TurnTreeCarriesTheStubRangesIntoItsBuffer)
{
    TableWindow& table = start();
    streetButton(1)->setChecked(true);
    table.PushApplySituation();
    ASSERT_NE(table.streetRoots[1], nullptr);
    EXPECT_EQ(table.treeRoot->name, "Turn 2h 3c 5s 7d");
    EXPECT_TRUE(view(1)->isEnabled());
    EXPECT_FALSE(view(0)->isEnabled());

    // Each player enters the turn with half of every hand.
    for (int player = 0; player < 3; ++player) {
        GameNode* stub = table.situation.rangeNodes[1][player];
        // The temporary strategies are made for every action beside the stub. Each hand's positive
        // weight is set to 0.5, and applying them halves every hand the stub carries.
        table.CreateTempStrategies(stub);
        for (GameNode* action : stub->parent->children)
            for (int hand = 0; hand < kComboCount; ++hand)
                if (action->TempStrategy().strategy[hand] > 0.0f)
                    action->TempStrategy().strategy[hand] = 0.5f;
        table.ApplyTempStrategies(stub);
        EXPECT_EQ(rangeButton(1, player)->text(), "50.00%");
    }

    QByteArray buffer;
    // The buffer is built with its header, and the reader skips to the ranges: one float per hand
    // for each of the three players, in order.
    TreeBuffer(table.situation).GenTreeBufferWithHeader(table.treeRoot, buffer);
    ByteReader in(buffer);
    in.skip(kTreeBufferRangesOffset);
    // The stubs hold the ranges on the board they were dealt with, the flop.
    const BoardMask flop = table.situation.rangeNodes[1][0]->boardMask;
    EXPECT_EQ(flop, CardBit(0) | CardBit(7) | CardBit(14));
    for (int player = 0; player < 3; ++player) {
        for (int hand = 0; hand < kComboCount; ++hand) {
            // The preset -1 makes a read that leaves the weight unset fail the comparison.
            float weight = -1.0f;
            in.getF32(weight);
            // Hands that share a card with the flop must be stored as 0; every other hand carries
            // the 0.5 set above.
            ASSERT_EQ(weight, (ComboMasks[hand] & flop) ? 0.0f : 0.5f) << player << " " << hand;
        }
    }
}

TEST_F(MainWindowSituationTest, RakeDialogStoresItsValuesAndCancelKeepsThem)
{
    TableWindow& table = start();
    // Index 2 selects the rake mode, so the pay button opens the rake dialog.
    named<QComboBox>("payModeBox")->setCurrentIndex(2);
    table.situation.icmConfig.rakePercent = 5.0f;
    table.situation.icmConfig.rakeCap = 3.0f;

    // The answer checks that the dialog starts from the stored 5 percent and has the expected
    // limits, then edits both boxes and accepts.
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Rake");
        EXPECT_EQ(dialog->size(), QSize(150, 130));
        const QList<QDoubleSpinBox*> boxes = dialog->findChildren<QDoubleSpinBox*>();
        EXPECT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[0]->value(), 5.0);
        EXPECT_EQ(boxes[0]->maximum(), 100.0);
        EXPECT_EQ(boxes[1]->maximum(), 400.0);
        boxes[0]->setValue(4.5);
        boxes[1]->setValue(2.5);
        return int(QDialog::Accepted);
    });
    named<QPushButton>("payButton")->click();
    EXPECT_EQ(table.situation.icmConfig.rakePercent, 4.5f);
    EXPECT_EQ(table.situation.icmConfig.rakeCap, 2.5f);

    // The second answer edits the percent but rejects, so the stored 4.5 must survive.
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        dialog->findChildren<QDoubleSpinBox*>()[0]->setValue(9.0);
        return int(QDialog::Rejected);
    });
    named<QPushButton>("payButton")->click();
    EXPECT_EQ(table.situation.icmConfig.rakePercent, 4.5f);
}

TEST_F(MainWindowSituationTest, IcmDialogSetsTheStacksAndThePotShown)
{
    TableWindow& table = start();
    auto* payMode = named<QComboBox>("payModeBox");
    // Two items are appended to the pay-mode box before index 1 is chosen, and the pay button then
    // opens an ICMWindow.
    payMode->addItems({"ICM", "Rake"});
    payMode->setCurrentIndex(1);
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        auto* icm = qobject_cast<ICMWindow*>(dialog);
        EXPECT_NE(icm, nullptr);
        if (icm) {
            icm->config.stacks = {50.0f, 30.5f, 20.0f};
            icm->config.seatPlayer1 = 1;
            icm->config.seatPlayer2 = 0;
            icm->config.pot = 12.25f;
        }
        return int(QDialog::Accepted);
    });
    named<QPushButton>("payButton")->click();
    EXPECT_EQ(table.situation.icmConfig.stacks, std::vector<float>({50.0f, 30.5f, 20.0f}));
    // With seats 1 and 0, whose stacks are 30.5 and 50, the effective stack shown is 30.5.
    EXPECT_EQ(named<QLineEdit>("effStackEdit")->text(), "30.5");
    EXPECT_EQ(named<QLineEdit>("potEdit")->text(), "12.25");

    // A cancelled dialog changes nothing.
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        qobject_cast<ICMWindow*>(dialog)->config.pot = 99.0f;
        return int(QDialog::Rejected);
    });
    named<QPushButton>("payButton")->click();
    EXPECT_EQ(table.situation.icmConfig.pot, 12.25f);
}

TEST_F(MainWindowSituationTest, AboutNamesTheProgram)
{
    TableWindow& table = start();
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        EXPECT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Trelvik v1.01");
        EXPECT_TRUE(box->text().startsWith("Trelvik v1.01<br><br>"));
        EXPECT_FALSE(box->iconPixmap().isNull());
        return 0;
    });
    // The About action is the sixth action of the file menu, and an empty answer queue afterwards
    // proves that its box was shown and answered.
    table.fileMenu->actions().at(5)->trigger();
    EXPECT_TRUE(ui.dialogAnswers.empty());
}

} // namespace

/*
 * Checks that range edits made through the main window's range buttons and its Edit Strategy
 * command reach the stored strategies and the tree buffer, and that the range buttons' menus list
 * range files. Each test applies a flop through the fixture, then queues a ui.dialogAnswers
 * callback that drives the StrategyWindow editor and returns the dialog result. onlyAces makes the
 * editor leave only the aces played. Results are read at the Aces and SevenDeuce combos in the
 * nodes' stored strategies, through FindStrategy on each node's own board.
 */
#include "mainwindow/MainWindow.h"

#include "analysis/StrategyWindow.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/cards/HandTables.h"
#include "model/formats/RangeFile.h"
#include "model/formats/TreeBuffer.h"
#include "model/tree/StrategyLookup.h"

#include "support/situations/GameTreeSupport.h"
#include "support/situations/GridCells.h"
#include "support/situations/TreeBufferSupport.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

class MainWindowRangesTest : public TableWindowTest {
protected:
    // InitHandTables runs before each test, because every test reads combo indexes through
    // ComboIndexOfCards.
    void SetUp() override
    {
        TableWindowTest::SetUp();
        InitHandTables();
    }

    QToolButton* rangeButton(int street, int player) const
    {
        // Buttons are named rangeButton<street><player>, so (0, 2) is the flop button of the third
        // player.
        return named<QToolButton>(QStringLiteral("rangeButton%1%2").arg(street).arg(player));
    }

    // The stored strategy of a node on its own board.
    static const float* stored(GameNode* node) { return FindStrategy(node, node->boardMask)->second.strategy; }

    // Player1's range as a tree buffer of the applied flop carries it.
    float bufferedRange(TableWindow& table, int hand) const
    {
        QByteArray buffer;
        TreeBuffer(table.situation).GenTreeBufferWithHeader(table.treeRoot, buffer);
        // Player1's range starts at kTreeBufferRangesOffset as one 4-byte float per combo. The
        // next player's range follows kComboCount floats later, as the cancel test reads it.
        return F32At(buffer, kTreeBufferRangesOffset + 4 * hand);
    }

    // The editor, as the user sees it: only the aces are played.
    static int onlyAces(QDialog* dialog, int result)
    {
        auto* editor = qobject_cast<StrategyWindow*>(dialog);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return 0;
        // The editor's steps: set played to 0, apply it to all hands, then set played to 100 and
        // give weight 1.0 to the AA cell only.
        editor->ChangePlayed(0);
        editor->PushAll();
        editor->ChangePlayed(100);
        editor->SetPlayedPreflopHands({kAA}, 1.0f);
        return result;
    }
};

// The card numbers are the pair named in each comment, as the hand table indexes them.
int Aces() { return ComboIndexOfCards[48][49]; }   // Ah Ad
int SevenDeuce() { return ComboIndexOfCards[20][1]; }   // 7s 2d

} // namespace

// An accepted edit of the first player's flop stub sets AA to 1 and 72o to 0 there. The hands
// taken out go to the fold stub, the last child of the stub's parent.
TEST_F(MainWindowRangesTest, AcceptedRangeEditReachesTheStubAndTheTreeBuffer)
{
    TableWindow& table = applyFlop();
    GameNode* stub = table.situation.rangeNodes[0][0];
    ui.dialogAnswers.push_back([stub](QDialog* dialog) {
        auto* editor = qobject_cast<StrategyWindow*>(dialog);
        EXPECT_EQ(editor ? editor->currentNode() : nullptr, stub);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Strategy"));
        return onlyAces(dialog, QDialog::Accepted);
    });
    rangeButton(0, 0)->click();
    ASSERT_TRUE(ui.dialogAnswers.empty()) << "the range button opens the editor";

    EXPECT_EQ(stored(stub)[Aces()], 1.0f);
    EXPECT_EQ(stored(stub)[SevenDeuce()], 0.0f);
    // The fold stub keeps the rest of every hand.
    GameNode* fold = stub->parent->children.back();
    EXPECT_EQ(stored(fold)[SevenDeuce()], 1.0f);
    EXPECT_EQ(bufferedRange(table, Aces()), 1.0f);
    EXPECT_EQ(bufferedRange(table, SevenDeuce()), 0.0f);
    // AA has 6 of the 1326 combos, and 6 / 1326 shows as 0.45% with two decimals.
    EXPECT_EQ(rangeButton(0, 0)->text(), QStringLiteral("0.45%"));   // 6 of 1326 hands
}

// A rejected dialog leaves the second player's stub, button text and buffered range as they were
// before the editor opened.
TEST_F(MainWindowRangesTest, CancelledEditChangesNothing)
{
    TableWindow& table = applyFlop();
    GameNode* stub = table.situation.rangeNodes[0][1];
    ui.dialogAnswers.push_back([](QDialog* dialog) { return onlyAces(dialog, QDialog::Rejected); });
    rangeButton(0, 1)->click();
    EXPECT_TRUE(ui.dialogAnswers.empty());
    EXPECT_EQ(stored(stub)[SevenDeuce()], 1.0f);
    EXPECT_EQ(rangeButton(0, 1)->text(), QStringLiteral("100.00%"));
    // The temporary records may hold the edit; the stored strategy and the buffer do not.
    QByteArray buffer;
    TreeBuffer(table.situation).GenTreeBufferWithHeader(table.treeRoot, buffer);
    // The second player's range in the buffer starts kComboCount floats after the first's.
    EXPECT_EQ(F32At(buffer, kTreeBufferRangesOffset + 4 * (kComboCount + SevenDeuce())), 1.0f);
}

// The editor opens on table.currentNode. Giving the aces to the bet takes them out of the sibling
// check, which keeps 72o, and the edited entry is marked locked.
TEST_F(MainWindowRangesTest, EditStrategyOpensOnTheChosenActionWithItsReach)
{
    TableWindow& table = applyFlop();
    GameNode* check = table.treeRoot->children.front();
    GameNode* bet = table.treeRoot->children.back();
    table.currentNode = bet;
    ui.dialogAnswers.push_back([bet](QDialog* dialog) {
        auto* editor = qobject_cast<StrategyWindow*>(dialog);
        EXPECT_EQ(editor ? editor->currentNode() : nullptr, bet);
        return onlyAces(dialog, QDialog::Accepted);
    });
    table.PushEditStrategy();
    EXPECT_TRUE(ui.dialogAnswers.empty());
    EXPECT_EQ(stored(bet)[Aces()], 1.0f);
    EXPECT_EQ(stored(check)[Aces()], 0.0f);
    EXPECT_EQ(stored(check)[SevenDeuce()], 1.0f);
    EXPECT_EQ(FindStrategy(bet, bet->boardMask)->second.locked, 1);
}

// Range menus mirror the Ranges folder: subfolders become submenus and each file becomes an entry
// labelled with its share of hands. The damaged 5307-byte file adds no entry, so the top menu
// holds only the BTN folder.
TEST_F(MainWindowRangesTest, RangeMenusListRangeFilesAndFollowTheEditorsSaves)
{
    QDir().mkpath(QStringLiteral("Ranges/BTN"));
    float half[kComboCount];
    std::fill(std::begin(half), std::end(half), 0.5f);
    ASSERT_TRUE(WriteRangeFile(QStringLiteral("Ranges/BTN/open.bin"), half));
    {
        QFile damaged(QStringLiteral("Ranges/damaged.bin"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(5307, 'x'));
    }
    TableWindow& table = applyFlop();
    QMenu* menu = rangeButton(0, 2)->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QMenu* folder = menu->actions()[0]->menu();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->title(), QStringLiteral("BTN"));
    ASSERT_EQ(folder->actions().size(), 1);
    QAction* open = folder->actions()[0];
    EXPECT_EQ(open->text(), QStringLiteral("open (50.00%)"));

    // Choosing the file sets Player3's range through the weight rule.
    open->trigger();
    GameNode* stub = table.situation.rangeNodes[0][2];
    EXPECT_EQ(stored(stub)[Aces()], 0.5f);
    EXPECT_EQ(stored(stub->parent->children.back())[Aces()], 0.5f);
    EXPECT_EQ(rangeButton(0, 2)->text(), QStringLiteral("50.00%"));

    // A range saved in the editor shows in every range button's menu at once.
    ui.dialogAnswers.push_back([this](QDialog* dialog) {
        ui.fileAnswers.push_back(QStringLiteral("Ranges/aces.bin"));
        onlyAces(dialog, QDialog::Rejected);
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Save"))
                button->click();
        return int(QDialog::Rejected);
    });
    rangeButton(0, 0)->click();
    for (int player = 0; player < 3; ++player) {
        QMenu* updated = rangeButton(0, player)->menu();
        ASSERT_NE(updated, nullptr);
        // Each menu now holds the new aces entry first and the BTN folder second, on every
        // player's button, not only the one that opened the editor.
        ASSERT_EQ(updated->actions().size(), 2) << player;
        EXPECT_EQ(updated->actions()[0]->text(), QStringLiteral("aces (0.45%)"));
    }
}

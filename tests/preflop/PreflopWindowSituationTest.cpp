#include "preflop/PreflopWindow.h"

#include "model/preflop/PreflopTreeGenerator.h"
#include "preflop/PreflopWindowFixture.h"
#include "widgets/sizing/EditTreeWindow.h"
#include "widgets/tables/TreeViewItems.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace {

QStringList ChildTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int k = 0; k < item->childCount(); ++k)
        texts << item->child(k)->text(0);
    return texts;
}

void SetStacks(PreflopWindow& w, double stack)
{
    for (QDoubleSpinBox* spin : w.stackSpins)
        spin->setValue(stack);
}

bool SetupOpen(const PreflopWindow& w)
{
    return w.stackSpins[0]->isEnabled() && w.anteSpin->isEnabled() && w.betSizingButtons[2]->isEnabled()
        && !w.rangeButtons[0]->isEnabled() && !w.flopsButton->isEnabled() && !w.sendButton->isEnabled()
        && !w.actionTree->isEnabled() && !w.cardsTable->isEnabled();
}

// Answers the sizing editor: the form's name becomes `name` and Apply is pressed.
std::function<int(QDialog*)> RenameInEditor(const QString& name, QString* shownName = nullptr)
{
    return [name, shownName](QDialog* dialog) {
        auto* editor = qobject_cast<EditTreeWindow*>(dialog);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return int(QDialog::Rejected);
        auto* edit = editor->findChild<QLineEdit*>("name");
        if (shownName)
            *shownName = edit->text();
        edit->setText(name);
        editor->PushApplyButton();
        return int(QDialog::Accepted);
    };
}

} // namespace

// Twenty big blinds: stacks 200, blinds 5/10. Apply builds the range chain and the preflop
// tree and shows the preflop street; Clear takes all of it away and opens the set-up again.
TEST_F(PreflopWindowTest, ApplyShowsThePreflopTreeAndClearTakesItAway)
{
    PreflopWindow& w = start();
    SetStacks(w, 200);
    w.applyButton->click();

    ASSERT_NE(w.root, nullptr);
    EXPECT_EQ(w.applyButton->text(), "Clear Situation");
    EXPECT_FALSE(SetupOpen(w));
    EXPECT_TRUE(w.rangeButtons[2]->isEnabled() && w.flopsButton->isEnabled() && w.actionTree->isEnabled());
    EXPECT_EQ(w.oopPlayer, 1);
    EXPECT_EQ(w.startPot, 0.0f);
    EXPECT_EQ(w.playerStacks[1], 200.0f);
    for (int p = 0; p < kPlayerCount; ++p) {
        ASSERT_NE(w.rangeNodes[p], nullptr);
        EXPECT_EQ(w.rangeNodes[p]->rangeButton, w.rangeButtons[p]);
        EXPECT_EQ(w.rangeButtons[p]->text(), "100.00%");
    }

    ASSERT_EQ(w.actionTree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = w.actionTree->topLevelItem(0);
    EXPECT_EQ(top->text(0), "Preflop");
    EXPECT_TRUE(top->isExpanded());
    EXPECT_EQ(ChildTexts(top), QStringList({"Player1 Call 10.00", "Player1 Fold", "Player1 Bet 200.00"}));
    GameNode* preflop = NodeOfItem(top);
    ASSERT_NE(preflop, nullptr);
    EXPECT_EQ(preflop->parent, w.rangeNodes[2]);
    // Every item names its node and the node its item; no flop node has an item.
    for (QTreeWidgetItemIterator it(w.actionTree); *it; ++it) {
        GameNode* node = NodeOfItem(*it);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->treeItem, *it);
        EXPECT_EQ(node->street, kPreflop);
        EXPECT_EQ((*it)->text(0), node->name);
    }

    // A node chosen in the view shows its pot and what each player has left.
    QTreeWidgetItem* call = top->child(0);
    w.ChooseTreeStrategy(call, 0);
    EXPECT_EQ(w.currentNode, NodeOfItem(call));
    EXPECT_EQ(w.potValueLabel->text(), "25.00");
    EXPECT_EQ(w.stackValueLabels[0]->text(), "190.00");
    EXPECT_EQ(w.stackValueLabels[1]->text(), "195.00");

    w.flopList.resize(9);
    w.applyButton->click();
    EXPECT_EQ(w.root, nullptr);
    for (GameNode* node : w.rangeNodes)
        EXPECT_EQ(node, nullptr) << "the range nodes went with the tree";
    EXPECT_EQ(w.currentNode, nullptr);
    EXPECT_EQ(w.potValueLabel->text(), "");
    EXPECT_EQ(w.actionTree->topLevelItemCount(), 0);
    EXPECT_EQ(w.applyButton->text(), "Apply Situation");
    EXPECT_TRUE(SetupOpen(w));
    EXPECT_EQ(w.rangeButtons[0]->text(), "0.00%");
    EXPECT_EQ(w.flopsButton->text(), "1755 flops");

    // Again, with an ante: Player1 has the ante in, the blinds theirs on top; the names give
    // what each line has in, the ante included.
    w.anteSpin->setValue(1);
    w.applyButton->click();
    ASSERT_NE(w.root, nullptr);
    const GameNode* again = NodeOfItem(w.actionTree->topLevelItem(0));
    EXPECT_EQ(again->Bets[0], 1.0f);
    EXPECT_EQ(again->Bets[1], 6.0f);
    EXPECT_EQ(again->Bets[2], 11.0f);
    EXPECT_EQ(ChildTexts(w.actionTree->topLevelItem(0)),
              QStringList({"Player1 Call 11.00", "Player1 Fold", "Player1 Bet 200.00"}));
}

// A stack that cannot post its forced bets is refused with the reason, and nothing is built.
TEST_F(PreflopWindowTest, ApplyRefusesStacksThatCannotPostTheForcedBets)
{
    PreflopWindow& w = start();
    w.stackSpins[2]->setValue(8);
    w.anteSpin->setValue(2);
    w.applyButton->click();

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "The stack of Player3 (8.00) does not cover the forced bets (12.00)");
    EXPECT_EQ(w.root, nullptr);
    EXPECT_EQ(w.applyButton->text(), "Apply Situation");
    EXPECT_TRUE(SetupOpen(w));
    EXPECT_EQ(w.actionTree->topLevelItemCount(), 0);

    w.stackSpins[2]->setValue(12);
    w.applyButton->click();
    EXPECT_EQ(ui.messages.size(), 1u) << "a stack that covers them exactly is all in";
    EXPECT_NE(w.root, nullptr);
}

// A flop branch's plans: the node takes the window's three, the edited one replaces its
// player's, the window's own stay, and the flop below is grown again from the branch plans.
TEST_F(PreflopWindowTest, BranchPlansAreTheBranchsOwnAndRegrowItsFlop)
{
    PreflopWindow& w = start();
    SetStacks(w, 200);
    w.applyButton->click();
    const std::vector<GameNode*> branches = FlopBranches(w.root);
    ASSERT_FALSE(branches.empty());
    GameNode* branch = branches.front();

    w.currentNode = branch;
    QString shown;
    ui.dialogAnswers.push_back(RenameInEditor("Branch2", &shown));
    w.PushPlayer2BetSizing();
    EXPECT_EQ(shown, "Player2") << "the editor opens on the window's plan";
    ASSERT_NE(branch->branchBetSizings, nullptr);
    ASSERT_EQ(branch->branchBetSizings->size(), 3u);
    EXPECT_EQ((*branch->branchBetSizings)[0].name, "Player1");
    EXPECT_EQ((*branch->branchBetSizings)[1].name, "Branch2");
    EXPECT_EQ(w.betSizings[1].name, "Player2");
    ASSERT_EQ(branch->children.size(), 1u);
    EXPECT_EQ(branch->children[0]->street, kFlop);
    EXPECT_EQ(branch->children[0]->parent, branch);

    // The next edit opens on the branch's own plan; one for all three players sets every one.
    ui.dialogAnswers.push_back(RenameInEditor("All", &shown));
    w.PushThreePlayersBetSizing();
    EXPECT_EQ(shown, "Player1");
    for (const BetSizing& plan : *branch->branchBetSizings)
        EXPECT_EQ(plan.name, "All");

    // A branch whose flop is gone, one read with two plans: the edit still grows one flop.
    for (GameNode* child : branch->children)
        delete child;
    branch->children.clear();
    branch->branchBetSizings->resize(2);
    ui.dialogAnswers.push_back(RenameInEditor("Third"));
    w.PushPlayer3BetSizing();
    EXPECT_EQ(branch->branchBetSizings->size(), 3u);
    EXPECT_EQ((*branch->branchBetSizings)[2].name, "Third");
    EXPECT_EQ(branch->children.size(), 1u);

    // A cancelled editor changes nothing; a node that does not reach the flop opens none.
    w.PushPlayer1BetSizing();
    EXPECT_EQ((*branch->branchBetSizings)[0].name, "All");
    const size_t pending = ui.dialogAnswers.size();
    for (GameNode* node : {static_cast<GameNode*>(nullptr), NodeOfItem(w.actionTree->topLevelItem(0))}) {
        w.currentNode = node;
        ui.dialogAnswers.push_back(RenameInEditor("Never"));
        w.PushPlayer1BetSizing();
        EXPECT_EQ(ui.dialogAnswers.size(), pending + 1);
        ui.dialogAnswers.clear();
    }
}

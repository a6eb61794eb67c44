#include "preflop/PreflopWindow.h"

#include "analysis/StrategyWindow.h"
#include "preflop/PreflopWindowFixture.h"
#include "widgets/tables/TreeViewItems.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

using Path = std::vector<int>;

// Stacks 200, blinds 5/10: Player1 opens with call, fold or all-in.
PreflopWindow& Applied(PreflopWindow& w, double player1Stack = 200)
{
    for (QDoubleSpinBox* spin : w.stackSpins)
        spin->setValue(200);
    w.stackSpins[0]->setValue(player1Stack);
    w.applyButton->click();
    w.show();
    w.actionTree->expandAll();
    return w;
}

GameNode* PreflopRoot(const PreflopWindow& w) { return w.rangeNodes[2]->children.front(); }

// The node at `path`, child indices from the preflop root down.
GameNode* At(const PreflopWindow& w, const Path& path)
{
    GameNode* node = PreflopRoot(w);
    for (int k : path)
        node = node->children.at(size_t(k));
    return node;
}

// Every decision of the preflop street gets solved, locked-free records: uneven frequencies
// per hand that sum to 1 over its actions.
void Solve(GameNode* decision)
{
    const size_t count = decision->children.size();
    for (size_t k = 0; k < count; ++k) {
        GameNode* action = decision->children[k];
        NodeInfo& record = action->strategies[0];
        record.hasStrategy = 1;
        record.hasNashValue = 1;
        for (int hand = 0; hand < kComboCount; ++hand) {
            float sum = 0;
            for (size_t j = 0; j < count; ++j)
                sum += float(1 + (hand * 7 + int(j) * 3) % 5);
            record.baseStrategy[hand] = float(1 + (hand * 7 + int(k) * 3) % 5) / sum;
            record.strategy[hand] = record.baseStrategy[hand];
        }
        if (action->street == kPreflop)
            Solve(action);
    }
}

// A decision's actions have records all or none, and per hand the frequencies sum to 1.
int CountSolvedDecisions(const GameNode* decision, const std::string& what)
{
    int solved = 0;
    size_t withRecord = 0;
    for (const GameNode* action : decision->children)
        withRecord += action->strategies.count(0);
    if (withRecord > 0) {
        ++solved;
        EXPECT_EQ(withRecord, decision->children.size()) << what << ": " << decision->name.toStdString();
        for (int hand = 0; hand < kComboCount && withRecord == decision->children.size(); ++hand) {
            double sum = 0;
            for (const GameNode* action : decision->children)
                sum += action->strategies.at(0).baseStrategy[hand];
            if (std::abs(sum - 1) > 1e-5) {
                ADD_FAILURE() << what << ": " << decision->name.toStdString() << " hand " << hand << " sums to " << sum;
                break;
            }
        }
    }
    for (const GameNode* action : decision->children)
        if (action->street == kPreflop)
            solved += CountSolvedDecisions(action, what);
    return solved;
}

// The shape of a subtree as generation writes it, one line per node.
void Describe(const GameNode* node, int depth, QStringList& lines)
{
    lines << QStringLiteral("%1%2 t%3 p%4 f%5%6%7 b%8,%9,%10 bet%11 sb%12 n%13")
                 .arg(QString(depth, QLatin1Char(' ')), node->name)
                 .arg(node->type)
                 .arg(node->curPlayer)
                 .arg(node->folded[0])
                 .arg(node->folded[1])
                 .arg(node->folded[2])
                 .arg(double(node->Bets[0]))
                 .arg(double(node->Bets[1]))
                 .arg(double(node->Bets[2]))
                 .arg(double(node->Bet))
                 .arg(double(node->streetBet))
                 .arg(node->numBets);
    for (const GameNode* child : node->children)
        Describe(child, depth + 1, lines);
}

QStringList Describe(const GameNode* node)
{
    QStringList lines;
    Describe(node, 0, lines);
    return lines;
}

QStringList ChildNames(const GameNode* node)
{
    QStringList names;
    for (const GameNode* child : node->children)
        names << child->name;
    return names;
}

// Right-clicks the node's item and gives the entries of the menu that opens; the menu closes.
QStringList MenuOf(PreflopWindow& w, GameNode* node)
{
    w.StrategyContextMenu(w.actionTree->visualItemRect(node->treeItem).center());
    EXPECT_EQ(w.currentNode, node);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList texts;
    if (!menu)
        return texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    menu->close();
    return texts;
}

// Answers the bet dialog with `amount` in its box; a negative amount cancels it.
std::function<int(QDialog*)> BetAnswer(double amount, QString* title = nullptr)
{
    return [amount, title](QDialog* dialog) {
        if (title)
            *title = dialog->windowTitle();
        auto* box = dialog->findChild<QDoubleSpinBox*>("betAmount");
        EXPECT_NE(box, nullptr);
        if (!box || amount < 0)
            return int(QDialog::Rejected);
        box->setValue(amount);
        return int(QDialog::Accepted);
    };
}

} // namespace

// What the menu of the action tree offers for a table of nodes of the freshly applied tree.
TEST_F(PreflopWindowTest, TheTreeMenuOffersWhatEachNodeAllows)
{
    PreflopWindow& w = Applied(start());
    const QStringList strategy = {"Edit Strategy", "Paste Strategy"};
    struct Case {
        const char* what;
        Path path;
        QStringList entries;
    };
    const std::vector<Case> cases = {
        {"the first decision: no alternative above it, a bet can be added", {}, {"Add Node"}},
        {"Player1's call: Player2 may raise", {0}, strategy + QStringList{"Add Node", "Delete Node"}},
        // Player2 faces the big blind: no check, and call and fold exist.
        {"Player1's fold", {1}, strategy + QStringList{"Add Node", "Delete Node"}},
        // Player2 cannot raise an all-in of his own size; the all-in's amount can change.
        {"Player1's all-in", {2}, strategy + QStringList{"Edit Node", "Delete Node"}},
        // The big blind owes nothing after two calls: he may check, which he does already.
        {"Player2's call after Player1's", {0, 0}, strategy + QStringList{"Add Node", "Delete Node"}},
        {"the check that closes the street", {0, 0, 0},
         strategy + QStringList{"Delete Node", "Open Flop Tree", "Save Flop Tree", "Player1 Bet Sizing",
                                "Player2 Bet Sizing", "Player3 Bet Sizing", "All Players Bet Sizing", "Go to tree"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuOf(w, At(w, c.path)), c.entries) << c.what;

    // Without its check the big blind is offered one, and no call or fold.
    GameNode* bigBlind = At(w, {0, 0});
    w.currentNode = bigBlind->children.front();
    w.PushDeleteNode();
    EXPECT_EQ(MenuOf(w, bigBlind), strategy + QStringList({"Add Node", "Add Check", "Delete Node"}));
    // Without its fold a player facing a bet is offered one.
    w.currentNode = At(w, {1});
    w.PushDeleteNode();
    EXPECT_EQ(MenuOf(w, PreflopRoot(w)), QStringList({"Add Node", "Add Fold"}));

    // Records: a solved action can be copied and locked; a locked one unlocked, not deleted,
    // and its decision takes no new bet.
    Solve(PreflopRoot(w));
    EXPECT_EQ(MenuOf(w, At(w, {0})), strategy.mid(0, 1) + QStringList({"Lock Strategy", "Copy Strategy",
                                                                       "Copy Abs. Strategy", "Paste Strategy",
                                                                       "Add Node", "Delete Node"}));
    w.PushLockStrategy();
    EXPECT_EQ(MenuOf(w, At(w, {0})), strategy.mid(0, 1) + QStringList({"Unlock Strategy", "Copy Strategy",
                                                                       "Copy Abs. Strategy", "Paste Strategy",
                                                                       "Add Node"}));
    EXPECT_EQ(MenuOf(w, PreflopRoot(w)), QStringList({"Add Fold"}));
}

// Whether a player can raise counts what he owes to the last player before him still in, the
// big blind for the opener, not the small blind the two-player rule would read.
TEST_F(PreflopWindowTest, AddNodeNeedsChipsForARaiseOverTheBigBlind)
{
    PreflopWindow& w = Applied(start(), 15);
    EXPECT_FALSE(MenuOf(w, PreflopRoot(w)).contains("Add Node")) << "15 chips do not raise over 2 x 10";
    PreflopWindow& deeper = Applied(start(), 25);
    EXPECT_TRUE(MenuOf(deeper, PreflopRoot(deeper)).contains("Add Node"));
}

// Deleting an action and adding it back through the menu's command grows the subtree that
// generation grew, in the same place.
TEST_F(PreflopWindowTest, AnActionAddedBackIsTheGeneratedOne)
{
    struct Case {
        const char* what;
        Path decision;
        int action;
        void (PreflopWindow::*add)();
        double amount;   // the bet dialog's answer, for Add Node
    };
    const std::vector<Case> cases = {
        {"the big blind's check after calls", {0, 0}, 0, &PreflopWindow::PushAddCheck, 0},
        {"Player1's call", {}, 0, &PreflopWindow::PushAddCall, 0},
        {"Player1's fold", {}, 1, &PreflopWindow::PushAddFold, 0},
        {"Player2's fold after Player1's call", {0}, 1, &PreflopWindow::PushAddFold, 0},
        {"Player1's all-in", {}, 2, &PreflopWindow::PushAddNode, 200},
        {"Player2's all-in after Player1's call", {0}, 2, &PreflopWindow::PushAddNode, 200},
    };
    for (const Case& c : cases) {
        PreflopWindow& w = Applied(start());
        GameNode* decision = At(w, c.decision);
        const QStringList generated = Describe(decision);
        w.currentNode = decision->children.at(size_t(c.action));
        w.PushDeleteNode();
        ASSERT_NE(Describe(decision), generated) << c.what;
        w.currentNode = decision;
        ui.dialogAnswers.push_back(BetAnswer(c.amount));
        (w.*c.add)();
        EXPECT_EQ(Describe(decision), generated) << c.what;
        // The view shows the new action in its place.
        ASSERT_NE(decision->children.at(size_t(c.action))->treeItem, nullptr) << c.what;
        EXPECT_EQ(decision->treeItem->indexOfChild(decision->children.at(size_t(c.action))->treeItem), c.action)
            << c.what;
        ui.dialogAnswers.clear();
    }
}

// A bet takes the amount of the dialog as the level it raises to, sorted among the bets; an
// amount an action already has or a cancelled dialog add nothing. Editing a bet replaces it
// right where it was.
TEST_F(PreflopWindowTest, TheBetDialogAddsAndEditsBetsInOrder)
{
    PreflopWindow& w = Applied(start());
    GameNode* decision = At(w, {0});   // Player2 after Player1's call
    w.currentNode = decision;
    QString title;
    ui.dialogAnswers.push_back(BetAnswer(40, &title));
    w.PushAddNode();
    EXPECT_EQ(title, "Player2 Bet ") << "a call is no bet";
    GameNode* raise = decision->children.at(2);
    EXPECT_EQ(raise->name, "Player2 Bet 40.00");
    EXPECT_EQ(raise->Bets[1], 40.0f);
    EXPECT_EQ(raise->Bet, 35.0f);
    EXPECT_EQ(raise->treeItem->parent(), decision->treeItem);

    for (double refused : {40.0, -1.0}) {
        ui.dialogAnswers.push_back(BetAnswer(refused));
        w.PushAddNode();
        EXPECT_EQ(decision->children.size(), 4u) << refused;
    }

    w.currentNode = raise;
    ui.dialogAnswers.push_back(BetAnswer(100, &title));
    w.PushEditNode();
    EXPECT_EQ(title, "Player2 Bet ");
    EXPECT_EQ(ChildNames(decision),
              QStringList({"Player2 Call 10.00", "Player2 Fold", "Player2 Bet 100.00", "Player2 Bet 200.00"}));
    EXPECT_EQ(w.currentNode, nullptr) << "the edited action is gone and nothing is selected";
}

// Deleting never leaves the window on a freed node: not the deleted one, not one below it,
// not with nothing selected. The range chain above the preflop tree is not deleted at all.
TEST_F(PreflopWindowTest, DeletingLeavesNoCurrentNodeBehind)
{
    PreflopWindow& w = Applied(start());
    GameNode* deep = At(w, {0, 0, 0});
    // Chosen (not selected), then the action above it is deleted from the menu.
    w.ChooseTreeStrategy(deep->treeItem, 0);
    EXPECT_EQ(w.potValueLabel->text(), "30.00");
    w.DeleteNode(At(w, {0}));
    EXPECT_EQ(w.currentNode, nullptr);
    EXPECT_EQ(w.currentItem, nullptr);
    EXPECT_EQ(w.currentNodeInfo, nullptr);

    // The command, with nothing selected: the views are emptied.
    w.ChooseTreeStrategy(At(w, {0})->treeItem, 0);
    MenuOf(w, At(w, {0}));
    w.PushDeleteNode();
    EXPECT_EQ(w.currentNode, nullptr);
    EXPECT_EQ(w.potValueLabel->text(), "");
    EXPECT_EQ(PreflopRoot(w)->children.size(), 1u);
    // The last action of a decision stays.
    w.currentNode = At(w, {0});
    w.PushDeleteNode();
    EXPECT_EQ(PreflopRoot(w)->children.size(), 1u);

    // With a selection, the selected item becomes current.
    PreflopWindow& again = Applied(start());
    again.actionTree->setCurrentItem(At(again, {1})->treeItem);
    again.currentNode = At(again, {0});
    again.PushDeleteNode();
    EXPECT_EQ(again.currentNode, At(again, {0}));
    EXPECT_EQ(again.currentNode->name, "Player1 Fold");

    // The range chain keeps every node: the range nodes and the preflop tree stay.
    const QStringList tree = Describe(again.root);
    for (GameNode* chainNode : {again.rangeNodes[0], again.rangeNodes[1]->parent->children.back(),
                                again.rangeNodes[2]->parent->children.back(), PreflopRoot(again)}) {
        again.currentNode = chainNode;
        again.PushDeleteNode();
        again.DeleteNode(chainNode);
        EXPECT_EQ(again.currentNode, chainNode);
    }
    EXPECT_EQ(Describe(again.root), tree);
}

// On a solved tree, every edit below a decision, for a table of nodes, keeps each decision's
// frequencies summing to 1 per combo; a reshaped decision drops its records, the others keep
// theirs.
TEST_F(PreflopWindowTest, EditsKeepEveryDecisionsFrequenciesSummingToOne)
{
    struct Case {
        const char* what;
        Path node;
        std::function<void(PreflopWindow&)> edit;
        std::optional<Path> reshaped;   // the decision whose actions change
    };
    auto paste = [](const char* text) {
        return [text](PreflopWindow& w) {
            QGuiApplication::clipboard()->setText(QLatin1String(text));
            w.PushPasteStrategy();
        };
    };
    auto command = [](void (PreflopWindow::*push)()) { return [push](PreflopWindow& w) { (w.*push)(); }; };
    const std::vector<Case> cases = {
        {"paste on Player1's call", {0}, paste("AA,KK"), {}},
        {"paste on the big blind's check", {0, 0, 0}, paste("[50]QQ[/50],AKs"), {}},
        {"paste on Player2's fold", {0, 1}, paste("22+"), {}},
        {"lock Player1's fold", {1}, command(&PreflopWindow::PushLockStrategy), {}},
        {"editor accepted on Player2's all-in", {0, 2}, command(&PreflopWindow::PushEditStrategy), {}},
        {"delete Player1's fold", {1}, command(&PreflopWindow::PushDeleteNode), Path{}},
        {"delete Player2's call", {0, 0}, command(&PreflopWindow::PushDeleteNode), Path{0}},
        {"add a bet for Player2", {0}, command(&PreflopWindow::PushAddNode), Path{0}},
        {"edit Player1's all-in", {2}, command(&PreflopWindow::PushEditNode), Path{}},
    };
    for (const Case& c : cases) {
        PreflopWindow& w = Applied(start());
        Solve(PreflopRoot(w));
        const int solved = CountSolvedDecisions(PreflopRoot(w), "solved");
        ui.dialogAnswers.push_back([](QDialog* dialog) {
            if (qobject_cast<StrategyWindow*>(dialog))
                return int(QDialog::Accepted);
            return BetAnswer(50)(dialog);
        });
        w.currentNode = At(w, c.node);
        c.edit(w);
        const int after = CountSolvedDecisions(PreflopRoot(w), c.what);
        if (c.reshaped) {
            for (const GameNode* action : At(w, *c.reshaped)->children)
                EXPECT_TRUE(action->strategies.empty()) << c.what;
            EXPECT_LT(after, solved) << c.what;
        } else {
            EXPECT_EQ(after, solved) << c.what;
        }
        ui.dialogAnswers.clear();
    }
}

// A paste sets the chosen combos to 100 % in the pasted action and 0 % in its siblings and
// locks them all; text the clipboard reading rejects changes nothing. Copy puts the
// frequencies, Copy Abs. the frequencies times the reach, on the clipboard.
TEST_F(PreflopWindowTest, CopyAndPasteCarryFrequenciesThroughTheClipboard)
{
    PreflopWindow& w = Applied(start());
    Solve(PreflopRoot(w));
    GameNode* call = At(w, {0});
    const int aces = ComboIndexOfCards[GridCard(0, 0)][GridCard(0, 1)];
    const int deuces = ComboIndexOfCards[GridCard(12, 0)][GridCard(12, 1)];

    QGuiApplication::clipboard()->setText(QStringLiteral("not a range"));
    w.currentNode = call;
    w.PushPasteStrategy();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Clipboard error");
    EXPECT_EQ(ui.messages[0].text, "The clipboard unknown format");
    EXPECT_EQ(call->strategies[0].locked, 0);

    QGuiApplication::clipboard()->setText(QStringLiteral("AA"));
    w.PushPasteStrategy();
    for (GameNode* action : PreflopRoot(w)->children) {
        const NodeInfo& record = action->strategies.at(0);
        EXPECT_EQ(record.locked, 1) << action->name.toStdString();
        EXPECT_EQ(record.baseStrategy[aces], action == call ? 1.0f : 0.0f) << action->name.toStdString();
        EXPECT_EQ(record.baseStrategy[deuces], action == call ? 0.0f : record.baseStrategy[deuces]);
    }

    // Player2's call after Player1's, reached by Player2 with his whole range: half of the
    // aces are played; a reach of 0.4 makes that 0.2 in the absolute copy.
    GameNode* second = At(w, {0, 0});
    NodeInfo& record = second->strategies.at(0);
    std::fill(std::begin(record.strategy), std::end(record.strategy), 0.0f);
    std::fill(std::begin(record.absoluteWeights), std::end(record.absoluteWeights), 0.0f);
    record.strategy[aces] = 0.5f;
    record.absoluteWeights[aces] = 0.4f;
    w.currentNode = second;
    w.PushCopyStrategy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "[50.00]AdAh[/50.00]");
    w.PushCopyAbsStrategy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "[20.00]AdAh[/20.00]");
}

// Lock flips each action's record of the decision by its own state and marks the reached
// hands of a newly locked one.
TEST_F(PreflopWindowTest, LockFlipsEachActionOfTheDecision)
{
    PreflopWindow& w = Applied(start());
    Solve(PreflopRoot(w));
    GameNode* call = At(w, {0});
    GameNode* fold = At(w, {1});
    fold->strategies.at(0).locked = 1;
    w.currentNode = call;
    w.PushLockStrategy();
    EXPECT_EQ(call->strategies.at(0).locked, 1);
    EXPECT_EQ(call->strategies.at(0).handMask.size(), size_t(kComboCount));
    EXPECT_EQ(fold->strategies.at(0).locked, 0);
    EXPECT_TRUE(fold->strategies.at(0).handMask.empty());
    EXPECT_FALSE(call->treeItem->icon(0).isNull()) << "the lock shows in the view";
    EXPECT_TRUE(fold->treeItem->icon(0).isNull());
}

/*
 * Tests the main window's ICM mode: the pay button opens an ICMWindow, a queued dialog answer
 * pastes a four-max hand, fills in prizes and closes the dialog, and the tests check what the
 * window takes back. They also cover applying a river situation, which builds the game tree from
 * the two seated stacks and the ICM pot. The last test sends that tree to the engine and checks
 * that a fold pays Player2 the ICM equity of his seat. Each dialog answer is queued in
 * ui.dialogAnswers before the click that opens the dialog.
 */
#include "mainwindow/MainWindow.h"

#include "analysis/ICMWindow.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/TreeBuffer.h"
#include "model/settings/ICMConfigBlob.h"
#include "model/settings/IcmEquity.h"
#include "model/settings/SettingsStore.h"

#include "support/engines/EngineSessionSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <functional>

namespace {

// Four-max with antes. At the flop: North 795 (folded), East 885, South 625 (folded),
// West 655; East and West see it; pot 150.
const char kFourMaxHand[] = "Table '77 1' 4-max Seat #2 is the button\n"
                            "Seat 1: North (800 in chips)\n"
                            "Seat 2: East (950 in chips)\n"
                            "Seat 3: South (640 in chips)\n"
                            "Seat 4: West (720 in chips)\n"
                            "North: posts the ante 5\n"
                            "East: posts the ante 5\n"
                            "South: posts the ante 5\n"
                            "West: posts the ante 5\n"
                            "South: posts small blind 10\n"
                            "West: posts big blind 20\n"
                            "North: folds\n"
                            "East: raises 40 to 60\n"
                            "South: folds\n"
                            "West: calls 40\n"
                            "*** FLOP *** [7c 8d 2s]\n";

// Stacks worked out from the hand: North 800-5=795, East 950-5-60=885, South 640-5-10=625, West
// 720-5-20-40=655. The pot is four antes of 5 plus 10 and 60+60, which is 150.
const std::vector<float> kFlopStacks = {795, 885, 625, 655};

// Returns the first push button whose text matches exactly; if none matches, it records a
// non-fatal failure and returns null.
QPushButton* ButtonOf(QDialog* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

// The user pastes the hand, enters the prizes 50, 30, 20 and closes the window with `button`.
std::function<int(QDialog*)> PasteHand(const char* button)
{
    // The lambda returns the dialog's result code, which becomes the answer to the modal dialog
    // the window opened.
    return [button](QDialog* dialog) {
        // Checks that the pay button opened an ICMWindow and not some other dialog.
        EXPECT_NE(qobject_cast<ICMWindow*>(dialog), nullptr);
        QApplication::clipboard()->setText(QString::fromLatin1(kFourMaxHand));
        ButtonOf(dialog, "Paste")->click();
        const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
        const QString prizes[] = {"50", "30", "20"};
        for (int place = 0; place < 3; ++place) {
            QLineEdit* prize = edits[11 + place];   // ten stacks and the pot come first
            prize->setText(prizes[place]);
            // setText does not emit textEdited, so the signal is raised by hand to reach the
            // window's edit handlers as if the user typed.
            emit prize->textEdited(prizes[place]);
        }
        ButtonOf(dialog, button)->click();
        return dialog->result();
    };
}

class MainWindowIcmTest : public TableWindowTest {
protected:
    TableWindow& startInIcmMode()
    {
        TableWindow& table = start();
        // Moves the pay-mode combo to ICM so that the pay button opens the ICM window.
        named<QComboBox>("payModeBox")->setCurrentIndex(ICMConfig::Icm);
        return table;
    }
};

} // namespace

TEST_F(MainWindowIcmTest, StacksButtonTakesBackOnlyAnAcceptedWindow)
{
    TableWindow& table = startInIcmMode();
    // Snapshot taken before the dialog opens, to prove that a cancelled dialog changes nothing.
    const ICMConfig before = table.situation.icmConfig;
    ui.dialogAnswers.push_back(PasteHand("Cancel"));
    named<QPushButton>("payButton")->click();
    // An empty queue proves the dialog was opened and its answer was used.
    EXPECT_TRUE(ui.dialogAnswers.empty());
    EXPECT_EQ(table.situation.icmConfig.stacks, before.stacks);
    EXPECT_EQ(table.situation.icmConfig.pot, before.pot);

    ui.dialogAnswers.push_back(PasteHand("Ok"));
    named<QPushButton>("payButton")->click();
    const ICMConfig& icm = table.situation.icmConfig;
    EXPECT_EQ(icm.mode, ICMConfig::Icm);
    EXPECT_EQ(icm.stacks, kFlopStacks);
    EXPECT_EQ(icm.prizes, (std::vector<float>{50, 30, 20}));
    // Seats are zero-based: East (1) and West (3) are the two players left at the flop.
    EXPECT_EQ(icm.seatPlayer1, 1);
    EXPECT_EQ(icm.seatPlayer2, 3);
    EXPECT_EQ(icm.pot, 150.0f);
    // The effective stack is the smaller of the seated stacks, 885 and 655, so it is 655.
    EXPECT_EQ(named<QLineEdit>("effStackEdit")->text(), "655");
    EXPECT_EQ(named<QLineEdit>("potEdit")->text(), "150");
}

TEST_F(MainWindowIcmTest, LargeStacksReachTheFormToEveryDigit)
{
    TableWindow& table = startInIcmMode();
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        auto* window = qobject_cast<ICMWindow*>(dialog);
        // 1318500.5 fits a float exactly, since 1318500 is below 2^21. The form must print it
        // without rounding or exponent notation.
        window->config.stacks = {2423500, 1318500.5f, 988500};
        window->config.seatPlayer1 = 1;
        // Player1 sits on seat 1 (1318500.5) and Player2 on seat 0 (2423500), so the effective
        // stack is 1318500.5.
        window->config.seatPlayer2 = 0;
        window->config.pot = 1065000;
        return int(QDialog::Accepted);
    });
    named<QPushButton>("payButton")->click();
    EXPECT_EQ(named<QLineEdit>("effStackEdit")->text(), "1318500.5");
    EXPECT_EQ(named<QLineEdit>("potEdit")->text(), "1065000");
    EXPECT_EQ(table.situation.icmConfig.stacks[1], 1318500.5f);
}

TEST_F(MainWindowIcmTest, AppliedSituationShowsItsStacksWithoutEditing)
{
    TableWindow& table = startInIcmMode();
    table.playerFolds[2] = 1;
    table.PushApplySituation();
    ASSERT_EQ(table.situationApplied, 1);
    bool asked = false;
    ui.dialogAnswers.push_back([&asked](QDialog* dialog) {
        asked = true;
        // Once a situation is applied, pasting a new hand is disabled, but Ok stays enabled.
        EXPECT_FALSE(ButtonOf(dialog, "Paste")->isEnabled());
        EXPECT_TRUE(ButtonOf(dialog, "Ok")->isEnabled());
        return int(QDialog::Rejected);
    });
    table.PushICM();   // the button itself is locked with the form
    EXPECT_TRUE(asked);
}

// Apply in ICM mode plays the two seated players' stacks (885 and 655) with the ICM pot (150)
// of the configuration the window starts with: the sizes, the all-in and the stacks after
// each action are those worked out by hand.
TEST_F(MainWindowIcmTest, ApplyBuildsTheTreeFromTheSeatedStacksAndPot)
{
    // The configuration is written to the settings store before start(), so the window loads it at
    // startup instead of taking it from the dialog.
    ICMConfig icm = ICMConfig::Default();
    icm.mode = ICMConfig::Icm;
    icm.stacks = kFlopStacks;
    icm.prizes = {50, 30, 20};
    icm.pot = 150.0f;
    icm.seatPlayer1 = 1;
    icm.seatPlayer2 = 3;
    OpenSettingsStore();
    SetSettingBlob("ICMConfig", GetBufferFromICMConfig(icm));
    TableWindow& table = start();
    EXPECT_EQ(named<QLineEdit>("effStackEdit")->text(), "655");
    EXPECT_EQ(named<QLineEdit>("potEdit")->text(), "150");
    // The second street button starts the tree on the river, as the last test confirms through
    // treeRoot->street.
    named<QRadioButton>("streetButton2")->setChecked(true);
    table.playerFolds[2] = 1;
    table.situation.playerBets[0] = 10.0f;   // a cash-mode bet has no place in the ICM pot
    for (int player = 0; player < 2; ++player)
        table.situation.betSizings[player] = StreetPlan({kRiver}, {1.0f, 9999.0f}, 1);
    table.PushApplySituation();
    ASSERT_EQ(table.situationApplied, 1);
    EXPECT_EQ(named<QLineEdit>("effStackEdit")->text(), "655");
    EXPECT_EQ(named<QLineEdit>("potEdit")->text(), "150");
    EXPECT_EQ(table.situation.startPot, 150.0f);

    // Finds a child by its exact name; on a miss it records a failure and returns null for the
    // asserts that follow.
    const auto child = [](GameNode* node, const QString& name) -> GameNode* {
        for (GameNode* c : node->children)
            if (c->name == name)
                return c;
        ADD_FAILURE() << "no " << name.toStdString() << " below " << node->name.toStdString();
        return nullptr;
    };
    GameNode* root = table.treeRoot;
    QStringList actions;
    for (const GameNode* c : root->children)
        actions << c->name;
    EXPECT_EQ(actions.join(" | ").toStdString(), "Player1 Check | Player1 Bet 150.00 | Player1 Bet 655.00");
    GameNode* bet = child(root, "Player1 Bet 150.00");
    ASSERT_NE(bet, nullptr);
    GameNode* call = child(bet, "Player2 Call 150.00");
    GameNode* allIn = child(root, "Player1 Bet 655.00");
    ASSERT_NE(call, nullptr);
    ASSERT_NE(allIn, nullptr);

    // Worked by hand: betting 150 into 150 makes the pot 300 and leaves Player1 885-150=735.
    // Calling makes 450 and leaves Player2 505. The all-in of 655 makes 805 and leaves Player1
    // 230. The all-in call makes 1460 and leaves Player2 0.
    const struct {
        GameNode* node;
        QString pot;
        QStringList stacks;
    } shown[] = {
        {bet, "300.00", {"735.00", "655.00"}},
        {call, "450.00", {"735.00", "505.00"}},
        {allIn, "805.00", {"230.00", "655.00"}},
        {child(allIn, "Player2 Call 655.00"), "1460.00", {"230.00", "0.00"}},
    };
    for (const auto& s : shown) {
        ASSERT_NE(s.node, nullptr);
        // Choosing a node refreshes the pot and stack labels to show the state after that action.
        table.ChooseTreeStrategy(s.node->treeItem, 0);
        EXPECT_EQ(named<QLabel>("potValueLabel")->text(), s.pot) << s.node->name.toStdString();
        for (int player = 0; player < 2; ++player)
            EXPECT_EQ(named<QLabel>(QStringLiteral("stackValueLabel%1").arg(player))->text(), s.stacks[player])
                << s.node->name.toStdString() << " Player" << player + 1;
    }
}

// Paste a hand, Apply on the river, solve what the window would send to the engine and read
// the answer back into the window's tree: when Player1 bets and Player2 folds, every hand of
// Player2 is worth the ICM equity of his seat after Player1 took the pot.
TEST_F(MainWindowIcmTest, PastedHandSolvedOnTheRiverPaysIcmEquity)
{
    TableWindow& table = startInIcmMode();
    ui.dialogAnswers.push_back(PasteHand("Ok"));
    named<QPushButton>("payButton")->click();
    named<QRadioButton>("streetButton2")->setChecked(true);
    table.playerFolds[2] = 1;
    for (int player = 0; player < 3; ++player)
        table.situation.betSizings[player] = StreetPlan({kRiver}, {1.0f}, 1);
    table.PushApplySituation();
    ASSERT_EQ(table.situationApplied, 1);
    ASSERT_EQ(table.treeRoot->street, kRiver);

    // The seat equities of Apply: the start pot counts as one more stack while they are taken.
    const ICMConfig& icm = table.situation.icmConfig;
    EXPECT_EQ(table.situation.startPot, 150.0f);
    // The start pot of 150 is added as a fifth stack, so the seat equities are taken with the pot
    // still undecided.
    std::vector<float> withPot = kFlopStacks;
    withPot.push_back(150.0f);
    float atStart[5] = {};
    IcmEquity(icm.prizes, withPot, 5, atStart);
    EXPECT_FLOAT_EQ(table.icmSeatEquity[0], atStart[1]);
    EXPECT_FLOAT_EQ(table.icmSeatEquity[1], atStart[3]);

    QByteArray buffer;
    TreeBuffer(table.situation).GenTreeBufferWithHeader(table.treeRoot, buffer);
    // The tree with its header is compressed and sent as one request. Exactly one exchange must
    // come back, and its last message must be a result.
    const std::vector<EngineExchange> exchanges = RunSession(RequestBytes(CompressedOrEmpty(buffer), 0));
    ASSERT_EQ(exchanges.size(), 1u);
    ASSERT_EQ(exchanges[0].Last().code, ResultMessage);
    ASSERT_TRUE(ReadStrategiesFromBuffer(table.situation, exchanges[0].block.constData(),
                                         exchanges[0].block.size(), nullptr));

    // On the root, the only child with a positive bet is Player1's bet; its fold child is the node
    // being checked.
    const auto bet = std::find_if(table.treeRoot->children.begin(), table.treeRoot->children.end(),
                                  [](const GameNode* child) { return child->Bet > 0.0f; });
    ASSERT_NE(bet, table.treeRoot->children.end());
    const auto fold = std::find_if((*bet)->children.begin(), (*bet)->children.end(),
                                   [](const GameNode* child) { return child->name.contains("Fold"); });
    ASSERT_NE(fold, (*bet)->children.end());
    // Looks up the node's strategy entry for the root board, which holds each combo's EV.
    const NodeInfo* folded = EntryOf(*fold, table.treeRoot->boardMask);
    ASSERT_NE(folded, nullptr);

    std::vector<float> afterFold = kFlopStacks;
    // After Player2 folds, Player1's seat 1 takes the 150 pot: {795, 1035, 625, 655}.
    afterFold[size_t(icm.seatPlayer1)] += 150.0f;
    float atEnd[4] = {};
    IcmEquity(icm.prizes, afterFold, 4, atEnd);
    const float seatEquity = atEnd[icm.seatPlayer2];
    int hands = 0;
    for (int combo = 0; combo < kComboCount; ++combo) {
        // Skips combos that share a card with the board.
        if (ComboMasks[combo] & table.treeRoot->boardMask)
            continue;
        // Each EV must match the seat equity to within a relative error of 0.1%.
        ASSERT_NEAR(folded->EV[combo], seatEquity, 1e-3f * seatEquity) << combo;
        ++hands;
    }
    // With five board cards, 47 cards remain, giving 47·46/2 = 1081 combos.
    EXPECT_EQ(hands, 1081);
}

#include "mainwindow/MainWindow.h"

#include "mainwindow/DataAreaFixture.h"

#include "boards/ChooseBoardWindow.h"
#include "support/situations/GameTreeSupport.h"
#include "widgets/cards/ChooseCardWindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

namespace {

class MainWindowMouseTest : public DataAreaTest {
protected:
    // AKs with its four combos at weight 0.5; Player1 checks half of them and bets the rest.
    void SetUp() override
    {
        DataAreaTest::SetUp();
        decide({"Player1 Check", "Player1 Bet 5", "Player2 Fold"}, 0);
        action(2)->strategies.clear();   // an action without a result is left out
        list(kAKs, 0.5f);
        set(result(0).strategy, kAKs, 0.5f);
        set(result(0).EV, kAKs, 1.0f);
        set(result(0).equity, kAKs, 0.6f);
        set(result(1).strategy, kAKs, 0.5f);
        set(result(1).EV, kAKs, -2.0f);
    }

    QPoint centre(int cell) const { return CellBox(cell).center(); }
};

TEST_F(MainWindowMouseTest, RightPressOnACellShowsItsFiguresWhileTheButtonIsHeld)
{
    QTest::mousePress(&window(), Qt::RightButton, Qt::NoModifier, centre(kAKs));
    // The press handled here must not travel on to the window's parents: the tooltip closes
    // on any further press it sees.
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(),
              "Hand:     AKs\r\n"
              "Combos:  2.00\r\n"
              "Equity: 60.00\r\n"
              "Action\t    EV\t       Played\r\n"
              "Check \t+1.000\t50.00% (1.00)\r\n"
              "Bet 5 \t-2.000\t50.00% (1.00)");
    EXPECT_EQ(QToolTip::font().family(), QStringLiteral("Courier"));
    QTest::mouseRelease(&window(), Qt::RightButton, Qt::NoModifier, centre(kAKs));
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(MainWindowMouseTest, NoTooltipWithoutFigures)
{
    struct Case {
        const char* why;
        std::function<void()> prepare;
        int cell;
        Qt::MouseButton button;
    };
    const Case cases[] = {
        {"a cell without hands", [] {}, kKK, Qt::RightButton},
        {"the left button", [] {}, kAKs, Qt::LeftButton},
        {"a result without EVs", [this] { result(0).hasEV = 0; }, kAKs, Qt::RightButton},
        {"no node", [this] { window().currentNode = nullptr; }, kAKs, Qt::RightButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.prepare();
        QToolTip::showText(QPoint(0, 0), QStringLiteral("before"));
        QTest::mousePress(&window(), c.button, Qt::NoModifier, centre(c.cell));
        EXPECT_EQ(QToolTip::text(), QStringLiteral("before"));
        QTest::mouseRelease(&window(), c.button, Qt::NoModifier, centre(c.cell));
    }
    QToolTip::hideText();
}

// While a worker may be changing the tree, clicks on the grid leave the selection alone.
TEST_F(MainWindowMouseTest, GridClicksWaitForTheWorker)
{
    QProgressDialog running;
    window().progressDialog = &running;
    QTest::mouseClick(&window(), Qt::LeftButton, Qt::NoModifier, centre(kAKs));
    EXPECT_EQ(window().selectedHand, -1);
    window().progressDialog = nullptr;
    QTest::mouseClick(&window(), Qt::LeftButton, Qt::NoModifier, centre(kAKs));
    EXPECT_EQ(window().selectedHand, kAKs);
}

TEST_F(MainWindowMouseTest, LeftReleaseOnACellSelectsAndDeselectsIt)
{
    auto* cards = named<QTableWidget>(QStringLiteral("cardsTable"));
    QTest::mouseClick(&window(), Qt::LeftButton, Qt::NoModifier, centre(kAKs));
    EXPECT_EQ(window().selectedHand, kAKs);
    EXPECT_EQ(cards->rowCount(), 4);

    // A cell without hands is no target.
    QTest::mouseClick(&window(), Qt::LeftButton, Qt::NoModifier, centre(kKK));
    EXPECT_EQ(window().selectedHand, kAKs);

    QTest::mouseClick(&window(), Qt::LeftButton, Qt::NoModifier, centre(kAKs));
    EXPECT_EQ(window().selectedHand, -1);
    EXPECT_EQ(cards->rowCount(), 4);   // every hand of the grid again

    QTest::mouseClick(&window(), Qt::RightButton, Qt::NoModifier, centre(kAKs));
    EXPECT_EQ(window().selectedHand, -1);
    QToolTip::hideText();
}

// Clicks on the board slots. Before a situation is applied no street is open, so every card
// may change and the last one may be removed.
class BoardSlotTest : public TableWindowTest {
protected:
    void SetUp() override
    {
        TableWindowTest::SetUp();
        start();
    }

    void setBoard(std::initializer_list<const char*> cards)
    {
        int slot = 0;
        for (const char* card : cards)
            window().situation.boardCards[slot++] = card ? Card(card) : -1;
    }

    std::vector<int> board() const
    {
        return std::vector<int>(window().situation.boardCards, window().situation.boardCards + 5);
    }

    ChooseCardWindow* chooser() const { return window().findChild<ChooseCardWindow*>(); }

    void clickSlot(int slot, Qt::MouseButton button)
    {
        QTest::mouseClick(&window(), button, Qt::NoModifier, QPoint(40 + 50 * slot, 548));
    }

    // Answers the next dialog: when it is the board chooser, picks `card` in its deck grid
    // and gives `answer`. Records whether the board chooser was the dialog asked.
    void answerBoardChooser(const char* card, int answer)
    {
        ui.dialogAnswers.push_back([this, card, answer](QDialog* dialog) {
            auto* boardChooser = qobject_cast<ChooseBoardWindow*>(dialog);
            boardChooserAsked = boardChooser != nullptr;
            if (!boardChooser)
                return int(QDialog::Rejected);
            const int picked = Card(card);
            QTest::mouseClick(boardChooser, Qt::LeftButton, Qt::NoModifier,
                              QPoint(40 + 50 * (12 - CardRank(picked)), 110 + 70 * CardSuit(picked)));
            return answer;
        });
    }

    bool boardChooserAsked = false;
};

TEST_F(BoardSlotTest, BeforeApplyEverySlotOpensTheBoardChooserAndTakesWhatIsAccepted)
{
    setBoard({"Ah", "Kd", "7c", nullptr, nullptr});
    answerBoardChooser("2s", QDialog::Accepted);
    clickSlot(4, Qt::LeftButton);   // the turn slot is still empty
    EXPECT_TRUE(boardChooserAsked);
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_EQ(board(), (std::vector<int>{Card("Ah"), Card("Kd"), Card("7c"), Card("2s"), -1}));

    answerBoardChooser("3s", QDialog::Rejected);
    clickSlot(1, Qt::LeftButton);
    EXPECT_TRUE(boardChooserAsked);
    EXPECT_EQ(board(), (std::vector<int>{Card("Ah"), Card("Kd"), Card("7c"), Card("2s"), -1}));
}

TEST_F(BoardSlotTest, OnAnAppliedSituationTheRiverSlotWithTheTurnEmptyChoosesTheTurnCard)
{
    setBoard({"Ah", "Kd", "7c", nullptr, nullptr});
    window().PushApplySituation();
    GameNode* flopEnd = Follow(window().treeRoot, {"Player1 Check", "Player2 Check", "Player3 Check"});
    ASSERT_NE(flopEnd, nullptr);
    window().ChooseTreeStrategy(flopEnd->treeItem, 0);

    clickSlot(4, Qt::LeftButton);
    EXPECT_TRUE(ui.dialogAnswers.empty());
    ChooseCardWindow* opened = chooser();
    ASSERT_NE(opened, nullptr);
    QPointer<ChooseCardWindow> watched(opened);
    QTest::mouseClick(opened, Qt::LeftButton, Qt::NoModifier, {640, 180});   // 2s
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(board(), (std::vector<int>{Card("Ah"), Card("Kd"), Card("7c"), Card("2s"), -1}));
    EXPECT_TRUE(named<QTreeWidget>(QStringLiteral("tree1"))->isEnabled());   // the turn opened
}

TEST_F(BoardSlotTest, RightClickRemovesOnlyTheLastCard)
{
    setBoard({"Ah", "Kd", "7c", "2s", nullptr});
    clickSlot(0, Qt::RightButton);   // the flop's first card is not the last one
    EXPECT_EQ(board()[0], Card("Ah"));
    clickSlot(3, Qt::RightButton);
    EXPECT_EQ(board(), (std::vector<int>{Card("Ah"), Card("Kd"), Card("7c"), -1, -1}));
    EXPECT_EQ(chooser(), nullptr);
}

TEST_F(BoardSlotTest, FixedCardsReactToNoButton)
{
    setBoard({"Ah", "Kd", "7c", nullptr, nullptr});
    window().boardCardCount = 3;   // a flop in view with its street closed: its cards are fixed
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
        clickSlot(2, button);
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_EQ(board()[2], Card("7c"));
}

} // namespace

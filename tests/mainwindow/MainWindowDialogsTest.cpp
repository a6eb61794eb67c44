/*
 * Tests the table window's dialogs and its CSV export. Most tests queue an answer in
 * `ui.dialogAnswers` before calling a push handler. The window hands the dialog it opens to that
 * answer, which records the controls, fills them and returns the result code. The tests then check
 * what reached the window, its form and the settings. ControlsOf and LabelTexts list a dialog's
 * direct child controls in creation order, so answers can address them by position. The CSV tests
 * check TableCsv's decimal-comma numbers and semicolon rows, and a cards export whose target comes
 * from a queued file answer.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/DataAreaFixture.h"
#include "model/formats/TableCsv.h"
#include "model/settings/SettingsStore.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <limits>

namespace {

// The controls of a dialog in the order they were created.
template <typename Control> std::vector<Control*> ControlsOf(QDialog* dialog)
{
    // Only direct children are collected, so a control inside a nested widget such as a group box
    // would not be listed. Every position the tests index into depends on this.
    std::vector<Control*> controls;
    for (Control* control : dialog->findChildren<Control*>(QString(), Qt::FindDirectChildrenOnly))
        controls.push_back(control);
    return controls;
}

// The texts of the dialog's direct-child labels in ControlsOf order. The rounding test compares
// the whole list, so one extra label would shift every later position.
QStringList LabelTexts(QDialog* dialog)
{
    QStringList texts;
    for (QLabel* label : ControlsOf<QLabel>(dialog))
        texts << label->text();
    return texts;
}

TEST(TableCsvTest, NumbersUseADecimalCommaAndRowsEndWithANewline)
{
    // The second argument is the count of decimals: 12.5 with 2 gives "12,50", and -0.25 with 3
    // gives "-0,250".
    EXPECT_EQ(TableCsv::Number(12.5, 2), QStringLiteral("12,50"));
    EXPECT_EQ(TableCsv::Number(-0.25, 3), QStringLiteral("-0,250"));
    // Cells are joined by ';' and every row ends with '\n', the last row included.
    EXPECT_EQ(TableCsv::Text({{"Hand", "Abs%"}, {"Ah Kh", "1,00"}}), QByteArray("Hand;Abs%\nAh Kh;1,00\n"));
}

class StacksDialogTest : public TableWindowTest {
protected:
    void SetUp() override
    {
        TableWindowTest::SetUp();
        // Starting the window here gives every test a live window() before its body runs.
        start();
    }

    // Answers the stacks dialog with `fill` and `answer`; keeps what it showed.
    template <typename Fill> void answer(int answer, Fill fill)
    {
        // The answer must be queued before PushEffStacks, because the dialog is answered from the
        // queue while that call runs. It captures `this`, so title, folds and spins are set by the
        // time the push returns.
        ui.dialogAnswers.push_back([this, answer, fill](QDialog* dialog) {
            title = dialog->windowTitle();
            folds = ControlsOf<QRadioButton>(dialog);
            spins = ControlsOf<QDoubleSpinBox>(dialog);
            fill();
            return answer;
        });
        window().PushEffStacks();
    }

    QString title;
    std::vector<QRadioButton*> folds;
    std::vector<QDoubleSpinBox*> spins;   // stack and bet of each player, then the dead money
};

TEST_F(StacksDialogTest, AcceptedValuesReachTheStacksTooltipAndThePot)
{
    answer(QDialog::Accepted, [this] {
        // There is one fold button per player. The seven spins are three stack and bet pairs
        // followed by the dead money.
        ASSERT_EQ(folds.size(), 3u);
        ASSERT_EQ(spins.size(), 7u);
        // In spin order: Player1 has stack 90 and bet 2, Player2 has 80.5 and 4, Player3 has 70
        // and 0, and the dead money is 12.
        const double values[] = {90, 2, 80.5, 4, 70, 0, 12};
        for (std::size_t k = 0; k < spins.size(); ++k)
            spins[k]->setValue(values[k]);
        // At most one player has folded: marking a second unmarks the first.
        QTest::mouseClick(folds[1], Qt::LeftButton);
        QTest::mouseClick(folds[2], Qt::LeftButton);
        EXPECT_FALSE(folds[1]->isChecked());
    });
    EXPECT_EQ(title, QStringLiteral("Stakcs and bets"));
    // Each tooltip line holds a player's stack and bet with two decimals, separated by tabs.
    // "Fold" is appended only for the player marked folded.
    EXPECT_EQ(named<QToolButton>("stacksButton")->toolTip(),
              QStringLiteral("Player1\t90.00\t2.00\nPlayer2\t80.50\t4.00\nPlayer3\t70.00\t0.00\tFold"));
    EXPECT_EQ(window().situation.playerStacks[1], 80.5f);
    EXPECT_EQ(window().playerFolds[2], 1);
    EXPECT_EQ(window().playerFolds[1], 0);
    // The dead money becomes the start pot shown in potSpin. potEdit adds the bets to it: 12 + 2 +
    // 4 + 0 = 18.00.
    EXPECT_EQ(window().situation.startPot, 12.0f);
    EXPECT_EQ(named<QDoubleSpinBox>("potSpin")->value(), 12.0);
    EXPECT_EQ(named<QLineEdit>("potEdit")->text(), QStringLiteral("18.00"));
}

TEST_F(StacksDialogTest, CancelKeepsEverythingAndAnAppliedSituationOnlyShowsTheValues)
{
    // The tooltip is kept before the cancelled dialog, so it can be compared afterwards.
    const QString tooltip = named<QToolButton>("stacksButton")->toolTip();
    answer(QDialog::Rejected, [this] { spins[0]->setValue(1); });
    EXPECT_EQ(named<QToolButton>("stacksButton")->toolTip(), tooltip);
    // The stack stays at 100, not the 1 typed into the rejected dialog.
    EXPECT_EQ(window().situation.playerStacks[0], 100.0f);

    // Once a situation is applied the dialog still opens, but every fold button and spin in it is
    // disabled.
    window().PushApplySituation();
    answer(QDialog::Rejected, [this] {
        for (QWidget* control : std::vector<QWidget*>(folds.begin(), folds.end()))
            EXPECT_FALSE(control->isEnabled());
        for (QDoubleSpinBox* spin : spins)
            EXPECT_FALSE(spin->isEnabled());
    });
}

TEST_F(StacksDialogTest, RoundingDialogShowsTheNashDistancesAndStoresTheChosenType)
{
    // Rounding is set to 2 first, so storing type 0 is a visible change.
    window().rounding[kFlop] = 2;
    std::fill(std::begin(window().situation.nashTable[kFlop]), std::end(window().situation.nashTable[kFlop]),
              std::numeric_limits<float>::quiet_NaN());
    // Every Nash distance is NaN except level index 1. It shows as the third distance, after the
    // unrounded one and level 0, printed at three decimals as "0.013".
    window().situation.nashTable[kFlop][1] = 0.0125f;
    std::vector<QRadioButton*> types;
    QStringList labels;
    // This answer captures the locals by reference, checks the first rounding type and accepts the
    // dialog.
    ui.dialogAnswers.push_back([&](QDialog* dialog) {
        types = ControlsOf<QRadioButton>(dialog);
        labels = LabelTexts(dialog);
        types[0]->setChecked(true);
        return int(QDialog::Accepted);
    });
    window().PushRound();
    ASSERT_EQ(types.size(), 6u);
    // Headers, then the distance beside each type: unrounded (no solution yet), then levels.
    EXPECT_EQ(labels, (QStringList{"Rounding type", "Nash dist.", "nan", "nan", "0.013", "nan", "nan", "nan"}));
    // The chosen type is written both to the window and to the RoundingFlop setting.
    EXPECT_EQ(window().rounding[kFlop], 0);
    EXPECT_EQ(GetSettingInt(QStringLiteral("RoundingFlop")), 0);
}

class CardsCsvTest : public DataAreaTest {};

TEST_F(CardsCsvTest, ExportsTheSelectedCellsHandsWithEveryActionThatHasAResult)
{
    const BoardMask board = CardBit(Card("Ah")) | CardBit(Card("Kh")) | CardBit(Card("7c"));
    // Player1's three actions are set up on the Ah Kh 7c board.
    decide({"Player1 Check", "Player1 Bet 5", "Player1 Bet 10"}, board);
    action(2)->strategies.clear();   // no result for this board: left out
    const std::vector<int> hands = CellCombos(kAKs, board);   // AsKs, AdKd, AcKc
    // The export reads the hands of the selected grid cell from gridCellHands.
    window().gridCellHands[kAKs] = hands;
    for (int hand : hands) {
        // The values are chosen to show each column's format. A weight of 0.5 prints as "50,00", a
        // strategy of 0.125 as "12,50", and an EV of -0.25 as "-0,250" with three decimals.
        result(0).absoluteWeights[hand] = 0.5f;
        result(0).strategy[hand] = 0.125f;
        result(0).equity[hand] = 0.5f;
        result(0).EV[hand] = -0.25f;
        result(1).strategy[hand] = 0.875f;
        result(1).equity[hand] = 0.25f;
        result(1).EV[hand] = 1.5f;
    }
    window().selectedHand = kAKs;
    const QString path = folder.path() + QStringLiteral("/cards.csv");
    // The save dialog returns this queued path.
    ui.fileAnswers.push_back(path);
    window().PushExportCsvCardsTable();
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].caption, QStringLiteral("Save Table"));
    EXPECT_EQ(ui.fileRequests[0].filter, QStringLiteral("*.csv"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // After Hand and Abs% come Played%, Equity and EV for each action that has a result. Bet 10
    // has none, so it is absent.
    QByteArray expected = "Hand;Abs%;Check Played%;Check Equity;Check EV;Bet 5 Played%;Bet 5 Equity;Bet 5 EV\n";
    for (int hand : hands)
        expected += (CardToString(ComboCards[hand][0]) + QLatin1Char(' ') + CardToString(ComboCards[hand][1])).toUtf8()
            + ";50,00;12,50;50,00;-0,250;87,50;25,00;1,500\n";
    EXPECT_EQ(file.readAll(), expected);

    // A cancelled dialog writes nothing.
    QFile::remove(path);
    // The answer queue is now empty, so the file dialog comes back cancelled.
    window().PushExportCsvCardsTable();
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

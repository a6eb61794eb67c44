#include "mainwindow/MainWindow.h"

#include "mainwindow/TableWindowFixture.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

class MainWindowSituationTest : public TableWindowTest {
protected:
    QRadioButton* streetButton(int street) const
    {
        return named<QRadioButton>(QStringLiteral("streetButton%1").arg(street));
    }
};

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
        SCOPED_TRACE(testing::Message() << "cards " << std::count(c.board.begin(), c.board.end(), -1)
                                        << " empty, street " << c.checkedBefore);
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
        EXPECT_EQ(!named<QLineEdit>("effStackEdit")->isHidden(), c.icmAmounts);
        EXPECT_EQ(!named<QLineEdit>("potEdit")->isHidden(), c.icmAmounts);
        EXPECT_EQ(!named<QDoubleSpinBox>("effStackSpin")->isHidden(), !c.icmAmounts);
        EXPECT_EQ(!named<QDoubleSpinBox>("potSpin")->isHidden(), !c.icmAmounts);
    }
}

} // namespace

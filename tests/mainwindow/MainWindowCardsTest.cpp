/*
 * Tests the data area's category panel, cards table and alternatives table on a flop of Ah Kh 7c.
 * The fixture decides between two actions and gives every fifth grid cell pseudo-random weights
 * and frequencies for the first action. listWeighted then fills gridCellHands with the hands above
 * a small weight, which must be redone whenever weights or ticks change. Tests call
 * UpdateStrategyCluster, UpdateCards or UpdateAlternativeAction and then read the widgets.
 * Category rows are laid out with the made categories first, then one empty row, then the draws,
 * and the ticks decide which hands stay in the grid.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/DataAreaFixture.h"
#include "model/ranges/HandCategory.h"

#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <numeric>
#include <set>

namespace {

class MainWindowCardsTest : public DataAreaTest {
protected:
    // A flop Ah Kh 7c and a range over a few dozen cells with uneven weights and a mixed
    // first action; the grid lists every weighted hand.
    void SetUp() override
    {
        DataAreaTest::SetUp();
        // The board as a mask of three card bits; CellCombos drops the combos that share a card
        // with it.
        board = CardBit(Card("Ah")) | CardBit(Card("Kh")) | CardBit(Card("7c"));
        decide({"Player1 Check", "Player1 Bet 5"}, board);
        // A fixed sequence of varied values. The first step gives (7 × 37 + 11) % 101 = 68, so
        // weight 0.25 + 68 / 200 = 0.59 and strategy 0.68.
        int seed = 7;
        for (int cell = 0; cell < kGridCellCount; cell += 5)
            for (int hand : CellCombos(cell, board)) {
                seed = (seed * 37 + 11) % 101;
                result(0).absoluteWeights[hand] = 0.25f + seed / 200.0f;
                result(0).strategy[hand] = seed / 100.0f;
            }
        listWeighted();
    }

    void listWeighted()
    {
        for (int cell = 0; cell < kGridCellCount; ++cell) {
            window().gridCellHands[cell].clear();
            for (int hand : CellCombos(cell, board))
                if (result(0).absoluteWeights[hand] > 0.0001f)
                    window().gridCellHands[cell].push_back(hand);
        }
    }

    std::set<int> listedHands() const
    {
        std::set<int> hands;
        for (const auto& cell : window().gridCellHands)
            hands.insert(cell.begin(), cell.end());
        return hands;
    }

    // Rebuilds the category panel from the current node and strategy.
    void cluster() { window().UpdateStrategyCluster(window().currentNode, window().currentStrategy); }

    QCheckBox* check(int category) const { return named<QCheckBox>(QStringLiteral("categoryCheck%1").arg(category)); }
    QLabel* label(int category) const { return named<QLabel>(QStringLiteral("categoryLabel%1").arg(category)); }
    QTableWidget* table(const char* name) const { return named<QTableWidget>(QLatin1String(name)); }

    BoardMask board = 0;
};

TEST_F(MainWindowCardsTest, OnlyWeightedCategoriesGetRowsWithTheirShareOfTheAction)
{
    cluster();
    int made[kComboCount];
    int draw[kComboCount];
    const int flop[3] = {Card("Ah"), Card("Kh"), Card("7c")};
    // Each combo gets a made category and a draw category; the loop below leaves out combos with a
    // negative made category.
    ClassifyHands(flop, 3, made, draw);
    double categoryWeight[kHandCategoryCount] = {};
    double total = 0;
    double played = 0;
    for (int hand = 0; hand < kComboCount; ++hand) {
        if (made[hand] < 0)
            continue;
        const double w = result(0).absoluteWeights[hand];
        categoryWeight[made[hand]] += w;
        // Draw categories sit after the made ones, offset by kFirstDrawCategory, so one array
        // holds both kinds.
        categoryWeight[draw[hand] + kFirstDrawCategory] += w;
        total += w;
        // Played is the weight times the first action's frequency; played / total × 100 is the
        // percentage that each set of shares must add up to.
        played += w * result(0).strategy[hand];
    }

    int madeRows = 0;
    double madeShares = 0;
    double drawShares = 0;
    int rows = 0;
    for (int category = 0; category < kHandCategoryCount; ++category) {
        SCOPED_TRACE(category);
        const bool shown = categoryWeight[category] > 0;
        EXPECT_EQ(!check(category)->isHidden(), shown);
        EXPECT_TRUE(label(category)->isHidden());
        if (category == kFirstDrawCategory)
            rows = madeRows + 1;   // one empty row between made hands and draws
        if (!shown)
            continue;
        // Rows are 20 pixels apart from y = 70, so a category on row 3 sits at y = 130.
        EXPECT_EQ(check(category)->geometry(), QRect(530, 70 + 20 * rows, 100, 20));
        EXPECT_EQ(label(category)->geometry(), QRect(610, 70 + 20 * rows, 50, 20));
        ++rows;
        if (category < kFirstDrawCategory)
            ++madeRows;
        const QString text = label(category)->text();
        ASSERT_TRUE(text.endsWith(QLatin1Char('%')));
        (category < kFirstDrawCategory ? madeShares : drawShares) += text.chopped(1).toDouble();
    }
    EXPECT_GT(madeRows, 2);
    EXPECT_GT(rows, madeRows + 2);
    // Each set of shares adds up to the action's frequency, up to the rounding of the texts.
    EXPECT_NEAR(madeShares, played / total * 100, 0.005 * kHandCategoryCount);
    EXPECT_NEAR(drawShares, played / total * 100, 0.005 * kHandCategoryCount);
    ASSERT_NE(placed(QStringLiteral("Check All"), QRect(530, 40, 60, 20)), nullptr);
    EXPECT_TRUE(placed(QStringLiteral("Check All"), QRect(530, 40, 60, 20))->isEnabled());
}

TEST_F(MainWindowCardsTest, UntickingCategoriesRemovesExactlyTheirHandsFromTheGrid)
{
    cluster();
    const std::set<int> before = listedHands();
    int made[kComboCount];
    int draw[kComboCount];
    const int flop[3] = {Card("Ah"), Card("Kh"), Card("7c")};
    ClassifyHands(flop, 3, made, draw);

    // A hand stays while its made or its draw category is ticked: unticking a made category
    // alone removes nothing.
    const int topPair = int(HandCategory::TopPair);
    check(topPair)->setChecked(false);
    listWeighted();
    cluster();
    // Nothing goes, because the top pairs still have their ticked draw categories.
    EXPECT_EQ(listedHands(), before);

    // With every draw category unticked as well, exactly the top pairs go.
    for (int category = kFirstDrawCategory; category < kHandCategoryCount; ++category)
        check(category)->setChecked(false);
    listWeighted();
    cluster();
    std::set<int> expected;
    // Expected is the earlier list less every hand whose made category is top pair.
    for (int hand : before)
        if (made[hand] != topPair)
            expected.insert(hand);
    EXPECT_LT(expected.size(), before.size());
    EXPECT_EQ(listedHands(), expected);
}

TEST_F(MainWindowCardsTest, ResultWithoutWeightShowsNoCategoryRow)
{
    // With every weight at zero, no category has weight left to show.
    std::fill(std::begin(result(0).absoluteWeights), std::end(result(0).absoluteWeights), 0.0f);
    cluster();
    for (int category = 0; category < kHandCategoryCount; ++category)
        EXPECT_TRUE(check(category)->isHidden()) << category;
}

TEST_F(MainWindowCardsTest, CardsTableListsTheSelectedCellsHands)
{
    const int aks = kAKs;   // on Ah Kh 7c: AsKs, AdKd, AcKc
    const std::vector<int> suitedAceKings = CellCombos(aks, board);
    ASSERT_EQ(suitedAceKings.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const int hand = suitedAceKings[k];
        // Three different EVs, to check the positive, negative and zero formats.
        result(0).EV[hand] = std::array<float, 3>{1.25f, -0.5f, 0.0f}[k];
        result(0).absoluteWeights[hand] = 0.5f;
        result(0).strategy[hand] = 0.125f;
    }
    listWeighted();
    // Selecting the cell limits the cards table to that cell's hands.
    window().selectedHand = aks;
    window().UpdateCards();
    QTableWidget* cards = table("cardsTable");
    ASSERT_EQ(cards->rowCount(), 3);
    std::set<int> hands;
    std::set<QString> evs;
    for (int row = 0; row < 3; ++row) {
        hands.insert(cards->item(row, 0)->data(Qt::UserRole).toInt());
        // Weight 0.5 shows as "50.00" and frequency 0.125 as "12.50".
        EXPECT_EQ(cards->item(row, 1)->text(), QStringLiteral("50.00"));
        EXPECT_EQ(cards->item(row, 2)->text(), QStringLiteral("12.50"));
        EXPECT_EQ(cards->item(row, 3)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        evs.insert(cards->item(row, 3)->text());
    }
    const std::vector<int>& listed = window().gridCellHands[aks];
    EXPECT_EQ(hands, std::set<int>(listed.begin(), listed.end()));
    EXPECT_EQ(evs, (std::set<QString>{"+1.250", "-0.500", "0.000"}));
    EXPECT_EQ(cards->selectionModel()->selectedRows().size(), 1);
    // Choosing a row shows that hand's actions in the alternatives table.
    QTableWidget* alternatives = table("alternativesTable");
    for (int row = 0; row < 3; ++row) {
        cards->selectRow(row);
        // Each hand has both actions. The first row's EV equals the cards row's EV, since the
        // cards table shows the first action's result.
        ASSERT_EQ(alternatives->rowCount(), 2);
        EXPECT_EQ(alternatives->item(0, 3)->text(), cards->item(row, 3)->text()) << row;
    }

    // Deselected: every listed hand of the grid.
    window().selectedHand = -1;
    window().UpdateCards();
    // With no cell selected, the table lists every hand in gridCellHands.
    EXPECT_EQ(cards->rowCount(), int(listedHands().size()));

    // Sorting by the hand column groups the rows by the suit of the higher card.
    cards->sortItems(0, Qt::AscendingOrder);
    int lastSuit = 0;
    for (int row = 0; row < cards->rowCount(); ++row) {
        const int suit = CardSuit(ComboCards[cards->item(row, 0)->data(Qt::UserRole).toInt()][1]);
        EXPECT_GE(suit, lastSuit) << row;
        lastSuit = suit;
    }

    // Without a result both tables are empty.
    window().currentStrategy = nullptr;
    window().UpdateCards();
    EXPECT_EQ(cards->rowCount(), 0);
    EXPECT_EQ(table("alternativesTable")->rowCount(), 0);
}

TEST_F(MainWindowCardsTest, AlternativesTableShowsEveryActionOfTheDecision)
{
    // The first KK combo that does not touch the board.
    const int hand = CellCombos(kKK, board).front();
    result(0).EV[hand] = 2.5f;
    result(0).strategy[hand] = 0.25f;
    result(1).absoluteWeights[hand] = 0.5f;
    result(1).EV[hand] = -1.0f;
    result(1).strategy[hand] = 0.75f;
    window().UpdateAlternativeAction(hand);
    QTableWidget* alternatives = table("alternativesTable");
    ASSERT_EQ(alternatives->rowCount(), 2);
    auto row = [alternatives](int r) {
        QStringList texts;
        for (int column = 0; column < 4; ++column)
            texts << alternatives->item(r, column)->text();
        return texts;
    };
    const float weight = result(0).absoluteWeights[hand];
    // Columns are the action, the weight as a percentage, the frequency as a percentage, and the
    // EV signed with three decimals.
    EXPECT_EQ(row(0), (QStringList{"Player1 Check", QString::number(weight * 100, 'f', 2), "25.00", "+2.500"}));
    EXPECT_EQ(row(1), (QStringList{"Player1 Bet 5", "50.00", "75.00", "-1.000"}));
    // Positive EVs are green and negative ones red; a zero EV gets no brush, as checked below.
    EXPECT_EQ(alternatives->item(0, 3)->foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(alternatives->item(1, 3)->foreground().color(), QColor(255, 0, 0));
    // UserRole holds the action node's pointer as an integer, so a row leads back to its node.
    EXPECT_EQ(alternatives->item(1, 0)->data(Qt::UserRole).toLongLong(),
              qint64(reinterpret_cast<quintptr>(action(1))));

    result(0).EV[hand] = 0.0f;
    window().UpdateAlternativeAction(hand);
    EXPECT_EQ(alternatives->item(0, 3)->text(), QStringLiteral("0.000"));
    EXPECT_EQ(alternatives->item(0, 3)->foreground().style(), Qt::NoBrush);

    // An empty group shows every number column as zero.
    window().UpdateAlternativeAction(std::vector<int>());
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(row(r).mid(1), (QStringList{"0.00", "0.00", "0.000"})) << r;
}

TEST_F(MainWindowCardsTest, AlternativesOverAGroupWeighHandsByReachAndPlay)
{
    const std::vector<int> hands = CellCombos(2 * 13 + 2, board);   // the six queen pairs
    for (int k = 0; k < int(hands.size()); ++k) {
        // Only the first two queen pairs carry weight, so the others' frequencies and EVs must not
        // count.
        result(1).absoluteWeights[hands[k]] = k < 2 ? 1.0f : 0.0f;
        result(1).strategy[hands[k]] = k == 0 ? 1.0f : 0.5f;
        result(1).EV[hands[k]] = k == 0 ? 3.0f : -3.0f;
    }
    window().UpdateAlternativeAction(hands);
    QTableWidget* alternatives = table("alternativesTable");
    // Abs.: 2 of 6 hands at 100 %; Played: (100 + 50) / 2; EV: (1 * 3 - 0.5 * 3) / 1.5.
    EXPECT_EQ(alternatives->item(1, 1)->text(), QStringLiteral("33.33"));
    EXPECT_EQ(alternatives->item(1, 2)->text(), QStringLiteral("75.00"));
    EXPECT_EQ(alternatives->item(1, 3)->text(), QStringLiteral("+1.000"));
}

TEST_F(MainWindowCardsTest, CheckAllAndEmptyAllTickEveryCategory)
{
    for (const char* button : {"Empty All", "Check All"}) {
        // The two buttons are found by caption and place; Empty All sits at x = 600 and Check All
        // at x = 530.
        auto* push = qobject_cast<QAbstractButton*>(placed(QLatin1String(button),
                                                           button[0] == 'E' ? QRect(600, 40, 60, 20) : QRect(530, 40, 60, 20)));
        ASSERT_NE(push, nullptr) << button;
        // Enabled explicitly, so the click goes through whatever state the panel left the button
        // in.
        push->setEnabled(true);
        push->click();
        for (int category = 0; category < kHandCategoryCount; ++category)
            EXPECT_EQ(check(category)->isChecked(), button[0] == 'C') << button << " " << category;
    }
}

} // namespace

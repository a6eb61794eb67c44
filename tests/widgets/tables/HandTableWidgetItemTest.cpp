/*
 * Checks how HandTableWidgetItem sorts rows in a QTableWidget and what text HandDelegate gives a
 * hand. fill puts a combo index in column 0 and a float in column 1, both under Qt::UserRole, and
 * column0 reads the indices back in table order after a sort. Combo looks up a pair of parsed
 * cards in ComboIndexOfCards, which InitHandTables fills once for the whole suite.
 */
#include "widgets/tables/HandTableWidgetItem.h"

#include "model/cards/HandTables.h"
#include "widgets/tables/HandDelegate.h"

#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

int Combo(const char* first, const char* second)
{
    return ComboIndexOfCards[ParseCard(QLatin1String(first))][ParseCard(QLatin1String(second))];
}

class HandTableWidgetItemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }

    // One row per hand: the hand in column 0, a value in column 1.
    void fill(const std::vector<std::pair<int, float>>& rows)
    {
        table.setColumnCount(2);
        table.setRowCount(int(rows.size()));
        for (int row = 0; row < int(rows.size()); ++row) {
            auto* hand = new HandTableWidgetItem;
            hand->setData(Qt::UserRole, rows[row].first);
            table.setItem(row, 0, hand);
            auto* value = new HandTableWidgetItem(QString::number(rows[row].second, 'f', 2));
            value->setData(Qt::UserRole, rows[row].second);
            table.setItem(row, 1, value);
        }
    }

    std::vector<int> column0() const
    {
        std::vector<int> hands;
        for (int row = 0; row < table.rowCount(); ++row)
            hands.push_back(table.item(row, 0)->data(Qt::UserRole).toInt());
        return hands;
    }

    QTableWidget table;
};

TEST_F(HandTableWidgetItemTest, HandColumnGroupsBySuitOfTheHigherCardHeartsFirst)
{
    // Higher cards: clubs, spades, hearts, diamonds, hearts.
    fill({{Combo("Ac", "Kd"), 0}, {Combo("Ks", "2h"), 0}, {Combo("Ah", "Kh"), 0}, {Combo("Qd", "Jc"), 0},
          {Combo("9h", "8c"), 0}});
    table.sortItems(0, Qt::AscendingOrder);
    std::vector<int> suits;
    // Only each hand's suit is compared, so the order of hands within one suit is left open.
    for (int hand : column0())
        suits.push_back(CardSuit(ComboCards[hand][1]));
    EXPECT_EQ(suits, (std::vector<int>{0, 0, 1, 2, 3}));
}

TEST_F(HandTableWidgetItemTest, ValueColumnsSortByNumberNotText)
{
    fill({{Combo("Ah", "Kh"), 9.5f}, {Combo("Ad", "Kd"), 10.25f}, {Combo("As", "Ks"), -3.0f},
          {Combo("Ac", "Kc"), 100.0f}});
    // Sorting uses the UserRole number: as text, "10.25" and "100.00" would come before "9.50".
    table.sortItems(1, Qt::AscendingOrder);
    EXPECT_EQ(column0(), (std::vector<int>{Combo("As", "Ks"), Combo("Ah", "Kh"), Combo("Ad", "Kd"), Combo("Ac", "Kc")}));
}

TEST_F(HandTableWidgetItemTest, DelegateShowsTheHigherCardFirstAndTheWindowsMark)
{
    const int locked = Combo("Kd", "Ah");
    HandDelegate delegate([locked](int hand) { return hand == locked ? QStringLiteral("<lock/>") : QString(); }, nullptr);
    const QString ace = CardToHtml(ParseCard(QStringLiteral("Ah")));
    const QString king = CardToHtml(ParseCard(QStringLiteral("Kd")));
    // Kd with Ah shows the ace first and gets the callback's marker; Kd with Ac shows the ace
    // first too but gets no marker.
    EXPECT_EQ(delegate.handText(locked), ace + QLatin1Char(' ') + king + QStringLiteral("<lock/>"));
    EXPECT_EQ(delegate.handText(Combo("Kd", "Ac")), CardToHtml(ParseCard(QStringLiteral("Ac"))) + QLatin1Char(' ') + king);
}

} // namespace

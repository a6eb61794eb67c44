/*
 * Drives the card chooser on a board of Ah Kd 7c with slot 3 being edited, and checks where the
 * window opens, which card each point hits, what clicks do and how cards are painted. The fixture
 * tracks each chooser with a QPointer because the window deletes itself when it closes; closed()
 * runs the pending deferred deletions to find out whether it went.
 */
#include "widgets/cards/ChooseCardWindow.h"

#include "model/cards/Cards.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

int Card(const char* text) { return ParseCard(QLatin1String(text)); }

class ChooseCardWindowTest : public ::testing::Test {
protected:
    // Board Ah Kd 7c with the turn slot open.
    int board[5] = {Card("Ah"), Card("Kd"), Card("7c"), -1, -1};

    ChooseCardWindow* open(bool emptyEnabled)
    {
        // Passes the point (400, 300), the board, 3 as the slot being edited, and whether the
        // Empty button is enabled.
        auto* chooser = new ChooseCardWindow(400, 300, board, 3, emptyEnabled, nullptr);
        chooser_ = chooser;
        return chooser;
    }

    // Whether the chooser closed and deleted itself.
    bool closed()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return chooser_.isNull();
    }

    // Deletes a chooser that a test left open. If the chooser already deleted itself, the QPointer
    // is null and deleting null does nothing.
    void TearDown() override { delete chooser_.data(); }

private:
    QPointer<ChooseCardWindow> chooser_;
};

TEST_F(ChooseCardWindowTest, OpensBelowThePointWithTheEmptyButtonAsAsked)
{
    for (bool emptyEnabled : {false, true}) {
        ChooseCardWindow* chooser = open(emptyEnabled);
        // A width of 680 centred on x 400 gives a left edge of 60; the top sits at the point's y,
        // 300.
        EXPECT_EQ(chooser->geometry(), QRect(60, 300, 680, 330));
        EXPECT_TRUE(chooser->isVisible());
        EXPECT_EQ(chooser->findChild<QPushButton*>(QStringLiteral("emptyButton"))->isEnabled(), emptyEnabled);
        chooser->close();
        EXPECT_TRUE(closed());
    }
}

TEST_F(ChooseCardWindowTest, CardsAreHitUpToTheirBordersAndNotBetween)
{
    // Cards are 40 by 60 and repeat every 50 pixels across and 70 down, starting at (20, 10), with
    // both borders counted as hits. Column 12, row 2 spans x 620 to 660 and y 150 to 210, so (640,
    // 180) is 2s, while x 61 to 69 falls in the gap between Ah and Kh.
    const std::pair<QPoint, const char*> cases[] = {
        {{20, 10}, "Ah"},  {{60, 70}, "Ah"},  {{40, 80}, "Ad"},  {{70, 40}, "Kh"},  {{61, 40}, nullptr},
        {{69, 40}, nullptr}, {{40, 71}, nullptr}, {{19, 40}, nullptr}, {{640, 180}, "2s"}, {{660, 280}, "2c"},
        {{661, 280}, nullptr}, {{40, 281}, nullptr},
    };
    for (const auto& [point, card] : cases)
        EXPECT_EQ(ChooseCardWindow::CardAt(point), card ? Card(card) : -1) << point.x() << "," << point.y();
}

TEST_F(ChooseCardWindowTest, ClickOnAFreeCardFillsTheSlotAndCloses)
{
    ChooseCardWindow* chooser = open(false);
    QTest::mouseClick(chooser, Qt::LeftButton, Qt::NoModifier, {640, 180});   // 2s
    EXPECT_TRUE(closed());
    EXPECT_EQ(board[3], Card("2s"));
    EXPECT_EQ(board[4], -1);
}

TEST_F(ChooseCardWindowTest, ClicksOnBoardCardsOrBetweenCardsDoNothing)
{
    ChooseCardWindow* chooser = open(false);
    for (QPoint point : {QPoint(40, 40), QPoint(90, 110), QPoint(390, 250), QPoint(65, 40)})   // Ah, Kd, 7c, gap
        QTest::mouseClick(chooser, Qt::RightButton, Qt::NoModifier, point);
    EXPECT_FALSE(closed());
    EXPECT_EQ(board[3], -1);
}

TEST_F(ChooseCardWindowTest, EmptyClearsOnlyTheEditedSlot)
{
    board[3] = Card("2s");
    ChooseCardWindow* chooser = open(true);
    QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("emptyButton")), Qt::LeftButton);
    EXPECT_TRUE(closed());
    const int expected[5] = {Card("Ah"), Card("Kd"), Card("7c"), -1, -1};
    EXPECT_TRUE(std::equal(board, board + 5, expected));
}

TEST_F(ChooseCardWindowTest, BoardCardsAreFramedInRed)
{
    ChooseCardWindow* chooser = open(false);
    QImage image(chooser->size(), QImage::Format_RGB32);
    chooser->render(&image);
    // The left edges of Ah (column 0, row 0) and Kd (column 1, row 1), then Kh and 2s.
    EXPECT_EQ(image.pixelColor(20, 40), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(70, 110), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(70, 40), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(620, 180), QColor(Qt::red));
}

} // namespace

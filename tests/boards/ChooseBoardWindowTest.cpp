/*
 * Tests ChooseBoardWindow, the dialog that picks up to five board cards by clicking a 13 by 4 grid
 * of card faces, and that also shows a list of stored flops in flop mode. Tests send synthetic
 * mouse clicks at fixed pixel points, so the expected positions encode the layout. Grid faces are
 * 40 by 60 pixels on a 50 by 70 pitch, and board places sit on a 50 pixel pitch along the top.
 * Results are read from boardCards(), the Ok button's state, a grabbed image of the painted dialog
 * and the visible rows of the flop list.
 */
#include "boards/ChooseBoardWindow.h"
#include "model/cards/HandTables.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <array>

// The images live in a static library; the program registers them at start.
static void RegisterImages() { Q_INIT_RESOURCE(trelvik); }

namespace {

using Cards = std::array<int, ChooseBoardWindow::kSlotCount>;
// -1 marks an empty board place, so five of them make a bare board.
constexpr Cards kEmpty = {-1, -1, -1, -1, -1};

int Card(const char* text) { return ParseCard(QString::fromLatin1(text)); }

// Cards are ORed in as bits, so order does not matter and a repeated card counts once.
BoardMask Mask(std::initializer_list<const char*> cards)
{
    BoardMask mask = 0;
    for (const char* card : cards)
        mask |= CardBit(Card(card));
    return mask;
}

std::string Text(const Cards& cards)
{
    QStringList texts;
    for (int card : cards)
        texts << (card == kNoCard ? QStringLiteral("--") : CardToString(card));
    return texts.join(QLatin1Char(' ')).toStdString();
}

void Click(QWidget* widget, QPoint at)
{
    // Coordinates are local to the widget. The press holds the left button, and the release
    // reports no button still held.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The card's face in the grid: aces in the left column, suits h d s c from the top.
QPoint GridPoint(int card)
{
    // For example, Ah (rank 12, suit 0) lands at (40, 110) and Qs (rank 10, suit 2) at (140, 250).
    // These are face centres, 20 pixels right of each face's left edge.
    return QPoint(40 + 50 * (12 - CardRank(card)), 110 + 70 * CardSuit(card));
}

// Board place centres run 50 pixels apart from x = 240, on the row at y = 40.
QPoint SlotPoint(int slot) { return QPoint(240 + 50 * slot, 40); }

QPushButton* Button(const QDialog& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

QPushButton* ClearButton(const QDialog& dialog)
{
    // The clear button is the only push button without a caption.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text().isEmpty())
            return button;
    ADD_FAILURE() << "no clear button";
    return nullptr;
}

// The flops the list shows, by mask, in row order.
std::vector<BoardMask> ShownFlops(const QTableWidget* table)
{
    std::vector<BoardMask> flops;
    for (int row = 0; row < table->rowCount(); ++row)
        if (!table->isRowHidden(row))
            flops.push_back(table->item(row, 0)->data(Qt::UserRole).toLongLong());
    return flops;
}

bool IsFramedRed(const QImage& image, QPoint leftEdge)
{
    // Only exact red in one pixel on a face's left edge counts as framed.
    return image.pixelColor(leftEdge) == QColor(Qt::red);
}

} // namespace

class ChooseBoardWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both run once for the suite, before any dialog paints or parses cards.
        RegisterImages();
        InitHandTables();
    }

    // Opens the dialog on `board`; in flop mode on the stored flops.
    ChooseBoardWindow& open(const Cards& board, int flag = ChooseBoardWindow::BoardMode)
    {
        // Each call replaces the dialog, so a reference returned by an earlier call must not be
        // used after the next one.
        dialog_ = std::make_unique<ChooseBoardWindow>(board.data(), flag, &pathFlops);
        return *dialog_;
    }

    void clickCards(std::initializer_list<const char*> cards)
    {
        for (const char* card : cards)
            Click(dialog_.get(), GridPoint(Card(card)));
    }

    QTableWidget* flopList() const { return dialog_->findChild<QTableWidget*>(); }

    // Maps a flop mask to a stored file path. Tests fill it before open(), and the dialog is given
    // its address.
    std::map<BoardMask, QString> pathFlops;

private:
    std::unique_ptr<ChooseBoardWindow> dialog_;
};

TEST_F(ChooseBoardWindowTest, BoardModeLaysOutTheCardChooser)
{
    ChooseBoardWindow& dialog = open(kEmpty);
    EXPECT_EQ(dialog.windowTitle(), "Choose Board");
    EXPECT_EQ(dialog.size(), QSize(680, 400));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(Button(dialog, "Ok")->geometry(), QRect(210, 360, 120, 30));
    EXPECT_EQ(Button(dialog, "Cancel")->geometry(), QRect(350, 360, 120, 30));
    EXPECT_EQ(ClearButton(dialog)->geometry(), QRect(470, 10, 40, 60));
    EXPECT_FALSE(ClearButton(dialog)->icon().isNull());
    EXPECT_EQ(flopList(), nullptr);
    EXPECT_EQ(dialog.findChild<QCheckBox*>(), nullptr);
}

TEST_F(ChooseBoardWindowTest, ClicksOnTheGridAndTheBoardEditTheCards)
{
    struct Case {
        const char* name;
        Cards board;
        std::vector<QPoint> clicks;
        const char* expected;
    };
    const int Ah = Card("Ah"), Kd = Card("Kd"), Qs = Card("Qs");
    // Grid clicks toggle a card. Three clicks on Ah add it, remove it and add it again. Removing a
    // card shifts the later ones left, so removing Kd from Ah Kd Qs 2c gives Ah Qs 2c. A full
    // board ignores further cards.
    const Case cases[] = {
        {"three cards in the order clicked",
         kEmpty, {GridPoint(Card("7c")), GridPoint(Ah), GridPoint(Kd)}, "7c Ah Kd -- --"},
        {"turn and river",
         {Ah, Kd, Qs, -1, -1}, {GridPoint(Card("2c")), GridPoint(Card("Td"))}, "Ah Kd Qs 2c Td"},
        {"no sixth card",
         {Ah, Kd, Qs, Card("2c"), Card("Td")}, {GridPoint(Card("3h"))}, "Ah Kd Qs 2c Td"},
        {"a board card clicked in the grid leaves the board",
         {Ah, Kd, Qs, Card("2c"), -1}, {GridPoint(Kd)}, "Ah Qs 2c -- --"},
        {"a card is never taken twice",
         kEmpty, {GridPoint(Ah), GridPoint(Ah), GridPoint(Ah)}, "Ah -- -- -- --"},
        {"a board place clicked empties it",
         {Ah, Kd, Qs, Card("2c"), -1}, {SlotPoint(1)}, "Ah Qs 2c -- --"},
        {"an empty board place clicked changes nothing",
         {Ah, -1, -1, -1, -1}, {SlotPoint(3)}, "Ah -- -- -- --"},
        {"the caller's gap is filled first",
         {Ah, -1, Kd, -1, -1}, {GridPoint(Qs)}, "Ah Qs Kd -- --"},
        {"card borders belong to the card",
         kEmpty, {QPoint(20, 80), QPoint(60, 140), QPoint(660, 290)}, "2c -- -- -- --"},
        {"gaps between cards hit nothing",
         kEmpty, {QPoint(65, 110), QPoint(40, 145), QPoint(200, 40)}, "-- -- -- -- --"},
    };
    // Borders: (20, 80) and (60, 140) are opposite corners of Ah, which add and then remove it,
    // and (660, 290) is the top right corner of 2c. Gaps: (65, 110) lies between Ah and Kh, (40,
    // 145) between the hearts and diamonds rows, and (200, 40) left of the first board place.
    for (const Case& test : cases) {
        ChooseBoardWindow& dialog = open(test.board);
        for (const QPoint& at : test.clicks)
            Click(&dialog, at);
        EXPECT_EQ(Text(dialog.boardCards()), test.expected) << test.name;
        // In board mode Ok stays enabled with any number of cards, even none.
        EXPECT_TRUE(Button(dialog, "Ok")->isEnabled()) << test.name;
    }
}

TEST_F(ChooseBoardWindowTest, OkAcceptsTheChosenCardsAndCancelRejects)
{
    ChooseBoardWindow& empty = open(kEmpty);
    Button(empty, "Ok")->click();
    // An empty board is a valid answer in board mode.
    EXPECT_EQ(empty.result(), QDialog::Accepted);
    EXPECT_EQ(empty.boardCards(), kEmpty);

    const Cards board = {Card("Ah"), Card("Kd"), Card("7c"), -1, -1};
    ChooseBoardWindow& chosen = open(board);
    // Kd leaves the board and 7c shifts up, then 2s and 3s fill the next places.
    clickCards({"Kd", "2s", "3s"});
    Button(chosen, "Ok")->click();
    EXPECT_EQ(chosen.result(), QDialog::Accepted);
    EXPECT_EQ(Text(chosen.boardCards()), "Ah 7c 2s 3s --");

    ChooseBoardWindow& cancelled = open(board);
    clickCards({"Kd", "2s"});
    Button(cancelled, "Cancel")->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(Text(board), "Ah Kd 7c -- --");
}

TEST_F(ChooseBoardWindowTest, PaintingFramesTheNextPlaceAndTheCardsInUse)
{
    ChooseBoardWindow& dialog = open({Card("Ah"), Card("Kd"), -1, -1, -1});
    // Left edges: board place 2, and the grid faces of Ah and Qs.
    const QPoint nextPlace(220 + 50 * 2, 40), aceOfHearts(20, 110), queenOfSpades(20 + 50 * 2, 250);
    QImage image = dialog.grab().toImage();
    EXPECT_TRUE(IsFramedRed(image, nextPlace));
    EXPECT_TRUE(IsFramedRed(image, aceOfHearts));
    // A card is framed only while it is on the board.
    EXPECT_FALSE(IsFramedRed(image, queenOfSpades));

    clickCards({"Qs", "2c", "3c"});
    image = dialog.grab().toImage();
    EXPECT_TRUE(IsFramedRed(image, queenOfSpades));
    // With all five places filled, no place is framed as the next one.
    for (int slot = 0; slot < ChooseBoardWindow::kSlotCount; ++slot)
        EXPECT_FALSE(IsFramedRed(image, QPoint(220 + 50 * slot, 40))) << slot;
}

TEST_F(ChooseBoardWindowTest, FlopModeListsEverySuitVariantOfTheStoredFlops)
{
    pathFlops = {{Mask({"Ah", "Kd", "7c"}), "/results/a.bin"},
                 {Mask({"2h", "2d", "2s"}), "/results/b.bin"},
                 {Mask({"As", "Kh", "7d"}), "/results/c.bin"}};
    ChooseBoardWindow& dialog = open({Card("Ah"), Card("Kd"), Card("7c"), -1, -1},
                                     ChooseBoardWindow::FlopMode);
    EXPECT_EQ(dialog.windowTitle(), "Choose Flop");
    EXPECT_EQ(dialog.size(), QSize(800, 400));
    EXPECT_EQ(Button(dialog, "Ok")->geometry(), QRect(270, 360, 120, 30));
    EXPECT_EQ(Button(dialog, "Cancel")->geometry(), QRect(420, 360, 120, 30));
    QTableWidget* list = flopList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry(), QRect(680, 50, 100, 295));
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Merge Flops");
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);

    // One class of 24 flops and one of 4; the third stored flop repeats the first class.
    const std::vector<BoardMask> shown = ShownFlops(list);
    ASSERT_EQ(shown.size(), size_t(28));
    // Rows run in increasing mask order with no mask twice.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
    for (BoardMask flop : shown) {
        // -1 marks a mask missing from FlopIndexMap, which matches neither class.
        const int row = FlopIndexMap.value(flop, -1);
        EXPECT_TRUE(row == FlopIndexMap.value(Mask({"Ah", "Kd", "7c"}))
                    || row == FlopIndexMap.value(Mask({"2h", "2d", "2s"})));
    }
}

TEST_F(ChooseBoardWindowTest, FlopModeAcceptsOnlyThreeCardsOrMore)
{
    ChooseBoardWindow& dialog = open(kEmpty, ChooseBoardWindow::FlopMode);
    QPushButton* ok = Button(dialog, "Ok");
    EXPECT_TRUE(ok->isEnabled());   // until the first change
    EXPECT_EQ(flopList()->rowCount(), 0);
    clickCards({"Ah", "Kd"});
    // Fewer than three cards disables Ok. Ah Kd (2 cards) is off, adding 7c (3) turns it on,
    // adding 2s (4) keeps it on, removing Kd leaves Ah 7c 2s (3) still on, and removing 7c leaves
    // Ah 2s (2) off.
    EXPECT_FALSE(ok->isEnabled());
    clickCards({"7c"});
    EXPECT_TRUE(ok->isEnabled());
    clickCards({"2s"});
    EXPECT_TRUE(ok->isEnabled());
    clickCards({"Kd"});   // the turn card moves up into the flop
    EXPECT_TRUE(ok->isEnabled());
    clickCards({"7c"});
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(Text(dialog.boardCards()), "Ah 2s -- -- --");
}

TEST_F(ChooseBoardWindowTest, FilterNarrowsTheListToTheChosenCards)
{
    pathFlops = {{Mask({"Ah", "Kd", "7c"}), "a.bin"}, {Mask({"Ah", "Ad", "Kh"}), "b.bin"}};
    ChooseBoardWindow& dialog = open(kEmpty, ChooseBoardWindow::FlopMode);
    QTableWidget* list = flopList();
    const size_t all = ShownFlops(list).size();
    // A-K-7 rainbow has 24 suit variants. A-A-K with the king in a suit of the pair has 12: six
    // ace pairs, each with two king suits.
    ASSERT_EQ(all, size_t(24 + 12));

    auto* filter = dialog.findChild<QCheckBox*>();
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->isChecked());
    filter->click();
    // A checked filter with no cards chosen hides nothing.
    EXPECT_EQ(ShownFlops(list).size(), all);   // nothing chosen yet
    clickCards({"Ah", "Kd"});
    const std::vector<BoardMask> withAceAndKing = ShownFlops(list);
    // Rainbow A-K-7 beside Ah and Kd: the seven of spades or of clubs; A-A-K with the king
    // in a suit of the pair: only Ad.
    EXPECT_EQ(withAceAndKing.size(), size_t(2 + 1));
    for (BoardMask flop : withAceAndKing)
        EXPECT_EQ(flop & Mask({"Ah", "Kd"}), Mask({"Ah", "Kd"}));

    clickCards({"7c"});
    // Adding 7c narrows the list to the one flop that holds all three cards.
    EXPECT_EQ(ShownFlops(list), std::vector<BoardMask>{Mask({"Ah", "Kd", "7c"})});
    filter->click();
    // Unchecking shows every row again even with cards chosen, and checking again reapplies the
    // filter at once.
    EXPECT_EQ(ShownFlops(list).size(), all);
    filter->click();
    EXPECT_EQ(ShownFlops(list).size(), size_t(1));
    ClearButton(dialog)->click();
    EXPECT_EQ(Text(dialog.boardCards()), "-- -- -- -- --");
    // Clearing the board while the filter is on shows every row again.
    EXPECT_EQ(ShownFlops(list).size(), all);
}

TEST_F(ChooseBoardWindowTest, SelectingAFlopReplacesTheBoard)
{
    pathFlops = {{Mask({"Ah", "Kd", "7c"}), "a.bin"}};
    ChooseBoardWindow& dialog = open({Card("2s"), Card("3s"), Card("4s"), Card("5s"), Card("6s")},
                                     ChooseBoardWindow::FlopMode);
    QTableWidget* list = flopList();
    int row = 0;
    // Scans for the row holding As Kh 7c, a suit variant of the stored flop; the loop assumes that
    // row is present.
    while (list->item(row, 0)->data(Qt::UserRole).toLongLong() != Mask({"As", "Kh", "7c"}))
        ++row;
    list->selectRow(row);
    // The selected flop replaces all five cards, turn and river included, giving 7c Kh As with the
    // last two places empty.
    EXPECT_EQ(Text(dialog.boardCards()), "7c Kh As -- --");
    EXPECT_TRUE(Button(dialog, "Ok")->isEnabled());
}

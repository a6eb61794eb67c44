/*
 * Checks that the main window's painting routines colour the hand grid, board slots, legend and
 * category panel as each show and weight mode requires. Each test sets up a decision and cell
 * weights through the DataAreaTest helpers, sets the window's mode fields, paints into an image
 * and reads single pixels. FillPixel samples three pixels in from a cell's top-left corner, so
 * grid lines and text never decide a result. The last test drives legend clicks through CheckTips
 * and checks the new colour both in the palette and in the stored settings blob.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/DataAreaFixture.h"
#include "mainwindow/RangeGridPainting.h"
#include "model/formats/ByteStream.h"
#include "model/settings/SettingsStore.h"

#include <QCheckBox>
#include <QMouseEvent>

namespace {

// A pixel of a cell's fill clear of its label and value text.
QColor FillPixel(const QImage& image, int cell) { return image.pixelColor(CellBox(cell).topLeft() + QPoint(3, 3)); }

using MainWindowPaintingTest = DataAreaTest;

// No decision has been made, so every sampled cell stays white and only the frame, the grid lines
// and the board are drawn.
TEST_F(MainWindowPaintingTest, WithoutANodeOnlyFrameAndGridLinesArePainted)
{
    // One board card is enough for the board slot at (56, 521) to show a face colour instead of
    // white.
    window().situation.boardCards[0] = Card("Ah");
    const QImage image = paint([this](QPainter& painter) {
        // The column line at x = 55 is 20 + 35 and the row line at y = 72 is 40 + 32, which
        // matches the third and fourth arguments being cell width and height.
        window().DrawHadsRange(painter, 20, 40, 35, 32);
        window().DrawBoard(painter, 20, 518, 40, 60);
        window().DrawTips(painter, 680, 370);
        window().DrowCalusters(painter, 530, 70);
    });
    for (int cell : {kAA, kAKs, kKK, k72o, 168})
        EXPECT_EQ(FillPixel(image, cell), QColor(Qt::white)) << cell;
    EXPECT_EQ(image.pixelColor(55, 300), QColor(Qt::black));     // a column line
    EXPECT_EQ(image.pixelColor(300, 72), QColor(Qt::black));     // a row line
    EXPECT_EQ(image.pixelColor(509, 300), QColor(Qt::black));    // the frame's right edge
    EXPECT_EQ(image.pixelColor(300, 487), QColor(Qt::black));    // and its bottom edge
    // One pixel past the frame's right edge is white: nothing is painted outside the frame.
    EXPECT_EQ(image.pixelColor(510, 300), QColor(Qt::white));
    // The board is painted; legend and category panel are not.
    EXPECT_NE(image.pixelColor(56, 521), QColor(Qt::white));
    // This is the pixel where the first legend swatch sits once a decision exists, as the legend
    // test samples it.
    EXPECT_EQ(image.pixelColor(692, 382), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(600, 80), QColor(Qt::white));
}

// In played mode a cell takes palette(3) outright only at a frequency of 0.99 or more; below that
// it blends palette(4) toward palette(3) by the frequency, so 0.0 gives pure palette(4).
TEST_F(MainWindowPaintingTest, PlayedShowBlendsBelowNinetyNinePercent)
{
    decide({"Player1 Check", "Player1 Bet 5"}, 0);
    window().showMode = 0;
    const std::pair<int, float> cells[] = {{kAA, 0.99f}, {kAKs, 0.989f}, {kKK, 0.5f}, {kAKo, 0.0f}};
    for (const auto& [cell, frequency] : cells) {
        list(cell, 1.0f);
        set(result(0).strategy, cell, frequency);
    }
    const QImage image = paintGrid();
    EXPECT_EQ(FillPixel(image, kAA), palette(3));
    EXPECT_EQ(FillPixel(image, kAKs), Blend(palette(4), palette(3), 0.989));
    // This rules out the 0.989 blend rounding to the same colour as the unblended case, which
    // would hide where the threshold lies.
    EXPECT_NE(FillPixel(image, kAKs), palette(3));
    EXPECT_EQ(FillPixel(image, kKK), Blend(palette(4), palette(3), 0.5));
    EXPECT_EQ(FillPixel(image, kAKo), palette(4));
    EXPECT_EQ(FillPixel(image, k72o), QColor(Qt::white));   // not listed
}

// In EV mode, AA at EV 3.0 is fully palette(5) and AKs at 1.5 is halfway from white to it; KK, the
// only negative cell, is fully palette(6), and zero EV stays white.
TEST_F(MainWindowPaintingTest, EvAndEquityShowsScaleTheirColours)
{
    decide({"Player1 Check", "Player1 Bet 5"}, 0);
    const std::pair<int, float> cells[] = {{kAA, 3.0f}, {kAKs, 1.5f}, {kKK, -2.0f}, {kAKo, 0.0f}};
    for (const auto& [cell, ev] : cells) {
        list(cell, 1.0f);
        set(result(0).EV, cell, ev);
        set(result(0).equity, cell, ev > 0 ? 1.0f : 0.25f);
    }
    window().showMode = 1;
    QImage image = paintGrid();
    EXPECT_EQ(FillPixel(image, kAA), palette(5));
    EXPECT_EQ(FillPixel(image, kAKs), Blend(Qt::white, palette(5), 0.5));
    EXPECT_EQ(FillPixel(image, kKK), palette(6));
    EXPECT_EQ(FillPixel(image, kAKo), QColor(Qt::white));

    // In equity mode, equity 1.0 gives palette(0), while 0.25 gives the halfway blend of
    // palette(2) and palette(1).
    window().showMode = 3;
    image = paintGrid();
    EXPECT_EQ(FillPixel(image, kAA), palette(0));
    EXPECT_EQ(FillPixel(image, kKK), Blend(palette(2), palette(1), 0.5));
}

// In strategy mode, a 35-pixel cell split three ways into equal thirds gives bars over dx 0–11,
// 12–23 and 24–34. Check uses palette(8) and the two bets use palette(10) and palette(11).
TEST_F(MainWindowPaintingTest, StrategyShowSplitsTheCellIntoActionBars)
{
    decide({"Player1 Check", "Player1 Bet 5", "Player1 Bet 10"}, 0);
    window().showMode = 2;
    list(kAKs, 1.0f);
    for (int k = 0; k < 3; ++k)
        set(result(k).strategy, kAKs, 1.0f / 3);
    const QImage image = paintGrid();
    const int left = CellBox(kAKs).left();
    const int y = CellBox(kAKs).top() + 3;
    // Bars of 12, 12 and 11 pixels; the column lines lie on the first pixel of each cell.
    const std::pair<int, int> pixels[] = {{1, 8}, {11, 8}, {12, 10}, {23, 10}, {24, 11}, {34, 11}};
    for (const auto& [dx, entry] : pixels)
        EXPECT_EQ(image.pixelColor(left + dx, y), palette(entry)) << dx;
}

// Seven actions give 5-pixel bars, sampled at 5k + 2 in the middle of bar k. The five bets take
// palette 10 to 14 and the all-in wraps back to palette(10); the loop starts at 1 and so skips the
// check bar.
TEST_F(MainWindowPaintingTest, DecisionWithSevenActionsCyclesTheBetColours)
{
    decide({"Player1 Check", "Player1 Bet 1", "Player1 Bet 2", "Player1 Bet 3", "Player1 Bet 4", "Player1 Bet 5",
            "Player1 Allin"},
           0);
    window().showMode = 2;
    list(kAA, 1.0f);
    for (int k = 0; k < 7; ++k)
        set(result(k).strategy, kAA, 1.0f / 7);
    const QImage image = paintGrid();
    const int left = CellBox(kAA).left();
    const int y = CellBox(kAA).top() + 3;
    const int entries[] = {8, 10, 11, 12, 13, 14, 10};
    for (int k = 1; k < 7; ++k)
        EXPECT_EQ(image.pixelColor(left + 5 * k + 2, y), palette(entries[k])) << k;
}

TEST_F(MainWindowPaintingTest, WeightModesSetTheFillHeight)
{
    decide({"Player1 Check", "Player1 Bet 5"}, 0);
    window().showMode = 0;
    list(kAKs, 0.5f);   // mean weight 0.5: the heaviest cell
    list(kKK, 0.25f);
    set(result(0).strategy, kAKs, 1.0f);
    set(result(0).strategy, kKK, 1.0f);
    struct Case {
        int weightMode;
        int cell;
        int rows;
    };
    const Case cases[] = {{0, kAKs, 32}, {2, kAKs, 16}, {1, kAKs, 32}, {1, kKK, 16}};
    for (const Case& c : cases) {
        window().weightMode = c.weightMode;
        const QImage image = paintGrid();
        const QRect box = CellBox(c.cell);
        const int x = box.left() + 2;
        // A full 32-row fill starts on box.top(), the row line, so the filled pixel is sampled at
        // top + 1 at the earliest.
        const int firstFilled = box.bottom() - c.rows + 1;
        // A full fill starts on the row line above the cell.
        EXPECT_EQ(image.pixelColor(x, std::max(firstFilled, box.top() + 1)), palette(3)) << c.weightMode << " " << c.cell;
        // For partial fills, the pixel just above the fill must still be white, which pins the
        // exact height.
        if (c.rows < 32) {
            EXPECT_EQ(image.pixelColor(x, firstFilled - 1), QColor(Qt::white)) << c.weightMode << " " << c.cell;
        }
    }
    // Absolute weight 0.25 fills the bottom quarter only.
    window().weightMode = 2;
    const QImage image = paintGrid();
    EXPECT_EQ(image.pixelColor(CellBox(kKK).left() + 2, CellBox(kKK).top() + 20), QColor(Qt::white));
}

// A node with every AA combo in its hand mask gets a yellow frame, one with only some combos
// masked (KK) gets a blue one, and the selected cell gets a red one.
TEST_F(MainWindowPaintingTest, LockFramesAndTheSelectedCell)
{
    decide({"Player1 Check", "Player1 Bet 5"}, 0);
    list(kAA, 1.0f);
    list(kAKs, 1.0f);
    list(kKK, 1.0f);
    NodeInfo& viewed = result(0);
    viewed.locked = 1;
    viewed.handMask.assign(kComboCount, false);
    for (int hand : CellCombos(kAA))   // AA wholly locked
        viewed.handMask[hand] = true;
    viewed.handMask[CellCombos(kKK).front()] = true;   // KK partly
    window().selectedHand = kAKs;
    const QImage image = paintGrid();

    const QRect aa = CellBox(kAA);
    EXPECT_EQ(image.pixelColor(aa.left(), aa.top() + 10), QColor(Qt::yellow));   // grid border side
    EXPECT_EQ(image.pixelColor(aa.left() + 10, aa.top()), QColor(Qt::yellow));
    const QRect kk = CellBox(kKK);
    EXPECT_EQ(image.pixelColor(kk.left(), kk.top() + 10), QColor(Qt::blue));
    const QRect aks = CellBox(kAKs);
    EXPECT_EQ(image.pixelColor(aks.left() + 10, aks.top()), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(aks.right() - 1, aks.top() + 10), QColor(Qt::red));
}

// Board slots sit 50 pixels apart from x = 20: faces are sampled at 56, 106, 156 and 206, and the
// fifth, empty slot starts at 220.
TEST_F(MainWindowPaintingTest, BoardSlotsShowCardsAndTheirFrames)
{
    const int board[5] = {Card("Ah"), Card("Kd"), Card("7c"), Card("2s"), -1};
    std::copy(board, board + 5, window().situation.boardCards);
    window().boardCardCount = 4;
    auto paintBoard = [this] {
        return paint([this](QPainter& painter) { window().DrawBoard(painter, 20, 518, 40, 60); });
    };
    // With the flop open the flop cards may change (green); once the turn opens they are
    // fixed (red) and the turn card may change.
    named<QWidget>(QStringLiteral("tree0"))->setEnabled(true);
    // With only tree0 enabled, the first flop slot's frame is green.
    QImage image = paintBoard();
    EXPECT_EQ(image.pixelColor(20, 540), QColor(Qt::green));
    named<QWidget>(QStringLiteral("tree1"))->setEnabled(true);
    image = paintBoard();
    // Once tree1 is enabled too, the flop frame at x = 20 turns red and the turn slot at x = 170
    // turns green.
    EXPECT_EQ(image.pixelColor(20, 540), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(170, 540), QColor(Qt::green));
    // Face colours under the frames: hearts, diamonds, clubs, spades; the empty slot is white.
    EXPECT_GT(image.pixelColor(56, 521).red(), 100);
    EXPECT_GT(image.pixelColor(106, 521).blue(), 100);
    EXPECT_GT(image.pixelColor(156, 521).green(), 100);
    EXPECT_EQ(image.pixelColor(156, 521).red(), 0);
    EXPECT_GT(image.pixelColor(206, 521).red(), 100);
    EXPECT_EQ(image.pixelColor(240, 540), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(220, 540), QColor(Qt::black));   // its outline
}

// Legend swatches are 30 pixels apart from y = 382. In strategy mode they follow the action order,
// so Fold, Call and Raise give palette 9, 8 and 10; the row after the last swatch must be white.
TEST_F(MainWindowPaintingTest, LegendShowsTheModesSwatches)
{
    decide({"Player1 Fold", "Player1 Call", "Player1 Raise 10"}, 0);
    struct Case {
        int showMode;
        std::vector<int> entries;
    };
    const Case cases[] = {{0, {3, 4}}, {1, {5, 6}}, {2, {9, 8, 10}}, {3, {0, 1, 2}}};
    for (const Case& c : cases) {
        window().showMode = c.showMode;
        const QImage image = paint([this](QPainter& painter) { window().DrawTips(painter, 680, 370); });
        for (int row = 0; row < int(c.entries.size()); ++row)
            EXPECT_EQ(image.pixelColor(692, 382 + 30 * row), palette(c.entries[row])) << c.showMode << " " << row;
        EXPECT_EQ(image.pixelColor(692, 382 + 30 * int(c.entries.size())), QColor(Qt::white)) << c.showMode;
    }
}

// In strategy mode, legend row k (k ≥ 1) holds bet k's swatch. A right click sets a new colour
// straight away; a left click opens a colour dialog that ui.colorAnswers answers. Each accepted
// change is also written to the settings.
TEST_F(MainWindowPaintingTest, LegendClicksChangeResetAndStoreColours)
{
    decide({"Player1 Check", "Player1 Bet 1", "Player1 Bet 2", "Player1 Bet 3", "Player1 Bet 4"}, 0);
    window().showMode = 2;
    auto click = [this](Qt::MouseButton button, QPoint point) {
        QMouseEvent event(QEvent::MouseButtonRelease, point, button, button, Qt::NoModifier);
        // The click is handled with the same legend origin (680, 370) that DrawTips paints from.
        window().CheckTips(&event, 680, 370);
    };
    auto stored = [](int entry) {
        // The stored colour is the blob under "DrawColor<entry>", read back as four 32-bit
        // integers in the order red, green, blue, alpha.
        ByteReader in(GetSettingBlob(QStringLiteral("DrawColor%1").arg(entry)));
        qint32 rgba[4] = {};
        for (qint32& component : rgba)
            in.getI32(component);
        return QColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    };
    // y = 375 + 120 + 5 = 500 falls in row 4. With check in row 0, that row is Bet 4, which takes
    // palette 13 by the bet order 10, 11, 12, 13.
    const QPoint fourthBet(690, 375 + 30 * 4 + 5);   // row 4: palette entry 13

    EXPECT_EQ(palette(13), QColor(207, 255, 175));   // the start-up colour
    click(Qt::RightButton, fourthBet);
    EXPECT_EQ(palette(13), QColor(143, 255, 175));
    EXPECT_EQ(stored(13), QColor(143, 255, 175));

    ui.colorAnswers.push_back([](QColor* colour) {
        *colour = QColor(1, 2, 3);
        return true;
    });
    click(Qt::LeftButton, fourthBet);
    EXPECT_EQ(palette(13), QColor(1, 2, 3));
    EXPECT_EQ(stored(13), QColor(1, 2, 3));

    ui.colorAnswers.push_back([](QColor* colour) {
        *colour = QColor(9, 9, 9);
        return false;
    });
    // A dialog answer of false is a cancel: the colour it wrote into the pointer is ignored.
    click(Qt::LeftButton, fourthBet);
    EXPECT_EQ(palette(13), QColor(1, 2, 3));

    // Beside the swatch nothing happens.
    click(Qt::RightButton, {700, 500});
    EXPECT_EQ(palette(13), QColor(1, 2, 3));
    // Two titles means exactly the two left clicks opened dialogs and the off-swatch click opened
    // none.
    EXPECT_EQ(ui.colorTitles.size(), 2u);
}

} // namespace

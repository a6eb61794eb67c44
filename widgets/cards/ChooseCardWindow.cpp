/*
 * Runs a popup that shows the deck as a grid of cards and writes the picked card, or kNoCard from
 * the Empty button, into one slot of the caller's board array. paintEvent and CardAt use the same
 * layout constants and the same display index, column * kRows + row, so the card drawn at a spot
 * is the card a click there picks. Cards already on the board are passed to DrawCard with that
 * flag and can't be picked. Both ways out close the window, which WA_DeleteOnClose turns into
 * deleting it.
 */
#include "widgets/cards/ChooseCardWindow.h"

#include "model/cards/Cards.h"
#include "model/tree/TreeContext.h"
#include "widgets/cards/CardFace.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// The deck is laid out in 13 columns (aces left) of 4 rows (hearts on top).
constexpr int kColumns = kRankCount;
constexpr int kRows = kSuitCount;
constexpr int kCardWidth = 40;
constexpr int kCardHeight = 60;
constexpr int kColumnPitch = 50;
constexpr int kRowPitch = 70;
constexpr int kFirstCentreX = 40;
constexpr int kFirstCentreY = 40;

// The span [start, start + length] of the cell n of a row or column whose first cell
// starts at `first`, or -1 when the coordinate lies in no cell; both ends belong to the cell.
int CellOf(int coordinate, int first, int pitch, int length, int count)
{
    // Cells are tried in order and the first whose closed span holds the coordinate wins. For
    // columns, first is 40 - 20 = 20 with pitch 50 and length 40, so column 0 spans x 20..60,
    // column 1 spans 70..110, and x 65 falls in the gap and gives -1.
    for (int n = 0; n < count; ++n) {
        const int start = first + pitch * n;
        if (coordinate >= start && coordinate <= start + length)
            return n;
    }
    return -1;
}

} // namespace

ChooseCardWindow::ChooseCardWindow(int x, int y, int* board, int index, bool emptyEnabled, QWidget* parent)
    : QWidget(parent, Qt::Popup), board_(board), index_(index)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_DeleteOnClose);
    // 340 is half of the 680-pixel width, so the popup is centred on x; the Empty button at 280 +
    // 120 / 2 = 340 is centred in it.
    setGeometry(x - 340, y, 680, 330);
    emptyButton_ = new QPushButton(QStringLiteral("Empty"), this);
    emptyButton_->setObjectName(QStringLiteral("emptyButton"));
    emptyButton_->setGeometry(280, 290, 120, 30);
    emptyButton_->setEnabled(emptyEnabled);
    connect(emptyButton_, &QPushButton::clicked, this, &ChooseCardWindow::PushEmptyButton);
    // Shown from the constructor, so creating the window is enough to open it.
    show();
}

int ChooseCardWindow::CardAt(const QPoint& point)
{
    const int column = CellOf(point.x(), kFirstCentreX - kCardWidth / 2, kColumnPitch, kCardWidth, kColumns);
    const int row = CellOf(point.y(), kFirstCentreY - kCardHeight / 2, kRowPitch, kCardHeight, kRows);
    if (column < 0 || row < 0)
        return kNoCard;
    // A point outside either axis's cells, including the gaps between cards, yields kNoCard.
    return CardOfDisplayIndex(column * kRows + row);
}

void ChooseCardWindow::PushEmptyButton()
{
    board_[index_] = kNoCard;
    close();
}

void ChooseCardWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            const int card = CardOfDisplayIndex(column * kRows + row);
            // The last argument tells DrawCard whether the card already lies on the board.
            DrawCard(painter, kFirstCentreX + kColumnPitch * column, kFirstCentreY + kRowPitch * row, kCardWidth,
                     kCardHeight, card, onBoard(card));
        }
}

void ChooseCardWindow::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    const int card = CardAt(event->pos());
    // board_[index_] itself is searched, so clicking the card that already fills this slot is
    // ignored too.
    if (card == kNoCard || onBoard(card))
        return;
    board_[index_] = card;
    // Closing after the write also deletes the window, so nothing may touch members after this
    // line.
    close();
}

bool ChooseCardWindow::onBoard(int card) const
{
    // Searches the first kBoardCardCount entries of board_, so the array must hold at least that
    // many.
    return std::find(board_, board_ + kBoardCardCount, card) != board_ + kBoardCardCount;
}

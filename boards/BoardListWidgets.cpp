/*
 * Helpers shared by the board windows: they frame a dialog, build and fill the types and boards
 * tables, and move flop lists to and from the clipboard. ShowBoards writes each card as a rank
 * cell and a suit cell and stores the card in the rank cell under Qt::UserRole. BoardOfRow and
 * SelectedBoards read the cards back from there, so they give meaningful boards only for rows
 * ShowBoards filled. CountByType and SetTypeRow share one row layout: a row per type, then
 * kAllTypesRow.
 */
#include "boards/BoardListWidgets.h"

#include "model/settings/UserInterface.h"
#include "widgets/controls/WidgetPlacement.h"

#include <QBrush>
#include <QClipboard>
#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <set>

namespace {

constexpr int kRowHeight = 20;
// One colour per suit index, looked up through CardSuit in CardItem.
constexpr Qt::GlobalColor kSuitColours[kSuitCount] = {Qt::red, Qt::blue, Qt::black, Qt::green};

// A centred Courier cell in the card's suit colour, used for both the rank cell and the suit cell
// of a card.
QTableWidgetItem* CardItem(const QString& text, int card)
{
    QTableWidgetItem* item = CentredItem(text);
    item->setFont(QFont(QStringLiteral("Courier")));
    item->setForeground(QBrush(kSuitColours[CardSuit(card)]));
    return item;
}

} // namespace

void SetUpBoardWindow(QDialog* dialog, const QString& title, int width, int height)
{
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFixedSize(width, height);
    dialog->setWindowTitle(title);
}

// Example: boards of types 0, 0 and 2 give counts 2, 0 and 1 in those rows and 3 in the "All" row.
TypeCounts CountByType(const std::vector<Board>& boards)
{
    TypeCounts counts = {};
    for (const Board& board : boards) {
        const int type = GetType(board);
        // Boards of no type count in neither a type row nor "All", so the "All" count can be below
        // boards.size().
        if (type == NoBoardType)
            continue;
        ++counts[size_t(type)];
        ++counts[kAllTypesRow];
    }
    return counts;
}

QTableWidget* PlaceBoardTable(QWidget* parent, const QRect& geometry, const QStringList& headers,
                              const std::vector<int>& widths)
{
    auto* table = Place<QTableWidget>(parent, geometry);
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    // Only as many columns as widths are given get a set width; the others keep the default width.
    for (size_t column = 0; column < widths.size(); ++column)
        table->setColumnWidth(int(column), widths[column]);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setHighlightSections(false);
    return table;
}

void SetTypeRow(QTableWidget* table, int row, const QStringList& values)
{
    table->setItem(row, 0, CentredItem(row == kAllTypesRow ? QStringLiteral("All") : BoardTypeText(row)));
    for (int column = 0; column < values.size(); ++column)
        table->setItem(row, column + 1, CentredItem(values[column]));
}

std::vector<size_t> ShowBoards(QTableWidget* table, const std::vector<Board>& boards, int typeRow)
{
    std::vector<size_t> shown;
    // A negative row is what currentRow() gives when the types table has no current row, so then
    // every board is shown.
    const bool everyType = typeRow < 0 || typeRow == kAllTypesRow;
    for (size_t k = 0; k < boards.size(); ++k)
        if (everyType || GetType(boards[k]) == typeRow)
            shown.push_back(k);

    table->clearContents();
    table->clearSelection();
    // Dropping every row before setting the new count discards the old rows together with their
    // items.
    table->setRowCount(0);
    table->setRowCount(int(shown.size()));
    for (int row = 0; row < int(shown.size()); ++row) {
        const Board& board = boards[shown[size_t(row)]];
        // Cards past the flop are not shown; card k fills column 2k with its rank and column 2k+1
        // with its suit.
        for (int k = 0; k < int(board.size()) && k < kFlopCardCount; ++k) {
            const int card = board[size_t(k)];
            QTableWidgetItem* rank = CardItem(QString(QLatin1Char(RankLetter(CardRank(card)))), card);
            rank->setData(Qt::UserRole, card);
            table->setItem(row, 2 * k, rank);
            table->setItem(row, 2 * k + 1, CardItem(QString(SuitGlyph(CardSuit(card))), card));
        }
    }
    return shown;
}

Board BoardOfRow(const QTableWidget* table, int row)
{
    Board board;
    // A missing rank cell is skipped, so a row without items yields a shorter or empty board.
    for (int k = 0; k < kFlopCardCount; ++k)
        if (const QTableWidgetItem* rank = table->item(row, 2 * k))
            board.push_back(rank->data(Qt::UserRole).toInt());
    return board;
}

std::vector<int> SelectedRows(const QTableWidget* table)
{
    // Selecting a row selects several of its cells; the set keeps each row once and in ascending
    // order.
    std::set<int> rows;
    for (const QTableWidgetItem* item : table->selectedItems())
        rows.insert(item->row());
    return std::vector<int>(rows.begin(), rows.end());
}

std::vector<Board> SelectedBoards(const QTableWidget* table)
{
    std::vector<Board> boards;
    for (int row : SelectedRows(table))
        boards.push_back(BoardOfRow(table, row));
    return boards;
}

QString BoardText(const Board& board)
{
    QStringList cards;
    for (int card : board)
        cards << CardToString(card);
    return cards.join(QLatin1Char(' '));
}

FlopWeightList ReadClipboardFlops()
{
    int skipped = 0;
    FlopWeightList flops = ParseFlops(QGuiApplication::clipboard()->text(), &skipped);
    // Parsing goes on past bad lines: the warning only reports how many were dropped, and the
    // flops that parsed are still returned.
    if (skipped > 0)
        UserInterface::instance().showMessage(
            UserInterface::Icon::Warning, QStringLiteral("Clipboard error"),
            QStringLiteral("%1 line(s) of the clipboard name no board and were skipped").arg(skipped));
    return flops;
}

void WriteClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

#pragma once

#include "model/boards/BoardTypes.h"
#include "model/boards/FlopSubset.h"
#include "widgets/tables/CentredItem.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QDialog;
class QRect;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

// What the board windows share: their frame, their two tables and the clipboard lists.

// The frame of the board windows and of their small dialogs: no context-help button,
// application-modal, fixed size.
void SetUpBoardWindow(QDialog* dialog, const QString& title, int width, int height);

// The types table has a row per board type, then this row for all of them.
constexpr int kAllTypesRow = kBoardTypeCount;
constexpr int kTypeRowCount = kBoardTypeCount + 1;
// Boards per row of the types table (boards of no type are in no row).
using TypeCounts = std::array<int, kTypeRowCount>;
TypeCounts CountByType(const std::vector<Board>& boards);

// A table of a board window: no row header, rows 20 pixels high, whole rows selected, no
// editing, no header highlight, a column per header with its width.
QTableWidget* PlaceBoardTable(QWidget* parent, const QRect& geometry, const QStringList& headers,
                              const std::vector<int>& widths);
// The types table's row `row`: the type's name ("All" for the last row), then `values`; every
// cell centred.
void SetTypeRow(QTableWidget* table, int row, const QStringList& values);

// Refills the boards table with the boards the types table's current row `typeRow` shows (all
// for -1 and the "All" row), in list order: the rank and suit cells of each card in columns
// 0 to 5, the rank cells holding their card under Qt::UserRole. Returns the list position of
// each row.
std::vector<size_t> ShowBoards(QTableWidget* table, const std::vector<Board>& boards, int typeRow);
// The cards of a row, as ShowBoards stored them.
Board BoardOfRow(const QTableWidget* table, int row);
// The rows that hold a selected cell, ascending.
std::vector<int> SelectedRows(const QTableWidget* table);
// The boards of those rows.
std::vector<Board> SelectedBoards(const QTableWidget* table);

// "As Kd Qh": the cards as text, separated by spaces.
QString BoardText(const Board& board);
// The flop classes of the clipboard text, in the grammar of flop-subset lists. The clipboard
// is anybody's: lines that name no flop are skipped, and a "Clipboard error" box says how
// many were.
FlopWeightList ReadClipboardFlops();
// Puts the text on the clipboard.
void WriteClipboard(const QString& text);

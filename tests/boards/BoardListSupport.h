/*
 * Helpers shared by the board window tests. They turn space-separated card text into Board vectors
 * and back, find controls by caption and tables by column count, and read what a table shows. They
 * also drive table selection and the clipboard, and script answers to a BoardDialog. When nothing
 * matches, each finder records a non-fatal gtest failure and returns null, so the test keeps
 * running and reports every miss.
 */
#pragma once

#include "boards/BoardDialog.h"
#include "model/boards/BoardTypes.h"
#include "model/cards/HandTables.h"

#include "support/environment/ScriptedUserInterface.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QStringList>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// What the tests of the board windows share: boards as text, the windows' controls by their
// captions, and scripted answers for the board dialog.
namespace BoardListSupport {

// "Ah Kd Qs" as cards.
inline Board Cards(const char* text)
{
    // Splitting skips empty pieces, so extra spaces between cards add nothing, and an empty text
    // gives an empty board.
    Board board;
    for (const QString& card : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        board.push_back(ParseCard(card));
    return board;
}

inline std::string Text(const Board& board)
{
    // This is the inverse of Cards, for printing in assertions: cards are joined with one space,
    // and an empty board gives an empty string.
    QStringList cards;
    for (int card : board)
        cards << CardToString(card);
    return cards.join(QLatin1Char(' ')).toStdString();
}

inline std::vector<std::string> Texts(const std::vector<Board>& boards)
{
    std::vector<std::string> texts;
    for (const Board& board : boards)
        texts.push_back(Text(board));
    return texts;
}

template <typename Control = QAbstractButton>
Control* Named(const QWidget& window, const QString& text)
{
    // The first child in findChildren order whose caption matches exactly wins. The default type
    // admits every kind of button; passing QRadioButton narrows the search.
    for (Control* control : window.findChildren<Control*>())
        if (control->text() == text)
            return control;
    ADD_FAILURE() << "no control " << text.toStdString();
    return nullptr;
}

inline QTableWidget* TableWithColumns(const QWidget& window, int columns)
{
    // Tables are told apart by column count alone, so the first table found with that count is
    // returned.
    for (QTableWidget* table : window.findChildren<QTableWidget*>())
        if (table->columnCount() == columns)
            return table;
    ADD_FAILURE() << "no table of " << columns << " columns";
    return nullptr;
}

// The boards the table shows, as the rank cells store them, in row order.
inline std::vector<Board> ShownBoards(const QTableWidget* table)
{
    std::vector<Board> boards;
    for (int row = 0; row < table->rowCount(); ++row) {
        Board board;
        // Rank cells sit in every second column (0, 2 and 4), each holding its card in
        // Qt::UserRole; every row is assumed to have all three.
        for (int k = 0; k < 3; ++k)
            board.push_back(table->item(row, 2 * k)->data(Qt::UserRole).toInt());
        boards.push_back(board);
    }
    return boards;
}

inline QStringList Repeated(int count, const char* text)
{
    QStringList texts;
    for (int k = 0; k < count; ++k)
        texts << QLatin1String(text);
    return texts;
}

inline QStringList Column(const QTableWidget* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

inline void SelectRows(QTableWidget* table, std::initializer_list<int> rows)
{
    // Clearing first makes the given rows the whole selection, and an empty list leaves nothing
    // selected.
    table->clearSelection();
    for (int row : rows)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

inline void SetClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }
inline QString ClipboardText() { return QGuiApplication::clipboard()->text(); }

// A board dialog answer: chooses the type and clicks the ranks (rank numbers, row by row),
// then accepts. `seen` may look at the dialog as it opened first.
inline std::function<int(QDialog*)> ChooseBoard(int type, std::vector<int> ranks,
                                                std::function<void(BoardDialog&)> seen = {})
{
    return [=](QDialog* dialog) {
        auto* board = qobject_cast<BoardDialog*>(dialog);
        EXPECT_NE(board, nullptr);
        if (!board)
            return int(QDialog::Rejected);
        if (seen)
            seen(*board);
        board->findChild<QComboBox*>()->setCurrentIndex(type);
        for (size_t row = 0; row < ranks.size(); ++row)
            board->rankButton(int(row), BoardDialog::kRankColumns - 1 - ranks[row])->click();
        return int(QDialog::Accepted);
    };
}

inline bool WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    // Returns true only when the file opens and every byte is written; a short write returns
    // false.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace BoardListSupport

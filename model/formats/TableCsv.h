#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The form of every table the program exports: one row per line, each ended by "\n"; cells
// separated by ";" without quoting; numbers in fixed notation with a decimal comma, a value
// that is not a finite number as an empty cell.
namespace TableCsv {

QString Number(double value, int decimals);
QByteArray Text(const std::vector<QStringList>& rows);
// Asks for the file in the "Save Table" dialog and writes `rows` as a whole. False when the
// user cancels or the file cannot be written; a failed write is shown in an "Error" box and
// leaves any old file as it was.
bool Save(const std::vector<QStringList>& rows);

} // namespace TableCsv

// A cell that comes from a name rather than a number. A spreadsheet runs a cell that starts
// with "=", "+", "-" or "@" as a formula, so such a name is written with a leading
// apostrophe, which shows it as text.
QString CsvTextCell(const QString& name);

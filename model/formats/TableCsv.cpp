/*
 * Turns table rows into export text and saves it: Number formats each value, CsvTextCell guards
 * cells built from names, Text joins the cells of each row with ";" and ends each row with "\n",
 * and Save asks for a path and replaces the file with that text.
 */
#include "model/formats/TableCsv.h"

#include "model/formats/WholeFile.h"
#include "model/settings/UserInterface.h"

#include <QDir>

#include <cmath>

namespace TableCsv {

QString Number(double value, int decimals)
{
    // What is no number (a player without hands) or no finite one stays an empty cell.
    if (!std::isfinite(value))
        return QString();
    // Example: Number(1.5, 2) gives "1,50"; the decimal point is swapped for a comma after
    // formatting.
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

QByteArray Text(const std::vector<QStringList>& rows)
{
    QByteArray text;
    for (const QStringList& row : rows)
        text += row.join(QLatin1Char(';')).toUtf8() + '\n';
    return text;
}

bool Save(const std::vector<QStringList>& rows)
{
    const QString path =
        UserInterface::instance().getSaveFileName(QStringLiteral("Save Table"), QString(), QStringLiteral("*.csv"));
    // An empty path is how the dialog reports a cancel; nothing is written and no message is
    // shown.
    if (path.isEmpty())
        return false;
    if (ReplaceFile(path, Text(rows)))
        return true;
    UserInterface::instance().showMessage(
        UserInterface::Icon::Warning, QStringLiteral("Error"),
        QStringLiteral("Cannot write %1: the file could not be written").arg(QDir::toNativeSeparators(path)));
    return false;
}

} // namespace TableCsv

QString CsvTextCell(const QString& name)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@");
    // Only the first character is checked; an empty name is returned as it is.
    if (!name.isEmpty() && kFormulaStarts.contains(name.front()))
        return QLatin1Char('\'') + name;
    return name;
}

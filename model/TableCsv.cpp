/*
 * Turns rows of text cells into semicolon-separated UTF-8 lines and saves them at a path the user
 * picks, with Number giving decimal commas.
 */
#include "model/TableCsv.h"

#include "model/UserInterface.h"

#include <QSaveFile>

namespace TableCsv {

QString Number(double value, int decimals)
{
    // Fixed-point text with the dot swapped for a comma, e.g. 2.5 at 2 decimals gives "2,50".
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
    // A cancelled dialog gives an empty path and writes nothing.
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Text(rows));
    return file.commit();
}

} // namespace TableCsv

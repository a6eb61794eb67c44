/*
 * ProgramFont maps the dialog family to Tahoma and width-alike fonts outside Windows, then parses
 * a fixed font description. RegisterDialogFontStandIn adds the platform's font files only when no
 * installed family matches Tahoma case-insensitively.
 */
#include "mainwindow/ProgramFont.h"

#include "platform/Platform.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

const QString kTahoma = QStringLiteral("Tahoma");

} // namespace

QFont ProgramFont()
{
#ifndef Q_OS_WIN
    // Tahoma first, then fonts of about its width.
    QFont::insertSubstitutions(QStringLiteral("MS Shell Dlg 2"),
                               {kTahoma, QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                                QStringLiteral("Helvetica")});
#endif
    QFont font;
    // Fields in QFont::toString order: family, point size 8.25, pixel size -1, style hint, weight
    // 50, style flags off.
    font.fromString(QStringLiteral("MS Shell Dlg 2,8.25,-1,5,50,0,0,0,0,0"));
    return font;
}

QList<int> RegisterDialogFontStandIn()
{
    QList<int> registered;
    if (QFontDatabase().families().contains(kTahoma, Qt::CaseInsensitive))
        return registered;
    for (const QString& file : Platform::DialogFontStandInFiles()) {
        const int id = QFontDatabase::addApplicationFont(file);
        // A file that fails to load gives -1 and is skipped.
        if (id >= 0)
            registered << id;
    }
    return registered;
}

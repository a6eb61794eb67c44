/*
 * Builds the flop-subset menu on the shared folder-menu builder, supplying only the rule that
 * titles a file's action.
 */
#include "boards/FlopSubsetMenu.h"

#include "model/boards/FlopSubset.h"
#include "widgets/controls/FolderMenu.h"

#include <QFileInfo>

QMenu* CreateMenuFlops(const QDir& folder, QToolButton* button, QObject* receiver, const char* slot)
{
    return CreateFolderMenu(folder, button, receiver, slot, [](const QFileInfo& file) {
        // An empty title leaves the file out, so non-txt files and lists that name no flop get no
        // action.
        if (file.completeSuffix().toLower() != QLatin1String("txt"))
            return QString();
        const size_t flopCount = ReadFlops(file.filePath()).size();
        return flopCount == 0 ? QString() : file.baseName() + QStringLiteral(" - ") + QString::number(flopCount);
    });
}

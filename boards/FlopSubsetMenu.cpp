#include "boards/FlopSubsetMenu.h"

#include "model/FlopSubset.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {

// Fills `menu` with the lists and sub-folders of `folder`; submenus belong to their menu.
void AddFlopLists(QMenu* menu, const QDir& folder, QToolButton* button, QObject* receiver,
                  const char* slot)
{
    const QFileInfoList entries = folder.entryInfoList(
        QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // A link to a folder may lead back to a parent.
            if (entry.isSymLink())
                continue;
            QMenu* submenu = menu->addMenu(entry.baseName());
            AddFlopLists(submenu, QDir(entry.filePath()), button, receiver, slot);
        } else if (entry.completeSuffix().toLower() == QLatin1String("txt")) {
            const size_t flopCount = ReadFlops(entry.filePath()).size();
            if (flopCount == 0)
                continue;
            auto* action = new QAction(entry.baseName() + QStringLiteral(" - ")
                                           + QString::number(flopCount), button);
            action->setData(entry.filePath());
            menu->addAction(action);
            QObject::connect(action, SIGNAL(triggered()), receiver, slot);
        }
    }
}

} // namespace

QMenu* CreateMenuFlops(const QDir& folder, QToolButton* button, QObject* receiver,
                       const char* slot)
{
    auto* menu = new QMenu();
    AddFlopLists(menu, folder, button, receiver, slot);
    return menu;
}

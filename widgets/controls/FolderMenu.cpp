/*
 * Builds a folder's drop-down menu by walking its entries recursively: each sub-folder becomes a
 * submenu filled the same way, and each file the caption accepts becomes an action carrying its
 * path. DeleteFolderMenu walks the same tree back, scheduling each action and submenu it finds for
 * deletion.
 */
#include "widgets/controls/FolderMenu.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

namespace {

// Fills `menu` with the offered files and the sub-folders of `folder`; submenus belong to
// their menu.
void AddFolder(QMenu* menu, const QDir& folder, QToolButton* button, QObject* receiver, const char* slot,
               const FolderMenuCaption& caption)
{
    // Entries come sorted by name ignoring case, files and folders mixed, without the . and ..
    // entries that would lead back into the folder itself or its parent.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (entry.isSymLink())
                continue;
            // baseName stops at the first dot, so a folder named "a.b" gets the title "a".
            QMenu* submenu = menu->addMenu(entry.baseName());
            AddFolder(submenu, QDir(entry.filePath()), button, receiver, slot, caption);
            continue;
        }
        const QString text = caption(entry);
        if (text.isEmpty())
            continue;
        auto* action = new QAction(text, button);
        action->setData(entry.filePath());
        menu->addAction(action);
        QObject::connect(action, SIGNAL(triggered()), receiver, slot);
    }
}

} // namespace

QMenu* CreateFolderMenu(const QDir& folder, QToolButton* button, QObject* receiver, const char* slot,
                        const FolderMenuCaption& caption)
{
    // The button's child: a window that goes takes its menus with it.
    auto* menu = new QMenu(button);
    AddFolder(menu, folder, button, receiver, slot, caption);
    return menu;
}

void DeleteFolderMenu(QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu())
            DeleteFolderMenu(submenu);
        action->deleteLater();
    }
    menu->clear();
    menu->deleteLater();
}

#pragma once

#include <QDir>
#include <QList>

class QTreeWidgetItem;

// The sizing files below `CurDir` as tree items, sorted by name without regard to case, folders
// and files mixed: a folder becomes an item with its sub-listing as children and an empty path
// under Qt::UserRole; a sizing file becomes an item named after its base name with its path
// under Qt::UserRole; other files are left out. Folders that are symbolic links are not
// followed. The caller owns the items.
QList<QTreeWidgetItem*> GetBetSizings(const QDir& CurDir);

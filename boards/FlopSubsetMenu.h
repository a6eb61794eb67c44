#pragma once

#include <QDir>

class QMenu;
class QObject;
class QToolButton;

// The drop-down menu of the flop-subset lists below `folder`, in name order ignoring case:
// sub-folders become submenus titled with their base name, and every "*.txt" list that
// names at least one flop becomes an action "<base name> - <flop count>" whose data is the
// file's path and whose triggered() goes to `slot` of `receiver`. Links to folders are not
// followed. The actions belong to `button`, the menu to nobody: the caller sets it on the
// button and deletes it with the button or when it builds a new one.
QMenu* CreateMenuFlops(const QDir& folder, QToolButton* button, QObject* receiver,
                       const char* slot);

#pragma once

#include <QDir>
#include <QString>

#include <functional>

class QFileInfo;
class QMenu;
class QObject;
class QToolButton;

// The caption of a file's action in a folder menu; an empty text leaves the file out.
using FolderMenuCaption = std::function<QString(const QFileInfo& file)>;

// The drop-down menu of the files below `folder` that `caption` offers, in name order
// ignoring case: sub-folders become submenus titled with their base name, each offered file
// an action whose data is the file's path and whose triggered() goes to `slot` of
// `receiver`. Links to folders are not followed (a link to a parent would never end). The
// menu and its actions belong to `button`: the caller sets it on the button, and deletes it
// when it builds a new one.
QMenu* CreateFolderMenu(const QDir& folder, QToolButton* button, QObject* receiver, const char* slot,
                        const FolderMenuCaption& caption);

// Disposes of a folder menu with its submenus and actions, later, since one of its actions
// may be what is running now.
void DeleteFolderMenu(QMenu* menu);

/*
 * Wraps the open and save file dialogs for situations: the chosen path goes to a callback, and its
 * folder is then remembered both in the caller's variable and in the settings.
 */
#include "widgets/dialogs/SituationFileDialogs.h"

#include "model/settings/SettingsStore.h"
#include "model/settings/UserInterface.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

void RememberFolderOf(const QString& path, QString& folder, const QString& folderSetting)
{
    folder = FolderOf(path);
    SetSettingString(folderSetting, folder);
}

} // namespace

void OpenChosenSituation(QString& folder, const QString& folderSetting,
                         const std::function<void(const QString& path)>& open)
{
    const QString path = AskSituationToOpen(folder);
    // An empty path means the dialog was cancelled; the folder is left as it was.
    if (path.isEmpty())
        return;
    open(path);
    RememberFolderOf(path, folder, folderSetting);
}

void SaveChosenSituation(QString& folder, const QString& folderSetting,
                         const std::function<bool(const QString& path)>& save)
{
    const QString path = AskSituationToSave(folder);
    // save is not called for a cancelled dialog, and a failed save keeps the old folder.
    if (path.isEmpty() || !save(path))
        return;
    RememberFolderOf(path, folder, folderSetting);
}

void OpenDroppedFile(QDropEvent& event, const std::function<void(const QString& path)>& open)
{
    const QMimeData* data = event.mimeData();
    if (!data->hasUrls() || data->urls().isEmpty())
        return;
    const QUrl first = data->urls().constFirst();
    if (!first.isLocalFile())
        return;
    // Accepted before opening, so the drag source sees the drop taken.
    event.acceptProposedAction();
    open(first.toLocalFile());
}

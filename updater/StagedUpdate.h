#pragma once

#include "updater/UpdateList.h"

#include <QString>
#include <QTemporaryDir>

#include <vector>

// The downloads of one update, kept in a hidden staging folder inside the program folder until
// every file has arrived and been checked. Only install() changes the program folder: it moves
// each old file aside before its new one moves in, and on any failure puts every old file back
// and removes what it added. The staging folder, with the old files, goes when this object does.
class StagedUpdate {
public:
    explicit StagedUpdate(const QString& programFolder);

    StagedUpdate(const StagedUpdate&) = delete;
    StagedUpdate& operator=(const StagedUpdate&) = delete;

    // False when the staging folder could not be made.
    bool isValid() const;
    // Where the download of the entry at `index` of the list given to install() goes.
    QString stagedPath(int index) const;

    // Moves the staged files into place, in order. False, with `*failedPath` the listed path
    // that could not be placed, after everything has been put back as it was.
    bool install(const std::vector<UpdateFileEntry>& entries, QString* failedPath);

private:
    struct Placement {
        QString target;
        QString backup;   // empty when the file is new
    };

    bool place(int index, const UpdateFileEntry& entry);
    bool createFoldersFor(const QString& target);
    void rollBack();

    QString programFolder_;
    QTemporaryDir staging_;
    std::vector<Placement> placements_;
    std::vector<QString> createdFolders_;
};

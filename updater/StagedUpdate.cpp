/*
 * Keeps the downloads of one update in a hidden folder inside the program folder and moves them
 * into place only through install(). Each staged file is named after its index in the list, so the
 * caller downloads entry N to stagedPath(N) and later passes the same list, in the same order, to
 * install(). Every move is recorded in placements_ and every folder made in createdFolders_, so
 * rollBack() can undo them in reverse. Both records are cleared once install() succeeds or rolls
 * back.
 */
#include "updater/StagedUpdate.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Lists carry no permissions: a replaced file keeps its old ones, and a new file is made
// executable when it is a program (an ELF image or a script), as a release needs its helpers.
QFileDevice::Permissions NewFilePermissions(const QString& path)
{
    // A new file is readable by everyone and writable only by its owner, unless its first bytes
    // show it is a program.
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ReadUser | QFileDevice::WriteUser
                                           | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile file(path);
    // Only the first four bytes are read; a file that cannot be opened gives empty bytes and so is
    // never made executable.
    const QByteArray start = file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
    // For example, a file starting with "#!/bin/sh" or with the ELF magic gets execute rights for
    // owner, group and others.
    if (start == QByteArrayLiteral("\x7f" "ELF") || start.startsWith("#!"))
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup
                       | QFileDevice::ExeOther;
    return permissions;
}

// A dangling symbolic link reports exists() as false but still occupies its name, so it counts as
// present here.
bool Exists(const QFileInfo& info) { return info.exists() || info.isSymLink(); }

} // namespace

// QTemporaryDir replaces the XXXXXX with a unique suffix; isValid() reports whether the folder was
// actually made.
StagedUpdate::StagedUpdate(const QString& programFolder)
    : programFolder_(programFolder),
      staging_(QDir(programFolder).filePath(QStringLiteral(".update-XXXXXX")))
{
}

bool StagedUpdate::isValid() const { return staging_.isValid(); }

QString StagedUpdate::stagedPath(int index) const
{
    return staging_.filePath(QStringLiteral("new-%1").arg(index));
}

bool StagedUpdate::install(const std::vector<UpdateFileEntry>& entries, QString* failedPath)
{
    for (int index = 0; index < int(entries.size()); ++index) {
        if (!place(index, entries[size_t(index)])) {
            *failedPath = entries[size_t(index)].path;
            rollBack();
            return false;
        }
    }
    // On success the records are dropped, so the old files left as old-N in the staging folder go
    // with it.
    placements_.clear();
    createdFolders_.clear();
    return true;
}

bool StagedUpdate::place(int index, const UpdateFileEntry& entry)
{
    // Resolved again here: the folder may have changed since the list was compared with it.
    const QString target = ResolveListedPath(programFolder_, entry.path);
    // An entry whose path no longer resolves inside the program folder, or whose folders cannot be
    // made, fails the whole install.
    if (target.isEmpty() || !createFoldersFor(target))
        return false;
    const QString staged = stagedPath(index);
    const QFileInfo old(target);
    Placement placement{target, QString()};
    if (Exists(old)) {
        // A real directory in the way stops the placement before anything is moved; a link to a
        // directory is moved aside like a file.
        if (old.isDir() && !old.isSymLink())
            return false;
        // A replaced file keeps the permissions of the file it replaces.
        QFile::setPermissions(staged, QFile::permissions(target));
        placement.backup = staging_.filePath(QStringLiteral("old-%1").arg(index));
        if (!QFile::rename(target, placement.backup))
            return false;
    } else {
        QFile::setPermissions(staged, NewFilePermissions(staged));
    }
    // The placement is recorded before the last rename, so rollBack() restores the backup even
    // when moving the new file in fails.
    placements_.push_back(placement);
    return QFile::rename(staged, target);
}

bool StagedUpdate::createFoldersFor(const QString& target)
{
    // Walks from the canonical root down one segment at a time: for root/a/b/file it checks
    // root/a, then root/a/b. A file at the root gives the relative path ".", which is skipped.
    const QString root = QFileInfo(programFolder_).canonicalFilePath();
    const QStringList folders = QDir(root).relativeFilePath(QFileInfo(target).path())
                                    .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder = root;
    for (const QString& name : folders) {
        if (name == QLatin1String("."))
            continue;
        folder += QLatin1Char('/') + name;
        const QFileInfo info(folder);
        if (info.isDir())
            continue;
        // Something other than a directory in the way, including a dangling link, stops the walk;
        // only folders made here are recorded.
        if (Exists(info) || !QDir().mkdir(folder))
            return false;
        createdFolders_.push_back(folder);
    }
    return true;
}

void StagedUpdate::rollBack()
{
    bool restored = true;
    for (auto placement = placements_.rbegin(); placement != placements_.rend(); ++placement) {
        // Whatever now sits at the target is removed first, so the backup can be renamed back onto
        // a free name.
        if (Exists(QFileInfo(placement->target)))
            QFile::remove(placement->target);
        if (!placement->backup.isEmpty() && !QFile::rename(placement->backup, placement->target)) {
            qWarning().noquote() << "The old file" << placement->target << "stays in"
                                 << placement->backup;
            restored = false;
        }
    }
    // Folders are removed in the reverse order of their creation, deepest first; rmdir only
    // removes empty ones.
    for (auto folder = createdFolders_.rbegin(); folder != createdFolders_.rend(); ++folder)
        QDir().rmdir(*folder);
    // An old file that could not be put back is not thrown away with the staging folder.
    staging_.setAutoRemove(restored);
    placements_.clear();
    createdFolders_.clear();
}
